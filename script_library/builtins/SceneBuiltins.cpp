// Built-ins of scene objects: creating, copying, finding and destroying them, walking their
// children, their activity, property routing, messages and materials.
#include <cmath>

#include "host/core/DeepChild.h"
#include "host/core/EnumTable.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/Material.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "host/ui/Graphic.h"
#include "host/ui/Selectable.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/bindings/ScriptManager.h"
#include "script/bindings/ScriptPhysics.h"
#include "script_library/builtins/FunctionAccessors_local.h"
#include "script_library/properties/GetTypeHelper.h"

namespace SVM {

using namespace builtins;

namespace {

// A handle holding the object's script object itself (added when missing).
ValuePtr scriptObjectHandle(host::SceneObject* o) {
    return ScriptValue::makeObject(getSVMObject(o));
}

template <host::PrimitiveType P, builtins::Name N>
ValuePtr createShape(ScriptThread* call, const ValueList* args) {
    if (!ScriptObjectBudget::take(call, N.text)) return nullptr;
    host::SceneObject* o = host::createPrimitive(P);
    if (!o) return nullptr;
    if (ValuePtr name = FA::arg(args, 0)) o->setName(name->getStringValue());
    return scriptObjectHandle(o);
}

// The first loaded object, inactive ones and templates included, of exactly that name.
host::SceneObject* findLoaded(const std::string& name) {
    host::World* w = host::World::current();
    if (!w) return nullptr;
    for (host::SceneObject* o : w->allObjects(true))
        if (o->name() == name) return o;
    return nullptr;
}

template <bool Deep>
ValuePtr findChildOf(ScriptThread*, const ValueList* args) {
    ValuePtr v = FA::arg(args, 0);
    host::Transform* t = v ? v->getTransform() : nullptr;
    if (!t) return nullptr;
    std::string name = text(args, 1);
    host::Transform* c = Deep ? host::findDeepChild(*t, name) : t->find(name);
    return c ? scriptObjectHandle(&c->sceneObject()) : nullptr;
}

// Scripts reach only the methods a type marks for them.
bool sendScriptVisible(host::SceneObject& o, const std::string& method) {
    bool found = false;
    std::vector<host::Ref<host::Component>> snapshot;
    for (const auto& c : o.components()) snapshot.emplace_back(c.get());
    for (const auto& r : snapshot) {
        host::Component* c = r.get();
        const host::MethodInfo* m = c && c->typeInfo() ? c->typeInfo()->findMethod(method) : nullptr;
        if (!m || m->isRoutine || !(m->marks & host::MarkScriptVisible) || m->argCount != 0) continue;
        found = true;
        m->call(*c, nullptr);
    }
    return found;
}

template <bool Upwards, Name N>
ValuePtr sendTo(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::warning(std::string("Function_") + N.text + ": requires an object");
        return nullptr;
    }
    std::string method = text(args, 1);
    host::Ref<host::SceneObject> self(o);
    for (host::Transform* t = &o->transform(); t; t = Upwards ? t->parent() : nullptr) {
        if (t->sceneObject().activeInHierarchy()) sendScriptVisible(t->sceneObject(), method);
        if (!self.get()) break;  // a receiver destroyed the object
    }
    return nullptr;
}

// Keeps the materials scripts make: script handles hold assets weakly. They live as long as the
// script manager's scene.
class ScriptMadeAssets : public host::Component {
    HOST_COMPONENT_NAMED(ScriptMadeAssets, host::Component, "SVM.ScriptMadeAssets")
public:
    std::vector<std::shared_ptr<host::Material>> materials;
};

// A type scripts may name, else none.
const host::TypeInfo* visibleType(const std::string& name) {
    const host::TypeInfo* t = GetTypeHelper::GetType(name);
    return t && t->isComponent && GetTypeHelper::isScriptVisible(*t) ? t : nullptr;
}

// Active components of the type, in the host's order.
std::vector<host::Component*> activeComponents(const host::TypeInfo& type) {
    std::vector<host::Component*> out;
    if (host::World* w = host::World::current())
        for (host::SceneObject* o : w->allObjects(false))
            for (const auto& c : o->components())
                if (c && !c->isDestroyed() && c->typeInfo() && c->typeInfo()->isA(&type)) out.push_back(c.get());
    return out;
}

ValuePtr rigidbodyHandle(host::Component* body) {
    auto h = std::make_shared<SVMObjectAccessor>();
    if (body) h->rb = host::Ref<host::Rigidbody>::fromHandle(body->handle());
    return ScriptValue::makeObject(std::move(h));
}

host::Component* rigidbodyOf(host::SceneObject& o) {
    ScriptPhysics* p = scriptPhysics();
    if (!p) host::Log::warning("rigid bodies need physics, which this program has not");
    return p ? p->addOrGetRigidbody(o) : nullptr;
}

// The game's services: objects kept across scene loads and the object that runs the scripts
// (or one above it). Scripts may not destroy or switch them off.
bool isInfrastructure(host::SceneObject& o) {
    if (o.isKeptAcrossLoads()) return true;
    ScriptManager* m = ScriptManager::existing();
    for (host::Transform* t = m ? &m->transform() : nullptr; t; t = t->parent())
        if (&t->sceneObject() == &o) return true;
    return false;
}

bool refuseInfrastructure(host::SceneObject& o, const char* builtin) {
    if (!isInfrastructure(o)) return false;
    host::Log::warning(std::string("Function_") + builtin + ": " + o.name() +
                       " is one of the game's services; scripts may not change it");
    return true;
}

}  // namespace

// ---- creation, copying and destruction ----

ValuePtr FA::Function_createGameObject(ScriptThread* call, const ValueList* args) {
    ValuePtr name = arg(args, 0);
    host::World* w = host::World::current();
    if (!name || !w) {
        host::Log::warning("Function_createGameObject: requires a name");
        return nullptr;
    }
    if (!ScriptObjectBudget::take(call, "createGameObject")) return nullptr;
    return scriptObjectHandle(w->createObject(name->getStringValue()));
}

const FA::Handler FA::Function_createSphere = createShape<host::PrimitiveType::Sphere, "createSphere">;
const FA::Handler FA::Function_createCapsule = createShape<host::PrimitiveType::Capsule, "createCapsule">;
const FA::Handler FA::Function_createCylinder = createShape<host::PrimitiveType::Cylinder, "createCylinder">;
const FA::Handler FA::Function_createCube = createShape<host::PrimitiveType::Cube, "createCube">;
const FA::Handler FA::Function_createPlane = createShape<host::PrimitiveType::Plane, "createPlane">;

ValuePtr FA::Function_instantiate(ScriptThread* call, const ValueList* args) {
    if (argCount(args) == 0) {
        host::Log::error("Function_instantiate: requires one argument, 0 given");
        return nullptr;
    }
    if (!arg(args, 0)) {
        host::Log::error("Function_instantiate: given argument 0 is NULL");
        return nullptr;
    }
    host::SceneObject* o = objectArg(args, 0);
    host::World* w = host::World::current();
    if (!o || !w) {
        host::Log::error("Function_instantiate: No gameobject.");
        return nullptr;
    }
    if (!ScriptObjectBudget::take(call, "instantiate")) return nullptr;
    return ScriptValue::makeObject(w->instantiate(*o));
}

ValuePtr FA::Function_findPrefabByNameAndInstantiate(ScriptThread* call, const ValueList* args) {
    std::string name = text(args, 0);
    host::SceneObject* o = findLoaded(name);
    host::World* w = host::World::current();
    if (!o || !w) {
        host::Log::warning("Function_findPrefabByNameAndInstantiate: Failed to find " + name);
        return nullptr;
    }
    if (!ScriptObjectBudget::take(call, "findPrefabByNameAndInstantiate")) return nullptr;
    return ScriptValue::makeObject(w->instantiate(*o));
}

ValuePtr FA::Function_destroyGameObject(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectArg(args, 0);
    host::World* w = host::World::current();
    if (!o || !w) {
        host::Log::error("Function_destroyGameObject: No gameobject.");
        return nullptr;
    }
    if (refuseInfrastructure(*o, "destroyGameObject")) return nullptr;
    w->destroy(o);
    return nullptr;
}

// ---- lookup ----

ValuePtr FA::Function_findGameObjectByName(ScriptThread*, const ValueList* args) {
    host::World* w = host::World::current();
    return ScriptValue::makeObject(w ? w->find(text(args, 0)) : nullptr);
}

ValuePtr FA::Function_findGameObjects(ScriptThread*, const ValueList* args) {
    ValueList found;
    if (host::World* w = host::World::current())
        for (host::SceneObject* o : w->findAll(text(args, 0))) found.push_back(ScriptValue::makeObject(o));
    return ScriptValue::makeArray(std::move(found));
}

ValuePtr FA::Function_findGameObjectsWithTag(ScriptThread*, const ValueList* args) {
    host::World* w = host::World::current();
    if (!w) return nullptr;
    std::vector<host::SceneObject*> tagged = w->findWithTag(text(args, 0));
    return tagged.empty() ? nullptr : ScriptValue::makeObject(tagged.front());
}

ValuePtr FA::Function_findFirstConstructableWithType(ScriptThread*, const ValueList*) {
    return nullptr;
}

ValuePtr FA::Function_findPrefabByName(ScriptThread*, const ValueList* args) {
    std::string name = text(args, 0);
    host::SceneObject* o = findLoaded(name);
    if (!o) {
        host::Log::warning("Function_findPrefabByName: Failed to find " + name);
        return nullptr;
    }
    return ScriptValue::makeObject(o);
}

const FA::Handler FA::Function_findChild = findChildOf<false>;
const FA::Handler FA::Function_findDeepChild = findChildOf<true>;

ValuePtr FA::Function_getChildrenOf(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::warning("Function_getChildrenOf: requires NON-null object");
        return nullptr;
    }
    ValueList children;
    for (host::Transform* c : o->transform().children()) children.push_back(ScriptValue::makeObject(c));
    return ScriptValue::makeArray(std::move(children));
}

ValuePtr FA::Function_getChildCount(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::warning("Function_getChildCount: requires NON-null object");
        return nullptr;
    }
    return num(static_cast<float>(o->transform().childCount()));
}

ValuePtr FA::Function_getChild(ScriptThread*, const ValueList* args) {
    if (argCount(args) < 2) {
        host::Log::warning("Function_getChild: requires NON-null object and indx");
        return nullptr;
    }
    ValuePtr index = arg(args, 1);
    if (!arg(args, 0)) {
        host::Log::warning("Function_getChild: requires NON-null object");
        return nullptr;
    }
    if (!index) {
        host::Log::warning("Function_getChild: requires valid index");
        return nullptr;
    }
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::warning("Function_getChild: requires NON-null object");
        return nullptr;
    }
    int i = index->getIntValue();
    if (i < 0 || i >= o->transform().childCount()) {
        host::Log::warning("Function_getChild: child index out of range");
        return nullptr;
    }
    return ScriptValue::makeObject(o->transform().child(i));
}

ValuePtr FA::Function_getMainCamera(ScriptThread*, const ValueList*) {
    return ScriptValue::makeObject(SVMObjectAccessor::ofCamera(host::Camera::main()));
}

ValuePtr FA::Function_isGameObject(ScriptThread*, const ValueList* args) {
    return ScriptValue::makeBool(objectArg(args, 0) != nullptr);
}

ValuePtr FA::Function_isActiveInHierarchy(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectArg(args, 0);
    return ScriptValue::makeBool(o && o->activeInHierarchy());
}

// ---- components and activity ----

ValuePtr FA::Function_getComponent(ScriptThread*, const ValueList* args) {
    ValuePtr first = arg(args, 0);
    if (!first) {
        host::Log::error("getComponent - first argument should be an object");
        return nullptr;
    }
    if (!first->getAccessor()) {
        host::Log::error("getComponent - first argument should be an object");
        return ScriptValue::makeNull();
    }
    host::SceneObject* o = first->getGameObject();
    std::string kind = text(args, 1);
    auto h = std::make_shared<SVMObjectAccessor>();
    if (kind == host::MeshRenderer::staticType().hostName) {
        h->mr = o ? o->getComponent<host::MeshRenderer>() : nullptr;
    } else if (kind == host::Text::staticType().hostName) {
        h->txt = o ? o->getComponent<host::Text>() : nullptr;
    } else if (kind == host::Image::staticType().hostName) {
        h->img = o ? o->getComponent<host::Image>() : nullptr;
    } else if (kind == host::Button::staticType().hostName) {
        h->bt = o ? o->getComponent<host::Button>() : nullptr;
    } else {
        host::Log::error("Unknown component class " + kind);
        return ScriptValue::makeNull();
    }
    return ScriptValue::makeObject(std::move(h));
}

ValuePtr FA::Function_addComponent(ScriptThread*, const ValueList* args) {
    if (argCount(args) < 2) {
        host::Log::error("addComponent - first argument should be an object, second type name");
        return nullptr;
    }
    SVMObjectAccessor* h = handleArg(args, 0);
    host::SceneObject* o = h ? h->getGameObject() : nullptr;
    if (!o) {
        host::Log::error("addComponent - first argument should be an object");
        return nullptr;
    }
    std::string name = text(args, 1);
    if (name == host::MeshRenderer::staticType().hostName) return ScriptValue::makeObject(h->addMeshRenderer());
    if (name == "Rigidbody") return rigidbodyHandle(rigidbodyOf(*o));
    if (name == host::Button::staticType().hostName) {
        auto b = std::make_shared<SVMObjectAccessor>();
        b->bt = h->addButton();
        return ScriptValue::makeObject(std::move(b));
    }
    const host::TypeInfo* t = visibleType(name);
    if (!t || !o->addComponent(*t)) host::Log::error("addComponent " + name + " is not known.");
    return nullptr;
}

ValuePtr FA::Function_addOrGetRigidbody(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = handleArg(args, 0);
    if (!h) {
        host::Log::error("Function_addOrGetRigidbody - first argument should be an object");
        return nullptr;
    }
    host::SceneObject* o = h->getGameObject();
    return rigidbodyHandle(o ? rigidbodyOf(*o) : nullptr);
}

ValuePtr FA::Function_setComponentEnabled(ScriptThread*, const ValueList* args) {
    if (argCount(args) != 3) {
        host::Log::warning("Function_setComponentEnabled: requires three arguments");
        return nullptr;
    }
    if (!arg(args, 0) || !arg(args, 1) || !arg(args, 2)) {
        host::Log::warning("Function_setComponentEnabled: requires three non-null arguments");
        return nullptr;
    }
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::warning("Function_setComponentEnabled: requires GameObject");
        return nullptr;
    }
    std::string name = text(args, 1);
    const host::TypeInfo* t = visibleType(name);
    if (!t) {
        host::Log::warning("There is no type called " + name);
        return nullptr;
    }
    host::Component* c = o->getComponent(*t);
    // Game components and renderers switch; other host kinds have no switch scripts may use.
    if (!c || !(t->isRenderer || !GetTypeHelper::isHostType(*t))) {
        host::Log::warning("Component " + name + " + not supported");
        return nullptr;
    }
    c->setEnabled(arg(args, 2)->isTrue());
    return nullptr;
}

ValuePtr FA::Function_setColliderEnabled(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::warning("Function_setColliderEnabled: NULL object given");
        return nullptr;
    }
    ScriptPhysics* p = scriptPhysics();
    ValuePtr flag = arg(args, 1);
    if (host::Component* c = p ? p->firstCollider(*o) : nullptr) c->setEnabled(flag && flag->isTrue());
    return nullptr;
}

ValuePtr FA::Function_setColliderTriggerFlag(ScriptThread*, const ValueList* args) {
    if (argCount(args) != 2) {
        host::Log::warning("Function_setColliderTriggerFlag: requires two arguments");
        return nullptr;
    }
    if (!arg(args, 0) || !arg(args, 1)) {
        host::Log::warning("Function_setColliderTriggerFlag: requires two non-null arguments");
        return nullptr;
    }
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::warning("Function_setColliderTriggerFlag: requires GameObject");
        return nullptr;
    }
    ScriptPhysics* p = scriptPhysics();
    if (host::Component* c = p ? p->firstCollider(*o) : nullptr) p->setTrigger(*c, arg(args, 1)->isTrue());
    return nullptr;
}

ValuePtr FA::Function_findGameObjectsWithComponent(ScriptThread*, const ValueList* args) {
    std::string name = text(args, 0);
    const host::TypeInfo* t = visibleType(name);
    if (!t) {
        host::Log::warning("There is no type called " + name);
        return nullptr;
    }
    ValueList found;
    for (host::Component* c : activeComponents(*t)) found.push_back(ScriptValue::makeObject(&c->sceneObject()));
    return ScriptValue::makeArray(std::move(found));
}

ValuePtr FA::Function_findFirstWithComponent(ScriptThread*, const ValueList* args) {
    std::string name = text(args, 0);
    const host::TypeInfo* t = visibleType(name);
    if (!t) {
        host::Log::error("Type " + name + " is not known.");
        return nullptr;
    }
    if (GetTypeHelper::isHostType(*t)) return nullptr;  // only the game's own components answer
    std::vector<host::Component*> found = activeComponents(*t);
    return found.empty() ? nullptr : ScriptValue::makeObject(&found.front()->sceneObject());
}

ValuePtr FA::Function_makeSureHasConvexMeshCollider(ScriptThread*, const ValueList* args) {
    if (!objectArg(args, 0)) host::Log::warning("Function_makeSureHasConvexMeshCollider: NULL object given");
    return nullptr;
}

ValuePtr FA::Function_setGameObjectActive(ScriptThread*, const ValueList* args) {
    if (args && argCount(args) < 2) {
        host::Log::error("Function_setGameObjectActive: requires two arguments");
        return nullptr;
    }
    host::SceneObject* o = objectArg(args, 0);
    if (!o) {
        host::Log::error("Function_setGameObjectActive: requires GO");
        return nullptr;
    }
    ValuePtr flag = arg(args, 1);
    const bool active = flag && !flag->isFalse();
    if (!active && refuseInfrastructure(*o, "setGameObjectActive")) return nullptr;
    o->setActive(active);
    return nullptr;
}

// ---- properties and messages ----

ValuePtr FA::Function_getObjectProperty(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = handleArg(args, 0);
    if (!h) {
        host::Log::warning("Function_getObjectProperty: NULL object given!");
        return nullptr;
    }
    return h->getPropertyValue(text(args, 1));
}

ValuePtr FA::Function_setObjectProperty(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = handleArg(args, 0);
    if (!h) {
        host::Log::warning("Function_setObjectProperty: NULL object given!");
        return nullptr;
    }
    return h->setPropertyValue(text(args, 1), arg(args, 2));
}

const FA::Handler FA::Function_sendMessage = sendTo<false, "sendMessage">;
const FA::Handler FA::Function_sendMessageUpwards = sendTo<true, "sendMessageUpwards">;

// ---- materials ----

ValuePtr FA::Function_createMaterial(ScriptThread*, const ValueList* args) {
    ValuePtr name = arg(args, 0);
    std::string shaderName = name ? name->getStringValue() : "Standard";
    std::shared_ptr<host::Shader> shader = host::Shader::find(shaderName);
    ScriptManager* manager = ScriptManager::Singleton();
    if (!shader || !manager) {
        host::Log::warning("Function_createMaterial: no shader named " + shaderName);
        return nullptr;
    }
    std::shared_ptr<host::Material> m = host::Material::create(std::move(shader));
    host::SceneObject& holder = manager->sceneObject();
    ScriptMadeAssets* assets = holder.getComponent<ScriptMadeAssets>();
    if (!assets) assets = &holder.addComponent<ScriptMadeAssets>();
    assets->materials.push_back(m);
    auto h = std::make_shared<SVMObjectAccessor>();
    h->mat = m.get();
    return ScriptValue::makeObject(std::move(h));
}

ValuePtr FA::Function_setMaterial(ScriptThread*, const ValueList* args) {
    host::SceneObject* o = objectArg(args, 0);
    SVMObjectAccessor* mh = handleArg(args, 1);
    host::Material* m = mh ? mh->getMaterial() : nullptr;
    if (!o || !m) {
        host::Log::warning("Function_setMaterial: requires two NON-null objects");
        return nullptr;
    }
    host::Renderer* r = o->getComponent<host::Renderer>();
    if (!r) {
        host::Log::warning("Function_setMaterial: this object has no Renderer");
        return nullptr;
    }
    if (auto owner = m->sharedSelf()) r->setSharedMaterial(std::move(owner));
    return nullptr;
}

ValuePtr FA::Function_setMaterialTiling(ScriptThread*, const ValueList* args) {
    SVMObjectAccessor* h = handleArg(args, 0);
    host::Material* m = h ? h->getMaterial() : nullptr;
    if (!m) {
        host::Log::error("Function_setMaterialTiling requires Material");
        return nullptr;
    }
    ValuePtr v = arg(args, 1);
    if (v && v->isVec3())
        m->setMainTextureScale({v->vec3.x, v->vec3.y});
    else
        m->setMainTextureScale({number(args, 1), number(args, 2)});
    return nullptr;
}

namespace {

// Steps 1 to 3 of the field built-ins: the component and the field, or none after the error.
const host::FieldInfo* namedField(const ValueList* args, host::Component*& comp) {
    const std::string typeName = text(args, 1), fieldName = text(args, 2);
    const host::TypeInfo* t = visibleType(typeName);
    if (!t) {
        host::Log::error("Type " + typeName + " is not known.");
        return nullptr;
    }
    host::SceneObject* o = objectArg(args, 0);
    comp = o ? o->getComponent(*t) : nullptr;
    if (!comp) {
        host::Log::error("GameObject has no compoent of class " + typeName + ".");
        return nullptr;
    }
    // Scripts reach only the fields a type marks for them.
    const host::FieldInfo* f = t->findField(fieldName);
    if (!f || !(f->marks & host::MarkScriptVisible)) {
        host::Log::error("Type " + typeName + " dont have field " + fieldName + ".");
        return nullptr;
    }
    return f;
}

void* fieldBase(host::Component* c) { return static_cast<host::Object*>(c); }

std::string textForm(const host::FieldInfo& f, const host::Value& v) {
    if (const std::string* s = v.as<std::string>()) return *s;
    if (const bool* b = v.as<bool>()) return *b ? "True" : "False";
    if (const int32_t* i = v.as<int32_t>()) {
        if (f.kind == host::FieldKind::Enum && f.enumTable) return f.enumTable->nameOf(*i);
        return std::to_string(*i);
    }
    if (const host::Handle* h = v.as<host::Handle>()) {
        host::Object* o = host::ObjectTable::resolve(*h);
        return o ? o->name() : "";
    }
    if (const host::Vector2* p = v.as<host::Vector2>()) return host::text::formatVector(*p);
    if (const host::Quaternion* q = v.as<host::Quaternion>()) return host::text::formatQuaternion(*q);
    return "";
}

}  // namespace

ValuePtr FA::Function_getFieldValue(ScriptThread*, const ValueList* args) {
    host::Component* c = nullptr;
    const host::FieldInfo* f = namedField(args, c);
    if (!f || !f->get) return nullptr;
    const host::Value v = f->get(fieldBase(c));
    if (v.isNone()) return nullptr;
    if (const float* x = v.as<float>()) return ScriptValue::makeFloat(*x);
    if (const host::Vector3* p = v.as<host::Vector3>()) return ScriptValue::makeVector(*p);
    if (const host::Handle* h = v.as<host::Handle>()) {
        host::Object* o = host::ObjectTable::resolve(*h);
        if (!o) return nullptr;  // a field holding nothing
        if (auto* t = dynamic_cast<host::Transform*>(o)) return scriptObjectHandle(&t->sceneObject());
        if (auto* so = dynamic_cast<host::SceneObject*>(o)) return ScriptValue::makeObject(so);
    }
    return ScriptValue::makeString(textForm(*f, v));
}

ValuePtr FA::Function_setFieldValue(ScriptThread*, const ValueList* args) {
    host::Component* c = nullptr;
    const host::FieldInfo* f = namedField(args, c);
    if (!f || !f->get || !f->set) return nullptr;
    const host::Value current = f->get(fieldBase(c));
    if (current.isNone()) return nullptr;
    ValuePtr v = arg(args, 3);
    if (!v) return nullptr;
    host::Value next;
    if (current.is<float>() || current.is<host::Vector3>()) {
        // A number or vector that is not finite would reach the component unchecked.
        const host::Vector3 p = current.is<float>() ? host::Vector3{v->getFloatValue(), 0, 0} : v->getVec3();
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
            host::Log::warning("Function_setFieldValue: refusing a value that is not finite for " +
                               text(args, 2));
            return nullptr;
        }
        next = current.is<float>() ? host::Value(p.x) : host::Value(p);
    } else if (const host::Handle* h = current.as<host::Handle>()) {
        host::Object* held = host::ObjectTable::resolve(*h);
        if (!held) return nullptr;  // holds nothing: nothing is set
        host::Object* with = nullptr;
        if (dynamic_cast<host::Transform*>(held)) {
            with = v->getTransform();
        } else if (dynamic_cast<host::SceneObject*>(held)) {
            with = v->getGameObject();
        } else if (dynamic_cast<host::Image*>(held)) {
            with = v->getAccessor() ? v->getAccessor()->getImage() : nullptr;
        } else if (auto* comp = dynamic_cast<host::Component*>(held)) {
            host::SceneObject* o = v->getGameObject();
            with = o && comp->typeInfo() ? o->getComponent(*comp->typeInfo()) : nullptr;
        }
        if (!with) return nullptr;
        next = with->handle();
    } else {
        return nullptr;  // whole numbers, texts and truth values are not set
    }
    f->set(fieldBase(c), next);
    return nullptr;
}

}  // namespace SVM
