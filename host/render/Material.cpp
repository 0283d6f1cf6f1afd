/*
 * Stores what a surface is drawn with: a shader, found by name in a process-wide registry or given
 * directly, and parameters kept by name in one map per type. A material holds its shader itself,
 * so later registry changes don't reach it. Setters overwrite, and getters answer a neutral value
 * for a missing name without adding an entry. Texture scale and offset share one four-part entry,
 * so setting either must carry the other along.
 */
#include "host/render/Material.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/render/Texture2D.h"

namespace host {

namespace {

struct ShaderRegistry {
    std::map<std::string, std::shared_ptr<Shader>, std::less<>> byName;
};

// Never destroyed: shaders are objects, and the object table must outlive every one of them.
ShaderRegistry& shaderRegistry() {
    // Filled on first use, so lookups and registrations work whatever the order of static
    // initialisation, and find the built-in names in place.
    static ShaderRegistry* r = [] {
        auto* reg = new ShaderRegistry;
        struct BuiltIn {
            const char* name;
            const char* program;
            int queue;
        };
        // Our programs, and the names that content made elsewhere uses for them.
        const BuiltIn builtIns[] = {
            {"Standard", "lit", Shader::GeometryQueue},
            {"Mobile/Diffuse", "lit", Shader::GeometryQueue},
            {"Legacy Shaders/Diffuse Fast", "lit", Shader::GeometryQueue},
            {"Mobile/Bumped Diffuse", "litBumped", Shader::GeometryQueue},
            {"Legacy Shaders/Bumped Diffuse", "litBumped", Shader::GeometryQueue},
            {"FX/Glass/Stained BumpDistort", "glass", Shader::TransparentQueue},
            {"Ashgrove/Particles Blended", "particle", Shader::TransparentQueue},
            {"Ashgrove/Particles Additive", "particleAdd", Shader::TransparentQueue},
            {"Ashgrove/Cracks", "crack", Shader::TransparentQueue},
        };
        // Each name gets its own Shader object even where programs are shared, so compare
        // program(), not pointers, to see whether two draw alike.
        for (const BuiltIn& b : builtIns)
            reg->byName[b.name] = std::make_shared<Shader>(b.name, b.program, b.queue);
        return reg;
    }();
    return *r;
}

}  // namespace

const TypeInfo& Shader::staticType() {
    static const TypeInfo* info = makeAssetType("Shader");
    return *info;
}

Shader::Shader(std::string name, std::string program, int renderQueue)
    : m_program(std::move(program)), m_renderQueue(renderQueue) {
    setName(std::move(name));
}

std::shared_ptr<Shader> Shader::find(std::string_view name) {
    auto& r = shaderRegistry().byName;
    auto it = r.find(name);
    return it == r.end() ? nullptr : it->second;
}

std::shared_ptr<Shader> Shader::registerShader(std::string name, std::string program, int renderQueue) {
    // The name is copied here because the next line still needs it as the key.
    auto s = std::make_shared<Shader>(name, std::move(program), renderQueue);
    // Materials made earlier keep the shader that was replaced, held alive by their own pointer.
    shaderRegistry().byName[std::move(name)] = s;
    return s;
}

const TypeInfo& Material::staticType() {
    static const TypeInfo* info = makeAssetType("Material");
    return *info;
}

Material::Material(std::shared_ptr<Shader> shader) : m_shader(std::move(shader)) {}

std::shared_ptr<Material> Material::create(std::shared_ptr<Shader> shader) {
    return std::make_shared<Material>(std::move(shader));
}

std::shared_ptr<Material> Material::create(std::string_view shaderName) {
    // A miss passes null on, giving a material without a shader, which renderQueue() allows for.
    return std::make_shared<Material>(Shader::find(shaderName));
}

std::shared_ptr<Material> Material::copy() const {
    // The maps are duplicated, so later sets on one don't show in the other; the textures
    // themselves stay shared through their pointers.
    return std::make_shared<Material>(*this);
}

namespace {
// V comes from the fallback alone and is also the return type, so it must match the map's values:
// 0 instead of 0.0f would cut a stored 0.5 to 0.
template <typename M, typename V>
V lookup(const M& map, std::string_view name, V fallback) {
    auto it = map.find(name);
    return it == map.end() ? fallback : it->second;
}
bool finite(Vector4 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z) && std::isfinite(v.w);
}
void refuse(std::string_view what, std::string_view name) {
    Log::warning("Material: non-finite " + std::string(what) + " for " + std::string(name) + " refused");
}
}  // namespace

// One name may sit in several maps, so true doesn't promise that a particular getter will find it:
// a texture scale alone is enough.
bool Material::hasProperty(std::string_view name) const {
    return m_floats.count(name) || m_vectors.count(name) || m_colors.count(name) || m_textures.count(name) ||
           m_textureST.count(name) || m_matrices.count(name);
}

float Material::getFloat(std::string_view name) const {
    return lookup(m_floats, name, 0.0f);
}

void Material::setFloat(std::string_view name, float v) {
    if (!std::isfinite(v)) return refuse("float", name);
    m_floats.insert_or_assign(std::string(name), v);
}

Vector4 Material::getVector(std::string_view name) const {
    return lookup(m_vectors, name, Vector4());
}

void Material::setVector(std::string_view name, Vector4 v) {
    if (!finite(v)) return refuse("vector", name);
    m_vectors.insert_or_assign(std::string(name), v);
}

Color Material::getColor(std::string_view name) const {
    return lookup(m_colors, name, Color::white());
}

void Material::setColor(std::string_view name, Color c) {
    if (!finite(Vector4(c.r, c.g, c.b, c.a))) return refuse("colour", name);
    m_colors.insert_or_assign(std::string(name), c);
}

std::shared_ptr<Texture2D> Material::getTexture(std::string_view name) const {
    return lookup(m_textures, name, std::shared_ptr<Texture2D>());
}

void Material::setTexture(std::string_view name, std::shared_ptr<Texture2D> t) {
    // Null is stored as an entry: getTexture() answers as if unset, but hasProperty() says true.
    m_textures.insert_or_assign(std::string(name), std::move(t));
}

Vector2 Material::getTextureScale(std::string_view name) const {
    Vector4 st = lookup(m_textureST, name, Vector4(1, 1, 0, 0));
    return {st.x, st.y};
}

void Material::setTextureScale(std::string_view name, Vector2 s) {
    if (!finite(Vector4(s.x, s.y, 0, 0))) return refuse("texture scale", name);
    // Read first so that the offset survives: with (0.5, 0) stored, a scale of (2, 2) writes (2,
    // 2, 0.5, 0).
    Vector4 st = lookup(m_textureST, name, Vector4(1, 1, 0, 0));
    m_textureST.insert_or_assign(std::string(name), Vector4(s.x, s.y, st.z, st.w));
}

Vector2 Material::getTextureOffset(std::string_view name) const {
    Vector4 st = lookup(m_textureST, name, Vector4(1, 1, 0, 0));
    return {st.z, st.w};
}

void Material::setTextureOffset(std::string_view name, Vector2 o) {
    if (!finite(Vector4(o.x, o.y, 0, 0))) return refuse("texture offset", name);
    // The fallback's scale of 1 matters: an offset set first on a new name would otherwise store a
    // scale of 0.
    Vector4 st = lookup(m_textureST, name, Vector4(1, 1, 0, 0));
    m_textureST.insert_or_assign(std::string(name), Vector4(st.x, st.y, o.x, o.y));
}

Matrix4x4 Material::getMatrix(std::string_view name) const {
    return lookup(m_matrices, name, Matrix4x4::identity());
}

void Material::setMatrix(std::string_view name, const Matrix4x4& m) {
    m_matrices.insert_or_assign(std::string(name), m);
}

void Material::disableKeyword(std::string_view k) {
    // Erased by iterator because set::erase takes no string_view key before C++23; an absent
    // keyword is left alone.
    if (auto it = m_keywords.find(k); it != m_keywords.end()) m_keywords.erase(it);
}

bool Material::isKeywordEnabled(std::string_view k) const {
    return m_keywords.find(k) != m_keywords.end();
}

int Material::renderQueue() const {
    // Any value from 0 up overrides the shader. With a shader at 3000, -1 gives 3000 and 2500
    // gives 2500; with no shader, -1 gives 2000.
    if (m_renderQueue >= 0) return m_renderQueue;
    return m_shader ? m_shader->renderQueue() : Shader::GeometryQueue;
}

}  // namespace host
