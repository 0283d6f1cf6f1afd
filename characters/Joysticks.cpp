/*
 * Turns pointer events on a background image into a direction vector that others poll. start must
 * find both images and re-anchor the background first, because the arithmetic in onDrag relies on
 * the pivot set there. A press is handled as a drag of no distance, each drag recomputes the
 * output from the finger's place, and release sets it back to zero.
 */
#include "characters/Joysticks.h"

#include <algorithm>

#include "host/core/Log.h"
#include "host/core/Screen.h"

HOST_REGISTER(JoystickWidget)
HOST_REGISTER(LeftJoystick)
HOST_REGISTER(RightJoystick)

using host::Vector2;
using host::Vector3;

void JoystickWidget::describeFields(host::TypeBuilder<JoystickWidget>& t) {
    t.field("joystickStaysInFixedPosition", &JoystickWidget::joystickStaysInFixedPosition)
        .field("joystickHandleDistance", &JoystickWidget::joystickHandleDistance)
        .field("bgImage", &JoystickWidget::bgImage)
        .field("joystickKnobImage", &JoystickWidget::joystickKnobImage)
        .field("inputVector", &JoystickWidget::inputVector)
        .field("unNormalizedInput", &JoystickWidget::unNormalizedInput)
        .field("bgImageStartPosition", &JoystickWidget::bgImageStartPosition);
}

void JoystickWidget::start() {
    bgImage = getComponent<host::Image>();
    if (!bgImage) host::Log::error("There is no joystick image attached to this script.");
    if (host::Transform* knob = transform().child(0)) joystickKnobImage = knob->sceneObject().getComponent<host::Image>();
    if (!joystickKnobImage) host::Log::error("There is no joystick handle image attached to this script.");
    if (!bgImage || !joystickKnobImage) return;
    host::RectTransform& rt = host::RectTransform::of(sceneObject());
    fourCornersArray = rt.worldCorners();
    // Recorded before the pivot and anchors change, since those changes would move what is
    // measured here.
    bgImageStartPosition = {fourCornersArray[3].x, fourCornersArray[3].y};
    rt.setPivot({1, 0});
    Vector2 anchor = isRightSide() ? Vector2{1, 0} : Vector2{0, 0};
    rt.setAnchorMin(anchor);
    rt.setAnchorMax(anchor);
    // With the pivot now on the bottom-right corner, writing the recorded corner as the position
    // puts the image back where it stood.
    transform().setPosition({bgImageStartPosition.x, bgImageStartPosition.y, 0});
}

void JoystickWidget::onPointerDown(host::PointerEventData& e) {
    e.useDragThreshold = false;  // the knob follows the finger from the first pixel
    onDrag(e);
}

void JoystickWidget::onDrag(host::PointerEventData& e) {
    if (!bgImage) return;
    host::RectTransform& rt = host::RectTransform::of(sceneObject());
    Vector2 size = rt.rect().size();
    if (size.x == 0 || size.y == 0) return;  // a zero-sized background would divide by zero
    Vector2 local;
    // When the point can't be converted, the previous output and knob position stay.
    if (!rt.screenPointToLocal(e.position - fingerOffset, local, nullptr)) return;
    float u = local.x / size.x, w = local.y / size.y;
    // Measured from the bottom-right pivot, x runs from -width to 0 and y from 0 to height, hence
    // the different signs. On a 200 by 200 background, local (-50, 150) gives u = -0.25 and w =
    // 0.75, so the output is (0.5, 0.5).
    inputVector = {2 * u + 1, 2 * w - 1, 0};
    unNormalizedInput = inputVector;
    if (inputVector.magnitude() > 1.0f) inputVector = inputVector.normalized();
    if (host::Image* knob = joystickKnobImage.get()) {
        // A distance of 0 counts as 1 to avoid dividing by zero. With 4 and a width of 200, full
        // deflection moves the knob 50 from the centre.
        float d = joystickHandleDistance != 0 ? float(joystickHandleDistance) : 1.0f;
        host::RectTransform::of(knob->sceneObject()).setAnchoredPosition({inputVector.x * size.x / d, inputVector.y * size.y / d});
    }
    // The raw vector is longer than the output just when it was cut down to length 1.
    if (!joystickStaysInFixedPosition && unNormalizedInput.magnitude() > inputVector.magnitude()) {
        // The finger left the circle: the stick follows it within its half of the screen.
        std::array<Vector3, 4> c = rt.worldCorners();
        float width = c[3].x - c[0].x, height = c[1].y - c[0].y;
        float half = float(host::Screen::width() / 2);
        // The position is the right edge, so the lower limit includes the image's width. On a
        // screen 1000 wide with an image of 200, the left stick's x stays in 200 to 500 and the
        // right one's in 700 to 1000.
        float lo = isRightSide() ? half + width : width;
        float hi = isRightSide() ? float(host::Screen::width()) : half;
        Vector3 p = transform().position() + Vector3{e.delta.x, e.delta.y, 0};
        // std::clamp is undefined when the low limit exceeds the high one, which a background
        // wider than its half would cause; std::max rules that out.
        p.x = std::clamp(p.x, lo, std::max(lo, hi));
        p.y = std::clamp(p.y, 0.0f, std::max(0.0f, float(host::Screen::height()) - height));
        transform().setPosition(p);
    }
}

void JoystickWidget::onPointerUp(host::PointerEventData&) {
    // The background itself stays where the drag left it; just the knob returns to the centre.
    inputVector = Vector3::zero();
    fingerOffset = Vector2::zero();
    if (host::Image* knob = joystickKnobImage.get())
        host::RectTransform::of(knob->sceneObject()).setAnchoredPosition({0, 0});
}

void RightJoystick::onPointerDown(host::PointerEventData& e) {
    bNowPressed = true;
    JoystickWidget::onPointerDown(e);
}

void RightJoystick::onPointerUp(host::PointerEventData& e) {
    bNowPressed = false;
    JoystickWidget::onPointerUp(e);
}
