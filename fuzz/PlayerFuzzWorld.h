// What the fuzz targets that reach the player share: an item registry with templates made by hand,
// and a small player inventory grid of 3 x 2 cells and a weapon slot, awake.
#pragma once

#include "host/core/World.h"
#include "host/ui/Graphic.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridSlot.h"

namespace fuzz {

// The item registry; templates wait under an inactive root.
struct ItemTemplates {
    // The registry and the root below are made in host::world(), so a host::World has to exist
    // before this struct is constructed; the targets declare theirs just above it.
    WeaponManager& wm = host::world().createObject("WeaponManager")->addComponent<WeaponManager>();
    // The root is switched off before add() can hang anything under it, so no template component
    // is ever added beneath an active parent.
    host::SceneObject* root = [] {
        host::SceneObject* r = host::world().createObject("Templates");
        r->setActive(false);
        return r;
    }();

    // T has to offer the ViewWeapon fields set here; a caller names another type when the template
    // needs its own component, as with SleepingBag. The item goes to cacheWeapon last, once its
    // type, group and clip sizes are filled in.
    template <typename T = ViewWeapon>
    T& add(ItemType kind, WPAnimGroup group, int max) {
        host::SceneObject* o = host::world().createObject("pfb");
        o->transform().setParent(&root->transform(), false);
        T& vw = o->addComponent<T>();
        vw.itemType = kind;
        vw.animGroup = group;
        vw.curClipSize = 1;
        vw.maxClipSize = max;
        wm.cacheWeapon(&vw);
        return vw;
    }
};

inline host::SceneObject* gridCell(host::SceneObject& parent, const char* name) {
    host::SceneObject* c = host::world().createObject(name);
    c->transform().setParent(&parent.transform(), false);
    c->addComponent<host::Image>();
    return c;
}

// The root stays inactive while the cells, sizes and cross references are put in place, and is
// activated as the last step, so the grid does not start half wired.
inline UIGridInventory& makePlayerGrid() {
    host::World& world = host::world();
    host::SceneObject* root = world.createObject("PlayerGrid");
    root->setActive(false);
    host::SceneObject* cells = world.createObject("Cells");
    cells->transform().setParent(&root->transform(), false);
    // Six cells match sizeX times sizeY, 3 x 2, set below; change them together.
    for (int i = 0; i < 6; ++i) gridCell(*cells, "Cell")->addComponent<UIGridSlot>();
    host::SceneObject* ws = world.createObject("WeaponSlot");
    ws->transform().setParent(&root->transform(), false);
    // This cell hangs under the weapon slot and not under Cells, so gridParent holds just the six
    // inventory cells.
    UIGridSlot& wsCell = gridCell(*ws, "WeaponCell")->addComponent<UIGridSlot>();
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
    return grid;
}

}  // namespace fuzz
