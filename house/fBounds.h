// Single-precision box and plane of the house visibility. fPlane uses the host's sign
// convention (distance = normal·p + distance), the opposite of the kernel's dPlane.
#pragma once

#include <vector>

#include "host/math/Math.h"

namespace house {

class fBounds {
public:
    host::Vector3 mins, maxs;

    fBounds() = default;
    explicit fBounds(host::Vector3 a) : mins(a), maxs(a) {}
    fBounds(host::Vector3 a, host::Vector3 b) : fBounds(a) { addPoint(b); }
    fBounds(host::Vector3 a, host::Vector3 b, host::Vector3 c) : fBounds(a, b) { addPoint(c); }
    explicit fBounds(const host::Bounds& box) : mins(box.min()), maxs(box.max()) {}

    void resetBounds();  // inside-out, ready for addPoint
    void addPoint(host::Vector3 a);
    void addPoints(const std::vector<host::Vector3>& a);
    bool intersect(const fBounds& other) const;  // touching boxes intersect
    host::Vector3 getSizes() const { return maxs - mins; }
    host::Vector3 getCenter() const { return (mins + maxs) * 0.5f; }
    bool isInside(host::Vector3 p) const;          // bounds included
    bool hasBoundsSizeSmallerThan(float f) const;  // some size component < f
    void expand(float v);
    void extendX(float v) { extendAxis(0, v); }
    void extendY(float v) { extendAxis(1, v); }
    void extendZ(float v) { extendAxis(2, v); }
    void extendAxis(int axis, float v);
    void extendSmallerDimensionsXZ(float v);  // X when size.x < size.z, else Z
    host::Bounds toVelderBounds() const;
};

struct fPlane {
    host::Vector3 normal;
    float distance = 0;

    void Set3Points(host::Vector3 a, host::Vector3 b, host::Vector3 c);  // normal (b-a)x(c-a), normalised
    float GetDistanceToPoint(host::Vector3 p) const { return host::Vector3::dot(normal, p) + distance; }
    void SetNormalAndPosition(host::Vector3 n, host::Vector3 p);  // distance from n as given
};

}  // namespace house
