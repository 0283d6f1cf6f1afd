// The on-screen sticks: LeftJoystick moves, RightJoystick looks (and, as the shoot stick, fires).
// Each sits on its background image with the knob as the first child; the output is the finger's
// place on the background, (0, 0) at the centre and length at most 1. The background pivots on its
// bottom-right corner and follows a finger that leaves its circle, within its half of the screen.
#pragma once

#include <array>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Graphic.h"

class JoystickWidget : public host::Component,
                       public host::PointerDownHandler,
                       public host::DragHandler,
                       public host::PointerUpHandler {
    HOST_COMPONENT(JoystickWidget, host::Component)
public:
    bool joystickStaysInFixedPosition = false;  // scene value: never follows the finger
    int32_t joystickHandleDistance = 4;         // the knob travels the background's size / this
    host::Ref<host::Image> bgImage;             // weak: the object's own image, found at start
    host::Ref<host::Image> joystickKnobImage;   // weak: the image on the first child, found at start
    host::Vector3 inputVector;                  // the output; z always 0
    host::Vector3 unNormalizedInput;            // the output before it is limited to length 1
    std::array<host::Vector3, 4> fourCornersArray{};  // the background's world corners at start
    host::Vector2 bgImageStartPosition;         // its bottom-right corner at start
    // Where the finger went down, from the background's centre, when a floating stick could not be
    // centred under it (near the middle or the edge of the screen): that point reads as the centre,
    // so a tap turns nothing. Zero otherwise; cleared on release. [Units: px]
    host::Vector2 fingerOffset;

    host::Vector3 GetInputDirection() const { return {inputVector.x, inputVector.y, 0}; }

    void start() override;
    void onPointerDown(host::PointerEventData& e) override;
    void onDrag(host::PointerEventData& e) override;
    void onPointerUp(host::PointerEventData& e) override;

protected:
    virtual bool isRightSide() const { return false; }
    static void describeFields(host::TypeBuilder<JoystickWidget>& t);

public:
    static void describe(host::TypeBuilder<JoystickWidget>& t) { describeFields(t); }
};

class LeftJoystick : public JoystickWidget {
    HOST_COMPONENT(LeftJoystick, JoystickWidget)
};

class RightJoystick : public JoystickWidget {
    HOST_COMPONENT(RightJoystick, JoystickWidget)
public:
    bool bNowPressed = false;  // a pointer is down on the stick

    void onPointerDown(host::PointerEventData& e) override;
    void onPointerUp(host::PointerEventData& e) override;
    static void describe(host::TypeBuilder<RightJoystick>& t) { t.field("bNowPressed", &RightJoystick::bNowPressed); }

protected:
    bool isRightSide() const override { return true; }
};
