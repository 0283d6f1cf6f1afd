/*
 * Drives a car body on four WheelColliders through the physics world and checks suspension load,
 * contact forces, rolling, steering and refused input. The fixture builds ground, body and wheels
 * before each test, and the tests then set torques or angles and advance the world with steps().
 * Readings follow a step, so each change of input is stepped before its result is compared.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace {

using namespace physicstest;

// A 1500 kg car body with four wheels set up the way the car code does it.
struct CarTest : PhysicsTest {
    SceneObject* car = nullptr;
    Rigidbody* body = nullptr;
    std::vector<WheelCollider*> wheels;

    void SetUp() override {
        ground();
        car = world.createObject("Car");
        car->transform().setPosition({0, 1.2f, 0});
        car->addComponent<BoxCollider>().setSize({2, 0.5f, 4});
        body = &car->addComponent<Rigidbody>();
        body->setMass(1500);
        body->setCenterOfMass({0, -0.1f, 0});
        const Vector3 corners[] = {{-1, -0.5f, -1.5f}, {1, -0.5f, -1.5f}, {-1, -0.5f, 1.5f}, {1, -0.5f, 1.5f}};
        for (Vector3 c : corners) {
            SceneObject* w = world.createObject("Wheel");
            w->transform().setParent(&car->transform(), false);
            w->transform().setLocalPosition(c);
            auto& wc = w->addComponent<WheelCollider>();
            wc.setMass(100);
            wc.setWheelDampingRate(0.25f);
            wc.setSuspensionDistance(0.8f);
            wc.setForceAppPointDistance(0);
            // The wheel object sits 0.5 below the car's origin and the centre is moved up by 0.5,
            // so the wheel's centre starts level with that origin in the car's space.
            wc.setCenter({0, 0.5f, 0});
            JointSpring s = wc.suspensionSpring();
            s.spring = 35000;
            s.damper = 4500;
            wc.setSuspensionSpring(s);
            wheels.push_back(&wc);
        }
    }
};

TEST_F(CarTest, TheSuspensionCarriesTheCarOnItsWheels) {
    steps(200);
    float load = 0;
    for (WheelCollider* w : wheels) {
        EXPECT_TRUE(w->isGrounded());
        WheelHit hit;
        ASSERT_TRUE(w->getGroundHit(hit));
        EXPECT_NEAR(hit.normal.y, 1, 1e-3f);
        EXPECT_EQ(hit.collider->sceneObject().name(), "Ground");
        load += hit.force;
    }
    // The four spring forces together must match 1500 * 9.81 = 14715, give or take 5 percent
    // (about 736); the single wheels may differ.
    EXPECT_NEAR(load, 1500 * 9.81f, 1500 * 9.81f * 0.05f) << "the springs hold the weight";
    EXPECT_LT(body->velocity().magnitude(), 0.05f);
    Vector3 p;
    Quaternion q;
    wheels[0]->getWorldPose(p, q);
    EXPECT_NEAR(p.y, wheels[0]->radius(), 0.05f) << "the wheel's centre sits a radius above the ground";
}

TEST_F(CarTest, TorquesBecomeForcesAtTheContact) {
    steps(100);
    struct Case {
        const char* name;
        float motor, brake;
        float expectedMotorForce;
        bool brakes;
    };
    // The fixture sets no radius, so 1000 / 0.5 = 2000 holds only while the collider's default
    // radius is 0.5.
    const Case cases[] = {
        {"throttle", 1000, 0, 1000 / 0.5f, false},
        {"standing with the brake held", 0, 1000, 0, false},
        {"no torque", 0, 0, 0, false},
    };
    // The cases share one car and run in order, so every case sets both torques again to replace
    // those of the case before.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (WheelCollider* w : wheels) {
            w->setMotorTorque(c.motor);
            w->setBrakeTorque(c.brake);
        }
        steps(1);
        EXPECT_NEAR(wheels[0]->motorForce(), c.expectedMotorForce, 1e-3f);
        EXPECT_LE(wheels[0]->brakeForce(), c.brake / wheels[0]->radius() + 1e-3f);
    }
    for (WheelCollider* w : wheels) {
        w->setBrakeTorque(0);
        w->setMotorTorque(1000);
    }
    steps(50);
    EXPECT_GT(car->transform().position().z, 0.05f) << "the car rolls forward under the motor";
    EXPECT_GT(wheels[0]->rpm(), 0);
    for (WheelCollider* w : wheels) {
        w->setMotorTorque(0);
        w->setBrakeTorque(40000);
    }
    steps(1);
    EXPECT_GT(wheels[0]->brakeForce(), 0) << "braking against the roll";
    wheels[2]->setSteerAngle(30);
    WheelHit hit;
    ASSERT_TRUE(wheels[2]->getGroundHit(hit));
    // The contact has to be taken again after a step with the new angle; forwardDir.x is then near
    // sin 30 = 0.5.
    steps(1);
    ASSERT_TRUE(wheels[2]->getGroundHit(hit));
    EXPECT_NEAR(hit.forwardDir.x, std::sin(30 * mathf::Deg2Rad), 0.02f) << "a steered wheel rolls turned";
}

TEST_F(CarTest, AirborneWheelsSpinUpAndBadValuesAreRefused) {
    car->transform().setPosition({0, 50, 0});
    wheels[0]->setMotorTorque(500);
    steps(2);
    EXPECT_FALSE(wheels[0]->isGrounded());
    EXPECT_GT(wheels[0]->rpm(), 0);
    LogCapture log;
    wheels[0]->setSteerAngle(NAN);
    wheels[0]->setSuspensionSpring({-1, 0, 0});
    // One warning for each refused setter; the steer angle keeps its earlier 0.
    EXPECT_EQ(log.count(LogLevel::Warning), 2u);
    EXPECT_EQ(wheels[0]->steerAngle(), 0);
}

}  // namespace
