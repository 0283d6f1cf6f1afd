// The brush and polygon test scenes as a user drives them: each scene file loads cleanly, and its keys and
// mouse drags, given as scripted input, rebuild its debug objects, log lines and labels.
#include <gtest/gtest.h>

#include <cmath>

#include "../ui/ScreenFixture.h"
#include "host/core/Random.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "house/PolylineHouse.h"
#include "meshproc/MeshTJunctionFixer.h"
#include "tools/CsgTestScenes.h"
#include "tools/SceneScripts.h"
#include "tools/Test2DScenes.h"

using namespace host;

namespace {

// Runs a scene file in the screen world and plays input into it frame by frame. Labels are copied
// during the render phase, so a test can still read them once the step is over.
struct TestScenes : ScreenFixture {
    std::vector<std::string> shownLabels;  // of the last frame, as its render pass saw them
    TestScenes() {
        // The fixed seed makes scenes that draw random shapes repeatable. DebugDraw is reached
        // through static calls and not through the world, so what an earlier test drew is dropped
        // first.
        Random::seed(3);
        DebugDraw::clear();
        world.addHook(Phase::Render, [this] {
            shownLabels.clear();
            for (const DebugLabel& l : DebugDraw::labels()) shownLabels.push_back(l.text);
        });
    }

    // Loads the scene and runs its first frame (the components start).
    template <typename T>
    T& open(const char* scene) {
        // Declared before the load, so that errors from reading the scene and from its first frame
        // are both counted.
        LogCapture log;
        EXPECT_TRUE(world.loadSceneNow(scene)) << scene;
        world.step();
        EXPECT_EQ(log.count(LogLevel::Error), 0u) << scene;
        T* c = world.findObjectOfType<T>();
        EXPECT_TRUE(c) << scene;
        return *c;
    }
    // Down and up each get a frame of their own, so one call is one key stroke and the same key
    // can be pressed again at once: three calls with R raise a length from 10 to 13.
    void press(KeyCode k) {
        Input::injectKey(k, true);
        world.step();
        Input::injectKey(k, false);
        world.step();
    }
    // Matches the whole name, so the tests can tell whether a rebuild removed the old debug
    // objects or left them beside the new ones.
    size_t count(const char* name) {
        size_t n = 0;
        for (SceneObject* o : world.allObjects(false)) n += o->name() == name;
        return n;
    }
    const std::vector<std::string>& labels() const { return shownLabels; }
    // A left-button drag between two screen points, one frame per step.
    void drag(Vector2 from, Vector2 to) {
        Input::injectMouseMove(from);
        Input::injectMouseButton(0, true);
        world.step();
        Input::injectMouseMove(to);
        world.step();
        // Released in a separate frame, after the pointer has rested at the end point for one, so
        // the scene sees press, move and release one by one.
        Input::injectMouseButton(0, false);
        world.step();
    }
};

// Adds up the pieces one by one, so overlapping brushes would count twice. The sum equals the
// solid's volume only while the pieces are disjoint, which the volume checks below rely on.
double volume(const geom::BrushList& l) {
    double v = 0;
    for (const auto& b : l) v += b->getVolume();
    return v;
}

TEST_F(TestScenes, SimpleCSGRotatesCutsAndResetsOnKeys) {
    Test_SimpleCSG& t = open<Test_SimpleCSG>("Test_SimpleCSG");
    EXPECT_EQ(count("DebugBrush"), 2u) << "the box and the cutter";
    LogCapture log;
    press(KeyCode::S);
    press(KeyCode::Y);
    EXPECT_GT(t.brushes.size(), 1u) << "the cutter bites pieces out of the box";
    // One object per piece, plus one for the cutter, which stays visible after the cut.
    EXPECT_EQ(count("DebugBrush"), t.brushes.size() + 1);
    const double v = volume(t.brushes);
    EXPECT_LT(v, 1000 - 1) << "the box minus the part of the cutter inside it";
    // The two bounds put the volume removed between 1 and 160, which leaves room for the rotated
    // cutter's exact overlap.
    EXPECT_GT(v, 1000 - 160);
    press(KeyCode::R);
    EXPECT_EQ(log.texts(LogLevel::Info),
              (std::vector<std::string>{"Rotate command!", "Cutbrush command!", "Reset command!"}));
    EXPECT_EQ(t.brushes.size(), 1u);
    EXPECT_EQ(count("DebugBrush"), 2u);
}

TEST_F(TestScenes, RoomSimpleCutsDoorsAndWindowsAndBuildsItsBSP) {
    Test_CSGRoomSimple& room = open<Test_CSGRoomSimple>("Test_CSGRoomSimple");
    EXPECT_EQ(labels(), (std::vector<std::string>{"sizeX: 5 (change Q/W)", "sizeZ: 10 (change E/R)",
                                                  "bAddWindows: True (change T)", "BuildBSP:  (use Y)"}));
    // Walls: the box less the interior, two doors (0.36 each) and 0.28 per window.
    auto expected = [](float sx, float sz, int windows) {
        // The interior is 0.4 smaller than the box in each direction, 0.2 per side, with a height
        // of 2.6 inside 3. For the defaults: 150 - 4.6 * 2.6 * 9.6 = 35.184, less 0.72 for the
        // doors and 4 * 0.28 for the windows, gives 33.344.
        return sx * 3.0 * sz - double(sx - 0.4f) * double(2.6f) * double(sz - 0.4f) - 0.72 - windows * 0.28;
    };
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        float sizeX, sizeZ;
        int windows;
    } cases[] = {
        {"defaults", {}, 5, 10, 4},
        {"wider", {KeyCode::W}, 6, 10, 4},
        {"length 13", {KeyCode::R, KeyCode::R, KeyCode::R}, 6, 13, 4},
        {"length 14", {KeyCode::R}, 6, 14, 5},
        {"no windows", {KeyCode::T}, 6, 14, 0},
        {"narrower, windows back", {KeyCode::Q, KeyCode::Q, KeyCode::T}, 4, 14, 5},
    };
    // The cases build on each other, as the room is not reset between them: "length 14" presses R
    // once on top of the 13 before it, and the last case goes from 6 to 4 and switches the windows
    // on again. Their order therefore matters.
    for (const Case& c : cases) {
        for (KeyCode k : c.keys) press(k);
        EXPECT_EQ(room.sizeX, c.sizeX) << c.name;
        EXPECT_EQ(room.sizeZ, c.sizeZ) << c.name;
        EXPECT_NEAR(volume(room.walls), expected(c.sizeX, c.sizeZ, c.windows), 1e-4) << c.name;
        EXPECT_EQ(count("DebugBrush"), room.walls.size()) << c.name;
    }
    // Building the BSP swaps the wall brushes for a single sides object and brings up a further
    // label, which offers the next step on U.
    press(KeyCode::Y);
    EXPECT_EQ(count("DebugBrush"), 0u);
    ASSERT_TRUE(room.sidesObj);
    EXPECT_EQ(room.sidesObj->name(), "SidesObject");
    EXPECT_EQ(labels().back(), "Fix tjunctions:  (use U)");
    press(KeyCode::U);
    EXPECT_TRUE(room.sidesObj->getComponent<meshproc::FixMyTJunctionsOnStart>());
}

TEST_F(TestScenes, SimpleBSPShowsEachNumberedArrangement) {
    Test_SimpleBSP& bsp = open<Test_SimpleBSP>("Test_SimpleBSP");
    EXPECT_EQ(bsp.brushes.size(), 2u) << "example 3 at start";
    struct Case {
        KeyCode key;
        size_t brushes;
    } cases[] = {{KeyCode::Alpha1, 3}, {KeyCode::Alpha2, 2}, {KeyCode::Alpha5, 2}, {KeyCode::Alpha6, 3},
                 {KeyCode::Alpha7, 4}, {KeyCode::Alpha8, 5}, {KeyCode::Alpha4, 2}};
    // Each key replaces the arrangement before it. Exact counts would catch leftovers: going from
    // key 8 to key 4 must drop from five brushes to two, still with one sides object.
    for (const Case& c : cases) {
        press(c.key);
        EXPECT_EQ(bsp.brushes.size(), c.brushes) << int(c.key);
        EXPECT_EQ(count("DebugBrush"), c.brushes) << int(c.key) << ": every brush shown once";
        EXPECT_EQ(count("SidesObject"), 1u) << int(c.key);
        SceneObject* sides = world.find("SidesObject");
        ASSERT_TRUE(sides);
        EXPECT_TRUE(sides->getComponent<meshproc::FixMyTJunctionsOnStart>());
    }
}

TEST_F(TestScenes, TexturedCSGCutsWithTheMouseUntilABSPIsBuilt) {
    Test_TexturedCSG& t = open<Test_TexturedCSG>("Test_TexturedCSG");
    ASSERT_TRUE(t.dbgSphere);
    EXPECT_EQ(labels().front(), "RotX: 45 (change F/G)");
    EXPECT_EQ(labels().back(), "Build BSP:  B");
    press(KeyCode::G);
    EXPECT_EQ(t.rotX, 60);
    // Aim at the wall beside the hole the cutter made and click: a sphere is cut out of it.
    world.stepFrames(2);
    const double before = volume(t.brushes);
    // The click point is computed from a world position through the main camera, so the test does
    // not depend on fixed pixel coordinates. The pointer gets there a frame before the button goes
    // down.
    const Vector3 aim = Camera::main()->worldToScreenPoint({0, 0.6f, 1.8f});
    Input::injectMouseMove({aim.x, aim.y});
    world.step();
    Input::injectMouseButton(0, true);
    world.step();
    Input::injectMouseButton(0, false);
    world.step();
    // The margin keeps rounding in the volume sum from passing as a cut.
    EXPECT_LT(volume(t.brushes), before - 1e-3) << "the click cut the wall";
    press(KeyCode::B);
    ASSERT_TRUE(t.bsp);
    EXPECT_EQ(count("SidesObject"), 1u);
    EXPECT_EQ(labels().back(), "BSP ready: " + std::to_string(t.bsp->getNodesCount()) + " nodes");
    const double withBsp = volume(t.brushes);
    Input::injectMouseButton(0, true);
    world.step();
    Input::injectMouseButton(0, false);
    world.step();
    // The pointer has not moved since the first click, so the BSP is what has changed. Exact
    // equality is right because the brush list must stay untouched.
    EXPECT_EQ(volume(t.brushes), withBsp) << "no mouse cuts while a BSP exists";
    press(KeyCode::I);
    // Dropping the BSP matters beyond the label: the scene is back in the state where its shape
    // can be changed, as the next two keys do.
    EXPECT_FALSE(t.bsp) << "a key resets the scene";
    EXPECT_EQ(labels()[4], "Shape type: sphere I");
    press(KeyCode::O);
    EXPECT_EQ(labels()[5], "Start type: box O");
    press(KeyCode::H);
    EXPECT_EQ(labels()[6], "Cutter sides: 5 H/J");
}

TEST_F(TestScenes, SingleBrushScenesShowTheirBrush) {
    // The scenes load one after another into the same world, so a count of 1 also shows that the
    // brush of the scene before is gone. The bounds scene has to come last, because the plane
    // check after the loop looks at whatever is still loaded.
    for (const char* scene : {"Test_TexturedBrush", "Test_BrushPyramid", "Test_BrushSphere", "Test_BrushFromBounds"}) {
        LogCapture log;
        ASSERT_TRUE(world.loadSceneNow(scene)) << scene;
        world.step();
        EXPECT_EQ(log.count(LogLevel::Error), 0u) << scene;
        EXPECT_EQ(count("DebugBrush"), 1u) << scene;
    }
    EXPECT_EQ(count("DebugPlane"), 1u) << "the bounds test shows its plane";
}

TEST_F(TestScenes, BrushSphereKeysChangeSidesAndRadius) {
    Test_BrushSphere& s = open<Test_BrushSphere>("Test_BrushSphere");
    // Four presses are more than the start value needs to reach 1, so the lower limit is hit as
    // well.
    for (int i = 0; i < 4; ++i) press(KeyCode::Q);
    EXPECT_EQ(s.curSides, 1) << "Q at 1 keeps 1";
    press(KeyCode::W);
    EXPECT_EQ(s.curSides, 2);
    // Keeps the address of the shown object to tell a rebuild from an update: R must leave the
    // same object in place, W must put a new one there.
    SceneObject* shown = s.go.get();
    press(KeyCode::R);
    EXPECT_EQ(s.go.get(), shown) << "the radius shows at the next Q or W";
    EXPECT_EQ(labels(), (std::vector<std::string>{"Sides: 2 (change Q/W)", "Radius: 1.5 (change E/R)"}));
    press(KeyCode::W);
    EXPECT_NE(s.go.get(), shown);
    EXPECT_EQ(count("DebugBrush"), 1u);
}

TEST_F(TestScenes, BrushFromBoundsSplitsByItsPlane) {
    Test_BrushFromBounds& t = open<Test_BrushFromBounds>("Test_BrushFromBounds");
    press(KeyCode::Y);
    ASSERT_EQ(t.brushes.size(), 2u) << "the first plane crosses the box";
    // Splitting neither loses nor adds material: both halves together still fill the 2 x 2 x 6
    // box, 24 in all.
    EXPECT_NEAR(volume(t.brushes), 2 * 2 * 6, 1e-6);
    EXPECT_EQ(count("DebugBrush"), 2u);
    // Back to one whole brush before the next split. The plane is set after the reset and before
    // Y, so that Y uses this one.
    press(KeyCode::R);
    t.randomPlane = geom::dPlane(geom::dVec3(0, 1, 0), 50);  // far above the box
    press(KeyCode::Y);
    EXPECT_EQ(t.brushes.size(), 1u) << "a plane that misses keeps the brush on one side";
    press(KeyCode::T);
    // Pressing T must leave a single plane object, with no old one beside it.
    EXPECT_EQ(count("DebugPlane"), 1u);
}

TEST_F(TestScenes, PolylineHouseBuildsItsBSPOnB) {
    open<Test_PolylineHouseSimplest>("Test_PolylineHouseSimplest");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Build BSP - B", "qqq", "qqq"}));
    EXPECT_GT(count("DebugBrush"), 0u);
    press(KeyCode::B);
    EXPECT_EQ(count("DebugBrush"), 0u);
    ASSERT_TRUE(world.find("SidesObject"));
    // The sides object hangs under the house, so it moves along with it.
    EXPECT_EQ(world.find("SidesObject")->transform().parent(), &world.find("House")->transform());
}

TEST_F(TestScenes, TwoDimensionalBrushSplitsAlongADrag) {
    Test_2D_Brush& t = open<Test_2D_Brush>("Test_2D_Brush");
    // The number of sides varies between 3 and 6, so later checks compare with t.sides instead of
    // a fixed number.
    EXPECT_GE(t.sides, 3);
    EXPECT_LE(t.sides, 6);
    ASSERT_EQ(t.brushes.size(), 1u);
    drag({100, 360}, {1180, 360});  // across the middle of the screen, through the polygon
    EXPECT_EQ(t.brushes.size(), 2u);
    drag({100, 700}, {1180, 700});  // along the top edge: misses
    EXPECT_EQ(t.brushes.size(), 2u) << "a missing line leaves each polygon whole";
    press(KeyCode::C);
    EXPECT_EQ(t.brushes.size(), 1u);
    // One polygon alone could be a leftover half. Its point count matching the number of sides
    // points to the whole shape being back.
    EXPECT_EQ(t.brushes[0]->points.size(), size_t(t.sides));
    size_t yellow = 0;
    for (const DebugLine& l : DebugDraw::lines()) yellow += l.color == Color::yellow();
    // A lower bound, because the scene may draw other yellow lines besides the polygon's edges.
    EXPECT_GE(yellow, size_t(t.sides)) << "the polygon is drawn";
}

TEST_F(TestScenes, TwoDimensionalCSGAddsCutsAndCyclesItsModes) {
    Test_2D_CSG& t = open<Test_2D_CSG>("Test_2D_CSG");
    EXPECT_EQ(labels(), (std::vector<std::string>{"Sides: 4 (change Q/W)", "Mode: AddBrush (change A/S)"}));
    drag({540, 360}, {740, 360});
    ASSERT_EQ(t.brushes.size(), 1u) << "a drag adds a polygon";
    EXPECT_FALSE(t.creatingBrush);
    press(KeyCode::A);
    press(KeyCode::A);
    EXPECT_EQ(labels()[1], "Mode: CutAndAdd (change A/S)");
    // The mode now cuts first and then adds, so the second polygon takes its overlap out of the
    // first and joins the list itself: at least one remainder plus the cutter.
    drag({600, 300}, {800, 300});  // overlaps the first one
    EXPECT_GE(t.brushes.size(), 2u) << "the outside pieces and the cutter itself";
    press(KeyCode::A);
    EXPECT_EQ(t.mode, Test2DCSGMode::AddBrush) << "three presses of A come round";
    press(KeyCode::S);
    // S steps the other way and wraps as well, from the first mode to the last.
    EXPECT_EQ(t.mode, Test2DCSGMode::CutAndAdd);
}

TEST(Test2DCSG, SubtractionKeepsWhatLiesOutside) {
    using geom::Brush2D;
    using geom::dVec2;
    // Builds a four-sided polygon around the origin and then moves it to at. Each call makes a new
    // shared object, so comparing pointers below tells an original from a copy.
    auto square = [](double r, dVec2 at) {
        auto b = std::make_shared<Brush2D>(Brush2D::createPolygon(4, r));
        b->translate(at);
        return b;
    };
    const Brush2D cutter = *square(1, {0, 0});
    auto far = square(1, {10, 0});
    Brush2DList out = Test_2D_CSG::subtractBrush(far, cutter);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0], far) << "an untouched polygon is returned itself, not a copy";
    EXPECT_TRUE(Test_2D_CSG::subtractBrush(square(0.3, {0, 0}), cutter).empty()) << "wholly inside: gone";
    Brush2DList pieces = Test_2D_CSG::cutBrushFromList({square(1, {1, 0}), far}, cutter);
    // The square at x = 1 sticks out of the cutter and leaves at least one piece, and far follows
    // it unchanged.
    EXPECT_GE(pieces.size(), 2u);
    EXPECT_EQ(pieces.back(), far) << "list order kept";
    // Cutters apply in turn: one that misses, then one that covers everything.
    EXPECT_TRUE(Test_2D_CSG::cutBrushListFromBrushList({square(1, {1, 0}), far}, {square(1, {-20, 0}), square(30, {0, 0})})
                    .empty());
    // The lists compare their pointers, so this also demands that far itself comes through, not an
    // equal polygon.
    EXPECT_EQ(Test_2D_CSG::cutBrushListFromBrushList({far}, {square(1, {-20, 0})}), Brush2DList{far});
}

TEST(Test2DPlane, StarHasThirtyTwoLines) {
    host::World world;
    DebugDraw::clear();
    Test_2D_Plane::drawDebugStar({1, 2}, Color::yellow(), 0.1f);
    const auto lines = DebugDraw::lines();
    ASSERT_EQ(lines.size(), 32u);
    for (const DebugLine& l : lines) {
        // Both ends of each line lie 0.25 from the centre at z = 0, so the star is made of chords
        // of one circle.
        EXPECT_NEAR(Vector3::distance(l.start, {1, 2, 0}), 0.25f, 1e-5f);
        EXPECT_NEAR(Vector3::distance(l.end, {1, 2, 0}), 0.25f, 1e-5f);
    }
}

TEST_F(TestScenes, TwoDimensionalPlaneMarksWhereADragCrossesIt) {
    Test_2D_Plane& t = open<Test_2D_Plane>("Test_2D_Plane");
    // Replaces the scene's own plane, so that the vertical drag at x = 640 is known to cross it
    // once.
    t.plane = geom::dPlane2D::fromTwoPoints({-10, 0}, {10, 0});  // the x axis
    Input::injectMouseMove({640, 100});
    Input::injectMouseButton(0, true);
    world.step();
    // Cleared between the two frames of the drag, so the counts below cover just the frame in
    // which the line crosses the plane. The button stays down, as the marks are checked during the
    // drag.
    DebugDraw::clear();
    Input::injectMouseMove({640, 620});
    world.step();
    size_t yellow = 0, green = 0;
    for (const DebugLine& l : DebugDraw::lines()) {
        yellow += l.color == Color::yellow();
        green += l.color == Color::green();
    }
    // The same 32 lines that the star test above counts, so exactly one crossing is marked.
    EXPECT_EQ(yellow, 32u) << "a star at the crossing";
    EXPECT_EQ(green, 1u) << "the plane's line";
    // Ends the drag, so that the scripted button is not left held down.
    Input::injectMouseButton(0, false);
    world.step();
}

}  // namespace

namespace {

TEST_F(TestScenes, SceneScriptsRunInTheirDemoScene) {
    Clock& clock = open<Clock>("Test_SceneScripts");
    ASSERT_TRUE(clock.pointerSeconds && clock.pointerMinutes && clock.pointerHours) << "hands found by name";
    PathMovement* mover = world.findObjectOfType<PathMovement>();
    ASSERT_TRUE(mover);
    // Start positions are taken after the first frame, once the components have started, so the
    // distances below measure the 30 frames that follow.
    const Vector3 start = mover->transform().position();
    SceneObject* cam = world.find("Main Camera");
    const Vector3 camStart = cam->transform().position();
    world.stepFrames(30, 0.1f);
    // The frame run inside open counts too: 1 + 30 = 31.
    EXPECT_EQ(clock.seconds, 31) << "one second a frame at this speed";
    EXPECT_EQ(clock.hour, 10);
    EXPECT_GT(Vector3::distance(mover->transform().position(), start), 1.0f);
    EXPECT_GT(Vector3::distance(cam->transform().position(), camStart), 0.1f) << "the camera orbits";
    // An unchanged distance to the point (0, 1, 0), together with the movement checked above, is
    // what makes the path an orbit and not a drift.
    EXPECT_NEAR(Vector3::distance(cam->transform().position(), {0, 1, 0}), Vector3::distance(camStart, {0, 1, 0}), 1e-3f);
}

}  // namespace
