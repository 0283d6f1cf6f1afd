/*
 * Shows what a buildable costs and keeps the answer whether the player can pay for it. showFor
 * rebuilds the rows from the buildable's required items by copying a hidden template, then
 * checkRequirements compares each row with the player's inventory, colours it and sets
 * bRequirementsMet. The same rows are the list for taking the items, so
 * takeRequirementsFromInventory has nothing to take once hide has destroyed them. The inventory is
 * reached through static functions that answer 0 while its screen does not exist.
 */
#include "ui/inventory/UIBuilding.h"

#include "host/core/World.h"
#include "items/Buildable.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/common/UIExtensions.h"
#include "ui/hud/UIGameLog.h"
#include "ui/inventory/UICanvasGridInventories.h"

HOST_REGISTER(UIBuildRequirement)
HOST_REGISTER(UIBuilding)

void UIBuildRequirement::setCount(int32_t count) {
    itemCount = count;
    if (host::Text* t = txt.get()) t->setText("x" + std::to_string(count));
}

// Adds to whatever the text holds now, so it has to follow setCount, which replaces the whole
// text.
void UIBuildRequirement::appendText(const std::string& s) {
    if (host::Text* t = txt.get()) t->setText(t->text() + s);
}

void UIBuildRequirement::setColor(host::Color c) {
    if (host::Text* t = txt.get()) t->color = c;
}

void UIBuildRequirement::setSprite(host::Sprite* s) {
    showIcon(img.get(), s);
}

void UIBuildRequirement::describe(host::TypeBuilder<UIBuildRequirement>& t) {
    t.field("txt", &UIBuildRequirement::txt)
        .field("img", &UIBuildRequirement::img)
        .field("itemType", &UIBuildRequirement::itemType)
        .field("itemCount", &UIBuildRequirement::itemCount);
}

void UIBuilding::awake() {
    Singleton = this;
    if (UIBuildRequirement* p = pfb.get()) p->sceneObject().setActive(false);
    sceneObject().setActive(false);
}

void UIBuilding::onDestroy() {
    // A newer panel may have published itself since, and its entry must stay.
    if (Singleton == this) Singleton.reset();
}

void UIBuilding::showForSafe(Buildable* bd) {
    if (UIBuilding* s = Singleton.get()) s->showFor(bd);
}

void UIBuilding::hideSafe() {
    if (UIBuilding* s = Singleton.get()) s->hide();
}

void UIBuilding::showFor(Buildable* bd) {
    sceneObject().setActive(true);
    // The panel is reused for one buildable after another, so the rows of the last one go first.
    clearItems();
    if (bd) {
        if (host::Text* t = txtName.get()) t->setText(bd->uiName);
        for (const RequiredItem& r : bd->reqs) addReq(r.type, r.count);
    }
    checkRequirements(CheckRequirementsMode::OnlyCheck);
}

void UIBuilding::hide() {
    sceneObject().setActive(false);
    clearItems();
}

void UIBuilding::checkRequirements(CheckRequirementsMode mode) {
    // Starts as met and one short row turns it false, so a panel without rows counts as met.
    bRequirementsMet = true;
    const bool print = mode == CheckRequirementsMode::PrintMissingStuff;
    std::string msg = print ? "You need " : "";
    bool first = true;
    WeaponManager* wm = WeaponManager::Singleton.get();
    for (const host::Ref<UIBuildRequirement>& r : items) {
        UIBuildRequirement* row = r.get();
        if (!row) continue;
        const bool enough = UICanvasGridInventories::hasAmmoCountOfTypeSafe(row->itemType, row->itemCount);
        const int32_t held = UICanvasGridInventories::safeCountAmmo(row->itemType);
        row->setColor(enough ? host::Color::green() : host::Color::red());
        if (!enough) bRequirementsMet = false;
        // Writing the count anew drops the bracket of the last check: 4 required and 1 held gives
        // "x4(1)" however often this runs, not "x4(1)(1)".
        row->setCount(row->itemCount);
        row->appendText("(" + std::to_string(held) + ")");
        if (print && !enough) {
            std::string name = wm ? wm->getWeaponUINameForItemType(row->itemType).value_or("") : "";
            if (!first) msg += ", ";
            // Logs the shortfall, not the full count: 4 required and 1 held prints 3. The
            // subtraction is done in 64 bits so that it cannot overflow.
            msg += name + " (" + std::to_string(int64_t(row->itemCount) - held) + ")";
            first = false;
        }
    }
    if (print) UIGameLog::addLogEntrySafe(msg, host::Color::yellow(), host::FontStyle::Italic, nullptr, true);
}

void UIBuilding::takeRequirementsFromInventory() {
    // Takes without a check of its own, so the caller has to look at bRequirementsMet after a
    // fresh checkRequirements first.
    for (const host::Ref<UIBuildRequirement>& r : items)
        if (UIBuildRequirement* row = r.get())
            UICanvasGridInventories::safeTakeAmmo(row->itemType, row->itemCount);
}

UIBuildRequirement* UIBuilding::addReq(ItemType kind, int32_t count) {
    WeaponManager* wm = WeaponManager::Singleton.get();
    ViewWeapon* pfbItem = wm ? wm->getWeaponPrefabByType(kind) : nullptr;
    if (!pfbItem) return nullptr;
    return addReq(pfbItem->icon.get(), count, kind);
}

UIBuildRequirement* UIBuilding::addReq(host::Sprite* sprite, int32_t count, ItemType kind) {
    UIBuildRequirement* tmpl = pfb.get();
    if (!tmpl) return nullptr;
    UIBuildRequirement* row = copyTemplateRow(tmpl->sceneObject())->getComponent<UIBuildRequirement>();
    if (!row) return nullptr;
    row->setSprite(sprite);
    row->setCount(count);
    row->itemType = kind;
    items.push_back(row);
    return row;
}

void UIBuilding::clearItems() {
    // The list holds weak references, so clearing it alone would leave the row objects in the
    // scene.
    for (const host::Ref<UIBuildRequirement>& r : items)
        if (r) host::destroy(&r->sceneObject());
    items.clear();
}

void UIBuilding::describe(host::TypeBuilder<UIBuilding>& t) {
    t.field("txtName", &UIBuilding::txtName).field("pfb", &UIBuilding::pfb);
}
