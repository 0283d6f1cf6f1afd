// One inventory panel: a grid of cells with item tiles of one or more cells, plus one weapon slot.
// The player's grid is the only store of the player's items. A grid showing a container keeps the
// container's item list in step with every tile that enters or leaves it.
#pragma once

#include <string>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "items/ItemType.h"

class MiniInventory;
class UIGridCurrentWeaponSlot;
class UIGridObject;
class UIGridSlot;
class ViewWeapon;

#define INV_SHOW_MODE_LIST(X) X(Default, 0) X(Shop, 1) X(Craft, 2) X(Scrap, 3)
// What tiles show on their third text line.
HOST_ENUM(InvShowMode, int32_t, INV_SHOW_MODE_LIST)

#define PLACE_ON_GRID_RESULT_LIST(X) X(Failed, 0) X(Placed, 1) X(AddedToStack, 2)
// Result of dropping a tile on a cell.
HOST_ENUM(PlaceOnGridResult, int32_t, PLACE_ON_GRID_RESULT_LIST)

class UIGridInventory : public host::Component {
    HOST_COMPONENT(UIGridInventory, host::Component)
public:
    static constexpr size_t RecordEntryBytes = 12;  // one tile in the player inventory record

    host::Ref<UIGridCurrentWeaponSlot> currentWeaponSlot;  // weak
    host::Ref<host::Transform> gridParent;                 // weak: its descendants are the cells
    int32_t sizeX = 0;                                     // columns
    int32_t sizeY = 0;                                     // rows
    float cellSize = 48;                                   // [Units: interface units]
    std::string txtLabel;                                  // the panel's title
    std::vector<host::Ref<UIGridSlot>> slots;              // every cell under gridParent, in scene order
    host::Ref<host::SceneObject> pfb_object;               // weak: tile template; none makes bare tiles
    host::Ref<MiniInventory> currentContainer;             // weak: the container list shown, or none
    InvShowMode bShowPrices = InvShowMode::Default;
    std::vector<host::Ref<UIGridObject>> objects;  // tiles in insertion order: the order of every search
    bool bPlayerInventory = false;

    // Adding and placing.
    bool addItem(ViewWeapon* item, bool bAddToWeaponSlot);  // stacks, then the first free place
    UIGridObject* addItem(UIGridSlot* cell, int w, int h);  // a bare tile on a cell; none without a cell
    UIGridObject* addItem(int x, int y, int w, int h);      // the same on the cell at (x, y)
    void setCurWeapon(ViewWeapon* item) { addItem(item, true); }
    PlaceOnGridResult placeItemOnGrid(UIGridSlot* cell, UIGridObject* tile);  // a drop on a cell
    bool placeItemOnCurrentWeaponSlot(
        UIGridObject* tile);  // a drop on the weapon slot (pointer tested by the caller)
    bool canPlaceAt(int x, int y, int w, int h, const UIGridObject* skip) const;
    bool findSlotFor(int& outX, int& outY, int w, int h, const UIGridObject* skip) const;  // row by row
    UIGridObject* findObjectForslot(int x, int y, const UIGridObject* skip) const;
    UIGridSlot* findSlotByGridPos(int x, int y) const;
    UIGridSlot* weaponSlotCell() const;  // none without a weapon slot

    // Removing and moving.
    void unlinkItem(UIGridObject* tile);  // removes the tile, keeps the item; nothing for a stranger
    void onObjectRemove(UIGridObject* tile);
    void onObjectMovedToOther(UIGridObject* tile, UIGridInventory* dest,
                              UIGridCurrentWeaponSlot* newWeaponSlot);
    void onModified();  // touch buttons for eating and healing
    void clearInventoryObjectsButDontRemoveFromWorld();
    void showItemsFrom(MiniInventory* inv);
    void setShowPrices(InvShowMode mode);
    void setLabel(std::string text) { txtLabel = std::move(text); }

    // Queries.
    ViewWeapon* getWeapon() const;                       // the item in the weapon slot
    bool hasItemOfType(ItemType kind, int count) const;  // a weapon counts as one
    bool hasItemOfType(ItemType kind) const;
    bool hasItemOfType(const std::vector<ItemType>& kinds) const;
    bool hasAmmoOfType(ItemType kind) const;
    int countAmmo(ItemType kind) const;                             // a weapon counts as one
    int countItemOfType(const std::vector<ItemType>& kinds) const;  // plain sum of counts
    bool isPlayerInventory() const { return bPlayerInventory; }

    // Taking and using.
    int takeAmmo(ItemType kind, int wanted);  // the amount taken, less than wanted when short
    bool useEatableItem();                    // one charge of the first eatable tile
    bool useHealableItem();                   // one charge of the first medical tile
    bool useOneChargeOf(UIGridObject* tile);  // false for a tile without an item

    // The player inventory record.
    void writePlayerInventory(host::BinaryWriter& bw) const;
    bool readPlayerInventory(host::BinaryReader& br);  // false when the record is cut short

    // Cell colours.
    void resetAllColors();
    void colorRects(int x, int y, int w, int h, host::Color c);  // x < gridX <= x+w, y < gridY <= y+h
    void colorRectsForSlotAndObject(UIGridSlot* cell, UIGridObject* tile, host::Color c);
    void printInventory() const;
    void debugShowEmptySlots();

    void awake() override;   // numbers the cells
    void update() override;  // reports tiles whose owner link is wrong

    static const std::vector<ItemType>& eatableKinds();
    static const std::vector<ItemType>& medicalKinds();
    static void describe(host::TypeBuilder<UIGridInventory>& t);

private:
    std::vector<UIGridObject*> liveObjects() const;  // a snapshot of the live tiles, in order
    void removeTileAndItem(UIGridObject* tile);      // the tile goes, its item is destroyed
    void whiten(UIGridObject* tile);
    void gray(UIGridObject* tile);
};
