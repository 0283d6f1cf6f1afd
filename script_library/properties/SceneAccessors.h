// The property tables of cameras (view and the cursor and centre rays), rigid bodies (gravity,
// mass, drag, velocities, collision detection mode) and collision records (read-only contact
// data). Targets: the held component or record itself.
#pragma once

#include <vector>

#include "host/math/Math.h"
#include "script_library/properties/ClassAccessor.h"

namespace host {
class Camera;
class Rigidbody;
struct Collision;
}  // namespace host

namespace SVM {

class CameraAccessors {
public:
    using Target = host::Camera;
    static const std::vector<ClassAccessor<Target>>& list();  // 7 entries; the four rays read-only
    static const ClassAccessorManager<Target>& api();
    static const host::Vector3 halves;  // the centre of the view in viewport coordinates

    static ValuePtr Get_fov(Target& c);
    static ValuePtr Set_fov(Target& c, const ValuePtr& sv);  // the host keeps it within 1..179
    static ValuePtr Get_far(Target& c);
    static ValuePtr Set_far(Target& c, const ValuePtr& sv);  // kept beyond near
    static ValuePtr Get_near(Target& c);
    static ValuePtr Set_near(Target& c, const ValuePtr& sv);  // at least 0.01
    static ValuePtr Get_cursorRayDirection(Target& c);        // through the pointer, made anew each read
    static ValuePtr Get_cursorRayPosition(Target& c);
    static ValuePtr Get_centerRayDirection(Target& c);  // through `halves`
    static ValuePtr Get_centerRayPosition(Target& c);
};

class RigidbodyAccessors {
public:
    using Target = host::Rigidbody;
    static const std::vector<ClassAccessor<Target>>& list();  // 7 entries
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_useGravity(Target& b);
    static ValuePtr Set_useGravity(Target& b, const ValuePtr& sv);  // gives the new state, 1 or 0
    static ValuePtr Get_Mass(Target& b);
    static ValuePtr Set_Mass(Target& b, const ValuePtr& sv);  // <= 0 becomes the host's least mass
    static ValuePtr Get_Drag(Target& b);
    static ValuePtr Set_Drag(Target& b, const ValuePtr& sv);  // negative becomes 0
    static ValuePtr Get_angularDrag(Target& b);
    static ValuePtr Set_angularDrag(Target& b, const ValuePtr& sv);
    static ValuePtr Get_Velocity(Target& b);
    static ValuePtr Set_Velocity(Target& b, const ValuePtr& sv);  // non-finite refused by the host
    static ValuePtr Get_angularVelocity(Target& b);
    static ValuePtr Set_angularVelocity(Target& b, const ValuePtr& sv);
    static ValuePtr Get_collisionDetectionMode(Target& b);  // "Discrete", "Continuous", "ContinuousDynamic"
    // A mode name (case-blind) or number; anything else warns and changes nothing.
    static ValuePtr Set_collisionDetectionMode(Target& b, const ValuePtr& sv);
};

class CollisionAccessors {
public:
    using Target = const host::Collision;
    static const std::vector<ClassAccessor<Target>>& list();  // 4 read-only entries
    static const ClassAccessorManager<Target>& api();

    static ValuePtr Get_relativeVelocity(Target& c);
    static ValuePtr Get_impulse(Target& c);
    static ValuePtr Get_rigidBody(Target& c);  // a handle holding nothing for a static collider
    static ValuePtr Get_collider(Target& c);
};

}  // namespace SVM
