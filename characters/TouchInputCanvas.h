// The canvas of on-screen buttons for phones. So far only what the inventory drives: the heal and
// eat buttons with their counters, and showing the whole canvas.
#pragma once

#include "characters/SmartButton.h"
#include "host/core/Object.h"
#include "host/ui/Graphic.h"

class TouchInputCanvas : public host::Component {
    HOST_COMPONENT(TouchInputCanvas, host::Component)
public:
    static host::Ref<TouchInputCanvas> Singleton;  // set when created; none without touch controls

    host::Ref<SmartButton> bt_heal;              // weak
    host::Ref<SmartButton> bt_eat;               // weak
    host::Ref<host::Text> txt_eatables_amount;   // weak: counter on the eat button
    host::Ref<host::Text> txt_healables_amount;  // weak: counter on the heal button

    void setHealButtonVisible(bool v);  // nothing without the button
    void setEatButtonVisible(bool v);
    void setEatablesCount(int32_t i);  // the counter shows i; nothing without the text
    void setHealablesCount(int32_t i);
    static void showTouchInput();  // nothing when no canvas exists

    void awake() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<TouchInputCanvas>& t);
};
