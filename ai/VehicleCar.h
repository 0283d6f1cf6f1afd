// A car the player or an AI driver drives: a rigid body on four wheel colliders, steered, driven
// and braked through three inputs, with downforce, drag and an uprighting torque of its own.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/physics/WheelCollider.h"

namespace host {
class Rigidbody;
}
class VehicleAI;
class TrafficCar;

struct PhysWheel {
    host::Ref<host::WheelCollider> collider;
    bool bFront = false;              // steers
    host::Ref<host::Transform> display;  // the visible wheel
    host::WheelHit hit;               // the last ground contact
};

class VehicleCar : public host::Component {
    HOST_COMPONENT(VehicleCar, host::Component)
public:
    static constexpr float kMass = 1500.0f;
    static constexpr float kMaxSteerDegrees = 30.0f;
    static constexpr float kBrakeTorque = 40000.0f;
    static constexpr float kIdleBrakeTorque = 1000.0f;
    static constexpr float kMotorTorque = 1000.0f;
    static constexpr float kExitSideDistance = 3.0f;

    std::vector<PhysWheel> wheels;
    host::Ref<host::SceneObject> owner;  // weak: the driver's body object, switched off while driving
    host::Ref<host::Rigidbody> rb;
    float inputHorizontal = 0;  // steering, -1..1, negative left
    float inputVertical = 0;    // throttle, -1..1, negative reverse
    bool inputBrake = false;
    float currentSpeed = 0;     // [Units: m/s] negative backwards

    void start() override;       // body and wheels
    void fixedUpdate() override;  // downforce, drag, uprighting
    void update() override;       // wheel inputs and visuals

    static void tryAddWheel(std::vector<host::Transform*>& l, host::Transform& root, const std::string& s);
    VehicleAI* getOrAllocAI();
    TrafficCar* getOrAllocTrafficCar();
    void dropToFloor();  // 1 m above the default-layer ground straight below; nothing without ground
    bool hasPlayerDriver() const { return owner.get() != nullptr; }
    void attachPlayer();  // the player's body goes off and the vehicle input takes over
    void detachPlayer();  // the body comes back on beside the car and the vehicle input goes off

    // The steering limit at a speed: 30 degrees standing, falling to 3 at 90 m/s and above.
    static float steeringLimit(float speed);
    // Where the driver gets out: 3 m to the right, else the first free spot around the car.
    host::Vector3 findExitPosition() const;

    static void describe(host::TypeBuilder<VehicleCar>& t);

private:
    void setUp();
    bool m_setUp = false;
};
