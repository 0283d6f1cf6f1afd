/*
 * Gives a scene object its own script variables: the component that holds them is found or added
 * on demand, and property access by name goes to its variable list.
 */
#include "script/SVMObject.h"

namespace SVM {

HOST_REGISTER(SVMObject)

ValuePtr SVMObject::getPropertyValue(const std::string& name) {
    ValuePtr v = vars.getVariableInternal(name);
    return v ? v : ScriptValue::makeNull();
}

ValuePtr SVMObject::setPropertyValue(const std::string& name, const ValuePtr& value) {
    vars.setVariableInternal(name, value);
    return ScriptValue::makeNull();
}

SVMObject* getSVMObject(host::SceneObject* object) {
    if (!object) return nullptr;
    // Looked up first so that repeated calls reach the same variables.
    if (SVMObject* existing = object->getComponent<SVMObject>()) return existing;
    return &object->addComponent<SVMObject>();
}

SVMObject* getSVMObject(host::Component* component) {
    return component ? getSVMObject(&component->sceneObject()) : nullptr;
}

}  // namespace SVM
