// The component that makes a scene object a script object: scripts keep variables on it and
// find it by name.
#pragma once

#include <string>

#include "host/core/Object.h"
#include "script/ASTVariableList.h"

namespace SVM {

class SVMObject : public host::Component {
    HOST_COMPONENT_NAMED(SVMObject, host::Component, "SVM.SVMObject")
public:
    ASTVariableList vars;                                   // the object's script variables

    ValuePtr getPropertyValue(const std::string& name);     // a name never set reads a Null value
    ValuePtr setPropertyValue(const std::string& name, const ValuePtr& value);   // answers a Null value
};

// The object's script object, added when it has none; null for null.
SVMObject* getSVMObject(host::SceneObject* object);
SVMObject* getSVMObject(host::Component* component);

}  // namespace SVM
