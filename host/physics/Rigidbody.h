// A rigid body: the object (and the colliders on it and below it, as one compound) moves under
// forces and contacts. Dynamic bodies are written back to their transform after each step;
// kinematic ones follow their transform. Setting the transform of a dynamic body teleports it.
#pragma once

#include <cstdint>

#include "host/core/Object.h"

namespace host {

struct BodyRecord;

#define HOST_COLLISION_DETECTION_MODE(X) X(Discrete, 0) X(Continuous, 1) X(ContinuousDynamic, 2)
HOST_ENUM(CollisionDetectionMode, int32_t, HOST_COLLISION_DETECTION_MODE)

// How a force argument is read: force and acceleration act over one step (F·dt), impulse and
// velocity change at once; acceleration and velocity change ignore the mass.
#define HOST_FORCE_MODE(X) X(Force, 0) X(Impulse, 1) X(VelocityChange, 2) X(Acceleration, 5)
HOST_ENUM(ForceMode, int32_t, HOST_FORCE_MODE)

class Rigidbody : public Component {
    HOST_COMPONENT(Rigidbody, Component)
public:
    static constexpr float kMinMass = 1e-7f;

    Rigidbody() = default;
    Rigidbody(const Rigidbody& other);
    ~Rigidbody() override;

    float mass() const { return m_mass; }              // [Units: kg]
    void setMass(float m);                             // <= 0 clamps to kMinMass; non-finite refused
    float drag() const { return m_drag; }              // [Units: 1/s] our own: v *= max(0, 1 - drag·dt) per step
    void setDrag(float d);                             // [Limit: >= 0]
    float angularDrag() const { return m_angularDrag; }
    void setAngularDrag(float d);
    bool useGravity() const { return m_useGravity; }
    void setUseGravity(bool on);
    bool isKinematic() const { return m_isKinematic; }
    void setKinematic(bool on);
    bool detectCollisions() const { return m_detectCollisions; }   // off: out of the simulation
    void setDetectCollisions(bool on);
    CollisionDetectionMode collisionDetectionMode() const { return m_mode; }
    void setCollisionDetectionMode(CollisionDetectionMode m);   // the continuous modes sweep fast bodies

    // Local to the object, unscaled: from the colliders until set, then fixed until reset.
    Vector3 centerOfMass() const;
    void setCenterOfMass(Vector3 c);
    void resetCenterOfMass();
    Vector3 worldCenterOfMass() const;

    Vector3 velocity() const;                          // [Units: m/s] world
    void setVelocity(Vector3 v);                       // non-finite refused; wakes the body
    Vector3 angularVelocity() const;                   // [Units: rad/s] world
    void setAngularVelocity(Vector3 w);
    float speed() const { return velocity().magnitude(); }
    Vector3 getPointVelocity(Vector3 worldPoint) const;   // [Units: m/s] of the body's material at that point
    Vector3 inertiaTensor() const;                     // [Units: kg·m²] principal moments in the body's frame
    bool isMoving() const;                             // awake and faster than 0.01 m/s or rad/s

    void addForce(Vector3 force, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode = ForceMode::Force);
    void addTorque(Vector3 torque, ForceMode mode = ForceMode::Force);
    // Pushes away from `position` lowered by `upwardsModifier`, falling linearly from `force` at the
    // centre to 0 at `radius` (0: no falloff), as a force over one step by default.
    void addExplosionForce(float force, Vector3 position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool isSleeping() const;
    void sleep();
    void wakeUp();

    static void describe(TypeBuilder<Rigidbody>& t);

    // ---- for the physics world ----
    BodyRecord* record() const { return m_record; }    // owned by the physics world; null outside it
    void setRecord(BodyRecord* r) { m_record = r; }
    Vector3 storedVelocity() const { return m_velocity; }   // kept while out of the world
    Vector3 storedAngularVelocity() const { return m_angularVelocity; }
    void storeVelocities(Vector3 v, Vector3 w) { m_velocity = v; m_angularVelocity = w; }
    bool hasCustomCenterOfMass() const { return m_customCenterOfMass; }
    Vector3 customCenterOfMass() const { return m_centerOfMass; }

protected:
    void onEnable() override;
    void onDisable() override;
    void onValidate() override;

private:
    float m_mass = 1.0f;
    float m_drag = 0.0f;
    float m_angularDrag = 0.05f;
    bool m_useGravity = true;
    bool m_isKinematic = false;
    bool m_detectCollisions = true;
    CollisionDetectionMode m_mode = CollisionDetectionMode::Discrete;
    bool m_customCenterOfMass = false;
    Vector3 m_centerOfMass;
    Vector3 m_velocity, m_angularVelocity;
    BodyRecord* m_record = nullptr;                    // borrowed from the physics world
};

}  // namespace host
