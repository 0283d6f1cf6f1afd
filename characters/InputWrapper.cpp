/*
 * Samples input on request into static fields, where a value stays until the next fetch overwrites
 * it. Each fetch picks its source by platform, so readers need not know which device it came from.
 */
#include "characters/InputWrapper.h"

#include "characters/DualJoystickTouchContoller.h"
#include "characters/TestVMAnim.h"
#include "host/core/App.h"
#include "host/ui/Input.h"

void InputWrapper::fetchMoveInput() {
    if (!TestVMAnim::isInputEnabled()) {
        // Zero is written, not just left alone, or the last direction would keep the character
        // walking.
        directionVector = host::Vector3::zero();
        return;
    }
    float h = 0, v = 0;
    if (host::App::isPhone()) {
        host::Vector3 left = DualJoystickTouchContoller::getLeftInput();
        h = left.x;
        v = left.y;
    } else {
        h = host::Input::getAxis("Horizontal");
        v = host::Input::getAxis("Vertical");
    }
    // Up on the stick becomes forward: (0.3, 0.8) is stored as (0.3, 0, 0.8).
    directionVector = {h, 0, v};
}

void InputWrapper::fetchLookInput() {
    if (host::App::isPhone()) {
        host::Vector3 right = DualJoystickTouchContoller::getRightInput();
        mx = right.x;
        my = right.y;
    } else {
        mx = host::Input::getAxis("Mouse X");
        my = host::Input::getAxis("Mouse Y");
    }
}
