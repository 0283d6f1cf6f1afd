// One inventory panel: a grid of cells with item tiles of one or more cells, plus one weapon slot.
// The player's grid is the only store of the player's items. A grid showing a container keeps the
// container's item list in step with every tile that enters or leaves it.
#pragma once

#include <string>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Sprite.h"
#include "items/ItemType.h"

class MiniInventory;
class UIGridCurrentWeaponSlot;
class UIGridObject;
class UIGridSlot;
class UIInventoryFundsDisplay;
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
    static constexpr size_t RecordEntryBytes = 12;      // one tile in the player inventory record
    static constexpr int32_t kMaxStackCount = 1000000;  // a larger stack read from a record is cut to this

    host::Ref<UIInventoryFundsDisplay> fundsDisplay;       // weak: the panel's money line, or none
    host::Ref<UIGridCurrentWeaponSlot> currentWeaponSlot;  // weak
    host::Ref<host::RectTransform> rtt;                    // weak: the panel's rectangle, for pointer tests
    host::Ref<host::Canvas> canvasParent;                  // weak: nearest canvas above when unset
    host::Ref<host::Transform> gridParent;                 // weak: its descendants are the cells
    int32_t sizeX = 0;                                     // columns
    int32_t sizeY = 0;                                     // rows
    float cellSize = 48;                                   // [Units: interface units]
    host::Ref<host::Text> txtLabel;                        // weak: the panel's title
    std::vector<host::Ref<UIGridSlot>> slots;              // every cell under gridParent, in scene order
    host::Ref<host::SceneObject> pfb_object;               // weak: tile template; none makes bare tiles
    host::Ref<MiniInventory> currentContainer;             // weak: the container list shown, or none
    InvShowMode bShowPrices = InvShowMode::Default;
    std::vector<host::Ref<UIGridObject>> objects;  // tiles in insertion order: the order of every search
    bool bPlayerInventory = false;

    // Adding and placing.
    bool addItem(ViewWeapon* item, bool bAddToWeaponSlot);  // stacks, then the first free place
    // A tile without an item on a cell, showing `sprite`; none without a cell.
    UIGridObject* addItem(UIGridSlot* cell, int w, int h, host::Sprite* sprite);
    UIGridObject* addItem(int x, int y, int w, int h, host::Sprite* sprite);  // on the cell at (x, y)
    void setCurWeapon(ViewWeapon* item) { addItem(item, true); }
    PlaceOnGridResult placeItemOnGrid(UIGridSlot* cell, UIGridObject* tile);  // a drop on a cell
    // A drop at a point in gridParent space; Failed when no cell holds the point.
    PlaceOnGridResult placeItemOnGrid(host::Vector2 localPos, UIGridObject* tile);
    // A drop on the weapon slot; false when the screen point misses the slot.
    bool placeItemOnCurrentWeaponSlot(host::Vector2 screenPoint, UIGridObject* tile);
    bool canPlaceAt(int x, int y, int w, int h, const UIGridObject* skip) const;
    // Whether a drop would land, changing nothing: a free footprint or a stack taking the whole count
    // at the cell holding localPos, else the weapon slot under screenPoint with room for what it holds.
    bool canTakeDrop(host::Vector2 localPos, host::Vector2 screenPoint, const UIGridObject* tile) const;
    bool findSlotFor(int& outX, int& outY, int w, int h, const UIGridObject* skip) const;  // row by row
    UIGridObject* findObjectForslot(int x, int y, const UIGridObject* skip) const;
    UIGridSlot* findSlotByGridPos(int x, int y) const;
    UIGridSlot* findSlotForPos(host::Vector2 screenPoint) const;    // first cell whose rectangle holds it
    UIGridSlot* findSlotForLOCALPos(host::Vector2 localPos) const;  // first cell strictly holding it
    bool containsCursor(host::Vector2 screenPoint) const;           // inside the panel
    bool containsCursorInCurrentWeaponSlot(host::Vector2 screenPoint) const;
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
    void setLabel(const std::string& text);
    void setWeaponSlotVisible(bool v);
    void setFundsDisplayVisible(bool v);
    void findCanvasParentIfNeeded();  // the nearest canvas among the ancestors, when unset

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
    bool useOneChargeOf(UIGridObject* tile);  // false for a tile without an item; plays its sound

    // The player inventory record.
    void writePlayerInventory(host::BinaryWriter& bw) const;
    bool readPlayerInventory(host::BinaryReader& br);  // false when the record is cut short

    // Cell colours.
    void resetAllColors();
    void colorRects(int x, int y, int w, int h, host::Color c);  // x < gridX <= x+w, y < gridY <= y+h
    void colorRectsForSlotAndObject(UIGridSlot* cell, UIGridObject* tile, host::Color c);
    void printInventory() const;
    void debugShowEmptySlots();
    void debugHighLightSlotByLocalPos(host::Vector2 localPos);  // red for every cell strictly holding it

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
