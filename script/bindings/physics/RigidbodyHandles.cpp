// The object handle's rigid body added on demand, and what the built-ins ask of physics: with the
// bindings' physics part, which links the host's physics.
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script/bindings/ScriptPhysics.h"

namespace SVM {

host::Rigidbody* SVMObjectAccessor::addRigidbody() {
    host::SceneObject* o = getGameObject();
    if (!o) return nullptr;
    if (host::Rigidbody* b = o->getComponent<host::Rigidbody>()) return b;
    return &o->addComponent<host::Rigidbody>();
}

namespace {

class HostPhysics final : public ScriptPhysics {
public:
    host::Component* addOrGetRigidbody(host::SceneObject& o) override {
        if (host::Rigidbody* b = o.getComponent<host::Rigidbody>()) return b;
        return &o.addComponent<host::Rigidbody>();
    }
    host::Component* firstCollider(host::SceneObject& o) override { return o.getComponent<host::Collider>(); }
    void setTrigger(host::Component& collider, bool on) override {
        if (auto* c = dynamic_cast<host::Collider*>(&collider)) c->setTrigger(on);
    }
};

HostPhysics g_hostPhysics;
[[maybe_unused]] const bool g_installed = (setScriptPhysics(&g_hostPhysics), true);

}  // namespace

}  // namespace SVM
