/*
 * Hands one shared material to the colliders at start, then destroys only this component, so the
 * object and its colliders stay.
 */
#include "items/AutoSetPhysicsMaterialAndRemove.h"

#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Asset.h"

HOST_REGISTER(AutoSetPhysicsMaterialAndRemove)

void AutoSetPhysicsMaterialAndRemove::start() {
    // A collider added after this pass keeps its own material.
    for (host::Collider* c : sceneObject().getComponentsInChildren<host::Collider>(false)) c->setSharedMaterial(materialToSet);
    host::destroy(this);
}

void AutoSetPhysicsMaterialAndRemove::describe(host::TypeBuilder<AutoSetPhysicsMaterialAndRemove>& t) {
    host::assetField(t, "materialToSet", &AutoSetPhysicsMaterialAndRemove::materialToSet);
}
