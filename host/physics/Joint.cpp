/*
 * Turns the joint components' settings into Bullet constraints and keeps the two in step. The
 * setters store values and mostly raise a settings version; syncJoints compares that version, and
 * those of the two bodies, with what each JointRecord was built from and calls buildJoint where
 * they differ. Hinge limits, motors and springs and the other joints' angular and linear limits
 * are read again from the components in applyJointForces, so they need no rebuild. projectJoints
 * afterwards works from the body poses and the frames buildJoint stored, pulling a drifted body
 * back towards its anchor.
 */
#include "host/physics/Joint.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/physics/PhysicsWorld.h"

namespace host {

HOST_REGISTER(Joint)
HOST_REGISTER(FixedJoint)
HOST_REGISTER(HingeJoint)
HOST_REGISTER(CharacterJoint)
HOST_REGISTER(ConfigurableJoint)

namespace {
// Multiplying by this turns degrees into radians and dividing turns radians back: 90 * kDeg is
// about 1.5708. Components hold degrees, Bullet takes radians.
constexpr float kDeg = 3.14159265358979f / 180.0f;

// Callers return on false before they write anything, so a refused value leaves both the old
// setting and the settings version as they were.
bool finiteOr(Vector3 v, const char* what) {
    if (v.isFinite()) return true;
    Log::warning(std::string("Joint: non-finite ") + what + " refused");
    return false;
}

// A rotation whose x axis is `x` and whose y axis is as close to `y` as x allows.
Quaternion basisFrom(Vector3 x, Vector3 y) {
    x = x.normalized();
    if (x == Vector3()) x = Vector3::right();
    Vector3 z = Vector3::cross(x, y).normalized();
    if (z == Vector3()) z = Vector3::cross(x, std::abs(x.y) < 0.9f ? Vector3::up() : Vector3::right()).normalized();
    y = Vector3::cross(z, x);
    return Quaternion::fromBasis(x, y, z);
}
}  // namespace

void JointSpring::describe(StructBuilder<JointSpring>& b) {
    b.field("spring", &JointSpring::spring).field("damper", &JointSpring::damper).field("targetPosition",
                                                                                        &JointSpring::targetPosition);
}
void JointMotor::describe(StructBuilder<JointMotor>& b) {
    b.field("targetVelocity", &JointMotor::targetVelocity).field("force", &JointMotor::force).field(
        "freeSpin", &JointMotor::freeSpin);
}
void JointLimits::describe(StructBuilder<JointLimits>& b) {
    b.field("min", &JointLimits::min).field("max", &JointLimits::max).field("bounciness", &JointLimits::bounciness);
}
void SoftJointLimit::describe(StructBuilder<SoftJointLimit>& b) {
    b.field("limit", &SoftJointLimit::limit)
        .field("bounciness", &SoftJointLimit::bounciness)
        .field("contactDistance", &SoftJointLimit::contactDistance);
}

// ---- the component -----------------------------------------------------------------------------

Joint::Joint(const Joint& other)
    : Component(other),
      m_connectedBody(other.m_connectedBody),
      m_anchor(other.m_anchor),
      m_axis(other.m_axis),
      m_connectedAnchor(other.m_connectedAnchor),
      m_autoConfigure(other.m_autoConfigure),
      m_enableCollision(other.m_enableCollision) {}

// The world's record points back at this joint, so it must go before the joint's memory does. A
// joint without a record has nothing to take out.
Joint::~Joint() {
    if (m_record)
        if (PhysicsWorld* w = PhysicsWorld::existing()) w->removeJoint(*this);
}

// The body has to exist because buildJoint forms nothing while the joint's own object lacks a body
// record.
void Joint::awake() {
    if (!getComponent<Rigidbody>()) sceneObject().addComponent<Rigidbody>();
    if (m_autoConfigure) configureConnectedAnchor();
}

// Read before the joint first forms (a ragdoll keeps it as its bones' rest offsets), the connected
// anchor must already be in the connected body's frame, not wherever the joint last formed.
void Joint::configureConnectedAnchor() {
    // An anchor of (0,1,0) on an unrotated, unscaled object at (2,0,0) is (2,1,0) in the world. A
    // connected body at (2,3,0), likewise unrotated, stores it as (0,-2,0); with no connected body
    // the world point itself is stored.
    const Vector3 w = transform().transformPoint(m_anchor);
    Rigidbody* body = m_connectedBody.get();
    m_connectedAnchor = body ? body->transform().inverseTransformPoint(w) : w;
}

void Joint::onEnable() {
    if (PhysicsWorld* w = PhysicsWorld::get()) w->addJoint(*this);
}

void Joint::onDisable() {
    if (PhysicsWorld* w = PhysicsWorld::existing()) w->removeJoint(*this);
}

void Joint::setConnectedBody(Rigidbody* body) {
    // Assigned first, since configureConnectedAnchor reads the body from this member to choose the
    // frame.
    m_connectedBody = body;
    if (m_autoConfigure) configureConnectedAnchor();
    changed();
}
void Joint::setAnchor(Vector3 a) {
    if (!finiteOr(a, "anchor")) return;
    // The connected anchor is not recomputed here: with auto-configuration on, connectedAnchor()
    // keeps its earlier value until buildJoint next runs.
    m_anchor = a;
    changed();
}
void Joint::setAxis(Vector3 a) {
    if (!finiteOr(a, "axis")) return;
    // The axis is tested through its normalized form but stored with the length given; buildJoint
    // normalizes the world direction itself.
    if (a.normalized() == Vector3()) {
        Log::warning("Joint: a zero axis refused");
        return;
    }
    m_axis = a;
    changed();
}
void Joint::setConnectedAnchor(Vector3 a) {
    if (!finiteOr(a, "connected anchor")) return;
    // With auto-configuration on, this value lasts only until the joint next forms, when
    // buildJoint overwrites it.
    m_connectedAnchor = a;
    changed();
}
void Joint::setAutoConfigureConnectedAnchor(bool on) {
    m_autoConfigure = on;
    changed();
}
void Joint::setEnableCollision(bool on) {
    // Bullet takes this flag only when the constraint is added, so a change has to go through a
    // rebuild.
    m_enableCollision = on;
    changed();
}

void Joint::describe(TypeBuilder<Joint>& t) {
    t.field("connectedBody", &Joint::m_connectedBody)
        .field("anchor", &Joint::m_anchor)
        .field("axis", &Joint::m_axis)
        .field("connectedAnchor", &Joint::m_connectedAnchor)
        .field("autoConfigureConnectedAnchor", &Joint::m_autoConfigure)
        .field("enableCollision", &Joint::m_enableCollision);
}

void HingeJoint::setLimits(JointLimits l) {
    // Tested before the clamp because std::clamp lets NaN through.
    if (!std::isfinite(l.min) || !std::isfinite(l.max)) {
        Log::warning("HingeJoint: non-finite limits refused");
        return;
    }
    l.min = std::clamp(l.min, -180.0f, 180.0f);
    l.max = std::clamp(l.max, -180.0f, 180.0f);
    // Ordering matters because Bullet reads a lower limit above the upper one as no limit. A min
    // of 200 and max of -30 clamp to 180 and -30, then swap to -30..180. The version stays put,
    // since applyJointForces hands the limits over again each time.
    if (l.min > l.max) std::swap(l.min, l.max);
    limits = l;
}

// Gives 0 while the joint has not formed, so 0 alone does not tell a closed hinge from a missing
// one.
float HingeJoint::angle() const {
    JointRecord* r = record();
    auto* h = r ? dynamic_cast<btHingeConstraint*>(r->constraint.get()) : nullptr;
    return h ? h->getHingeAngle() / kDeg : 0.0f;
}

float HingeJoint::velocity() const {
    JointRecord* r = record();
    auto* h = r ? dynamic_cast<btHingeConstraint*>(r->constraint.get()) : nullptr;
    if (!h) return 0;
    // The hinge axis is the z column of frame A, turned into world space by body A's rotation. The
    // rate is A's spin minus B's along it: A at 1.5708 rad/s with B still gives 90.
    btVector3 axis = h->getRigidBodyA().getWorldTransform().getBasis() * h->getAFrame().getBasis().getColumn(2);
    btVector3 rel = h->getRigidBodyA().getAngularVelocity() - h->getRigidBodyB().getAngularVelocity();
    return rel.dot(axis) / kDeg;
}

void HingeJoint::describe(TypeBuilder<HingeJoint>& t) {
    t.field("useMotor", &HingeJoint::useMotor)
        .field("motor", &HingeJoint::motor)
        .field("useLimits", &HingeJoint::useLimits)
        .field("limits", &HingeJoint::limits)
        .field("useSpring", &HingeJoint::useSpring)
        .field("spring", &HingeJoint::spring);
}

void CharacterJoint::setSwingAxis(Vector3 a) {
    // A non-finite axis is refused with a warning, a zero one silently.
    if (!finiteOr(a, "swing axis") || a.normalized() == Vector3()) return;
    swingAxis = a;
    changed();
}

void CharacterJoint::setLimits(SoftJointLimit low, SoftJointLimit high, SoftJointLimit swing1, SoftJointLimit swing2) {
    // No version change is needed: setAngularLimits compares the limits with those last sent and
    // passes on a difference without rebuilding the constraint.
    lowTwistLimit = low;
    highTwistLimit = high;
    swing1Limit = swing1;
    swing2Limit = swing2;
}

void CharacterJoint::describe(TypeBuilder<CharacterJoint>& t) {
    t.field("swingAxis", &CharacterJoint::swingAxis)
        .field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .field("swing1Limit", &CharacterJoint::swing1Limit)
        .field("swing2Limit", &CharacterJoint::swing2Limit)
        .field("enableProjection", &CharacterJoint::enableProjection)
        .field("projectionDistance", &CharacterJoint::projectionDistance)
        .field("projectionAngle", &CharacterJoint::projectionAngle);
}

void ConfigurableJoint::setMotions(ConfigurableJointMotion x, ConfigurableJointMotion y, ConfigurableJointMotion z,
                                   ConfigurableJointMotion ax, ConfigurableJointMotion ay,
                                   ConfigurableJointMotion az) {
    // setMotionLimits reads these again on every applyJointForces pass, so the existing constraint
    // takes them up without a rebuild.
    xMotion = x;
    yMotion = y;
    zMotion = z;
    angularXMotion = ax;
    angularYMotion = ay;
    angularZMotion = az;
}

void ConfigurableJoint::describe(TypeBuilder<ConfigurableJoint>& t) {
    t.field("secondaryAxis", &ConfigurableJoint::secondaryAxis)
        .field("xMotion", &ConfigurableJoint::xMotion)
        .field("yMotion", &ConfigurableJoint::yMotion)
        .field("zMotion", &ConfigurableJoint::zMotion)
        .field("angularXMotion", &ConfigurableJoint::angularXMotion)
        .field("angularYMotion", &ConfigurableJoint::angularYMotion)
        .field("angularZMotion", &ConfigurableJoint::angularZMotion)
        .field("linearLimit", &ConfigurableJoint::linearLimit)
        .field("lowAngularXLimit", &ConfigurableJoint::lowAngularXLimit)
        .field("highAngularXLimit", &ConfigurableJoint::highAngularXLimit)
        .field("angularYLimit", &ConfigurableJoint::angularYLimit)
        .field("angularZLimit", &ConfigurableJoint::angularZLimit)
        .field("projectionMode", &ConfigurableJoint::projectionMode)
        .field("projectionDistance", &ConfigurableJoint::projectionDistance)
        .field("projectionAngle", &ConfigurableJoint::projectionAngle);
}

// ---- the world's side --------------------------------------------------------------------------

namespace {
// A null record means the world, for which Bullet's shared fixed body stands in.
btRigidBody& bodyOf(BodyRecord* b) { return b ? *b->body : btTypedConstraint::getFixedBody(); }

// Setting them wraps every angle again, so a step passes them on only when they changed.
void setAngularLimits(btGeneric6DofSpring2Constraint& c, const CharacterJoint& j, JointRecord& r, bool fresh) {
    float lo = std::clamp(j.lowTwistLimit.limit, -180.0f, 180.0f);
    float hi = std::clamp(j.highTwistLimit.limit, -180.0f, 180.0f);
    if (lo > hi) std::swap(lo, hi);
    // The middle axis of the x-y-z order cannot reach 90 degrees.
    float s1 = std::clamp(std::abs(j.swing1Limit.limit), 0.0f, 89.0f);
    float s2 = std::clamp(std::abs(j.swing2Limit.limit), 0.0f, 180.0f);
    // Twist may be lopsided, swing is symmetric about zero. The default limits of -20, 70, 40 and
    // 40 degrees give about (-0.349, -0.698, -0.698) to (1.222, 0.698, 0.698) radians.
    const btVector3 low(lo * kDeg, -s1 * kDeg, -s2 * kDeg), high(hi * kDeg, s1 * kDeg, s2 * kDeg);
    // The remembered limits belong to whichever constraint last received them, so a newly built
    // one must pass fresh as true or it could be left without any.
    if (!fresh && low == r.angularLo && high == r.angularHi) return;
    // Equal lower and upper limits lock an axis; zero on all three holds the anchors together and
    // leaves a ball joint.
    c.setLinearLowerLimit(btVector3(0, 0, 0));
    c.setLinearUpperLimit(btVector3(0, 0, 0));
    c.setAngularLowerLimit(low);
    c.setAngularUpperLimit(high);
    r.angularLo = low;
    r.angularHi = high;
}

void setMotionLimits(btGeneric6DofSpring2Constraint& c, const ConfigurableJoint& j) {
    auto range = [](ConfigurableJointMotion m, float lo, float hi, float& outLo, float& outHi) {
        if (m == ConfigurableJointMotion::Locked) outLo = outHi = 0;
        else if (m == ConfigurableJointMotion::Limited) outLo = lo, outHi = hi;
        else outLo = 1, outHi = -1;   // lower above upper: free
    };
    float l = std::abs(j.linearLimit.limit);
    btVector3 lo, hi;
    range(j.xMotion, -l, l, lo[0], hi[0]);
    range(j.yMotion, -l, l, lo[1], hi[1]);
    range(j.zMotion, -l, l, lo[2], hi[2]);
    c.setLinearLowerLimit(lo);
    c.setLinearUpperLimit(hi);
    float ax0 = j.lowAngularXLimit.limit * kDeg, ax1 = j.highAngularXLimit.limit * kDeg;
    // Without the swap, a low of 30 and a high of -10 would reach Bullet as lower above upper and
    // free the axis instead of limiting it to -10..30.
    if (ax0 > ax1) std::swap(ax0, ax1);
    // Y is the middle axis of the x-y-z rotation order, hence the cap below 90 degrees. lo and hi
    // are reused from here on, which is fine as the linear setters have already copied them.
    float ay = std::min(std::abs(j.angularYLimit.limit), 89.0f) * kDeg;
    float az = std::abs(j.angularZLimit.limit) * kDeg;
    range(j.angularXMotion, ax0, ax1, lo[0], hi[0]);
    range(j.angularYMotion, -ay, ay, lo[1], hi[1]);
    range(j.angularZMotion, -az, az, lo[2], hi[2]);
    c.setAngularLowerLimit(lo);
    c.setAngularUpperLimit(hi);
}
}  // namespace

void PhysicsWorld::buildJoint(JointRecord& j) {
    // Bullet's world keeps a bare pointer to the constraint, so it is removed there before being
    // freed.
    if (j.constraint) {
        m_world->removeConstraint(j.constraint.get());
        j.constraint.reset();
        ++m_jointEdits;
    }
    j.a = j.b = nullptr;
    Joint& jt = *j.joint;
    j.jointVersion = jt.settingsVersion();
    Rigidbody* own = jt.getComponent<Rigidbody>();
    BodyRecord* a = own ? own->record() : nullptr;
    Rigidbody* other = jt.connectedBody();
    BodyRecord* b = other ? other->record() : nullptr;
    if (!a || (other && !b)) return;   // formed once both bodies are in the world
    // Rebuilding comes before the body pointers, poses and versions are read below, so that the
    // constraint and the recorded versions belong to the finished body.
    if (a->dirty) rebuildBody(*a);
    if (b && b->dirty) rebuildBody(*b);
    // Leaving here keeps the constraint null, which syncJoints counts as stale, so the joint is
    // tried again on its next pass. A joint whose two ends are the same body never forms.
    if (!a->inWorld || (b && !b->inWorld) || a == b) return;

    const Transform& ta = jt.transform();
    Vector3 anchorWorld = ta.transformPoint(jt.anchor());
    Vector3 axisWorld = ta.transformDirection(jt.axis()).normalized();
    Vector3 secondary = Vector3::up();
    if (CharacterJoint* cj = j.character) secondary = ta.transformDirection(cj->swingAxis);
    if (ConfigurableJoint* cf = j.configurable) secondary = ta.transformDirection(cf->secondaryAxis);
    Quaternion basis = basisFrom(axisWorld, secondary);
    if (j.hinge) {
        // The hinge turns about the frames' z axis.
        basis = Quaternion::fromToRotation(Vector3::forward(), axisWorld);
    }
    Vector3 connectedWorld;
    if (jt.autoConfigureConnectedAnchor()) {
        connectedWorld = anchorWorld;
        // Writes the anchor without raising the settings version. setConnectedAnchor would raise
        // it past the jointVersion noted above, and syncJoints would then rebuild the joint on
        // every pass.
        jt.setConnectedAnchorFromWorld(other ? other->transform().inverseTransformPoint(anchorWorld) : anchorWorld);
    } else {
        connectedWorld = other ? other->transform().transformPoint(jt.connectedAnchor()) : jt.connectedAnchor();
    }
    // Both frames get the same world rotation, so the pose at this moment becomes the zero angle,
    // and every rebuild sets that zero anew.
    btTransform worldA(bt(basis), bt(anchorWorld));
    btTransform worldB(bt(basis), bt(connectedWorld));
    // The frames are relative to Bullet's body transform, which sits at the centre of mass, not to
    // the object's Transform. Without a connected body, frame B stays in world space.
    j.frameA = a->body->getWorldTransform().inverse() * worldA;
    j.frameB = b ? b->body->getWorldTransform().inverse() * worldB : worldB;
    btRigidBody& ra = *a->body;
    btRigidBody& rb = bodyOf(b);

    std::unique_ptr<btTypedConstraint> c;
    if (j.fixed) {
        c = std::make_unique<btFixedConstraint>(ra, rb, j.frameA, j.frameB);
    } else if (j.hinge) {
        c = std::make_unique<btHingeConstraint>(ra, rb, j.frameA, j.frameB);
    } else {
        auto six = std::make_unique<btGeneric6DofSpring2Constraint>(ra, rb, j.frameA, j.frameB, RO_XYZ);
        if (j.character) setAngularLimits(*six, *j.character, j, true);
        if (j.configurable) setMotionLimits(*six, *j.configurable);
        c = std::move(six);
    }
    // Bullet's second argument disables collisions between the linked bodies, hence the negation.
    m_world->addConstraint(c.get(), !jt.enableCollision());
    j.constraint = std::move(c);
    ++m_jointEdits;
    j.a = a;
    j.b = b;
    j.versionA = a->version;
    j.versionB = b ? b->version : 0;
    // A sleeping body would not respond to the new constraint until something else woke it.
    ra.activate(true);
    if (b) b->body->activate(true);
}

void PhysicsWorld::syncJoints() {
    for (JointRecord* j : m_jointList) {
        Joint& jt = *j->joint;
        // A joint's own body is looked up again only once components came or went on its object;
        // the connected one is the body it holds while the handle still names that.
        if (!j->ownKnown) {
            j->own = jt.getComponent<Rigidbody>();
            j->ownKnown = true;
        }
        BodyRecord* a = j->own ? j->own->record() : nullptr;
        Rigidbody* held = j->b ? j->b->rb : nullptr;
        Rigidbody* other = held && ObjectTable::resolve(jt.connectedBodyHandle()) == static_cast<Object*>(held)
                               ? held
                               : jt.connectedBody();
        BodyRecord* b = other ? other->record() : nullptr;
        // A missing constraint counts as stale, which is how a joint waiting for its connected
        // body forms later. The body versions catch a body rebuilt in place, where the record
        // pointers still match.
        bool stale = !j->constraint || j->a != a || j->b != b || jt.settingsVersion() != j->jointVersion ||
                     (a && a->version != j->versionA) || (b && b->version != j->versionB);
        if (stale) buildJoint(*j);
    }
}

// Hinge springs are a torque of our own each step, spring × (target − angle) − damper × the
// relative turn rate about the axis (radians), on the two bodies in opposite senses: the
// constraint keeps only the axis, so the door angles the visibility pass reads come from here.
void PhysicsWorld::applyJointForces(float dt) {
    for (JointRecord* j : m_jointList) {
        if (!j->constraint) continue;
        if (HingeJoint* hj = j->hinge) {
            auto& h = static_cast<btHingeConstraint&>(*j->constraint);
            // Sent every time, so direct writes to the fields take effect too. The last three
            // numbers are Bullet's softness, bias and relaxation factors; the 1, -1 pair below
            // frees the hinge.
            if (hj->useLimits) h.setLimit(hj->limits.min * kDeg, hj->limits.max * kDeg, 0.9f, 0.3f, 1.0f);
            else h.setLimit(1.0f, -1.0f);
            float motorForce = std::max(0.0f, hj->motor.force);
            // Bullet wants the largest impulse per step, so torque is multiplied by the step: 10
            // N·m over 0.02 s is 0.2. A negative force counts as zero and switches the motor off.
            h.enableAngularMotor(hj->useMotor && motorForce > 0, hj->motor.targetVelocity * kDeg, motorForce * dt);
            if (hj->useSpring && (hj->spring.spring != 0 || hj->spring.damper != 0)) {
                btVector3 axis = h.getRigidBodyA().getWorldTransform().getBasis() * h.getAFrame().getBasis().getColumn(2);
                btVector3 rel = h.getRigidBodyA().getAngularVelocity() - h.getRigidBodyB().getAngularVelocity();
                // With spring 10, target 90 degrees, angle 0, damper 1 and a relative rate of 2
                // rad/s, the torque is 10 * 1.5708 - 2, about 13.7 N·m.
                float torque = hj->spring.spring * (hj->spring.targetPosition * kDeg - h.getHingeAngle()) -
                               hj->spring.damper * rel.dot(axis);
                // A NaN or infinite torque would spread into both bodies' velocities and from
                // there into their poses.
                if (std::isfinite(torque)) {
                    h.getRigidBodyA().applyTorque(axis * torque);
                    h.getRigidBodyB().applyTorque(-axis * torque);
                    h.getRigidBodyA().activate(true);
                }
            }
        } else if (CharacterJoint* cj = j->character) {
            setAngularLimits(static_cast<btGeneric6DofSpring2Constraint&>(*j->constraint), *cj, *j, false);
        } else if (ConfigurableJoint* cf = j->configurable) {
            setMotionLimits(static_cast<btGeneric6DofSpring2Constraint&>(*j->constraint), *cf);
        }
    }
}

// Projection: when the solver lets the anchors drift further apart than the projection
// distance, the joint's own body is moved back to that distance (position only).
void PhysicsWorld::projectJoints() {
    for (JointRecord* j : m_jointList) {
        // A kinematic body goes where its transform puts it (an animated ragdoll bone): projecting
        // it would drag the bone towards the joint's old anchor until the animation set it back.
        if (!j->constraint || !j->a || j->a->kinematic) continue;
        // Negative means projection is off; zero is a real setting that closes the gap completely.
        float limit = -1;
        if (CharacterJoint* cj = j->character; cj && cj->enableProjection)
            limit = std::max(0.0f, cj->projectionDistance);
        if (ConfigurableJoint* cf = j->configurable; cf && cf->projectionMode == JointProjectionMode::PositionAndRotation)
            limit = std::max(0.0f, cf->projectionDistance);
        if (limit < 0) continue;
        btRigidBody& ra = *j->a->body;
        btRigidBody& rb = bodyOf(j->b);
        btVector3 pa = ra.getWorldTransform() * j->frameA.getOrigin();
        // Frame B is already in world space when there is no connected body, so the identity
        // leaves it as it is.
        btVector3 pb = (j->b ? rb.getWorldTransform() : btTransform::getIdentity()) * j->frameB.getOrigin();
        btVector3 gap = pb - pa;
        float d = gap.length();
        // The second test keeps the division below from meeting a zero length when the limit is
        // zero.
        if (d <= limit || d < 1e-6f) continue;
        btTransform tr = ra.getWorldTransform();
        // With a limit of 0.1 and a gap of 0.5, the body moves by 0.8 of the gap, 0.4, and 0.1
        // remains.
        tr.setOrigin(tr.getOrigin() + gap * ((d - limit) / d));
        ra.setWorldTransform(tr);
        // Bullet interpolates from this second transform, so leaving it behind would show the body
        // at its old place.
        ra.setInterpolationWorldTransform(tr);
        Transform& t = j->a->rb->transform();
        Quaternion q = hq(tr.getRotation());
        // The body's origin is its centre of mass; taking off the rotated offset gives the
        // object's own position.
        t.setPositionAndRotation(hv(tr.getOrigin()) - q * j->a->com, q);
        // Read after the write above, so the record holds the stamp that this move itself
        // produced.
        j->a->stamp = t.worldChangeStamp();
    }
}

}  // namespace host
