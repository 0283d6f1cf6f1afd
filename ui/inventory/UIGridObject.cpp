#include "ui/inventory/UIGridObject.h"

#include "items/ViewWeapon.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridSlot.h"

HOST_REGISTER(UIGridObject)

void UIGridObject::awake() {
    if (!rectTransform) rectTransform = &host::RectTransform::of(sceneObject());
}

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

void UIGridObject::setSprite(host::Sprite* sprite) {
    if (!img) img = getComponent<host::Image>();
    if (host::Image* i = img.get()) i->sprite = sprite;
}

void UIGridObject::setOffsetsMinMax() {
    host::RectTransform* rt = rectTransform.get();
    UIGridInventory* g = grid();
    if (!rt || !g) return;
    const float c = g->cellSize;
    const float w = static_cast<float>(sizeX - 1);
    const float h = static_cast<float>(sizeY - 1);
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    if (isInWeaponSlot()) {
        rt->setOffsetMin({-c * w / 2, -c * h / 2});
        rt->setOffsetMax({c * w / 2, c * h / 2});
    } else {
        rt->setOffsetMin({-c * w, 0});
        rt->setOffsetMax({0, c * h});
    }
}

void UIGridObject::describe(host::TypeBuilder<UIGridObject>& t) {
    t.field("rectTransform", &UIGridObject::rectTransform)
        .field("insideSlot", &UIGridObject::insideSlot)
        .field("img", &UIGridObject::img)
        .field("txtTop", &UIGridObject::txtTop)
        .field("txtBot", &UIGridObject::txtBot)
        .field("txtPrice", &UIGridObject::txtPrice)
        .field("weapon", &UIGridObject::weapon)
        .field("sizeX", &UIGridObject::sizeX)
        .field("sizeY", &UIGridObject::sizeY);
}
