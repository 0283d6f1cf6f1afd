// Small inventory grids built by hand on a 1280x720 canvas, with a player and the inventory listener,
// over the item world.
#pragma once

#include <algorithm>
#include <string>

#include "characters/PlayerHealth.h"
#include "characters/TestVMAnim.h"
#include "foundation/GameMode_Base.h"
#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/ui/Canvas.h"
#include "host/ui/Graphic.h"
#include "items/InventoryEventsListener.h"
#include "items/MiniInventory.h"
#include "items/item_fixture.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"
#include "ui/inventory/UIGridSlot.h"

struct GridWorld : ItemWorld {
    TestVMAnim* player = nullptr;
    PlayerHealth* health = nullptr;

    host::SceneObject* canvasObj = nullptr;
    int gridsMade = 0;

    static constexpr float Cell = 48;  // the grids' cell size, in canvas units (pixels here)

    GridWorld() {
        host::Screen::setSize(1280, 720);
        canvasObj = world.createObject("Canvas");
        canvasObj->addComponent<host::Canvas>();
        // A game mode places the player, so no new game hands out a kit here.
        world.createObject("GameMode")->addComponent<GameMode_Base>();
        host::SceneObject* p = world.createObject("Player");
        player = &p->addComponent<TestVMAnim>();
        health = &p->addComponent<PlayerHealth>();
        world.createObject("InventoryEvents")->addComponent<InventoryEventsListener>();
    }

    // A rect under `parent` anchored at `anchor` of it, with the given pivot, position and size.
    host::SceneObject* rectObject(const std::string& name, host::SceneObject* parent, host::Vector2 anchor,
                                  host::Vector2 pivot, host::Vector2 pos, host::Vector2 size) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setParent(&parent->transform(), false);
        host::RectTransform& rt = host::RectTransform::of(*o);
        rt.setAnchorMin(anchor);
        rt.setAnchorMax(anchor);
        rt.setPivot(pivot);
        rt.setAnchoredPosition(pos);
        rt.setSizeDelta(size);
        return o;
    }

    // A w x h grid of cells laid out row by row from the top-left, with a 2x2-cell weapon slot to
    // its right, on the canvas; fields are set before it wakes. Each new grid lies 640 px further
    // right: the first panel's lower-left corner is at (20, 300) on the screen.
    UIGridInventory& makeGrid(int w, int h, bool playerGrid = true) {
        const host::Vector2 origin{20.0f + 640.0f * static_cast<float>(gridsMade++), 300.0f};
        host::SceneObject* root =
            rectObject(playerGrid ? "PlayerGrid" : "OtherGrid", canvasObj, {0, 0}, {0, 0}, origin,
                       {Cell * static_cast<float>(w + 3), Cell * static_cast<float>(std::max(h, 2))});
        root->setActive(false);
        host::SceneObject* cells = rectObject("Cells", root, {0, 1}, {0, 1}, {0, 0},
                                              {Cell * static_cast<float>(w), Cell * static_cast<float>(h)});
        for (int i = 0; i < w * h; ++i) {
            const float x = static_cast<float>(i % w), y = static_cast<float>(i / w);
            host::SceneObject* c = rectObject("Cell" + std::to_string(i), cells, {0, 1}, {0.5f, 0.5f},
                                              {(x + 0.5f) * Cell, -(y + 0.5f) * Cell}, {Cell, Cell});
            c->addComponent<host::Image>();
            c->addComponent<UIGridSlot>();
        }
        host::SceneObject* ws = rectObject("WeaponSlot", root, {1, 1}, {1, 1}, {0, 0}, {2 * Cell, 2 * Cell});
        host::SceneObject* wsCell =
            rectObject("WeaponCell", ws, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {2 * Cell, 2 * Cell});
        wsCell->addComponent<host::Image>();
        UIGridSlot& cell = wsCell->addComponent<UIGridSlot>();
        UIGridCurrentWeaponSlot& slot = ws->addComponent<UIGridCurrentWeaponSlot>();
        UIGridInventory& inv = root->addComponent<UIGridInventory>();
        inv.gridParent = &cells->transform();
        inv.sizeX = w;
        inv.sizeY = h;
        inv.cellSize = Cell;
        inv.currentWeaponSlot = &slot;
        inv.bPlayerInventory = playerGrid;
        slot.myInv = &inv;
        slot.slot = &cell;
        root->setActive(true);
        return inv;
    }

    // The screen point at the centre of a rect.
    static host::Vector2 centreOf(host::RectTransform* rt) {
        auto c = rt->worldCorners();
        return {(c[0].x + c[2].x) / 2, (c[0].y + c[2].y) / 2};
    }
    static host::Vector2 weaponSlotPoint(UIGridInventory& g) {
        return centreOf(g.currentWeaponSlot->rtt.get());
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
