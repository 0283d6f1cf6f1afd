// A convex view volume: an eye and a convex polygon, one side plane through the eye per polygon
// edge. Narrowed by clipping its polygon against planes (portals), tested against boxes. Frustums
// come from a FrustumAllocator so a warmed-up visibility pass allocates nothing. Main thread only:
// clipping and box tests share class-wide scratch arrays.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "geometry/dWinding.h"
#include "host/core/Object.h"
#include "house/fBounds.h"

namespace house {

class Frustum2 {
public:
    static constexpr int MAX_POINTS = 64;  // polygon capacity; clipping caps (and logs) beyond it
    static constexpr int SIDE_FRONT = 0;
    static constexpr int SIDE_BACK = 1;
    static constexpr int SIDE_CROSS = 2;
    static constexpr int SIDE_ON = 3;
    static constexpr int SIDE_ERROR = 4;
    static constexpr float CLIP_EPSILON = 0.001f;  // closer than this to the clip plane is on it

    host::Vector3* points = nullptr;        // the polygon, numPoints used
    host::Vector3* altPoints = nullptr;     // clipping writes here, then the two swap
    std::array<fPlane, MAX_POINTS> planes;  // side plane per polygon edge, numPoints used
    host::Vector3 eye;
    fPlane clipPlane;   // what the next clipByPlane clips against
    int numPoints = 0;  // 0: empty volume

    Frustum2();
    Frustum2(const Frustum2&) = delete;
    Frustum2& operator=(const Frustum2&) = delete;

    void setupFor4Points(host::Vector3 eyePos, const host::Vector3* p);  // p: at least 4 points
    // Polygon ar (reversed when bInverse) clipped by every side plane of `of`, seen from of's eye.
    void setupClipped(const Frustum2& of, const std::vector<host::Vector3>& ar, bool bInverse);
    void rebuildPlanesForPoints();
    void clipByPlane();                                  // keeps the part in front of clipPlane
    void adjustTo(const std::vector<host::Vector3>& p);  // clips by the planes through eye and p's edges
    bool isInside(host::Vector3 v) const;
    bool canSee(const geom::dWinding& w) const;        // some point inside
    bool canSeeBounds(const host::Bounds& box) const;  // only boxes wholly behind a side are hidden
    bool canSeeBounds(const fBounds& box) const;
    static int boxOnPlaneSide(const host::Bounds& box, const host::Plane& plane);
    static int boxOnPlaneSide(const host::Bounds& box, const fPlane& plane);
    static int boxOnPlaneSide(const fBounds& box, const host::Plane& plane);
    static int boxOnPlaneSide(const fBounds& box, const fPlane& plane);
    void transformFrustum(const host::Transform& t);  // side planes only
    void inverseTransformFrustum(const host::Transform& t);
    host::Vector3 getTr(int i, const host::Transform& t) const { return t.transformPoint(points[i]); }
    // For each edge (i, next) and each other corner j: lines (i, next), (i, j), (next, j) through t.
    void debugDrawPoly(const host::Transform& t, const host::Color& color, float time) const;

private:
    void setPolygon(const host::Vector3* p, int n, bool bInverse);
    template <typename Box>
    bool canSeeBoxOf(const Box& box) const;
    template <typename Fn>
    void transformPlanes(Fn&& pointAndDir);

    std::array<host::Vector3, MAX_POINTS> m_bufA, m_bufB;
};

// Reusable pool of frustums: grows by 32 slots and never frees.
class FrustumAllocator {
public:
    std::vector<std::unique_ptr<Frustum2>> frs = std::vector<std::unique_ptr<Frustum2>>(8);
    int usedFrs = 0;  // handed out since the last reset

    Frustum2& ALLOC_NEXT_FR();  // keeps whatever the frustum held: set it up first
    void RESET_ALLOCATOR() { usedFrs = 0; }
};

}  // namespace house
