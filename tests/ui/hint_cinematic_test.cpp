/*
 * Tests the arrow that points at a screen position, the manager that keeps one cinematic camera
 * running, and the passes a player holds for checkpoints. The arrow's canvas is built by hand: its
 * parts are wired while it is off, and switching it on makes the component publish itself and
 * hide. Static entries then reach it through its Singleton. The arrow and camera fixtures clear
 * their Singleton when they end, so that the next test does not meet the old one.
 */
#include <cmath>

#include "ScreenFixture.h"
#include "host/core/Log.h"
#include "ui/common/CinematicManager.h"
#include "ui/dialogue/CheckpointPass.h"
#include "ui/hud/UICanvasHintArrow.h"

using namespace host;

namespace {

// A screen-space canvas with a 100 x 100 arrow centred in it and the label under the arrow.
struct Hint : ScreenFixture {
    SceneObject* canvasObj = nullptr;
    SceneObject* arrowObj = nullptr;
    UICanvasHintArrow* hint = nullptr;

    Hint() {
        canvasObj = world.createObject("CanvasHintArrow");
        // Stays off until the three fields below are wired, because the component takes its
        // transforms from them when it starts.
        canvasObj->setActive(false);
        RectTransform::of(*canvasObj);
        Canvas& canvas = canvasObj->addComponent<Canvas>();
        arrowObj = world.createObject("Arrow");
        arrowObj->transform().setParent(&canvasObj->transform(), false);
        RectTransform::of(*arrowObj);
        Image& arrow = arrowObj->addComponent<Image>();
        SceneObject* label = world.createObject("Text");
        label->transform().setParent(&arrowObj->transform(), false);
        Text& text = label->addComponent<Text>();
        hint = &canvasObj->addComponent<UICanvasHintArrow>();
        hint->canvas = &canvas;
        hint->arrow = &arrow;
        hint->hintText = &text;
        // On activation the component finds arrowTransform and arrowParent, publishes itself and
        // switches its canvas off again, so the object is inactive after this line.
        canvasObj->setActive(true);
    }
    ~Hint() override { UICanvasHintArrow::Singleton.reset(); }
    // Degrees relative to the parent. The label is a child of the arrow, so its value adds to the
    // arrow's own turn.
    float zTurn(SceneObject& o) { return o.transform().localEulerAngles().z; }
};

TEST_F(Hint, StartsHiddenAndTheStaticEntriesReachThePublishedArrow) {
    EXPECT_EQ(UICanvasHintArrow::Singleton.get(), hint);
    EXPECT_FALSE(canvasObj->activeSelf());
    EXPECT_EQ(hint->arrowTransform.get(), RectTransform::find(*arrowObj));
    EXPECT_EQ(hint->arrowParent.get(), RectTransform::find(*canvasObj));
    UICanvasHintArrow::setVisibleSafe(true);
    EXPECT_TRUE(canvasObj->activeSelf());
    UICanvasHintArrow::setTextSafe("Open the inventory");
    EXPECT_EQ(hint->hintText->text(), "Open the inventory");
    UICanvasHintArrow::setVisibleSafe(false);
    EXPECT_FALSE(canvasObj->activeSelf());
    UICanvasHintArrow::setPositionSafe(nullptr);  // no target: nothing

    // Without a published arrow the entries do nothing.
    UICanvasHintArrow::Singleton.reset();
    UICanvasHintArrow::setVisibleSafe(true);
    UICanvasHintArrow::setTextSafe("x");
    UICanvasHintArrow::setPositionSafe(arrowObj);
    // The component still exists here; the entries miss it because they look only at the
    // Singleton.
    EXPECT_FALSE(canvasObj->activeSelf());
    EXPECT_EQ(hint->hintText->text(), "Open the inventory");
}

TEST_F(Hint, ScreenRectangleHoldsTheFourCorners) {
    // No frame has been stepped, so the layout is brought up to date by hand before corners are
    // read.
    Canvas::forceUpdateCanvases();
    RectTransform& rt = RectTransform::of(*arrowObj);
    // The offset counts from the middle of a 1280 x 720 screen with y upwards: the centre is 640 +
    // 100 = 740 and 360 - 50 = 310, and half the arrow's size less gives the corner 690, 260.
    rt.setAnchoredPosition({100, -50});
    Rect r = UICanvasHintArrow::GetScreenCoordinates(rt);
    EXPECT_NEAR(r.xMin(), 690, 0.01f);
    EXPECT_NEAR(r.yMin(), 260, 0.01f);
    EXPECT_NEAR(r.width, 100, 0.01f);
    EXPECT_NEAR(r.height, 100, 0.01f);
    Vector2 c = UICanvasHintArrow::getScreenCenter(rt);
    EXPECT_NEAR(c.x, 740, 0.01f);
    EXPECT_NEAR(c.y, 310, 0.01f);
}

TEST_F(Hint, ThePointSideDecidesTurnAndOffset) {
    // A 100 x 100 arrow turned by 45 degrees spans 100 * sqrt(2) on screen.
    const float quarter = 100.0f * std::sqrt(2.0f) * 0.25f;
    // Targets with x below 200 put the arrow to their right (side 1), those from 200 on to their
    // left (side -1). The arrow sits above the target either way.
    struct Case {
        const char* name;
        float x, y;
        float arrowTurn, textTurn, side;
    } cases[] = {
        {"just left of 200", 199, 300, 225, 135, 1},
        {"at 200", 200, 300, 315, 45, -1},
        {"far right", 1200, 700, 315, 45, -1},
        {"left edge", 0, 0, 225, 135, 1},
    };
    SceneObject& label = hint->hintText->sceneObject();
    // The cases use the same arrow, so turn and offset must be set anew by each call and not build
    // up.
    for (const Case& c : cases) {
        hint->setPosition(c.x, c.y);
        EXPECT_NEAR(zTurn(*arrowObj), c.arrowTurn, 0.01f) << c.name;
        // Arrow and label turns add up to 360 in both forms (225 + 135, 315 + 45), which keeps the
        // text upright.
        EXPECT_NEAR(zTurn(label), c.textTurn, 0.01f) << c.name;
        Vector2 p = RectTransform::of(*arrowObj).anchoredPosition();
        // The canvas is the screen with its pivot in the middle.
        EXPECT_NEAR(p.x, c.x - 640 + c.side * quarter, 0.01f) << c.name;
        EXPECT_NEAR(p.y, c.y - 360 + quarter, 0.01f) << c.name;
    }
}

TEST_F(Hint, PointingAtAnElementLogsAndUsesItsCentre) {
    SceneObject* button = world.createObject("Button");
    button->transform().setParent(&canvasObj->transform(), false);
    RectTransform& b = RectTransform::of(*button);
    b.setSizeDelta({40, 20});
    b.setAnchoredPosition({-441, 0});  // centre at x = 199
    Input::injectMouseMove({10, 20});
    LogCapture log;
    UICanvasHintArrow::setPositionSafe(button);
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "Mouse pos ")) << "no log line";
    // The line gives the target's centre with one decimal; 360 is half the screen's height.
    EXPECT_TRUE(log.containsPart(LogLevel::Info, " Obj pos (199.0, 360.0)"));
    EXPECT_NEAR(zTurn(*arrowObj), 225, 0.01f);
    b.setAnchoredPosition({-440, 0});  // x = 200: the other side
    // Calls the member that takes an object directly. It has to follow the same side rule as the
    // static entry above.
    hint->setPosition(*button);
    EXPECT_NEAR(zTurn(*arrowObj), 315, 0.01f);
}

struct Cinematic : ScreenFixture {
    ~Cinematic() override { CinematicManager::Singleton.reset(); }
    // Cameras begin disabled, so one found enabled later was switched on by the manager.
    Camera& camera(const char* name) {
        Camera& c = world.createObject(name)->addComponent<Camera>();
        c.setEnabled(false);
        return c;
    }
};

TEST_F(Cinematic, OneCameraAtATime) {
    CinematicManager& m = CinematicManager::ensureAllocated();
    EXPECT_EQ(&CinematicManager::ensureAllocated(), &m);  // made once
    // -1 stands for no delay running, and the countdown below ends on it as well.
    EXPECT_EQ(m.curDelaytoShowButton, -1.0f);
    Camera& a = camera("A");
    Camera& b = camera("B");
    m.activateCamera(&a);
    EXPECT_TRUE(a.enabled());
    m.activateCamera(&b.sceneObject());  // the object's camera
    EXPECT_FALSE(a.enabled());
    EXPECT_TRUE(b.enabled());
    EXPECT_EQ(m.current.get(), &b);
    // The cast picks the overload: a bare nullptr would fit both the camera and the object
    // version.
    m.activateCamera(static_cast<Camera*>(nullptr));  // no camera: nothing changes
    m.activateCamera(world.createObject("no camera"));
    EXPECT_TRUE(b.enabled());
    EXPECT_EQ(m.current.get(), &b);
    m.disableCinematic();
    EXPECT_FALSE(b.enabled());
    EXPECT_EQ(m.current.get(), nullptr);
    m.disableCinematic();  // none current: nothing
}

TEST_F(Cinematic, SkipDelayIsStoredAndCountsDown) {
    CinematicManager& m = CinematicManager::ensureAllocated();
    // Zero and negative delays are stored as -1, so they start no countdown.
    struct Case {
        float given, stored;
    } cases[] = {{0, -1}, {-3, -1}, {2.5f, 2.5f}};
    for (const Case& c : cases) {
        m.setCinematicSkipButtonDelay(c.given);
        EXPECT_EQ(m.curDelaytoShowButton, c.stored) << c.given;
    }
    // Far longer than a frame, so the bounds below hold whatever time one step takes.
    m.setCinematicSkipButtonDelay(1000);
    world.step();
    EXPECT_LT(m.curDelaytoShowButton, 1000.0f);
    EXPECT_GT(m.curDelaytoShowButton, 0.0f);
    m.setCinematicSkipButtonDelay(1e-6f);  // runs out within a frame
    world.step();
    world.step();
    // The field returns to exactly -1 and does not rest on a small negative remainder.
    EXPECT_EQ(m.curDelaytoShowButton, -1.0f);
}

TEST(CheckpointPassTest, PassesAreKeptOnceEach) {
    World world;
    EXPECT_FALSE(CheckpointPass::hasPlayerCheckpointPassFor(AI_Team::Reds));  // no service
    CheckpointPass& p = world.createObject("pass")->addComponent<CheckpointPass>();
    EXPECT_TRUE(p.passTeams.empty());
    // Giving the same pass twice keeps one entry. A pass for one team says nothing about another,
    // as the Military check shows.
    p.givePlayerPassForTeam(AI_Team::Reds);
    p.givePlayerPassForTeam(AI_Team::Reds);
    EXPECT_EQ(p.passTeams.size(), 1u);
    EXPECT_TRUE(CheckpointPass::hasPlayerCheckpointPassFor(AI_Team::Reds));
    EXPECT_FALSE(CheckpointPass::hasPlayerCheckpointPassFor(AI_Team::Military));
}

}  // namespace
