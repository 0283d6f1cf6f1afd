/*
 * Grows and tests axis-aligned boxes one axis at a time, and derives planes from points or a
 * normal. A box that is to be filled point by point starts with resetBounds.
 */
#include "house/fBounds.h"

#include <algorithm>

namespace house {

void fBounds::resetBounds() {
    mins = {99999, 999999, 99999};
    maxs = {-99999, -999999, -99999};
}

void fBounds::addPoint(host::Vector3 a) {
    for (int i = 0; i < 3; ++i) {
        // Two separate tests, not an else: after a reset the first point must set both ends, so x
        // = 5 gives a minimum and a maximum of 5.
        if (a[i] > maxs[i]) maxs[i] = a[i];
        if (a[i] < mins[i]) mins[i] = a[i];
    }
}

void fBounds::addPoints(const std::vector<host::Vector3>& a) {
    for (host::Vector3 p : a) addPoint(p);
}

bool fBounds::intersect(const fBounds& o) const {
    // A gap on one axis is enough to keep the boxes apart.
    for (int i = 0; i < 3; ++i)
        if (!(mins[i] <= o.maxs[i] && maxs[i] >= o.mins[i])) return false;
    return true;
}

bool fBounds::isInside(host::Vector3 p) const {
    for (int i = 0; i < 3; ++i)
        if (p[i] < mins[i] || p[i] > maxs[i]) return false;
    return true;
}

bool fBounds::hasBoundsSizeSmallerThan(float f) const {
    host::Vector3 s = getSizes();
    return s.x < f || s.y < f || s.z < f;
}

void fBounds::expand(float v) {
    for (int i = 0; i < 3; ++i) extendAxis(i, v);
}

void fBounds::extendAxis(int axis, float v) {
    // Both ends move, so the size grows by twice v.
    mins[axis] -= v;
    maxs[axis] += v;
}

void fBounds::extendSmallerDimensionsXZ(float v) {
    host::Vector3 s = getSizes();
    // Equal sizes widen Z.
    extendAxis(s.x < s.z ? 0 : 2, v);
}

host::Bounds fBounds::toVelderBounds() const {
    host::Bounds b;
    b.setMinMax(mins, maxs);
    return b;
}

void fPlane::Set3Points(host::Vector3 a, host::Vector3 b, host::Vector3 c) {
    normal = host::Vector3::cross(b - a, c - a).normalized();
    // Makes the signed distance of a zero.
    distance = -host::Vector3::dot(normal, a);
}

void fPlane::SetNormalAndPosition(host::Vector3 n, host::Vector3 p) {
    normal = n.normalized();
    distance = -host::Vector3::dot(n, p);
}

}  // namespace house
