/*
 * Builds planes and 2D lines from points, compares planes and intersects lines. Distances are
 * measured along the normal, so it is scaled first and dist is then taken from a point known to
 * lie on the plane. Methods returning bool report degenerate input as false, which callers must
 * check before using the result.
 */
#include "geometry/dPlane.h"

#include <cmath>

#include "geometry/Tolerances.h"
#include "host/core/Log.h"

namespace geom {

dPlane::dPlane(const dVec3& a, const dVec3& b, const dVec3& c) {
    fromThreePoints(a, b, c);
}

dPlane::dPlane(const std::vector<dVec3>& points) {
    // Fewer than three points make no plane: stay the zero plane.
    if (points.size() >= 3) fromThreePoints(points[0], points[1], points[2]);
}

// The cross product is twice the triangle's area long, so repeated or collinear points fall below
// 1e-5. That case stores the short normal and leaves dist untouched.
bool dPlane::fromThreePoints(const dVec3& a, const dVec3& b, const dVec3& c) {
    dVec3 n = (c - a).crossProduct(b - a);
    double l = n.len();
    if (l < 1e-5) {
        normal = n;
        return false;
    }
    normal = n / l;
    dist = a.dotProduct(normal);
    return true;
}

bool dPlane::fromArray(const std::vector<dVec3>& p) {
    if (p.size() < 3) {
        *this = zero;
        return false;
    }
    if (fromThreePoints(p[0], p[1], p[2])) return true;
    // Keeping point 0 in each triple is enough: if it were collinear with every pair, all the
    // points would share one line.
    for (size_t i = 1; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            if (fromThreePoints(p[0], p[i], p[j])) return true;
    return false;
}

bool dPlane::isWallPlane() const {
    return std::abs(normal.y) < 1e-4;
}

bool dPlane::comparePlaneTo(const dPlane& o) const {
    return std::abs(dist - o.dist) <= PLANE_EQUAL_EPSILON && (normal - o.normal).len() <= PLANE_EQUAL_EPSILON;
}

// (0,3) and (2,3) give d = (-1,0), normal (0,1) and dist 3; swapping the points flips both signs.
dPlane2D dPlane2D::fromTwoPoints(const dVec2& pa, const dVec2& pb) {
    dVec2 d = pa - pb;
    d.normalize();
    dVec2 n(d.y, -d.x);
    return {n, pa.dotProduct(n)};
}

void dPlane2D::getLineOnPlane(dVec2& a, dVec2& b, double span) const {
    dVec2 c = normal * dist;
    dVec2 t = dVec2(normal.y, -normal.x) * (span / 2);
    a = c + t;
    b = c - t;
    if (distanceTo(a) > 1e-4) host::Log::error("getLineOnPlane error");
    if (distanceTo(b) > 1e-4) host::Log::error("getLineOnPlane error");
}

bool dPlane2D::intersectLineInfinite(const dVec2& from, const dVec2& to, dVec2& hit) const {
    hit = dVec2::zero;
    double denom = (to - from).dotProduct(normal);
    if (std::abs(denom) < 1e-7) return false;
    double t = -(from.dotProduct(normal) - dist) / denom;
    hit = from + (to - from) * t;
    return true;
}

bool dPlane2D::intersectLineSegment(const dVec2& from, const dVec2& to, dVec2& hit) const {
    if (!intersectLineInfinite(from, to, hit)) return false;
    // Seen from a hit between the ends, the two directions are opposite and their dot product is
    // near -1; beyond an end it is near +1. A hit on an end leaves one vector about zero, so it is
    // rejected, though hit stays written.
    dVec2 u = (from - hit).normalized();
    dVec2 w = (to - hit).normalized();
    return u.dotProduct(w) <= -0.98;
}

}  // namespace geom
