// Fuzz target: any bytes as the player inventory record, read into a small player grid with a
// weapon slot and a few item templates (ammunition, a rifle, a pistol, bandages).
#include "characters/TestVMAnim.h"
#include "fuzz/FuzzInput.h"
#include "host/core/BinaryRecord.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "items/InventoryEventsListener.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridSlot.h"

namespace {

void addTemplate(WeaponManager& wm, host::SceneObject& parent, ItemType kind, WPAnimGroup group, int max) {
    host::SceneObject* o = host::world().createObject("pfb");
    o->transform().setParent(&parent.transform(), false);
    ViewWeapon& vw = o->addComponent<ViewWeapon>();
    vw.itemType = kind;
    vw.animGroup = group;
    vw.curClipSize = 1;
    vw.maxClipSize = max;
    wm.cacheWeapon(&vw);
}

host::SceneObject* cell(host::SceneObject& parent, const char* name) {
    host::SceneObject* c = host::world().createObject(name);
    c->transform().setParent(&parent.transform(), false);
    c->addComponent<host::Image>();
    return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    host::World world;
    auto& wm = world.createObject("WeaponManager")->addComponent<WeaponManager>();
    host::SceneObject* templates = world.createObject("Templates");
    templates->setActive(false);
    addTemplate(wm, *templates, ItemType::Ammo_SMG, WPAnimGroup::SMG, 60);
    addTemplate(wm, *templates, ItemType::WP_AK47, WPAnimGroup::Rifle, 30);
    addTemplate(wm, *templates, ItemType::WP_Colt, WPAnimGroup::Pistol, 7);
    addTemplate(wm, *templates, ItemType::Medical_Bandage, WPAnimGroup::SMG, 10);
    world.createObject("Canvas")->addComponent<host::Canvas>();
    world.createObject("Player")->addComponent<TestVMAnim>();
    world.createObject("InventoryEvents")->addComponent<InventoryEventsListener>();

    host::SceneObject* root = world.createObject("PlayerGrid");
    root->setActive(false);
    host::SceneObject* cells = world.createObject("Cells");
    cells->transform().setParent(&root->transform(), false);
    for (int i = 0; i < 6; ++i) cell(*cells, "Cell")->addComponent<UIGridSlot>();
    host::SceneObject* ws = world.createObject("WeaponSlot");
    ws->transform().setParent(&root->transform(), false);
    UIGridSlot& wsCell = cell(*ws, "WeaponCell")->addComponent<UIGridSlot>();
    auto& slot = ws->addComponent<UIGridCurrentWeaponSlot>();
    auto& grid = root->addComponent<UIGridInventory>();
    grid.gridParent = &cells->transform();
    grid.sizeX = 3;
    grid.sizeY = 2;
    grid.currentWeaponSlot = &slot;
    grid.bPlayerInventory = true;
    slot.myInv = &grid;
    slot.slot = &wsCell;
    root->setActive(true);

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
