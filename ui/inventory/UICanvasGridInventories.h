// The inventory screen, as far as the rest of the game reaches the player's inventory through it:
// the player's grid and a second grid, the views that open them, and the static entry points that
// act on the player's grid, or answer false, 0 or nothing when the screen does not exist. Tile taps,
// the context menu, the item window and the take buttons come with the screen itself.
#pragma once

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"
#include "items/ItemType.h"

class AI_Target;
class StorageInventory;
class UIGridInventory;
class ViewWeapon;

class UICanvasGridInventories : public host::Component {
    HOST_COMPONENT(UICanvasGridInventories, host::Component)
public:
    static inline host::Ref<UICanvasGridInventories> Singleton;  // set when created

    host::Ref<UIGridInventory> inv;        // weak: the player's grid
    host::Ref<UIGridInventory> inv_enemy;  // weak: the second grid, or none
    host::Ref<StorageInventory> currentStorageInventory;  // weak: the open container, or none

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
    bool useEatableItem();
    bool useHealableItem();
    void handlePlayerPlacedItemOnGround(ViewWeapon* ww);  // the item's tile leaves the player's grid
    void show_PlayerInventory();
    void beginExamine(AI_Target* character);
    void beginExamine(StorageInventory* container);
    void tryToPickupWeapon(ViewWeapon* item);
    void close();

    void awake() override;
    void start() override;  // hides the screen
    void onDestroy() override;
    static void describe(host::TypeBuilder<UICanvasGridInventories>& t);

private:
    UIGridInventory* playerGrid() const;
    void setShown(bool on);
};
