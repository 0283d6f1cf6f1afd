#include "ui/inventory/UIGridSlot.h"

#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"

HOST_REGISTER(UIGridSlot)
HOST_REGISTER(UIGridCurrentWeaponSlot)

UIGridObject* UIGridSlot::findGridObjectInside() const {
    // Tiles being destroyed stay children until the frame ends; they no longer count.
    for (UIGridObject* tile : sceneObject().getComponentsInChildren<UIGridObject>(true))
        if (!tile->isPendingDestroy() && !tile->sceneObject().isPendingDestroy()) return tile;
    return nullptr;
}

void UIGridSlot::describe(host::TypeBuilder<UIGridSlot>& t) {
    t.field("isWeaponSlot", &UIGridSlot::isWeaponSlot)
        .field("gridX", &UIGridSlot::gridX)
        .field("gridY", &UIGridSlot::gridY)
        .field("myInv", &UIGridSlot::myInv);
}

void UIGridCurrentWeaponSlot::awake() {
    if (UIGridSlot* cell = slot.get()) {
        cell->isWeaponSlot = true;
        cell->myInv = myInv;
    }
}

void UIGridCurrentWeaponSlot::describe(host::TypeBuilder<UIGridCurrentWeaponSlot>& t) {
    t.field("myInv", &UIGridCurrentWeaponSlot::myInv).field("slot", &UIGridCurrentWeaponSlot::slot);
}
