// The ragdoll of a humanoid AI character: it turns the animated body into simulated bones when the
// body is knocked down or killed, waits until the body has settled, and blends it back into a
// get-up animation so that a living character stands up where its body lies.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/core/Object.h"
#include "host/core/Routine.h"
#include "host/math/Math.h"
#include "host/physics/Physics.h"

namespace host {
class Animator;
class CharacterJoint;
class NavMeshAgent;
class Rigidbody;
}  // namespace host
class AI_Target;

#define RAGDOLL_STATE_LIST(X) X(Animated, 0) X(WaitStablePosition, 1) X(Ragdolled, 2) X(BlendToAnim, 3)
HOST_ENUM(RagdollState, int32_t, RAGDOLL_STATE_LIST)

class NewRagdoll : public host::Component {
    HOST_COMPONENT(NewRagdoll, host::Component)
public:
    struct RigidComponent {
        host::Ref<host::Rigidbody> RigidBody;     // weak
        host::Ref<host::CharacterJoint> Joint;    // weak; none for the hips
        host::Vector3 ConnectedAnchorDefault;     // the joint's connected anchor at creation
    };
    struct TransformComponent {
        host::Ref<host::Transform> Transform;     // weak
        host::Quaternion PrivRotation, StoredRotation;
        host::Vector3 PrivPosition, StoredPosition;
    };

    static constexpr float AirSpeed = 5.0f;
    static constexpr float RagdollToMecanimBlendTime = 0.5f;  // [Units: s]
    static constexpr float kGetUpExtraWait = 1.7f;            // [Units: s] after the blend
    static constexpr float kStableSpeed = 0.1f;               // [Units: m/s] hips slower than this: settled

    host::Ref<host::NavMeshAgent> nma;       // weak: switched on when a get-up has fully finished
    std::string _animationGetUpFromBelly = "GetUp.GetUpFromBelly";
    std::string _animationGetUpFromBack = "GetUp.GetUpFromBack";
    host::Ref<host::Animator> _anim;         // weak
    host::Ref<AI_Target> ai;                 // weak: the owning character
    RagdollState _state = RagdollState::Animated;
    float _ragdollingEndTime = 0.0f;         // [Units: s of game time] when the blend began
    std::vector<RigidComponent> _rigids;
    std::vector<TransformComponent> _transforms;
    host::Ref<host::Transform> _hipsTransform;       // weak
    host::Ref<host::Rigidbody> _hipsTransformRigid;  // weak
    host::Vector3 _storedHipsPosition, _storedHipsPositionPrivAnim, _storedHipsPositionPrivBlend;
    float timeSpentRagdolled = 0.0f;         // [Units: s]
    int32_t curHitboxLayer = -1;
    float timeSinceLastGetUp = 0.0f;         // [Units: s]
    float extraWaitGettingUp = -1.0f;        // [Units: s] negative when no countdown runs

    bool IsRagdolled() const { return _state == RagdollState::Ragdolled || _state == RagdollState::WaitStablePosition; }
    void setIsRagdolled(bool value);         // true: RagdollIn; false: settles, then gets up
    void RagdollIn();
    void RagdollOut() { setIsRagdolled(false); }
    RagdollState getState() const { return _state; }
    bool isGettingUpNow() const { return _state == RagdollState::BlendToAnim || extraWaitGettingUp > 0; }
    void ApplyVelocity(host::Vector3 v);
    void applyForce(host::Vector3 v);
    void AddExtraMove(host::Vector3 move);   // only while ragdolled
    void setHitboxLayer(int32_t layer);
    // Whether the ray touches this character's own bones (not its root object).
    bool Raycast(const host::Ray& ray, host::RaycastHit* hit, float distance);

    void awake() override;
    void fixedUpdate() override;
    void lateUpdate() override;
    static void describe(host::TypeBuilder<NewRagdoll>& t);

    // ---- steps of the get-up, open for tests ----
    void GetUp();
    bool CheckIfLieOnBack() const;
    host::Vector3 GetRagdollDirection() const;
    float GetDistanceToFloor(float currentY) const;

private:
    void ActivateRagdollParts(bool activate);
    void MoveNodeWithoutChildren(host::Vector3 shift);
    void dropDeadTransforms();
    host::Routine easeJoint(size_t rigid);
    bool m_released = false;  // IsRagdolled was set false since the last RagdollIn
};
