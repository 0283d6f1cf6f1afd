// Axis-aligned double box, and the record of a swept-sphere trace.
#pragma once

#include <vector>

#include "geometry/dVec.h"
#include "host/math/Shapes.h"

namespace geom {

struct dBounds {
    dVec3 mins, maxs;  // empty (inside-out) after resetBounds

    constexpr dBounds() = default;
    constexpr explicit dBounds(const dVec3& a) : mins(a), maxs(a) {}
    dBounds(const dVec3& a, const dVec3& b);
    dBounds(const dVec3& a, const dVec3& b, const dVec3& c);
    explicit dBounds(const host::Bounds& box);  // widened min and max

    static dBounds empty();  // a reset box
    void resetBounds();      // y limits ten times the x/z ones
    void addPoint(const dVec3& a) {
        if (a.x > maxs.x) maxs.x = a.x;
        if (a.x < mins.x) mins.x = a.x;
        if (a.y > maxs.y) maxs.y = a.y;
        if (a.y < mins.y) mins.y = a.y;
        if (a.z > maxs.z) maxs.z = a.z;
        if (a.z < mins.z) mins.z = a.z;
    }
    void addPoints(const std::vector<dVec3>& points);
    bool intersect(const dBounds& o) const;         // touching boxes intersect
    bool isInside(const dVec3& p) const;            // limits included
    bool hasBoundsSizeSmallerThan(double f) const;  // some size below f
    constexpr dVec3 getSizes() const { return maxs - mins; }
    constexpr dVec3 getCenter() const { return (mins + maxs) * 0.5; }
    int getLargestAxis() const { return getSizes().getLargestAxis(); }
    int getSmallestAxis() const { return getSizes().getSmallestAxis(); }
    int getLargestAxisExceptY() const { return getSizes().getLargestAxisExceptY(); }
    void expand(double v);  // all three axes, both ways
    void extendX(double v) { extendAxis(0, v); }
    void extendY(double v) { extendAxis(1, v); }
    void extendZ(double v) { extendAxis(2, v); }
    void extendAxis(int axis, double v);       // other axes change nothing
    void extendSmallerDimensionsXZ(double v);  // x when size.x < size.z, else z
    void extendMaxY(float extendUp) { maxs.y += extendUp; }
    dVec3 getCorner(int ci) const;  // bit 0 x, 1 y, 2 z pick maxs; zero outside 0..7
    host::Bounds toVelderBounds() const;
    constexpr bool operator==(const dBounds&) const = default;
};

// One trace, owned by whoever runs it; brushes lower `fraction` when they are hit earlier.
struct dRaycastHit {
    dVec3 from, to;       // the swept segment
    double radius = 0;    // of the swept sphere; 0 for a ray
    double fraction = 1;  // part of the segment travelled before the first hit

    void setFractionIfSmaller(double f) {
        if (f < fraction) fraction = f;
    }
    host::Vector3 calcHitPos() const { return static_cast<host::Vector3>(dVec3::lerp(from, to, fraction)); }
};

}  // namespace geom
