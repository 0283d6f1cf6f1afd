// A wheel under a rigid body: a ray down the object's −up axis finds the ground, a spring and
// damper hold the body up, and motor, brake and tyre grip act at the contact, every step.
#pragma once

#include "host/physics/Collider.h"
#include "host/physics/Joint.h"

namespace host {

// The ground contact of a wheel in the last step.
struct WheelHit {
    Vector3 point;                                     // where the tyre touches
    Vector3 normal;                                    // of the ground
    Vector3 forwardDir, sidewaysDir;                   // of the tyre on the ground
    float force = 0;                                   // [Units: N] suspension force along the normal
    float forwardSlip = 0, sidewaysSlip = 0;           // [Units: m/s] contact velocity along those directions
    Ref<Collider> collider;                            // the ground
};

class WheelCollider : public Collider {
    HOST_COMPONENT(WheelCollider, Collider)
public:
    float radius() const { return m_radius; }          // [Units: m]
    void setRadius(float r);
    float mass() const { return m_mass; }              // [Units: kg] of the wheel, for its spin
    void setMass(float m);
    float wheelDampingRate() const { return m_damping; }   // slows the free spin
    void setWheelDampingRate(float d);
    float suspensionDistance() const { return m_suspension; }   // [Units: m] travel from extended to compressed
    void setSuspensionDistance(float d);
    float forceAppPointDistance() const { return m_forcePoint; }   // [Units: m] above the tyre's base
    void setForceAppPointDistance(float d);
    Vector3 center() const { return m_center; }        // local: the top of the suspension
    void setCenter(Vector3 c);
    JointSpring suspensionSpring() const { return m_spring; }
    void setSuspensionSpring(JointSpring s);           // negative or non-finite parts refused

    float steerAngle() const { return m_steer; }       // [Units: degrees] about the object's up axis
    void setSteerAngle(float degrees);
    float motorTorque() const { return m_motor; }      // [Units: N·m] drives the wheel forward
    void setMotorTorque(float t);
    float brakeTorque() const { return m_brake; }      // [Units: N·m] [Limit: >= 0]
    void setBrakeTorque(float t);

    bool isGrounded() const { return m_grounded; }
    bool getGroundHit(WheelHit& out) const;            // false in the air
    void getWorldPose(Vector3& position, Quaternion& rotation) const;   // the wheel's centre and spin
    float rpm() const { return m_rpm; }
    float suspensionForce() const { return m_hit.force; }   // [Units: N] of the last step
    float motorForce() const { return m_motorForce; }       // [Units: N] forward push of the last step
    float brakeForce() const { return m_brakeForce; }       // [Units: N] braking of the last step

    Bounds bounds() const override;

    static void describe(TypeBuilder<WheelCollider>& t);

    // ---- for the physics world: one step of the wheel on its body, which stands on `wheels` wheels ----
    void simulate(Rigidbody& body, float dt, int wheels);

private:
    float m_radius = 0.5f;
    float m_mass = 20.0f;
    float m_damping = 0.25f;
    float m_suspension = 0.3f;
    float m_forcePoint = 0.0f;
    Vector3 m_center;
    JointSpring m_spring{35000.0f, 4500.0f, 0.5f};
    float m_steer = 0, m_motor = 0, m_brake = 0;

    bool m_grounded = false;
    WheelHit m_hit;
    float m_compression = 0;                           // [Units: m] from fully extended
    float m_rpm = 0;
    float m_spin = 0;                                  // [Units: degrees] accumulated roll, for the pose
    float m_motorForce = 0, m_brakeForce = 0;
};

}  // namespace host
