// The item list of a container or character. So far only what a grid showing it needs: the list
// and the two reports of a tile entering or leaving it.
#pragma once

#include <vector>

#include "host/core/Object.h"

class AI_Target;
class StorageInventory;
class UIGridObject;
class ViewWeapon;

class MiniInventory : public host::Component {
    HOST_COMPONENT(MiniInventory, host::Component)
public:
    std::vector<host::Ref<ViewWeapon>> items;  // weak, in order

    void onItemAdded(UIGridObject* obj);     // the item joins the list, owned by this object
    void onItemTakenOut(UIGridObject* obj);  // the item leaves, hidden and without owner
    // Fills the list of a character that had none. The loot tables fill it; until they exist the
    // list stays empty.
    void prepareInvForExistingSoldier(AI_Target* ai);
    // Fills the list of a container with loot by its kind; as above, the loot tables fill it.
    void prepareInvForStorageInventory(StorageInventory* tg);

    static void describe(host::TypeBuilder<MiniInventory>& t);
};
