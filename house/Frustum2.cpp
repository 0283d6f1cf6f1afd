/*
 * Builds a view volume from an eye and a polygon, narrows it by clipping the polygon, and tests
 * points and boxes against the side planes. Clipping alters the polygon and leaves the planes as
 * they were, so rebuildPlanesForPoints has to run after the last clip and before a test. Clipping
 * and box tests keep intermediate results in file-level arrays, so two of them must not overlap.
 * The allocator hands out frustums for reuse.
 */
#include "house/Frustum2.h"

#include <cmath>
#include <utility>

#include "host/core/Log.h"
#include "host/render/DebugDraw.h"

namespace house {

namespace {
// Class-wide clipping scratch: one entry per polygon point plus the wrap-around.
int g_counts[4];
int g_sides[128];
float g_dists[128];
host::Vector3 g_corners[2];

// The two box corners farthest along and against the normal.
void boxCorners(host::Vector3 lo, host::Vector3 hi, host::Vector3 n) {
    for (int i = 0; i < 3; ++i) {
        if (n[i] < 0) {
            g_corners[0][i] = lo[i];
            g_corners[1][i] = hi[i];
        } else {
            g_corners[0][i] = hi[i];
            g_corners[1][i] = lo[i];
        }
    }
}

template <typename Plane>
int sideOfCorners(const Plane& plane) {
    float d1 = host::Vector3::dot(plane.normal, g_corners[0]) + plane.distance;
    float d2 = host::Vector3::dot(plane.normal, g_corners[1]) + plane.distance;
    // d1 belongs to the corner farther along the normal. A box touching the plane from behind,
    // with distances 0 and -2, counts as crossing; one touching it from the front, with 2 and 0,
    // counts as front. SIDE_ERROR is left for values such as NaN that fail both comparisons.
    if (d1 >= 0 && d2 < 0) return Frustum2::SIDE_CROSS;
    if (d1 >= 0) return Frustum2::SIDE_FRONT;
    if (d2 < 0) return Frustum2::SIDE_BACK;
    return Frustum2::SIDE_ERROR;
}
}  // namespace

Frustum2::Frustum2() {
    points = m_bufA.data();
    altPoints = m_bufB.data();
}

void Frustum2::setPolygon(const host::Vector3* p, int n, bool bInverse) {
    if (n > MAX_POINTS) {
        host::Log::error("Frustum2: polygon of " + std::to_string(n) + " points cut to " +
                         std::to_string(MAX_POINTS));
        n = MAX_POINTS;
    }
    // With bInverse the first of four points lands in slot 3, which reverses the winding and so
    // flips the planes later built from it.
    for (int i = 0; i < n; ++i) points[bInverse ? n - 1 - i : i] = p[i];
    numPoints = n;
}

void Frustum2::setupFor4Points(host::Vector3 eyePos, const host::Vector3* p) {
    eye = eyePos;
    setPolygon(p, 4, false);
    rebuildPlanesForPoints();
}

void Frustum2::setupClipped(const Frustum2& of, const std::vector<host::Vector3>& ar, bool bInverse) {
    eye = of.eye;
    setPolygon(ar.data(), static_cast<int>(ar.size()), bInverse);
    // The source must be another frustum with current planes, because setPolygon has already
    // replaced this one's numPoints.
    for (int i = 0; i < of.numPoints; ++i) {
        clipPlane = of.planes[i];
        clipByPlane();
    }
    rebuildPlanesForPoints();
}

void Frustum2::rebuildPlanesForPoints() {
    for (int i = 0; i < numPoints; ++i) planes[i].Set3Points(points[(i + 1) % numPoints], points[i], eye);
}

void Frustum2::clipByPlane() {
    const int n = numPoints;
    g_counts[SIDE_FRONT] = g_counts[SIDE_BACK] = g_counts[SIDE_ON] = 0;
    for (int i = 0; i < n; ++i) {
        float d = clipPlane.GetDistanceToPoint(points[i]);
        g_dists[i] = d;
        g_sides[i] = d > CLIP_EPSILON ? SIDE_FRONT : (d < -CLIP_EPSILON ? SIDE_BACK : SIDE_ON);
        ++g_counts[g_sides[i]];
    }
    // The copied first entry lets the last edge read j + 1 without wrapping.
    g_sides[n] = g_sides[0];
    g_dists[n] = g_dists[0];
    // No point in front empties the volume, even when the polygon lies in the plane.
    if (g_counts[SIDE_FRONT] == 0) {
        numPoints = 0;
        return;
    }
    if (g_counts[SIDE_BACK] == 0) return;

    int out = 0;
    auto emit = [&](host::Vector3 p) {
        if (out < MAX_POINTS)
            altPoints[out++] = p;
        else
            host::Log::error("Frustum2: clipped polygon over " + std::to_string(MAX_POINTS) + " points");
    };
    // Walks the edges and keeps front and on-plane points, adding a crossing where an edge passes
    // from one side to the other. A square with one corner behind loses that corner and gains two
    // crossings, giving five points.
    for (int j = 0; j < n; ++j) {
        host::Vector3 p1 = points[j];
        if (g_sides[j] == SIDE_ON) {
            emit(p1);
            continue;
        }
        if (g_sides[j] == SIDE_FRONT) emit(p1);
        if (g_sides[j + 1] == SIDE_ON || g_sides[j + 1] == g_sides[j]) continue;
        host::Vector3 p2 = points[(j + 1) % n];
        // Distances 3 and -1 give t = 0.75. The two lie on opposite sides beyond CLIP_EPSILON, so
        // the divisor cannot be zero.
        float t = g_dists[j] / (g_dists[j] - g_dists[j + 1]);
        host::Vector3 mid;
        for (int a = 0; a < 3; ++a) {
            // Axis-aligned planes put the crossing exactly on the plane.
            if (clipPlane.normal[a] == 1.0f)
                mid[a] = -clipPlane.distance;
            else if (clipPlane.normal[a] == -1.0f)
                mid[a] = clipPlane.distance;
            else
                mid[a] = p1[a] + t * (p2[a] - p1[a]);
        }
        emit(mid);
    }
    std::swap(points, altPoints);
    numPoints = out;
}

void Frustum2::adjustTo(const std::vector<host::Vector3>& p) {
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        clipPlane.Set3Points(p[i], p[(i + 1) % n], eye);
        clipByPlane();
    }
    rebuildPlanesForPoints();
}

// Only the side planes are tested, so a point between the eye and the polygon can count as inside,
// as can one exactly on a plane.
bool Frustum2::isInside(host::Vector3 v) const {
    for (int i = 0; i < numPoints; ++i)
        if (planes[i].GetDistanceToPoint(v) < 0) return false;
    return true;
}

bool Frustum2::canSee(const geom::dWinding& w) const {
    for (const geom::dVec3& p : w.p)
        if (isInside(static_cast<host::Vector3>(p))) return true;
    return false;
}

template <typename Box>
bool Frustum2::canSeeBoxOf(const Box& box) const {
    // A box that is outside but not wholly behind a single plane still passes, so the answer errs
    // towards visible.
    for (int i = 0; i < numPoints; ++i)
        if (boxOnPlaneSide(box, planes[i]) == SIDE_BACK) return false;
    return true;
}

bool Frustum2::canSeeBounds(const host::Bounds& box) const {
    return canSeeBoxOf(box);
}
bool Frustum2::canSeeBounds(const fBounds& box) const {
    return canSeeBoxOf(box);
}

int Frustum2::boxOnPlaneSide(const host::Bounds& box, const host::Plane& plane) {
    boxCorners(box.min(), box.max(), plane.normal);
    return sideOfCorners(plane);
}
int Frustum2::boxOnPlaneSide(const host::Bounds& box, const fPlane& plane) {
    boxCorners(box.min(), box.max(), plane.normal);
    return sideOfCorners(plane);
}
int Frustum2::boxOnPlaneSide(const fBounds& box, const host::Plane& plane) {
    boxCorners(box.mins, box.maxs, plane.normal);
    return sideOfCorners(plane);
}
int Frustum2::boxOnPlaneSide(const fBounds& box, const fPlane& plane) {
    boxCorners(box.mins, box.maxs, plane.normal);
    return sideOfCorners(plane);
}

template <typename Fn>
void Frustum2::transformPlanes(Fn&& pointAndDir) {
    for (int i = 0; i < numPoints; ++i) {
        fPlane& pl = planes[i];
        // The plane's point nearest the origin, given a unit normal: normal (0, 1, 0) with
        // distance -2 gives (0, 2, 0). The check below can reveal a normal of another length.
        host::Vector3 p0 = -pl.normal * pl.distance;
        if (std::abs(pl.GetDistanceToPoint(p0)) > 0.5f) host::Log::error("Bad point");
        host::Vector3 n = pl.normal;
        pointAndDir(p0, n);
        pl.SetNormalAndPosition(n, p0);
    }
}

void Frustum2::transformFrustum(const host::Transform& t) {
    transformPlanes([&](host::Vector3& p, host::Vector3& n) {
        p = t.transformPoint(p);
        n = t.transformDirection(n);
    });
}

void Frustum2::inverseTransformFrustum(const host::Transform& t) {
    transformPlanes([&](host::Vector3& p, host::Vector3& n) {
        p = t.inverseTransformPoint(p);
        n = t.inverseTransformDirection(n);
    });
}

Frustum2& FrustumAllocator::ALLOC_NEXT_FR() {
    // The eight starting slots grow to 40 on the eighth request. Growing moves the unique_ptrs but
    // not the frustums, so references handed out earlier stay valid.
    if (usedFrs + 1 >= static_cast<int>(frs.size())) frs.resize(frs.size() + 32);
    auto& slot = frs[usedFrs++];
    if (!slot) slot = std::make_unique<Frustum2>();
    return *slot;
}

}  // namespace house

namespace house {

void Frustum2::debugDrawPoly(const host::Transform& t, const host::Color& color, float time) const {
    for (int i = 0; i < numPoints; ++i) {
        int next = (i + 1) % numPoints;
        // Four points draw 24 lines: four edges, two other corners for each, three lines per pair.
        for (int j = 0; j < numPoints; ++j) {
            if (j == i || j == next) continue;
            host::DebugDraw::line(getTr(i, t), getTr(next, t), color, time);
            host::DebugDraw::line(getTr(i, t), getTr(j, t), color, time);
            host::DebugDraw::line(getTr(next, t), getTr(j, t), color, time);
        }
    }
}

}  // namespace house
