// One cell of an inventory grid, and the grid's separate weapon slot that holds one cell of its own.
#pragma once

#include <string>

#include "host/core/Object.h"
#include "host/math/Math.h"

class UIGridInventory;
class UIGridObject;

class UIGridSlot : public host::Component {
    HOST_COMPONENT(UIGridSlot, host::Component)
public:
    bool isWeaponSlot = false;
    std::string txtDebug;                      // cleared at start
    int32_t gridX = 0;                         // column, from the left
    int32_t gridY = 0;                         // row, downwards from the top
    host::Ref<UIGridInventory> myInv;          // weak: the owning grid
    host::Color color = host::Color::white();  // the cell image's colour: white free, gray covered

    void setColor(host::Color c) { color = c; }
    void refreshDebugText() { txtDebug.clear(); }
    UIGridObject* findGridObjectInside() const;  // first tile among the cell's descendants

    static void describe(host::TypeBuilder<UIGridSlot>& t);
};

class UIGridCurrentWeaponSlot : public host::Component {
    HOST_COMPONENT(UIGridCurrentWeaponSlot, host::Component)
public:
    host::Ref<UIGridInventory> myInv;  // weak: the owning grid
    host::Ref<UIGridSlot> slot;        // weak: its one cell

    void awake() override;  // marks the cell as the weapon slot of myInv

    static void describe(host::TypeBuilder<UIGridCurrentWeaponSlot>& t);
};
