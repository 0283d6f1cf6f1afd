// Double-precision 3D and 2D vectors: the values every kernel computation runs on.
// y is up, x/z is the horizontal plane. Narrowing to the host's float vectors happens at the edges only.
#pragma once

#include <cmath>
#include <string>
#include <vector>

#include "host/math/Vector.h"

namespace geom {

struct dVec3 {
    double x = 0, y = 0, z = 0;

    constexpr dVec3() = default;
    constexpr dVec3(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    constexpr dVec3(const host::Vector3& v) : x(v.x), y(v.y), z(v.z) {}  // exact widening
    explicit operator host::Vector3() const {                            // rounds each component
        return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
    }
    host::Vector3 toVector3() const { return static_cast<host::Vector3>(*this); }

    static const dVec3 zero, up, down, const001, const100;

    constexpr dVec3 operator+(const dVec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    constexpr dVec3 operator-(const dVec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    constexpr dVec3 operator-() const { return {-x, -y, -z}; }
    constexpr dVec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    constexpr dVec3 operator/(double s) const { return {x / s, y / s, z / s}; }  // no zero guard
    dVec3& operator+=(const dVec3& b) { return *this = *this + b; }
    dVec3& operator-=(const dVec3& b) { return *this = *this - b; }
    constexpr bool operator==(const dVec3&) const = default;  // exact

    // 0 x, 1 y, 2 z; other indices read 0. Inline: the polygon clippers index points per axis.
    constexpr double operator[](int i) const { return i == 0 ? x : i == 1 ? y : i == 2 ? z : 0; }
    constexpr void set(int i, double v) {  // other indices are ignored
        if (i == 0)
            x = v;
        else if (i == 1)
            y = v;
        else if (i == 2)
            z = v;
    }

    constexpr double dotProduct(const dVec3& b) const { return x * b.x + y * b.y + z * b.z; }
    constexpr dVec3 crossProduct(const dVec3& b) const {  // right-handed v x b
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    double len() const { return std::sqrt(lenSq()); }
    constexpr double lenSq() const { return x * x + y * y + z * z; }
    constexpr double lenXZSq() const { return x * x + z * z; }
    double distance(const dVec3& o) const { return (*this - o).len(); }
    constexpr double distanceSq(const dVec3& o) const { return (*this - o).lenSq(); }
    constexpr double distanceXZSq(const dVec3& o) const {
        return (x - o.x) * (x - o.x) + (z - o.z) * (z - o.z);
    }
    void normalize();                         // in place; left as is when len() < 1e-9
    dVec3 normalized() const;                 // copy, same rule
    dVec3 setYTo0AndGetNormalized() const;    // copy with y = 0, normalised
    bool hasCoordLargenThan(double f) const;  // some |component| > f
    int getLargestAxis() const;               // x/z tie goes to z; y only when strictly larger
    int getSmallestAxis() const;              // x/z tie goes to z; y only when strictly smaller
    int getLargestAxisExceptY() const { return std::abs(x) > std::abs(z) ? 0 : 2; }
    static dVec3 getProjected(const dVec3& it, const dVec3& normal);  // onto the plane through 0
    dVec3 getPerpendicular() const;                                   // unit, perpendicular to v
    dVec3 getPerpendicularXZ() const;             // perpendicular with as small a y as possible
    dVec3 rotate(const dVec3& rotDegrees) const;  // x, then y, then z (not the host's Euler order)
    dVec3 rotateAround(const dVec3& point, const dVec3& rotDegrees) const;
    static constexpr dVec3 lerp(const dVec3& a, const dVec3& b, double fr) { return a + (b - a) * fr; }
    static dVec3 polar(double radius, double theta, double phi);  // radians
    static dVec3 pointCenter(const std::vector<dVec3>& list);     // zero for an empty list
    std::string ToString() const;                                 // "x y z"
};
constexpr dVec3 operator*(double s, const dVec3& v) {
    return v * s;
}

inline constexpr dVec3 dVec3::zero{0, 0, 0};
inline constexpr dVec3 dVec3::up{0, 1, 0};
inline constexpr dVec3 dVec3::down{0, -1, 0};
inline constexpr dVec3 dVec3::const001{0, 0, 1};
inline constexpr dVec3 dVec3::const100{1, 0, 0};

struct dVec2 {
    double x = 0, y = 0;

    constexpr dVec2() = default;
    constexpr dVec2(double x_, double y_) : x(x_), y(y_) {}
    constexpr dVec2(const host::Vector2& v) : x(v.x), y(v.y) {}
    constexpr dVec2(const host::Vector3& v) : x(v.x), y(v.y) {}  // z dropped
    explicit operator host::Vector2() const { return {static_cast<float>(x), static_cast<float>(y)}; }
    host::Vector2 toVector2() const { return static_cast<host::Vector2>(*this); }

    static const dVec2 zero, up, down;

    constexpr dVec2 operator+(const dVec2& b) const { return {x + b.x, y + b.y}; }
    constexpr dVec2 operator-(const dVec2& b) const { return {x - b.x, y - b.y}; }
    constexpr dVec2 operator-() const { return {-x, -y}; }
    constexpr dVec2 operator*(double s) const { return {x * s, y * s}; }
    constexpr dVec2 operator/(double s) const { return {x / s, y / s}; }
    dVec2& operator+=(const dVec2& b) { return *this = *this + b; }
    constexpr bool operator==(const dVec2&) const = default;

    double operator[](int i) const;  // 0 x, 1 y; other indices read 0
    void set(int i, double v);       // other indices are ignored

    constexpr double dotProduct(const dVec2& b) const { return x * b.x + y * b.y; }
    double len() const;
    constexpr double lenSq() const { return x * x + y * y; }
    double distance(const dVec2& o) const { return (*this - o).len(); }
    constexpr double distanceSq(const dVec2& o) const { return (*this - o).lenSq(); }
    void normalize();  // left as is when len() < 1e-9
    dVec2 normalized() const;
    constexpr dVec2 getPerpendicular() const { return {y, -x}; }  // turned by -90 degrees
    int getLargestAxis() const { return std::abs(y) > std::abs(x) ? 1 : 0; }
    host::Vector3 toVector3XY() const { return {static_cast<float>(x), static_cast<float>(y), 0.0f}; }
    static dVec2 polar(double angleRadians, double radius);
    static dVec2 pointCenter(const std::vector<dVec2>& list);
    std::string ToString() const;      // "x y"
    static void testPerpendiculars();  // self-test; logs its findings
};
constexpr dVec2 operator*(double s, const dVec2& v) {
    return v * s;
}

inline constexpr dVec2 dVec2::zero{0, 0};
inline constexpr dVec2 dVec2::up{0, 1};
inline constexpr dVec2 dVec2::down{0, -1};

}  // namespace geom
