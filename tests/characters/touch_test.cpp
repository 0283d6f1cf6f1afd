// The touch controls: stick outputs by finger position, the floating move stick, and the shoot
// stick's down, held and up messages from the controller's physics step.
#include <cmath>

#include "PlayerFixture.h"
#include "characters/DualJoystickTouchContoller.h"
#include "characters/Joysticks.h"
#include "characters/SmartButton.h"
#include "characters/TouchInputCanvas.h"
#include "foundation/GameMode_Base.h"
#include "host/core/App.h"
#include "host/ui/Canvas.h"

using host::Vector2;
using host::Vector3;

namespace {

// The player with its button messages written down.
class RecordingPlayer : public TestVMAnim {
    HOST_COMPONENT(RecordingPlayer, TestVMAnim)
public:
    std::vector<std::string> got;
    void onKeyDown(ButtonAction a) override { got.push_back("down " + host::enumName(a)); }
    void onKeyHeld(ButtonAction a) override { got.push_back("held " + host::enumName(a)); }
    void onKeyUp(ButtonAction a) override { got.push_back("up " + host::enumName(a)); }
};

struct TouchTest : PlayerWorld {
    host::SceneObject* canvas = nullptr;
    DualJoystickTouchContoller* touch = nullptr;
    LeftJoystick* left = nullptr;
    RightJoystick* look = nullptr;
    RightJoystick* shoot = nullptr;
    RecordingPlayer* rec = nullptr;

    TouchTest() {
        world.createObject("Mode")->addComponent<GameMode_Base>();
        canvas = world.createObject("TouchCanvas");
        canvas->addComponent<host::Canvas>();
        left = &stick<LeftJoystick>("MoveStick", {300, 50});      // its bottom-right corner
        look = &stick<RightJoystick>("LookStick", {1000, 50});
        shoot = &stick<RightJoystick>("ShootStick", {1250, 50});
        host::SceneObject* c = world.createObject("Controller");
        c->transform().setParent(&canvas->transform(), false);
        touch = &c->addComponent<DualJoystickTouchContoller>();
        touch->leftJoystickBackgroundImage = left->getComponent<host::Image>();
        touch->rightJoystickBackgroundImage = look->getComponent<host::Image>();
        touch->rightJoystickBackgroundImageShoot = shoot->getComponent<host::Image>();
        host::SceneObject* hands = world.createObject("Hands");
        rec = &hands->addComponent<RecordingPlayer>();
        frames(1);
    }
    ~TouchTest() override {
        host::App::setPhone(false);
        host::Input::reset();
    }

    // A 200 x 200 stick whose background's bottom-right corner is at `corner` on the screen.
    template <typename S>
    S& stick(const char* name, Vector2 corner) {
        host::SceneObject* bg = world.createObject(name);
        bg->transform().setParent(&canvas->transform(), false);
        host::RectTransform& rt = host::RectTransform::of(*bg);
        rt.setAnchorMin({0, 0});
        rt.setAnchorMax({0, 0});
        rt.setPivot({1, 0});
        rt.setAnchoredPosition(corner);
        rt.setSizeDelta({200, 200});
        bg->addComponent<host::Image>();
        host::SceneObject* knob = world.createObject(std::string(name) + "Knob");
        knob->transform().setParent(&bg->transform(), false);
        host::RectTransform::of(*knob).setSizeDelta({60, 60});
        knob->addComponent<host::Image>();
        return bg->addComponent<S>();
    }

    static host::PointerEventData at(Vector2 p, Vector2 delta = {}) {
        host::PointerEventData e;
        e.pointerId = 0;
        e.position = p;
        e.delta = delta;
        return e;
    }
    Vector2 corner(JoystickWidget& s) const {  // the background's bottom-right corner now
        host::Canvas::forceUpdateCanvases();
        auto c = host::RectTransform::of(s.sceneObject()).worldCorners();
        return {c[3].x, c[3].y};
    }
};

TEST_F(TouchTest, StickOutputFollowsTheFingerAndIsLimitedToLengthOne) {
    Vector2 c = corner(*left);  // the stick spans c.x - 200 .. c.x and c.y .. c.y + 200
    struct Case {
        const char* name;
        Vector2 finger;
        Vector3 want;
    } cases[] = {{"centre", {c.x - 100, c.y + 100}, {0, 0, 0}},
                 {"right edge", {c.x, c.y + 100}, {1, 0, 0}},
                 {"halfway up", {c.x - 100, c.y + 150}, {0, 0.5f, 0}},
                 {"top-left corner", {c.x - 200, c.y + 200}, {-std::sqrt(0.5f), std::sqrt(0.5f), 0}}};
    for (const Case& k : cases) {
        left->joystickStaysInFixedPosition = true;
        host::PointerEventData e = at(k.finger);
        left->onPointerDown(e);
        Vector3 got = DualJoystickTouchContoller::getLeftInput();
        EXPECT_NEAR(got.x, k.want.x, 1e-3) << k.name;
        EXPECT_NEAR(got.y, k.want.y, 1e-3) << k.name;
        EXPECT_LE(got.magnitude(), 1.0f + 1e-5) << k.name;
    }
    host::PointerEventData up = at({0, 0});
    left->onPointerUp(up);
    EXPECT_EQ(DualJoystickTouchContoller::getLeftInput(), Vector3::zero());
    EXPECT_NEAR(left->unNormalizedInput.x, -1, 1e-3);  // kept after the release

    // Dragged far to the right, the free stick follows but never past the middle of the screen.
    left->joystickStaysInFixedPosition = false;
    for (int i = 0; i < 10; ++i) {
        host::PointerEventData e = at({c.x + 100.0f * float(i + 1), c.y + 100}, {100, 0});
        left->onDrag(e);
    }
    EXPECT_LE(corner(*left).x, 640.0f + 0.01f);
    EXPECT_GT(corner(*left).x, c.x);
}

TEST_F(TouchTest, LookStickWinsOverTheShootStick) {
    Vector2 l = corner(*look), s = corner(*shoot);
    host::PointerEventData e1 = at({s.x, s.y + 100});
    shoot->onPointerDown(e1);
    EXPECT_NEAR(DualJoystickTouchContoller::getRightInput().x, 1, 1e-3);
    host::PointerEventData e2 = at({l.x - 200, l.y + 100});
    look->onPointerDown(e2);
    EXPECT_NEAR(DualJoystickTouchContoller::getRightInput().x, -1, 1e-3);
}

TEST_F(TouchTest, ShootStickSendsDownHeldEveryPhysicsStepAndUp) {
    rec->got.clear();
    Vector2 s = corner(*shoot);
    host::PointerEventData e = at({s.x - 100, s.y + 100});
    shoot->onPointerDown(e);
    world.step(0.02f);   // one physics step: down and held together
    world.step(0.02f);
    world.step(0.01f);  // a frame without a physics step sends nothing
    world.step(0.01f);  // completes the third step
    shoot->onPointerUp(e);
    world.step(0.02f);
    world.step(0.02f);
    EXPECT_EQ(rec->got, (std::vector<std::string>{"down Attack", "held Attack", "held Attack", "held Attack",
                                                   "up Attack"}));
}

TEST_F(TouchTest, AFingerOnTheLeftHalfPlacesTheMoveStickUnderItAndLiftingHidesIt) {
    host::App::setPhone(true);
    host::Input::injectTouch(3, host::TouchPhase::Began, {200, 300});
    world.step(0.02f);
    EXPECT_EQ(touch->leftSideFingerID, 3);
    Vector2 c = corner(*left);
    EXPECT_NEAR(c.x - 100, 200, 0.5f);  // the stick's centre under the finger
    EXPECT_NEAR(c.y + 100, 300, 0.5f);
    EXPECT_TRUE(left->getComponent<host::Image>()->enabled());
    host::Input::injectTouch(3, host::TouchPhase::Ended, {200, 300});
    world.step(0.02f);
    EXPECT_FALSE(left->getComponent<host::Image>()->enabled());
}

}  // namespace

namespace {

struct TouchModule : ScreenFixture {
    ~TouchModule() override { host::App::setPhone(false); }
};

TEST_F(TouchModule, TheTouchModuleShowsItsSticksOnPhonesOnly) {
    host::App::setPhone(true);
    loadModule("Module_TouchInput");
    world.step(0.02f);
    ASSERT_NE(TouchInputCanvas::Singleton.get(), nullptr);
    EXPECT_TRUE(TouchInputCanvas::Singleton->sceneObject().activeInHierarchy());
    EXPECT_NE(DualJoystickTouchContoller::leftJoystick.get(), nullptr);
    EXPECT_NE(DualJoystickTouchContoller::rightJoystick.get(), nullptr);
    EXPECT_NE(DualJoystickTouchContoller::rightJoystickShoot.get(), nullptr);
    ASSERT_NE(DualJoystickTouchContoller::Singleton->btJump.get(), nullptr);
    EXPECT_EQ(DualJoystickTouchContoller::Singleton->btJump->action, ButtonAction::Jump);
    EXPECT_FALSE(TouchInputCanvas::Singleton->bt_use->sceneObject().activeSelf());  // nothing to use yet
}

TEST_F(TouchModule, OnTheDesktopTheTouchCanvasStaysHidden) {
    loadModule("Module_TouchInput");
    world.step(0.02f);
    ASSERT_NE(TouchInputCanvas::Singleton.get(), nullptr);
    EXPECT_FALSE(TouchInputCanvas::Singleton->sceneObject().activeInHierarchy());
}

}  // namespace
