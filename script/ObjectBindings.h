// What the script core asks of object handles and the scene: the one seam between the language
// and the host's scene objects. The bindings (script/bindings) install the implementation; without
// them an object value reads as an empty handle and "$" names find nothing.
#pragma once

#include <memory>
#include <string>

#include "host/core/Handle.h"
#include "host/math/Math.h"
#include "script/ScriptValue.h"

namespace host {
class SceneObject;
class Transform;
}  // namespace host

namespace SVM {

class SVMObject;
class SVMObjectAccessor;
struct ASTVariableValue;

// Where a handle's member was found when it is a script object's variable: the same member of the
// same script object reaches the same variable for as long as the object lives and the routing
// (memberRoutingGeneration) stays, so a thread may keep it and skip the routing.
struct MemberHit {
    ASTVariableValue* variable = nullptr;  // none: the member is answered otherwise
    host::Handle owner;                    // the script object: the variable lives as long
};

class ObjectBindings {
public:
    virtual ~ObjectBindings() = default;

    // Handles (the core holds them without knowing their members).
    virtual std::shared_ptr<SVMObjectAccessor> arrayHandle(std::shared_ptr<ValueList> elements) = 0;
    virtual std::string shortName(const SVMObjectAccessor& handle) = 0;  // "GenericSVMObject" without object
    virtual int arraySize(const SVMObjectAccessor& handle) = 0;          // -1: not an array
    virtual ValueList* arrayElements(SVMObjectAccessor& handle) = 0;     // none: not an array
    virtual void shuffleArray(SVMObjectAccessor& handle) = 0;
    virtual host::Transform* transform(const SVMObjectAccessor& handle) = 0;
    virtual host::SceneObject* gameObject(const SVMObjectAccessor& handle) = 0;
    virtual SVMObject* scriptObject(const SVMObjectAccessor& handle) = 0;
    virtual host::Vector3 position(const SVMObjectAccessor& handle) = 0;  // zero without transform
    virtual ValuePtr getProperty(SVMObjectAccessor& handle, const std::string& name) = 0;
    virtual void setProperty(SVMObjectAccessor& handle, const std::string& name, const ValuePtr& value) = 0;
    // The same, telling where the member was when it is a script object's variable.
    virtual ValuePtr getProperty(SVMObjectAccessor& handle, const std::string& name, MemberHit&) {
        return getProperty(handle, name);
    }
    virtual void setProperty(SVMObjectAccessor& handle, const std::string& name, const ValuePtr& value,
                             MemberHit&) {
        setProperty(handle, name, value);
    }
    virtual host::Handle scriptObjectOf(const SVMObjectAccessor&) { return {}; }  // none without one

    // "$" names: scene objects by name.
    virtual ValuePtr namedObject(const std::string& name) = 0;  // a handle, holding nothing on no match
    // "$owner.member": false when no object has that name (then nothing is read or written).
    virtual bool readNamedMember(const std::string& owner, const std::string& member, ValuePtr& out) = 0;
    virtual bool writeNamedMember(const std::string& owner, const std::string& member,
                                  const ValuePtr& value) = 0;

    // Input: the key (a host key code) went down during this frame.
    virtual bool keyWentDown(int key) = 0;
};

void setObjectBindings(ObjectBindings* bindings);  // borrowed; null restores the empty ones
ObjectBindings& objectBindings();                  // the installed ones, or ones with no scene

namespace detail {
inline uint64_t g_memberRouting = 1;
}  // namespace detail
// Changes whenever what answers members may have changed (new bindings, new property tables):
// kept member hits expire.
inline uint64_t memberRoutingGeneration() {
    return detail::g_memberRouting;
}
inline void memberRoutingChanged() {
    ++detail::g_memberRouting;
}

}  // namespace SVM
