// The scene side of the script core: object handles, "$" names found in the scene, key waits,
// and the core's operations that need scene objects, the script manager or downloads.
#include <functional>
#include <vector>

#include "host/core/World.h"
#include "host/ui/Input.h"
#include "script/ObjectBindings.h"
#include "script/bindings/SVMObject.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/bindings/ScriptDownload.h"
#include "script/bindings/ScriptManager.h"

namespace SVM {

namespace {

// A function-local static is built at its first use, so the registry can be set or read during
// static initialization in any order. It starts empty, which is why the lookup tests it before
// calling it.
std::function<SVMObject*(const std::string&)>& registry() {
    static std::function<SVMObject*(const std::string&)> r;
    return r;
}

// Adapts the script core's ObjectBindings interface to SVMObjectAccessor. It has no state of its
// own, so one instance serves all scripts; what a call acts on comes in through the handle or the
// name.
class SceneBindings final : public ObjectBindings {
public:
    std::shared_ptr<SVMObjectAccessor> arrayHandle(std::shared_ptr<ValueList> elements) override {
        return std::make_shared<SVMObjectAccessor>(std::move(elements));
    }
    std::string shortName(const SVMObjectAccessor& h) override { return h.getStringShortName(); }
    // -1 tells a handle that holds no array from an empty array, which gives 0.
    int arraySize(const SVMObjectAccessor& h) override { return h.isArray() ? h.getArraySize() : -1; }
    // The pointer is borrowed from the handle's shared list and is null when the handle holds no
    // array.
    ValueList* arrayElements(SVMObjectAccessor& h) override { return h.array.get(); }
    void shuffleArray(SVMObjectAccessor& h) override { h.shuffleArray(); }
    host::Transform* transform(const SVMObjectAccessor& h) override { return h.getTransform(); }
    host::SceneObject* gameObject(const SVMObjectAccessor& h) override { return h.getGameObject(); }
    SVMObject* scriptObject(const SVMObjectAccessor& h) override { return h.getSVMObject(); }
    host::Vector3 position(const SVMObjectAccessor& h) override { return h.getPosition(); }
    ValuePtr getProperty(SVMObjectAccessor& h, const std::string& name) override {
        return h.getPropertyValue(name);
    }
    void setProperty(SVMObjectAccessor& h, const std::string& name, const ValuePtr& value) override {
        h.setPropertyValue(name, value);
    }
    // Passes the caller's hit on so that the property routing can fill it in; the overload without
    // it leaves the routing's default of null.
    ValuePtr getProperty(SVMObjectAccessor& h, const std::string& name, MemberHit& hit) override {
        return h.getPropertyValue(name, &hit);
    }
    void setProperty(SVMObjectAccessor& h, const std::string& name, const ValuePtr& value,
                     MemberHit& hit) override {
        h.setPropertyValue(name, value, &hit);
    }
    host::Handle scriptObjectOf(const SVMObjectAccessor& h) override { return h.go.handle(); }

    // Makes a handle of its own instead of using the shared accessor, because the value may be
    // kept by the script while later named accesses re-aim the shared one.
    ValuePtr namedObject(const std::string& name) override {
        return ScriptValue::makeObject(
            SVMObjectAccessor::ofScriptObject(ASTVariableList::getSVMObjectForGetterName(name)));
    }
    // False means that no object has the owner name, and out is then untouched. Once the object is
    // found the answer is true, whatever getPropertyValue returned for the member.
    bool readNamedMember(const std::string& owner, const std::string& member, ValuePtr& out) override {
        SVMObject* found = ASTVariableList::getSVMObjectForGetterName(owner);
        if (!found) return false;
        // Reusing one accessor spares an allocation per "$name.member" access. Only go is set, so
        // the property routing sees a plain script object.
        SVMObjectAccessor& shared = ASTVariableList::temp_hack_accessor();
        shared.go = found;
        out = shared.getPropertyValue(member);
        return true;
    }
    // The counterpart of readNamedMember: false only for an unknown owner. The result of
    // setPropertyValue is dropped, so true doesn't tell whether the member took the value.
    bool writeNamedMember(const std::string& owner, const std::string& member,
                          const ValuePtr& value) override {
        SVMObject* found = ASTVariableList::getSVMObjectForGetterName(owner);
        if (!found) return false;
        SVMObjectAccessor& shared = ASTVariableList::temp_hack_accessor();
        shared.go = found;
        shared.setPropertyValue(member, value);
        return true;
    }

    // The key number must already be a host::KeyCode value, since the cast translates nothing.
    bool keyWentDown(int key) override { return host::Input::getKeyDown(static_cast<host::KeyCode>(key)); }
};

// Must stay above g_installed: statics of one source file are initialized in order of declaration,
// so the object exists before its address is handed out.
SceneBindings g_sceneBindings;
// The comma expression runs setObjectBindings during static initialization and yields true just to
// have a value to store. No other call is needed to connect the core to the scene.
[[maybe_unused]] const bool g_installed = (setObjectBindings(&g_sceneBindings), true);

}  // namespace

// ---- value constructors from scene objects ----

ValuePtr ScriptValue::makeObject(SVMObject* scriptObject) {
    return makeObject(SVMObjectAccessor::ofScriptObject(scriptObject));
}

// A null object becomes the script value Null here, without a handle being made.
ValuePtr ScriptValue::makeObject(host::SceneObject* object) {
    if (!object) return makeNull();
    return makeObject(SVM::getSVMObject(object));
}

// Both branches of the conditional have type SVMObject*, so a null transform goes to the script
// object overload and on to ofScriptObject, not to makeNull as in the overload above.
ValuePtr ScriptValue::makeObject(host::Transform* transform) {
    return makeObject(transform ? SVM::getSVMObject(&transform->sceneObject()) : nullptr);
}

// ---- "$" names ----

SVMObjectAccessor& ASTVariableList::temp_hack_accessor() {
    // One accessor for the whole program. Each named read or write sets its go anew, so a
    // reference to it must not be relied on after the next such access.
    static SVMObjectAccessor shared;
    return shared;
}

// Replaces the earlier registry; an empty function switches that step of the lookup off.
void ASTVariableList::setScriptObjectRegistry(std::function<SVMObject*(const std::string&)> r) {
    registry() = std::move(r);
}

// Tries the registry, then the world's own find, and last the walk that includes inactive objects,
// which visits the hierarchy object by object. The first hit wins, so a registered object hides
// others of the same name. Without a current world only the registry can answer.
SVMObject* ASTVariableList::getSVMObjectForGetterName(const std::string& name) {
    if (registry())
        if (SVMObject* o = registry()(name)) return o;
    host::World* world = host::World::current();
    if (!world) return nullptr;
    if (host::SceneObject* o = world->find(name)) return getSVMObject(o);
    return FindIncludingInactive(name);
}

// Searches the active scene only, and nothing while it isn't loaded. Each root is checked together
// with its whole subtree before the next root, so a deep match under the first root beats a later
// root of that name.
SVMObject* ASTVariableList::FindIncludingInactive(const std::string& name) {
    host::World* world = host::World::current();
    host::Scene* scene = world ? world->activeScene() : nullptr;
    if (!scene || !scene->isLoaded()) return nullptr;
    for (host::SceneObject* root : scene->roots()) {
        if (root->name() == name) return getSVMObject(root);
        if (host::SceneObject* o = FindInChildrenIncludingInactive(*root, name)) return getSVMObject(o);
    }
    return nullptr;
}

// Looks below the object only; the object's own name is left to the caller to compare.
host::SceneObject* ASTVariableList::FindInChildrenIncludingInactive(host::SceneObject& object,
                                                                    const std::string& name) {
    // Depth first without recursion: deep hierarchies can't use up the stack.
    std::vector<host::Transform*> todo;
    const auto& top = object.transform().children();
    // Pushed in reverse so that the first child is popped first. With children A and B, and A1
    // under A, the stack holds B, A; popping A pushes A1, and the order of visits is A, A1, B.
    for (auto it = top.rbegin(); it != top.rend(); ++it) todo.push_back(*it);
    while (!todo.empty()) {
        host::Transform* t = todo.back();
        todo.pop_back();
        if (t->sceneObject().name() == name) return &t->sceneObject();
        const auto& kids = t->children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(*it);
    }
    return nullptr;
}

// ---- a thread's waits on the scene and on downloads ----

void ScriptThread::processScriptEvent(EventForThreadToWait kind, SVMObject* source) {
    // Both the kind and the source must match, or the thread goes on waiting. A null source
    // matches only a wait whose source is absent.
    if (kind == waitingFor && waitingForSource.get() == source) {
        waitingFor = EventForThreadToWait::None;
        waitingForSource.reset();
    }
}

// Singleton creates the manager when there is none yet. It gives null only without a world, and
// currentDownload then keeps its former value.
void ScriptThread::setupDownloadSprite(const std::string& url) {
    if (ScriptManager* m = ScriptManager::Singleton())
        currentDownload = m->setupDownload(url, ScriptDownloadType::Sprite);
}
void ScriptThread::setupDownloadTexture(const std::string& url) {
    if (ScriptManager* m = ScriptManager::Singleton())
        currentDownload = m->setupDownload(url, ScriptDownloadType::Texture);
}
void ScriptThread::setupDownloadString(const std::string& url) {
    if (ScriptManager* m = ScriptManager::Singleton())
        currentDownload = m->setupDownload(url, ScriptDownloadType::String);
}

}  // namespace SVM
