// Oriented planes in space and oriented lines in the plane.
// On brush faces the normal points into the solid, so a positive distance means inside.
#pragma once

#include <memory>
#include <vector>

#include "geometry/dVec.h"

namespace geom {

struct dPlane {
    dVec3 normal;     // unit length once built from points
    double dist = 0;  // points p on the plane: normal . p == dist

    constexpr dPlane() = default;
    constexpr dPlane(const dVec3& n, double d) : normal(n), dist(d) {}
    dPlane(const dVec3& a, const dVec3& b, const dVec3& c);  // zero, then fromThreePoints
    explicit dPlane(const std::vector<dVec3>& points);       // zero, then points 0, 1, 2; zero with < 3

    static const dPlane up, zero;

    bool fromThreePoints(const dVec3& a, const dVec3& b, const dVec3& c);  // normal = (c-a) x (b-a)
    bool fromArray(const std::vector<dVec3>& points);                      // first triple that makes a plane
    constexpr double distanceTo(const dVec3& p) const { return normal.dotProduct(p) - dist; }
    constexpr dPlane getInversed() const { return {-normal, -dist}; }
    void swapPlane() { *this = getInversed(); }
    bool isWallPlane() const;                             // |normal.y| < 1e-4
    bool isDownFacing() const { return normal.y > 0.9; }  // bottom face of a solid
    bool isUpFacing() const { return -normal.y > 0.9; }   // top face of a solid
    bool comparePlaneTo(const dPlane& o) const;           // within 0.01 in dist and normal
    constexpr dVec3 getCenterPoint() const { return normal * dist; }
    constexpr bool isZero() const { return normal.lenSq() < 1e-5; }
    constexpr bool operator==(const dPlane&) const = default;  // exact
};

inline constexpr dPlane dPlane::up{{0, 1, 0}, 0};
inline constexpr dPlane dPlane::zero{{0, 0, 0}, 0};

struct dPlane2D {
    dVec2 normal;
    double dist = 0;

    constexpr dPlane2D() = default;
    constexpr dPlane2D(const dVec2& n, double d) : normal(n), dist(d) {}

    static dPlane2D fromTwoPoints(const dVec2& pa, const dVec2& pb);
    constexpr double distanceTo(const dVec2& p) const { return normal.dotProduct(p) - dist; }
    void getLineOnPlane(dVec2& a, dVec2& b, double span) const;  // logs when an end misses the line
    bool intersectLineInfinite(const dVec2& from, const dVec2& to, dVec2& hit) const;
    bool intersectLineSegment(const dVec2& from, const dVec2& to, dVec2& hit) const;  // strictly inside
};

}  // namespace geom
