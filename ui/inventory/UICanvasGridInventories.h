// The inventory screen: the player's grid and a second grid showing a container, a dead body or a
// trader, a context menu, an item window and take buttons. It is also the one way the rest of the
// game reaches the player's inventory: the static entry points act on the player's grid, or answer
// false, 0 or nothing when the screen does not exist.
#pragma once

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Selectable.h"
#include "items/ItemType.h"
#include "ui/inventory/UIGridInventory.h"

class AI_Target;
class StorageInventory;
class UIGridInvContext;
class UIGridObject;
class UIItemInfoWindow;
class ViewWeapon;

class UICanvasGridInventories : public host::Component {
    HOST_COMPONENT(UICanvasGridInventories, host::Component)
public:
    static inline host::Ref<UICanvasGridInventories> Singleton;  // set when created

    host::Ref<UIGridInventory> inv;                  // weak: the player's grid
    host::Ref<UIGridInventory> inv_enemy;            // weak: the second grid, a copy of inv made at start
    host::Ref<UIItemInfoWindow> itemInfoWindow;      // weak
    host::Ref<UIGridInvContext> contextMenu;         // weak
    host::Ref<host::Button> btTakeAll;               // weak
    host::Ref<host::Button> btTakeAmmo;              // weak
    host::Ref<host::Button> btEatFrom;               // weak
    float timeSinceLastClick = 0;                    // [Units: s] since the last tap on a tile
    InvShowMode bShowPrices = InvShowMode::Default;  // the mode of the current view
    host::Ref<StorageInventory> currentStorageInventory;  // weak: the open container, or none
    host::Ref<UIGridObject> lastClicked;                  // weak: the last tapped tile

    static constexpr float kDoubleTapSeconds = 0.5f;

    // ---- static entry points ----
    static int32_t safeCountAmmo(ItemType kind);
    static bool hasAmmoCountOfTypeSafe(ItemType kind, int32_t required);
    static int32_t safeTakeAmmo(ItemType kind, int32_t wanted);
    static bool hasItemOfTypeSafe(ItemType kind, int32_t count);  // a weapon with a clip counts as one
    static bool hasAmmoOfTypeSafe(ItemType kind);
    static void showSafe_PlayerInventory();
    static void beginExamineSafe(AI_Target* character);
    static void beginExamineSafe(StorageInventory* container);
    static void tryToPickupWeaponSafe(ViewWeapon* item);
    static void safeClose();
    static bool isAnyGridInventoryVisible();  // the screen exists and its object is active
    static bool hasOpenedStorageInventory();

    // ---- members reached through Singleton ----
    void writePlayerInventory(host::BinaryWriter& bw) const;
    bool readPlayerInventory(host::BinaryReader& br);  // false when the record is cut short
    ViewWeapon* getPlayerWeapon() const;               // the item in the weapon slot
    bool addToPlayerInv(ViewWeapon* item);             // false when it does not fit
    // The player's grid's own queries and taking (false, 0 without the grid).
    bool hasItemOfType(ItemType kind, int32_t count) const;
    bool hasAmmoOfType(ItemType kind) const;
    int32_t takeAmmo(ItemType kind, int32_t wanted);
    int32_t countAmmo(ItemType kind) const;
    bool useEatableItem();
    bool useHealableItem();
    void handlePlayerPlacedItemOnGround(ViewWeapon* ww);  // the item's tile leaves the player's grid
    void show_PlayerInventory();
    void beginExamine(AI_Target* character);
    void beginExamine(StorageInventory* container);
    void tryToPickupWeapon(ViewWeapon* item);
    void close();
    bool canPlayerUse(const ViewWeapon* item) const;  // eatable or medical
    bool useOneChargeAndApplyEffect(UIGridObject* tile);
    bool useOneChargeOf(UIGridObject* tile);
    void destroyObject(UIGridObject* tile);  // the tile goes and its item is destroyed
    void onClicked(UIGridObject* tile, const host::PointerEventData& pointer);
    // The player's grid when it holds the point, else the second grid; only grids that are shown.
    UIGridInventory* findInvForCursorPos(host::Vector2 screenPoint) const;
    void closeContextMenu();
    void showItemInfo(ViewWeapon* item);
    void hideItemInfoWindow();
    void setButtonsTakeVisible(bool v);
    void onContextMenuAction_Use();
    void onContextMenuAction_Drop();
    void onContextMenuAction_Info();
    void onContextMenuAction_Destroy();
    void on_destroy_yes();
    void on_destroy_no();
    void onClickedTakeAll();
    void onClickedTakeAmmo();
    void onClickedEatFromCorpse();
    bool canDoLastContextMenuAction() const { return true; }
    void printPlayerInventory();

    void awake() override;
    void start() override;  // makes the second grid and hides the screen
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<UICanvasGridInventories>& t);

private:
    UIGridInventory* playerGrid() const;
    void setShown(bool on);
    void makeSecondGrid();
    UIGridObject* lastClickedWithItem() const;  // none when the tile or its item is gone
    void takeFromSecondGrid(bool onlyAmmo);
};
