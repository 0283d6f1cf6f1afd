// Keeps items lying in an area of the map. So far the least an item needs of it: the list of the
// items it made, which forgets an item the player takes.
#pragma once

#include <vector>

#include "host/core/Object.h"

class ViewWeapon;

class GroundItemsSpawner : public host::Component {
    HOST_COMPONENT(GroundItemsSpawner, host::Component)
public:
    std::vector<host::Ref<ViewWeapon>> spawned;  // weak: the items it made that still lie there

    void detachItem(ViewWeapon* ww);  // forgets ww
    static void describe(host::TypeBuilder<GroundItemsSpawner>& t);
};
