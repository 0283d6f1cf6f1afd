// 4x4 matrix for column vectors (p' = M p), stored column-major; world = parent * T * R * S.
#pragma once

#include "host/math/Quaternion.h"
#include "host/math/Vector.h"

namespace host {

// Default construction gives the identity, which the builders below rely on when they set just a
// few elements. The translation sits in the last column, m[12] to m[14].
struct Matrix4x4 {
    float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};   // m[col * 4 + row]

    static Matrix4x4 identity() { return {}; }
    float& at(int row, int col) { return m[col * 4 + row]; }
    float at(int row, int col) const { return m[col * 4 + row]; }
    bool operator==(const Matrix4x4&) const = default;

    // The right operand applies first: (A * B) * v equals A * (B * v) up to rounding. The product
    // is built in a separate matrix, so a = a * b works.
    Matrix4x4 operator*(const Matrix4x4& b) const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) {
                float s = 0;
                for (int k = 0; k < 4; ++k) s += at(rr, k) * b.at(k, c);
                r.at(rr, c) = s;
            }
        return r;
    }
    Vector4 operator*(Vector4 v) const {
        Vector4 r;
        for (int rr = 0; rr < 4; ++rr) r[rr] = at(rr, 0) * v.x + at(rr, 1) * v.y + at(rr, 2) * v.z + at(rr, 3) * v.w;
        return r;
    }
    // Ignores the bottom row, so it is right just for matrices whose last row is 0 0 0 1, such as
    // those from TRS.
    Vector3 multiplyPoint3x4(Vector3 p) const {                   // affine point
        return {at(0, 0) * p.x + at(0, 1) * p.y + at(0, 2) * p.z + at(0, 3),
                at(1, 0) * p.x + at(1, 1) * p.y + at(1, 2) * p.z + at(1, 3),
                at(2, 0) * p.x + at(2, 1) * p.y + at(2, 2) * p.z + at(2, 3)};
    }
    Vector3 multiplyPoint(Vector3 p) const {                      // with the projective divide
        Vector4 r = *this * Vector4(p, 1.0f);
        // With w = 0 the point has no finite image; x, y and z are then returned undivided.
        float w = r.w != 0.0f ? 1.0f / r.w : 1.0f;
        return {r.x * w, r.y * w, r.z * w};
    }
    // Rotation and scale still apply, so a unit vector may come back with another length.
    Vector3 multiplyVector(Vector3 v) const {                     // no translation
        return {at(0, 0) * v.x + at(0, 1) * v.y + at(0, 2) * v.z, at(1, 0) * v.x + at(1, 1) * v.y + at(1, 2) * v.z,
                at(2, 0) * v.x + at(2, 1) * v.y + at(2, 2) * v.z};
    }
    // This is where the matrix sends the origin when the last row is 0 0 0 1.
    Vector3 position() const { return {at(0, 3), at(1, 3), at(2, 3)}; }
    Vector4 column(int c) const { return {at(0, c), at(1, c), at(2, c), at(3, c)}; }

    Matrix4x4 transposed() const {
        Matrix4x4 r;
        for (int c = 0; c < 4; ++c)
            for (int rr = 0; rr < 4; ++rr) r.at(rr, c) = at(c, rr);
        return r;
    }
    Matrix4x4 inverse() const;                                    // zero matrix when singular

    static Matrix4x4 translate(Vector3 t) {
        Matrix4x4 r;
        r.at(0, 3) = t.x; r.at(1, 3) = t.y; r.at(2, 3) = t.z;
        return r;
    }
    static Matrix4x4 scale(Vector3 s) {
        Matrix4x4 r;
        r.at(0, 0) = s.x; r.at(1, 1) = s.y; r.at(2, 2) = s.z;
        return r;
    }
    static Matrix4x4 rotate(const Quaternion& q0) {
        // The formulas below hold for unit quaternions only. normalized() also turns a degenerate
        // quaternion into the identity.
        Quaternion q = q0.normalized();
        Matrix4x4 r;
        float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z, xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
        float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
        // For 90 degrees about y, y = w = 0.7071, so yy and wy are 0.5: element (0, 2) becomes 1
        // and (2, 2) becomes 0, which takes forward to right.
        r.at(0, 0) = 1 - 2 * (yy + zz); r.at(0, 1) = 2 * (xy - wz);     r.at(0, 2) = 2 * (xz + wy);
        r.at(1, 0) = 2 * (xy + wz);     r.at(1, 1) = 1 - 2 * (xx + zz); r.at(1, 2) = 2 * (yz - wx);
        r.at(2, 0) = 2 * (xz - wy);     r.at(2, 1) = 2 * (yz + wx);     r.at(2, 2) = 1 - 2 * (xx + yy);
        return r;
    }
    // Read from right to left: scale, then rotate, then translate. With t = (5, 0, 0), no rotation
    // and scale 2, the point (1, 0, 0) goes to (7, 0, 0).
    static Matrix4x4 TRS(Vector3 t, const Quaternion& q, Vector3 s) { return translate(t) * rotate(q) * scale(s); }
};

}  // namespace host
