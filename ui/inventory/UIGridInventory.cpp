/*
 * Lays item tiles out on a grid of cells and keeps tiles, items and cell colours in step. A tile
 * is anchored at its bottom-right cell and covers cells to the left and up; occupancy is not
 * stored but worked out from the objects list at each question. Adding, dropping and unlinking
 * edit that list, repaint cells and report to the container, the events listener and, through
 * onModified, the touch buttons. A moving tile must be repainted and reported while it still
 * points at its old cell. The contents can also be written to and read from a binary record.
 */
#include "ui/inventory/UIGridInventory.h"

#include <algorithm>
#include <limits>

#include "characters/PlayerExpSkillsEvents.h"
#include "characters/PlayerHealth.h"
#include "characters/TestVMAnim.h"
#include "characters/TouchInputCanvas.h"
#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "items/AudioRefs.h"
#include "items/InventoryEventsListener.h"
#include "items/MiniInventory.h"
#include "items/StorageInventory.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridObject.h"
#include "ui/inventory/UIGridSlot.h"
#include "ui/inventory/UIInventoryFundsDisplay.h"

HOST_REGISTER(UIGridInventory)

using host::Color;
using host::Ref;
using host::Vector2;

namespace {

// Clamps instead of wrapping: a sum of 3,000,000,000 becomes 2,147,483,647 rather than a negative
// count.
int32_t saturated(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// May be null, so callers test it before each use.
InventoryEventsListener* listener() {
    return InventoryEventsListener::Singleton.get();
}

// Null items are accepted and match no kind, which lets callers pass a tile's weapon reference
// unchecked.
bool hasKind(const ViewWeapon* item, const std::vector<ItemType>& kinds) {
    return item && std::find(kinds.begin(), kinds.end(), item->itemType) != kinds.end();
}

// The cell's offset rectangle holds the point, edges excluded.
bool strictlyHolds(const UIGridSlot* cell, Vector2 p) {
    // Compares with the cell's offsets, so the point must be in the same local space as those
    // offsets. A point exactly on the border between two cells belongs to neither.
    const host::RectTransform* rt = cell ? cell->rtt.get() : nullptr;
    if (!rt) return false;
    Vector2 lo = rt->offsetMin(), hi = rt->offsetMax();
    return lo.x < p.x && p.x < hi.x && lo.y < p.y && p.y < hi.y;
}

bool rectHolds(const Ref<host::RectTransform>& r, Vector2 screenPoint) {
    host::RectTransform* rt = r.get();
    return rt && rt->containsScreenPoint(screenPoint);
}

void setObjectActive(host::Component* c, bool v) {
    if (c) c->sceneObject().setActive(v);
}

// The sound of consuming one unit: bandage, eating or drinking; none for other kinds.
const std::shared_ptr<host::AudioClip>* consumeClipFor(ItemType kind) {
    // Points at the clip held by the matching AudioRef component, so no shared pointer is copied
    // here.
    const std::shared_ptr<host::AudioClip>* clip = nullptr;
    if (kind == ItemType::Medical_Bandage || kind == ItemType::Medical_Medkit) {
        if (AudioRef_Consume_Bandage* r = AudioRef_Consume_Bandage::Singleton.get()) clip = &r->clip;
    } else if (kind == ItemType::Medical_Pills) {
        if (AudioRef_Consume_Drink* r = AudioRef_Consume_Drink::Singleton.get()) clip = &r->clip;
    } else if (std::find(UIGridInventory::eatableKinds().begin(), UIGridInventory::eatableKinds().end(),
                         kind) != UIGridInventory::eatableKinds().end()) {
        if (AudioRef_Consume_Food* r = AudioRef_Consume_Food::Singleton.get()) clip = &r->clip;
    }
    // Null covers three cases: a kind with no sound, a missing AudioRef singleton and a singleton
    // whose clip is unset. A non-null result can therefore be dereferenced without another test.
    return clip && *clip ? clip : nullptr;
}

}  // namespace

const std::vector<ItemType>& UIGridInventory::eatableKinds() {
    // This one list decides what the eat button counts, what useEatableItem consumes, which kinds
    // get the eating sound and what the item window calls food. A new food kind has to be added
    // here to get all of these.
    static const std::vector<ItemType> kinds{
        ItemType::Food_CampingBeans, ItemType::Food_Bread, ItemType::Food_Sausage,    ItemType::Meat_Cooked,
        ItemType::Wing_Cooked,       ItemType::Food_Corn,  ItemType::Food_CanBeefStew};
    return kinds;
}

const std::vector<ItemType>& UIGridInventory::medicalKinds() {
    // Pills belong here although their sound is the drinking one, so the heal button counts them
    // and useHealableItem can use them.
    static const std::vector<ItemType> kinds{ItemType::Medical_Bandage, ItemType::Medical_Medkit,
                                             ItemType::Medical_Pills};
    return kinds;
}

// ---- creation and the per-frame check ------------------------------------------------------

void UIGridInventory::awake() {
    // A transform that is already assigned is kept; the lookup only fills a gap.
    if (!rtt) rtt = host::RectTransform::find(sceneObject());
    findCanvasParentIfNeeded();
    // Both lists are rebuilt from nothing, so a repeated call does not enter cells twice.
    slots.clear();
    objects.clear();
    if (Ref<host::Transform> parent = gridParent; parent) {
        for (UIGridSlot* cell : parent->sceneObject().getComponentsInChildren<UIGridSlot>(true))
            if (!cell->isWeaponSlot) slots.push_back(cell);
    }
    // Leaves before the modulo and division below, which would divide by zero. With no cells there
    // is nothing to number, so that case is not reported.
    if (sizeX <= 0 && !slots.empty()) {
        host::Log::error("UIGridInventory::awake: " + sceneObject().name() + " has no columns");
        return;
    }
    for (size_t i = 0; i < slots.size(); ++i) {
        UIGridSlot* cell = slots[i].get();
        cell->myInv = this;
        // Coordinates follow from the order in which the cells were found: with sizeX 5, cell
        // number 7 gets gridX 2 and gridY 1. Changing that order changes which cell is which.
        cell->gridX = static_cast<int32_t>(i % static_cast<size_t>(sizeX));
        cell->gridY = static_cast<int32_t>(i / static_cast<size_t>(sizeX));
        cell->refreshDebugText();
    }
}

void UIGridInventory::update() {
    // A consistency check that only logs: an item in the player's grid should be owned by the
    // player object, an item in a container's grid by that container. A grid that is neither has
    // no expected owner and is skipped.
    const char* which = nullptr;
    host::SceneObject* expected = nullptr;
    if (bPlayerInventory) {
        which = "UIGRidInventory[player] missing owner link - bWeapon ";
        if (TestVMAnim* player = TestVMAnim::Singleton.get()) expected = &player->sceneObject();
    } else if (MiniInventory* inv = currentContainer.get()) {
        which = "UIGRidInventory[miniInv] missing owner link - bWeapon ";
        expected = &inv->sceneObject();
    } else {
        return;
    }
    for (UIGridObject* tile : liveObjects()) {
        ViewWeapon* item = tile->weapon.get();
        // Runs per frame, so one wrong owner link keeps logging until it is mended.
        if (item && item->owner.get() != expected)
            host::Log::error(std::string(which) + host::text::formatBool(tile->isInWeaponSlot()));
    }
}

std::vector<UIGridObject*> UIGridInventory::liveObjects() const {
    // Returns a separate list of raw pointers, with dead references left out. Callers can
    // therefore remove tiles from objects while looping over it, but a pointer is of no use once
    // its tile has been destroyed.
    std::vector<UIGridObject*> out;
    out.reserve(objects.size());
    for (const auto& r : objects)
        if (UIGridObject* tile = r.get()) out.push_back(tile);
    return out;
}

// ---- placement -----------------------------------------------------------------------------

UIGridSlot* UIGridInventory::weaponSlotCell() const {
    // Null both when the grid has no weapon slot and when the slot component has no cell set;
    // callers treat the two alike.
    UIGridCurrentWeaponSlot* ws = currentWeaponSlot.get();
    return ws ? ws->slot.get() : nullptr;
}

UIGridSlot* UIGridInventory::findSlotByGridPos(int x, int y) const {
    // The weapon slot's cell cannot be found this way, as awake leaves it out of slots.
    for (const auto& r : slots)
        if (UIGridSlot* cell = r.get(); cell && cell->gridX == x && cell->gridY == y) return cell;
    return nullptr;
}

UIGridObject* UIGridInventory::findObjectForslot(int x, int y, const UIGridObject* skip) const {
    // Tests whether the cell lies in a tile's footprint. A tile of 2 by 1 anchored at (3, 2)
    // covers x 2 and 3 at y 2: x = 2 passes since 2 > 3 - 2, while x = 1 does not.
    for (UIGridObject* tile : liveObjects()) {
        // The skipped tile is the one being moved, which must not block itself. A tile in the
        // weapon slot takes up no grid cells.
        if (tile == skip || tile->isInWeaponSlot()) continue;
        UIGridSlot* cell = tile->insideSlot.get();
        if (!cell) continue;
        if (x <= cell->gridX && x > cell->gridX - tile->sizeX && y <= cell->gridY &&
            y > cell->gridY - tile->sizeY)
            return tile;
    }
    return nullptr;
}

bool UIGridInventory::canPlaceAt(int x, int y, int w, int h, const UIGridObject* skip) const {
    // The footprint grows left and up from its bottom-right cell; callers pass existing cells only.
    if (x - w + 1 < 0 || y - h + 1 < 0) return false;
    // Asks about each cell of the footprint in turn. For a tile of 2 by 2 at (3, 3) these are (3,
    // 3), (3, 2), (2, 3) and (2, 2); at x = 0 a width of 2 has already failed above, since 0 - 2 +
    // 1 is -1.
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j)
            if (findObjectForslot(x - i, y - j, skip)) return false;
    return true;
}

bool UIGridInventory::findSlotFor(int& outX, int& outY, int w, int h, const UIGridObject* skip) const {
    // Searches row by row from the top, so the first hit is the topmost place and, within that
    // row, the leftmost.
    for (int y = 0; y < sizeY; ++y) {
        for (int x = 0; x < sizeX; ++x) {
            if (canPlaceAt(x, y, w, h, skip)) {
                outX = x;
                outY = y;
                return true;
            }
        }
    }
    // The outputs are zeroed on failure, and (0, 0) is also a valid place, so callers must go by
    // the return value.
    outX = 0;
    outY = 0;
    return false;
}

UIGridSlot* UIGridInventory::findSlotForPos(Vector2 screenPoint) const {
    // Takes a screen point and asks the cell's transform, whereas findSlotForLOCALPos compares
    // local offsets; the two kinds of point are not interchangeable.
    for (const auto& r : slots)
        if (UIGridSlot* cell = r.get(); cell && rectHolds(cell->rtt, screenPoint)) return cell;
    return nullptr;
}

UIGridSlot* UIGridInventory::findSlotForLOCALPos(Vector2 localPos) const {
    for (const auto& r : slots)
        if (UIGridSlot* cell = r.get(); strictlyHolds(cell, localPos)) return cell;
    return nullptr;
}

bool UIGridInventory::containsCursor(Vector2 screenPoint) const {
    return rectHolds(rtt, screenPoint);
}

bool UIGridInventory::containsCursorInCurrentWeaponSlot(Vector2 screenPoint) const {
    UIGridCurrentWeaponSlot* ws = currentWeaponSlot.get();
    return ws && rectHolds(ws->rtt, screenPoint);
}

UIGridObject* UIGridInventory::addItem(int x, int y, int w, int h, host::Sprite* sprite) {
    return addItem(findSlotByGridPos(x, y), w, h, sprite);
}

UIGridObject* UIGridInventory::addItem(UIGridSlot* cell, int w, int h, host::Sprite* sprite) {
    // Covers the coordinate overload too, whose lookup gives null for a position without a cell.
    if (!cell) return nullptr;
    host::SceneObject* obj = nullptr;
    if (host::SceneObject* pfb = pfb_object.get())
        obj = host::instantiate(*pfb);
    else
        obj = host::createObject("GridObject");
    UIGridObject* tile = obj->getComponent<UIGridObject>();
    // Adds the component when the new object lacks it, as the bare object made without a prefab
    // does.
    if (!tile) tile = &obj->addComponent<UIGridObject>();
    obj->transform().setParent(&cell->transform(), false);
    obj->transform().setLocalScale(host::Vector3::one());
    tile->insideSlot = cell;
    obj->setActive(true);
    tile->sizeX = w;
    tile->sizeY = h;
    tile->setSprite(sprite);
    tile->setOffsetsMinMax();
    // Must follow the lines that set insideSlot and the sizes, because the cells to paint are
    // worked out from them.
    gray(tile);
    objects.push_back(tile);
    return tile;
}

bool UIGridInventory::addItem(ViewWeapon* item, bool bAddToWeaponSlot) {
    // Three outcomes matter to callers. True can mean the item got a tile, or that it was merged
    // into a stack and its object destroyed, so the pointer should not be used afterwards unless a
    // tile is known to exist. False can come after part of the count has already gone into other
    // stacks.
    if (!item) {
        host::Log::info("UIGridInventory::addItem: NULL item given!");
        return false;
    }
    UIGridObject* tile = nullptr;
    // An occupied weapon slot makes no second tile there: the item goes into the grid instead.
    if (bAddToWeaponSlot) {
        UIGridSlot* ws = weaponSlotCell();
        // Success here bypasses stacking, so the item keeps its own tile in the weapon slot.
        if (ws && !ws->findGridObjectInside()) tile = addItem(ws, item->gridW, item->gridH, item->icon.get());
    }
    if (!tile) {
        if (!item->isNonStackableItem()) {
            for (UIGridObject* other : liveObjects()) {
                ViewWeapon* stack = other->weapon.get();
                // The item may already lie in this grid; without the identity test it would be
                // merged into itself and then destroyed.
                if (!stack || stack == item || stack->itemType != item->itemType) continue;
                // 64-bit: template sizes and record counts are outside data.
                int64_t room = int64_t(stack->maxClipSize) - stack->curClipSize;
                // The whole count fits, so the item disappears into this stack. Its old tile is
                // unlinked before the item is destroyed, so those told of the removal still see a
                // live item.
                if (room >= item->curClipSize) {
                    stack->curClipSize += item->curClipSize;
                    stack->crossbow_ensureVisualBoltExist();
                    other->refreshText();
                    if (UIGridObject* old = item->linkedUISlot.get())
                        if (UIGridInventory* g = old->grid()) g->unlinkItem(old);
                    host::destroy(&item->sceneObject());
                    return true;
                }
                stack->fillClip();
                // The stack takes what it can and the rest moves on to the next one: a count of 20
                // meeting a stack of 25 out of 30 goes on with 15.
                item->curClipSize = saturated(int64_t(item->curClipSize) - room);
            }
        }
        int x = 0, y = 0;
        // Reached with whatever count the stacks did not absorb.
        if (!findSlotFor(x, y, item->gridW, item->gridH, nullptr)) return false;
        tile = addItem(findSlotByGridPos(x, y), item->gridW, item->gridH, item->icon.get());
        if (!tile) return false;
        tile->sceneObject().setName("_for_" + item->sceneObject().name());
        // An item lies on one tile only: the one it had goes, wherever it was.
        if (UIGridObject* old = item->linkedUISlot.get())
            if (old != tile)
                if (UIGridInventory* g = old->grid()) g->unlinkItem(old);
    }
    // The item is attached before onModified and the listener run, since the counts are read
    // through tile->weapon.
    tile->weapon = item;
    tile->refreshText();
    tile->setOffsetsMinMax();
    onModified();
    if (bPlayerInventory)
        if (InventoryEventsListener* l = listener()) l->onItemAdded(tile);
    return true;
}

bool UIGridInventory::canTakeDrop(Vector2 localPos, Vector2 screenPoint, const UIGridObject* tile) const {
    // Answers whether a drop would be accepted without changing anything. It repeats the tests of
    // placeItemOnGrid and placeItemOnCurrentWeaponSlot, so a rule changed there has to be changed
    // here as well.
    if (!tile) return false;
    if (UIGridSlot* cell = findSlotForLOCALPos(localPos)) {
        // Passing the tile as the one to skip lets it overlap its own old place, for example when
        // a tile two cells wide moves by one cell.
        if (canPlaceAt(cell->gridX, cell->gridY, tile->sizeX, tile->sizeY, tile)) return true;
        UIGridObject* covering = findObjectForslot(cell->gridX, cell->gridY, tile);
        ViewWeapon* dropped = tile->weapon.get();
        ViewWeapon* stack = covering ? covering->weapon.get() : nullptr;
        if (stack && dropped && stack != dropped && stack->itemType == dropped->itemType &&
            !dropped->isNonStackableItem() &&
            int64_t(stack->maxClipSize) - stack->curClipSize >= dropped->curClipSize)
            return true;
    }
    if (!containsCursorInCurrentWeaponSlot(screenPoint) || !weaponSlotCell()) return false;
    UIGridObject* occupant = weaponSlotCell()->findGridObjectInside();
    if (!occupant || occupant == tile) return true;
    // An occupied weapon slot accepts a drop only if its occupant can go into the grid. Nothing is
    // skipped in this test, so the dragged tile still blocks the cells it lies on.
    for (int x = 0; x < sizeX; ++x)
        for (int y = 0; y < sizeY; ++y)
            if (canPlaceAt(x, y, occupant->sizeX, occupant->sizeY, nullptr) && findSlotByGridPos(x, y))
                return true;
    return false;
}

PlaceOnGridResult UIGridInventory::placeItemOnGrid(UIGridSlot* cell, UIGridObject* tile) {
    if (!cell || !tile) return PlaceOnGridResult::Failed;
    // A free footprint is tried first; merging with a stack is considered only when this fails.
    if (canPlaceAt(cell->gridX, cell->gridY, tile->sizeX, tile->sizeY, tile)) {
        UIGridInventory* src = tile->grid();
        if (src) {
            // Whitening and reporting come before insideSlot changes. Both read the old cell: one
            // to find the cells to clear, the other to notice that the weapon slot was left.
            src->whiten(tile);
            src->onObjectMovedToOther(tile, this, nullptr);
        } else {
            // A tile that belongs to no grid yet has no source to report the move, so it is
            // entered in the list directly.
            objects.push_back(tile);
        }
        tile->transform().setParent(&cell->transform(), false);
        tile->insideSlot = cell;
        tile->setOffsetsMinMax();
        gray(tile);
        return PlaceOnGridResult::Placed;
    }
    // Only the tile over the target cell itself is considered for merging, not others that the
    // footprint would touch.
    UIGridObject* covering = findObjectForslot(cell->gridX, cell->gridY, tile);
    ViewWeapon* dropped = tile->weapon.get();
    ViewWeapon* stack = covering ? covering->weapon.get() : nullptr;
    if (stack && dropped && stack != dropped && stack->itemType == dropped->itemType &&
        !dropped->isNonStackableItem() &&
        int64_t(stack->maxClipSize) - stack->curClipSize >= dropped->curClipSize) {
        // Merging here is all or nothing, unlike addItem: a stack of 25 out of 30 takes a dropped
        // 5 but refuses a dropped 6.
        stack->curClipSize += dropped->curClipSize;
        covering->refreshText();
        // The tile goes first and its item second, so the container and listener are told while
        // the item still exists.
        if (UIGridInventory* src = tile->grid()) src->unlinkItem(tile);
        host::destroy(&dropped->sceneObject());
        return PlaceOnGridResult::AddedToStack;
    }
    return PlaceOnGridResult::Failed;
}

PlaceOnGridResult UIGridInventory::placeItemOnGrid(Vector2 localPos, UIGridObject* tile) {
    UIGridSlot* cell = findSlotForLOCALPos(localPos);
    // A point outside the cells, or exactly on a cell border, fails here without touching the
    // tile.
    return cell ? placeItemOnGrid(cell, tile) : PlaceOnGridResult::Failed;
}

bool UIGridInventory::placeItemOnCurrentWeaponSlot(Vector2 screenPoint, UIGridObject* tile) {
    if (!containsCursorInCurrentWeaponSlot(screenPoint)) return false;
    UIGridCurrentWeaponSlot* ws = currentWeaponSlot.get();
    UIGridSlot* wsCell = weaponSlotCell();
    if (!tile || !ws || !wsCell) return false;
    if (UIGridObject* occupant = wsCell->findGridObjectInside()) {
        if (occupant == tile) return true;  // dropped back where it lies
        // The displaced tile goes into the grid first, column by column; the dropped tile's own
        // place still counts as taken.
        bool moved = false;
        for (int x = 0; x < sizeX && !moved; ++x) {
            for (int y = 0; y < sizeY && !moved; ++y) {
                if (!canPlaceAt(x, y, occupant->sizeX, occupant->sizeY, nullptr)) continue;
                UIGridSlot* cell = findSlotByGridPos(x, y);
                if (!cell) continue;
                placeItemOnGrid(cell, occupant);
                occupant->setOffsetsMinMax();
                moved = true;
            }
        }
        // The dropped tile has not been changed at this point, so a refused swap leaves both tiles
        // in place.
        if (!moved) return false;
    }
    // The source grid is fetched before the tile is re-parented and pointed at its new cell.
    UIGridInventory* src = tile->grid();
    tile->transform().setParent(&wsCell->transform(), false);
    tile->transform().setLocalPosition(host::Vector3::zero());
    // In a swap the occupant has already moved to the grid and reported an empty weapon slot. This
    // report comes second, so the last equip event names the new weapon.
    if (src) {
        src->whiten(tile);
        src->onObjectMovedToOther(tile, this, ws);
    } else {
        objects.push_back(tile);
    }
    // Set only after the source grid has reported the move, which still needs the old cell.
    tile->insideSlot = wsCell;
    tile->setOffsetsMinMax();
    return true;
}

// ---- removing and moving -------------------------------------------------------------------

void UIGridInventory::onObjectMovedToOther(UIGridObject* tile, UIGridInventory* dest,
                                           UIGridCurrentWeaponSlot* newWeaponSlot) {
    // Runs on the source grid. It also serves moves within one grid: the tile is then erased and
    // appended to the same list, which puts it last in the order used for saving and for choosing
    // what to consume.
    if (!tile || !dest) return;
    std::erase_if(objects, [&](const Ref<UIGridObject>& r) { return r == tile; });
    if (MiniInventory* inv = currentContainer.get()) inv->onItemTakenOut(tile);
    // Reported only if the tile goes to the player's grid while the screen has a storage inventory
    // open.
    if (dest->bPlayerInventory)
        if (UICanvasGridInventories* screen = UICanvasGridInventories::Singleton.get())
            if (StorageInventory* box = screen->currentStorageInventory.get())
                PlayerExpSkillsEvents::onPlayerTriedToTakeSomethingFromStorageInventory(
                    TestVMAnim::Singleton.get(), box, tile->weapon.get());
    dest->objects.push_back(tile);
    if (MiniInventory* inv = dest->currentContainer.get()) inv->onItemAdded(tile);
    InventoryEventsListener* l = listener();
    if (l && dest->bPlayerInventory) l->onItemAdded(tile);
    // Moves between two grids that are not the player's do not touch the player's ammo display.
    if (l && (bPlayerInventory || dest->bPlayerInventory)) l->onSimpleItemMoved_ForAmmoDisplayRefresh();
    if (l && newWeaponSlot) {
        UIGridInventory* owner = newWeaponSlot->myInv.get();
        if (owner && owner->bPlayerInventory) l->onItemEquipped(tile);
    }
    // The callers have not updated insideSlot yet, so this is still the cell being left. Leaving
    // the player's weapon slot reports null as the equipped item.
    UIGridSlot* oldCell = tile->insideSlot.get();
    if (l && oldCell && oldCell->isWeaponSlot && oldCell->myInv && oldCell->myInv->bPlayerInventory)
        l->onItemEquipped(nullptr);
    // Both grids recount, after the tile has changed lists; the call has no effect on a grid that
    // is not the player's.
    onModified();
    dest->onModified();
}

void UIGridInventory::unlinkItem(UIGridObject* tile) {
    if (!tile) return;
    auto it = std::find(objects.begin(), objects.end(), Ref<UIGridObject>(tile));
    // A second call for the same tile stops here, so the container and listener hear of a removal
    // once.
    if (it == objects.end()) return;  // already gone from this grid
    objects.erase(it);
    whiten(tile);
    if (MiniInventory* inv = currentContainer.get()) inv->onItemTakenOut(tile);
    InventoryEventsListener* l = listener();
    if (l && bPlayerInventory) l->onItemTakenOut(tile);
    // Destroyed only after the container and listener have been handed the tile. The item behind
    // it is left alone; callers that mean to consume it destroy it themselves.
    host::destroy(&tile->sceneObject());
    if (l) l->onSimpleItemMoved_ForAmmoDisplayRefresh();
    onModified();
}

void UIGridInventory::onObjectRemove(UIGridObject* tile) {
    if (!tile) return;
    // Clears the colours and the equipped state but leaves the tile in objects; unlinkItem is what
    // takes it out.
    whiten(tile);
    if (tile->isInWeaponSlot())
        if (InventoryEventsListener* l = listener()) l->onItemEquipped(nullptr);
    onModified();
}

void UIGridInventory::removeTileAndItem(UIGridObject* tile) {
    // The item is fetched first, because the tile that refers to it is destroyed by unlinkItem.
    ViewWeapon* item = tile->weapon.get();
    onObjectRemove(tile);
    unlinkItem(tile);
    if (item) host::destroy(&item->sceneObject());
}

void UIGridInventory::onModified() {
    // Other grids have no touch buttons to keep up to date.
    if (!bPlayerInventory) return;
    TouchInputCanvas* touch = TouchInputCanvas::Singleton.get();
    if (!touch) return;
    // Counts charges, not tiles: two bandage stacks of 3 and 2 show as 5, and the button is hidden
    // at 0.
    const int healables = countItemOfType(medicalKinds());
    touch->setHealButtonVisible(healables > 0);
    touch->setHealablesCount(healables);
    const int eatables = countItemOfType(eatableKinds());
    touch->setEatButtonVisible(eatables > 0);
    touch->setEatablesCount(eatables);
}

void UIGridInventory::clearInventoryObjectsButDontRemoveFromWorld() {
    // Takes down the tiles only. The items stay alive, and neither the container nor the listener
    // is told, so the container's own list is not changed by this.
    for (UIGridObject* tile : liveObjects()) host::destroy(&tile->sceneObject());
    objects.clear();
    resetAllColors();
}

void UIGridInventory::showItemsFrom(MiniInventory* inv) {
    if (inv) {
        // Works on a copy of the list, so the loop does not depend on inv->items staying
        // unchanged.
        std::vector<Ref<ViewWeapon>> items = inv->items;  // stacking may destroy some on the way
        for (const auto& r : items)
            if (ViewWeapon* item = r.get(); item && !item->sceneObject().isPendingDestroy())
                addItem(item, false);
    }
    // A null container adds no tiles and simply ends the link; tiles already shown stay until they
    // are cleared.
    currentContainer = inv;
}

void UIGridInventory::setLabel(const std::string& text) {
    if (host::Text* t = txtLabel.get()) t->setText(text);
}

void UIGridInventory::setWeaponSlotVisible(bool v) {
    setObjectActive(currentWeaponSlot.get(), v);
}

void UIGridInventory::setFundsDisplayVisible(bool v) {
    setObjectActive(fundsDisplay.get(), v);
}

void UIGridInventory::findCanvasParentIfNeeded() {
    // The search starts at the parent, and a canvas that is already set is kept.
    if (canvasParent) return;
    host::Transform* parent = transform().parent();
    canvasParent = parent ? parent->sceneObject().getComponentInParent<host::Canvas>() : nullptr;
}

void UIGridInventory::setShowPrices(InvShowMode mode) {
    bShowPrices = mode;
    for (UIGridObject* tile : liveObjects()) tile->refreshText();
}

// ---- queries -------------------------------------------------------------------------------

ViewWeapon* UIGridInventory::getWeapon() const {
    // Null stands for a missing slot, an empty slot or a tile without an item.
    UIGridSlot* ws = weaponSlotCell();
    UIGridObject* tile = ws ? ws->findGridObjectInside() : nullptr;
    return tile ? tile->weapon.get() : nullptr;
}

bool UIGridInventory::hasItemOfType(ItemType kind, int count) const {
    // Counts down and stops early: for a count of 3, stacks of 2 and 2 leave 1 and then -1, which
    // is enough. A weapon with a clip counts as one, whatever its rounds. At least one matching
    // item is needed even for a count of 0.
    int64_t remaining = count;
    for (UIGridObject* tile : liveObjects()) {
        ViewWeapon* item = tile->weapon.get();
        if (!item || item->itemType != kind) continue;
        remaining -= item->isWeaponWithClip() ? 1 : item->curClipSize;
        if (remaining <= 0) return true;
    }
    return false;
}

bool UIGridInventory::hasItemOfType(ItemType kind) const {
    return hasItemOfType(std::vector<ItemType>{kind});
}

bool UIGridInventory::hasItemOfType(const std::vector<ItemType>& kinds) const {
    // One matching tile is enough, whatever its count; an empty list of kinds matches nothing.
    for (UIGridObject* tile : liveObjects())
        if (hasKind(tile->weapon.get(), kinds)) return true;
    return false;
}

bool UIGridInventory::hasAmmoOfType(ItemType kind) const {
    for (UIGridObject* tile : liveObjects()) {
        ViewWeapon* item = tile->weapon.get();
        // The kind alone is not enough: an item that is neither ammo nor a grenade gives false
        // even when its kind matches.
        if (item && item->itemType == kind && (item->isAmmo() || item->isGrenade())) return true;
    }
    return false;
}

int UIGridInventory::countAmmo(ItemType kind) const {
    int64_t total = 0;
    for (UIGridObject* tile : liveObjects()) {
        ViewWeapon* item = tile->weapon.get();
        if (!item) {
            host::Log::info("Grid object " + tile->sceneObject().name() + " has NULL weapon ref");
            continue;
        }
        // Weapons with a clip add 1 each, so the rounds loaded in them are not mistaken for a
        // number of items.
        if (item->itemType == kind) total += item->isWeaponWithClip() ? 1 : item->curClipSize;
    }
    return saturated(total);
}

int UIGridInventory::countItemOfType(const std::vector<ItemType>& kinds) const {
    // Always adds curClipSize, without the special case for clip weapons that countAmmo has. The
    // sum is kept in 64 bits and clamped at the end.
    int64_t total = 0;
    for (UIGridObject* tile : liveObjects())
        if (ViewWeapon* item = tile->weapon.get(); hasKind(item, kinds)) total += item->curClipSize;
    return saturated(total);
}

// ---- taking and using ----------------------------------------------------------------------

int UIGridInventory::takeAmmo(ItemType kind, int wanted) {
    // Returns what was really taken, which may be less than wanted. With 50 wanted and stacks of
    // 30 and 40, the first gives 30 and is emptied, the second gives 20 and keeps 20.
    int taken = 0;
    std::vector<UIGridObject*> emptied;
    for (UIGridObject* tile : liveObjects()) {
        if (wanted <= 0) break;
        ViewWeapon* item = tile->weapon.get();
        if (!item || item->itemType != kind) continue;
        int gives = 0;
        if (item->isWeaponWithClip()) {
            // A clip weapon is handed over whole and counts as 1. The loop runs over a copied
            // list, so removing the tile here does not disturb it.
            removeTileAndItem(tile);
            gives = 1;
        } else {
            // A stack with a count of 0 or below gives nothing, yet is still collected for removal
            // just after.
            gives = std::max(0, std::min(item->curClipSize, wanted));
            item->curClipSize -= gives;
            tile->refreshText();
            if (item->curClipSize <= 0) emptied.push_back(tile);
        }
        taken += gives;
        wanted -= gives;
    }
    // Emptied stacks go with their items, last first, so nothing lingers at a count of 0.
    for (auto it = emptied.rbegin(); it != emptied.rend(); ++it) removeTileAndItem(*it);
    return taken;
}

bool UIGridInventory::useOneChargeOf(UIGridObject* tile) {
    // The item pointer is kept for the whole method, as the tile may be destroyed before the item
    // is.
    ViewWeapon* item = tile ? tile->weapon.get() : nullptr;
    if (!item) return false;
    if (const std::shared_ptr<host::AudioClip>* clip = consumeClipFor(item->itemType))
        TestVMAnim::playSoundSafe(*clip);
    if (PlayerHealth* health = PlayerHealth::Singleton.get()) {
        health->addFood(item->param_addFood, false);
        health->healPlayer(item->param_addHealth, false);
    }
    item->curClipSize -= 1;
    // The last charge removes the tile and then the item. With 2 charges left the first use only
    // lowers the count to 1 and refreshes the text; the second comes here.
    if (item->curClipSize <= 0) {
        if (UIGridInventory* g = tile->grid()) g->unlinkItem(tile);
        host::destroy(&item->sceneObject());
    } else {
        if (UICanvasGridInventories* screen = UICanvasGridInventories::Singleton.get())
            if (UIGridObject* last = screen->lastClicked.get()) last->refreshText();
        tile->refreshText();
    }
    // Comes after the count has changed, so the refreshed display does not show the old number.
    if (TestVMAnim* player = TestVMAnim::Singleton.get()) player->refreshAmmoCountsGUI();
    return true;
}

bool UIGridInventory::useEatableItem() {
    // Uses the first match in list order, which is the tile placed earliest and not the one
    // nearest the top of the grid.
    for (UIGridObject* tile : liveObjects())
        if (hasKind(tile->weapon.get(), eatableKinds())) return useOneChargeOf(tile);
    return false;
}

bool UIGridInventory::useHealableItem() {
    for (UIGridObject* tile : liveObjects())
        if (hasKind(tile->weapon.get(), medicalKinds())) return useOneChargeOf(tile);
    return false;
}

// ---- the player inventory record -----------------------------------------------------------

void UIGridInventory::writePlayerInventory(host::BinaryWriter& bw) const {
    // Tiles lacking an item or a cell are left out, because the writing loop dereferences both
    // without a test.
    std::vector<UIGridObject*> entries;
    for (UIGridObject* tile : liveObjects())
        if (tile->weapon && tile->insideSlot) entries.push_back(tile);
    // The count is stored as a signed 16-bit number, so at most 32767 entries are written. The
    // loop uses the same capped number, which keeps the stored count equal to the entries that
    // follow.
    size_t count = std::min<size_t>(entries.size(), std::numeric_limits<int16_t>::max());
    bw.writeInt16(static_cast<int16_t>(count));
    for (size_t i = 0; i < count; ++i) {
        UIGridObject* tile = entries[i];
        // Each entry takes 12 bytes: four 16-bit fields and one 32-bit count. readPlayerInventory
        // relies on this exact order and these widths.
        bw.writeUInt16(tile->isInWeaponSlot() ? 1 : 0);
        bw.writeInt16(static_cast<int16_t>(tile->insideSlot->gridX));
        bw.writeInt16(static_cast<int16_t>(tile->insideSlot->gridY));
        bw.writeUInt16(static_cast<uint16_t>(tile->weapon->itemType));
        bw.writeInt32(tile->weapon->curClipSize);
    }
}

bool UIGridInventory::readPlayerInventory(host::BinaryReader& br) {
    int16_t entries = br.readInt16();
    if (br.failed()) return false;
    // An empty record is a valid one; a negative count is treated the same way.
    if (entries <= 0) return true;
    // Checked before anything is created, so a count too large for the remaining data does not
    // drive the loop.
    if (!br.checkCount(entries, RecordEntryBytes)) {
        host::Log::error("UIGridInventory::readPlayerInventory: " + std::to_string(entries) +
                         " entries do not fit in the record");
        return false;
    }
    WeaponManager* wm = WeaponManager::Singleton.get();
    for (int i = 0; i < entries; ++i) {
        uint16_t inWeaponSlot = br.readUInt16();
        br.readInt16();  // gridX and gridY: items are placed anew
        br.readInt16();
        auto kind = static_cast<ItemType>(br.readUInt16());
        int32_t count = br.readInt32();
        // All five fields have been read by now, so skipping an entry still leaves the reader at
        // the start of the next one. A kind that is not valid, or a missing WeaponManager, gives
        // null.
        ViewWeapon* item = ItemCategory::isValid(kind) && wm ? wm->instantiateWeaponByType(kind) : nullptr;
        if (!item) {
            host::Log::error("Failed to instantiate " + host::enumName(kind));
            continue;
        }
        item->sceneObject().setActive(false);
        if (item->isWeaponWithClip()) {
            // Keeps stored rounds within the clip: with a maximum of 30, a stored 45 becomes 30
            // and -1 becomes 0. The inner max keeps the upper bound from falling below 0, which
            // std::clamp does not allow.
            count = std::clamp(count, 0, std::max(0, item->maxClipSize));
        } else if (!item->isNonStackableItem()) {
            if (count > kMaxStackCount)
                host::Log::warning("UIGridInventory::readPlayerInventory: a stack of " +
                                   std::to_string(count) + " " + host::enumName(kind) + " is cut to " +
                                   std::to_string(kMaxStackCount));
            // A stack that exists holds at least 1, so a stored 0 is raised. Items that are
            // neither stackable nor have a clip keep the stored number unchanged.
            count = std::clamp(count, 1, kMaxStackCount);
        }
        item->curClipSize = count;
        // Only the lowest bit of the flag is looked at. After true the item is not touched again,
        // since addItem may have merged and destroyed it.
        if (addItem(item, (inWeaponSlot & 1) != 0)) continue;
        // No room left: the item goes beside the player rather than nowhere.
        host::Log::warning("UIGridInventory::readPlayerInventory: no room for " + host::enumName(kind));
        if (TestVMAnim* player = TestVMAnim::Singleton.get()) {
            host::Transform& pt = player->transform();
            // One unit above the player and one to the left, in the player's own sense of left.
            item->transform().setPosition(pt.position() + host::Vector3::up() - pt.right());
        }
        // The item no longer belongs to an inventory, so it loses its owner and is switched back
        // on to appear in the world.
        item->setOwner(nullptr);
        item->sceneObject().setActive(true);
    }
    // A read failure along the way gives false, but the items already placed stay in the grid.
    return br.ok();
}

// ---- cell colours --------------------------------------------------------------------------

void UIGridInventory::resetAllColors() {
    // Whitens cells under tiles as well, so it suits a grid whose tiles have just been cleared.
    for (const auto& r : slots)
        if (UIGridSlot* cell = r.get()) cell->setColor(Color::white());
}

void UIGridInventory::colorRects(int x, int y, int w, int h, Color c) {
    for (const auto& r : slots) {
        UIGridSlot* cell = r.get();
        // The lower bounds are excluded and the upper ones included: x = 1 with w = 2 colours
        // columns 2 and 3. The caller passes the anchor minus the size, so a tile two wide at
        // column 3 gets exactly its own footprint.
        if (cell && x < cell->gridX && cell->gridX <= x + w && y < cell->gridY && cell->gridY <= y + h)
            cell->setColor(c);
    }
}

void UIGridInventory::colorRectsForSlotAndObject(UIGridSlot* cell, UIGridObject* tile, Color c) {
    // The weapon slot's cell gets no coordinates from awake, so colouring by them would paint
    // unrelated grid cells.
    if (!cell || !tile || cell->isWeaponSlot) return;
    colorRects(cell->gridX - tile->sizeX, cell->gridY - tile->sizeY, tile->sizeX, tile->sizeY, c);
}

void UIGridInventory::whiten(UIGridObject* tile) {
    // Goes through the tile's own grid, not this one, as the tile may lie elsewhere; gray, in
    // contrast, paints this grid.
    if (UIGridInventory* g = tile->grid())
        g->colorRectsForSlotAndObject(tile->insideSlot.get(), tile, Color::white());
}

void UIGridInventory::gray(UIGridObject* tile) {
    colorRectsForSlotAndObject(tile->insideSlot.get(), tile, Color::gray());
}

void UIGridInventory::printInventory() const {
    // The number printed is the position in the list of live tiles, not a cell coordinate; tiles
    // without an item leave gaps in it.
    std::vector<UIGridObject*> tiles = liveObjects();
    for (size_t i = 0; i < tiles.size(); ++i) {
        ViewWeapon* item = tiles[i]->weapon.get();
        if (!item) continue;
        host::Log::info("Slot " + std::to_string(i) + " has " + host::enumName(item->itemType) + " with " +
                        std::to_string(item->curClipSize) + " rounds");
    }
}

void UIGridInventory::debugShowEmptySlots() {
    // Green marks cells covered by a tile and red marks free ones. This overwrites the usual gray
    // and white.
    for (const auto& r : slots)
        if (UIGridSlot* cell = r.get())
            cell->setColor(findObjectForslot(cell->gridX, cell->gridY, nullptr) ? Color::green()
                                                                                : Color::red());
}

void UIGridInventory::debugHighLightSlotByLocalPos(Vector2 localPos) {
    // Paints without restoring, so cells marked by earlier calls stay red until something else
    // recolours them.
    for (const auto& r : slots)
        if (UIGridSlot* cell = r.get(); strictlyHolds(cell, localPos)) cell->setColor(Color::red());
}

void UIGridInventory::describe(host::TypeBuilder<UIGridInventory>& t) {
    // The slots and objects lists are not registered; awake builds the first from the children of
    // gridParent and starts the second empty.
    t.field("fundsDisplay", &UIGridInventory::fundsDisplay)
        .field("currentWeaponSlot", &UIGridInventory::currentWeaponSlot)
        .field("rtt", &UIGridInventory::rtt)
        .field("canvasParent", &UIGridInventory::canvasParent)
        .field("gridParent", &UIGridInventory::gridParent)
        .field("sizeX", &UIGridInventory::sizeX)
        .field("sizeY", &UIGridInventory::sizeY)
        .field("cellSize", &UIGridInventory::cellSize)
        .field("txtLabel", &UIGridInventory::txtLabel)
        .field("pfb_object", &UIGridInventory::pfb_object)
        .field("currentContainer", &UIGridInventory::currentContainer)
        .field("bShowPrices", &UIGridInventory::bShowPrices)
        .field("bPlayerInventory", &UIGridInventory::bPlayerInventory);
}
