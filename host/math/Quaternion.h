// Rotation quaternion (x, y, z, w), Hamilton product; a*b applies b first.
// Euler angles are degrees applied z, then x, then y: q = qY * qX * qZ.
#pragma once

#include "host/math/Vector.h"

namespace host {

// Rotations are unit quaternions, and q and -q stand for the same rotation, which is why several
// methods below flip signs before they compare or blend. The product does not renormalise, so long
// chains of products drift slowly from unit length.
struct Quaternion {
    float x = 0, y = 0, z = 0, w = 1;

    constexpr Quaternion() = default;
    constexpr Quaternion(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quaternion identity() { return {0, 0, 0, 1}; }
    // Compares components, so q and -q are unequal although they rotate alike; angle() treats them
    // as the same.
    constexpr bool operator==(const Quaternion&) const = default;   // exact

    constexpr Quaternion operator*(const Quaternion& b) const {
        return {w * b.x + x * b.w + y * b.z - z * b.y, w * b.y + y * b.w + z * b.x - x * b.z,
                w * b.z + z * b.w + x * b.y - y * b.x, w * b.w - x * b.x - y * b.y - z * b.z};
    }
    // Equals q * v * inverse(q) for a unit q, but takes just two cross products. Another length
    // would distort the result, as nothing is normalised here.
    Vector3 operator*(Vector3 v) const {                          // rotate v
        Vector3 u{x, y, z};
        Vector3 t = Vector3::cross(u, v) * 2.0f;
        return v + t * w + Vector3::cross(u, t);
    }

    static float dot(const Quaternion& a, const Quaternion& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
    Quaternion normalized() const {                               // identity when degenerate
        float m = std::sqrt(dot(*this, *this));
        if (m < 1e-8f || !std::isfinite(m)) return identity();
        return {x / m, y / m, z / m, w / m};
    }
    // Dividing by the squared length makes this a true inverse for other lengths too; for a unit
    // quaternion it is merely the conjugate.
    Quaternion inverse() const {
        float n = dot(*this, *this);
        if (n < 1e-12f) return identity();
        return {-x / n, -y / n, -z / n, w / n};
    }

    // The axis may have any length, but one too short to normalise gives the identity. Half the
    // angle goes in: 90 degrees about y is (0, 0.7071, 0, 0.7071).
    static Quaternion angleAxis(float degrees, Vector3 axis) {
        Vector3 a = axis.normalized();
        if (a == Vector3::zero()) return identity();
        float h = degrees * mathf::Deg2Rad * 0.5f;
        float s = std::sin(h);
        return {a.x * s, a.y * s, a.z * s, std::cos(h)};
    }
    void toAngleAxis(float& outDegrees, Vector3& outAxis) const {
        Quaternion q = normalized();
        // Choosing the sign with w >= 0 keeps the reported angle within 0..180.
        if (q.w < 0) q = {-q.x, -q.y, -q.z, -q.w};
        outDegrees = 2.0f * std::acos(mathf::clamp(q.w, -1.0f, 1.0f)) * mathf::Rad2Deg;
        // This is the sine of the half angle. Near zero there is no meaningful axis to divide out,
        // so right() stands in and the axis is still a unit vector.
        float s = std::sqrt(std::max(0.0f, 1.0f - q.w * q.w));
        outAxis = s < 1e-6f ? Vector3::right() : Vector3{q.x / s, q.y / s, q.z / s};
    }

    // Degrees, any range; z first, then x, then y.
    static Quaternion euler(float ex, float ey, float ez) {
        // The rightmost factor acts first, so this order must match the matrix elements that
        // eulerAngles reads.
        return angleAxis(ey, Vector3::up()) * angleAxis(ex, Vector3::right()) * angleAxis(ez, Vector3::forward());
    }
    static Quaternion euler(Vector3 e) { return euler(e.x, e.y, e.z); }

    // Each axis in [0, 360); x is chosen in [-90, 90] before wrapping.
    Vector3 eulerAngles() const {
        // The mRC values below are row and column elements of the rotation matrix, as
        // Matrix4x4::rotate builds it. For the order used by euler, -m12 is the sine of x.
        Quaternion q = normalized();
        float m12 = 2.0f * (q.y * q.z - q.w * q.x);
        float m10 = 2.0f * (q.x * q.y + q.w * q.z);
        float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
        float m02 = 2.0f * (q.x * q.z + q.w * q.y);
        float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
        float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        // Rounding can push the sine slightly past 1, where asin would return NaN.
        float sx = mathf::clamp(-m12, -1.0f, 1.0f);
        float ax = std::asin(sx), ay, az;
        // Within about a quarter degree of x = +-90 the cosine of x almost vanishes, and it scales
        // both arguments of these atan2 calls, leaving mostly rounding noise.
        if (std::fabs(sx) < 0.99999f) {
            ay = std::atan2(m02, m22);
            az = std::atan2(m10, m11);
        } else {                                                  // gimbal lock: put it all in y
            // There y and z turn about the same line, so z can be fixed at 0; the first column
            // then holds cos y and -sin y.
            ay = std::atan2(-m20, m00);
            az = 0.0f;
        }
        auto wrap = [](float rad) {
            // Brings negatives up by a full turn: -30 becomes 330.
            float d = rad * mathf::Rad2Deg;
            d = std::fmod(d, 360.0f);
            if (d < 0) d += 360.0f;
            if (d >= 360.0f) d -= 360.0f;                          // fmod of -tiny + 360 rounds up
            return d;
        };
        return {wrap(ax), wrap(ay), wrap(az)};
    }

    // Shortest arc from a to b.
    static Quaternion fromToRotation(Vector3 from, Vector3 to) {
        Vector3 a = from.normalized(), b = to.normalized();
        if (a == Vector3::zero() || b == Vector3::zero()) return identity();
        float d = Vector3::dot(a, b);
        // Nearly equal directions count as equal, so tiny turns are dropped.
        if (d >= 1.0f - 1e-6f) return identity();
        if (d <= -1.0f + 1e-6f) {                                 // opposite: any perpendicular axis
            // The cross product of opposite vectors gives no axis, so one is built from right(),
            // or from up() when a itself lies along x.
            Vector3 axis = Vector3::cross(Vector3::right(), a);
            if (axis.sqrMagnitude() < 1e-6f) axis = Vector3::cross(Vector3::up(), a);
            return angleAxis(180.0f, axis);
        }
        Vector3 c = Vector3::cross(a, b);
        // The cross product has length sin and the last term is 1 + cos of the angle; normalising
        // that pair yields the half-angle sine and cosine without trigonometry. From right to
        // forward it gives (0, -0.7071, 0, 0.7071), a turn of -90 about y.
        return Quaternion{c.x, c.y, c.z, 1.0f + d}.normalized();
    }

    // Forward along f, up as close to `up` as possible.
    static Quaternion lookRotation(Vector3 forward, Vector3 up = Vector3::up()) {
        Vector3 f = forward.normalized();
        if (f == Vector3::zero()) return identity();
        Vector3 r = Vector3::cross(up, f);
        // With up parallel to f, or zero, no right axis can be derived, so the roll is left to the
        // shortest arc from forward().
        if (r.sqrMagnitude() < 1e-10f) return fromToRotation(Vector3::forward(), f);
        // up need not be perpendicular to f, so r can be shorter than 1. Once r is unit length,
        // the cross product below is too.
        r = r.normalized();
        Vector3 u = Vector3::cross(f, r);
        return fromBasis(r, u, f);
    }
    // Rotation whose columns are the given orthonormal axes.
    static Quaternion fromBasis(Vector3 r, Vector3 u, Vector3 f) {
        float m00 = r.x, m10 = r.y, m20 = r.z, m01 = u.x, m11 = u.y, m21 = u.z, m02 = f.x, m12 = f.y, m22 = f.z;
        float tr = m00 + m11 + m22;
        Quaternion q;
        // Each branch computes one component from a square root and divides the others by s, four
        // times that component. Picking a large one keeps the division accurate: a half turn about
        // x has trace -1, takes the second branch with s = 4 and gives x = 1, w = 0.
        if (tr > 0) {
            float s = std::sqrt(tr + 1.0f) * 2.0f;
            q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
        } else if (m00 > m11 && m00 > m22) {
            float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
            q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
        } else if (m11 > m22) {
            float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
            q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
        } else {
            float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
            q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
        }
        return q.normalized();
    }

    static float angle(const Quaternion& a, const Quaternion& b) {   // degrees
        // The absolute value makes q and -q count as the same rotation, so the result lies in
        // 0..180.
        float d = std::min(std::fabs(dot(a.normalized(), b.normalized())), 1.0f);
        // Angles below roughly 0.16 degrees are reported as exactly 0, the value rotateTowards
        // tests for.
        return d > 1.0f - 1e-6f ? 0.0f : 2.0f * std::acos(d) * mathf::Rad2Deg;
    }
    // Expects unit inputs, since the dot product is used as a cosine. t outside 0..1 continues the
    // turn beyond the ends.
    static Quaternion slerpUnclamped(Quaternion a, Quaternion b, float t) {
        float d = dot(a, b);
        // Negating b keeps its rotation but makes the blend take the shorter way round.
        if (d < 0) { b = {-b.x, -b.y, -b.z, -b.w}; d = -d; }
        // For nearly equal rotations the sine below approaches 0 as a divisor; a normalised
        // straight blend is practically the same there.
        if (d > 0.9995f) {
            return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                              a.w + (b.w - a.w) * t}.normalized();
        }
        float th = std::acos(d), s = std::sin(th);
        float wa = std::sin((1 - t) * th) / s, wb = std::sin(t * th) / s;
        return Quaternion{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
            .normalized();
    }
    static Quaternion slerp(Quaternion a, Quaternion b, float t) { return slerpUnclamped(a, b, mathf::clamp01(t)); }
    // Follows the same path as slerp for unit inputs without trigonometry, but the turning speed
    // varies slightly with t.
    static Quaternion lerp(Quaternion a, Quaternion b, float t) {
        t = mathf::clamp01(t);
        if (dot(a, b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
        return Quaternion{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
            .normalized();
    }
    static Quaternion rotateTowards(Quaternion from, Quaternion to, float maxDegrees) {
        float a = angle(from, to);
        // Avoids dividing by zero below and lands exactly on the target.
        if (a == 0.0f) return to;
        // Converts the step into a fraction of the whole turn: 30 of 90 degrees gives t = 1/3. The
        // cap at 1 prevents overshoot.
        return slerpUnclamped(from, to, std::min(1.0f, maxDegrees / a));
    }
    // Heading about y in degrees of the rotated forward axis, atan2(x, z).
    float yaw() const {
        // Facing right() gives 90, the same sense as a positive euler y.
        Vector3 f = *this * Vector3::forward();
        return std::atan2(f.x, f.z) * mathf::Rad2Deg;
    }
};

}  // namespace host
