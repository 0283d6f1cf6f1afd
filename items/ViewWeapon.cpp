#include "items/ViewWeapon.h"

#include <algorithm>

#include "host/core/World.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"

HOST_REGISTER(ViewWeapon)

std::vector<host::Ref<ViewWeapon>> ViewWeapon::instances;

void ViewWeapon::awake() {
    addSelfToInstancesList();
}

void ViewWeapon::onDestroy() {
    removeSelfFromInstancesList();
    if (UIGridObject* tile = linkedUISlot.get())
        if (UIGridInventory* grid = tile->grid()) grid->unlinkItem(tile);
}

void ViewWeapon::addSelfToInstancesList() {
    std::erase_if(instances, [](const host::Ref<ViewWeapon>& r) { return !r; });
    if (std::find(instances.begin(), instances.end(), host::Ref<ViewWeapon>(this)) == instances.end())
        instances.push_back(this);
}

void ViewWeapon::removeSelfFromInstancesList() {
    std::erase_if(instances, [this](const host::Ref<ViewWeapon>& r) { return !r || r == this; });
}

void ViewWeapon::setOwner(host::SceneObject* no) {
    if (owner == no) return;
    owner = no;
}

void ViewWeapon::refreshLinkedUI() {
    if (UIGridObject* tile = linkedUISlot.get()) tile->refreshText();
}

void ViewWeapon::addToClip(int32_t toFill) {
    curClipSize += toFill;
    crossbow_ensureVisualBoltExist();
    refreshLinkedUI();
}

void ViewWeapon::fillClip() {
    fillClip(maxClipSize);
}

void ViewWeapon::fillClip(int32_t toFill) {
    curClipSize = toFill;
    crossbow_ensureVisualBoltExist();
    refreshLinkedUI();
}

std::string ViewWeapon::getLabel() const {
    if (isGrenade() || !isWeaponWithClip()) return getLabelNoMaxClipSize();
    return uiName + "(" + std::to_string(curClipSize) + "/" + std::to_string(maxClipSize) + ")";
}

std::string ViewWeapon::getLabelNoMaxClipSize() const {
    if (curClipSize < 2) return uiName;
    return uiName + " (" + std::to_string(curClipSize) + ")";
}

std::string ViewWeapon::getHint() const {
    return "Press USE to pick up";
}

int32_t ViewWeapon::getPrice() const {
    if (!ItemCategory::isNonStackableItem(itemType, animGroup)) return price * curClipSize;
    return price;
}

void ViewWeapon::crossbow_ensureVisualBoltExist() {
    if (itemType != ItemType::WP_Crossbow || bolt || curClipSize != 1 || !tag_arrow) return;
    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* b = wm ? wm->instantiateWeaponByType(ItemType::Ammo_Bolt) : nullptr;
    if (!b) return;
    host::Transform& tag = *tag_arrow;
    b->transform().setParent(&tag, false);
    b->transform().setPositionAndRotation(tag.position(), tag.rotation());
    b->sceneObject().setActive(true);
    b->removeSelfFromInstancesList();  // part of the crossbow now, not a loose item
    bolt = b;
}

void ViewWeapon::describe(host::TypeBuilder<ViewWeapon>& t) {
    t.field("itemType", &ViewWeapon::itemType)
        .field("animGroup", &ViewWeapon::animGroup)
        .field("curClipSize", &ViewWeapon::curClipSize)
        .field("maxClipSize", &ViewWeapon::maxClipSize)
        .field("price", &ViewWeapon::price)
        .field("gridW", &ViewWeapon::gridW)
        .field("gridH", &ViewWeapon::gridH)
        .field("icon", &ViewWeapon::icon)
        .field("param_addFood", &ViewWeapon::param_addFood)
        .field("param_addHealth", &ViewWeapon::param_addHealth)
        .field("owner", &ViewWeapon::owner)
        .field("linkedUISlot", &ViewWeapon::linkedUISlot)
        .field("bolt", &ViewWeapon::bolt)
        .field("tag_arrow", &ViewWeapon::tag_arrow);
}
