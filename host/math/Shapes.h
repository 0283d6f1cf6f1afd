// Rect, axis-aligned box, ray and plane (n . p + d = 0) in single precision.
#pragma once

#include "host/math/Vector.h"

namespace host {

// A 2D rectangle by its lower-left corner and size.
struct Rect {
    // The size may be negative, for instance from minMax with swapped corners; such a rectangle
    // contains no point.
    float x = 0, y = 0, width = 0, height = 0;

    constexpr Rect() = default;
    constexpr Rect(float x_, float y_, float w_, float h_) : x(x_), y(y_), width(w_), height(h_) {}
    constexpr bool operator==(const Rect&) const = default;

    Vector2 position() const { return {x, y}; }
    Vector2 size() const { return {width, height}; }
    Vector2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    // The lower edges belong to the rectangle and the upper ones do not, so a point on a border
    // shared by two neighbours falls in just one of them.
    bool contains(Vector2 p) const { return p.x >= xMin() && p.x < xMax() && p.y >= yMin() && p.y < yMax(); }
    // The strict comparisons mean that touching edges do not overlap: x ranges 0..10 and 10..20
    // give false.
    bool overlaps(const Rect& o) const {
        return o.xMax() > xMin() && o.xMin() < xMax() && o.yMax() > yMin() && o.yMin() < yMax();
    }
    static Rect minMax(float x0, float y0, float x1, float y1) { return {x0, y0, x1 - x0, y1 - y0}; }
};

// Axis-aligned box by centre and extents (half sizes).
struct Bounds {
    // A default box is a single point at the origin, so encapsulating into it keeps the origin
    // inside. To bound a set of points, start from the first of them.
    Vector3 center, extents;

    constexpr Bounds() = default;
    Bounds(Vector3 c, Vector3 size) : center(c), extents(size * 0.5f) {}   // size, as the host's API takes it
    bool operator==(const Bounds&) const = default;

    Vector3 size() const { return extents * 2.0f; }
    Vector3 min() const { return center - extents; }
    Vector3 max() const { return center + extents; }
    void setMinMax(Vector3 lo, Vector3 hi) {
        // The extents must be set first, because the centre is computed from them: lo = 0 and hi =
        // 4 give 2 and 2.
        extents = (hi - lo) * 0.5f;
        center = lo + extents;
    }
    void encapsulate(Vector3 p) { setMinMax(Vector3::min(min(), p), Vector3::max(max(), p)); }
    void encapsulate(const Bounds& b) {
        // Two opposite corners are enough, since the box is axis-aligned.
        encapsulate(b.center - b.extents);
        encapsulate(b.center + b.extents);
    }
    // Each face moves by half the amount, so expand(2) pushes each one out by 1; a negative amount
    // shrinks the box.
    void expand(float amount) { extents += Vector3::one() * (amount * 0.5f); }   // total size grows by amount
    void expand(Vector3 amount) { extents += amount * 0.5f; }
    // Touching faces count as intersecting, unlike in Rect::overlaps.
    bool intersects(const Bounds& o) const {
        Vector3 a0 = min(), a1 = max(), b0 = o.min(), b1 = o.max();
        return a0.x <= b1.x && a1.x >= b0.x && a0.y <= b1.y && a1.y >= b0.y && a0.z <= b1.z && a1.z >= b0.z;
    }
    bool contains(Vector3 p) const {                              // inclusive
        Vector3 a = min(), b = max();
        return p.x >= a.x && p.x <= b.x && p.y >= a.y && p.y <= b.y && p.z >= a.z && p.z <= b.z;
    }
    // Clamps each coordinate to the box, so a point inside is returned as it is and sqrDistance is
    // 0 for it.
    Vector3 closestPoint(Vector3 p) const { return Vector3::max(min(), Vector3::min(max(), p)); }
    float sqrDistance(Vector3 p) const { return (closestPoint(p) - p).sqrMagnitude(); }
    // Slab test; outDistance is the entry distance (0 when the origin is inside).
    bool intersectRay(Vector3 origin, Vector3 dir, float& outDistance) const {
        // The part of the ray still inside the slabs tested so far; it starts as the whole line
        // and shrinks with each axis.
        float tmin = -mathf::Infinity, tmax = mathf::Infinity;
        Vector3 lo = min(), hi = max();
        for (int i = 0; i < 3; ++i) {
            // A ray parallel to this slab never crosses its faces, so it either lies between them
            // or misses. Testing this first also avoids dividing by zero.
            if (std::fabs(dir[i]) < 1e-12f) {
                if (origin[i] < lo[i] || origin[i] > hi[i]) return false;
                continue;
            }
            float t1 = (lo[i] - origin[i]) / dir[i], t2 = (hi[i] - origin[i]) / dir[i];
            // A negative direction meets the far face first; swapping keeps t1 as the entry.
            if (t1 > t2) std::swap(t1, t2);
            tmin = std::max(tmin, t1);
            tmax = std::min(tmax, t2);
            // The ray leaves one slab before it enters another. outDistance is left untouched on
            // each false return.
            if (tmin > tmax) return false;
        }
        if (tmax < 0) return false;
        // Distances are in multiples of dir's length. A box spanning -1..1, seen from z = -5 along
        // forward, has its entry at 4 and its exit at 6.
        outDistance = std::max(tmin, 0.0f);
        return true;
    }
};

// A zero direction stays zero, so getPoint then returns the origin for each finite distance; a
// default ray behaves this way.
struct Ray {
    Vector3 origin, direction;                                    // direction normalised on construction

    Ray() = default;
    Ray(Vector3 o, Vector3 d) : origin(o), direction(d.normalized()) {}
    Vector3 getPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    // Must stay declared before distance: members are initialised in declaration order, and two
    // constructors compute distance from the finished unit normal.
    Vector3 normal{0, 1, 0};
    float distance = 0;                                           // d in n . p + d = 0

    Plane() = default;
    Plane(Vector3 n, float d) : normal(n.normalized()), distance(d) {}
    Plane(Vector3 n, Vector3 point) : normal(n.normalized()), distance(-Vector3::dot(normal, point)) {}
    // The winding decides which side is positive: (0, 0, 0), (0, 0, 1), (1, 0, 0) give the normal
    // (0, 1, 0). Points on one line give a zero normal.
    Plane(Vector3 a, Vector3 b, Vector3 c)
        : normal(Vector3::cross(b - a, c - a).normalized()), distance(-Vector3::dot(normal, a)) {}

    // Signed: positive on the side the normal points to. It is a true distance as long as the
    // normal has unit length.
    float getDistanceToPoint(Vector3 p) const { return Vector3::dot(normal, p) + distance; }
    // A point exactly on the plane counts as the negative side.
    bool getSide(Vector3 p) const { return getDistanceToPoint(p) > 0.0f; }
    Vector3 closestPointOnPlane(Vector3 p) const { return p - normal * getDistanceToPoint(p); }
    // The same set of points with its sides exchanged, so both terms must change sign together.
    Plane flipped() const {
        Plane r;
        r.normal = -normal;
        r.distance = -distance;
        return r;
    }
    // Hits from either side count. From (0, 10, 0) straight down onto y = 0, vd is -1 and num is
    // -10, so outEnter is 10.
    bool raycast(const Ray& ray, float& outEnter) const {         // false when parallel or behind
        float vd = Vector3::dot(ray.direction, normal);
        float num = -Vector3::dot(ray.origin, normal) - distance;
        if (std::fabs(vd) < 1e-12f) {
            outEnter = 0.0f;
            return false;
        }
        outEnter = num / vd;
        // outEnter is written even on failure: it is negative for a plane behind the ray, and 0
        // when the ray starts on it.
        return outEnter > 0.0f;
    }
};

}  // namespace host
