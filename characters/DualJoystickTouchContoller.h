// The touch-stick controller: finds the move stick, the look stick and the shoot stick, places a
// free-floating stick under a finger that touches its half of the screen, hides it again when the
// finger lifts, turns the shoot stick into attack messages for the player, and answers the sticks'
// outputs to the player's input.
#pragma once

#include "characters/Joysticks.h"
#include "host/core/Object.h"
#include "host/ui/Graphic.h"
#include "host/ui/Input.h"

class SmartButton;

class DualJoystickTouchContoller : public host::Component {
    HOST_COMPONENT(DualJoystickTouchContoller, host::Component)
public:
    static inline host::Ref<DualJoystickTouchContoller> Singleton;
    static inline host::Ref<LeftJoystick> leftJoystick;         // weak: the move stick
    static inline host::Ref<RightJoystick> rightJoystick;       // weak: the look stick
    static inline host::Ref<RightJoystick> rightJoystickShoot;  // weak: the shoot stick

    host::Ref<SmartButton> btJump;  // weak: its bDown is the jump input on phones
    host::Ref<host::Image> leftJoystickBackgroundImage;        // weak
    host::Ref<host::Image> rightJoystickBackgroundImage;       // weak
    host::Ref<host::Image> rightJoystickBackgroundImageShoot;  // weak
    bool leftJoystickAlwaysVisible = false;
    bool rightJoystickAlwaysVisible = false;
    host::Ref<host::Image> leftJoystickHandleImage;        // weak: found at start
    host::Ref<host::Image> rightJoystickHandleImage;       // weak: found at start
    host::Ref<host::Image> rightJoystickHandleImageShoot;  // weak: found at start
    int32_t leftSideFingerID = 0;
    int32_t rightSideFingerID = 0;
    bool bWasPressedShoot = false;

    static host::Vector3 getLeftInput();   // zero without a move stick
    static host::Vector3 getRightInput();  // the look stick while pressed, else the shoot stick's

    void awake() override;
    void start() override;
    void fixedUpdate() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<DualJoystickTouchContoller>& t);

private:
    void placeUnderFinger(JoystickWidget* stick, host::Image* bg, host::Image* knob, const host::Touch& finger, bool right);
};
