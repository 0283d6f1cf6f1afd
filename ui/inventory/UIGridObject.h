// One item tile of an inventory grid: a footprint of cells with its bottom-right cell in `insideSlot`.
#pragma once

#include "host/core/Object.h"
#include "host/ui/Graphic.h"
#include "host/ui/RectTransform.h"
#include "host/ui/Sprite.h"

class UIGridInventory;
class UIGridSlot;
class ViewWeapon;

class UIGridObject : public host::Component {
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
    void refreshText();             // links the item back to this tile
    void setSprite(host::Sprite* sprite);
    // Stretches the tile over its cell and sizeX-1 cells to the left and sizeY-1 above, or centres
    // it on the weapon slot.
    void setOffsetsMinMax();

    void awake() override;
    static void describe(host::TypeBuilder<UIGridObject>& t);
};
