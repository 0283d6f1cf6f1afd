/*
 * Connects script properties to materials, mesh renderers and textures. Setters unpack the written
 * value into a host object and take shared ownership through sharedSelf, since handles give out
 * raw pointers. Material getters answer with a flag or nothing, while the renderer's getter builds
 * a new handle. Each list is a static built on first use, and api hands the table class to
 * tableApi.
 */
#include "script_library/properties/RenderAccessors.h"

#include "host/core/Log.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/properties/PropertyValues.h"

namespace SVM {

// ---- material ----

using MA = MaterialAccessors;

ValuePtr MA::Get_Color(host::Material&) { return nullptr; }
ValuePtr MA::Set_Color(host::Material& m, const ValuePtr& sv) {
    m.setColor(props::color(sv));
    return nullptr;
}
ValuePtr MA::Get_Shader(host::Material& m) { return props::flag(m.shader() != nullptr); }
// A string value is only ever looked up by name; other values are tried as a handle. Whatever
// yields no shader leaves s null, so the write clears the material's shader.
ValuePtr MA::Set_Shader(host::Material& m, const ValuePtr& sv) {
    std::shared_ptr<host::Shader> s;
    if (sv && sv->type == ValueType::String) {
        s = host::Shader::find(sv->text());
        if (!s) host::Log::warning("shader: no shader named " + std::string(sv->text()) + ", the material has none now");
    } else if (SVMObjectAccessor* h = props::handle(sv)) {
        // The handle gives a raw pointer, so sharedSelf supplies the owning one that setShader
        // takes.
        if (host::Shader* held = h->getShader()) s = held->sharedSelf();
    }
    m.setShader(std::move(s));
    return nullptr;
}
ValuePtr MA::Get_Texture(host::Material& m) { return props::flag(m.mainTexture() != nullptr); }
// No value, a value without a handle and a handle without a texture all end as a null t.
ValuePtr MA::Set_Texture(host::Material& m, const ValuePtr& sv) {
    SVMObjectAccessor* h = props::handle(sv);
    host::Texture2D* t = h ? h->getTexture() : nullptr;
    m.setMainTexture(t ? t->sharedSelf() : nullptr);
    return nullptr;
}

const std::vector<ClassAccessor<host::Material>>& MA::list() {
    static const std::vector<ClassAccessor<host::Material>> entries = {
        {"color", Get_Color, Set_Color},
        {"shader", Get_Shader, Set_Shader},
        {"texture", Get_Texture, Set_Texture},
    };
    return entries;
}
const ClassAccessorManager<host::Material>& MA::api() {
    return tableApi<MA>();
}

// ---- mesh renderer ----

using MRA = MeshRendererAccessors;

// Each read makes a new handle, so two reads give distinct handle objects.
ValuePtr MRA::Get_Material(host::MeshRenderer& r) {
    auto h = std::make_shared<SVMObjectAccessor>();
    h->mat = r.material().get();  // the renderer keeps its own copy alive
    return props::handleValue(std::move(h));
}
// Unlike a shader or texture write, a value holding no material leaves the renderer as it was
// instead of clearing it.
ValuePtr MRA::Set_Material(host::MeshRenderer& r, const ValuePtr& sv) {
    SVMObjectAccessor* h = props::handle(sv);
    host::Material* m = h ? h->getMaterial() : nullptr;
    if (!m) return nullptr;
    // A material for which sharedSelf gives no owner is not assigned either.
    if (auto owner = m->sharedSelf()) r.setMaterial(std::move(owner));
    return nullptr;
}

const std::vector<ClassAccessor<host::MeshRenderer>>& MRA::list() {
    static const std::vector<ClassAccessor<host::MeshRenderer>> entries = {
        {"material", Get_Material, Set_Material},
    };
    return entries;
}
const ClassAccessorManager<host::MeshRenderer>& MRA::api() {
    return tableApi<MRA>();
}

// ---- texture ----

using TXA = TextureAccessors;

ValuePtr TXA::Get_Color(host::Texture2D&) { return nullptr; }
// The entry has a setter that does nothing, where a read-only entry would have nullptr in its
// place.
ValuePtr TXA::Set_Color(host::Texture2D&, const ValuePtr&) { return nullptr; }

const std::vector<ClassAccessor<host::Texture2D>>& TXA::list() {
    static const std::vector<ClassAccessor<host::Texture2D>> entries = {
        {"color", Get_Color, Set_Color},
    };
    return entries;
}
const ClassAccessorManager<host::Texture2D>& TXA::api() {
    return tableApi<TXA>();
}

}  // namespace SVM
