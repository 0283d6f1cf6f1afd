// A raycast wheel. Each step, before the world steps:
// - a ray from the suspension top (centre) down the object's −up axis, as long as the suspension
//   travel plus the radius, finds the ground (not the wheel's own body, no triggers);
// - the suspension pushes along the object's up axis with spring × (compression − target ×
//   travel) + damper × compression rate, never pulling;
// - the tyre: motor torque / radius forward, brake torque / radius against the rolling direction,
//   and a sideways force that cancels the slide within the step (with the body's effective mass
//   at the contact, shared among its wheels, so the wheels together never overshoot); the two are
//   held inside the grip circle of the suspension force (friction 1) and act at the contact.
#include "host/physics/WheelCollider.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"

namespace host {

HOST_REGISTER(WheelCollider)

namespace {
constexpr float kPi = 3.14159265358979f;
constexpr float kGrip = 1.0f;   // tyre friction against the ground

bool finiteOr(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Log::warning(std::string("WheelCollider: non-finite ") + what + " refused");
    return false;
}
}  // namespace

void WheelCollider::setRadius(float r) {
    if (finiteOr(r, "radius")) m_radius = std::max(1e-3f, r);
}
void WheelCollider::setMass(float m) {
    if (finiteOr(m, "mass")) m_mass = std::max(1e-3f, m);
}
void WheelCollider::setWheelDampingRate(float d) {
    if (finiteOr(d, "damping rate")) m_damping = std::max(0.0f, d);
}
void WheelCollider::setSuspensionDistance(float d) {
    if (finiteOr(d, "suspension distance")) m_suspension = std::max(0.0f, d);
}
void WheelCollider::setForceAppPointDistance(float d) {
    if (finiteOr(d, "force point")) m_forcePoint = d;
}
void WheelCollider::setCenter(Vector3 c) {
    if (finiteOrWarn(c, "center")) m_center = c;
}
void WheelCollider::setSuspensionSpring(JointSpring s) {
    if (!std::isfinite(s.spring) || !std::isfinite(s.damper) || !std::isfinite(s.targetPosition) || s.spring < 0 ||
        s.damper < 0) {
        Log::warning("WheelCollider: suspension spring refused");
        return;
    }
    s.targetPosition = std::clamp(s.targetPosition, 0.0f, 1.0f);
    m_spring = s;
}
void WheelCollider::setSteerAngle(float d) {
    if (finiteOr(d, "steer angle")) m_steer = d;
}
void WheelCollider::setMotorTorque(float t) {
    if (finiteOr(t, "motor torque")) m_motor = t;
}
void WheelCollider::setBrakeTorque(float t) {
    if (finiteOr(t, "brake torque")) m_brake = std::max(0.0f, t);
}

bool WheelCollider::getGroundHit(WheelHit& out) const {
    if (!m_grounded) return false;
    out = m_hit;
    return true;
}

void WheelCollider::getWorldPose(Vector3& position, Quaternion& rotation) const {
    const Transform& t = transform();
    Vector3 top = t.transformPoint(m_center);
    float travel = m_suspension - m_compression;
    position = top - t.up() * travel;
    rotation = t.rotation() * Quaternion::angleAxis(m_steer, Vector3::up()) * Quaternion::angleAxis(m_spin, Vector3::right());
}

Bounds WheelCollider::bounds() const {
    Vector3 p;
    Quaternion q;
    getWorldPose(p, q);
    return Bounds(p, Vector3::one() * (2 * m_radius));
}

// The mass the body shows to a push along `dir` at `point`: linear and turning parts together.
static float effectiveMass(const Rigidbody& body, Vector3 point, Vector3 dir) {
    Vector3 inertia = body.inertiaTensor();
    Vector3 arm = Vector3::cross(point - body.worldCenterOfMass(), dir);
    Vector3 local = body.transform().rotation().inverse() * arm;
    float denominator = 1.0f / body.mass();
    if (inertia.x > 0) denominator += local.x * local.x / inertia.x;
    if (inertia.y > 0) denominator += local.y * local.y / inertia.y;
    if (inertia.z > 0) denominator += local.z * local.z / inertia.z;
    return 1.0f / denominator;
}

void WheelCollider::simulate(Rigidbody& body, float dt, int wheels) {
    if (!(dt > 0)) return;
    const Transform& t = transform();
    const Vector3 up = t.up();
    const Vector3 top = t.transformPoint(m_center);
    const float reach = m_suspension + m_radius;
    const float inertia = 0.5f * m_mass * m_radius * m_radius;
    float omega = m_rpm * 2 * kPi / 60;   // [Units: rad/s]
    m_motorForce = m_brakeForce = 0;

    const RaycastHit* ground = nullptr;
    auto hits = Physics::raycastAll(top, -up, reach, Physics::layerCollisionMask(sceneObject().layer()),
                                    TriggerPolicy::Ignore);
    for (const RaycastHit& h : hits)
        if (h.rigidbody() != &body) {
            ground = &h;
            break;
        }
    if (!ground) {
        // In the air the wheel spins up under the motor and slows under the brake and its damping.
        m_grounded = false;
        m_hit = WheelHit();
        m_compression = 0;
        float torque = m_motor - (omega > 0 ? 1.0f : omega < 0 ? -1.0f : 0.0f) * m_brake - m_damping * omega;
        float next = omega + torque / inertia * dt;
        if (m_brake > 0 && next * omega < 0) next = 0;   // brakes stop the spin, never reverse it
        omega = next;
        m_rpm = omega * 60 / (2 * kPi);
        m_spin = std::fmod(m_spin + omega * dt * 180 / kPi, 360.0f);
        return;
    }

    const float compression = std::clamp(m_suspension - (ground->distance - m_radius), 0.0f, m_suspension);
    const float rate = (compression - m_compression) / dt;
    m_compression = compression;
    float suspension = m_spring.spring * (compression - m_spring.targetPosition * m_suspension) + m_spring.damper * rate;
    suspension = std::max(0.0f, suspension);
    Vector3 at = ground->point + up * m_forcePoint;
    body.addForceAtPosition(up * suspension, at);

    const Vector3 normal = ground->normal;
    Vector3 heading = t.rotation() * (Quaternion::angleAxis(m_steer, Vector3::up()) * Vector3::forward());
    Vector3 forward = (heading - normal * Vector3::dot(heading, normal)).normalized();
    Vector3 side = Vector3::cross(normal, forward).normalized();
    Vector3 pointVelocity = body.getPointVelocity(ground->point);
    float vf = Vector3::dot(pointVelocity, forward);
    float vs = Vector3::dot(pointVelocity, side);
    const float shareOf = 1.0f / static_cast<float>(std::max(1, wheels));
    const float forwardMass = effectiveMass(body, ground->point, forward) * shareOf;
    const float sideMass = effectiveMass(body, ground->point, side) * shareOf;

    m_motorForce = m_motor / m_radius;
    float brakeMax = m_brake / m_radius;
    m_brakeForce = std::min(brakeMax, std::abs(vf) * forwardMass / dt);
    float longitudinal = m_motorForce - (vf > 0 ? 1.0f : vf < 0 ? -1.0f : 0.0f) * m_brakeForce;
    float lateral = -vs * sideMass / dt;
    float grip = kGrip * suspension;
    float total = std::sqrt(longitudinal * longitudinal + lateral * lateral);
    if (total > grip && total > 0) {
        longitudinal *= grip / total;
        lateral *= grip / total;
    }
    body.addForceAtPosition(forward * longitudinal + side * lateral, ground->point);

    m_grounded = true;
    m_hit.point = ground->point;
    m_hit.normal = normal;
    m_hit.forwardDir = forward;
    m_hit.sidewaysDir = side;
    m_hit.force = suspension;
    m_hit.forwardSlip = vf - omega * m_radius;
    m_hit.sidewaysSlip = vs;
    m_hit.collider = ground->collider;
    omega = vf / m_radius;   // rolling
    m_rpm = omega * 60 / (2 * kPi);
    m_spin = std::fmod(m_spin + omega * dt * 180 / kPi, 360.0f);
}

void WheelCollider::describe(TypeBuilder<WheelCollider>& t) {
    t.field("radius", &WheelCollider::m_radius)
        .field("mass", &WheelCollider::m_mass)
        .field("wheelDampingRate", &WheelCollider::m_damping)
        .field("suspensionDistance", &WheelCollider::m_suspension)
        .field("forceAppPointDistance", &WheelCollider::m_forcePoint)
        .field("center", &WheelCollider::m_center)
        .field("suspensionSpring", &WheelCollider::m_spring);
}

}  // namespace host
