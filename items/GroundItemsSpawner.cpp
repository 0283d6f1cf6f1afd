#include "items/GroundItemsSpawner.h"

#include <algorithm>

#include "items/ViewWeapon.h"

HOST_REGISTER(GroundItemsSpawner)

void GroundItemsSpawner::detachItem(ViewWeapon* ww) {
    std::erase_if(spawned, [ww](const host::Ref<ViewWeapon>& r) { return !r || r == ww; });
}

void GroundItemsSpawner::describe(host::TypeBuilder<GroundItemsSpawner>& t) {
    t.field("spawned", &GroundItemsSpawner::spawned);
}
