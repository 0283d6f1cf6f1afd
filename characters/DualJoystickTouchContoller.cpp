/*
 * Places and shows the touch sticks and turns their state into player input. start() finds the
 * stick scripts and knob images through the background images. fixedUpdate() first compares the
 * shoot stick's pressed state with that of the last step and calls the player's attack handlers,
 * then goes through the current touches: a new one is assigned to a screen half and handed to
 * placeUnderFinger(), and one that ends puts its side's images back to their resting visibility.
 * The stick references are static, so getLeftInput() and getRightInput() need no instance; they
 * return zero until start() has filled them.
 */
#include "characters/DualJoystickTouchContoller.h"

#include <algorithm>

#include "characters/SmartButton.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Input.h"
#include "ui/common/UIScaler.h"

HOST_REGISTER(DualJoystickTouchContoller)

using host::Vector2;
using host::Vector3;

namespace {

void setShown(host::Image* img, bool on) {
    if (img) img->setEnabled(on);
}

// The knob has to be the first child of its background, since no other child is looked at. A null
// result is logged by start() and skipped by setShown().
host::Image* firstChildImage(host::Image* bg) {
    host::Transform* child = bg ? bg->transform().child(0) : nullptr;
    return child ? child->sceneObject().getComponent<host::Image>() : nullptr;
}

}  // namespace

void DualJoystickTouchContoller::awake() {
    Singleton = this;
    UIScaler::applyUIScale(&sceneObject());
}

// Another instance may have taken the singleton in its own awake(); the check keeps this one from
// clearing that newer reference.
void DualJoystickTouchContoller::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

void DualJoystickTouchContoller::start() {
    host::Image* leftBg = leftJoystickBackgroundImage.get();
    leftJoystick = leftBg ? leftBg->getComponent<LeftJoystick>() : nullptr;
    if (!leftJoystick)
        host::Log::error("There is no LeftJoystick script attached to the Left Joystick game object.");
    else
        setShown(leftBg, leftJoystickAlwaysVisible);

    leftJoystickHandleImage = firstChildImage(leftBg);
    if (!leftJoystickHandleImage)
        host::Log::error("There is no left joystick handle image attached to this script.");
    else
        setShown(leftJoystickHandleImage.get(), leftJoystickAlwaysVisible);

    host::Image* rightBg = rightJoystickBackgroundImage.get();
    rightJoystick = rightBg ? rightBg->getComponent<RightJoystick>() : nullptr;
    if (!rightJoystick)
        host::Log::error("There is no RightJoystick script attached to Right Joystick game object.");
    else
        setShown(rightBg, rightJoystickAlwaysVisible);

    host::Image* shootBg = rightJoystickBackgroundImageShoot.get();
    rightJoystickShoot = shootBg ? shootBg->getComponent<RightJoystick>() : nullptr;
    if (!rightJoystickShoot)
        host::Log::error("There is no RightJoystick script attached to Right Joystick game object.");
    else
        setShown(shootBg, true);

    rightJoystickHandleImage = firstChildImage(rightBg);
    if (!rightJoystickHandleImage)
        host::Log::error("There is no right joystick handle attached to this script.");
    else
        setShown(rightJoystickHandleImage.get(), rightJoystickAlwaysVisible);

    rightJoystickHandleImageShoot = firstChildImage(shootBg);
    if (!rightJoystickHandleImageShoot)
        host::Log::error("There is no right joystick handle attached to this script.");
    else
        setShown(rightJoystickHandleImageShoot.get(), rightJoystickAlwaysVisible);
}

Vector3 DualJoystickTouchContoller::getLeftInput() {
    LeftJoystick* s = leftJoystick.get();
    return s ? s->GetInputDirection() : Vector3::zero();
}

// The look stick wins when both are pressed; the shoot stick's direction counts only while the
// look stick is up.
Vector3 DualJoystickTouchContoller::getRightInput() {
    if (RightJoystick* look = rightJoystick.get(); look && look->bNowPressed) return look->GetInputDirection();
    if (RightJoystick* shoot = rightJoystickShoot.get(); shoot && shoot->bNowPressed) return shoot->GetInputDirection();
    return Vector3::zero();
}

void DualJoystickTouchContoller::placeUnderFinger(JoystickWidget* stick, host::Image* bg, host::Image* knob,
                                                  const host::Touch& finger, bool right) {
    const Vector2 touch = finger.position;
    if (!stick || !bg) return;
    host::RectTransform& rt = host::RectTransform::of(bg->sceneObject());
    std::array<Vector3, 4> c = rt.worldCorners();
    float width = c[3].x - c[0].x, height = c[1].y - c[0].y;
    float half = float(host::Screen::width() / 2);
    Vector3 pos = bg->transform().position();
    if (!stick->joystickStaysInFixedPosition) {
        // pos.x is the stick's right edge, so the lower limit leaves one width of room inside the
        // half. On a 1920 wide screen a 200 wide stick may have pos.x from 200 to 960 on the left
        // and from 1160 to 1920 on the right. A left touch at x 50 wants 150, is clamped to 200,
        // puts the centre at 100 and so gives a fingerOffset of -50.
        float lo = right ? half + width : width;
        float hi = right ? float(host::Screen::width()) : half;
        // The bottom-right pivot puts the stick's centre under the finger.
        pos.x = std::clamp(touch.x + width * 0.5f, lo, std::max(lo, hi));
        // pos.y is the bottom edge, so it stops one height below the top of the screen. The inner
        // max keeps the upper bound from falling under the lower one when the stick is taller than
        // the screen, which std::clamp does not allow; max(lo, hi) does the same for x.
        pos.y = std::clamp(touch.y - height * 0.5f, 0.0f, std::max(0.0f, float(host::Screen::height()) - height));
        bg->transform().setPosition(pos);
        setShown(bg, true);
        setShown(knob, true);
        // Clamped near the middle or an edge, the stick's centre is off the finger: the finger's
        // point still reads as the centre, or a mere touch would turn the view.
        stick->fingerOffset = touch - Vector2{pos.x - width * 0.5f, pos.y + height * 0.5f};
        // The finger went down before the stick came under it, so it pressed nothing: the stick
        // takes it now, or its knob would never follow the drag. A finger already on the stick
        // is read again at the stick's new place.
        if (!host::EventSystem::pressOn(finger.fingerId, &stick->sceneObject())) {
            const host::PointerEventData* p = host::EventSystem::pointer(finger.fingerId);
            if (p && p->pressed && p->pointerPress.get() == &stick->sceneObject()) {
                // The replay goes through a copy with zero delta: no movement is reported twice,
                // and the event system's own data stays unchanged.
                host::PointerEventData again = *p;
                again.delta = Vector2::zero();
                stick->onDrag(again);
            }
        }
    } else if (pos.x - width <= touch.x && touch.x <= pos.x && pos.y <= touch.y && touch.y <= pos.y + height) {
        // A fixed stick is not moved, only shown, and only if the finger lands on it. With the
        // bottom-right pivot it covers pos.x - width to pos.x and pos.y to pos.y + height.
        setShown(bg, true);
        setShown(knob, true);
    }
}

void DualJoystickTouchContoller::fixedUpdate() {
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (RightJoystick* shoot = rightJoystickShoot.get()) {
        // Down and up go out only when the state differs from the stored one; held follows in the
        // same step as down and in later steps until the release.
        if (shoot->bNowPressed != bWasPressedShoot && player) {
            if (shoot->bNowPressed)
                player->onKeyDown(ButtonAction::Attack);
            else
                player->onKeyUp(ButtonAction::Attack);
        }
        if (shoot->bNowPressed && player) player->onKeyHeld(ButtonAction::Attack);
        bWasPressedShoot = shoot->bNowPressed;
    }

    // Integer division: a width of 1921 gives 960. A touch exactly on this line belongs to neither
    // side, as both tests below are strict.
    float half = float(host::Screen::width() / 2);
    for (int i = 0; i < host::Input::touchCount(); ++i) {
        host::Touch t = host::Input::getTouch(i);
        if (t.phase == host::TouchPhase::Began) {
            if (t.position.x < half) {
                // The latest finger to land in a half takes over its stick, so lifting an earlier
                // one no longer hides it.
                leftSideFingerID = t.fingerId;
                placeUnderFinger(leftJoystick.get(), leftJoystickBackgroundImage.get(), leftJoystickHandleImage.get(), t,
                                 false);
            } else if (t.position.x > half) {
                rightSideFingerID = t.fingerId;
                placeUnderFinger(rightJoystick.get(), rightJoystickBackgroundImage.get(),
                                 rightJoystickHandleImage.get(), t, true);
            }
        } else if (t.phase == host::TouchPhase::Ended) {
            if (t.fingerId == leftSideFingerID) {
                setShown(leftJoystickBackgroundImage.get(), leftJoystickAlwaysVisible);
                setShown(leftJoystickHandleImage.get(), leftJoystickAlwaysVisible);
            }
            // Not an else: ids are kept after a lift, so a finger that touched the left half and
            // later the right one can match both.
            if (t.fingerId == rightSideFingerID) {
                setShown(rightJoystickBackgroundImage.get(), rightJoystickAlwaysVisible);
                setShown(rightJoystickHandleImage.get(), rightJoystickAlwaysVisible);
            }
        }
    }
}

void DualJoystickTouchContoller::describe(host::TypeBuilder<DualJoystickTouchContoller>& t) {
    t.field("btJump", &DualJoystickTouchContoller::btJump)
        .field("leftJoystickBackgroundImage", &DualJoystickTouchContoller::leftJoystickBackgroundImage)
        .field("rightJoystickBackgroundImage", &DualJoystickTouchContoller::rightJoystickBackgroundImage)
        .field("rightJoystickBackgroundImageShoot", &DualJoystickTouchContoller::rightJoystickBackgroundImageShoot)
        .field("leftJoystickAlwaysVisible", &DualJoystickTouchContoller::leftJoystickAlwaysVisible)
        .field("rightJoystickAlwaysVisible", &DualJoystickTouchContoller::rightJoystickAlwaysVisible)
        .field("leftJoystickHandleImage", &DualJoystickTouchContoller::leftJoystickHandleImage)
        .field("rightJoystickHandleImage", &DualJoystickTouchContoller::rightJoystickHandleImage)
        .field("rightJoystickHandleImageShoot", &DualJoystickTouchContoller::rightJoystickHandleImageShoot)
        .field("leftSideFingerID", &DualJoystickTouchContoller::leftSideFingerID)
        .field("rightSideFingerID", &DualJoystickTouchContoller::rightSideFingerID)
        .field("bWasPressedShoot", &DualJoystickTouchContoller::bWasPressedShoot);
}
