/*
 * A tile reaches its grid through its cell: insideSlot gives the cell, and the cell's myInv gives
 * the grid whose cell size and show mode shape the tile. A press moves the tile under the canvas,
 * drags shift it there, and the release first puts it back in its old cell and only then asks a
 * grid to take it. insideSlot stays untouched while the tile is lifted, so it is the way back. The
 * text lines are copies of the item's values, renewed only by refreshText.
 */
#include "ui/inventory/UIGridObject.h"

#include <algorithm>

#include "characters/PlayerAudio.h"
#include "characters/PlayerSettings.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "items/ViewWeapon.h"
#include "ui/common/UIExtensions.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridInventory.h"
#include "ui/inventory/UIGridSlot.h"

HOST_REGISTER(UIGridObject)

using host::Vector2;

void UIGridObject::awake() {
    if (!rectTransform) rectTransform = &host::RectTransform::of(sceneObject());
}

// Goes through insideSlot and not the scene parent, so a lifted tile, which is a child of the
// canvas, still knows its grid.
UIGridInventory* UIGridObject::grid() const {
    UIGridSlot* cell = insideSlot.get();
    return cell ? cell->myInv.get() : nullptr;
}

bool UIGridObject::isInWeaponSlot() const {
    UIGridSlot* cell = insideSlot.get();
    return cell && cell->isWeaponSlot;
}

// ---- the three lines -------------------------------------------------------------------------

namespace {

void setLine(const host::Ref<host::Text>& r, const std::string& s, host::Color c = host::Color::white()) {
    if (host::Text* t = r.get()) {
        t->setText(s);
        t->color = c;
    }
}

}  // namespace

// Without an item the old text stays. The link back is written on each refresh that finds it
// different, so the tile refreshed last is the one the item points to.
void UIGridObject::refreshText() {
    ViewWeapon* item = weapon.get();
    if (!item) return;
    if (item->linkedUISlot.get() != this) item->linkedUISlot = this;
    UIGridInventory* g = grid();
    const InvShowMode mode = g ? g->bShowPrices : InvShowMode::Default;

    std::string bottom;
    // A weapon with 7 rounds in a clip of 30 shows "7/30". Axe and Flash kinds and non-stackable
    // items leave the line empty.
    if (item->isWeapon()) {
        if (item->animGroup != WPAnimGroup::Axe && item->animGroup != WPAnimGroup::Flash)
            bottom = std::to_string(item->curClipSize) + "/" + std::to_string(item->maxClipSize);
    } else if (!item->isNonStackableItem()) {
        bottom = std::to_string(item->curClipSize);
    }
    setLine(txtTop, item->uiName);
    setLine(txtBot, bottom, mode == InvShowMode::Scrap ? host::Color::yellow() : host::Color::white());

    // The player's stock of the tile's kind, red when short of the tile's count.
    auto stockLine = [&] {
        // A tile with a count of 5 and a stock of 3 shows a red "has 3"; a stock of 5 or more is
        // green.
        const int32_t n = UICanvasGridInventories::safeCountAmmo(item->itemType);
        setLine(txtPrice, "has " + std::to_string(n),
                n < item->curClipSize ? host::Color::red() : host::Color::green());
    };
    switch (mode) {
        case InvShowMode::Shop:
            setLine(txtPrice, std::to_string(item->getPrice()) + "C");
            break;
        case InvShowMode::Craft:
            // Craft and Scrap mirror each other: Craft shows the stock on the tiles outside the
            // weapon slot, Scrap on the one inside it.
            if (isInWeaponSlot())
                setLine(txtPrice, "");
            else
                stockLine();
            break;
        case InvShowMode::Scrap:
            if (isInWeaponSlot())
                stockLine();
            else
                setLine(txtPrice, "Gives ");
            break;
        default:
            setLine(txtPrice, "");
            break;
    }
}

void UIGridObject::setSprite(host::Sprite* sprite) {
    if (!img) img = getComponent<host::Image>();
    showIcon(img.get(), sprite);
}

// The tile must already be a child of its cell, since the stretched anchors set below measure from
// the parent. Without a grid there is no cell size, and the rectangle is left as it was.
void UIGridObject::setOffsetsMinMax() {
    // Tiles are laid out while the screen is hidden too, before they have woken.
    if (!rectTransform) rectTransform = &host::RectTransform::of(sceneObject());
    host::RectTransform* rt = rectTransform.get();
    UIGridInventory* g = grid();
    if (!rt || !g) return;
    const float c = g->cellSize;
    const float w = static_cast<float>(sizeX - 1);
    const float h = static_cast<float>(sizeY - 1);
    // Offsets from the cell's own edges. With cells of 48, a 3 by 2 tile gets lo (-96, 0) and hi
    // (0, 48): it grows left and up, and its bottom-right corner stays on the cell's. In the
    // weapon slot the same tile gets (-48, -24) and (48, 24), which grows equally on all sides.
    Vector2 lo{-c * w, 0}, hi{0, c * h};
    if (isInWeaponSlot()) {
        lo = {-c * w / 2, -c * h / 2};
        hi = {c * w / 2, c * h / 2};
    }
    // Moves made through the Transform (a new parent, a reset position) are taken in first, then the
    // rectangle is set outright, so no earlier drag or move is left in it.
    rt->sync();
    rt->setAnchorMin({0, 0});
    rt->setAnchorMax({1, 1});
    rt->setPivot({0.5f, 0.5f});
    // With anchors on opposite corners the size delta is added to the parent's size: (96, 48) here
    // for the 3 by 2 tile, with its centre moved by (-48, 24).
    rt->setSizeDelta(hi - lo);
    rt->setAnchoredPosition((lo + hi) * 0.5f);
}

// ---- queries ---------------------------------------------------------------------------------

ItemType UIGridObject::getType() const {
    ViewWeapon* item = weapon.get();
    return item ? item->itemType : ItemType::None;
}

bool UIGridObject::hasType(const std::vector<ItemType>& kinds) const {
    // The item is tested first, so a tile without one matches no list, not even one that holds
    // None.
    return weapon && std::find(kinds.begin(), kinds.end(), getType()) != kinds.end();
}

bool UIGridObject::isWeapon() const {
    return weapon && weapon->isWeapon();
}

bool UIGridObject::isAmmo() const {
    return weapon && weapon->isAmmo();
}

bool UIGridObject::isGrenade() const {
    return weapon && weapon->isGrenade();
}

bool UIGridObject::isEmptyAmmoBox() const {
    return isAmmo() && weapon->curClipSize == 0;
}

bool UIGridObject::isEmptyGrenade() const {
    return isGrenade() && weapon->curClipSize == 0;
}

bool UIGridObject::isEmptyAndShouldBeRemoved() const {
    // Weapons are left out because their count is the clip, and an empty clip is no reason to lose
    // the weapon.
    return weapon && !weapon->isWeapon() && weapon->curClipSize == 0;
}

// Returns what this tile could give, so a caller can go on to other tiles for the rest. A weapon
// with a clip is used up whole and counts as 1, however many are wanted.
int UIGridObject::tryToTakeAmmo(ItemType kind, int wanted) {
    ViewWeapon* item = weapon.get();
    if (!item || item->itemType != kind || wanted <= 0) return 0;
    if (item->isWeaponWithClip()) {
        host::destroy(&item->sceneObject());  // its tile goes with it
        return 1;
    }
    // A count of 5 with 8 wanted gives 5 and leaves 0; the emptied tile is not removed here. The
    // lower bound keeps a negative count from giving a negative amount.
    const int gives = std::max(0, std::min(item->curClipSize, wanted));
    item->curClipSize -= gives;
    refreshText();
    return gives;
}

// ---- dragging --------------------------------------------------------------------------------

void UIGridObject::onPointerDown(host::PointerEventData&) {
    UIGridInventory* g = grid();
    host::RectTransform* rt = rectTransform.get();
    if (!g || !rt) return;
    g->findCanvasParentIfNeeded();
    host::Canvas* canvas = g->canvasParent.get();
    if (!canvas) return;
    // Under the canvas, drawn above every panel, at the same place and size.
    host::Canvas::forceUpdateCanvases();
    host::Transform& ct = canvas->transform();
    // Measured before the change of parent, which keeps the local values and would so move the
    // tile on screen.
    const host::Bounds b = host::relativeBounds(ct, *rt);
    const Vector2 canvasPivot = host::RectTransform::of(canvas->sceneObject()).pivot();
    transform().setParent(&ct, false);
    transform().setAsLastSibling();
    // Both anchors sit on the canvas pivot, the origin of the space the bounds are in. The bounds'
    // centre can then serve directly as the anchored position, and the size delta is the full
    // size.
    rt->setAnchorMin(canvasPivot);
    rt->setAnchorMax(canvasPivot);
    rt->setPivot({0.5f, 0.5f});
    rt->setSizeDelta({b.size().x, b.size().y});
    rt->setAnchoredPosition({b.center.x, b.center.y});
    m_lifted = true;
}

void UIGridObject::onDrag(host::PointerEventData& e) {
    host::RectTransform* rt = rectTransform.get();
    UIGridInventory* g = grid();
    host::Canvas* canvas = g ? g->canvasParent.get() : nullptr;
    if (!rt || !canvas || !m_lifted) return;
    // The pointer moves in screen units and the tile in canvas units: at a scale of 1.5 a move of
    // 30 shifts the tile by 20. A scale of 0 counts as 1 to avoid dividing by zero.
    const host::Vector3 s = canvas->transform().localScale();
    const float sx = s.x != 0 ? s.x : 1.0f, sy = s.y != 0 ? s.y : 1.0f;
    rt->setAnchoredPosition(rt->anchoredPosition() + Vector2{e.delta.x / sx, e.delta.y / sy});
}

void UIGridObject::onPointerUp(host::PointerEventData& e) {
    if (!m_lifted) return;
    // Cleared before the drop, so a second release without a new press does nothing.
    m_lifted = false;
    drop(e);
}

void UIGridObject::onPointerClick(host::PointerEventData& e) {
    if (UICanvasGridInventories* s = UICanvasGridInventories::Singleton.get()) s->onClicked(this, e);
}

void UIGridObject::drop(host::PointerEventData& e) {
    UIGridInventory* own = grid();
    UIGridSlot* oldCell = insideSlot.get();
    host::RectTransform* rt = rectTransform.get();
    if (!own || !oldCell || !rt) return;
    host::Canvas::forceUpdateCanvases();
    UICanvasGridInventories* screen = UICanvasGridInventories::Singleton.get();
    UIGridInventory* target = screen ? screen->findInvForCursorPos(e.position) : nullptr;
    // Tiles of other grids (a recipe) are never dropped anywhere.
    if (target && !(screen->inv == own || screen->inv_enemy == own)) target = nullptr;
    // Where the tile lies now, before it goes back to its cell.
    host::Bounds b;
    if (target && target->gridParent) b = host::relativeBounds(*target->gridParent, *rt);

    // The tile goes home whatever follows, so each later return leaves it properly in its old
    // cell.
    transform().setParent(&oldCell->transform(), false);
    setOffsetsMinMax();
    if (!target) return;  // snapped back

    host::Log::info("OnPointerUp: moving: " + sceneObject().name() + " from " + own->sceneObject().name() +
                    " to " + target->sceneObject().name());
    const float c = own->cellSize;
    // The centre of the tile's bottom-right cell, the one insideSlot stands for, wherever the tile
    // was gripped. Bounds from (0, 0) to (144, 96) with cells of 48 give (120, 24).
    const Vector2 dropPoint{b.max().x - c / 2, b.min().y + c / 2};

    ViewWeapon* item = weapon.get();
    const bool trade = target->bShowPrices == InvShowMode::Shop && target != own && item;
    int32_t price = 0;
    if (trade) {
        // Read before the placement, so the sum charged, refunded or paid out is the same one
        // whatever the placement does to the item.
        price = item->getPrice();
        // The room is tested before any money moves. A purchase is then charged ahead of the
        // placement, and a refused one ends here with the tile back in its cell.
        if (!target->canTakeDrop(dropPoint, e.position, this)) return;
        if (target->isPlayerInventory() && !PlayerSettings::tryBuy(price)) return;
    }
    bool landed = false;
    // The grid is tried first, at the tile's corner cell; the weapon slot comes second and goes by
    // the pointer. Joining a stack counts as landing too.
    PlaceOnGridResult r = target->placeItemOnGrid(dropPoint, this);
    if (r != PlaceOnGridResult::Failed)
        landed = true;
    else if (target->placeItemOnCurrentWeaponSlot(e.position, this))
        landed = true;
    if (trade) {
        if (!landed) {
            // The test above said it would land: give the money back rather than lose it.
            if (target->isPlayerInventory()) PlayerSettings::addMoney(price);
            host::Log::warning("UIGridObject: a paid drop found no place");
            return;
        }
        // A sale is paid only once the tile has landed, so a failed drop needs no money taken back
        // from the player.
        if (!target->isPlayerInventory()) PlayerSettings::addMoney(price);
        PlayerAudio::playTradingCoinClickSafe();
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
