// The character motor: drives the player's capsule controller with acceleration limits, gravity,
// variable-height jumps, moving platforms, swimming inside water volumes, ladder climbing,
// footsteps and trigger entry. The player feeds it the wanted direction, the jump button and the
// speed limits; everything else happens here, once per physics step and in the capsule's contact
// and trigger callbacks.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Curve.h"
#include "host/math/Math.h"
#include "host/math/Matrix4x4.h"
#include "host/physics/CharacterController.h"

#define MOVEMENT_TRANSFER_ON_JUMP_LIST(X) X(None, 0) X(InitTransfer, 1) X(PermaTransfer, 2) X(PermaLocked, 3)
HOST_ENUM(MovementTransferOnJump, int32_t, MOVEMENT_TRANSFER_ON_JUMP_LIST)

struct CharacterMotorMovement {
    float maxForwardSpeed = 10.0f;    // [Units: m/s] the player overwrites the three every late step
    float maxSidewaysSpeed = 10.0f;
    float maxBackwardsSpeed = 10.0f;
    // Slope angle in degrees to a speed factor.
    host::LinearCurve slopeSpeedMultiplier{{{-90.0f, 1.0f}, {0.0f, 1.0f}, {90.0f, 0.0f}}};
    float maxGroundAcceleration = 30.0f;  // [Units: m/s²]
    float maxWaterAcceleration = 30.0f;
    float maxAirAcceleration = 20.0f;
    float gravity = 10.0f;       // [Units: m/s²]
    float maxFallSpeed = 20.0f;  // [Units: m/s]
    uint32_t collisionFlags = host::CollisionNone;  // of the last move
    host::Vector3 velocity;       // [Units: m/s]
    host::Vector3 frameVelocity;  // [Units: m/s] carried over from a platform
    host::Vector3 hitPoint;
    host::Vector3 lastHitPoint{std::numeric_limits<float>::infinity(), 0, 0};
};

struct CharacterMotorJumping {
    bool enabled = true;
    float baseHeight = 1.0f;   // [Units: m] a tap
    float extraHeight = 4.1f;  // [Units: m] more while the button is held
    float perpAmount = 0.0f;
    float steepPerpAmount = 0.5f;
    bool jumping = false;
    bool holdingJumpButton = false;
    float lastStartTime = 0.0f;         // [Units: s] game time
    float lastButtonDownTime = -100.0f;  // [Units: s] game time; negative while not pressed
    host::Vector3 jumpDir{0, 1, 0};
};

struct CharacterMotorMovingPlatform {
    bool enabled = true;
    MovementTransferOnJump movementTransfer = MovementTransferOnJump::PermaTransfer;
    host::Ref<host::Transform> hitPlatform;     // weak: what the last move stood on
    host::Ref<host::Transform> activePlatform;  // weak: what the body follows
    host::Vector3 activeLocalPoint;
    host::Vector3 activeGlobalPoint;  // stays at the origin: the carry follows the origin's local image
    host::Quaternion activeLocalRotation = host::Quaternion::identity();
    host::Quaternion activeGlobalRotation = host::Quaternion::identity();
    host::Matrix4x4 lastMatrix;
    host::Vector3 platformVelocity;
    bool newPlatform = false;
};

// Slopes never count as too steep, so no slide happens; the settings are kept for content.
struct CharacterMotorSliding {
    float slidingSpeed = 15.0f;
    float sidewaysControl = 1.0f;
    float speedControl = 0.4f;
};

class CharacterMotorC : public host::Component {
    HOST_COMPONENT(CharacterMotorC, host::Component)
public:
    static constexpr float kLandingSoundAirTime = 0.2f;  // [Units: s] shorter hops land silently
    static constexpr float kJumpGraceTime = 0.2f;        // [Units: s] a press this old still jumps
    static constexpr float kSwimSpeed = 10.0f;           // [Units: m/s]
    static constexpr float kLadderStep = 0.05f;          // [Units: m] per physics step at full input
    static constexpr float kLadderTopMargin = 0.8f;      // [Units: m] above the ladder's top the climb ends
    // [Units: m/s] a platform faster than this was moved by a jump (a body pooled or warped away),
    // not carried: it is let go, or its jump would fling the player after it.
    static constexpr float kMaxPlatformSpeed = 50.0f;
    static constexpr int kWaterLayer = 4;
    static constexpr int kNotPushedLayer = 16;

    bool canControl = true;
    bool useFixedUpdate = true;
    host::Vector3 inputMoveDirection;  // world space, length up to 1
    bool inputJump = false;
    CharacterMotorMovement movement;
    CharacterMotorJumping jumping;
    CharacterMotorMovingPlatform movingPlatform;
    CharacterMotorSliding sliding;
    bool grounded = true;
    host::Vector3 groundNormal;
    host::Vector3 lastGroundNormal;
    host::Ref<host::Transform> tr;                      // weak: the body's transform
    host::Ref<host::CharacterController> controller;    // weak: the body's capsule
    float footStepDelay = 0.0f;  // [Units: s] since the last footstep
    bool bWater = false;         // inside at least one water volume
    float timeInAir = 0.0f;      // [Units: s]
    std::vector<host::Ref<host::SceneObject>> ladders;        // weak: ladder volumes entered
    std::vector<host::Ref<host::SceneObject>> waterTriggers;  // weak: water volumes entered
    host::Vector3 rawMoveDirection;  // the move input in the body's frame (x sideways, z forward)

    bool IsGrounded() const { return grounded; }
    bool IsJumping() const { return jumping.jumping; }
    bool IsTouchingCeiling() const { return (movement.collisionFlags & host::CollisionAbove) != 0; }
    bool IsSliding() const { return false; }
    host::Vector3 GetDirection() const { return inputMoveDirection; }
    void SetControllable(bool c) { canControl = c; }
    void SetVelocity(host::Vector3 v);  // leaves the ground; "OnExternalVelocity" to the object
    bool isCameraInWater() const;       // the player camera inside an entered water volume's bounds
    bool isLadder(const host::SceneObject& o) const;
    bool isWater(const host::SceneObject& o) const;
    void updateFootSteps(bool bMoving);
    static float CalculateJumpVerticalSpeed(float targetJumpHeight, float gravity);  // sqrt(2 h g)

    void awake() override;
    void fixedUpdate() override;
    void update() override;
    void onControllerColliderHit(const host::ControllerColliderHit& hit) override;
    void onTriggerEnter(host::Component& other) override;
    void onTriggerExit(host::Component& other) override;
    static void describe(host::TypeBuilder<CharacterMotorC>& t);

private:
    void UpdateFunction();
    host::Vector3 ApplyInputVelocityChange(host::Vector3 velocity);
    host::Vector3 ApplyGravityAndJumping(host::Vector3 velocity);
    host::Vector3 GetDesiredHorizontalVelocity() const;
    float MaxSpeedInDirection(host::Vector3 desiredMovementDirection) const;
    static host::Vector3 AdjustGroundVelocityToNormal(host::Vector3 hVelocity, host::Vector3 normal);
    bool IsGroundedTest() const { return groundNormal.y > 0.01f; }
    bool MoveWithPlatform() const;
    void pruneVolumes();
};
