// The component that makes a scene object a script object: scripts keep variables on it, find
// it by name, wait for its events and run callbacks on its clicks, collisions and triggers.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "script/ASTVariableList.h"

namespace SVM {

// Entry paths ("file::function") run together when an event happens.
class SVMCallbackList {
public:
    std::vector<std::string> toCall;

    void setSingle(const std::string& path);
    // One new thread per path on self's script object, its first two parameters set to the values.
    void executeAll(host::SceneObject* self, const ValuePtr& first, const ValuePtr& second) const;
    void executeAllGo(host::SceneObject* self, host::SceneObject* arg) const;
    void executeAllStr(host::SceneObject* self, const std::string* text, const std::string* text2) const;
};

class SVMObject_OnCollisionEnter;
class SVMObject_OnCollisionExit;
class SVMObject_OnTriggerEnter;
class SVMObject_OnTriggerExit;

class SVMObject : public host::Component {
    HOST_COMPONENT_NAMED(SVMObject, host::Component, "SVM.SVMObject")
public:
    ASTVariableList vars;                           // the object's script variables
    std::unique_ptr<SVMCallbackList> onClickCalls;  // made on first use
    host::Ref<SVMObject_OnCollisionEnter> onCollisionEnterCallbackObject;
    host::Ref<SVMObject_OnCollisionExit> onCollisionExitCallbackObject;
    host::Ref<SVMObject_OnTriggerEnter> onTriggerEnterCallbackObject;
    host::Ref<SVMObject_OnTriggerExit> onTriggerExitCallbackObject;

    ValuePtr getPropertyValue(const std::string& name);  // a name never set reads a Null value
    ValuePtr setPropertyValue(const std::string& name, const ValuePtr& value);  // answers a Null value
    void setOnClick(const std::string& path);
    void setOnCollisionEnter(const std::string& path);
    void setOnCollisionExit(const std::string& path);
    void setOnTriggerEnter(const std::string& path);
    void setOnTriggerExit(const std::string& path);
    void buttonClickHandler();

    void start() override;      // joins the script manager's registry
    void onDestroy() override;  // leaves it; never makes a manager
};

// Forwarders on the same object: each runs its list when the host reports the contact.
class SVMObject_OnCollisionEnter : public host::Component {
    HOST_COMPONENT_NAMED(SVMObject_OnCollisionEnter, host::Component, "SVM.SVMObject_OnCollisionEnter")
public:
    SVMCallbackList onCollisionEnterList;  // the host's hook has the plain name
    void setOnCollisionEnter(const std::string& path) { onCollisionEnterList.setSingle(path); }
    void onCollisionEnter(const host::Collision& c) override;
};

class SVMObject_OnCollisionExit : public host::Component {
    HOST_COMPONENT_NAMED(SVMObject_OnCollisionExit, host::Component, "SVM.SVMObject_OnCollisionExit")
public:
    SVMCallbackList onCollisionExitList;  // the host's hook has the plain name
    void setOnCollisionExit(const std::string& path) { onCollisionExitList.setSingle(path); }
    void onCollisionExit(const host::Collision& c) override;
};

class SVMObject_OnTriggerEnter : public host::Component {
    HOST_COMPONENT_NAMED(SVMObject_OnTriggerEnter, host::Component, "SVM.SVMObject_OnTriggerEnter")
public:
    SVMCallbackList onTriggerEnterList;  // the host's hook has the plain name
    void setOnTriggerEnter(const std::string& path) { onTriggerEnterList.setSingle(path); }
    void onTriggerEnter(host::Component& other) override;
};

class SVMObject_OnTriggerExit : public host::Component {
    HOST_COMPONENT_NAMED(SVMObject_OnTriggerExit, host::Component, "SVM.SVMObject_OnTriggerExit")
public:
    SVMCallbackList onTriggerExitList;  // the host's hook has the plain name
    void setOnTriggerExit(const std::string& path) { onTriggerExitList.setSingle(path); }
    void onTriggerExit(host::Component& other) override;
};

// The object's script object, added when it has none; null for null.
SVMObject* getSVMObject(host::SceneObject* object);
SVMObject* getSVMObject(host::Component* component);

}  // namespace SVM
