/*
 * Runs one bird from a handful of flags: idle, flying, landing, onGround, paused and dead. While
 * it sits, update rolls for small behaviours or for FlyAway, which asks the controller for a
 * target; the controller answers with a FlyToTarget message, and that starts the flight routine,
 * whose last step sets onGround again. The id in m_flight keeps the bird to one flight, so
 * whatever redirects it stops the running one first. Both ways of killing meet in dieCommon, which
 * leaves a falling body; enabling the object again turns a dead bird back into a living one
 * through Revive.
 */
#include "environment/ZirkBird.h"

#include <cmath>

#include "characters/AI_Target.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"
#include "environment/ZirkBirdController.h"
#include "host/anim/Animator.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Physics.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "items/ItemType.h"

HOST_REGISTER(ZirkBird)
HOST_REGISTER(BirdColliderExtra)
HOST_REGISTER(ZirkCrowProximity)

using namespace host;

namespace {

// Compared exactly with an object's tag by the landing sweep and by the trigger callbacks of birds
// and crows.
constexpr const char* kBirdTag = "Zirkbird";

bool tagged(Component& c, std::string_view tag) {
    return c.sceneObject().tag() == tag;
}

// Quaternions that turn alike, as the engine's rotation equality has it (q and -q are one rotation).
bool sameRotation(const Quaternion& a, const Quaternion& b) {
    // For unit quaternions the dot is the cosine of half the angle between them, so this limit
    // accepts a difference of about 0.16 degrees.
    return std::fabs(Quaternion::dot(a, b)) > 0.999999f;
}

}  // namespace

// ---- ZirkBird ----

float ZirkBird::scale() const {
    // The factor on ray lengths, landing distances and forces. Without a controller it is 1, so
    // that none of them shrinks to zero.
    const ZirkBirdController* c = controller.get();
    return c ? c->birdScale : 1.0f;
}

Rigidbody* ZirkBird::body() const {
    return getComponent<Rigidbody>();
}

// Keeps the heading and drops pitch and roll, which a flight towards a higher or lower point
// leaves behind.
void ZirkBird::setUpright() {
    transform().setRotation(Quaternion::euler(0, transform().eulerAngles().y, 0));
}

// Adds the child sphere once. A bird whose extraCol is already set keeps the one it has.
void ZirkBird::awake() {
    if (extraCol) return;
    SceneObject* o = world().createObject("ExtraCol");
    o->transform().setParent(&transform(), false);
    o->transform().setLocalPosition(Vector3::zero());
    o->transform().setLocalScale(Vector3::one());
    int layer = LayerMask::nameToLayer("BirdCol");
    // A negative index means the layer was not found; the child then stays on the layer it was
    // created with.
    if (layer >= 0) o->setLayer(layer);
    SphereCollider& s = o->addComponent<SphereCollider>();
    s.setRadius(0.1f);
    o->addComponent<BirdColliderExtra>().bird = this;
    extraCol = &s;
    extraColGo = o;
}

// Runs at each activation, so a bird coming out of the pool looks up its parts again before
// anything uses them.
void ZirkBird::onEnable() {
    crowProximity = sceneObject().getComponentInChildren<ZirkCrowProximity>(true);
    birdCollider = getComponent<BoxCollider>();
    solidCollider = getComponent<SphereCollider>();
    anim = getComponent<Animator>();
    // A dead bird's box is flattened; its set-up size is the one to keep for the revival.
    if (BoxCollider* b = birdCollider.get(); b && !dead) {
        bColCenter = b->center();
        bColSize = b->size();
    }
    // Continuous detection keeps a fast bird from passing through a thin collider between two
    // physics steps.
    if (Rigidbody* rb = body()) rb->setCollisionDetectionMode(CollisionDetectionMode::Continuous);
    // The two state hashes hold the full path with the layer name, because they are compared with
    // fullPathHash. The others are hashes of plain parameter names.
    idleAnimationHash = Animator::stringToHash("Base Layer.Idle");
    flyAnimationHash = Animator::stringToHash("Base Layer.fly");
    hopIntHash = Animator::stringToHash("hop");
    flyingBoolHash = Animator::stringToHash("flying");
    peckBoolHash = Animator::stringToHash("peck");
    ruffleBoolHash = Animator::stringToHash("ruffle");
    preenBoolHash = Animator::stringToHash("preen");
    landingBoolHash = Animator::stringToHash("landing");
    singTriggerHash = Animator::stringToHash("sing");
    flyingDirectionHash = Animator::stringToHash("flyingDirectionX");
    dieTriggerHash = Animator::stringToHash("die");
    if (Animator* a = anim.get()) a->setFloat("IdleAgitated", agitationLevel);
    // Has to come last: the revival uses the box collider, the animator and the idle hash found
    // above.
    if (dead) Revive();
}

void ZirkBird::SetController(Ref<ZirkBirdController> cont) {
    controller = cont;
}

// Covers the resting bird only. In the air the flight routine does the work, and onGround stays
// false until it has finished.
void ZirkBird::update() {
    if (onGround && !paused && !flying && !dead) OnGroundBehaviors();
}

// One frame of sitting: note whether the animator is in idle, hold the body still, then roll for a
// behaviour and for leaving.
void ZirkBird::OnGroundBehaviors() {
    Animator* a = anim.get();
    // Without an animator idle stays false, and such a bird neither plays a behaviour nor leaves
    // by itself from here.
    idle = a && a->currentStateInfo(0).fullPathHash == idleAnimationHash;
    // A kinematic body is not moved by forces or gravity, so the bird stays on its spot. The
    // flight and dieCommon switch this off again before they push.
    if (Rigidbody* rb = body()) rb->setKinematic(true);
    if (idle && a) {
        // Back in idle: the little behaviours have played; clear them so they do not repeat on their own.
        a->setBool(peckBoolHash, false);
        a->setBool(preenBoolHash, false);
        a->setBool(ruffleBoolHash, false);
        ResetHopInt();
    }
    const float dt = Time::deltaTime();
    // Scaling by the frame time makes this about one behaviour in three seconds of idling at any
    // frame rate; at 60 frames a second the chance per frame is about 0.0055.
    if (idle && Random::value() < dt * 0.33f) {
        // One roll is tested against rising limits, so each share is the gap between two of them:
        // 0.62 passes 0.6 and stops at 0.7, which is ruffle with 10 percent. Singing has 30,
        // pecking 20, hopping forward 15.
        float r = Random::value();
        birdBehaviors b = r < 0.3f    ? birdBehaviors::sing
                          : r < 0.5f  ? birdBehaviors::peck
                          : r < 0.6f  ? birdBehaviors::preen
                          : r < 0.7f  ? birdBehaviors::ruffle
                          : r < 0.85f ? birdBehaviors::hopForward
                          : r < 0.9f  ? birdBehaviors::hopLeft
                          : r < 0.95f ? birdBehaviors::hopRight
                                      : birdBehaviors::hopBackward;
        DisplayBehavior(b);
        if (a) a->setFloat("IdleAgitated", Random::value());
    }
    // DisplayBehavior has cleared idle if a behaviour was just chosen, so the bird does not start
    // one and leave in the same frame. Otherwise it leaves about once in ten seconds of idling.
    if (idle && Random::value() < dt * 0.1f) FlyAway();
}

// The bools and the hop number stay set until OnGroundBehaviors sees the idle state again and
// clears them; the song is a trigger and needs no clearing. Hops share one integer: 1 and -1 for
// forward and back, 2 and -2 for right and left.
void ZirkBird::DisplayBehavior(birdBehaviors behavior) {
    idle = false;
    Animator* a = anim.get();
    if (!a) return;
    switch (behavior) {
        case birdBehaviors::sing: a->setTrigger(singTriggerHash); break;
        case birdBehaviors::preen: a->setBool(preenBoolHash, true); break;
        case birdBehaviors::ruffle: a->setBool(ruffleBoolHash, true); break;
        case birdBehaviors::peck: a->setBool(peckBoolHash, true); break;
        case birdBehaviors::hopForward: a->setInteger(hopIntHash, 1); break;
        case birdBehaviors::hopBackward: a->setInteger(hopIntHash, -1); break;
        case birdBehaviors::hopLeft: a->setInteger(hopIntHash, -2); break;
        case birdBehaviors::hopRight: a->setInteger(hopIntHash, 2); break;
    }
}

void ZirkBird::ResetHopInt() {
    if (Animator* a = anim.get()) a->setInteger(hopIntHash, 0);
}

// The upper bound of the integer range is excluded, so the roll is 0 or 1 and both songs are
// equally likely.
void ZirkBird::PlaySong() {
    if (dead) return;
    if (AudioSource* s = getComponent<AudioSource>()) s->playOneShot(Random::range(0, 2) == 0 ? song1 : song2, 1);
}

// For level unit vectors this is the sine of the turn, not an angle: 0 for straight ahead, 1 for a
// target square to the right, -1 for one square to the left. It feeds the animator's
// flyingDirectionX.
float ZirkBird::FindBankingAngle(Vector3 dir) const {
    return Vector3::cross(transform().forward(), dir).y;
}

// Stops the bird from sinking or rising into something close, and looks for obstacles ahead. False
// means that the flight has been aborted; a bird without a body has nothing to check and gets
// true.
bool ZirkBird::rayChecks(bool flightPhase) {
    Rigidbody* rb = body();
    if (!rb) return true;
    const float s = scale();
    const Vector3 p = transform().position();
    const float len = 0.15f * s;
    RaycastHit hit;
    Vector3 v = rb->velocity();
    if (Physics::raycast(p, Vector3::down(), &hit, len, Physics::kAllLayers, TriggerPolicy::Collide) && v.y < 0) {
        Collider* c = hit.collider.get();
        // While cruising only solid colliders stop the descent, so the bird can sink through
        // trigger volumes. In the approach a trigger below stops it as well.
        if (!flightPhase || (c && !c->isTrigger())) {
            v.y = 0;
            rb->setVelocity(v);
        }
    }
    if (Physics::raycast(p, Vector3::up(), &hit, len, Physics::kAllLayers, TriggerPolicy::Ignore) && v.y > 0) {
        v.y = 0;
        rb->setVelocity(v);
    }
    const ZirkBirdController* ctl = controller.get();
    // The ray is flattened so that a diving bird does not take the ground below for an obstacle.
    // At scale 2 it starts 0.3 ahead of the bird and reaches 1.5 further.
    if (ctl && ctl->collideWithObjects) {
        Vector3 f = transform().forward();
        f.y = 0;
        f = f.normalized();
        if (Physics::raycast(p + f * (0.15f * s), f, &hit, 0.75f * s, Physics::kAllLayers, TriggerPolicy::Ignore)) {
            // This stops the very flight that is calling and may already have led to the next one,
            // so the caller must return at once on false and push the bird no more.
            AbortFlyToTarget();
            return false;
        }
    }
    return true;
}

void ZirkBird::FlyToTarget(Vector3 target) {
    // Stopped before m_flight is overwritten; with the old id lost, two flights would push the
    // same body.
    world().stopRoutine(m_flight);
    m_flight = world().startRoutine(*this, flyToTarget(target));
}

// The whole flight, one step a frame. Up to the approach, forces move the body while the rotation
// is set directly; the landing sets the position itself. Each loop skips its work while paused, so
// timers and turns stand still with the bird.
Routine ZirkBird::flyToTarget(Vector3 target) {
    const float s = scale();
    Rigidbody* rb = body();
    Animator* a = anim.get();
    Transform& tr = transform();
    auto dt = [] { return Time::deltaTime(); };

    // 1. Take-off.
    while (paused) co_await nextFrame();
    if (AudioSource* src = getComponent<AudioSource>())
        src->playOneShot(Random::range(0, 2) == 0 ? flyAway1 : flyAway2, 0.1f);
    flying = true;
    landing = false;
    onGround = false;
    if (rb) {
        // Sitting left the body kinematic, and a kinematic body ignores the forces that follow.
        rb->setKinematic(false);
        rb->setVelocity(Vector3::zero());
        rb->setDrag(0.5f);
    }
    if (a) {
        // With root motion on, the clips would move the bird against the physics.
        a->setApplyRootMotion(false);
        a->setBool(flyingBoolHash, true);
        a->setBool(landingBoolHash, false);
        // Holds the first push until the fly state is playing. An animator without a controller
        // would never reach that state, so it does not wait for it.
        while (paused || (a->controller() && a->currentStateInfo(0).fullPathHash != flyAnimationHash))
            co_await nextFrame();
    }
    if (rb) rb->addForce(tr.forward() * (50 * s) + tr.up() * (100 * s));
    float t = 0;
    // One second of unpaused time in which the push carries the bird up before it turns to the
    // target.
    while (t < 1) {
        co_await nextFrame();
        if (!paused) t += dt();
    }

    // 2. Set-up.
    Vector3 dir = (target - tr.position()).normalized();
    Quaternion endRot = Quaternion::identity();
    Quaternion startRot = tr.rotation();
    distanceToTarget = Vector3::distance(tr.position(), target);
    t = 0;
    Vector3 climb;
    // A direction whose y is over 0.5 rises at more than 30 degrees. The bird then heads for a
    // point on a gentler slope: facing level with the target 10 away, that is 10 ahead and 5 up.
    if (dir.y > 0.5f) {
        Vector3 f = tr.forward();
        climb = tr.position() + Vector3{f.x, 0.5f, f.z} * distanceToTarget;
    }

    // 3. Climb while the target lies steeply above.
    while (dir.y > 0.5f) {
        if (paused) {
            co_await nextFrame();
            continue;
        }
        endRot = Quaternion::lookRotation((climb - tr.position()).normalized());
        tr.setRotation(Quaternion::slerp(startRot, endRot, t));
        if (a) a->setFloat(flyingDirectionHash, FindBankingAngle(dir));
        t += dt() * 0.5f;
        if (rb) rb->addForce(tr.forward() * (70 * s * dt()));
        // Measured anew each frame, since the climb ends as soon as the target is no more than 30
        // degrees above the bird.
        dir = (target - tr.position()).normalized();
        if (!rayChecks(true)) co_return;
        co_await nextFrame();
    }

    // 4. Cruise until facing the target and near it.
    endRot = Quaternion::identity();
    startRot = tr.rotation();
    distanceToTarget = Vector3::distance(tr.position(), target);
    // Both conditions must be met to go on: the bird has turned fully to the target and is less
    // than 1.5 away. The identity in endRot is only a start value, replaced in the first unpaused
    // pass.
    while (!sameRotation(tr.rotation(), endRot) || distanceToTarget >= 1.5f) {
        if (paused) {
            co_await nextFrame();
            continue;
        }
        distanceToTarget = Vector3::distance(tr.position(), target);
        dir = (target - tr.position()).normalized();
        // At the target itself the direction is zero and gives no rotation to look along, so a
        // tiny vector takes its place.
        if (dir == Vector3::zero()) dir = {0.0001f, 0.00001f, 0.00001f};
        endRot = Quaternion::lookRotation(dir);
        tr.setRotation(Quaternion::slerp(startRot, endRot, t));
        if (a) a->setFloat(flyingDirectionHash, FindBankingAngle(dir));
        t += dt() * 0.5f;
        if (rb) rb->addForce(tr.forward() * (70 * s * dt()));
        if (!rayChecks(true)) co_return;
        co_await nextFrame();
    }

    // 5. Approach, slowing down.
    while (true) {
        if (paused) {
            co_await nextFrame();
            continue;
        }
        if (!rayChecks(false)) co_return;
        dir = (target - tr.position()).normalized();
        if (dir != Vector3::zero()) {
            endRot = Quaternion::lookRotation(dir);
            // No blending any more: the push goes along the bird's forward axis, so it has to
            // point exactly at the target.
            tr.setRotation(endRot);
        }
        if (a) a->setFloat(flyingDirectionHash, FindBankingAngle(dir));
        if (rb) rb->addForce(tr.forward() * (50 * s * dt()));
        distanceToTarget = Vector3::distance(tr.position(), target);
        const float d = distanceToTarget;
        // The drag rises in bands as the bird comes near. At scale 1 it is unchanged beyond 5, 1
        // at a distance of 3 and 2 at a distance of 1; below 0.5 the landing begins.
        if (d > 5 * s) {
        } else if (d > 1.5f * s) {
            if (rb) rb->setDrag(1);
        } else {
            if (SphereCollider* c = solidCollider.get()) c->setEnabled(false);
            if (d < 0.5f * s) break;
            if (rb) rb->setDrag(2);
        }
        co_await nextFrame();
    }

    // 6. Landing: clear the spot, then settle onto it.
    if (a) {
        a->setFloat(flyingDirectionHash, 0);
        a->setBool(landingBoolHash, true);
        a->setBool(flyingBoolHash, false);
    }
    flying = false;
    landing = true;
    if (SphereCollider* c = solidCollider.get()) c->setEnabled(false);
    t = 0;
    if (rb) rb->setVelocity(Vector3::zero());
    for (Collider* c : Physics::overlapSphere(target, 0.05f * s, Physics::kAllLayers, TriggerPolicy::Collide)) {
        // Skips the bird's own colliders, which lie inside the sphere too; otherwise it would send
        // itself away from the spot it is landing on.
        if (!c || !tagged(*c, kBirdTag) || c->sceneObject().transform().isChildOf(tr)) continue;
        c->sceneObject().sendMessage("FlyAway");
    }
    endRot = Quaternion::euler(0, tr.eulerAngles().y, 0);
    startRot = tr.rotation();
    Vector3 smoothing;
    // Ends close to the point or after two seconds, so a bird that never gets near enough still
    // finishes its landing.
    while (!(distanceToTarget <= 0.05f * s || t > 2)) {
        if (paused) {
            co_await nextFrame();
            continue;
        }
        tr.setRotation(Quaternion::slerp(startRot, endRot, t * 4));
        // smoothing carries the speed from one frame to the next, which is why it is declared
        // outside the loop. The factor 4 above levels the bird within a quarter of a second.
        tr.setPosition(Vector3::smoothDamp(tr.position(), target, smoothing, 0.5f, dt()));
        t += dt();
        distanceToTarget = Vector3::distance(tr.position(), target);
        co_await nextFrame();
    }

    // 7. Arrival.
    if (rb) {
        rb->setDrag(0.5f);
        rb->setVelocity(Vector3::zero());
    }
    if (a) a->setBool(landingBoolHash, false);
    landing = false;
    setUpright();
    // The loop may have ended on time with some distance left, so the bird is put exactly on the
    // point.
    tr.setPosition(target);
    if (a) a->setApplyRootMotion(true);
    // Set last, because it lets update start the ground behaviours, which make the body kinematic
    // again.
    onGround = true;
}

// Ends the flight and asks the controller for a new target. It leaves onGround alone; the next
// flight clears that at take-off. Without a controller the bird gets no new target.
void ZirkBird::FlyAway() {
    if (dead) return;
    world().stopRoutine(m_flight);
    if (Animator* a = anim.get()) {
        a->setBool(flyingBoolHash, false);
        a->setBool(landingBoolHash, false);
    }
    if (ZirkBirdController* c = controller.get()) c->BirdFindTarget(&sceneObject());
}

// Ends a flight midway: resets the flight animation, levels the bird and asks for another target.
// For a dead bird FlyAway returns at once, so only the clean-up is left, which is what dieCommon
// needs.
void ZirkBird::AbortFlyToTarget() {
    world().stopRoutine(m_flight);
    if (SphereCollider* c = solidCollider.get()) c->setEnabled(false);
    if (Animator* a = anim.get()) {
        a->setBool(flyingBoolHash, false);
        a->setFloat(flyingDirectionHash, 0);
    }
    setUpright();
    FlyAway();
}

void ZirkBird::Flee() {
    if (dead) return;
    world().stopRoutine(m_flight);
    if (AudioSource* src = getComponent<AudioSource>()) src->stop();
    // Jumps straight into the fly state, so the new flight does not wait for a transition before
    // its first push.
    if (Animator* a = anim.get(); a && a->controller()) a->play(flyAnimationHash);
    const float s = scale();
    // At scale 1 this is up to 100 to each side on both level axes and 10 up, counted from where
    // the bird is now.
    Vector3 away{static_cast<float>(Random::range(-100, 100)) * s, 10 * s, static_cast<float>(Random::range(-100, 100)) * s};
    FlyToTarget(transform().position() + away);
}

void ZirkBird::CrowIsClose() {
    if (fleeCrows && !dead) Flee();
}

// Must alternate with UnPauseBird: a second pause in a row would save the animator speed 0 as the
// one to restore.
void ZirkBird::PauseBird() {
    if (dead) return;
    if (Animator* a = anim.get()) {
        originalAnimSpeed = a->speed();
        a->setSpeed(0);
    }
    if (Rigidbody* rb = body()) {
        // A bird at rest keeps no stale velocity to be given back.
        originalVelocity = Vector3::zero();
        if (rb->isMoving()) {
            originalVelocity = rb->velocity();
            rb->setKinematic(true);
        }
    }
    if (AudioSource* src = getComponent<AudioSource>()) src->stop();
    paused = true;
}

void ZirkBird::UnPauseBird() {
    if (dead) return;
    if (Animator* a = anim.get()) a->setSpeed(originalAnimSpeed);
    if (Rigidbody* rb = body()) {
        // Has to come before the velocity, which a kinematic body does not take. A bird on the
        // ground is made kinematic again by its next ground step.
        rb->setKinematic(false);
        rb->setVelocity(originalVelocity);
    }
    paused = false;
}

// Does nothing for a bird without a ZirkCrowProximity. Death switches a crow's trigger off so that
// a body scares no other birds.
void ZirkBird::setCrowTriggerState(bool bEnabled) {
    if (ZirkCrowProximity* p = crowProximity.get())
        if (Collider* c = p->col.get()) c->setEnabled(bEnabled);
}

void ZirkBird::dieCommon() {
    if (ZirkBirdController* c = controller.get()) c->FeatherEmit(transform().position());
    if (Animator* a = anim.get()) {
        a->setTrigger(dieTriggerHash);
        a->setApplyRootMotion(false);
    }
    onGround = false;
    // Must be set before the abort below, whose FlyAway would otherwise send the dying bird to a
    // new target.
    dead = true;
    idle = flying = landing = false;
    AbortFlyToTarget();
    world().stopAllRoutines(*this);
    if (BoxCollider* b = birdCollider.get()) {
        // The trigger box turns into a thin solid plate, 0.1 by 0.01 by 0.1 at scale 1, so that
        // the falling body comes to rest on the ground.
        b->setTrigger(false);
        b->setCenter(Vector3::zero());
        b->setSize(Vector3{0.1f, 0.01f, 0.1f} * scale());
    }
    if (Rigidbody* rb = body()) {
        rb->setKinematic(false);
        rb->setUseGravity(true);
    }
}

// The attacker may be null; the kill event is sent only for a player. Further hits on a dead bird
// are ignored here.
void ZirkBird::KillBirdWithForce(Vector3 force, AI_Target* attacker) {
    if (dead) return;
    if (attacker && attacker->isPlayer()) PlayerExpSkillsEvents::onPlayerKilledBird(TestVMAnim::Singleton.get(), this);
    if (SceneObject* o = extraColGo.get()) o->setActive(false);
    setCrowTriggerState(false);
    dieCommon();
    // Only now is the body free to move, since dieCommon has just switched kinematic off.
    if (Rigidbody* rb = body()) rb->addForce(force);
}

void ZirkBird::KillBird() {
    if (dead) return;
    setCrowTriggerState(false);
    dieCommon();
}

// Undoes dieCommon: box size and trigger, gravity, flags and animation. The harvest count is not
// touched here; the controller's Unspawn resets it.
void ZirkBird::Revive() {
    if (!dead) return;
    if (SceneObject* o = extraColGo.get()) o->setActive(true);
    setCrowTriggerState(true);
    if (BoxCollider* b = birdCollider.get()) {
        b->setCenter(bColCenter);
        b->setSize(bColSize);
        b->setTrigger(true);
    }
    idle = true;
    // onGround stays false, so the bird does nothing on its own until the flight asked for below
    // has landed it.
    flying = landing = dead = onGround = false;
    if (Rigidbody* rb = body()) {
        rb->setKinematic(false);
        rb->setUseGravity(false);
    }
    if (Animator* a = anim.get(); a && a->controller()) a->play(idleAnimationHash);
    if (ZirkBirdController* c = controller.get()) c->BirdFindTarget(&sceneObject());
}

// The killing stroke gives nothing. The next two each give one raw wing, and the second of them
// returns the bird to the pool.
void ZirkBird::onPlayerMeleeHit(TestVMAnim* p, ViewWeapon* /*wpn*/) {
    if (!p) return;
    if (dead) {
        ++deadHarvestHits;
        p->giveWeapon(ItemType::Wing_Raw, 1);
        if (deadHarvestHits >= 2)
            if (ZirkBirdController* c = controller.get()) c->Unspawn(&sceneObject());
        return;
    }
    Camera* cam = p->cam.get();
    // Without a camera there is no direction to push in, and the bird simply drops.
    Vector3 push = cam ? cam->transform().forward() * 10 : Vector3::zero();
    KillBirdWithForce(push, p);
}

void ZirkBird::onTriggerEnter(Component& other) {
    if (tagged(other, kBirdTag)) FlyAway();
}

void ZirkBird::onTriggerExit(Component& other) {
    // Tested for a settled bird only, since a flying one passes through targets on its way.
    // Leaving the target means that the bird or its perch has moved.
    if (onGround && (tagged(other, "ZirkgroundTarget") || tagged(other, "ZirkperchTarget"))) FlyAway();
}

// Methods listed here can be called by name, so each string has to match the one given to
// sendMessage, such as "FlyToTarget" from the controller or "CrowIsClose" from a crow.
void ZirkBird::describe(TypeBuilder<ZirkBird>& t) {
    t.field("fleeCrows", &ZirkBird::fleeCrows)
        .field("controller", &ZirkBird::controller)
        .field("extraCol", &ZirkBird::extraCol)
        .field("extraColGo", &ZirkBird::extraColGo)
        .field("dead", &ZirkBird::dead)
        .method("SetController", &ZirkBird::SetController)
        .method("FlyToTarget", &ZirkBird::FlyToTarget)
        .method("Flee", &ZirkBird::Flee)
        .method("PauseBird", &ZirkBird::PauseBird)
        .method("UnPauseBird", &ZirkBird::UnPauseBird)
        .method("CrowIsClose", &ZirkBird::CrowIsClose)
        .method("Revive", &ZirkBird::Revive)
        .method("FlyAway", &ZirkBird::FlyAway)
        .method("KillBird", &ZirkBird::KillBird)
        .method("PlaySong", &ZirkBird::PlaySong)
        .method("ResetHopInt", &ZirkBird::ResetHopInt);
    assetField(t, "song1", &ZirkBird::song1);
    assetField(t, "song2", &ZirkBird::song2);
    assetField(t, "flyAway1", &ZirkBird::flyAway1);
    assetField(t, "flyAway2", &ZirkBird::flyAway2);
}

// ---- BirdColliderExtra ----

void BirdColliderExtra::describe(TypeBuilder<BirdColliderExtra>& t) {
    t.field("bird", &BirdColliderExtra::bird);
}

// ---- ZirkCrowProximity ----

void ZirkCrowProximity::awake() {
    // A collider that is already assigned is kept.
    if (!col) col = getComponent<Collider>();
}

// Tells every tagged bird that enters; whether it flees is decided by the bird's own fleeCrows.
void ZirkCrowProximity::onTriggerEnter(Component& other) {
    if (tagged(other, kBirdTag)) other.sceneObject().sendMessage("CrowIsClose");
}

void ZirkCrowProximity::describe(TypeBuilder<ZirkCrowProximity>& t) {
    t.field("col", &ZirkCrowProximity::col);
}
