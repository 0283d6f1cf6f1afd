// The capsule character controller: a collider moved only by `move`, which slides along what it
// meets, climbs steps up to the step offset, treats slopes steeper than the slope limit as walls
// and keeps a skin width off every surface. Each surface touched is reported to the components of
// the object during the move (onControllerColliderHit). Triggers it overlaps send it enter and
// exit; casts see it like any collider. Setting the transform's position teleports it.
#pragma once

#include <cstdint>

#include "host/physics/Collider.h"

namespace host {

// Sides of the capsule that touched something in the last move; bits combine.
enum CollisionFlags : uint32_t {
    CollisionNone = 0,
    CollisionSides = 1,
    CollisionAbove = 2,
    CollisionBelow = 4,
};

class CharacterController : public Collider {
    HOST_COMPONENT(CharacterController, Collider)
public:
    float height() const { return m_height; }          // [Units: m] end to end, at least twice the radius
    void setHeight(float h);                           // negative or non-finite refused
    float radius() const { return m_radius; }          // [Units: m]
    void setRadius(float r);
    Vector3 center() const { return m_center; }        // local
    void setCenter(Vector3 c);
    float stepOffset() const { return m_stepOffset; }  // [Units: m] the highest step climbed
    void setStepOffset(float s);
    float slopeLimit() const { return m_slopeLimit; }  // [Units: degrees] steeper ground is a wall
    void setSlopeLimit(float degrees);                 // clamped to 0..180
    float skinWidth() const { return m_skinWidth; }    // [Units: m] kept between the capsule and surfaces
    void setSkinWidth(float s);
    float minMoveDistance() const { return m_minMoveDistance; }   // shorter moves do nothing
    void setMinMoveDistance(float d);

    // Moves by `motion` (world, metres) and answers the sides that touched. Non-finite refused.
    uint32_t move(Vector3 motion);
    bool isGrounded() const { return (m_flags & CollisionBelow) != 0; }   // below, in the last move
    uint32_t collisionFlags() const { return m_flags; }
    Vector3 velocity() const { return m_velocity; }    // [Units: m/s] the last move's displacement / dt

    Bounds bounds() const override;

    static void describe(TypeBuilder<CharacterController>& t);

private:
    float m_height = 2.0f;
    float m_radius = 0.5f;
    Vector3 m_center;
    float m_stepOffset = 0.3f;
    float m_slopeLimit = 45.0f;
    float m_skinWidth = 0.08f;
    float m_minMoveDistance = 0.001f;
    uint32_t m_flags = CollisionNone;
    Vector3 m_velocity;
};

}  // namespace host
