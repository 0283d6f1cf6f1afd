/*
 * Ties scene objects to script callbacks: the setters store an entry path in a callback list, and
 * the click, collision and trigger handlers run that list through the script manager on the same
 * scene object. Collision and trigger lists live on separate forwarder components that are added
 * when a path is first set, while the click list belongs to the script object itself. The script
 * object joins the manager's registry in start and leaves it in onDestroy. getSVMObject leads from
 * a scene object or component to its script object.
 */
#include "script/bindings/SVMObject.h"

#include "host/core/Log.h"
#include "host/physics/Collision.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/bindings/ScriptManager.h"

namespace SVM {

HOST_REGISTER(SVMObject)
HOST_REGISTER(SVMObject_OnCollisionEnter)
HOST_REGISTER(SVMObject_OnCollisionExit)
HOST_REGISTER(SVMObject_OnTriggerEnter)
HOST_REGISTER(SVMObject_OnTriggerExit)

namespace {

template <typename T>
T& forwarder(host::Ref<T>& remembered, host::SceneObject& object) {
    // A remembered reference that yields nothing counts as unset: a new forwarder is added and
    // remembered, and it starts with an empty list.
    if (T* f = remembered.get()) return *f;
    T& f = object.addComponent<T>();
    remembered = &f;
    return f;
}

// The other collider of a trigger contact, as a handle. The host hands the other object's collider
// component, so its handle is taken as a collider's without asking the physics part's type.
ValuePtr contactValue(host::Component& other) {
    auto h = std::make_shared<SVMObjectAccessor>();
    // Only the collider member is filled, so getTransform on this handle reaches the other object
    // through the last member it tries.
    h->collider = host::Ref<host::Collider>::fromHandle(other.handle());
    return ScriptValue::makeObject(h);
}

}  // namespace

// Replaces the whole list, so a second path set for the same event displaces the first instead of
// running beside it.
void SVMCallbackList::setSingle(const std::string& path) {
    toCall.clear();
    toCall.push_back(path);
}

void SVMCallbackList::executeAll(host::SceneObject* self, const ValuePtr& first,
                                 const ValuePtr& second) const {
    ScriptManager* m = ScriptManager::Singleton();
    if (!m) return;
    const std::vector<std::string> paths = toCall;  // a callback may set the list again
    for (const std::string& p : paths) m->runScriptFileOn(self, p, first, second);
}

void SVMCallbackList::executeAllGo(host::SceneObject* self, host::SceneObject* arg) const {
    // A null argument goes on as a null pointer, not as a script Null value; executeAllStr treats
    // its two texts the same way.
    executeAll(self, arg ? ScriptValue::makeObject(arg) : nullptr, nullptr);
}

void SVMCallbackList::executeAllStr(host::SceneObject* self, const std::string* text,
                                    const std::string* text2) const {
    executeAll(self, text ? ScriptValue::makeString(*text) : nullptr,
               text2 ? ScriptValue::makeString(*text2) : nullptr);
}

ValuePtr SVMObject::getPropertyValue(const std::string& name) {
    ValuePtr v = vars.getVariableInternal(name);
    return v ? v : ScriptValue::makeNull();
}

ValuePtr SVMObject::setPropertyValue(const std::string& name, const ValuePtr& value) {
    // The write's own outcome is not reported: the answer is a Null value whatever was stored.
    vars.setVariableInternal(name, value);
    return ScriptValue::makeNull();
}

void SVMObject::setOnClick(const std::string& path) {
    if (!onClickCalls) onClickCalls = std::make_unique<SVMCallbackList>();
    onClickCalls->setSingle(path);
}

void SVMObject::setOnCollisionEnter(const std::string& path) {
    forwarder(onCollisionEnterCallbackObject, sceneObject()).setOnCollisionEnter(path);
}
void SVMObject::setOnCollisionExit(const std::string& path) {
    forwarder(onCollisionExitCallbackObject, sceneObject()).setOnCollisionExit(path);
}
void SVMObject::setOnTriggerEnter(const std::string& path) {
    forwarder(onTriggerEnterCallbackObject, sceneObject()).setOnTriggerEnter(path);
}
void SVMObject::setOnTriggerExit(const std::string& path) {
    forwarder(onTriggerExitCallbackObject, sceneObject()).setOnTriggerExit(path);
}

void SVMObject::buttonClickHandler() {
    host::Log::info("buttonClickHandler called!");
    // Without a path set there is no list and the click is only logged. A click carries no data,
    // so both values are null.
    if (onClickCalls) onClickCalls->executeAll(&sceneObject(), nullptr, nullptr);
}

void SVMObject::start() {
    if (ScriptManager* m = ScriptManager::Singleton()) m->registerObject(*this);
}

void SVMObject::onDestroy() {
    if (ScriptManager* m = ScriptManager::existing()) m->unregisterObject(*this);
}

// The handle keeps its own copy of the record: the host's lives only for the callback.
static ValuePtr collisionValue(const host::Collision& c) {
    return ScriptValue::makeObject(
        std::make_shared<SVMObjectAccessor>(std::make_shared<const host::Collision>(c)));
}

void SVMObject_OnCollisionEnter::onCollisionEnter(const host::Collision& c) {
    onCollisionEnterList.executeAll(&sceneObject(), collisionValue(c), nullptr);
}

void SVMObject_OnCollisionExit::onCollisionExit(const host::Collision& c) {
    onCollisionExitList.executeAll(&sceneObject(), collisionValue(c), nullptr);
}

// A trigger contact gives the script just the other collider's handle as the first value; there is
// no contact record to copy as for a collision.
void SVMObject_OnTriggerEnter::onTriggerEnter(host::Component& other) {
    onTriggerEnterList.executeAll(&sceneObject(), contactValue(other), nullptr);
}

void SVMObject_OnTriggerExit::onTriggerExit(host::Component& other) {
    onTriggerExitList.executeAll(&sceneObject(), contactValue(other), nullptr);
}

SVMObject* getSVMObject(host::SceneObject* object) {
    if (!object) return nullptr;
    if (SVMObject* existing = object->getComponent<SVMObject>()) return existing;
    return &object->addComponent<SVMObject>();
}

SVMObject* getSVMObject(host::Component* component) {
    // Goes through the component's scene object, so the result is the script object beside it,
    // even when the component is of another type.
    return component ? getSVMObject(&component->sceneObject()) : nullptr;
}

}  // namespace SVM
