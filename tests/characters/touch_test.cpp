// The touch controls: stick outputs by finger position, the floating move stick, and the shoot
// stick's down, held and up messages from the controller's physics step; and the touch module
// played with the mouse as finger 0: the look stick's knob and view turn by drag distance, the
// shoot stick's fire and aim, and every on-screen button.
#include <algorithm>
#include <cmath>

#include "BuildFixture.h"
#include "PlayerFixture.h"
#include "RecordingPlayer.h"
#include "characters/DualJoystickTouchContoller.h"
#include "characters/Joysticks.h"
#include "characters/SmartButton.h"
#include "characters/TouchInputCanvas.h"
#include "foundation/GameMode_Base.h"
#include "host/anim/Animation.h"
#include "host/anim/AnimationClip.h"
#include "host/core/App.h"
#include "host/ui/Canvas.h"
#include "host/ui/EventSystem.h"

using host::Vector2;
using host::Vector3;

namespace {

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
    TouchInputCanvas::showTouchInput();  // what continuing from the pause menu calls
    EXPECT_FALSE(TouchInputCanvas::Singleton->sceneObject().activeInHierarchy());
}

}  // namespace

namespace {

using host::Input;

// The touch module on a 1280 x 720 screen in phone mode with the mouse as finger 0, and a player
// that turns its view from the sticks and writes its button messages down.
struct MouseFinger : PlayerWorld {
    RecordingPlayer* rec = nullptr;

    MouseFinger() {
        host::App::setPhone(true);
        box("Ground", {0, -0.5f, 0}, {40, 1, 40});
        loadModule("Module_TouchInput");
        makePlayer<RecordingPlayer>({0, 0, 0});
        rec = static_cast<RecordingPlayer*>(player);
        frames(2);
        rec->got.clear();
    }
    ~MouseFinger() override {
        host::App::setPhone(false);
        Input::reset();
    }
    static RightJoystick& look() { return *DualJoystickTouchContoller::rightJoystick; }
    static RightJoystick& shoot() { return *DualJoystickTouchContoller::rightJoystickShoot; }
    static Vector2 knob(JoystickWidget& s) {
        return host::RectTransform::of(s.joystickKnobImage->sceneObject()).anchoredPosition();
    }
    void press(Vector2 p) {
        Input::injectMouseMove(p);
        Input::injectMouseButton(0, true);
        frames(1);
    }
    void dragTo(Vector2 p) {
        Input::injectMouseMove(p);
        frames(1);
    }
    void release() {
        Input::injectMouseButton(0, false);
        frames(1);
    }
    // Degrees a frame the view turns (yaw, pitch) over n frames with the finger held still.
    Vector2 turnPerFrame(int n = 10) {
        const float yaw = player->camYaw, pitch = player->camPitch;
        frames(n);
        return {(player->camYaw - yaw) / float(n), (player->camPitch - pitch) / float(n)};
    }
};

// Default sensitivity: 3.5 degrees a frame at full tilt. The look stick is 220 px wide, so a
// drag of d px tilts it 2d / 220 and moves its knob d / 2 px.
TEST_F(MouseFinger, TheLookStickComesUnderTheFingerAndTurnsTheViewByItsDrag) {
    struct Case {
        const char* name;
        Vector2 at, drag;
        Vector2 knob, turn;  // [Units: px], [Units: degrees a frame] (yaw, pitch)
    } cases[] = {
        {"a tap in the open", {1000, 520}, {0, 0}, {0, 0}, {0, 0}},
        {"a tap by the middle of the screen", {660, 400}, {0, 0}, {0, 0}, {0, 0}},
        {"a tap by the bottom edge", {1000, 30}, {0, 0}, {0, 0}, {0, 0}},
        {"a small drag (under the drag threshold of menus)", {1000, 520}, {6, 0}, {3, 0}, {3.5f * 12 / 220, 0}},
        {"halfway to the right", {1000, 520}, {55, 0}, {27.5f, 0}, {1.75f, 0}},
        {"halfway up", {1000, 520}, {0, 55}, {0, 27.5f}, {0, -1.75f}},
        {"halfway left and down", {1000, 520}, {-55, -55}, {-27.5f, -27.5f}, {-1.75f, 1.75f}},
        {"to the edge", {1000, 520}, {110, 0}, {55, 0}, {3.5f, 0}},
        {"past the edge (the stick follows)", {1000, 520}, {200, 0}, {55, 0}, {3.5f, 0}},
    };
    for (const Case& c : cases) {
        player->camPitch = 0;
        press(c.at);
        ASSERT_TRUE(look().bNowPressed) << c.name;
        EXPECT_TRUE(look().getComponent<host::Image>()->enabled()) << c.name;
        if (c.drag != Vector2{0, 0}) dragTo(c.at + c.drag);
        Vector2 k = knob(look()), t = turnPerFrame();
        EXPECT_NEAR(k.x, c.knob.x, 0.01f) << c.name;
        EXPECT_NEAR(k.y, c.knob.y, 0.01f) << c.name;
        EXPECT_NEAR(t.x, c.turn.x, 0.005f) << c.name;
        EXPECT_NEAR(t.y, c.turn.y, 0.005f) << c.name;
        release();
        EXPECT_EQ(knob(look()), (Vector2{0, 0})) << c.name;
        EXPECT_FALSE(look().getComponent<host::Image>()->enabled()) << c.name;
        EXPECT_EQ(turnPerFrame(2), (Vector2{0, 0})) << c.name;
    }
    EXPECT_TRUE(rec->got.empty());
}

TEST_F(MouseFinger, TheShootStickFiresEveryPhysicsStepAndAimsByItsDragWithoutJumps) {
    const Vector2 c = centreOf(shoot().sceneObject());
    ASSERT_EQ(host::EventSystem::raycastTop(c)->getComponentInParent<RightJoystick>(), &shoot());
    press(c);
    EXPECT_EQ(turnPerFrame(2), (Vector2{0, 0})) << "a press at the centre turns nothing";
    EXPECT_FALSE(look().bNowPressed) << "the shoot stick keeps the finger";
    // Dragged straight up in steps of 10 px: the 150 px stick tilts 10 / 75 a step, and the view
    // only pitches, by 3.5 degrees a frame at full tilt.
    for (int i = 1; i <= 6; ++i) {
        dragTo(c + Vector2{0, 10.0f * float(i)});
        Vector2 t = turnPerFrame(1);
        EXPECT_EQ(t.x, 0.0f) << i;
        EXPECT_NEAR(t.y, -3.5f * 10.0f * float(i) / 75.0f, 0.005f) << i;
    }
    release();
    // One down, then a held message in every physics step (one a frame here), and one up.
    ASSERT_GE(rec->got.size(), 4u);
    EXPECT_EQ(rec->got.front(), "down Attack");
    EXPECT_EQ(rec->got.back(), "up Attack");
    EXPECT_EQ(std::count(rec->got.begin(), rec->got.end(), "held Attack"), 1 + 2 + 6 * 2);
}

TEST_F(MouseFinger, EveryOnScreenButtonSendsItsActionAndNoControlCoversAnother) {
    std::vector<SmartButton*> buttons = TouchInputCanvas::Singleton->sceneObject().getComponentsInChildren<SmartButton>(true);
    ASSERT_EQ(buttons.size(), 18u);
    // Shown all at once, as if every one fitted the moment, none covers another.
    for (SmartButton* b : buttons) b->sceneObject().setActive(true);
    for (SmartButton* b : buttons) {
        host::SceneObject* hit = host::EventSystem::raycastTop(centreOf(b->sceneObject()));
        EXPECT_EQ(hit ? hit->getComponentInParent<SmartButton>() : nullptr, b) << b->sceneObject().name() << " is covered";
    }
    // The sticks at their places too (a touch elsewhere on their half moves them).
    for (JoystickWidget* s : {static_cast<JoystickWidget*>(DualJoystickTouchContoller::leftJoystick.get()),
                              static_cast<JoystickWidget*>(&shoot())}) {
        host::SceneObject* hit = host::EventSystem::raycastTop(centreOf(s->sceneObject()));
        EXPECT_EQ(hit ? hit->getComponentInParent<JoystickWidget>() : nullptr, s) << s->sceneObject().name();
    }
    for (SmartButton* b : buttons) {
        const std::string a = host::enumName(b->action);
        b->sceneObject().setActive(true);
        rec->got.clear();
        // Use and carry hide again at once with nothing to use: hidden, they let go.
        press(centreOf(b->sceneObject()));
        release();
        ASSERT_FALSE(rec->got.empty()) << a;
        EXPECT_EQ(rec->got.front(), "down " + a);
        EXPECT_EQ(rec->got.back(), "up " + a);
        EXPECT_EQ(std::count(rec->got.begin(), rec->got.end(), "up " + a), 1) << a;
        for (const std::string& g : rec->got) EXPECT_NE(g.find(a), std::string::npos) << a << ": " << g;
    }
}

// The shoot stick is the fire button of items put on the ground (the sleeping bag among them).
struct PhonePlacing : BuildWorld {
    PhonePlacing() {
        host::App::setPhone(true);
        // Straight in: the fixture's ground is not walkable, which the module load would warn of.
        EXPECT_TRUE(world.loadSceneNow("Module_TouchInput", host::LoadSceneMode::Additive));
        frames(2);
    }
    ~PhonePlacing() override {
        host::App::setPhone(false);
        Input::reset();
    }
    void tapShootStick() {
        Input::injectMouseMove(centreOf(DualJoystickTouchContoller::rightJoystickShoot->sceneObject()));
        Input::injectMouseButton(0, true);
        frames(3);
        Input::injectMouseButton(0, false);
        frames(1);
    }
};

TEST_F(PhonePlacing, TheShootStickPutsAnItemDownOneAPress) {
    ViewWeapon* traps = holdPlaceOnGroundItems(ItemType::Glass_Shards, 3);
    aimAt({0.4f, 0, 2.0f});
    ASSERT_TRUE(player->bPlaceOnGroundOkPos);
    tapShootStick();
    EXPECT_EQ(traps->curClipSize, 2) << "one put down for the one press";
}

// With the hammer's green preview showing, a press on the shoot stick swings and the swing builds.
TEST_F(PhonePlacing, TheShootStickBuildsThePreviewedPart) {
    // The hands' axe clips, so the hammer swings.
    auto& anim = player->sceneObject().addComponent<host::Animation>();
    for (const char* n : {"Axe_Start", "Axe_Idle", "Axe_Show", "Axe_Primary", "Axe_Secondary"})
        anim.addClip(host::AnimationClip::create(n, 0.5f), n);
    player->an = &anim;
    takeHammer();
    giveWood(9);
    aimAt({0, 0, 2.2f});
    ASSERT_TRUE(player->bPlaceOnGroundOkPos);
    Buildable* first = preview();
    ASSERT_NE(first, nullptr);
    frames(30);  // the hammer out and ready
    ASSERT_EQ(player->wpState, WeaponState::Idle);
    tapShootStick();
    frames(90);  // the swing's impact places it
    EXPECT_EQ(woodHeld(), 5) << "the wall's four pieces of wood paid";
    EXPECT_TRUE(allCollidersOn(first->sceneObject())) << "the previewed wall stands";
    EXPECT_NE(preview(), first);
}

}  // namespace
