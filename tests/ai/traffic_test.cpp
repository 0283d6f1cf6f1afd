/*
 * Tests car drivers and the traffic system from small decisions up to whole scenes. Pure functions
 * are checked against tables; a driver is then put on a car and its choices are read from the
 * car's inputs; last, a traffic system makes and removes cars around a player or camera. Lanes are
 * rows of evenly spaced nodes that a driver walks by index in either direction, and a crossroad
 * links their ends. Many tests set speeds or positions by hand and call the step directly, so the
 * order of those settings and the frames matters.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CarFixture.h"
#include "host/core/Log.h"
#include "host/render/Camera.h"

namespace {

using host::Vector3;
using house::CrossRoadType;

struct DriverTest : CarWorld {
    // Runs one frame before handing the driver over, so that it has started when a test gives it a
    // path.
    VehicleAI* driver(VehicleCar* car) {
        VehicleAI* ai = car->getOrAllocAI();
        frames(1);
        return ai;
    }
};

TEST_F(DriverTest, ReachingATarget) {
    VehicleAI ai;
    // Neither distance nor angle decides alone. At 6 m a target straight ahead is not reached, but
    // one at 80 degrees is, since the car is passing it. At 80 degrees 6 m is near enough and 11 m
    // is not. A target 9 m away counts at 100 degrees but not directly behind.
    struct Row {
        const char* name;
        float d, angleDeg;
        bool reached;
    } rows[] = {
        {"6 m straight ahead", 6, 0, false},
        {"6 m at 80 degrees", 6, 80, true},
        {"11 m at 80 degrees", 11, 80, false},
        {"4 m ahead", 4, 0, true},
        {"9 m at 100 degrees", 9, 100, true},
        {"9 m behind", 9, 180, false},
    };
    for (const Row& r : rows)
        EXPECT_EQ(ai.isTargetReached(r.d, std::cos(r.angleDeg * host::mathf::Deg2Rad)), r.reached) << r.name;
}

TEST_F(DriverTest, SideObstaclesBiasTheSteering) {
    // The nearer side wins and gives the full 30 degrees away from it; a side without a hit counts
    // as farther than any hit. With both sides free the bias shrinks by 120 degrees a second: in
    // 0.1 s 30 becomes 18, while 5 would pass zero and so stops there.
    struct Row {
        const char* name;
        float bias, right, left, expect;
    } rows[] = {
        {"left nearer steers right", 0, 12, 10, 30},
        {"right nearer steers left", 0, 5, VehicleAI::kNoHit, -30},
        {"nothing: eases towards 0", 30, VehicleAI::kNoHit, VehicleAI::kNoHit, 30 - 120 * 0.1f},
        {"nothing: stops at 0", 5, VehicleAI::kNoHit, VehicleAI::kNoHit, 0},
    };
    for (const Row& r : rows)
        EXPECT_FLOAT_EQ(VehicleAI::nextSteerAngleBias(r.bias, 0.1f, r.right, r.left), r.expect) << r.name;
}

TEST_F(DriverTest, ThrottleBrakeAndBackingUp) {
    VehicleCar* car = makeCar({0, 1.0f, 0});
    // A kinematic body isn't moved by physics, so the car stays where the wall is measured from.
    // No frame runs between setting the speed and update(), so the driver reads exactly the value
    // given.
    car->rb->setKinematic(true);
    VehicleAI* ai = driver(car);
    // Five nodes over 100 m stand 25 m apart, so index 1 is a target 25 m straight ahead, too far
    // to count as reached.
    ai->startFollowingPath(lane("L", {0, 0, 0}, {0, 0, 100}, 5), false, 1);

    car->currentSpeed = 2;
    ai->update();
    EXPECT_EQ(car->inputVertical, 1);
    EXPECT_FALSE(car->inputBrake);

    car->currentSpeed = ai->maxSpeed;  // at the limit: brakes instead of coasting
    ai->update();
    EXPECT_EQ(car->inputVertical, -1);
    EXPECT_TRUE(car->inputBrake);

    // A wall just ahead: a tenth of the limit for the next second.
    box("Wall", car->transform().position() + Vector3{0, 0.5f, 2.2f}, {6, 3, 0.2f});
    car->currentSpeed = 2;
    ai->update();
    // The slowdown multiplies the speed limit: 10 m/s times 0.1 leaves 1 m/s. The same 2 m/s that
    // got full throttle above therefore gets the brake now.
    EXPECT_FLOAT_EQ(ai->m_AvoidOtherCarSlowdown, 0.1f);
    EXPECT_TRUE(car->inputBrake);  // limit 1 m/s < 2 m/s
}

TEST_F(DriverTest, AStuckCarBacksUpAndStopsAfterTwoSeconds) {
    VehicleCar* car = makeCar({0, 1.0f, 0});
    car->rb->setKinematic(true);  // it can't move: stuck
    VehicleAI* ai = driver(car);
    ai->startFollowingPath(lane("L", {0, 0, 0}, {0, 0, 100}, 5), false, 1);
    // Progress is measured from the saved position, so the stuck time starts from where the car
    // stands now.
    ai->lastSavedPos = car->transform().position();
    // Backing up starts after 1.5 s without progress and ends after 2 s of it.
    int firstBack = -1, firstForward = -1;
    for (int i = 0; i < 250; ++i) {  // 5 s
        // Read before the frame because the flag can change during it. A frame that begins in
        // reverse must still give reverse input.
        const bool wasBacking = ai->bDriveBackwards;
        frames(1);
        if (wasBacking) {
            EXPECT_EQ(car->inputVertical, -1) << i;
        }
        // Only the first switch each way is kept; the car remains stuck, so the flag may flip
        // again within the 5 s.
        if (ai->bDriveBackwards && firstBack < 0) firstBack = i;
        if (!ai->bDriveBackwards && firstBack >= 0 && firstForward < 0) firstForward = i;
    }
    EXPECT_NEAR(firstBack * kDt, 1.5f, 0.15f);
    ASSERT_GT(firstForward, firstBack);
    // Still stuck backwards: another 1.5 s without progress switches it back.
    EXPECT_NEAR((firstForward - firstBack) * kDt, 1.5f, 0.1f);

    // Free to roll back, it stops backing up after 2 s.
    car->rb->setKinematic(false);
    // A few frames let the freed body settle before reversing is forced.
    frames(5);
    ai->bDriveBackwards = true;
    // The timer is cleared along with setting the flag, so the 2 s are counted from here. The loop
    // below gives up after 500 frames, 10 s, instead of hanging if the driver never stops
    // reversing.
    ai->rearDriveTime = 0;
    int backed = 0;
    while (ai->bDriveBackwards && backed < 500) {
        frames(1);
        ++backed;
    }
    EXPECT_NEAR(backed * kDt, 2.0f, 0.1f);
    // Negative speed shows that the car really was rolling back, so it was the time limit that
    // ended the reversing and not a lack of progress.
    EXPECT_LT(car->currentSpeed, 0.0f);
}

TEST_F(DriverTest, StartFollowingAndTheEmptyOrMissingRoad) {
    VehicleCar* car = makeCar({0, 1.0f, 0});
    VehicleAI* ai = driver(car);
    house::Polyline* l = lane("L", {0, 0, 0}, {0, 0, 30}, 4);
    // Index -1 asks for the natural start of the lane: the last node, 3 of 0 to 3, when reversed,
    // and node 0 when not.
    ai->startFollowingPath(l, true, -1);
    EXPECT_EQ(ai->curIndex, 3);
    EXPECT_EQ(ai->currentTarget, l->getWorldPoint(3));
    ai->startFollowingPath(l, false, -1);
    EXPECT_EQ(ai->curIndex, 0);

    // No road component (outside a traffic system): the end keeps the last target.
    ai->startFollowingPath(l, false, 3);
    ai->onTargetReached();
    EXPECT_EQ(ai->currentTarget, l->getWorldPoint(3));

    house::Polyline* empty = lane("Empty", {}, {}, 2);
    // With no nodes there is nothing to aim at, so neither starting nor reaching may index the
    // list; the target of the earlier lane has to survive both calls.
    empty->nodes.clear();
    ai->startFollowingPath(empty, false, -1);
    ai->onTargetReached();
    EXPECT_EQ(ai->currentTarget, l->getWorldPoint(3));
}

TEST_F(DriverTest, AtACrossroadTheDriverTakesAnExit) {
    host::SceneObject* root = world.createObject("Traffic");
    house::Polyline* a = lane("RoadA", {0, 0, -50}, {0, 0, 0}, 3, root);
    // The return lane of RoadA is marked as an exit like the others, so only being the twin of
    // RoadA can rule it out.
    house::Polyline* ab = lane("RoadAb", {4, 0, 0}, {4, 0, -50}, 3, root);
    house::Polyline* out = lane("RoadOut", {0, 0, 5}, {0, 0, 60}, 3, root);        // starts here
    house::Polyline* into = lane("RoadInto", {-60, 0, 2}, {-5, 0, 2}, 3, root);    // ends here
    crossroad({0, 0, 2}, {a, ab, out, into},
              {CrossRoadType::Entrance, CrossRoadType::Exit, CrossRoadType::Exit, CrossRoadType::Exit}, root);
    // Added after the lanes and the crossroad, so that they are already under the root when the
    // system collects its roads.
    TrafficSystem& ts = root->addComponent<TrafficSystem>();
    ASSERT_EQ(ts.roads.size(), 4u);

    VehicleCar* car = makeCar({0, 1.0f, -50});
    VehicleAI* ai = driver(car);
    int forwardOut = 0, reversedInto = 0;
    // Two exits are open, so twenty trials make it very unlikely that chance leaves one of them
    // untried.
    for (int trial = 0; trial < 20; ++trial) {
        host::LogCapture log;
        // Index 2 is the last node of RoadA, so reaching it takes the driver onto the crossroad
        // and not to a next node.
        ai->startFollowingPath(a, false, 2);
        ai->onTargetReached();
        // Never its own twin, and only an exit.
        if (ai->curLine.get() == out) {
            ++forwardOut;
            EXPECT_FALSE(ai->bReversedFollow);
            EXPECT_EQ(ai->curIndex, 0);
            EXPECT_TRUE(log.contains(host::LogLevel::Info, "Changing path from RoadA to RoadOut"));
        } else {
            ASSERT_EQ(ai->curLine.get(), into);
            ++reversedInto;
            // This road ends at the crossroad, so it can only be entered from its far end: the
            // driver walks it backwards from its last node, 2.
            EXPECT_TRUE(ai->bReversedFollow);
            EXPECT_EQ(ai->curIndex, 2);
            EXPECT_EQ(ai->currentTarget, into->getWorldPoint(2));
        }
    }
    EXPECT_GT(forwardOut, 0);
    EXPECT_GT(reversedInto, 0);
}

TEST_F(DriverTest, DriverFollowsALaneAndLeavesTheCarToThePlayer) {
    VehicleCar* car = makeCar({0, 1.0f, 0});
    VehicleAI* ai = driver(car);
    house::Polyline* l = lane("L", {0, 0, 0}, {0, 0, 200}, 11);
    ai->startFollowingPath(l, false, 1);
    // 400 frames are 8 s. The nodes stand 20 m apart, so an index above 1 means that the car has
    // passed the one it was sent to.
    frames(400);
    EXPECT_GT(ai->curIndex, 1);
    EXPECT_GT(car->transform().position().z, 10);
    EXPECT_NEAR(car->transform().position().x, 0, 2.0f);

    makePlayer({5, 0.1f, car->transform().position().z});
    frames(2);
    car->attachPlayer();
    // A marker value that the player's idle controls must replace with 0 during the frame. The
    // driver's own update then runs by hand, and any throttle it gave would show.
    car->inputVertical = 0.25f;
    frames(1);
    ai->update();
    EXPECT_EQ(car->inputVertical, 0.0f);  // the player's input, nobody else's
}

TEST_F(DriverTest, FollowPathOnStart) {
    house::Polyline* l = lane("L", {0, 0, 0}, {0, 0, 30}, 4);
    host::SceneObject* o = carModel("Car", {0, 1, 0});
    o->addComponent<VehicleCar>();
    o->addComponent<VehicleAI>();
    auto& f = o->addComponent<VehicleAIFollowPathOnStart>();
    f.path = l;
    f.bReversedFollow = true;
    frames(1);
    EXPECT_EQ(o->getComponent<VehicleAI>()->curIndex, 3);
}

// ---- traffic ----

TEST(TrafficNodes, ChoosingThePlaceOnARoad) {
    // Distances are compared squared, so 100 m is passed as 10000.
    const float farSq = 100 * 100;
    const Vector3 eye{0, 0, 0};
    auto at = [](std::initializer_list<float> zs) {
        std::vector<Vector3> v;
        for (float z : zs) v.push_back({0, 0, z});
        return v;
    };
    // The answer is the nearest node outside the distance that comes before the last node inside
    // it. In {-150, -120, -300, 0, 30} that is -120, index 1, although -300 is next to the visible
    // stretch. The final node is never a start for driving, so {-120, 50} gives -1, while {-120,
    // 50, 60} has an inside node before the last and gives 0. A road that only leads out of view
    // gives -1.
    struct Row {
        const char* name;
        std::vector<Vector3> nodes;
        int expect;
    } rows[] = {
        {"all inside", at({10, 20, 30, 40}), -1},
        {"all outside", at({200, 300, 400}), -1},
        {"leading out of view", at({10, 50, 150, 250}), -1},
        {"leading into view", at({-300, -200, -150, -50, 0, 50}), 2},
        {"the nearest outside before the last inside", at({-150, -120, -300, 0, 30}), 1},
        {"the last node is never walked", at({-120, 50}), -1},
        {"an inside node before the last", at({-120, 50, 60}), 0},
        {"one node", at({-300}), -1},
        {"no nodes", {}, -1},
    };
    for (const Row& r : rows) EXPECT_EQ(TrafficSystem::chooseSpawnNode(r.nodes, eye, farSq), r.expect) << r.name;
}

struct TrafficTest : CarWorld {
    host::SceneObject* root = nullptr;
    host::SceneObject* camObj = nullptr;
    host::Camera* mainCam = nullptr;
    TrafficSystem* ts = nullptr;
    host::SceneObject* templates = nullptr;

    void build(std::function<void()> lanes) {
        templates = world.createObject("CarTemplates");
        // The template hangs under an inactive object, so it serves for copying but is not itself
        // a car on the road.
        templates->setActive(false);
        host::SceneObject* model = carModel("TrafficCar_A", {0, 0, 0});
        model->transform().setParent(&templates->transform(), false);
        VehicleCar& pfb = model->addComponent<VehicleCar>();
        root = world.createObject("Traffic");
        // Kept inactive until the lanes and the car templates are in place; activating it at the
        // end lets the system start with everything set.
        root->setActive(false);
        lanes();
        ts = &root->addComponent<TrafficSystem>();
        ts->prefabs.emplace_back(&pfb);
        root->setActive(true);
    }
    void camera(Vector3 at, float far) {
        // Created on the first call only; later calls move the same camera. Until then there is no
        // main camera, which one test relies on.
        if (!camObj) {
            camObj = world.createObject("Main Camera");
            camObj->setTag("MainCamera");
            mainCam = &camObj->addComponent<host::Camera>();
        }
        mainCam->setFarClipPlane(far);
        camObj->transform().setPosition(at);
    }
    // Skips references whose car is already destroyed but which may still be in the list.
    int liveCars() {
        int n = 0;
        for (const auto& c : ts->cars) n += c ? 1 : 0;
        return n;
    }
};

TEST_F(TrafficTest, PlayerStartOffersTheNodesWithinAHundredMetres) {
    build([&] {
        lane("Near", {0, 0, 0}, {0, 0, 60}, 3, root);        // three nodes near, the last never used
        lane("Far", {500, 0, 0}, {500, 0, 60}, 3, root);     // outside the player's boxes
    });
    ts->onPlayerSpawnAt({0, 0, 10});
    // The near lane has nodes at z = 0, 30 and 60, all within 100 m of the player. The last is
    // never a start, which leaves two cars.
    ASSERT_EQ(ts->cars.size(), 2u);
    frames(1);
    for (const auto& c : ts->cars) {
        ASSERT_TRUE(c);
        const Vector3 p = c->transform().position();
        EXPECT_NEAR(p.x, 0, 0.05f);
        EXPECT_TRUE(std::fabs(p.z) < 0.05f || std::fabs(p.z - 30) < 0.05f) << p.z;
        EXPECT_NEAR(p.y, 1.0f, 0.05f);  // dropped to the floor
        VehicleAI* ai = c->getComponent<VehicleAI>();
        ASSERT_TRUE(ai);
        EXPECT_TRUE(c->getComponent<VehicleCar>());
        EXPECT_FALSE(ai->bReversedFollow);
    }
}

TEST_F(TrafficTest, CarsComeAndGoAroundAMovingCamera) {
    // 41 nodes over 2000 m stand 50 m apart, so there is one exactly 200 m before the camera's
    // first position.
    build([&] { lane("Highway", {0, 0, -1000}, {0, 0, 1000}, 41, root); });
    ts->onPlayerSpawnAt({5000, 0, 0});  // far from every road: no start cars
    EXPECT_TRUE(ts->cars.empty());

    host::LogCapture log;
    frames(1);  // no main camera yet: nothing, not even the countdown
    EXPECT_FALSE(log.containsPart(host::LogLevel::Info, "There are"));

    camera({0, 2, 0}, 200);
    frames(1);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "There are 0 cars."));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Spawning on road Highway"));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Camera roads: 1"));
    ASSERT_EQ(ts->cars.size(), 1u);
    // The node nearest the camera outside the far distance (200 m is not inside), before the
    // visible stretch.
    EXPECT_NEAR(ts->cars[0]->transform().position().z, -200, 0.05f);
    EXPECT_FLOAT_EQ(ts->farSq, 200 * 200);

    // Nothing more until 15 s have passed.
    log.clear();
    frames(static_cast<int>(14.0f / kDt));
    EXPECT_FALSE(log.containsPart(host::LogLevel::Info, "There are"));

    // The camera moves far along the road: the first car is left behind and removed.
    camera({0, 2, 900}, 200);
    // Together with the 14 s before, this passes the 15 s pause, so the system counts its cars
    // once more.
    frames(static_cast<int>(2.0f / kDt));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "There are 1 cars."));
    frames(1);
    EXPECT_EQ(liveCars(), 1);
    // The node 200 m before the new camera position is at z = 700, so a car beyond 500 is the new
    // one and not the one left near -200.
    EXPECT_GT(ts->cars[0]->transform().position().z, 500);
}

TEST_F(TrafficTest, RemovalMarginIsOnTheSquaredDistance) {
    build([&] {});
    // Without a camera nothing fills in the view values, so they are set by hand.
    ts->far = 100;
    ts->farSq = 100 * 100;
    ts->eye = {0, 0, 0};
    auto place = [&](Vector3 at) {
        host::SceneObject* o = carModel("C", at);
        o->addComponent<VehicleCar>();
        TrafficCar& tc = o->addComponent<TrafficCar>();
        ts->cars.emplace_back(&tc);
        return o;
    };
    frames(1);
    // The squared distances are 10050 and 10150 against a limit of 10000, so the margin lies
    // between 50 and 150 square metres. In plain distance the cars are only about 0.25 m and 0.75
    // m past the limit. Counting the height of 300 would put the first far outside.
    host::SceneObject* stays = place({std::sqrt(100.0f * 100 + 50), 300, 0});  // high up, yet horizontal counts
    host::SceneObject* goes = place({0, 1, std::sqrt(100.0f * 100 + 150)});
    frames(1);
    ts->removeCarsTooFar();
    frames(1);
    ASSERT_EQ(ts->cars.size(), 1u);
    EXPECT_EQ(&ts->cars[0]->sceneObject(), stays);
    (void)goes;
}

TEST_F(TrafficTest, WreckedCarsGoButThePlayersCarStays) {
    build([&] {});
    ts->setEnabled(false);  // swept by hand below
    // A limit of 1000 m, so that no car here goes because of its distance.
    ts->farSq = 1e6f;
    auto place = [&](Vector3 at, float roll) {
        host::SceneObject* o = carModel("C", at);
        o->transform().setRotation(host::Quaternion::angleAxis(roll, Vector3::forward()));
        VehicleCar& car = o->addComponent<VehicleCar>();
        ts->cars.emplace_back(&o->addComponent<TrafficCar>());
        return &car;
    };
    VehicleCar* upright = place({0, 1, 0}, 0);
    VehicleCar* roof = place({10, 1, 0}, 180);
    VehicleCar* under = place({20, -40, 0}, 0);  // below the ground
    makePlayer({30, 0.1f, 0});
    frames(2);
    // Rolled nearly as far as the car on its roof, so only the player inside can keep it.
    VehicleCar* mine = place({40, 1, 0}, 170);
    frames(1);
    for (VehicleCar* c : {upright, roof, under, mine}) c->rb->setKinematic(true);
    mine->attachPlayer();
    // The same sweep that removes distant cars also takes those overturned or below the ground.
    // The list is already shortened when it returns, and the cars that stay keep their order.
    ts->removeCarsTooFar();
    std::vector<VehicleCar*> left;
    for (const auto& c : ts->cars) left.push_back(c->getComponent<VehicleCar>());
    EXPECT_EQ(left, (std::vector<VehicleCar*>{upright, mine}));
}

TEST_F(TrafficTest, RemoveAllCarsAndNoTemplates) {
    build([&] { lane("Near", {0, 0, 0}, {0, 0, 90}, 4, root); });
    ts->onPlayerSpawnAt({0, 0, 0});
    // Four nodes give three cars, as the last node is left out.
    EXPECT_EQ(ts->cars.size(), 3u);
    // Acts as a switch that the system obeys in its next frame, even with no camera in the scene.
    ts->RemoveAllCars = true;
    frames(1);
    EXPECT_TRUE(ts->cars.empty());
    // With no templates to copy, the same start that gave three cars gives none.
    ts->prefabs.clear();
    ts->onPlayerSpawnAt({0, 0, 0});
    EXPECT_TRUE(ts->cars.empty());
}

}  // namespace
