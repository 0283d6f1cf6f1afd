/*
 * Runs cars in a small physics world and checks how driver inputs turn into wheel torques,
 * steering, drag and movement. Some tests set the inputs on the car and call update or let frames
 * pass, so no player is needed. Others put a player behind the wheel with attachPlayer, after
 * which PlayerVehicleInput passes keys to the car and moves the follow camera until detachPlayer
 * gives body and view back. Cars that must rest on the ground get some frames to settle before
 * anything is measured.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CarFixture.h"
#include "host/render/Camera.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"

namespace {

using host::Vector3;

struct CarTest : CarWorld {};

TEST_F(CarTest, SetUpMakesPhysicalWheelsWithVisibleCopies) {
    VehicleCar* car = makeCar({0, 1.2f, 0});
    ASSERT_EQ(car->wheels.size(), 4u);
    // The wheels are expected with the back pair first, so an index of 2 or more means a front
    // wheel, and those are the ones that steer.
    const char* order[] = {"wheel_back_left", "wheel_back_right", "wheel_front_left", "wheel_front_right"};
    for (size_t i = 0; i < 4; ++i) {
        const PhysWheel& w = car->wheels[i];
        ASSERT_TRUE(w.collider) << i;
        host::SceneObject& o = w.collider->sceneObject();
        EXPECT_EQ(o.name(), order[i]);
        EXPECT_EQ(w.bFront, i >= 2) << order[i];
        // The mesh is moved from the wheel's own object to a child, leaving the collider without
        // anything visible. If both had a mesh, the wheel would be drawn twice.
        EXPECT_FALSE(o.getComponent<host::MeshRenderer>()) << order[i];
        EXPECT_FALSE(o.getComponent<host::MeshFilter>()) << order[i];
        ASSERT_TRUE(w.display) << order[i];
        EXPECT_EQ(w.display->parent(), &o.transform()) << order[i];
        EXPECT_TRUE(w.display->sceneObject().getComponent<host::MeshRenderer>()) << order[i];
        EXPECT_FLOAT_EQ(w.collider->mass(), 100);
        EXPECT_FLOAT_EQ(w.collider->suspensionDistance(), 0.8f);
        EXPECT_FLOAT_EQ(w.collider->suspensionSpring().spring, 35000);
        EXPECT_FLOAT_EQ(w.collider->suspensionSpring().damper, 4500);
        EXPECT_EQ(w.collider->center(), (Vector3{0, 0.5f, 0}));
    }
    ASSERT_TRUE(car->rb);
    EXPECT_FLOAT_EQ(car->rb->mass(), 1500);
    EXPECT_EQ(car->rb->centerOfMass(), (Vector3{0, -0.1f, 0}));
}

// A model without wheels still gets its rigid body, and the frames show that updating a car with
// an empty wheel list works.
TEST_F(CarTest, AModelWithoutWheelsIsABareBody) {
    host::SceneObject* o = world.createObject("Crate");
    o->addComponent<host::BoxCollider>();
    VehicleCar& car = o->addComponent<VehicleCar>();
    frames(3);
    EXPECT_TRUE(car.wheels.empty());
    EXPECT_TRUE(car.rb);
}

// At standstill the motor torque is 1000 times the throttle, so 0.5 gives 500, and the steering
// angle is 30 degrees times the input, so 0.5 gives 15. Braking sets the motor torque to 0 even at
// full throttle.
TEST_F(CarTest, InputsBecomeWheelTorquesAndSteering) {
    struct Row {
        const char* name;
        float steer, throttle;
        bool brake;
        float brakeTorque, motorTorque, frontSteer;
    } rows[] = {
        {"idle brakes every wheel", 0, 0, false, 1000, 0, 0},
        {"small throttle counts as idle", 0, 0.05f, false, 1000, 0, 0},
        {"throttle drives", 0, 0.5f, false, 0, 500, 0},
        {"reverse", 0, -1, false, 0, -1000, 0},
        {"brake wins over throttle", 0, 1, true, 40000, 0, 0},
        {"full left standing", -1, 0, false, 1000, 0, -30},
        {"half right standing", 0.5f, 0, false, 1000, 0, 15},
    };
    for (const Row& r : rows) {
        VehicleCar* car = makeCar({0, 1.2f, 0});
        car->rb->setKinematic(true);  // standing: the torques at speed 0
        car->inputHorizontal = r.steer;
        car->inputVertical = r.throttle;
        car->inputBrake = r.brake;
        // The update is called directly instead of running a frame, so the torques are read before
        // any physics step.
        car->update();
        for (const PhysWheel& w : car->wheels) {
            EXPECT_FLOAT_EQ(w.collider->brakeTorque(), r.brakeTorque) << r.name;
            EXPECT_FLOAT_EQ(w.collider->motorTorque(), r.motorTorque) << r.name;
            EXPECT_FLOAT_EQ(w.collider->steerAngle(), w.bFront ? r.frontSteer : 0.0f) << r.name;
        }
        // The car is destroyed at once, because the next row puts a new one in the same spot.
        host::destroyNow(&car->sceneObject());
    }
}

// Letting go of the throttle adds the idle brake but leaves the motor torque as it was: 0.8 * 1000
// = 800 stays on the wheel next to a brake torque of 1000. A car that was never driven shows 0
// instead, as in the table above.
TEST_F(CarTest, IdleKeepsTheLastMotorTorque) {
    VehicleCar* car = makeCar({0, 1.2f, 0});
    car->inputVertical = 0.8f;
    car->update();
    car->inputVertical = 0;
    car->update();
    EXPECT_FLOAT_EQ(car->wheels[0].collider->motorTorque(), 800);
    EXPECT_FLOAT_EQ(car->wheels[0].collider->brakeTorque(), 1000);
}

// The values fit 30 - 0.3 * speed with a floor of 3: 50 gives 30 - 15 = 15, and 90 gives 30 - 27 =
// 3. At 500 the line would be far below zero, so the floor keeps the car steerable.
TEST_F(CarTest, SteeringLimitFallsWithSpeed) {
    EXPECT_FLOAT_EQ(VehicleCar::steeringLimit(0), 30);
    EXPECT_FLOAT_EQ(VehicleCar::steeringLimit(50), 15);
    EXPECT_NEAR(VehicleCar::steeringLimit(90), 3, 1e-4);
    EXPECT_NEAR(VehicleCar::steeringLimit(500), 3, 1e-4);
}

TEST_F(CarTest, BrakingDragGrowsWithTheWheelsOnTheGround) {
    VehicleCar* car = makeCar({0, 1.0f, 0});
    // Drag depends on wheels touching the ground, so a car still falling would not reach the full
    // value of 1.
    frames(100);  // settled on its wheels
    car->inputBrake = true;
    frames(1);
    EXPECT_FLOAT_EQ(car->rb->drag(), 1.0f);
    // The angular drag follows the speed, so at 2 m/s it would be 0.2 and a standing car has next
    // to none.
    EXPECT_NEAR(car->rb->angularDrag(), car->rb->speed() * 0.1f, 1e-3);
    car->inputBrake = false;
    // One frame without the brake is enough to clear the drag, so it does not slow the car when it
    // drives off.
    frames(1);
    EXPECT_FLOAT_EQ(car->rb->drag(), 0.0f);
}

TEST_F(CarTest, ThrottleMovesTheCarForwardAndSpeedIsSigned) {
    VehicleCar* car = makeCar({0, 1.0f, 0});
    frames(50);
    car->inputVertical = 1;
    frames(100);
    EXPECT_GT(car->transform().position().z, 1.0f);
    EXPECT_GT(car->currentSpeed, 0.5f);
    car->inputVertical = -1;
    // Reversing takes longer than starting, because the forward speed has to be used up before
    // currentSpeed can turn negative.
    frames(250);
    EXPECT_LT(car->currentSpeed, 0.0f);
}

TEST_F(CarTest, UprightingTurnsAnAirborneCarTowardsUp) {
    VehicleCar* car = makeCar({0, 50, 0});
    car->transform().setRotation(host::Quaternion::angleAxis(30, Vector3::forward()));
    // At 50 m no wheel can touch the ground, and the falling speed makes the car plainly airborne
    // from the first frame.
    car->rb->setVelocity({0, -10, 0});
    frames(1);
    // Tilted about +z, so it is turned back about -z.
    EXPECT_LT(car->rb->angularVelocity().z, -1e-3f);
}

TEST_F(CarTest, DropToFloorPutsTheCarOneMetreAboveTheGround) {
    VehicleCar* car = makeCar({3, 500, 4});
    car->dropToFloor();
    EXPECT_NEAR(car->transform().position().y, 1.0f, 1e-3);
    EXPECT_FLOAT_EQ(car->transform().position().x, 3);
    // The ground is removed at once and not at the end of a frame, so the very next drop finds
    // nothing below the car.
    host::destroyNow(ground);
    car->transform().setPosition({0, 20, 0});
    car->dropToFloor();
    EXPECT_FLOAT_EQ(car->transform().position().y, 20);  // no ground: stays
}

TEST_F(CarTest, GettingInAndOut) {
    makePlayer({0, 0.1f, -5});
    frames(2);
    VehicleCar* car = makeCar({0, 1.0f, 0});
    frames(20);
    car->attachPlayer();
    frames(1);
    EXPECT_TRUE(car->hasPlayerDriver());
    EXPECT_EQ(car->owner.get(), body);
    // The player's body is switched off while driving and comes back on getting out.
    EXPECT_FALSE(body->activeInHierarchy());
    ASSERT_TRUE(PlayerVehicleInput::isActiveVehicleInput());
    PlayerVehicleInput* in = PlayerVehicleInput::Singleton.get();
    EXPECT_EQ(in->sceneObject().name(), "PlayerVehicleInput");
    EXPECT_EQ(in->vehicle.get(), car);
    EXPECT_EQ(host::Camera::main(), in->cam.get());  // the follow camera is the main camera

    // Getting in again lets the driver out first: the same car, the same single input.
    car->attachPlayer();
    EXPECT_EQ(car->owner.get(), body);
    EXPECT_EQ(PlayerVehicleInput::Singleton.get(), in);

    // The inputs are set to something other than zero so that their clearing can be seen. If they
    // were kept, the empty car would go on driving.
    car->inputVertical = 1;
    car->inputHorizontal = 0.5f;
    in->onKeyDown(ButtonAction::Use);
    EXPECT_FALSE(car->hasPlayerDriver());
    EXPECT_TRUE(body->activeInHierarchy());
    EXPECT_FALSE(PlayerVehicleInput::isActiveVehicleInput());
    // The normal way out is 3 m to the right of the car.
    const Vector3 expect = car->transform().position() + car->transform().right() * 3.0f;
    EXPECT_NEAR(Vector3::distance(body->transform().position(), expect), 0, 1e-3);
    EXPECT_EQ(car->inputVertical, 0);
    EXPECT_EQ(car->inputHorizontal, 0);
    EXPECT_FALSE(car->inputBrake);
    EXPECT_NE(host::Camera::main(), in->cam.get());

    car->detachPlayer();  // nobody inside: nothing
    EXPECT_TRUE(body->activeInHierarchy());
}

TEST_F(CarTest, GettingOutNextToAWallUsesTheFreeSide) {
    makePlayer({0, 0.1f, -5});
    frames(2);
    VehicleCar* car = makeCar({0, 1.0f, 0});
    frames(20);
    // The wall is 1 m thick and centred on the usual exit point, covering 2.5 to 3.5 m from the
    // car, so the player must come out at the mirrored point on the left. It is placed after the
    // car has settled, since it is measured from the car.
    box("Wall", car->transform().position() + car->transform().right() * 3.0f, {1, 6, 10});
    car->attachPlayer();
    car->detachPlayer();
    const Vector3 left = car->transform().position() - car->transform().right() * 3.0f;
    EXPECT_NEAR(Vector3::distance(body->transform().position(), left), 0, 1e-3);
}

TEST_F(CarTest, DrivingCameraFollowsWithWallsAndScroll) {
    makePlayer({0, 0.1f, -5});
    frames(2);
    VehicleCar* car = makeCar({0, 1.0f, 0});
    frames(20);
    // The pivot below is worked out once, so the car must not move while the camera distances are
    // measured.
    car->rb->setKinematic(true);
    car->attachPlayer();
    frames(2);
    PlayerVehicleInput* in = PlayerVehicleInput::Singleton.get();
    const Vector3 pivot = car->transform().position() + Vector3{0, 2, 0};
    auto dist = [&] { return Vector3::distance(in->transform().position(), pivot); };
    EXPECT_NEAR(dist(), 5, 1e-3);
    EXPECT_LT(in->transform().position().z, pivot.z);  // behind the car

    // A scroll of 2 brings the camera from 5 to 3 m for this frame only. The amount is not added
    // up, so the next frame without scrolling is back at 5.
    host::Input::injectScroll({0, 2});
    frames(1);
    EXPECT_NEAR(dist(), 3, 1e-3);
    frames(1);
    EXPECT_NEAR(dist(), 5, 1e-3);  // back once the wheel stops

    // The wall's near face is 3.5 - 0.5 = 3 m behind the pivot, and the camera stops a quarter
    // metre in front of it, at 2.75 m.
    box("Wall", pivot + Vector3{0, 0, -3.5f}, {10, 10, 1});
    frames(1);
    EXPECT_NEAR(dist(), 3.0f - 0.25f, 0.05f);  // pulled in to the wall
}

// Here the keys go the whole way through PlayerVehicleInput, where other tests write the car's
// inputs themselves.
TEST_F(CarTest, DrivingKeysReachTheCar) {
    makePlayer({0, 0.1f, -5});
    frames(2);
    VehicleCar* car = makeCar({0, 1.0f, 0});
    car->attachPlayer();
    holdKey(host::KeyCode::W, true);
    holdKey(host::KeyCode::Space, true);
    frames(2);
    EXPECT_GT(car->inputVertical, 0);
    EXPECT_TRUE(car->inputBrake);
    // The keys are released so that they do not stay held for a test that runs later.
    holdKey(host::KeyCode::W, false);
    holdKey(host::KeyCode::Space, false);
}

}  // namespace
