// Small scene scripts: the clock, the path follower, the cameras, the tracked vehicle, the spinners and the
// outline triangulator.
#include <gtest/gtest.h>

#include "host/core/Log.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "host/render/Material.h"
#include "host/render/RenderTexture.h"
#include "host/render/Renderer.h"
#include "host/ui/Input.h"
#include "tools/RotateYaw.h"
#include "tools/SceneScripts.h"

using namespace host;
using Examples_Simple2DTerrainEditor::Triangulator;

namespace {

// Input is shared by the whole program. Resetting it before and after each test keeps a held key
// from reaching the next one, even when an assertion ends a test early.
struct Scripts : ::testing::Test {
    World world;
    Scripts() { Input::reset(); }
    ~Scripts() override { Input::reset(); }
};

TEST_F(Scripts, ClockAdvancesOneSecondAFrameAtMostAndWraps) {
    // Speed times dt is the clock time gained in a frame: 10 * 0.1 is one second, which takes
    // 0:59:59 to 1:00:00. At speed 100 a frame gains 10 seconds but the clock moves by only one,
    // so three frames give 3. At speed 1 three frames gain 0.3 s and nothing changes.
    struct Case {
        const char* name;
        int h, m, s;
        float speed, dt;
        int frames;
        int wantH, wantM, wantS;
    } cases[] = {
        {"to the hour", 0, 59, 59, 10, 0.1f, 1, 1, 0, 0},
        {"midnight", 23, 59, 59, 10, 0.1f, 1, 0, 0, 0},
        {"fast clock, one second a frame", 5, 0, 0, 100, 0.1f, 3, 5, 0, 3},
        {"not yet a second", 5, 0, 0, 1, 0.1f, 3, 5, 0, 0},
    };
    for (const Case& c : cases) {
        SceneObject* o = world.createObject("Clock");
        // The hands are found by these names, so they are in place before the clock starts.
        for (const char* hand : {"rotation_axis_pointer_seconds", "rotation_axis_pointer_minutes", "rotation_axis_pointer_hour"})
            world.createObject(hand)->transform().setParent(&o->transform(), false);
        Clock& clock = o->addComponent<Clock>();
        clock.hour = c.h;
        clock.minutes = c.m;
        clock.clockSpeed = c.speed;
        world.step(c.dt);  // starts: seconds back to 0, then the first frame
        // Set after the start, which would have zeroed it. Hour and minutes can be set earlier,
        // because the starting frame adds at most one second to 0 and carries nothing over.
        clock.seconds = c.s;
        // Drops the fraction gathered in the starting frame, so the counted frames begin from
        // nothing.
        clock.msecs = 0;
        world.stepFrames(c.frames, c.dt);
        EXPECT_EQ(clock.hour, c.wantH) << c.name;
        EXPECT_EQ(clock.minutes, c.wantM) << c.name;
        EXPECT_EQ(clock.seconds, c.wantS) << c.name;
        ASSERT_TRUE(clock.pointerHours) << c.name;
        // The second hand turns 360 / 60 = 6 degrees a second.
        EXPECT_NEAR(clock.pointerSeconds->transform().localEulerAngles().z, std::fmod(c.wantS * 6.0f, 360.0f), 1e-3f)
            << c.name;
        // The hour hand turns 30 degrees an hour and half a degree a minute, so 5:00 stands at
        // 150.
        EXPECT_NEAR(clock.pointerHours->transform().localEulerAngles().z, std::fmod(c.wantH * 30 + c.wantM * 0.5f, 360.0f),
                    1e-3f)
            << c.name;
        // Without this the clock would keep running through the remaining cases.
        world.destroyNow(o);
    }
}

TEST_F(Scripts, PathMovementEndsExactlyOnItsLastNode) {
    SceneObject* pathObj = world.createObject("Path");
    auto& path = pathObj->addComponent<house::Polyline>();
    // At speed 5 and 0.1 s a frame covers 0.5, and 1.8 is no multiple of that, so the mover has to
    // meet node 1 in the middle of a frame.
    path.nodes = {{0, 0, 0}, {0, 0, 1.8f}, {3, 0, 1.8f}};
    SceneObject* mover = world.createObject("Mover");
    auto& pm = mover->addComponent<PathMovement>();
    pm.path = &path;
    pm.speed = 5;
    world.step(0.1f);  // starts on node 0, then half a unit
    EXPECT_TRUE(Vector3::approximately(mover->transform().position(), {0, 0, 0.5f}));
    world.stepFrames(3, 0.1f);  // 1.0, 1.5, then 0.3 short of the node: snapped, the rest dropped
    // Compared exactly, unlike the position above: on arrival the mover takes the node's own
    // coordinates, so no rounding error is carried into the next segment.
    EXPECT_EQ(mover->transform().position(), Vector3(0, 0, 1.8f)) << "snapped onto node 1";
    EXPECT_EQ(pm.targetIndex, 2);
    EXPECT_TRUE(Vector3::approximately(pm.velocity, {5, 0, 0})) << "aimed along the next segment";
    // The second segment is 3 long and takes six frames; ten leave room to show that the mover
    // does not run past the end.
    world.stepFrames(10, 0.1f);
    EXPECT_TRUE(pm.pathFinished);
    EXPECT_EQ(mover->transform().position(), Vector3(3, 0, 1.8f)) << "ends exactly on the node";
    world.step(0.1f);
    EXPECT_EQ(mover->transform().position(), Vector3(3, 0, 1.8f)) << "stops for good";

    // A path of one node, or none at all, gives nothing to follow.
    path.nodes = {{5, 0, 5}};
    auto& short1 = world.createObject("Short")->addComponent<PathMovement>();
    short1.path = &path;
    // Its path stays null, and it must finish without reading one.
    auto& none = world.createObject("None")->addComponent<PathMovement>();
    world.step();
    EXPECT_TRUE(short1.pathFinished);
    EXPECT_TRUE(none.pathFinished);
}

TEST_F(Scripts, RotateCameraNeverTiltsOutOfRange) {
    auto& rc = world.createObject("Cam")->addComponent<RotateCamera>();
    // Far more than the range allows, so the tilt stops at its upper limit of 80; the opposite
    // drag below stops at 0.
    rc.Rotate({0, -1000});
    EXPECT_NEAR(rc.transform().eulerAngles().x, 80, 1e-3f);
    rc.Rotate({50, 1000});
    EXPECT_NEAR(rc.transform().eulerAngles().x, 0, 1e-3f);
    EXPECT_NEAR(rc.transform().eulerAngles().y, 10, 1e-3f) << "yaw by delta x times the speed";
    Input::injectKey(KeyCode::W, true);
    world.step(0.1f);
    EXPECT_NEAR(rc.transform().position().magnitude(), 0.02f, 1e-5f) << "toward the point ahead at MoveSpeed";
    // The whole move is 0.02 long, so a share above 0.0199 along forward means it went practically
    // straight ahead.
    EXPECT_GT(Vector3::dot(rc.transform().position(), rc.transform().forward()), 0.0199f);
}

TEST_F(Scripts, FlycamSpeedsAndClimbs) {
    struct Case {
        const char* name;
        std::vector<KeyCode> keys;
        float forward, up;
    } cases[] = {
        {"normal", {KeyCode::W}, 1, 0},
        {"shift is fast", {KeyCode::W, KeyCode::LeftShift}, 3, 0},
        {"control is slow", {KeyCode::W, KeyCode::RightControl}, 0.25f, 0},
        {"shift wins over control", {KeyCode::W, KeyCode::LeftShift, KeyCode::LeftControl}, 3, 0},
        {"climb", {KeyCode::Q}, 0, 0.4f},
    };
    for (const Case& c : cases) {
        // Injected keys stay down until they are released, so the keys of the case before must go
        // first.
        Input::reset();
        SceneObject* o = world.createObject("Flycam");
        auto& cam = o->addComponent<ExtendedFlycam>();
        // A frame of no length lets the camera start without moving it, so the distance measured
        // below comes from one frame only.
        world.step(0);
        EXPECT_EQ(cam.rotationX, 90) << c.name;
        for (KeyCode k : c.keys) Input::injectKey(k, true);
        const Vector3 before = o->transform().position();
        world.step(0.1f);
        const Vector3 moved = o->transform().position() - before;
        // Measured along the camera's own forward, since its start has turned it. In 0.1 s the
        // normal speed covers 1 unit; shift makes that 3 and control 0.25.
        EXPECT_NEAR(Vector3::dot(moved, o->transform().forward()), c.forward, 1e-3f) << c.name;
        EXPECT_NEAR(moved.y, c.up, 1e-3f) << c.name;
        world.destroyNow(o);
    }
}

TEST_F(Scripts, TrackedVehicleTurnsWheelsScrollsTracksAndMoves) {
    SceneObject* body = world.createObject("Tank");
    SceneObject* wl = world.createObject("WheelL");
    SceneObject* track = world.createObject("TrackL");
    auto mat = Material::create();
    track->addComponent<MeshRenderer>().setSharedMaterial(mat);
    auto& sc = body->addComponent<SimpleControl>();
    // Only the left side is filled in; the control has to run with no right wheels and no right
    // track.
    sc.LeftWheels = {wl};
    sc.LeftTrack = track;
    Input::injectKey(KeyCode::W, true);
    world.step(0.1f);
    // One whole unit in a frame of 0.1 s: the move is not scaled by the frame time, so its speed
    // follows the frame rate.
    EXPECT_TRUE(Vector3::approximately(body->transform().position(), {0, 0, 1})) << "forwardSpeed per frame";
    EXPECT_NEAR(wl->transform().localEulerAngles().x, 2, 1e-3f);
    auto* r = track->getComponent<MeshRenderer>();
    EXPECT_NEAR(r->material()->mainTextureOffset().y, 0.2f, 1e-5f) << "tracksSpeed times the frame time";
    // Scrolling the shared material instead would move the texture on everything else that uses
    // it.
    EXPECT_EQ(mat->mainTextureOffset().y, 0) << "the track's own material instance";
    // W is released first, so the turn is measured with D alone.
    Input::injectKey(KeyCode::W, false);
    Input::injectKey(KeyCode::D, true);
    world.step(0.1f);
    EXPECT_NEAR(body->transform().eulerAngles().y, 1, 1e-3f);
}

TEST_F(Scripts, SpinnersTurnAboutTheirOwnAxes) {
    SceneObject* o = world.createObject("Spinner");
    o->transform().setRotation(Quaternion::euler(0, 0, 90));  // lying on its side
    o->addComponent<RotateYaw>();
    world.step(0.1f);
    // Multiplying on the right turns about the object's own y; on the left it would be the world's
    // y. The 9 degrees are 0.1 s at 90 degrees a second.
    const Quaternion want = Quaternion::euler(0, 0, 90) * Quaternion::euler(0, 9, 0);
    EXPECT_LT(Quaternion::angle(o->transform().rotation(), want), 1e-2f) << "about its own y";
    SceneObject* a = world.createObject("Anim");
    a->addComponent<RotateAnimation>();
    world.step(0.1f);
    EXPECT_NEAR(a->transform().eulerAngles().y, 1, 1e-3f);
}

TEST(TriangulatorTest, SquaresEitherWayAndBadOutlines) {
    // A simple outline of n points gives n - 2 triangles: 2 for a square, 4 for the six-point L.
    // Fewer than three points give none and no warning, while an outline that cannot be cut up
    // properly must still end, with a warning.
    struct Case {
        const char* name;
        std::vector<Vector3> outline;
        int triangles;  // -1: any, as long as it ends
        bool warns;
    } cases[] = {
        {"counter-clockwise square", {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, 2, false},
        {"clockwise square", {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, 2, false},
        {"concave L", {{0, 0, 0}, {2, 0, 0}, {2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}}, 4, false},
        {"two points", {{0, 0, 0}, {1, 0, 0}}, 0, false},
        {"bow tie crosses itself", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}}, -1, true},
        {"all on a line", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 0, true},
    };
    for (const Case& c : cases) {
        LogCapture log;
        Triangulator t(c.outline);
        const std::vector<int32_t> ids = t.Triangulate();
        if (c.triangles >= 0) {
            EXPECT_EQ(ids.size(), size_t(c.triangles) * 3) << c.name;
        }
        // These hold for bad outlines too: the result is made of whole triangles, and each index
        // points into the outline.
        EXPECT_EQ(ids.size() % 3, 0u) << c.name;
        EXPECT_EQ(log.count(LogLevel::Warning) > 0, c.warns) << c.name;
        for (int32_t i : ids) EXPECT_LT(size_t(i), c.outline.size()) << c.name;
    }
    EXPECT_GT(Triangulator({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}).Area(), 0) << "counter-clockwise is positive";
    EXPECT_TRUE(Triangulator::InsideTriangle({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0.5f, 0})) << "on an edge counts";
}

}  // namespace

namespace {

TEST(BallGun, AClickShootsASmallFastBallFromTheCamera) {
    World world;
    // This test does not use the Scripts fixture, so it resets the shared input itself, here and
    // at the end.
    Input::reset();
    SceneObject* camObj = world.createObject("Camera");
    camObj->setTag("MainCamera");
    camObj->transform().setPosition({0, 2, 0});
    camObj->addComponent<Camera>();
    world.createObject("Gun")->addComponent<CamBallShoot>();
    world.step();
    // Counted after the gun has started, so the one extra object later can only come from the
    // click.
    const size_t before = world.allObjects(false).size();
    Input::injectMouseButton(0, true);
    world.step();
    Input::injectMouseButton(0, false);
    ASSERT_EQ(world.allObjects(false).size(), before + 1);
    // Relies on the newest object being last in the list.
    SceneObject* ball = world.allObjects(false).back();
    auto* rb = ball->getComponent<Rigidbody>();
    ASSERT_TRUE(rb);
    // A small fast ball can pass through a thin collider between two physics steps; this mode
    // sweeps its path to prevent that.
    EXPECT_EQ(rb->collisionDetectionMode(), CollisionDetectionMode::ContinuousDynamic);
    EXPECT_EQ(ball->transform().localScale(), Vector3(0.1f, 0.1f, 0.1f));
    Input::reset();
}

TEST_F(Scripts, MouseYawAndSway) {
    auto& m = world.createObject("Turret")->addComponent<MouseRotationScript>();
    // A quarter of the screen width gives 0.25 * 360 = 90 degrees, and the script's own offset of
    // 180 makes it 270.
    Input::injectMouseMove({float(Screen::width()) / 4, 10});
    world.step();
    EXPECT_NEAR(m.transform().localEulerAngles().y, 270, 1e-3f) << "a quarter across is 90 + 180";
    auto& sway = world.createObject("Sway")->addComponent<scr_camera>();
    sway.rotate_amount = 2;
    world.step();
    const float t = Time::realtimeSinceStartup();
    // Euler angles read from 0 to 360, so a negative sway is brought into that range: a sine of
    // -0.5 gives -1 and is read as 359.
    EXPECT_NEAR(sway.transform().eulerAngles().y, std::fmod(std::sin(t) * 2 + 360, 360.0f), 1e-3f);
}

}  // namespace

namespace {

TEST_F(Scripts, TextureDrawingPutsTwoTexturesAtTheTopRight) {
    auto& d = world.createObject("Display")->addComponent<SimpleTextureDrawing>();
    d.aTextures = {RenderTexture::create(2, 2), RenderTexture::create(2, 2)};
    std::vector<DebugTexture> seen;
    // Copies the list during the render phase. The hook refers to the local seen, so the world
    // must not step again after this test body ends.
    world.addHook(Phase::Render, [&] { seen = DebugDraw::textures(); });
    world.step();
    ASSERT_EQ(seen.size(), 2u);
    // Each picture is 300 wide, so this x sets its right edge on the edge of the screen.
    const float x = float(Screen::width()) - 300;
    EXPECT_EQ(seen[0].rect, Rect(x, -2, 300, 300));
    // The first picture runs from -2 to 298 and the second starts at 302, which leaves a gap of 4
    // between them.
    EXPECT_EQ(seen[1].rect, Rect(x, 302, 300, 300));
    EXPECT_EQ(seen[1].texture, d.aTextures[1]);
}

}  // namespace
