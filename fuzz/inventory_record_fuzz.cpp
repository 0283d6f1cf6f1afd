// Fuzz target: any bytes as the player inventory record, read into a small player grid with a
// weapon slot and a few item templates (ammunition, a rifle, a pistol, bandages).
#include "characters/TestVMAnim.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/PlayerFuzzWorld.h"
#include "host/core/BinaryRecord.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "items/InventoryEventsListener.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridSlot.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    host::World world;
    fuzz::ItemTemplates items;
    items.add(ItemType::Ammo_SMG, WPAnimGroup::SMG, 60);
    items.add(ItemType::WP_AK47, WPAnimGroup::Rifle, 30);
    items.add(ItemType::WP_Colt, WPAnimGroup::Pistol, 7);
    items.add(ItemType::Medical_Bandage, WPAnimGroup::SMG, 10);
    world.createObject("Canvas")->addComponent<host::Canvas>();
    world.createObject("Player")->addComponent<TestVMAnim>();
    world.createObject("InventoryEvents")->addComponent<InventoryEventsListener>();

    UIGridInventory& grid = fuzz::makePlayerGrid();

    host::BinaryReader br(std::span<const uint8_t>(data, size));
    grid.readPlayerInventory(br);
    grid.countAmmo(ItemType::Ammo_SMG);
    grid.countItemOfType({ItemType::Ammo_SMG, ItemType::Medical_Bandage});
    grid.hasItemOfType(ItemType::Medical_Bandage, 3);
    grid.takeAmmo(ItemType::Ammo_SMG, 1000);
    grid.useHealableItem();
    host::BinaryWriter bw;
    grid.writePlayerInventory(bw);
    world.step();
    return 0;
}
