/*
 * Feeds mouse and touch input to the UI and checks which object gets which event, and in what
 * order. Most tests place rects on the fixture's canvas, inject input, step the world and compare
 * g_log, to which the Recorder components append; others call raycasts or widget setters directly.
 * The canvas has no scaler and boxes are anchored at its lower-left corner, so a box's centre is
 * also the screen pixel to click. The log and the input state are shared by all tests, and the
 * Events constructor clears both.
 */
#include "UiFixture.h"
#include "host/core/App.h"
#include "host/render/Camera.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Selectable.h"

using namespace host;

namespace {

// Kept outside the recorders so that the events of a destroyed object can still be read.
std::vector<std::string> g_log;

// Logs every pointer event it gets as "<object>.<event>".
class Recorder : public Component,
                 public PointerEnterHandler,
                 public PointerExitHandler,
                 public PointerDownHandler,
                 public PointerUpHandler,
                 public PointerClickHandler,
                 public BeginDragHandler,
                 public DragHandler,
                 public EndDragHandler,
                 public DropHandler {
    HOST_COMPONENT(Recorder, Component)
public:
    bool destroyOnDrop = false;
    void log(const char* e) { g_log.push_back(sceneObject().name() + "." + e); }
    void onPointerEnter(PointerEventData&) override { log("enter"); }
    void onPointerExit(PointerEventData&) override { log("exit"); }
    void onPointerDown(PointerEventData&) override { log("down"); }
    void onPointerUp(PointerEventData&) override { log("up"); }
    void onPointerClick(PointerEventData&) override { log("click"); }
    void onBeginDrag(PointerEventData&) override { log("beginDrag"); }
    void onDrag(PointerEventData&) override { log("drag"); }
    void onEndDrag(PointerEventData&) override { log("endDrag"); }
    void onDrop(PointerEventData&) override {
        log("drop");
        // The drop is logged before the object goes, so "drop" is the last entry it can leave.
        if (destroyOnDrop) destroy(&sceneObject());
    }
};

struct Events : UiFixture {
    // The base constructor has already made the world and the canvas. Input is static, so a button
    // still held when an earlier test stopped would otherwise count as held here.
    Events() {
        g_log.clear();
        Input::reset();
    }
    // The Image is what a raycast hits; a Recorder on its own would get no pointer events. Without
    // a parent the box goes directly under the canvas.
    Recorder& target(const char* name, Vector2 centre, Vector2 size, SceneObject* parent = nullptr) {
        RectTransform& r = box(name, parent, centre, size);
        r.sceneObject().addComponent<Image>();
        return r.sceneObject().addComponent<Recorder>();
    }
};

TEST_F(Events, ClickRunsEnterDownUpClickInOrder) {
    target("tile", {100, 100}, {50, 50});
    click({100, 100});
    // No exit appears yet, because the pointer is still over the tile after the release. It comes
    // with the move away below.
    EXPECT_EQ(g_log, (std::vector<std::string>{"tile.enter", "tile.down", "tile.up", "tile.click"}));
    moveTo({400, 400});
    EXPECT_EQ(g_log.back(), "tile.exit");
}

TEST_F(Events, DragOntoAnotherTargetNeverClicks) {
    target("tile", {100, 100}, {50, 50});
    target("slot", {300, 100}, {50, 50});
    press({100, 100});
    moveTo({105, 100});  // under the 10 px threshold: no drag yet
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "tile.beginDrag"), 0);
    // The tile ends at x = 125, so this one move both leaves it and passes the threshold, giving
    // exit, beginDrag and the first drag in a single step.
    moveTo({200, 100});
    moveTo({300, 100});
    release({300, 100});
    // While dragging, the slot is entered before the tile gets its next drag. On release the
    // dragged tile gets endDrag, the slot gets the drop and the pressed tile gets up last, with no
    // click.
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"tile.enter", "tile.down", "tile.exit", "tile.beginDrag", "tile.drag",
                                        "slot.enter", "tile.drag", "tile.endDrag", "slot.drop", "tile.up"}));
}

TEST_F(Events, ReleaseBackOnThePressTargetAfterADragStillDoesNotClick) {
    target("tile", {100, 100}, {50, 50});
    press({100, 100});
    // 20 px is past the threshold but still inside the tile, whose edge is at 125. The drag has
    // begun, and going back to the start does not turn it into a click again.
    moveTo({120, 100});
    release({100, 100});
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "tile.click"), 0);
    EXPECT_EQ(g_log.back(), "tile.up");
}

// The tile is both the dragged object and the drop target. Since up is sent after drop, the
// dispatch has to notice in between that its target is gone.
TEST_F(Events, ADropThatDestroysItsTargetStopsLaterEventsToIt) {
    Recorder& tile = target("tile", {100, 100}, {50, 50});
    tile.destroyOnDrop = true;
    press({100, 100});
    moveTo({120, 100});
    release({120, 100});  // dropped on itself: the drop destroys the tile, so no up follows
    EXPECT_EQ(g_log.back(), "tile.drop");
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "tile.up"), 0);
}

TEST_F(Events, FrontMostGraphicWinsAndHiddenOrNonTargetGraphicsAreSkipped) {
    target("back", {100, 100}, {100, 100});
    Recorder& front = target("front", {100, 100}, {100, 100});
    // Both boxes cover the same area on the same canvas, and the one created later lies in front.
    EXPECT_EQ(EventSystem::raycastTop({100, 100}), &front.sceneObject());
    front.sceneObject().getComponent<Image>()->raycastTarget = false;
    EXPECT_EQ(EventSystem::raycastTop({100, 100})->name(), "back");
    front.sceneObject().getComponent<Image>()->raycastTarget = true;
    front.sceneObject().setActive(false);
    EXPECT_EQ(EventSystem::raycastTop({100, 100})->name(), "back");
    front.sceneObject().setActive(true);
    // From here on the front box stays out of raycasts, which is why the last check of this test
    // finds "back" once the upper canvas is disabled.
    auto& group = front.sceneObject().addComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_EQ(EventSystem::raycastTop({100, 100})->name(), "back");

    // A canvas sorted higher lies in front whatever the creation order; a disabled one is not hit.
    SceneObject* top = world.createObject("Top");
    Canvas& topCanvas = top->addComponent<Canvas>();
    topCanvas.sortingOrder = 10;
    target("modal", {100, 100}, {10, 10}, top);
    EXPECT_EQ(EventSystem::raycastTop({100, 100})->name(), "modal");
    topCanvas.setEnabled(false);
    EXPECT_EQ(EventSystem::raycastTop({100, 100})->name(), "back");
}

TEST_F(Events, ButtonHandlerThatDestroysItsButtonEndsTheDispatch) {
    RectTransform& r = box("ok", nullptr, {100, 100}, {80, 30});
    r.sceneObject().addComponent<Image>();
    Button& b = r.sceneObject().addComponent<Button>();
    // Handlers on one object run in the order they were added, so the button's listener destroys
    // the object before the recorder's turn comes.
    Recorder& rec = r.sceneObject().addComponent<Recorder>();  // after the button on the same object
    int clicks = 0;
    b.onClick.addListener([&] {
        ++clicks;
        destroy(&r.sceneObject());
    });
    click({100, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "ok.click"), 0);  // the recorder came too late
    (void)rec;
    // Gives the destroyed button a frame to go. The second click lands on the same spot and must
    // not reach the listener again.
    world.step();
    click({100, 100});
    EXPECT_EQ(clicks, 1);
}

TEST_F(Events, ButtonListenersByKeyAndInteractable) {
    RectTransform& r = box("b", nullptr, {100, 100}, {80, 30});
    r.sceneObject().addComponent<Image>();
    Button& b = r.sceneObject().addComponent<Button>();
    int n = 0;
    // Removing a key that was not added does nothing. Remove followed by add can therefore be
    // repeated freely and still leaves one listener, so one click counts once.
    b.onClick.removeListener("count");
    b.onClick.addListener("count", [&] { ++n; });
    b.onClick.removeListener("count");
    b.onClick.addListener("count", [&] { ++n; });
    EXPECT_EQ(b.onClick.listenerCount(), 1u);
    click({100, 100});
    EXPECT_EQ(n, 1);
    b.interactable = false;
    click({100, 100});
    EXPECT_EQ(n, 1);
    b.interactable = true;
    // The button's own flag is on again, yet a group that is not interactable is enough to block
    // the click, so n stays at 1.
    r.sceneObject().addComponent<CanvasGroup>().interactable = false;
    click({100, 100});
    EXPECT_EQ(n, 1);
}

TEST_F(Events, ToggleGroupKeepsOneOnAndSliderClampsAndFiresOnChangeOnly) {
    SceneObject* gobj = world.createObject("group");
    ToggleGroup& group = gobj->addComponent<ToggleGroup>();
    auto makeToggle = [&](const char* name, bool on) {
        SceneObject* o = world.createObject(name);
        // The object is kept inactive during set-up so that its value and its group are both in
        // place when the toggle wakes.
        o->setActive(false);
        Toggle& t = o->addComponent<Toggle>();
        t.setIsOnWithoutNotify(on);
        t.group = &group;
        o->setActive(true);
        return &t;
    };
    Toggle* a = makeToggle("a", true);
    Toggle* b = makeToggle("b", false);
    int changes = 0;
    a->onValueChanged.addListener([&](bool) { ++changes; });
    // Switching b on makes the group switch a off, and that reaches a's listener as the one change
    // counted.
    b->setIsOn(true);
    EXPECT_FALSE(a->isOn());
    EXPECT_EQ(changes, 1);
    b->setIsOn(false);  // the last one on may not switch off
    EXPECT_TRUE(b->isOn());

    SceneObject* so = world.createObject("slider");
    Slider& s = so->addComponent<Slider>();
    s.setMaxValue(10);
    std::vector<float> seen;
    s.onValueChanged.addListener([&](float v) { seen.push_back(v); });
    // The first 4 fires and the second is no change. 25 is clamped to 10, and with whole numbers
    // on 2.6 rounds to 3, which gives the three values seen.
    s.setValue(4);
    s.setValue(4);
    s.setValue(25);
    s.wholeNumbers = true;
    s.setValue(2.6f);
    EXPECT_EQ(seen, (std::vector<float>{4, 10, 3}));
}

TEST_F(Events, SliderTrackClickAndDragSetTheValue) {
    RectTransform& sr = box("slider", nullptr, {200, 100}, {200, 20});
    sr.sceneObject().addComponent<Image>();
    Slider& s = sr.sceneObject().addComponent<Slider>();
    s.setMaxValue(100);
    // The track runs from x = 100 to 300, so 150 gives 50 / 200 of 100, which is 25, and 250 gives
    // 75. The release at 400 is beyond the end and is held at 100.
    press({150, 100});  // a quarter along the track
    EXPECT_NEAR(s.value(), 25, 1e-3);
    moveTo({250, 100});
    EXPECT_NEAR(s.value(), 75, 1e-3);
    release({400, 100});
    EXPECT_NEAR(s.value(), 100, 1e-3);
}

TEST_F(Events, DropdownOpensAboveEverythingAndPicksAnOption) {
    RectTransform& dr = box("dd", nullptr, {200, 300}, {160, 30});
    dr.sceneObject().addComponent<Image>();
    RectTransform& cap = rect("Label", &dr.sceneObject(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    Text& caption = cap.sceneObject().addComponent<Text>();
    // The caption covers the whole dropdown and would otherwise take the hit in its place.
    caption.raycastTarget = false;
    Dropdown& d = dr.sceneObject().addComponent<Dropdown>();
    d.captionText = &caption;
    d.addOptions({"Low", "Medium", "High"});
    EXPECT_EQ(caption.text(), "Low");
    std::vector<int> picked;
    d.onValueChanged.addListener([&](int v) { picked.push_back(v); });
    target("behind", {200, 500}, {100, 100});
    click({200, 300});
    ASSERT_TRUE(d.isExpanded());
    // The caption box ends at y = 285. The first row reaches down to 255, so the second has its
    // centre at 240.
    click({200, 300 - 15 - 30 - 15});  // the second row under the caption
    EXPECT_EQ(picked, (std::vector<int>{1}));
    EXPECT_EQ(caption.text(), "Medium");
    EXPECT_FALSE(d.isExpanded());
    world.step();
    click({200, 300});
    ASSERT_TRUE(d.isExpanded());
    // The box called "behind" spans y = 450 to 550, clear of the list, so only the blocker can
    // keep this click from it.
    click({200, 500});  // the blocker takes the click and closes the list
    EXPECT_FALSE(d.isExpanded());
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "behind.click"), 0);
}

}  // namespace

namespace {

// Counts the touch phases its fixed steps see.
class TouchProbe : public Component {
    HOST_COMPONENT(TouchProbe, Component)
public:
    std::vector<std::string> seen;
    // Reads the touches in the fixed step and not in the frame, since the tests below are about
    // what fixed steps see. Each entry is "finger:phase".
    void fixedUpdate() override {
        for (int i = 0; i < Input::touchCount(); ++i) {
            Touch t = Input::getTouch(i);
            seen.push_back(std::to_string(t.fingerId) + ":" + enumName(t.phase));
        }
    }
};

TEST_F(Events, EachTouchPhaseReachesExactlyOneFixedStep) {
    TouchProbe& probe = world.createObject("probe")->addComponent<TouchProbe>();
    Input::injectTouch(2, TouchPhase::Began, {10, 10});
    world.step(0.001f);  // too short for a fixed step: the touch waits
    EXPECT_TRUE(probe.seen.empty());
    world.step(0.05f);  // two fixed steps: only the first sees it
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"2:Began"}));
    // A finger that sends nothing new adds no entry, so the count stays at 1.
    world.step(0.05f);
    EXPECT_EQ(probe.seen.size(), 1u);
}

TEST_F(Events, InPhoneModeTheMouseIsFingerZero) {
    TouchProbe& probe = world.createObject("probe")->addComponent<TouchProbe>();
    App::setPhone(true);
    press({10, 10});
    moveTo({20, 10});
    release({20, 10});
    App::setPhone(false);
    // One more step, so that the Ended phase still finds a fixed step if none has run since the
    // release. Phone mode is a static switch and is turned off before the checks.
    world.step();
    EXPECT_EQ(probe.seen, (std::vector<std::string>{"0:Began", "0:Moved", "0:Ended"}));
}

// A target that wants every move as a drag (a stick), and one placed under a finger after it went
// down on nothing.
class EagerDrag : public Recorder {
    HOST_COMPONENT(EagerDrag, Recorder)
public:
    void onPointerDown(PointerEventData& e) override {
        // Has to happen at the down event, which comes before the first move. Later moves then
        // count as drags however short they are.
        e.useDragThreshold = false;
        Recorder::onPointerDown(e);
    }
};

TEST_F(Events, APointerDownOnNothingCanBeHandedToATargetThatDragsFromTheFirstMove) {
    RectTransform& r = box("stick", nullptr, {400, 100}, {50, 50});
    r.sceneObject().addComponent<Image>();
    EagerDrag& stick = r.sceneObject().addComponent<EagerDrag>();
    // -1 stands for the mouse here: the call is refused before the press and accepted after it.
    EXPECT_FALSE(EventSystem::pressOn(-1, &stick.sceneObject())) << "the pointer is not down";
    press({100, 100});  // on nothing
    ASSERT_TRUE(EventSystem::pressOn(-1, &stick.sceneObject()));
    EXPECT_FALSE(EventSystem::pressOn(-1, &stick.sceneObject())) << "it presses something already";
    moveTo({102, 100});  // 2 px: already a drag
    release({102, 100});
    // There is no enter or exit because the pointer stays near x = 100 while the stick is at 400.
    // Handing the press over sends the down, and the drag rules out a click.
    EXPECT_EQ(g_log, (std::vector<std::string>{"stick.down", "stick.beginDrag", "stick.drag", "stick.endDrag",
                                               "stick.up"}));
}

TEST_F(Events, TwoFingersPressTwoButtonsAtOnce) {
    std::vector<std::string> clicks;
    for (auto [name, x] : {std::pair{"left", 100.0f}, std::pair{"right", 500.0f}}) {
        RectTransform& r = box(name, nullptr, {x, 100}, {80, 80});
        r.sceneObject().addComponent<Image>();
        // A copy that the listener captures by value, as it is called long after this round of the
        // loop has ended.
        std::string n = name;
        r.sceneObject().addComponent<Button>().onClick.addListener([&clicks, n] { clicks.push_back(n); });
    }
    Input::injectTouch(0, TouchPhase::Began, {100, 100});
    Input::injectTouch(1, TouchPhase::Began, {500, 100});
    world.step();
    // The right finger lifts in the same frame in which the left one slides. Each finger keeps its
    // own press, so neither disturbs the other.
    Input::injectTouch(1, TouchPhase::Ended, {500, 100});
    Input::injectTouch(0, TouchPhase::Moved, {300, 100});  // slides off its button
    world.step();
    // The left button spans x = 60 to 140, so this finger is lifted off it and no "left" click
    // follows.
    Input::injectTouch(0, TouchPhase::Ended, {300, 100});
    world.step();
    EXPECT_EQ(clicks, (std::vector<std::string>{"right"}));
}

}  // namespace

namespace {

TEST_F(Events, WorldSpaceCanvasIsHitThroughTheMainCamera) {
    SceneObject* wc = world.createObject("Label");
    wc->setActive(false);  // set up as a scene file would, before the canvas wakes
    wc->addComponent<Canvas>().renderMode = RenderMode::WorldSpace;
    wc->setActive(true);
    RectTransform& rt = RectTransform::of(*wc);
    rt.setSizeDelta({200, 100});
    wc->transform().setLocalScale({0.01f, 0.01f, 0.01f});     // 2 x 1 m at the origin
    target("name", {100, 50}, {200, 100}, wc);                // anchored at the canvas's lower-left corner
    EXPECT_EQ(EventSystem::raycastTop({640, 360}), nullptr);  // no camera: not hit

    SceneObject* camObj = world.createObject("Camera");
    // The tag is how Camera::main finds this camera, and the raycast on a world-space canvas goes
    // through that one.
    camObj->setTag("MainCamera");
    camObj->addComponent<Camera>();
    camObj->transform().setPosition({0, 0, -10});
    ASSERT_NE(Camera::main(), nullptr);
    // From z = -10 the middle of the screen looks at the origin, where the label is. The pixel at
    // (5, 5) looks well past its 2 x 1 m.
    ASSERT_NE(EventSystem::raycastTop({640, 360}), nullptr);
    EXPECT_EQ(EventSystem::raycastTop({640, 360})->name(), "name");
    EXPECT_EQ(EventSystem::raycastTop({5, 5}), nullptr);
    camObj->transform().setPosition({0, 0, 10});  // the canvas is behind the camera now
    EXPECT_EQ(EventSystem::raycastTop({640, 360}), nullptr);
}

}  // namespace
