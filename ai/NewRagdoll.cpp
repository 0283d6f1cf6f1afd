/*
 * Switches a character between animator-driven bones and simulated rigid bodies, and blends back
 * again. RagdollIn frees the bodies and stops the animator; after setIsRagdolled(false),
 * fixedUpdate waits for the hips to slow down and calls GetUp, which moves the root to the body,
 * records the lying pose and starts a get-up clip. From then on lateUpdate mixes the recorded pose
 * into the animated one with a falling weight, and then counts down before handing control back to
 * the owner. The _state field decides which of these steps runs, and awake must have filled the
 * bone lists first.
 */
#include "ai/NewRagdoll.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "characters/AI_Target.h"
#include "host/anim/Animator.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/nav/NavMeshAgent.h"
#include "host/physics/Collider.h"
#include "host/physics/Joint.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "items/ViewWeapon.h"

using host::Quaternion;
using host::Vector3;

HOST_REGISTER(NewRagdoll)

namespace {

constexpr float kEaseSeconds = 0.3f;    // [Units: s] joints ease from loose to their limits
constexpr float kLooseLimit = 177.0f;   // [Units: degrees]

// Spherical blend of two vectors: direction turns, length blends linearly.
Vector3 slerpVector(Vector3 a, Vector3 b, float t) {
    t = host::mathf::clamp01(t);
    float la = a.magnitude(), lb = b.magnitude();
    // A vector of near-zero length has no direction to turn, and dividing by its length would
    // fail, so it is blended in a straight line.
    if (la < 1e-6f || lb < 1e-6f) return Vector3::lerp(a, b, t);
    Quaternion turn = Quaternion::fromToRotation(a / la, b / lb);
    Quaternion part = Quaternion::slerp(Quaternion::identity(), turn, t);
    // Halfway between two perpendicular unit vectors the result still has length 1, where a
    // straight blend would shrink to about 0.71.
    return part * (a / la) * (la + (lb - la) * t);
}

}  // namespace

// Without an animator or a hips bone this returns before the lists are filled, so later calls that
// loop over the bodies find nothing to do.
void NewRagdoll::awake() {
    nma = getComponent<host::NavMeshAgent>();
    ai = getComponent<AI_Target>();
    _anim = sceneObject().getComponentInChildren<host::Animator>(true);
    host::Animator* anim = _anim.get();
    if (!anim) {
        host::Log::warning("NewRagdoll[" + sceneObject().name() + "] has no animator");
        host::Log::warning("Ragdoll will not work.");
        return;
    }
    anim->setEnabled(true);
    host::Transform* hips = anim->getBoneTransform(host::HumanBodyBones::Hips);
    if (!hips) {
        host::Log::warning("NewRagdoll[" + sceneObject().name() + "] has no hips bone");
        host::Log::warning("Ragdoll will not work.");
        return;
    }
    _hipsTransform = hips;
    _hipsTransformRigid = hips->sceneObject().getComponent<host::Rigidbody>();
    // Projection pulls connected bodies back together when the solver lets a joint drift apart.
    for (host::CharacterJoint* j : sceneObject().getComponentsInChildren<host::CharacterJoint>(true))
        j->setEnableProjection(true);
    for (host::ConfigurableJoint* j : sceneObject().getComponentsInChildren<host::ConfigurableJoint>(true))
        j->projectionMode = host::JointProjectionMode::PositionAndRotation;
    for (host::Rigidbody* rb : sceneObject().getComponentsInChildren<host::Rigidbody>(true)) {
        // The root's own body and weapon bodies are not bones: left in, they would be switched,
        // pushed and relayered with the ragdoll.
        if (&rb->sceneObject() == &sceneObject() || rb->getComponent<ViewWeapon>()) continue;
        RigidComponent rc;
        rc.RigidBody = rb;
        if (host::CharacterJoint* j = rb->getComponent<host::CharacterJoint>()) {
            rc.Joint = j;
            // Read before easeJoint ever moves the anchor, since this is the value it eases back
            // to.
            rc.ConnectedAnchorDefault = j->connectedAnchor();
        }
        _rigids.push_back(rc);
    }
    ActivateRagdollParts(false);
    std::vector<host::SceneObject*> all;
    for (host::Transform* t : sceneObject().getComponentsInChildren<host::Transform>(true)) {
        TransformComponent tc;
        tc.Transform = t;
        _transforms.push_back(tc);
    }
}

// True restarts the ragdoll from any state, even halfway through getting up. False counts only in
// the Ragdolled state and is otherwise ignored, so repeating it does no harm.
void NewRagdoll::setIsRagdolled(bool value) {
    if (value) {
        RagdollIn();
        return;
    }
    if (_state == RagdollState::Ragdolled) {
        _state = RagdollState::WaitStablePosition;
        m_released = true;
    }
}

void NewRagdoll::RagdollIn() {
    // Cancels the countdown of an interrupted get-up, so the owner is not told that it finished.
    extraWaitGettingUp = -1.0f;
    ActivateRagdollParts(true);
    if (!_anim) _anim = sceneObject().getComponentInChildren<host::Animator>(true);
    // A running animator would keep overwriting the bones that physics now moves.
    if (host::Animator* a = _anim.get()) a->setEnabled(false);
    _state = RagdollState::Ragdolled;
    m_released = false;
    // Comes after the bodies are made non-kinematic, because a kinematic body does not move by its
    // velocity. The fall thus carries on the character's own motion.
    if (AI_Target* owner = ai.get()) ApplyVelocity(owner->getVelocityForRagdoll());
}

void NewRagdoll::ApplyVelocity(Vector3 v) {
    for (const RigidComponent& rc : _rigids)
        if (host::Rigidbody* rb = rc.RigidBody.get()) rb->setVelocity(v);
}

// Each body receives the whole vector, not a share of it, so the total push grows with the number
// of bodies.
void NewRagdoll::applyForce(Vector3 v) {
    for (const RigidComponent& rc : _rigids)
        if (host::Rigidbody* rb = rc.RigidBody.get()) rb->addForce(v);
}

void NewRagdoll::AddExtraMove(Vector3 move) {
    if (!IsRagdolled()) return;
    // Height is dropped and the rest scaled by 5/100: a move of (10, 3, 0) adds 0.5 m/s along x to
    // each body, whatever its mass.
    Vector3 dv = Vector3(move.x * AirSpeed, 0, move.z * AirSpeed) / 100.0f;
    for (const RigidComponent& rc : _rigids)
        if (host::Rigidbody* rb = rc.RigidBody.get()) rb->addForce(dv, host::ForceMode::VelocityChange);
}

void NewRagdoll::setHitboxLayer(int32_t layer) {
    curHitboxLayer = layer;
    for (const RigidComponent& rc : _rigids)
        if (host::Rigidbody* rb = rc.RigidBody.get()) rb->sceneObject().setLayer(layer);
    sceneObject().setLayer(layer);
}

bool NewRagdoll::Raycast(const host::Ray& ray, host::RaycastHit* hit, float distance) {
    // All hits along the ray are examined, so an object standing in front of the character does
    // not block the test.
    for (const host::RaycastHit& h : host::Physics::raycastAll(ray.origin, ray.direction, distance)) {
        host::Transform* t = h.transform();
        if (!t || t == &transform() || !t->isChildOf(transform())) continue;
        if (hit) *hit = h;
        return true;
    }
    // Clears the caller's hit on a miss, so no old data is left in it.
    if (hit) *hit = host::RaycastHit{};
    return false;
}

void NewRagdoll::ActivateRagdollParts(bool activate) {
    for (size_t i = 0; i < _rigids.size(); ++i) {
        host::Rigidbody* rb = _rigids[i].RigidBody.get();
        if (!rb) continue;
        // The collider sits either on the body itself or on a child named after it with
        // "_ColliderRotator" added. A body with neither is skipped and keeps its kinematic state.
        host::Collider* c = rb->getComponent<host::Collider>();
        if (!c)
            if (host::Transform* rot = rb->transform().find(rb->sceneObject().name() + "_ColliderRotator"))
                c = rot->sceneObject().getComponent<host::Collider>();
        if (!c) continue;
        c->setTrigger(false);
        if (activate) {
            rb->setKinematic(false);
            // One routine per body; for a body without a joint it ends at once.
            host::world().startRoutine(*this, easeJoint(i));
        } else {
            rb->setKinematic(true);
        }
    }
}

// Lets a joint start loose in the pose the animation left it in, then tightens it to its real
// limits, so the body does not snap when physics takes over. It does not look at _state, so it
// runs to its end even if the ragdoll is left meanwhile.
host::Routine NewRagdoll::easeJoint(size_t index) {
    host::CharacterJoint* j = index < _rigids.size() ? _rigids[index].Joint.get() : nullptr;
    // The auto-configure flag doubles as a guard: it is off while an ease runs, so a second one
    // ends here instead of taking the loosened limits for the real ones.
    if (!j || !j->connectedBody() || !j->autoConfigureConnectedAnchor()) co_return;
    host::Ref<host::CharacterJoint> joint = j;
    host::SoftJointLimit hi = j->highTwistLimit, lo = j->lowTwistLimit, s1 = j->swing1Limit, s2 = j->swing2Limit;
    Vector3 target = _rigids[index].ConnectedAnchorDefault;
    host::Rigidbody* other = j->connectedBody();
    // The joint's present position in the connected body's space, so at t = 0 the anchor matches
    // the current pose and pulls on nothing.
    Vector3 start = other->transform().inverseTransformPoint(j->transform().position());
    j->setAutoConfigureConnectedAnchor(false);
    float t = 0;
    while (t < 1) {
        // Looked up again after each wait, since the joint may have been destroyed in between.
        j = joint.get();
        if (!j) co_return;
        j->setConnectedAnchor(Vector3::lerp(start, target, t));
        auto blend = [t](host::SoftJointLimit l, float from) {
            // At t = 0.5 a limit of 40 gives 177 + (40 - 177) * 0.5 = 108.5 degrees.
            l.limit = from + (l.limit - from) * t;
            return l;
        };
        j->setLimits(blend(lo, -kLooseLimit), blend(hi, kLooseLimit), blend(s1, kLooseLimit), blend(s2, kLooseLimit));
        co_await host::nextFrame();
        t += host::Time::deltaTime() / kEaseSeconds;
    }
    j = joint.get();
    if (!j) co_return;
    // The loop ends once t reaches 1 without applying that value, so the exact anchor is set here.
    j->setConnectedAnchor(target);
    co_await host::fixedStep();
    j = joint.get();
    if (!j) co_return;
    j->setAutoConfigureConnectedAnchor(true);
    j->setLimits(lo, hi, s1, s2);
}

void NewRagdoll::fixedUpdate() {
    if (_state != RagdollState::WaitStablePosition) return;
    // A body without a hips rigid body can never report that it settled: get up at once.
    host::Rigidbody* hips = _hipsTransformRigid.get();
    // Only the hips are measured, and a single step below the threshold is enough.
    if (!hips || hips->speed() < kStableSpeed) GetUp();
}

// Must run just before a loop over _transforms, because those loops use the entries without a null
// check.
void NewRagdoll::dropDeadTransforms() {
    std::erase_if(_transforms, [](const TransformComponent& t) { return !t.Transform; });
}

// Order matters here: the hips position is stored before the root moves, the bone poses after it,
// since moving the root changes the hips' local pose.
void NewRagdoll::GetUp() {
    dropDeadTransforms();
    _ragdollingEndTime = host::Time::time();
    host::Animator* anim = _anim.get();
    if (anim) anim->setEnabled(true);
    _state = RagdollState::BlendToAnim;
    _storedHipsPositionPrivAnim = Vector3::zero();
    _storedHipsPositionPrivBlend = Vector3::zero();
    host::Transform* hips = _hipsTransform.get();
    if (hips) {
        _storedHipsPosition = hips->position();
        Vector3 shift = hips->position() - transform().position();
        // The root goes under the hips horizontally but onto the floor vertically, not up to hip
        // height.
        shift.y = GetDistanceToFloor(shift.y);
        MoveNodeWithoutChildren(shift);
    }
    dropDeadTransforms();
    for (TransformComponent& tc : _transforms) {
        host::Transform* t = tc.Transform.get();
        tc.StoredRotation = tc.PrivRotation = t->localRotation();
        tc.StoredPosition = tc.PrivPosition = t->localPosition();
    }
    if (anim) anim->play(CheckIfLieOnBack() ? _animationGetUpFromBack : _animationGetUpFromBelly, 0, 0.0f);
    // Makes the bodies kinematic again, so physics no longer works against the get-up clip.
    ActivateRagdollParts(false);
}

// Returns the signed height change the root needs, not a distance from the hips. With the root at
// y = 2 and hits at 1.5 and 0, the highest wins and the result is -0.5. If nothing is hit,
// currentY comes back unchanged.
float NewRagdoll::GetDistanceToFloor(float currentY) const {
    host::Transform* hips = _hipsTransform.get();
    if (!hips) return currentY;
    bool found = false;
    float best = -std::numeric_limits<float>::infinity();
    for (const host::RaycastHit& h : host::Physics::raycastAll(hips->position(), Vector3::down())) {
        host::Transform* t = h.transform();
        // The ray starts inside the body, so the character's own colliders must not count as
        // floor.
        if (!t || t->isChildOf(transform())) continue;
        if (h.point.y > best) best = h.point.y, found = true;
    }
    return found ? best - transform().position().y : currentY;
}

void NewRagdoll::MoveNodeWithoutChildren(Vector3 shift) {
    host::Transform* hips = _hipsTransform.get();
    if (!hips) return;
    Vector3 to = GetRagdollDirection();
    // The hips step back by the amount the root steps forward, so the body stays in place while
    // the root slides under it.
    hips->setPosition(hips->position() - shift);
    transform().setPosition(transform().position() + shift);
    Vector3 from = transform().forward();
    Quaternion hipsRot = hips->rotation();
    transform().setRotation(Quaternion::fromToRotation(from, to) * transform().rotation());
    hips->setRotation(Quaternion::fromToRotation(to, from) * hipsRot);
    // The hips were moved with the root above: put them back where they lay.
    hips->setPosition(_storedHipsPosition);
}

// The horizontal way the character should face when rising: towards the feet when on its back,
// towards the head when on its belly. With a bone missing, or the head straight above the hips,
// the current facing is kept.
Vector3 NewRagdoll::GetRagdollDirection() const {
    host::Animator* anim = _anim.get();
    host::Transform* hips = _hipsTransform.get();
    host::Transform* head = anim ? anim->getBoneTransform(host::HumanBodyBones::Head) : nullptr;
    if (!hips || !head) return transform().forward();
    Vector3 d = hips->position() - head->position();
    d.y = 0;
    if (d.sqrMagnitude() < 1e-8f) return transform().forward();
    d = d.normalized();
    return CheckIfLieOnBack() ? d : -d;
}

// Tells the side from the order of the thighs seen from above. The left offset is turned onto +x
// and the sign of the right one's z decides: left (-0.1, 0, 0.1) and right (0.1, 0, 0.1) give z of
// about -0.14, so on the back; swapped, they give +0.14. Zombies use the opposite sign. A missing
// bone answers false, which selects the belly clip.
bool NewRagdoll::CheckIfLieOnBack() const {
    host::Animator* anim = _anim.get();
    host::Transform* hips = _hipsTransform.get();
    host::Transform* l = anim ? anim->getBoneTransform(host::HumanBodyBones::LeftUpperLeg) : nullptr;
    host::Transform* r = anim ? anim->getBoneTransform(host::HumanBodyBones::RightUpperLeg) : nullptr;
    if (!hips || !l || !r) return false;
    Vector3 a = l->position() - hips->position(), b = r->position() - hips->position();
    a.y = 0;
    b.y = 0;
    Vector3 res = Quaternion::fromToRotation(a, Vector3::right()) * b;
    AI_Target* owner = ai.get();
    if (owner && owner->bISAiZombie) res = -res;
    return res.z < 0;
}

// Runs after the animator has written its pose for the frame, which is what makes it possible to
// blend over it.
void NewRagdoll::lateUpdate() {
    float dt = host::Time::deltaTime();
    if (_state == RagdollState::Ragdolled) timeSpentRagdolled += dt;
    if (_state == RagdollState::Animated) {
        if (extraWaitGettingUp >= 0) {
            // Both timers are held at zero through the countdown, so timeSinceLastGetUp starts
            // only once the get-up is complete.
            timeSinceLastGetUp = 0;
            timeSpentRagdolled = 0;
            extraWaitGettingUp -= dt;
            if (extraWaitGettingUp <= 0) {
                if (!nma) nma = getComponent<host::NavMeshAgent>();
                // The agent is enabled before the owner is told, so the owner's handler can
                // already use it.
                if (host::NavMeshAgent* agent = nma.get()) agent->setEnabled(true);
                extraWaitGettingUp = -1.0f;
                if (AI_Target* owner = ai.get()) owner->onRagdollGetUpEntirelyFinished(this);
            }
        } else {
            timeSinceLastGetUp += dt;
        }
        return;
    }
    if (_state != RagdollState::BlendToAnim) return;
    timeSinceLastGetUp = 0;
    float now = host::Time::time();
    // The weight of the lying pose, falling from 1 to 0 over 0.5 s: 0.1 s into the blend it is
    // 0.8.
    float w = 1.0f - host::mathf::inverseLerp(_ragdollingEndTime, _ragdollingEndTime + RagdollToMecanimBlendTime, now);
    if (host::Transform* hips = _hipsTransform.get()) {
        // A position other than the one written last frame comes from the animator and becomes the
        // new target; an unchanged one is our own output and must not be blended again.
        if (hips->position() != _storedHipsPositionPrivBlend) _storedHipsPositionPrivAnim = hips->position();
        _storedHipsPositionPrivBlend = Vector3::lerp(_storedHipsPositionPrivAnim, _storedHipsPosition, w);
        hips->setPosition(_storedHipsPositionPrivBlend);
    }
    dropDeadTransforms();
    for (TransformComponent& tc : _transforms) {
        host::Transform* t = tc.Transform.get();
        // The same test per bone: a value equal to the last one written means the clip does not
        // drive this bone, so it is left alone.
        if (t->localRotation() != tc.PrivRotation) {
            tc.PrivRotation = Quaternion::slerp(t->localRotation(), tc.StoredRotation, w);
            t->setLocalRotation(tc.PrivRotation);
        }
        if (t->localPosition() != tc.PrivPosition) {
            tc.PrivPosition = slerpVector(t->localPosition(), tc.StoredPosition, w);
            t->setLocalPosition(tc.PrivPosition);
        }
    }
    // True only for a weight of exactly zero, so the last pass has already written the pure
    // animated pose. Earlier passes keep setting the extra wait, whose countdown then begins in
    // the Animated state.
    if (std::fabs(w) < std::numeric_limits<float>::denorm_min())
        _state = RagdollState::Animated;
    else
        extraWaitGettingUp = kGetUpExtraWait;
}

void NewRagdoll::describe(host::TypeBuilder<NewRagdoll>& t) {
    t.field("_animationGetUpFromBelly", &NewRagdoll::_animationGetUpFromBelly)
        .field("_animationGetUpFromBack", &NewRagdoll::_animationGetUpFromBack)
        .field("curHitboxLayer", &NewRagdoll::curHitboxLayer);
}
