// Keyboard and mouse on a desktop: keys and mouse buttons send the on-screen buttons' actions to
// the player, down when pressed, held in every frame while held and up when released, through the
// same input gate as the buttons. Escape closes the open screen the way its close button does, and
// pauses when none is open. The wheel picks the next or previous item, and zooms while a scope is up.
// In phone mode the mouse is a finger, so only the keys send actions.
#pragma once

#include <array>
#include <vector>

#include "characters/ButtonAction.h"
#include "host/core/Object.h"
#include "host/ui/Input.h"

class TestVMAnim;

class DesktopInput : public host::Component {
    HOST_COMPONENT(DesktopInput, host::Component)
public:
    // What sends an action: a key, or a mouse button (0 left, 1 right) when key is None.
    struct Binding {
        ButtonAction action = ButtonAction::None;
        host::KeyCode key = host::KeyCode::None;
        int mouseButton = -1;
    };
    static const std::vector<Binding>& bindings();  // the table the README lists
    static constexpr float kWheelZoomSeconds =
        0.25f;  // one wheel notch holds a zoom button this long [Units: s]

    // The topmost open screen closed as its close button does; false when none is open or the
    // open one closes only by an answer (a question box).
    static bool closeOpenScreen();

    void update() override;
    void onDisable() override;  // presses in progress end with their up
    static void describe(host::TypeBuilder<DesktopInput>&) {}

private:
    void release(TestVMAnim* player);
    std::vector<bool> m_down;  // per binding: pressed while the game had the input
    float m_wheel = 0;         // wheel movement not yet a whole notch
    float m_zoomLeft = 0;      // [Units: s] of the zoom button a notch still holds
    ButtonAction m_zoom = ButtonAction::None;
};
