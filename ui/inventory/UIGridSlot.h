// One cell of an inventory grid, and the grid's separate weapon slot that holds one cell of its own.
#pragma once

#include "host/core/Object.h"
#include "host/ui/Graphic.h"
#include "host/ui/RectTransform.h"

class UIGridInventory;
class UIGridObject;

class UIGridSlot : public host::Component {
    HOST_COMPONENT(UIGridSlot, host::Component)
public:
    bool isWeaponSlot = false;
    host::Ref<host::Text> txtDebug;      // weak: cleared at start
    int32_t gridX = 0;                   // column, from the left
    int32_t gridY = 0;                   // row, downwards from the top
    host::Ref<UIGridInventory> myInv;    // weak: the owning grid
    host::Ref<host::RectTransform> rtt;  // weak: its rectangle, found at creation
    host::Ref<host::Image> img;          // weak: its background, found at creation; white free, gray covered

    void setColor(host::Color c);                // the background's colour; nothing without one
    host::Color color() const;                   // the background's colour; white without one
    void refreshDebugText();                     // empties the debug text
    UIGridObject* findGridObjectInside() const;  // first tile among the cell's descendants

    void awake() override;  // finds its image and rectangle
    static void describe(host::TypeBuilder<UIGridSlot>& t);
};

class UIGridCurrentWeaponSlot : public host::Component {
    HOST_COMPONENT(UIGridCurrentWeaponSlot, host::Component)
public:
    host::Ref<UIGridInventory> myInv;    // weak: the owning grid
    host::Ref<host::RectTransform> rtt;  // weak: its rectangle, taken at creation
    host::Ref<UIGridSlot> slot;          // weak: its one cell

    void awake() override;  // takes its rectangle, marks the cell as the weapon slot of myInv

    static void describe(host::TypeBuilder<UIGridCurrentWeaponSlot>& t);
};
