// What a contact callback receives: the other collider, its body and object, the contact points,
// the relative velocity and the impulse (the sum of the contact impulses).
#pragma once

#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {

class Collider;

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
    Vector3 relativeVelocity;
    Vector3 impulse;
};

}  // namespace host
