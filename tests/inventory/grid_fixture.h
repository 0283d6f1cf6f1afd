// Small inventory grids built by hand, with a player and the inventory listener, over the item world.
#pragma once

#include <string>

#include "characters/PlayerHealth.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "items/InventoryEventsListener.h"
#include "items/MiniInventory.h"
#include "items/item_fixture.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"
#include "ui/inventory/UIGridSlot.h"

struct GridWorld : ItemWorld {
    TestVMAnim* player = nullptr;
    PlayerHealth* health = nullptr;

    GridWorld() {
        host::SceneObject* p = world.createObject("Player");
        player = &p->addComponent<TestVMAnim>();
        health = &p->addComponent<PlayerHealth>();
        world.createObject("InventoryEvents")->addComponent<InventoryEventsListener>();
    }

    // A w x h grid of cells laid out row by row, plus a weapon slot; fields are set before it wakes.
    UIGridInventory& makeGrid(int w, int h, bool playerGrid = true) {
        host::SceneObject* root = world.createObject(playerGrid ? "PlayerGrid" : "OtherGrid");
        root->setActive(false);
        host::SceneObject* cells = world.createObject("Cells");
        cells->transform().setParent(&root->transform(), false);
        for (int i = 0; i < w * h; ++i) {
            host::SceneObject* c = world.createObject("Cell" + std::to_string(i));
            c->transform().setParent(&cells->transform(), false);
            c->addComponent<UIGridSlot>();
        }
        host::SceneObject* ws = world.createObject("WeaponSlot");
        ws->transform().setParent(&root->transform(), false);
        host::SceneObject* wsCell = world.createObject("WeaponCell");
        wsCell->transform().setParent(&ws->transform(), false);
        UIGridSlot& cell = wsCell->addComponent<UIGridSlot>();
        UIGridCurrentWeaponSlot& slot = ws->addComponent<UIGridCurrentWeaponSlot>();
        UIGridInventory& inv = root->addComponent<UIGridInventory>();
        inv.gridParent = &cells->transform();
        inv.sizeX = w;
        inv.sizeY = h;
        inv.currentWeaponSlot = &slot;
        inv.bPlayerInventory = playerGrid;
        slot.myInv = &inv;
        slot.slot = &cell;
        root->setActive(true);
        return inv;
    }

    MiniInventory& makeContainer(std::vector<ViewWeapon*> items) {
        MiniInventory& inv = world.createObject("Crate")->addComponent<MiniInventory>();
        for (ViewWeapon* vw : items) {
            inv.items.push_back(vw);
            vw->setOwner(&inv.sceneObject());
        }
        return inv;
    }

    static int cellX(UIGridObject* t) { return t->insideSlot->gridX; }
    static int cellY(UIGridObject* t) { return t->insideSlot->gridY; }
    static UIGridObject* tileOf(ViewWeapon* vw) { return vw ? vw->linkedUISlot.get() : nullptr; }
};
