// Joints between the rigid body on their object and a connected body (none: the world). A joint
// adds a rigid body to its object when it has none. Anchors and axes are in the object's local
// space; the connected anchor is in the connected body's local space (the world's without one).
// Destroying or disabling a joint frees the bodies.
#pragma once

#include <cstdint>

#include "host/core/Object.h"
#include "host/physics/Rigidbody.h"

namespace host {

struct JointRecord;

// A spring towards a target: for hinges the target angle in degrees, for wheels the rest point of
// the suspension (0 fully extended, 1 fully compressed).
struct JointSpring {
    HOST_STRUCT(JointSpring)
    float spring = 0;                 // [Units: N·m/rad (hinge), N/m (wheel)]
    float damper = 0;                 // [Units: N·m·s/rad (hinge), N·s/m (wheel)]
    float targetPosition = 0;
    static void describe(StructBuilder<JointSpring>& b);
};

struct JointMotor {
    HOST_STRUCT(JointMotor)
    float targetVelocity = 0;         // [Units: degrees/s]
    float force = 0;                  // [Units: N·m] the most torque the motor applies
    bool freeSpin = false;            // never brakes, only drives
    static void describe(StructBuilder<JointMotor>& b);
};

struct JointLimits {
    HOST_STRUCT(JointLimits)
    float min = 0;                    // [Units: degrees] [Limit: -180..180]
    float max = 0;
    float bounciness = 0;
    static void describe(StructBuilder<JointLimits>& b);
};

struct SoftJointLimit {
    HOST_STRUCT(SoftJointLimit)
    float limit = 0;                  // [Units: degrees, or m for linear limits]
    float bounciness = 0;
    float contactDistance = 0;
    static void describe(StructBuilder<SoftJointLimit>& b);
};

class Joint : public Component {
    HOST_COMPONENT(Joint, Component)
public:
    Joint() = default;
    Joint(const Joint& other);
    ~Joint() override;

    Rigidbody* connectedBody() const { return m_connectedBody.get(); }
    Handle connectedBodyHandle() const { return m_connectedBody.handle(); }
    void setConnectedBody(Rigidbody* body);
    Vector3 anchor() const { return m_anchor; }
    void setAnchor(Vector3 a);                         // non-finite refused
    Vector3 axis() const { return m_axis; }
    void setAxis(Vector3 a);                           // zero or non-finite refused
    Vector3 connectedAnchor() const { return m_connectedAnchor; }
    void setConnectedAnchor(Vector3 a);
    bool autoConfigureConnectedAnchor() const { return m_autoConfigure; }   // the anchor's place when the connected body is set and when the joint forms
    void setAutoConfigureConnectedAnchor(bool on);
    bool enableCollision() const { return m_enableCollision; }   // between the two bodies
    void setEnableCollision(bool on);

    static void describe(TypeBuilder<Joint>& t);

    // ---- for the physics world ----
    uint32_t settingsVersion() const { return m_version; }   // grows with every change of frame or kind
    JointRecord* record() const { return m_record; }
    void setRecord(JointRecord* r) { m_record = r; }
    void setConnectedAnchorFromWorld(Vector3 a) { m_connectedAnchor = a; }   // auto-configuration

protected:
    void awake() override;
    void onEnable() override;
    void onDisable() override;
    void onValidate() override { changed(); }
    void changed() { ++m_version; }

private:
    void configureConnectedAnchor();                   // the anchor's place now, in the connected body's frame

    Ref<Rigidbody> m_connectedBody;
    Vector3 m_anchor;
    Vector3 m_axis{1, 0, 0};
    Vector3 m_connectedAnchor;
    bool m_autoConfigure = true;
    bool m_enableCollision = false;
    uint32_t m_version = 1;
    JointRecord* m_record = nullptr;                   // borrowed from the physics world
};

// Holds the two bodies in their relative pose.
class FixedJoint : public Joint {
    HOST_COMPONENT(FixedJoint, Joint)
};

// Turns about `axis` through `anchor`, with an optional motor, spring and angle limits.
class HingeJoint : public Joint {
    HOST_COMPONENT(HingeJoint, Joint)
public:
    bool useMotor = false;
    JointMotor motor;
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;

    void setUseMotor(bool on) { useMotor = on; changed(); }
    void setMotor(JointMotor m) { motor = m; changed(); }
    void setUseLimits(bool on) { useLimits = on; changed(); }
    void setLimits(JointLimits l);                     // min and max clamped to -180..180 and ordered
    void setUseSpring(bool on) { useSpring = on; changed(); }
    void setSpring(JointSpring s) { spring = s; }
    float angle() const;                               // [Units: degrees] from the pose the joint formed in
    float velocity() const;                            // [Units: degrees/s] about the axis

    static void describe(TypeBuilder<HingeJoint>& t);
};

// A ball joint for ragdolls: twist about `axis` between the low and high limits, swing about
// `swingAxis` (swing 1) and about their cross product (swing 2).
class CharacterJoint : public Joint {
    HOST_COMPONENT(CharacterJoint, Joint)
public:
    Vector3 swingAxis{0, 1, 0};
    SoftJointLimit lowTwistLimit{-20, 0, 0};
    SoftJointLimit highTwistLimit{70, 0, 0};
    SoftJointLimit swing1Limit{40, 0, 0};
    SoftJointLimit swing2Limit{40, 0, 0};
    bool enableProjection = false;                     // pull the body back when the anchors drift apart
    float projectionDistance = 0.1f;                   // [Units: m]
    float projectionAngle = 180.0f;                    // [Units: degrees]

    void setSwingAxis(Vector3 a);
    void setLimits(SoftJointLimit low, SoftJointLimit high, SoftJointLimit swing1, SoftJointLimit swing2);
    void setEnableProjection(bool on) { enableProjection = on; }

    static void describe(TypeBuilder<CharacterJoint>& t);
};

#define HOST_CONFIGURABLE_JOINT_MOTION(X) X(Locked, 0) X(Limited, 1) X(Free, 2)
HOST_ENUM(ConfigurableJointMotion, int32_t, HOST_CONFIGURABLE_JOINT_MOTION)
#define HOST_JOINT_PROJECTION_MODE(X) X(None, 0) X(PositionAndRotation, 1)
HOST_ENUM(JointProjectionMode, int32_t, HOST_JOINT_PROJECTION_MODE)

// Each linear and angular degree of freedom locked, limited or free; x is `axis`, y `secondaryAxis`.
class ConfigurableJoint : public Joint {
    HOST_COMPONENT(ConfigurableJoint, Joint)
public:
    Vector3 secondaryAxis{0, 1, 0};
    ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
    ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
    SoftJointLimit linearLimit{0, 0, 0};
    SoftJointLimit lowAngularXLimit{0, 0, 0};
    SoftJointLimit highAngularXLimit{0, 0, 0};
    SoftJointLimit angularYLimit{0, 0, 0};
    SoftJointLimit angularZLimit{0, 0, 0};
    JointProjectionMode projectionMode = JointProjectionMode::None;
    float projectionDistance = 0.1f;
    float projectionAngle = 180.0f;

    void setMotions(ConfigurableJointMotion x, ConfigurableJointMotion y, ConfigurableJointMotion z,
                    ConfigurableJointMotion ax, ConfigurableJointMotion ay, ConfigurableJointMotion az);
    void setProjectionMode(JointProjectionMode m) { projectionMode = m; }
    void settingsChanged() { changed(); }              // after writing the fields directly

    static void describe(TypeBuilder<ConfigurableJoint>& t);
};

}  // namespace host
