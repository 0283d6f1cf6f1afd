/*
 * Links a building to its saved-object component, which leaves the active list while being placed
 * and returns once on the ground; before awake sets lo, both calls do nothing.
 */
#include "items/Buildable.h"

#include "foundation/LoadableObject.h"
#include "host/physics/Collider.h"
#include "items/StorageInventory.h"

void Buildable::awake() {
    LoadableObject* l = LoadableObject::ensureExists(&sceneObject(), code);
    // A kind that is already set is kept.
    if (l->type == SharedPrefabCode::Bad) l->type = code;  // made before the kind was known
    lo = l;
    si = getComponent<StorageInventory>();
    host::Collider* c = getComponent<host::Collider>();
    // Measured once, so later turning doesn't change it.
    originalSize = c ? c->bounds().size() : host::Vector3::zero();
}

float Buildable::getPlacingOffsetY() const {
    StorageInventory* s = si.get();
    return s ? s->getPlacingOffset() : 0.0f;
}

void Buildable::onPlayerStartedPlacing() {
    if (LoadableObject* l = lo.get()) l->removeFromActiveList();
}

void Buildable::onPlacedOnGround() {
    if (LoadableObject* l = lo.get()) l->ensureOnActiveList();
}
