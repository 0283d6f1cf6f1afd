/*
 * Grows, queries and resizes an axis-aligned box kept as two opposite corners. The constructors
 * taking points begin with a zero-size box at the first one and widen it through addPoint, so the
 * points may come in any order. The overlap and containment tests only read the corners and count
 * limits as part of the box.
 */
#include "geometry/dBounds.h"

namespace geom {

dBounds::dBounds(const dVec3& a, const dVec3& b) : mins(a), maxs(a) {
    addPoint(b);
}

dBounds::dBounds(const dVec3& a, const dVec3& b, const dVec3& c) : mins(a), maxs(a) {
    addPoint(b);
    addPoint(c);
}

dBounds::dBounds(const host::Bounds& box) : mins(box.min()), maxs(box.max()) {}

dBounds dBounds::empty() {
    dBounds b;
    b.resetBounds();
    return b;
}

// Inside-out limits let the first addPoint set both corners: x = 5 is above -99999 and below
// 99999, so mins.x and maxs.x both become 5.
void dBounds::resetBounds() {
    mins = {99999, 999999, 99999};
    maxs = {-99999, -999999, -99999};
}

void dBounds::addPoints(const std::vector<dVec3>& points) {
    for (const dVec3& p : points) addPoint(p);
}

bool dBounds::intersect(const dBounds& o) const {
    if (mins.x > o.maxs.x || mins.y > o.maxs.y || mins.z > o.maxs.z) return false;
    if (maxs.x < o.mins.x || maxs.y < o.mins.y || maxs.z < o.mins.z) return false;
    return true;
}

bool dBounds::isInside(const dVec3& p) const {
    return p.x >= mins.x && p.x <= maxs.x && p.y >= mins.y && p.y <= maxs.y && p.z >= mins.z && p.z <= maxs.z;
}

bool dBounds::hasBoundsSizeSmallerThan(double f) const {
    dVec3 s = getSizes();
    return s.x < f || s.y < f || s.z < f;
}

void dBounds::expand(double v) {
    mins -= dVec3(v, v, v);
    maxs += dVec3(v, v, v);
}

void dBounds::extendAxis(int axis, double v) {
    if (axis < 0 || axis > 2) return;
    mins.set(axis, mins[axis] - v);
    maxs.set(axis, maxs[axis] + v);
}

void dBounds::extendSmallerDimensionsXZ(double v) {
    dVec3 s = getSizes();
    extendAxis(s.x < s.z ? 0 : 2, v);
}

// ci = 5 is binary 101 and gives maxs.x, mins.y, maxs.z; 7 - ci is the opposite corner.
dVec3 dBounds::getCorner(int ci) const {
    if (ci < 0 || ci > 7) return dVec3::zero;
    return {(ci & 1) ? maxs.x : mins.x, (ci & 2) ? maxs.y : mins.y, (ci & 4) ? maxs.z : mins.z};
}

host::Bounds dBounds::toVelderBounds() const {
    host::Bounds b;
    b.setMinMax(static_cast<host::Vector3>(mins), static_cast<host::Vector3>(maxs));
    return b;
}

}  // namespace geom
