/*
 * Runs the inventory screen and passes the game's inventory requests on to the player's grid. A
 * static entry point looks up Singleton and calls the member of like name, which in turn asks the
 * grid, so a missing screen or grid ends in a neutral answer. The views share one second grid:
 * each beginExamine empties it, refills it and sets the price mode, and that mode later decides
 * which menu and take actions are allowed. Taps on tiles set lastClicked, and the context menu's
 * actions work on that tile, looking it up again each time.
 */
#include "ui/inventory/UICanvasGridInventories.h"

#include "characters/AI_Target.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/Camera.h"
#include "items/MiniInventory.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "ui/common/UIMessageBox.h"
#include "ui/common/UIScaler.h"
#include "ui/hud/UITakenItems.h"
#include "ui/inventory/UIGridInvContext.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridObject.h"
#include "ui/inventory/UIGridSlot.h"
#include "ui/inventory/UIInventoryFundsDisplay.h"

HOST_REGISTER(UICanvasGridInventories)

namespace {

constexpr host::Vector3 kPickedUpPlace{0, -1000, 0};  // where a picked-up item waits, hidden

}  // namespace

void UICanvasGridInventories::awake() {
    UIScaler::applyUIScale(&sceneObject());
    Singleton = this;
    // Set before start copies this grid; makeSecondGrid turns the flag off again on the copy.
    if (UIGridInventory* g = inv.get()) g->bPlayerInventory = true;
    hideItemInfoWindow();
}

void UICanvasGridInventories::start() {
    // A second grid that is already assigned is kept, and no copy is made.
    if (!inv_enemy) makeSecondGrid();
    if (UIItemInfoWindow* w = itemInfoWindow.get()) w->owner = this;
    // Comes after makeSecondGrid because the fresh copy has to be hidden too.
    close();
    closeContextMenu();
}

void UICanvasGridInventories::update() {
    timeSinceLastClick += host::Time::deltaTime();
}

void UICanvasGridInventories::makeSecondGrid() {
    UIGridInventory* g = inv.get();
    if (!g) return;
    host::SceneObject* copy = host::instantiate(g->sceneObject());
    copy->transform().setParent(g->transform().parent(), false);
    copy->transform().setLocalScale(g->transform().localScale());
    host::RectTransform& src = host::RectTransform::of(g->sceneObject());
    host::RectTransform& dst = host::RectTransform::of(*copy);
    // Mirrors the copy to the other side of the anchor: a player's grid at x = -300 puts the
    // second one at x = 300, at the same height.
    dst.setAnchoredPosition({-src.anchoredPosition().x, src.anchoredPosition().y});
    copy->setName("inventory_enemy");
    UIGridInventory* other = copy->getComponent<UIGridInventory>();
    if (!other) return;
    other->bPlayerInventory = false;
    // The copy's tiles would point at the player's own items.
    other->clearInventoryObjectsButDontRemoveFromWorld();
    // The copy also took over the player's grid's references. They are emptied here, and the
    // canvas parent is looked up again for the copy itself.
    other->currentContainer.reset();
    other->setLabel("Enemy inventory");
    other->canvasParent.reset();
    other->findCanvasParentIfNeeded();
    other->setFundsDisplayVisible(false);
    // Assigned last, so a copy without the grid component leaves inv_enemy empty, and the other
    // methods then skip the second grid.
    inv_enemy = other;
}

void UICanvasGridInventories::onDestroy() {
    // Clears the entry only while it still names this screen, so a screen created later stays
    // reachable.
    if (Singleton == this) Singleton.reset();
}

UIGridInventory* UICanvasGridInventories::playerGrid() const {
    return inv.get();
}

void UICanvasGridInventories::setShown(bool on) {
    // Switches the screen's own object and the player's grid together. The second grid is left to
    // the caller, since it is shown in some views only.
    sceneObject().setActive(on);
    if (UIGridInventory* g = inv.get()) g->sceneObject().setActive(on);
}

// ---- static entry points ----

int32_t UICanvasGridInventories::safeCountAmmo(ItemType kind) {
    UICanvasGridInventories* s = Singleton.get();
    return s ? s->countAmmo(kind) : 0;
}

bool UICanvasGridInventories::hasAmmoCountOfTypeSafe(ItemType kind, int32_t required) {
    // Without the screen the count is 0, so a requirement of 0 still passes while 1 or more fails.
    // hasItemOfTypeSafe differs here: without the screen it is false for any count.
    return safeCountAmmo(kind) >= required;
}

int32_t UICanvasGridInventories::safeTakeAmmo(ItemType kind, int32_t wanted) {
    UICanvasGridInventories* s = Singleton.get();
    return s ? s->takeAmmo(kind, wanted) : 0;
}

bool UICanvasGridInventories::hasItemOfTypeSafe(ItemType kind, int32_t count) {
    UICanvasGridInventories* s = Singleton.get();
    return s && s->hasItemOfType(kind, count);
}

bool UICanvasGridInventories::hasAmmoOfTypeSafe(ItemType kind) {
    UICanvasGridInventories* s = Singleton.get();
    return s && s->hasAmmoOfType(kind);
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

bool UICanvasGridInventories::hasItemOfType(ItemType kind, int32_t count) const {
    UIGridInventory* g = playerGrid();
    return g && g->hasItemOfType(kind, count);
}

bool UICanvasGridInventories::hasAmmoOfType(ItemType kind) const {
    UIGridInventory* g = playerGrid();
    return g && g->hasAmmoOfType(kind);
}

int32_t UICanvasGridInventories::takeAmmo(ItemType kind, int32_t wanted) {
    UIGridInventory* g = playerGrid();
    return g ? g->takeAmmo(kind, wanted) : 0;
}

int32_t UICanvasGridInventories::countAmmo(ItemType kind) const {
    UIGridInventory* g = playerGrid();
    return g ? g->countAmmo(kind) : 0;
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
    // Leaves the container view: no open container, no second grid, and further down no take
    // buttons, since there is nothing to take from.
    currentStorageInventory.reset();
    if (UIGridInventory* other = inv_enemy.get()) other->sceneObject().setActive(false);
    setShown(true);
    bShowPrices = InvShowMode::Default;
    if (UIGridInventory* g = inv.get()) g->setShowPrices(bShowPrices);
    setButtonsTakeVisible(false);
}

void UICanvasGridInventories::beginExamine(StorageInventory* container) {
    if (!container) return;
    TestVMAnim* player = TestVMAnim::Singleton.get();
    PlayerExpSkillsEvents::onPlayerOpenedHisInventory_AnyWay(player);
    currentStorageInventory = container;
    // A container's loot is rolled the first time it is opened.
    MiniInventory* list = container->getComponent<MiniInventory>();
    // The component itself marks a container as already prepared, so later openings skip this
    // block and show the same list.
    if (!list) {
        list = &container->sceneObject().addComponent<MiniInventory>();
        list->prepareInvForStorageInventory(container);
    }
    bShowPrices = InvShowMode::Default;
    setButtonsTakeVisible(true);
    if (UIGridInventory* other = inv_enemy.get()) {
        other->setWeaponSlotVisible(false);
        // The grid still holds the tiles of whatever was examined last. They must go before the
        // new list is shown, but the items behind them belong to that earlier owner and have to
        // stay in the world.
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
    // Refused before anything is changed, so for an animal or no character the current view stays
    // as it is.
    if (!character || character->isAnimal()) return;
    currentStorageInventory.reset();
    PlayerExpSkillsEvents::onPlayerOpenedHisInventory_AnyWay(TestVMAnim::Singleton.get());
    MiniInventory* list = character->registerInventory();
    // Being alive decides the whole view: a living character is a trader, with shop mode and no
    // take buttons, while a dead one is searched in default mode with the buttons shown.
    InvShowMode mode = character->bIsAlive ? InvShowMode::Shop : InvShowMode::Default;
    bShowPrices = mode;
    setButtonsTakeVisible(!character->bIsAlive);
    if (character->bIsAlive) PlayerExpSkillsEvents::onPlayerStartedTradeWith(character);
    if (UIGridInventory* other = inv_enemy.get()) {
        other->setWeaponSlotVisible(true);
        other->clearInventoryObjectsButDontRemoveFromWorld();
        other->setLabel(character->uiName);
        other->setShowPrices(mode);
        // The weapon in hand is added on its own, ahead of the items from the character's list.
        other->addItem(character->getCurWeapon(), true);
        other->showItemsFrom(list);
        other->sceneObject().setActive(true);
    }
    // Both grids get the mode, because onClicked and takeFromSecondGrid test the grid's own
    // bShowPrices and not the field of this screen. During a trade the player's own tiles are
    // therefore limited too.
    if (UIGridInventory* g = inv.get()) g->setShowPrices(mode);
    setShown(true);
}

void UICanvasGridInventories::tryToPickupWeapon(ViewWeapon* item) {
    // An item held by someone alive cannot be picked up. This is why dropping an item has to clear
    // its owner.
    if (!item || item->hasAliveOwner()) return;
    // What the feed shows is read first: a pick-up that merges into stacks destroys the item.
    const int32_t count = item->curClipSize;
    if (UIGridInventory* g = inv.get(); g && g->addItem(item, false)) {
        if (UITakenItems* feed = UITakenItems::Singleton.get()) feed->addItem(item, count);
        item->disconnectFromGroundItemSpawner();
        item->disconnectFromWielderBody();
        // An item that merged into existing stacks is already on its way out. Only one that lives
        // on as a tile is hidden and parked, to be brought back by onContextMenuAction_Drop.
        if (!item->sceneObject().isPendingDestroy()) {
            item->onPickedUp();
            item->sceneObject().setActive(false);
            item->transform().setPosition(kPickedUpPlace);
        }
    }
    // Reached after a refused add as well, so the ammo display is brought up to date either way.
    if (TestVMAnim* player = TestVMAnim::Singleton.get()) player->refreshAmmoCountsGUI();
}

void UICanvasGridInventories::close() {
    setShown(false);
    // setShown covers only the player's grid, so the second one is hidden here.
    if (UIGridInventory* other = inv_enemy.get()) other->sceneObject().setActive(false);
}

// ---- using and destroying --------------------------------------------------------------------

bool UICanvasGridInventories::canPlayerUse(const ViewWeapon* item) const {
    if (!item) return false;
    // Goes by the same two lists of kinds that the grid offers, so a kind added there gets its Use
    // button without a change here.
    const auto& eat = UIGridInventory::eatableKinds();
    const auto& med = UIGridInventory::medicalKinds();
    return std::find(eat.begin(), eat.end(), item->itemType) != eat.end() ||
           std::find(med.begin(), med.end(), item->itemType) != med.end();
}

bool UICanvasGridInventories::useOneChargeAndApplyEffect(UIGridObject* tile) {
    return useOneChargeOf(tile);
}

bool UICanvasGridInventories::useOneChargeOf(UIGridObject* tile) {
    UIGridInventory* g = tile ? tile->grid() : nullptr;
    return g && g->useOneChargeOf(tile);
}

void UICanvasGridInventories::destroyObject(UIGridObject* tile) {
    if (!tile) return;
    // Read before the tile is unlinked, so that nothing has to be read from the tile afterwards.
    ViewWeapon* item = tile->weapon.get();
    if (UIGridInventory* g = tile->grid()) {
        g->onObjectRemove(tile);
        g->unlinkItem(tile);
    }
    if (item) host::destroy(&item->sceneObject());
}

// ---- taps and the context menu ---------------------------------------------------------------

UIGridObject* UICanvasGridInventories::lastClickedWithItem() const {
    UIGridObject* t = lastClicked.get();
    // An object marked for destruction can still be reached through its reference, so tile and
    // item are both tested for that as well as for null. The menu and the message box can stay
    // open while the item is used up or merged elsewhere.
    if (!t || t->sceneObject().isPendingDestroy()) return nullptr;
    ViewWeapon* item = t->weapon.get();
    return item && !item->sceneObject().isPendingDestroy() ? t : nullptr;
}

void UICanvasGridInventories::onClicked(UIGridObject* tile, const host::PointerEventData& pointer) {
    // The second tap must hit the same tile in under half a second: taps at 0 s and 0.3 s open the
    // menu, taps at 0 s and 0.5 s do not. The first tap of all cannot open it, because lastClicked
    // is still empty.
    if (tile && tile == lastClicked.get() && timeSinceLastClick < kDoubleTapSeconds) {
        host::Vector2 p;
        host::RectTransform::of(sceneObject()).screenPointToLocal(pointer.position, p, nullptr);
        if (UIGridInvContext* menu = contextMenu.get()) {
            menu->setVisible(true);
            if (host::Transform* parent = menu->transform().parent()) parent->setAsLastSibling();
            UIGridInventory* g = tile->grid();
            // In shop mode, or for a tile without a grid, using, dropping and destroying are not
            // offered, so goods that belong to a trader cannot be used up or thrown away from the
            // menu.
            if (g && g->bShowPrices == InvShowMode::Default) {
                menu->setButtonUseVisible(canPlayerUse(tile->weapon.get()));
                menu->setButtonDropVisible(true);
                menu->setButtonDestroyVisible(true);
            } else {
                menu->setButtonUseVisible(false);
                menu->setButtonDropVisible(false);
                menu->setButtonDestroyVisible(false);
            }
            host::RectTransform& rt = host::RectTransform::of(menu->sceneObject());
            // Shifts the menu by half its size from the tapped point: a tap at (100, 40) with a
            // menu of 120 by 200 gives (40, -60).
            rt.setAnchoredPosition(p - rt.rect().size() * 0.5f);
        }
        host::Log::info("dblclick at " + host::text::formatVector(p));
    }
    // Restarted by every tap, also by one that has just opened the menu, so a third quick tap on
    // the tile counts as a double tap again.
    timeSinceLastClick = 0;
    lastClicked = tile;
}

UIGridInventory* UICanvasGridInventories::findInvForCursorPos(host::Vector2 screenPoint) const {
    for (UIGridInventory* g : {inv.get(), inv_enemy.get()})
        if (g && g->sceneObject().activeInHierarchy() && g->containsCursor(screenPoint)) return g;
    return nullptr;
}

void UICanvasGridInventories::closeContextMenu() {
    if (UIGridInvContext* menu = contextMenu.get()) menu->setVisible(false);
}

void UICanvasGridInventories::showItemInfo(ViewWeapon* item) {
    UIItemInfoWindow* w = itemInfoWindow.get();
    if (!w || !item) return;
    w->showItemInfo(item);
    // Moved behind its siblings in the order each time, since other windows may have been put last
    // in the meantime.
    w->transform().setAsLastSibling();
}

void UICanvasGridInventories::hideItemInfoWindow() {
    if (UIItemInfoWindow* w = itemInfoWindow.get()) w->sceneObject().setActive(false);
}

void UICanvasGridInventories::setButtonsTakeVisible(bool v) {
    for (host::Button* b : {btTakeAll.get(), btTakeAmmo.get(), btEatFrom.get()})
        if (b) b->sceneObject().setActive(v);
}

void UICanvasGridInventories::onContextMenuAction_Use() {
    if (UIGridObject* t = lastClickedWithItem()) useOneChargeAndApplyEffect(t);
    closeContextMenu();
}

void UICanvasGridInventories::onContextMenuAction_Drop() {
    UIGridObject* t = lastClickedWithItem();
    if (!t) {
        closeContextMenu();
        return;
    }
    ViewWeapon* item = t->weapon.get();
    // The item was read from the tile above; from here on the tile is no longer needed, and the
    // item goes back into the world on its own.
    if (UIGridInventory* g = t->grid()) g->unlinkItem(t);
    host::Vector3 place;
    if (TestVMAnim* player = TestVMAnim::Singleton.get()) {
        host::Transform* from = player->cam ? &player->cam->transform() : &player->transform();
        // One unit ahead of the camera, or of the player when there is no camera: from (10, 2, 5)
        // looking along (0, 0, 1) the item lands at (10, 2, 6).
        place = from->position() + from->forward();
    }
    item->transform().setPosition(place);
    if (host::Collider* c = item->col.get()) c->setEnabled(true);
    // Undoes the hiding done by tryToPickupWeapon; the position was set first, so the item does
    // not appear at its parking place.
    item->sceneObject().setActive(true);
    item->ensureHasRigidBody();
    item->transform().setParent(nullptr, true);
    // Without this the item would still count as held by a living owner, and tryToPickupWeapon
    // would refuse it.
    item->setOwner(nullptr);
    // Comes after the parent is removed, because leaving a parent with the world placement kept
    // can change the local scale.
    item->restoreStartScale();
    closeContextMenu();
}

void UICanvasGridInventories::onContextMenuAction_Info() {
    closeContextMenu();
    // Closing the menu does not touch lastClicked, so the tile can still be looked up afterwards.
    if (UIGridObject* t = lastClickedWithItem()) showItemInfo(t->weapon.get());
}

void UICanvasGridInventories::onContextMenuAction_Destroy() {
    UIMessageBox* box = UIMessageBox::Singleton.get();
    // Without a message box there is no way to ask, so nothing is destroyed.
    if (!box) {
        closeContextMenu();
        return;
    }
    // Only asks. The menu stays open until one of the two answers closes both it and the box.
    box->showMessageBox(
        false, "Destroy object?", "Do you really want to destroy this object?", [this] { on_destroy_yes(); },
        [this] { on_destroy_no(); }, "Yes", "No");
}

void UICanvasGridInventories::on_destroy_yes() {
    // Looked up again at the moment of the answer, since the item may have gone while the question
    // was open.
    if (UIGridObject* t = lastClickedWithItem()) destroyObject(t);
    closeContextMenu();
    if (UIMessageBox* box = UIMessageBox::Singleton.get()) box->hideMessageBox();
}

void UICanvasGridInventories::on_destroy_no() {
    closeContextMenu();
    if (UIMessageBox* box = UIMessageBox::Singleton.get()) box->hideMessageBox();
}

// ---- take buttons ----------------------------------------------------------------------------

void UICanvasGridInventories::takeFromSecondGrid(bool onlyAmmo) {
    UIGridInventory* other = inv_enemy.get();
    UIGridInventory* mine = inv.get();
    // Only a container or a dead body: never from a trader.
    if (!other || !mine || !other->sceneObject().activeInHierarchy() ||
        other->bShowPrices == InvShowMode::Shop)
        return;
    // Works on a copy of the list, because moving an item to the player's grid can take its tile
    // out of the second grid's list during the loop.
    std::vector<host::Ref<UIGridObject>> tiles = other->objects;
    for (const host::Ref<UIGridObject>& r : tiles) {
        UIGridObject* tile = r.get();
        ViewWeapon* item = tile ? tile->weapon.get() : nullptr;
        // Weapons stay behind with both buttons; they have to be moved in another way.
        if (!item || item->sceneObject().isPendingDestroy() || item->isWeapon()) continue;
        // Ammo always passes, grenades pass for the ammo button as well, and the rest needs the
        // take-all button. With rounds and a bandage, "ammo" moves the rounds and "all" moves
        // both.
        const bool take = item->isAmmo() || !onlyAmmo || item->isGrenade();
        if (!take) continue;
        // A refused item may still have given part of its stack to the player's stacks, so its
        // tile is redrawn: if 20 of 50 rounds fitted, it has to show 30.
        if (!mine->addItem(item, false) && !item->sceneObject().isPendingDestroy()) tile->refreshText();
    }
}

void UICanvasGridInventories::onClickedTakeAll() {
    takeFromSecondGrid(false);
}

void UICanvasGridInventories::onClickedTakeAmmo() {
    takeFromSecondGrid(true);
}

void UICanvasGridInventories::onClickedEatFromCorpse() {
    UIGridInventory* other = inv_enemy.get();
    if (!other || !other->sceneObject().activeInHierarchy() || other->bShowPrices == InvShowMode::Shop)
        return;
    // Medical items are tried only when nothing eatable was used, so one press does not spend
    // both.
    if (!other->useEatableItem()) other->useHealableItem();
}

void UICanvasGridInventories::printPlayerInventory() {
    if (UIGridInventory* g = playerGrid()) g->printInventory();
}

void UICanvasGridInventories::describe(host::TypeBuilder<UICanvasGridInventories>& t) {
    // The tap state, timeSinceLastClick and lastClicked, is not registered. The take buttons'
    // handlers and close carry host::MarkBindable, while printPlayerInventory is registered
    // without it.
    t.field("inv", &UICanvasGridInventories::inv)
        .field("inv_enemy", &UICanvasGridInventories::inv_enemy)
        .field("itemInfoWindow", &UICanvasGridInventories::itemInfoWindow)
        .field("contextMenu", &UICanvasGridInventories::contextMenu)
        .field("btTakeAll", &UICanvasGridInventories::btTakeAll)
        .field("btTakeAmmo", &UICanvasGridInventories::btTakeAmmo)
        .field("btEatFrom", &UICanvasGridInventories::btEatFrom)
        .field("bShowPrices", &UICanvasGridInventories::bShowPrices)
        .field("currentStorageInventory", &UICanvasGridInventories::currentStorageInventory)
        .method("onClickedTakeAll", &UICanvasGridInventories::onClickedTakeAll, host::MarkBindable)
        .method("onClickedTakeAmmo", &UICanvasGridInventories::onClickedTakeAmmo, host::MarkBindable)
        .method("onClickedEatFromCorpse", &UICanvasGridInventories::onClickedEatFromCorpse,
                host::MarkBindable)
        .method("close", &UICanvasGridInventories::close, host::MarkBindable)
        .method("printPlayerInventory", &UICanvasGridInventories::printPlayerInventory);
}
