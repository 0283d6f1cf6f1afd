// The canvas of on-screen buttons for phones. It shows only the buttons that fit the moment: zoom
// while a scope is up, next and previous with an item in hand, rotate while building or carrying,
// use and carry while the crosshair rests on something usable or carryable, heal and eat while the
// inventory holds such items.
#pragma once

#include "characters/SmartButton.h"
#include "host/core/Object.h"
#include "host/ui/Graphic.h"

class TestVMAnim;

class TouchInputCanvas : public host::Component {
    HOST_COMPONENT(TouchInputCanvas, host::Component)
public:
    static host::Ref<TouchInputCanvas> Singleton;  // set when created; none without touch controls

    host::Ref<SmartButton> bt_zoom_plus;         // weak
    host::Ref<SmartButton> bt_zoom_minus;        // weak
    host::Ref<host::Text> txt_zoom_amount;       // weak
    host::Ref<SmartButton> bt_wp_next;           // weak
    host::Ref<SmartButton> bt_wp_prev;           // weak
    host::Ref<SmartButton> bt_heal;              // weak
    host::Ref<SmartButton> bt_use;               // weak
    host::Ref<SmartButton> bt_eat;               // weak
    host::Ref<SmartButton> bt_carry;             // weak
    host::Ref<SmartButton> bt_wpn_show;          // weak
    host::Ref<SmartButton> bt_rotate;            // weak
    host::Ref<host::Text> txt_eatables_amount;   // weak: counter on the eat button
    host::Ref<host::Text> txt_healables_amount;  // weak: counter on the heal button

    void setZoomGuiVisible(bool v);  // the zoom text and both zoom buttons
    void setNextPrevButtonsVisible(bool v);
    void setWeaponShowButtonVisible(bool v);
    void setRotateButtonVisible(bool v);
    void setCarryButtonVisible(bool v);
    void setUseButtonVisible(bool v);
    void setHealButtonVisible(bool v);  // nothing without the button
    void setEatButtonVisible(bool v);
    void setEatablesCount(int32_t i);  // the counter shows i; nothing without the text
    void setHealablesCount(int32_t i);
    // The player's per-frame step: next and previous, weapon-show and rotate by what the player holds.
    void refreshPlayerButtons(const TestVMAnim& player);
    static void showTouchInput();  // nothing when no canvas exists, or on the desktop
    static void hideTouchInput();

    void awake() override;
    void update() override;  // use and carry by what the crosshair finds
    void onDestroy() override;
    static void describe(host::TypeBuilder<TouchInputCanvas>& t);
};
