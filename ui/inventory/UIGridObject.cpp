#include "ui/inventory/UIGridObject.h"

#include "items/ViewWeapon.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridSlot.h"

HOST_REGISTER(UIGridObject)

UIGridInventory* UIGridObject::grid() const {
    UIGridSlot* cell = insideSlot.get();
    return cell ? cell->myInv.get() : nullptr;
}

bool UIGridObject::isInWeaponSlot() const {
    UIGridSlot* cell = insideSlot.get();
    return cell && cell->isWeaponSlot;
}

void UIGridObject::refreshText() {
    if (ViewWeapon* item = weapon.get()) item->linkedUISlot = this;
}

void UIGridObject::describe(host::TypeBuilder<UIGridObject>& t) {
    t.field("insideSlot", &UIGridObject::insideSlot)
        .field("weapon", &UIGridObject::weapon)
        .field("sizeX", &UIGridObject::sizeX)
        .field("sizeY", &UIGridObject::sizeY);
}
