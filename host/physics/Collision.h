// What contact callbacks receive: the other collider, its body and object, the contact points,
// the relative velocity and the impulse (the sum of the contact impulses); and what the capsule
// controller reports for each surface it touches during a move.
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {

class CharacterController;
class Collider;
class Rigidbody;

struct ContactPoint {
    Vector3 point;
    Vector3 normal;                 // from the other collider towards this one
    float separation = 0;           // [Units: m] negative while penetrating
    Ref<Collider> thisCollider;
    Ref<Collider> otherCollider;
};

struct Collision {
    Ref<Collider> collider;         // the other one
    Ref<Component> rigidbody;       // the other one's body; none for a static collider
    Ref<SceneObject> gameObject;    // the other one's object
    std::vector<ContactPoint> contacts;
    Vector3 relativeVelocity;       // [Units: m/s] the other one's velocity as seen from this one, before the step
    Vector3 impulse;                // [Units: N·s] towards this one
};

// One surface touched during CharacterController::move, reported while the move runs.
struct ControllerColliderHit {
    CharacterController* controller = nullptr;   // borrowed for the call
    Collider* collider = nullptr;                // borrowed for the call
    Vector3 point;
    Vector3 normal;                              // away from the surface
    Vector3 moveDirection;                       // of the part of the move that hit
    float moveLength = 0;                        // [Units: m] how far that part still had to go
    SceneObject* gameObject() const;             // the collider's object
    Rigidbody* rigidbody() const;                // the collider's body, or null
};

}  // namespace host
