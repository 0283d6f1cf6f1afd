// One item tile of an inventory grid: a footprint of cells with its bottom-right cell in `insideSlot`.
#pragma once

#include "host/core/Object.h"

class UIGridInventory;
class UIGridSlot;
class ViewWeapon;

class UIGridObject : public host::Component {
    HOST_COMPONENT(UIGridObject, host::Component)
public:
    host::Ref<UIGridSlot> insideSlot;  // weak: the tile's cell (bottom-right of its footprint)
    host::Ref<ViewWeapon> weapon;      // weak: the item the tile stands for
    int32_t sizeX = 1;                 // [Units: cells] footprint width
    int32_t sizeY = 1;                 // [Units: cells] footprint height

    UIGridInventory* grid() const;  // the grid of its cell, or none
    bool isInWeaponSlot() const;    // its cell is a weapon slot
    void refreshText();             // links the item back to this tile
    void setLayout() {}             // placement on screen comes with the tile view

    static void describe(host::TypeBuilder<UIGridObject>& t);
};
