// Single-precision 2-, 3- and 4-vectors of the host's left-handed, y-up space.
#pragma once

#include "host/math/Mathf.h"

namespace host {

struct Vector2 {
    float x = 0, y = 0;

    constexpr Vector2() = default;
    constexpr Vector2(float x_, float y_) : x(x_), y(y_) {}

    static constexpr Vector2 zero() { return {0, 0}; }
    static constexpr Vector2 one() { return {1, 1}; }
    static constexpr Vector2 up() { return {0, 1}; }
    static constexpr Vector2 right() { return {1, 0}; }

    // The index is not checked: anything but 0 selects y.
    float& operator[](int i) { return i == 0 ? x : y; }
    float operator[](int i) const { return i == 0 ? x : y; }
    constexpr Vector2 operator+(Vector2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vector2 operator-(Vector2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vector2 operator-() const { return {-x, -y}; }
    constexpr Vector2 operator*(float s) const { return {x * s, y * s}; }
    // Dividing by zero is not caught and yields infinities or NaN; normalized() tests the length
    // first for that reason.
    constexpr Vector2 operator/(float s) const { return {x / s, y / s}; }
    Vector2& operator+=(Vector2 o) { x += o.x; y += o.y; return *this; }
    Vector2& operator-=(Vector2 o) { x -= o.x; y -= o.y; return *this; }
    Vector2& operator*=(float s) { x *= s; y *= s; return *this; }
    constexpr bool operator==(const Vector2&) const = default;   // exact

    float sqrMagnitude() const { return x * x + y * y; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    Vector2 normalized() const {                                 // zero at length <= 1e-5
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    static float dot(Vector2 a, Vector2 b) { return a.x * b.x + a.y * b.y; }
    static float distance(Vector2 a, Vector2 b) { return (a - b).magnitude(); }
    static Vector2 lerp(Vector2 a, Vector2 b, float t) { return a + (b - a) * mathf::clamp01(t); }
    // Multiplies component by component and returns a new vector; neither argument is changed.
    static Vector2 scale(Vector2 a, Vector2 b) { return {a.x * b.x, a.y * b.y}; }
    static Vector2 min(Vector2 a, Vector2 b) { return {std::min(a.x, b.x), std::min(a.y, b.y)}; }
    static Vector2 max(Vector2 a, Vector2 b) { return {std::max(a.x, b.x), std::max(a.y, b.y)}; }
};
inline constexpr Vector2 operator*(float s, Vector2 v) { return v * s; }

struct Vector3 {
    float x = 0, y = 0, z = 0;

    constexpr Vector3() = default;
    constexpr Vector3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    // Deliberately not explicit, so a Vector2 can be passed wherever a Vector3 is expected and
    // lands on z = 0. The way back drops z and has to be spelled out.
    constexpr Vector3(Vector2 v) : x(v.x), y(v.y), z(0) {}

    static constexpr Vector3 zero() { return {0, 0, 0}; }
    static constexpr Vector3 one() { return {1, 1, 1}; }
    static constexpr Vector3 up() { return {0, 1, 0}; }
    static constexpr Vector3 down() { return {0, -1, 0}; }
    static constexpr Vector3 right() { return {1, 0, 0}; }
    static constexpr Vector3 left() { return {-1, 0, 0}; }
    static constexpr Vector3 forward() { return {0, 0, 1}; }
    static constexpr Vector3 back() { return {0, 0, -1}; }

    // Lets loops run over the axes, as Bounds::intersectRay does; an index other than 0 or 1
    // selects z.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    constexpr Vector3 operator+(Vector3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vector3 operator-(Vector3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vector3 operator-() const { return {-x, -y, -z}; }
    constexpr Vector3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vector3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vector3& operator+=(Vector3 o) { x += o.x; y += o.y; z += o.z; return *this; }
    Vector3& operator-=(Vector3 o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
    Vector3& operator*=(float s) { x *= s; y *= s; z *= s; return *this; }
    Vector3& operator/=(float s) { x /= s; y /= s; z /= s; return *this; }
    constexpr bool operator==(const Vector3&) const = default;   // exact
    constexpr explicit operator Vector2() const { return {x, y}; }

    float sqrMagnitude() const { return x * x + y * y + z * z; }
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    // The failed case returns exactly zero(), so callers such as Quaternion::lookRotation can
    // detect a missing direction with ==. A NaN length ends up there too.
    Vector3 normalized() const {                                 // zero at length <= 1e-5
        float m = magnitude();
        return m > 1e-5f ? *this / m : zero();
    }
    void normalize() { *this = normalized(); }
    bool isFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }

    static float dot(Vector3 a, Vector3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
    // The order matters: right x up is forward, and swapping the arguments negates the result.
    // Parallel vectors give zero.
    static Vector3 cross(Vector3 a, Vector3 b) {
        return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
    }
    static float distance(Vector3 a, Vector3 b) { return (a - b).magnitude(); }
    static Vector3 lerp(Vector3 a, Vector3 b, float t) { return a + (b - a) * mathf::clamp01(t); }
    static Vector3 lerpUnclamped(Vector3 a, Vector3 b, float t) { return a + (b - a) * t; }
    static Vector3 scale(Vector3 a, Vector3 b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
    static Vector3 min(Vector3 a, Vector3 b) { return {std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)}; }
    static Vector3 max(Vector3 a, Vector3 b) { return {std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)}; }
    // Dividing by the squared length means onNormal need not be a unit vector: (3, 4, 0) onto (2,
    // 0, 0) is 6 / 4 times it, or (3, 0, 0).
    static Vector3 project(Vector3 v, Vector3 onNormal) {
        float sq = dot(onNormal, onNormal);
        // Epsilon is the smallest float above zero, so this catches just a squared length of
        // exactly 0.
        return sq < mathf::Epsilon ? zero() : onNormal * (dot(v, onNormal) / sq);
    }
    // Removes the part along the normal: (3, 4, 0) with the normal (2, 0, 0) leaves (0, 4, 0). A
    // zero normal leaves v unchanged.
    static Vector3 projectOnPlane(Vector3 v, Vector3 planeNormal) { return v - project(v, planeNormal); }
    // The normal must have unit length, as nothing divides by it here: (1, -1, 0) off up() becomes
    // (1, 1, 0).
    static Vector3 reflect(Vector3 dir, Vector3 normal) { return dir - normal * (2.0f * dot(normal, dir)); }
    static float angle(Vector3 a, Vector3 b) {                   // degrees, 0..180
        // One root of the product replaces two separate lengths. Vectors too short to have a
        // direction give 0 instead of a division by nearly nothing.
        float d = std::sqrt(a.sqrMagnitude() * b.sqrMagnitude());
        if (d < 1e-15f) return 0.0f;
        // Rounding can take the cosine of parallel vectors just past 1, where acos would return
        // NaN.
        return std::acos(mathf::clamp(dot(a, b) / d, -1.0f, 1.0f)) * mathf::Rad2Deg;
    }
    // The axis supplies the sign alone; the size is the full angle between the vectors, not one
    // measured around the axis. Forward to right about up() is +90, the same sense as
    // Quaternion::angleAxis.
    static float signedAngle(Vector3 from, Vector3 to, Vector3 axis) {
        float a = angle(from, to);
        return dot(axis, cross(from, to)) < 0.0f ? -a : a;
    }
    static Vector3 clampMagnitude(Vector3 v, float maxLength) {
        float sq = v.sqrMagnitude();
        // Comparing squares saves the root for vectors already short enough, and a zero vector
        // never reaches the division. (3, 4, 0) limited to 2 is scaled by 2 / 5 to (1.2, 1.6, 0).
        return sq > maxLength * maxLength ? v * (maxLength / std::sqrt(sq)) : v;
    }
    static Vector3 moveTowards(Vector3 current, Vector3 target, float maxDelta) {
        Vector3 d = target - current;
        float m = d.magnitude();
        // The test for m == 0 matters with a negative maxDelta, where the first test fails and the
        // step below would divide by zero.
        if (m <= maxDelta || m == 0.0f) return target;
        // Steps along the unit direction: from the origin towards (10, 0, 0) by 3 gives (3, 0, 0).
        return current + d / m * maxDelta;
    }
    // Runs three independent springs, so the caller must keep one velocity vector per followed
    // value between calls. maxSpeed limits each axis by itself, and a diagonal move can therefore
    // be faster overall.
    static Vector3 smoothDamp(Vector3 current, Vector3 target, Vector3& velocity, float smoothTime, float dt,
                              float maxSpeed = mathf::Infinity) {
        return {mathf::smoothDamp(current.x, target.x, velocity.x, smoothTime, dt, maxSpeed),
                mathf::smoothDamp(current.y, target.y, velocity.y, smoothTime, dt, maxSpeed),
                mathf::smoothDamp(current.z, target.z, velocity.z, smoothTime, dt, maxSpeed)};
    }
    // Compares the distance between the points with eps, squared on both sides to avoid a root.
    // The comparison is strict, so eps = 0 never matches.
    static bool approximately(Vector3 a, Vector3 b, float eps = 1e-5f) { return (a - b).sqrMagnitude() < eps * eps; }
};
// Allows the scalar on the left; the member operator covers just v * s.
inline constexpr Vector3 operator*(float s, Vector3 v) { return v * s; }

struct Vector4 {
    float x = 0, y = 0, z = 0, w = 0;

    constexpr Vector4() = default;
    constexpr Vector4(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}
    // Use w = 1 for a point, so that a matrix's translation applies to it, and w = 0 for a
    // direction, which ignores it.
    constexpr Vector4(Vector3 v, float w_) : x(v.x), y(v.y), z(v.z), w(w_) {}

    // Matrix4x4 fills its product row by row through this; an index outside 0..2 selects w.
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    constexpr Vector4 operator+(Vector4 o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    constexpr Vector4 operator-(Vector4 o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
    constexpr Vector4 operator*(float s) const { return {x * s, y * s, z * s, w * s}; }
    constexpr bool operator==(const Vector4&) const = default;
    // Drops w without dividing by it; Matrix4x4::multiplyPoint does the projective division
    // itself.
    constexpr explicit operator Vector3() const { return {x, y, z}; }
    static float dot(Vector4 a, Vector4 b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
};

}  // namespace host
