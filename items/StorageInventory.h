// A loot container the player can open. So far the least the player and the template registry
// need of it: it counts as a container; its kinds, hints and carrying come with containers and loot.
#pragma once

#include "items/InteractionableBase.h"

class StorageInventory : public InteractionableBase {
    HOST_COMPONENT(StorageInventory, InteractionableBase)
public:
    bool isStorageInventory() const override { return true; }
};
