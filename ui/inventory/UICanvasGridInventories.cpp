#include "ui/inventory/UICanvasGridInventories.h"

#include "characters/AI_Target.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/core/World.h"
#include "items/MiniInventory.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "ui/common/UIScaler.h"
#include "ui/hud/UITakenItems.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"

HOST_REGISTER(UICanvasGridInventories)

namespace {

constexpr host::Vector3 kPickedUpPlace{0, -1000, 0};  // where a picked-up item waits, hidden

UIGridInventory* playerGridSafe() {
    UICanvasGridInventories* s = UICanvasGridInventories::Singleton.get();
    return s ? s->inv.get() : nullptr;
}

}  // namespace

void UICanvasGridInventories::awake() {
    UIScaler::applyUIScale(&sceneObject());
    Singleton = this;
    if (UIGridInventory* g = inv.get()) g->bPlayerInventory = true;
}

void UICanvasGridInventories::start() {
    close();
}

void UICanvasGridInventories::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

UIGridInventory* UICanvasGridInventories::playerGrid() const {
    return inv.get();
}

void UICanvasGridInventories::setShown(bool on) {
    sceneObject().setActive(on);
    if (UIGridInventory* g = inv.get()) g->sceneObject().setActive(on);
}

// ---- static entry points ----

int32_t UICanvasGridInventories::safeCountAmmo(ItemType kind) {
    UIGridInventory* g = playerGridSafe();
    return g ? g->countAmmo(kind) : 0;
}

bool UICanvasGridInventories::hasAmmoCountOfTypeSafe(ItemType kind, int32_t required) {
    return safeCountAmmo(kind) >= required;
}

int32_t UICanvasGridInventories::safeTakeAmmo(ItemType kind, int32_t wanted) {
    UIGridInventory* g = playerGridSafe();
    return g ? g->takeAmmo(kind, wanted) : 0;
}

bool UICanvasGridInventories::hasItemOfTypeSafe(ItemType kind, int32_t count) {
    UIGridInventory* g = playerGridSafe();
    return g && g->hasItemOfType(kind, count);
}

bool UICanvasGridInventories::hasAmmoOfTypeSafe(ItemType kind) {
    UIGridInventory* g = playerGridSafe();
    return g && g->hasAmmoOfType(kind);
}

void UICanvasGridInventories::showSafe_PlayerInventory() {
    if (UICanvasGridInventories* s = Singleton.get()) s->show_PlayerInventory();
}

void UICanvasGridInventories::beginExamineSafe(AI_Target* character) {
    if (UICanvasGridInventories* s = Singleton.get()) s->beginExamine(character);
}

void UICanvasGridInventories::beginExamineSafe(StorageInventory* container) {
    if (UICanvasGridInventories* s = Singleton.get()) s->beginExamine(container);
}

void UICanvasGridInventories::tryToPickupWeaponSafe(ViewWeapon* item) {
    if (UICanvasGridInventories* s = Singleton.get()) s->tryToPickupWeapon(item);
}

void UICanvasGridInventories::safeClose() {
    if (UICanvasGridInventories* s = Singleton.get()) s->close();
}

bool UICanvasGridInventories::isAnyGridInventoryVisible() {
    UICanvasGridInventories* s = Singleton.get();
    return s && s->sceneObject().activeInHierarchy();
}

bool UICanvasGridInventories::hasOpenedStorageInventory() {
    UICanvasGridInventories* s = Singleton.get();
    return s && s->currentStorageInventory;
}

// ---- members ----

void UICanvasGridInventories::writePlayerInventory(host::BinaryWriter& bw) const {
    if (UIGridInventory* g = playerGrid())
        g->writePlayerInventory(bw);
    else
        bw.writeInt16(0);
}

bool UICanvasGridInventories::readPlayerInventory(host::BinaryReader& br) {
    if (UIGridInventory* g = playerGrid()) return g->readPlayerInventory(br);
    return false;
}

ViewWeapon* UICanvasGridInventories::getPlayerWeapon() const {
    UIGridInventory* g = playerGrid();
    return g ? g->getWeapon() : nullptr;
}

bool UICanvasGridInventories::addToPlayerInv(ViewWeapon* item) {
    UIGridInventory* g = playerGrid();
    return g && g->addItem(item, false);
}

bool UICanvasGridInventories::useEatableItem() {
    UIGridInventory* g = playerGrid();
    return g && g->useEatableItem();
}

bool UICanvasGridInventories::useHealableItem() {
    UIGridInventory* g = playerGrid();
    return g && g->useHealableItem();
}

void UICanvasGridInventories::handlePlayerPlacedItemOnGround(ViewWeapon* ww) {
    UIGridInventory* g = playerGrid();
    if (!g || !ww) return;
    if (UIGridObject* tile = ww->linkedUISlot.get())
        if (tile->grid() == g) g->unlinkItem(tile);
}

void UICanvasGridInventories::show_PlayerInventory() {
    PlayerExpSkillsEvents::onPlayerOpenedHisInventory_AnyWay(TestVMAnim::Singleton.get());
    currentStorageInventory.reset();
    if (UIGridInventory* other = inv_enemy.get()) other->sceneObject().setActive(false);
    setShown(true);
    if (UIGridInventory* g = inv.get()) g->setShowPrices(InvShowMode::Default);
}

void UICanvasGridInventories::beginExamine(StorageInventory* container) {
    if (!container) return;
    TestVMAnim* player = TestVMAnim::Singleton.get();
    PlayerExpSkillsEvents::onPlayerOpenedHisInventory_AnyWay(player);
    currentStorageInventory = container;
    // A container's loot is rolled the first time it is opened.
    MiniInventory* list = container->getComponent<MiniInventory>();
    if (!list) {
        list = &container->sceneObject().addComponent<MiniInventory>();
        list->prepareInvForStorageInventory(container);
    }
    if (UIGridInventory* other = inv_enemy.get()) {
        other->setWeaponSlotVisible(false);
        other->clearInventoryObjectsButDontRemoveFromWorld();
        other->setLabel(container->getLabel());
        other->setShowPrices(InvShowMode::Default);
        other->showItemsFrom(list);
        other->sceneObject().setActive(true);
    }
    if (UIGridInventory* g = inv.get()) g->setShowPrices(InvShowMode::Default);
    setShown(true);
    PlayerExpSkillsEvents::onPlayerOpenedStorageInventory(player, container);
}

void UICanvasGridInventories::beginExamine(AI_Target* character) {
    if (!character || character->isAnimal()) return;
    currentStorageInventory.reset();
    PlayerExpSkillsEvents::onPlayerOpenedHisInventory_AnyWay(TestVMAnim::Singleton.get());
    MiniInventory* list = character->registerInventory();
    InvShowMode mode = character->bIsAlive ? InvShowMode::Shop : InvShowMode::Default;
    if (character->bIsAlive) PlayerExpSkillsEvents::onPlayerStartedTradeWith(character);
    if (UIGridInventory* other = inv_enemy.get()) {
        other->setWeaponSlotVisible(true);
        other->clearInventoryObjectsButDontRemoveFromWorld();
        other->setLabel(character->uiName);
        other->setShowPrices(mode);
        other->addItem(character->getCurWeapon(), true);
        other->showItemsFrom(list);
        other->sceneObject().setActive(true);
    }
    if (UIGridInventory* g = inv.get()) g->setShowPrices(mode);
    setShown(true);
}

void UICanvasGridInventories::tryToPickupWeapon(ViewWeapon* item) {
    if (!item || item->hasAliveOwner()) return;
    int32_t count = item->curClipSize;
    if (UIGridInventory* g = inv.get(); g && g->addItem(item, false)) {
        if (UITakenItems* feed = UITakenItems::Singleton.get()) feed->addItem(item, count);
        item->disconnectFromGroundItemSpawner();
        item->disconnectFromWielderBody();
        item->onPickedUp();
        item->sceneObject().setActive(false);
        item->transform().setPosition(kPickedUpPlace);
    }
    if (TestVMAnim* player = TestVMAnim::Singleton.get()) player->refreshAmmoCountsGUI();
}

void UICanvasGridInventories::close() {
    setShown(false);
    if (UIGridInventory* other = inv_enemy.get()) other->sceneObject().setActive(false);
}

void UICanvasGridInventories::describe(host::TypeBuilder<UICanvasGridInventories>& t) {
    t.field("inv", &UICanvasGridInventories::inv)
        .field("inv_enemy", &UICanvasGridInventories::inv_enemy)
        .field("currentStorageInventory", &UICanvasGridInventories::currentStorageInventory);
}
