/*
 * Connects script properties to cameras, rigid bodies and collision records. Getters read the host
 * object at the time of the call and wrap the result; setters convert the written value through
 * the props helpers and pass it to the host, which applies its own limits. Entries with nullptr as
 * setter are read-only. Most setters return no value, but the gravity one returns the resulting
 * state.
 */
#include "script_library/properties/SceneAccessors.h"

#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/Collision.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "host/ui/Input.h"
#include "script/bindings/SVMObjectAccessor.h"
#include "script_library/properties/PropertyValues.h"

namespace SVM {

using props::num;
using props::number;
using props::vector;

// ---- camera ----

using CamA = CameraAccessors;
// Viewport coordinates run from 0 to 1 across the view, so 0.5 on both axes is the middle whatever
// the window's size.
const host::Vector3 CamA::halves{0.5f, 0.5f, 0.0f};

namespace {
// Works from the pointer's pixel position at the moment of the call. Direction and position are
// separate properties, each building its own ray, so a script reading both gets a matching pair
// only if pointer and camera stay still in between.
host::Ray cursorRay(host::Camera& c) {
    host::Vector2 m = host::Input::mousePosition();
    return c.screenPointToRay({m.x, m.y, 0});
}
}  // namespace

ValuePtr CamA::Get_fov(host::Camera& c) { return num(c.fieldOfView()); }
// The number goes to the host as written; a script that needs the value in force has to read the
// property back.
ValuePtr CamA::Set_fov(host::Camera& c, const ValuePtr& sv) {
    c.setFieldOfView(number(sv));
    return nullptr;
}
ValuePtr CamA::Get_far(host::Camera& c) { return num(c.farClipPlane()); }
ValuePtr CamA::Set_far(host::Camera& c, const ValuePtr& sv) {
    c.setFarClipPlane(number(sv));
    return nullptr;
}
ValuePtr CamA::Get_near(host::Camera& c) { return num(c.nearClipPlane()); }
ValuePtr CamA::Set_near(host::Camera& c, const ValuePtr& sv) {
    c.setNearClipPlane(number(sv));
    return nullptr;
}
ValuePtr CamA::Get_cursorRayDirection(host::Camera& c) { return vector(cursorRay(c).direction); }
ValuePtr CamA::Get_cursorRayPosition(host::Camera& c) { return vector(cursorRay(c).origin); }
// Uses viewport coordinates where the cursor ray uses screen pixels, so the pointer plays no part.
ValuePtr CamA::Get_centerRayDirection(host::Camera& c) { return vector(c.viewportPointToRay(halves).direction); }
ValuePtr CamA::Get_centerRayPosition(host::Camera& c) { return vector(c.viewportPointToRay(halves).origin); }

// The names are what scripts write, and the four rays have no setter because they are computed
// from the camera and, for two of them, the pointer.
const std::vector<ClassAccessor<host::Camera>>& CamA::list() {
    static const std::vector<ClassAccessor<host::Camera>> entries = {
        {"fov", Get_fov, Set_fov},
        {"far", Get_far, Set_far},
        {"near", Get_near, Set_near},
        {"cursorRayDirection", Get_cursorRayDirection, nullptr},
        {"cursorRayPosition", Get_cursorRayPosition, nullptr},
        {"centerRayDirection", Get_centerRayDirection, nullptr},
        {"centerRayPosition", Get_centerRayPosition, nullptr},
    };
    return entries;
}
const ClassAccessorManager<host::Camera>& CamA::api() {
    return tableApi<CamA>();
}

// ---- rigid body ----

using RbA = RigidbodyAccessors;

ValuePtr RbA::Get_useGravity(host::Rigidbody& b) { return props::flag(b.useGravity()); }
// Takes the value's truth rather than its number, so a missing value switches gravity off. The
// state is read back from the body, so the result shows what the host holds.
ValuePtr RbA::Set_useGravity(host::Rigidbody& b, const ValuePtr& sv) {
    b.setUseGravity(props::truth(sv));
    return props::flag(b.useGravity());
}
ValuePtr RbA::Get_Mass(host::Rigidbody& b) { return num(b.mass()); }
ValuePtr RbA::Set_Mass(host::Rigidbody& b, const ValuePtr& sv) {
    b.setMass(number(sv));
    return nullptr;
}
ValuePtr RbA::Get_Drag(host::Rigidbody& b) { return num(b.drag()); }
ValuePtr RbA::Set_Drag(host::Rigidbody& b, const ValuePtr& sv) {
    b.setDrag(number(sv));
    return nullptr;
}
ValuePtr RbA::Get_angularDrag(host::Rigidbody& b) { return num(b.angularDrag()); }
ValuePtr RbA::Set_angularDrag(host::Rigidbody& b, const ValuePtr& sv) {
    b.setAngularDrag(number(sv));
    return nullptr;
}
ValuePtr RbA::Get_Velocity(host::Rigidbody& b) { return vector(b.velocity()); }
// Replaces all three components at once; a script that wants to change one has to write a whole
// vector.
ValuePtr RbA::Set_Velocity(host::Rigidbody& b, const ValuePtr& sv) {
    b.setVelocity(props::vec(sv));
    return nullptr;
}
ValuePtr RbA::Get_angularVelocity(host::Rigidbody& b) { return vector(b.angularVelocity()); }
ValuePtr RbA::Set_angularVelocity(host::Rigidbody& b, const ValuePtr& sv) {
    b.setAngularVelocity(props::vec(sv));
    return nullptr;
}

namespace {
// The position of each name is cast to and from host::CollisionDetectionMode, so the order must
// match that enum's values and the count of 3 used below must match the array.
const char* const kModes[] = {"Discrete", "Continuous", "ContinuousDynamic"};
}

// The range test guards the array index: a host mode outside 0..2 reads as "Discrete".
ValuePtr RbA::Get_collisionDetectionMode(host::Rigidbody& b) {
    int m = static_cast<int>(b.collisionDetectionMode());
    return props::str(m >= 0 && m < 3 ? kModes[m] : "Discrete");
}
// "continuous" and "1" both select index 1. "3" is out of range, so pickNamed warns and returns
// -1, and the body keeps its mode.
ValuePtr RbA::Set_collisionDetectionMode(host::Rigidbody& b, const ValuePtr& sv) {
    int m = props::pickNamed(sv, kModes, 3, "collisionDetectionMode", "mode");
    if (m >= 0) b.setCollisionDetectionMode(static_cast<host::CollisionDetectionMode>(m));
    return nullptr;
}

const std::vector<ClassAccessor<host::Rigidbody>>& RbA::list() {
    static const std::vector<ClassAccessor<host::Rigidbody>> entries = {
        {"useGravity", Get_useGravity, Set_useGravity},
        {"mass", Get_Mass, Set_Mass},
        {"drag", Get_Drag, Set_Drag},
        {"angularDrag", Get_angularDrag, Set_angularDrag},
        {"velocity", Get_Velocity, Set_Velocity},
        {"angularVelocity", Get_angularVelocity, Set_angularVelocity},
        {"collisionDetectionMode", Get_collisionDetectionMode, Set_collisionDetectionMode},
    };
    return entries;
}
const ClassAccessorManager<host::Rigidbody>& RbA::api() {
    return tableApi<RbA>();
}

// ---- collision record ----

using ColA = CollisionAccessors;

// The record is taken as const, so these getters can only copy contact data out of it.
ValuePtr ColA::Get_relativeVelocity(const host::Collision& c) { return vector(c.relativeVelocity); }
ValuePtr ColA::Get_impulse(const host::Collision& c) { return vector(c.impulse); }
ValuePtr ColA::Get_rigidBody(const host::Collision& c) {
    auto h = std::make_shared<SVMObjectAccessor>();
    // The cast gives null both for an empty pointer and for an object of another type; the handle
    // then stays empty, and the script still gets an object value.
    if (auto* body = dynamic_cast<host::Rigidbody*>(c.rigidbody.get())) h->rb = body;
    return props::handleValue(std::move(h));
}
ValuePtr ColA::Get_collider(const host::Collision& c) {
    return props::handleValue(SVMObjectAccessor::ofCollider(c.collider.get()));
}

// The element type is const host::Collision to match the getters' parameter, and no entry has a
// setter.
const std::vector<ClassAccessor<const host::Collision>>& ColA::list() {
    static const std::vector<ClassAccessor<const host::Collision>> entries = {
        {"relativeVelocity", Get_relativeVelocity, nullptr},
        {"impulse", Get_impulse, nullptr},
        {"rigidBody", Get_rigidBody, nullptr},
        {"collider", Get_collider, nullptr},
    };
    return entries;
}
const ClassAccessorManager<const host::Collision>& ColA::api() {
    return tableApi<ColA>();
}

}  // namespace SVM
