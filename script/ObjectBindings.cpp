/*
 * Keeps the one pointer through which the script core reaches the host's scene objects. Until
 * setObjectBindings installs an implementation, and again after it is given null, objectBindings
 * hands out a shared empty scene with fixed answers, so callers need no null check. The pointer is
 * borrowed: whoever installs it must keep the object alive until it is replaced.
 */
#include "script/ObjectBindings.h"

namespace SVM {

namespace {

// Without the bindings there are no scene objects: handles hold nothing and names find nothing.
class NoScene final : public ObjectBindings {
public:
    std::shared_ptr<SVMObjectAccessor> arrayHandle(std::shared_ptr<ValueList>) override { return nullptr; }
    std::string shortName(const SVMObjectAccessor&) override { return "GenericSVMObject"; }
    int arraySize(const SVMObjectAccessor&) override { return -1; }
    ValueList* arrayElements(SVMObjectAccessor&) override { return nullptr; }
    void shuffleArray(SVMObjectAccessor&) override {}
    host::Transform* transform(const SVMObjectAccessor&) override { return nullptr; }
    host::SceneObject* gameObject(const SVMObjectAccessor&) override { return nullptr; }
    SVMObject* scriptObject(const SVMObjectAccessor&) override { return nullptr; }
    host::Vector3 position(const SVMObjectAccessor&) override { return host::Vector3::zero(); }
    ValuePtr getProperty(SVMObjectAccessor&, const std::string&) override { return ScriptValue::makeNull(); }
    void setProperty(SVMObjectAccessor&, const std::string&, const ValuePtr&) override {}
    // A non-null object value around an empty handle, unlike getProperty, which answers a Null
    // value.
    ValuePtr namedObject(const std::string&) override {
        return ScriptValue::makeObject(std::shared_ptr<SVMObjectAccessor>());
    }
    bool readNamedMember(const std::string&, const std::string&, ValuePtr&) override { return false; }
    bool writeNamedMember(const std::string&, const std::string&, const ValuePtr&) override { return false; }
    bool keyWentDown(int) override { return false; }
};

NoScene g_noScene;
ObjectBindings* g_bindings = nullptr;

}  // namespace

void setObjectBindings(ObjectBindings* bindings) {
    g_bindings = bindings;
    // Kept member hits were found through the previous bindings; the new generation makes
    // keptMember refuse them.
    memberRoutingChanged();
}

ObjectBindings& objectBindings() {
    return g_bindings ? *g_bindings : g_noScene;
}

}  // namespace SVM
