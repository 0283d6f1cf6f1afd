// The item list of a container or character: the list, the two reports of a tile entering or
// leaving it, and the container record the save file carries for every saved container.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"

class AI_Target;
class StorageInventory;
class UIGridObject;
class ViewWeapon;

class MiniInventory : public host::Component {
    HOST_COMPONENT(MiniInventory, host::Component)
public:
    static constexpr int32_t kMaxRecordItems = 10000;  // more in one container is a broken record
    std::vector<host::Ref<ViewWeapon>> items;  // weak, in order

    // Nothing for none; a count of 0 or more replaces the item's (-999 keeps it). The item is hidden
    // and held by this object.
    void addItem(ViewWeapon* ww, int overrideCount);
    // The container record: an int32 count, then one item record per held item.
    void writeTo(host::BinaryWriter& bw) const;
    // False with an error when the record is cut short or its count is absurd; items whose kind has
    // no template are skipped.
    bool readFrom(host::BinaryReader& br);

    void onItemAdded(UIGridObject* obj);     // the item joins the list, owned by this object
    void onItemTakenOut(UIGridObject* obj);  // the item leaves, hidden and without owner
    // Fills the list of a character that had none. The loot tables fill it; until they exist the
    // list stays empty.
    void prepareInvForExistingSoldier(AI_Target* ai);
    // Fills the list of a container with loot by its kind; as above, the loot tables fill it.
    void prepareInvForStorageInventory(StorageInventory* tg);

    static void describe(host::TypeBuilder<MiniInventory>& t);
};
