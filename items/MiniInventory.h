// The item list of a container or character: the list, its loot generators (one family for
// containers by their kind, one for characters by what they are), the two reports of a tile
// entering or leaving it, and the container record the save file carries for every saved container.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "items/ItemType.h"

class AI_Target;
class StorageInventory;
class UIGridObject;
class ViewWeapon;

class MiniInventory : public host::Component {
    HOST_COMPONENT(MiniInventory, host::Component)
public:
    static constexpr int32_t kMaxRecordItems = 10000;  // more in one container is a broken record
    static constexpr int kMaxLootPasses = 100;         // a loot loop that never succeeds stops here
    std::vector<host::Ref<ViewWeapon>> items;  // weak, in order
    host::Ref<AI_Target> tg;                   // weak: the character on this object; none for containers

    // Nothing for none or for an item already held; a count of 0 or more replaces the item's
    // (-999 keeps it). The item is hidden and held by this object.
    void addItem(ViewWeapon* ww, int overrideCount);
    // A new item of the kind (or template name) from the catalogue, added with the count; false
    // when the catalogue has none.
    bool addNew(ItemType type, int overrideCount);
    bool addNew(std::string_view templateName, int overrideCount);
    // The container record: an int32 count, then one item record per held item. Dead entries are
    // dropped first, each with a warning.
    void writeTo(host::BinaryWriter& bw);
    // False with an error when the record is cut short or its count is absurd; items whose kind has
    // no template are skipped.
    bool readFrom(host::BinaryReader& br);

    void onItemAdded(UIGridObject* obj);     // the item joins the list (once), owned by this object
    void onItemTakenOut(UIGridObject* obj);  // the item leaves, hidden and without owner

    // ---- loot ----
    void prepareInvForStorageInventory(StorageInventory* tg);  // container loot by its kind
    void prepareInvForExistingSoldier(AI_Target* tg);          // character loot by what it is
    void prepare_backpackMedical();
    void prepare_travelerBag();
    void prepare_trash();
    void prep_zombie_default(AI_Target* tg);
    void prep_soldier_default(AI_Target* tg);
    void prep_seller_medical(AI_Target* tg);  // the sellers ignore their argument
    void prep_seller_food(AI_Target* tg);
    void prep_seller_materials(AI_Target* tg);
    void prep_seller_wood(AI_Target* tg);
    void prep_seller_badGuns(AI_Target* tg);
    int addItemAmmoForHisWeapon(AI_Target* tg);  // 0 to 3 attempts, made or not
    void addMatchesOrLighter();                  // a Lighter or a Matchbox, even odds

    void awake() override;
    static void describe(host::TypeBuilder<MiniInventory>& t);

private:
    bool holds(const ViewWeapon* w) const;
};
