/*
 * A cell knows its place, its grid and its background image, while the tile on it is found by
 * searching the scene below the cell. The weapon slot has no such data of its own: on waking it
 * marks its one cell and hands it the grid, and from then on tiles treat that cell like the
 * others.
 */
#include "ui/inventory/UIGridSlot.h"

#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"

HOST_REGISTER(UIGridSlot)
HOST_REGISTER(UIGridCurrentWeaponSlot)

void UIGridSlot::awake() {
    if (!img) img = getComponent<host::Image>();
    if (!rtt) rtt = host::RectTransform::find(sceneObject());
}

void UIGridSlot::setColor(host::Color c) {
    if (host::Image* i = img.get()) i->color = c;
}

host::Color UIGridSlot::color() const {
    host::Image* i = img.get();
    return i ? i->color : host::Color::white();
}

void UIGridSlot::refreshDebugText() {
    if (host::Text* t = txtDebug.get()) t->setText("");
}

// A tile lifted by the pointer is a child of the canvas, so it is not found here until its
// release.
UIGridObject* UIGridSlot::findGridObjectInside() const {
    // Tiles being destroyed stay children until the frame ends; they no longer count.
    for (UIGridObject* tile : sceneObject().getComponentsInChildren<UIGridObject>(true))
        if (!tile->isPendingDestroy() && !tile->sceneObject().isPendingDestroy()) return tile;
    return nullptr;
}

void UIGridSlot::describe(host::TypeBuilder<UIGridSlot>& t) {
    t.field("isWeaponSlot", &UIGridSlot::isWeaponSlot)
        .field("txtDebug", &UIGridSlot::txtDebug)
        .field("gridX", &UIGridSlot::gridX)
        .field("gridY", &UIGridSlot::gridY)
        .field("myInv", &UIGridSlot::myInv)
        .field("rtt", &UIGridSlot::rtt)
        .field("img", &UIGridSlot::img);
}

void UIGridCurrentWeaponSlot::awake() {
    if (!rtt) rtt = host::RectTransform::find(sceneObject());
    if (UIGridSlot* cell = slot.get()) {
        cell->isWeaponSlot = true;
        // UIGridObject::grid() reads this link; without it a tile in the weapon slot would have no
        // grid.
        cell->myInv = myInv;
    }
}

void UIGridCurrentWeaponSlot::describe(host::TypeBuilder<UIGridCurrentWeaponSlot>& t) {
    t.field("myInv", &UIGridCurrentWeaponSlot::myInv)
        .field("rtt", &UIGridCurrentWeaponSlot::rtt)
        .field("slot", &UIGridCurrentWeaponSlot::slot);
}
