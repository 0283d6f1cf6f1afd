// The object handle's rigid body added on demand: with the bindings' physics part, which links the
// host's physics.
#include "host/physics/Rigidbody.h"
#include "script/bindings/SVMObjectAccessor.h"

namespace SVM {

host::Rigidbody* SVMObjectAccessor::addRigidbody() {
    host::SceneObject* o = getGameObject();
    if (!o) return nullptr;
    if (host::Rigidbody* b = o->getComponent<host::Rigidbody>()) return b;
    return &o->addComponent<host::Rigidbody>();
}

}  // namespace SVM
