/*
 * Ties a scene component to a Bullet body held in a BodyRecord that the physics world owns.
 * Settings live in the component's own fields, so setters work with no world present; those that
 * affect how the body is built then call bodyChanged to pass the change on. Velocity and force
 * calls act directly on the Bullet body through the record, and velocities are also stored here
 * for the time without a body. Forces and torques need a non-kinematic body in the world and are
 * otherwise dropped without a message.
 */
#include "host/physics/Rigidbody.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/physics/PhysicsWorld.h"

namespace host {

HOST_REGISTER(Rigidbody)

namespace {
// Guards the setters and force calls: a NaN or infinity passed to Bullet would spread through
// velocity and position, so the caller logs, returns early and keeps its old state.
bool finiteOr(Vector3 v, const char* what) {
    if (v.isFinite()) return true;
    Log::warning(std::string("Rigidbody: non-finite ") + what + " refused");
    return false;
}
bool finiteOr(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Log::warning(std::string("Rigidbody: non-finite ") + what + " refused");
    return false;
}
// Null unless the record exists and its body is in the world. A non-null result therefore also
// proves that m_record can be dereferenced, which the callers rely on when they read
// m_record->kinematic.
btRigidBody* live(const Rigidbody& rb) {
    BodyRecord* r = rb.record();
    return r && r->inWorld ? r->body.get() : nullptr;
}
}  // namespace

// Copies settings only. The record stays null because it belongs to the other component's body,
// and the stored velocities start at their defaults.
Rigidbody::Rigidbody(const Rigidbody& other)
    : Component(other),
      m_mass(other.m_mass),
      m_drag(other.m_drag),
      m_angularDrag(other.m_angularDrag),
      m_useGravity(other.m_useGravity),
      m_isKinematic(other.m_isKinematic),
      m_detectCollisions(other.m_detectCollisions),
      m_mode(other.m_mode),
      m_customCenterOfMass(other.m_customCenterOfMass),
      m_centerOfMass(other.m_centerOfMass) {}

Rigidbody::~Rigidbody() {
    // The world may already be gone at destruction, so existing() is checked before the record is
    // handed back.
    if (m_record)
        if (PhysicsWorld* w = PhysicsWorld::existing()) w->removeBody(*this);
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::get()) w->addBody(*this);
}

void Rigidbody::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->removeBody(*this);
}

void Rigidbody::onValidate() {
    // describe() exposes m_mass directly, bypassing setMass, so the limit is applied again here. A
    // non-finite mass becomes 1, whereas setMass would keep the previous value.
    m_mass = std::isfinite(m_mass) ? std::max(m_mass, kMinMass) : 1.0f;
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->bodyChanged(*this);
}

void Rigidbody::setMass(float m) {
    if (!finiteOr(m, "mass")) return;
    // Bullet treats mass 0 as a static body, so zero and negative values are raised to kMinMass.
    m_mass = std::max(m, kMinMass);
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->bodyChanged(*this);
}

void Rigidbody::setDrag(float d) {
    if (!finiteOr(d, "drag")) return;
    m_drag = std::max(0.0f, d);
}

void Rigidbody::setAngularDrag(float d) {
    if (!finiteOr(d, "angular drag")) return;
    m_angularDrag = std::max(0.0f, d);
}

void Rigidbody::setUseGravity(bool on) {
    m_useGravity = on;
    if (btRigidBody* b = live(*this)) {
        PhysicsWorld* w = PhysicsWorld::existing();
        b->setGravity(on && w ? bt(w->gravity()) : btVector3(0, 0, 0));
        // A sleeping body is not integrated, so without this it would hang in place after gravity
        // is switched on.
        b->activate(true);
    }
}

void Rigidbody::setKinematic(bool on) {
    if (m_isKinematic == on) return;
    m_isKinematic = on;
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->bodyChanged(*this);
}

void Rigidbody::setDetectCollisions(bool on) {
    if (m_detectCollisions == on) return;
    m_detectCollisions = on;
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->bodyChanged(*this);
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode m) {
    m_mode = m;
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->bodyChanged(*this);
}

Vector3 Rigidbody::centerOfMass() const {
    // The record's centre wins while there is one; the stored value serves only without a record.
    if (m_record) return m_record->com;
    return m_centerOfMass;
}

void Rigidbody::setCenterOfMass(Vector3 c) {
    if (!finiteOr(c, "centre of mass")) return;
    m_customCenterOfMass = true;
    m_centerOfMass = c;
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->bodyChanged(*this);
}

void Rigidbody::resetCenterOfMass() {
    m_customCenterOfMass = false;
    m_centerOfMass = Vector3();
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->bodyChanged(*this);
}

Vector3 Rigidbody::worldCenterOfMass() const {
    // Transform changes must reach the body first, or the position read below would be stale.
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->syncIfMoved();
    if (btRigidBody* b = live(*this)) return hv(b->getCenterOfMassPosition());
    return transform().position() + transform().rotation() * centerOfMass();
}

Vector3 Rigidbody::velocity() const {
    // Needs only a body, not one in the world, so this is a looser test than live().
    if (m_record && m_record->body) return hv(m_record->body->getLinearVelocity());
    return m_velocity;
}

void Rigidbody::setVelocity(Vector3 v) {
    if (!finiteOr(v, "velocity")) return;
    // Stored even when there is no body to receive it, so that storedVelocity() can supply it
    // later.
    m_velocity = v;
    if (m_record && m_record->body && !m_record->kinematic) {
        m_record->body->setLinearVelocity(bt(v));
        if (m_record->inWorld) m_record->body->activate(true);
    }
}

Vector3 Rigidbody::angularVelocity() const {
    if (m_record && m_record->body) return hv(m_record->body->getAngularVelocity());
    return m_angularVelocity;
}

void Rigidbody::setAngularVelocity(Vector3 w) {
    if (!finiteOr(w, "angular velocity")) return;
    m_angularVelocity = w;
    if (m_record && m_record->body && !m_record->kinematic) {
        m_record->body->setAngularVelocity(bt(w));
        if (m_record->inWorld) m_record->body->activate(true);
    }
}

Vector3 Rigidbody::getPointVelocity(Vector3 worldPoint) const {
    // Linear velocity plus spin cross arm: spinning at (0, 2, 0), a point 3 m along +x from the
    // centre of mass gains (0, 0, -6).
    return velocity() + Vector3::cross(angularVelocity(), worldPoint - worldCenterOfMass());
}

Vector3 Rigidbody::inertiaTensor() const {
    if (!m_record || !m_record->body || m_record->kinematic) return Vector3();
    btVector3 inv = m_record->body->getInvInertiaDiagLocal();
    // Bullet keeps inverse moments, so 0.5 becomes 2. An inverse of 0 means the axis cannot be
    // turned and is reported as 0, which WheelCollider's effectiveMass skips.
    auto invert = [](float v) { return v > 0 ? 1.0f / v : 0.0f; };
    return {invert(inv.x()), invert(inv.y()), invert(inv.z())};
}

bool Rigidbody::isMoving() const {
    if (isSleeping()) return false;
    // Compares squares to avoid a root: 1e-4 is 0.01 squared.
    return velocity().sqrMagnitude() > 1e-4f || angularVelocity().sqrMagnitude() > 1e-4f;
}

void Rigidbody::addForce(Vector3 force, ForceMode mode) {
    if (!finiteOr(force, "force")) return;
    btRigidBody* b = live(*this);
    if (!b || m_record->kinematic) return;
    btVector3 f = bt(force);
    switch (mode) {
        case ForceMode::Force: b->applyCentralForce(f); break;
        // Bullet divides force by mass, so multiplying first cancels it: 3 m/s² on 4 kg is applied
        // as 12 N and yields 3 m/s² again.
        case ForceMode::Acceleration: b->applyCentralForce(f * m_mass); break;
        case ForceMode::Impulse: b->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: b->setLinearVelocity(b->getLinearVelocity() + f); break;
    }
    b->activate(true);
}

void Rigidbody::addForceAtPosition(Vector3 force, Vector3 position, ForceMode mode) {
    if (!finiteOr(force, "force") || !finiteOr(position, "position")) return;
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->syncIfMoved();
    btRigidBody* b = live(*this);
    if (!b || m_record->kinematic) return;
    btVector3 f = bt(force);
    // Bullet expects the offset from the centre of mass, not a world point; it derives the torque
    // from this arm.
    btVector3 rel = bt(position) - b->getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force: b->applyForce(f, rel); break;
        case ForceMode::Acceleration: b->applyForce(f * m_mass, rel); break;
        case ForceMode::Impulse: b->applyImpulse(f, rel); break;
        // Scaling by mass makes the linear change equal to the argument; the added spin still
        // depends on the inertia.
        case ForceMode::VelocityChange: b->applyImpulse(f * m_mass, rel); break;
    }
    b->activate(true);
}

void Rigidbody::addTorque(Vector3 torque, ForceMode mode) {
    if (!finiteOr(torque, "torque")) return;
    btRigidBody* b = live(*this);
    if (!b || m_record->kinematic) return;
    btVector3 t = bt(torque);
    switch (mode) {
        case ForceMode::Force: b->applyTorque(t); break;
        case ForceMode::Impulse: b->applyTorqueImpulse(t); break;
        case ForceMode::Acceleration:   // the mass's inertia cancels: turn the rate straight into torque
            b->applyTorque(b->getInvInertiaTensorWorld().inverse() * t);
            break;
        case ForceMode::VelocityChange: b->setAngularVelocity(b->getAngularVelocity() + t); break;
    }
    b->activate(true);
}

void Rigidbody::addExplosionForce(float force, Vector3 position, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!finiteOr(force, "explosion force") || !finiteOr(position, "explosion position") ||
        !finiteOr(radius, "explosion radius") || !finiteOr(upwardsModifier, "upwards modifier"))
        return;
    if (!live(*this) || m_record->kinematic) return;
    Vector3 com = worldCenterOfMass();
    float distance = Vector3::distance(com, position);
    if (radius > 0 && distance > radius) return;
    // Force 100 with radius 10 at distance 4 gives 60. A radius of 0 or less skips both the cutoff
    // and the falloff, which also avoids dividing by zero.
    float magnitude = radius > 0 ? force * (1.0f - distance / radius) : force;
    // Only the direction uses the lowered point; the distance above is measured from the real
    // position.
    Vector3 from = position - Vector3::up() * upwardsModifier;
    Vector3 dir = (com - from).normalized();
    // With the centre of mass exactly on the lowered point there is no direction, so the push goes
    // straight up.
    if (dir == Vector3()) dir = Vector3::up();
    addForce(dir * magnitude, mode);
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = live(*this);
    // Kinematic bodies and those outside the world count as awake.
    return b && !m_record->kinematic && b->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::sleep() {
    btRigidBody* b = live(*this);
    if (!b || m_record->kinematic) return;
    // Velocities are cleared first so that the body does not resume its old motion when woken.
    b->setLinearVelocity(btVector3(0, 0, 0));
    b->setAngularVelocity(btVector3(0, 0, 0));
    b->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = live(*this)) b->activate(true);
}

void Rigidbody::describe(TypeBuilder<Rigidbody>& t) {
    t.field("mass", &Rigidbody::m_mass)
        .field("drag", &Rigidbody::m_drag)
        .field("angularDrag", &Rigidbody::m_angularDrag)
        .field("useGravity", &Rigidbody::m_useGravity)
        .field("isKinematic", &Rigidbody::m_isKinematic)
        .field("detectCollisions", &Rigidbody::m_detectCollisions)
        .field("collisionDetectionMode", &Rigidbody::m_mode);
}

}  // namespace host
