// One item tile of an inventory grid: a footprint of cells with its bottom-right cell in `insideSlot`,
// an icon and three text lines (name, count, and a third by the grid's show mode). The player drags
// tiles within a grid, between the two grids of the inventory screen and onto a weapon slot; in shop
// mode a drop between the player and a trader is a purchase or a sale. A tap goes to the screen.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Graphic.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Sprite.h"
#include "items/ItemType.h"

class UIGridInventory;
class UIGridSlot;
class ViewWeapon;

class UIGridObject : public host::Component,
                     public host::DragHandler,
                     public host::PointerUpHandler,
                     public host::PointerDownHandler,
                     public host::PointerClickHandler {
    HOST_COMPONENT(UIGridObject, host::Component)
public:
    host::Ref<host::RectTransform> rectTransform;  // weak: its rectangle, found at creation
    host::Ref<UIGridSlot> insideSlot;              // weak: the tile's cell (bottom-right of its footprint)
    host::Ref<host::Image> img;                    // weak: the icon, looked up on the tile when unset
    host::Ref<host::Text> txtTop;                  // weak: name line
    host::Ref<host::Text> txtBot;                  // weak: count line
    host::Ref<host::Text> txtPrice;                // weak: third line, by the grid's show mode
    host::Ref<ViewWeapon> weapon;                  // weak: the item the tile stands for
    int32_t sizeX = 1;                             // [Units: cells] footprint width
    int32_t sizeY = 1;                             // [Units: cells] footprint height

    UIGridInventory* grid() const;  // the grid of its cell, or none
    bool isInWeaponSlot() const;    // its cell is a weapon slot
    void refreshText();             // the three lines; links the item back to this tile
    void setSprite(host::Sprite* sprite);
    // Stretches the tile over its cell and sizeX-1 cells to the left and sizeY-1 above, or centres
    // it on the weapon slot.
    void setOffsetsMinMax();

    ItemType getType() const;  // None without an item
    bool hasType(const std::vector<ItemType>& kinds) const;
    bool isWeapon() const;  // the kind's name begins "WP"
    bool isAmmo() const;
    bool isGrenade() const;
    bool isEmptyAmmoBox() const;
    bool isEmptyGrenade() const;
    bool isEmptyAndShouldBeRemoved() const;        // not a weapon, and its count is 0
    int tryToTakeAmmo(ItemType kind, int wanted);  // this tile's share of taking

    // Pointer handlers: down lifts the tile above every panel, drag moves it, up drops it.
    void onDrag(host::PointerEventData& e) override;
    void onPointerUp(host::PointerEventData& e) override;
    void onPointerDown(host::PointerEventData& e) override;
    void onPointerClick(host::PointerEventData& e) override;

    void awake() override;
    static void describe(host::TypeBuilder<UIGridObject>& t);

private:
    void drop(host::PointerEventData& e);
    bool m_lifted = false;  // a child of the canvas since the last press
};
