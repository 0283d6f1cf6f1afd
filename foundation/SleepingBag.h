// The sleeping bag: an item the player places to mark the saved area and the revival point. So far
// the least the player's revival needs of it, the bag as a placed item with its position; placing,
// the tracker and the saved radius come with the saved area.
#pragma once

#include "items/ViewWeapon.h"

class SleepingBag : public ViewWeapon {
    HOST_COMPONENT(SleepingBag, ViewWeapon)
};
