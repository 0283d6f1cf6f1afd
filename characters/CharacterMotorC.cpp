/*
 * Moves the player's body once per step by turning input into a velocity, handing the displacement
 * to the capsule and deriving the next velocity from how far the body really got. fixedUpdate
 * measures the platform first, then UpdateFunction applies input, gravity and jumping, platform
 * carry and the move. The contact callback fills groundNormal and hitPlatform during that move,
 * and the code after it reads them to decide on falling or landing. The trigger callbacks keep the
 * ladder and water lists, which select climbing, swimming or walking.
 */
#include "characters/CharacterMotorC.h"

#include <algorithm>
#include <cmath>

#include "characters/PlayerAudio.h"
#include "characters/TestVMAnim.h"
#include "environment/WaterScreenEffects.h"
#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/physics/Collision.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "host/render/Renderer.h"
#include "items/TriggerBase.h"

using host::Quaternion;
using host::Vector3;

HOST_REGISTER(CharacterMotorC)

namespace {

Vector3 flat(Vector3 v) {
    return {v.x, 0, v.z};
}

// The direction from up toward n by t, as a rotation of up: both have unit length.
Vector3 slerpFromUp(Vector3 n, float t) {
    // A near-zero normal gives no direction to lean toward, so the result stays straight up.
    if (n.sqrMagnitude() < 1e-10f) return Vector3::up();
    return Quaternion::slerp(Quaternion::identity(), Quaternion::fromToRotation(Vector3::up(), n), t) * Vector3::up();
}

// Ladder and water volumes carry a collider; isCameraInWater needs its bounds.
host::Collider* colliderOf(const host::SceneObject& o) {
    return o.getComponent<host::Collider>();
}

}  // namespace

float CharacterMotorC::CalculateJumpVerticalSpeed(float targetJumpHeight, float gravity) {
    // From v² = 2gh: the default 1 m at 10 m/s² needs about 4.47 m/s at take-off. Gravity is a
    // positive number here.
    return std::sqrt(2.0f * targetJumpHeight * gravity);
}

void CharacterMotorC::awake() {
    tr = &transform();
    controller = getComponent<host::CharacterController>();
}

void CharacterMotorC::SetVelocity(Vector3 v) {
    // A grounded step clamps upward speed to zero, so an upward launch would be lost if this
    // stayed true.
    grounded = false;
    movement.velocity = v;
    movement.frameVelocity = Vector3::zero();
    sceneObject().sendMessage("OnExternalVelocity");
}

bool CharacterMotorC::isLadder(const host::SceneObject& o) const {
    for (const auto& l : ladders)
        if (l == &o) return true;
    return false;
}

bool CharacterMotorC::isWater(const host::SceneObject& o) const {
    for (const auto& w : waterTriggers)
        if (w == &o) return true;
    return false;
}

bool CharacterMotorC::isCameraInWater() const {
    // Tested apart from bWater, because the body can be in a volume while the camera is still
    // above its surface.
    if (waterTriggers.empty()) return false;
    TestVMAnim* player = TestVMAnim::Singleton.get();
    host::Camera* cam = player ? player->cam.get() : nullptr;
    if (!cam) return false;
    Vector3 p = cam->transform().position();
    for (const auto& w : waterTriggers)
        if (host::SceneObject* o = w.get())
            if (host::Collider* c = colliderOf(*o); c && c->bounds().contains(p)) return true;
    return false;
}

void CharacterMotorC::pruneVolumes() {
    std::erase_if(ladders, [](const host::Ref<host::SceneObject>& r) { return !r; });
    // A destroyed water volume sends no exit: without this the body would swim for ever.
    std::erase_if(waterTriggers, [](const host::Ref<host::SceneObject>& r) { return !r; });
}

// PermaLocked keeps carrying the body in the air; the other modes carry it only while grounded.
bool CharacterMotorC::MoveWithPlatform() const {
    return movingPlatform.enabled &&
           (grounded || movingPlatform.movementTransfer == MovementTransferOnJump::PermaLocked) &&
           movingPlatform.activePlatform;
}

void CharacterMotorC::fixedUpdate() {
    float dt = host::Time::deltaTime();
    CharacterMotorMovingPlatform& mp = movingPlatform;
    if (host::Transform* platform = mp.enabled ? mp.activePlatform.get() : nullptr) {
        // A speed needs two samples of the same platform, so the first step after a change only
        // records the matrix below.
        if (!mp.newPlatform && dt > 0) {
            // The same local point goes through the new and the old matrix, so turning counts as
            // well as sliding. A shift of 0.1 m in 0.02 s gives 5 m/s.
            Vector3 now = platform->localToWorldMatrix().multiplyPoint3x4(mp.activeLocalPoint);
            Vector3 before = mp.lastMatrix.multiplyPoint3x4(mp.activeLocalPoint);
            mp.platformVelocity = (now - before) / dt;
        }
        if (mp.platformVelocity.magnitude() > kMaxPlatformSpeed || !platform->sceneObject().activeInHierarchy()) {
            mp.activePlatform.reset();
            mp.platformVelocity = Vector3::zero();
        } else {
            mp.lastMatrix = platform->localToWorldMatrix();
            mp.newPlatform = false;
        }
    } else {
        mp.platformVelocity = Vector3::zero();
    }
    if (useFixedUpdate) UpdateFunction();
}

// Only one of the two callbacks runs the step, chosen by useFixedUpdate, so the body is not moved
// twice.
void CharacterMotorC::update() {
    if (!useFixedUpdate) UpdateFunction();
}

void CharacterMotorC::UpdateFunction() {
    host::CharacterController* cc = controller.get();
    host::Transform* body = tr.get();
    float dt = host::Time::deltaTime();
    // The displacement is divided by dt further down, so a paused clock must stop here.
    if (!cc || !body || dt <= 0) return;

    // Must come before the lists are read: bWater and the choice of ladder below count on live
    // entries.
    pruneVolumes();
    bWater = !waterTriggers.empty();
    if (WaterScreenEffects* fx = WaterScreenEffects::Singleton.get()) fx->refreshSettings(isCameraInWater(), false);

    // A working copy: movement.velocity keeps the last step's result, whose y the airborne gravity
    // code still needs.
    Vector3 velocity = movement.velocity;
    velocity = ApplyInputVelocityChange(velocity);

    if (!bWater) {
        velocity = ApplyGravityAndJumping(velocity);
        if (grounded) {
            // grounded still holds the last step's contact result unless a jump has just cleared
            // it, so the sound comes one step after touching down.
            if (timeInAir > kLandingSoundAirTime) PlayerAudio::playLandingSoundSafe();
            timeInAir = 0.0f;
        } else {
            timeInAir += dt;
        }
    }

    CharacterMotorMovingPlatform& mp = movingPlatform;
    if (MoveWithPlatform()) {
        host::Transform* platform = mp.activePlatform.get();
        Vector3 newGlobalPoint = platform->transformPoint(mp.activeLocalPoint);
        // With activeGlobalPoint at the origin, a platform that slid by (0.1, 0, 0) gives exactly
        // that as the distance to carry.
        Vector3 moveDistance = newGlobalPoint - mp.activeGlobalPoint;
        if (moveDistance != Vector3::zero()) cc->move(moveDistance);
        Quaternion newGlobalRotation = platform->rotation() * mp.activeLocalRotation;
        Quaternion rotationDiff = newGlobalRotation * mp.activeGlobalRotation.inverse();
        // Only the turn about the vertical axis is passed on, so a tilting platform does not tip
        // the body over.
        float yRotation = rotationDiff.eulerAngles().y;
        if (yRotation != 0.0f) body->rotate({0, yRotation, 0});
    }

    // Taken after the platform carry, so that the carried distance is not mistaken for the body's
    // own speed.
    Vector3 lastPosition = body->position();
    Vector3 currentMovementOffset = velocity * dt;

    // Choose the move: ladder, water or ground.
    host::SceneObject* ladder = ladders.empty() ? nullptr : ladders.front().get();
    // Climbing needs the body to face within 90 degrees of the ladder's right axis; turned away,
    // it moves as usual inside the volume.
    bool ladderMode = ladder && Vector3::dot(ladder->transform().right(), body->forward()) > 0.0f;
    float pushDownOffset = 0.0f;
    if (ladderMode) {
        Vector3 f = flat(body->forward()).normalized();
        float side = Vector3::dot(ladder->transform().right(), f);
        Vector3 raw = flat(rawMoveDirection);
        // Only the direction of the input counts, so a half-pushed stick climbs as fast as a full
        // one.
        if (raw != Vector3::zero()) raw = raw.normalized();
        float x = side < 0.0f ? -raw.x : raw.x;
        // Forward input becomes upward travel and sideways input runs along the ladder's forward
        // axis. The step is a fixed length, not scaled by dt.
        float z = raw.z;
        bool getOut = false;
        // With two ladder volumes overlapping, the top of the first is not the end of the climb,
        // so the height test waits until one is left.
        if (ladders.size() == 1) {
            float top = kLadderTopMargin;
            if (auto* r = ladder->getComponent<host::Renderer>()) top += r->bounds().max().y;
            else top += ladder->transform().position().y;
            float y = body->position().y;
            if (y > top) {
                host::Log::debug("Ladder - getout - Above max ( " + host::text::formatFloat(y) + " > " +
                                 host::text::formatFloat(top) + ")");
                // Turns the whole offset level but keeps its length, to push the body over the
                // edge: (0.06, -0.08, 0) becomes (0.1, 0, 0).
                currentMovementOffset = flat(currentMovementOffset).normalized() * currentMovementOffset.magnitude();
                getOut = true;
            } else {
                host::Log::debug("Ladder - normal walking - Not above. (" + host::text::formatFloat(y) + " < " +
                                 host::text::formatFloat(top) + ")");
            }
        }
        // Stepping back at the foot of the ladder walks off it, with the velocity as it is.
        if (!getOut && !(z < 0.0f && cc->isGrounded()))
            currentMovementOffset = (Vector3::up() * z + ladder->transform().forward() * (-x)) * kLadderStep;
    } else if (!bWater) {
        // Pressing down by at least the step height, or by the horizontal distance if larger,
        // keeps contact on stairs and on descents up to 45 degrees.
        pushDownOffset = std::max(cc->stepOffset(), flat(currentMovementOffset).magnitude());
        if (grounded) currentMovementOffset -= pushDownOffset * Vector3::up();
    }

    // Both are refilled by the contact callback during the move. A normal left from the last step
    // would pass the ground test in mid-air.
    mp.hitPlatform.reset();
    groundNormal = Vector3::zero();
    movement.collisionFlags = cc->move(currentMovementOffset);

    // Kept for the next move, where the callback compares new contacts with them.
    movement.lastHitPoint = movement.hitPoint;
    lastGroundNormal = groundNormal;
    if (bWater) {
        // Swimming takes the real displacement on all axes. The early return leaves grounded and
        // the active platform as they were.
        movement.velocity = (body->position() - lastPosition) / dt;
        return;
    }

    if (mp.enabled && mp.hitPlatform && mp.activePlatform != mp.hitPlatform) {
        mp.activePlatform = mp.hitPlatform;
        mp.lastMatrix = mp.hitPlatform->localToWorldMatrix();
        mp.newPlatform = true;
    }

    Vector3 oldHVelocity = flat(velocity);
    movement.velocity = (body->position() - lastPosition) / dt;
    Vector3 newHVelocity = flat(movement.velocity);
    if (oldHVelocity == Vector3::zero()) {
        movement.velocity = {0, movement.velocity.y, 0};
    } else {
        // Keeps only the share of the wanted speed that was achieved along its own direction, so
        // sliding on a wall adds no sideways speed. Wanted (4, 0, 0) and achieved (3, 0, 2) give
        // 12 / 16 = 0.75, hence (3, 0, 0).
        float projected = Vector3::dot(newHVelocity, oldHVelocity) / oldHVelocity.sqrMagnitude();
        movement.velocity = oldHVelocity * host::mathf::clamp01(projected) + movement.velocity.y * Vector3::up();
    }

    // Falling faster than asked comes from the downward press: 0.3 m in 0.02 s would read as 15
    // m/s, so the asked value is put back. Rising less than asked ends the held-jump boost.
    if (movement.velocity.y < velocity.y - 0.001f) {
        if (movement.velocity.y < 0.0f)
            movement.velocity.y = velocity.y;
        else
            jumping.holdingJumpButton = false;  // the head hit something
    }

    // Reached by walking off an edge. A jump has already cleared grounded and added the platform's
    // velocity, so it is not added twice.
    if (grounded && !IsGroundedTest()) {
        grounded = false;
        if (mp.enabled && (mp.movementTransfer == MovementTransferOnJump::InitTransfer ||
                           mp.movementTransfer == MovementTransferOnJump::PermaTransfer)) {
            movement.frameVelocity = mp.platformVelocity;
            movement.velocity += mp.platformVelocity;
        }
        sceneObject().sendMessage("OnFall");
        // Nothing caught the downward press, so it is undone; otherwise the body would snap down
        // at every ledge.
        body->setPosition(body->position() + pushDownOffset * Vector3::up());
    } else if (!grounded && IsGroundedTest()) {
        grounded = true;
        jumping.jumping = false;
        sceneObject().sendMessage("OnLand");
    }

    if (MoveWithPlatform()) {
        host::Transform* platform = mp.activePlatform.get();
        // Stored after the move, so the next step's difference holds only what the platform did in
        // between.
        mp.activeLocalPoint = platform->inverseTransformPoint(mp.activeGlobalPoint);
        mp.activeGlobalRotation = body->rotation();
        mp.activeLocalRotation = platform->rotation().inverse() * mp.activeGlobalRotation;
    }

    // Uses the wanted speed, not the achieved one; 0.25 is the square of 0.5 m/s.
    updateFootSteps(velocity.x * velocity.x + velocity.z * velocity.z > 0.25f);

    if (ladderMode) {
        // Gravity was still added this step. Clearing it stops fall speed from building up during
        // the climb and being released on leaving the ladder.
        movement.velocity = Vector3::zero();
        movement.frameVelocity = Vector3::zero();
    }
}

Vector3 CharacterMotorC::ApplyInputVelocityChange(Vector3 velocity) {
    // On land, losing control brakes the body through a zero target. Swimming reads
    // rawMoveDirection instead.
    if (!canControl && !bWater) inputMoveDirection = Vector3::zero();

    Vector3 desiredVelocity;
    if (bWater) {
        TestVMAnim* player = TestVMAnim::Singleton.get();
        host::Camera* cam = player ? player->cam.get() : host::Camera::main();
        // The full camera rotation is used, so looking down and pushing forward dives. Any input
        // gives full swim speed.
        if (cam) desiredVelocity = (cam->transform().rotation() * rawMoveDirection).normalized() * kSwimSpeed;
    } else {
        desiredVelocity = GetDesiredHorizontalVelocity();
    }

    // Swimming keeps its up and down: the platform transfer only ever applies on land.
    if (!bWater && movingPlatform.enabled && movingPlatform.movementTransfer == MovementTransferOnJump::PermaTransfer) {
        // Makes the platform's speed part of the target, so air acceleration does not brake it
        // away. Touching ground clears frameVelocity.
        desiredVelocity += movement.frameVelocity;
        desiredVelocity.y = 0.0f;
    }

    // On the ground the target follows the slope. In the air y is zeroed so the acceleration limit
    // acts on horizontal speed alone; ApplyGravityAndJumping restores y from movement.velocity.
    if (!bWater) {
        if (grounded)
            desiredVelocity = AdjustGroundVelocityToNormal(desiredVelocity, groundNormal);
        else
            velocity.y = 0.0f;
    }

    float dt = host::Time::deltaTime();
    float accel = bWater ? movement.maxWaterAcceleration
                         : (grounded ? movement.maxGroundAcceleration : movement.maxAirAcceleration);
    // At 30 m/s² and a 0.02 s step the velocity changes by at most 0.6 m/s, so reaching 10 m/s
    // from rest takes 17 steps.
    float maxVelocityChange = accel * dt;
    Vector3 change = desiredVelocity - velocity;
    if (change.sqrMagnitude() > maxVelocityChange * maxVelocityChange) change = change.normalized() * maxVelocityChange;

    // An airborne body without control keeps its momentum.
    if (grounded || canControl || bWater) velocity += change;
    if (!bWater && grounded) velocity.y = std::min(velocity.y, 0.0f);
    return velocity;
}

Vector3 CharacterMotorC::ApplyGravityAndJumping(Vector3 velocity) {
    float now = host::Time::time();
    float dt = host::Time::deltaTime();
    CharacterMotorJumping& j = jumping;
    if (!inputJump || !canControl) {
        j.holdingJumpButton = false;
        j.lastButtonDownTime = -100.0f;
    }
    // Stamps only the first step of a press, as a held button leaves the time non-negative. Held
    // from 5.00 s, it still jumps on landing at 5.15 s but not at 5.25 s; letting go resets it.
    if (inputJump && j.lastButtonDownTime < 0.0f && canControl) j.lastButtonDownTime = now;

    float jumpSpeed = CalculateJumpVerticalSpeed(j.baseHeight, movement.gravity);
    if (grounded) {
        velocity.y = std::min(0.0f, velocity.y) - movement.gravity * dt;
    } else {
        velocity.y = movement.velocity.y - movement.gravity * dt;
        // With jumpDir straight up the boost cancels gravity, so the rise stays at take-off speed.
        // By default that lasts 4.1 / 4.47, about 0.92 s, and adds the 4.1 m of extraHeight.
        if (j.jumping && j.holdingJumpButton && jumpSpeed > 0.0f && now < j.lastStartTime + j.extraHeight / jumpSpeed)
            velocity += j.jumpDir * movement.gravity * dt;
        velocity.y = std::max(velocity.y, -movement.maxFallSpeed);
    }

    if (grounded) {
        if (j.enabled && canControl && now - j.lastButtonDownTime < kJumpGraceTime) {
            grounded = false;
            j.jumping = true;
            j.lastStartTime = now;
            j.lastButtonDownTime = -100.0f;
            j.holdingJumpButton = true;
            j.jumpDir = slerpFromUp(groundNormal, j.perpAmount);
            // Drops the gravity and slope speed already in y, so each jump starts with the same
            // strength.
            velocity.y = 0.0f;
            velocity += j.jumpDir * jumpSpeed;
            CharacterMotorMovingPlatform& mp = movingPlatform;
            if (mp.enabled && (mp.movementTransfer == MovementTransferOnJump::InitTransfer ||
                               mp.movementTransfer == MovementTransferOnJump::PermaTransfer)) {
                movement.frameVelocity = mp.platformVelocity;
                velocity += mp.platformVelocity;
            }
            sceneObject().sendMessage("OnJump");
            PlayerAudio::playJumpSoundSafe();
        } else {
            j.holdingJumpButton = false;
        }
    }
    return velocity;
}

Vector3 CharacterMotorC::GetDesiredHorizontalVelocity() const {
    // Dereferenced without a test because UpdateFunction has already returned if the transform is
    // gone.
    host::Transform* body = tr.get();
    Vector3 desiredLocalDirection = body->inverseTransformDirection(inputMoveDirection);
    float maxSpeed = MaxSpeedInDirection(desiredLocalDirection);
    if (grounded) {
        // The slope is read from the last real movement: positive uphill, negative downhill. The
        // clamp keeps rounding from pushing asin out of its domain.
        float s = host::mathf::clamp(movement.velocity.normalized().y, -1.0f, 1.0f);
        float movementSlopeAngle = std::asin(s) * host::mathf::Rad2Deg;
        maxSpeed *= movement.slopeSpeedMultiplier.evaluate(movementSlopeAngle);
    }
    return body->transformDirection(desiredLocalDirection * maxSpeed);
}

float CharacterMotorC::MaxSpeedInDirection(Vector3 d) const {
    if (d == Vector3::zero()) return 0.0f;
    if (movement.maxSidewaysSpeed <= 0.0f) return 0.0f;
    // Treats the speed limits as an ellipse, with separate halves for forward and backward. With
    // 10 forward and 5 sideways, an exact diagonal allows about 6.32 m/s.
    float zAxisEllipseMultiplier =
        (d.z > 0 ? movement.maxForwardSpeed : movement.maxBackwardsSpeed) / movement.maxSidewaysSpeed;
    if (zAxisEllipseMultiplier <= 0.0f) return 0.0f;
    Vector3 temp = Vector3{d.x, 0, d.z / zAxisEllipseMultiplier}.normalized();
    return Vector3{temp.x, 0, temp.z * zAxisEllipseMultiplier}.magnitude() * movement.maxSidewaysSpeed;
}

Vector3 CharacterMotorC::AdjustGroundVelocityToNormal(Vector3 hVelocity, Vector3 normal) {
    // Two cross products tilt the velocity into the ground plane and keep its length. For (0, 0,
    // 4) on a normal of (0, 0.8, -0.6) the result is (0, 2.4, 3.2), climbing the slope.
    Vector3 sideways = Vector3::cross(Vector3::up(), hVelocity);
    return Vector3::cross(sideways, normal).normalized() * hVelocity.magnitude();
}

void CharacterMotorC::updateFootSteps(bool bMoving) {
    if (!bMoving || !grounded) return;
    footStepDelay += host::Time::deltaTime();
    // Faster movement shortens the interval: 4 m/s gives 0.75 s and 9 m/s gives 0.5 s. The
    // fallback avoids dividing by zero.
    float period = movement.maxForwardSpeed > 0.0f ? 1.5f / std::sqrt(movement.maxForwardSpeed) : 1.5f;
    if (footStepDelay > period) {
        footStepDelay = 0.0f;
        PlayerAudio::playRandomFootstepSafe();
    }
}

void CharacterMotorC::onControllerColliderHit(const host::ControllerColliderHit& hit) {
    if (!hit.collider) return;
    // Ground counts only while moving down, so a rising jump does not land again at once. Among
    // several contacts the most upright normal wins.
    if (hit.normal.y > 0 && hit.normal.y > groundNormal.y && hit.moveDirection.y < 0) {
        // A contact within about 3 cm of the last one keeps the old normal, which steadies it on
        // edges.
        if ((hit.point - movement.lastHitPoint).sqrMagnitude() > 0.001f || lastGroundNormal == Vector3::zero())
            groundNormal = hit.normal;
        else
            groundNormal = lastGroundNormal;
        // Any ground is recorded, moving or not; a still one simply yields zero platform velocity.
        movingPlatform.hitPlatform = &hit.collider->transform();
        movement.hitPoint = hit.point;
        movement.frameVelocity = Vector3::zero();
        return;
    }
    host::SceneObject* o = hit.gameObject();
    if (!o || o->layer() == kNotPushedLayer) return;
    host::Rigidbody* body = hit.collider->attachedRigidbody();
    host::CharacterController* cc = controller.get();
    // Each contact adds the capsule's velocity to what the body already has, so a sustained push
    // accumulates.
    if (body && !body->isKinematic() && cc) body->setVelocity(body->velocity() + cc->velocity());
}

void CharacterMotorC::onTriggerEnter(host::Component& other) {
    host::SceneObject& o = other.sceneObject();
    host::Log::info("PLAYER - TriggerEnter: " + o.name());
    // Layer is tested before tag, and onTriggerExit must keep the same order, or an object could
    // enter one list and be sought in the other.
    if (o.layer() == kWaterLayer) {
        // Each object is listed once however many enter events arrive, so a single exit removes
        // it.
        if (!isWater(o)) waterTriggers.push_back(&o);
    } else if (o.tag() == "Ladder") {
        if (!isLadder(o)) ladders.push_back(&o);
    } else if (TriggerBase* t = o.getComponent<TriggerBase>()) {
        t->onPlayerEnteredTrigger(this);
    }
}

void CharacterMotorC::onTriggerExit(host::Component& other) {
    host::SceneObject* o = &other.sceneObject();
    if (o->layer() == kWaterLayer)
        std::erase_if(waterTriggers, [o](const host::Ref<host::SceneObject>& r) { return !r || r == o; });
    else if (o->tag() == "Ladder")
        std::erase_if(ladders, [o](const host::Ref<host::SceneObject>& r) { return !r || r == o; });
}

void CharacterMotorC::describe(host::TypeBuilder<CharacterMotorC>& t) {
    t.field("canControl", &CharacterMotorC::canControl)
        .field("useFixedUpdate", &CharacterMotorC::useFixedUpdate)
        .field("inputMoveDirection", &CharacterMotorC::inputMoveDirection)
        .field("inputJump", &CharacterMotorC::inputJump)
        .field("grounded", &CharacterMotorC::grounded)
        .field("groundNormal", &CharacterMotorC::groundNormal)
        .field("footStepDelay", &CharacterMotorC::footStepDelay)
        .field("bWater", &CharacterMotorC::bWater)
        .field("timeInAir", &CharacterMotorC::timeInAir)
        .field("rawMoveDirection", &CharacterMotorC::rawMoveDirection);
}
