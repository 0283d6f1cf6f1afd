// Decorative bands around the facade at every floor slab: a horizontal cut through the walls gives
// the slab's outline, and a profiled prism is swept along each of its edges.
#include <string>

#include "host/core/Log.h"
#include "host/render/DebugDraw.h"
#include "house/BrushObjects.h"
#include "house/HouseGrid.h"
#include "house/Polyline.h"
#include "house/SimpleEdgesMap.h"

namespace house {

using geom::Brush;
using geom::BrushPtr;
using geom::dVec3;
using host::Vector3;

namespace {

constexpr float kCutBelowFloor = 0.1f;   // [Units: m] the cross-section lies this far below each floor line
constexpr double kPolyRaise = 0.2;       // [Units: m] the band's top lies this far above the cut
constexpr double kSideProbe = 0.05;      // [Units: m] an edge with solid this close on either side stays
constexpr int kMaxSolidSamples = 5;      // a segment with more samples in walls or exits gets no band

}  // namespace

// Outside and stairs brushes take precedence over walls: a point inside both a wall and one of
// them counts as outside. Otherwise, outside simply means in no wall brush.
bool HouseGrid::isOutside(const dVec3& p, double margin) const {
    if (Brush::isInsideAnyOf(outsides, p, margin) || Brush::isInsideAnyOf(stairsUps, p, margin)) return true;
    return !Brush::isInsideAnyOf(walls, p, margin);
}

bool HouseGrid::isInsideAnyWall(const dVec3& p) const {
    return Brush::isInsideAnyOf(walls, p, 0);
}

// Twice the signed area in the XZ plane, with the last point joined to the first. The square
// (0,0), (1,0), (1,1), (0,1) in x and z sums to -2, and the reverse order to 2. Lamps and outlines
// both reverse a polygon whose sum is positive.
double HouseGrid::calculateOrderSum(const std::vector<dVec3>& poly) {
    double sum = 0;
    const size_t n = poly.size();
    for (size_t i = 0; i < n; ++i) {
        const dVec3& a = poly[i];
        const dVec3& b = poly[(i + 1) % n];
        sum += (b.x - a.x) * (a.z + b.z);
    }
    return sum;
}

// Tests five places along the edge, at 0.2, 0.325, 0.45, 0.575 and 0.7. One place where the point
// and both its 0.05 m neighbours are open is enough to return true, which makes the caller drop
// the edge.
bool HouseGrid::isEdgeOutside(const SEdge& ed, const dVec3& testOfs) const {
    const dVec3 q = ed.getDirection().getPerpendicularXZ();
    for (float fr = 0.2f; fr < 0.81f; fr += 0.125f) {
        const dVec3 p = ed.sampleEdge(fr) + testOfs;
        if (isOutside(p, 0) && isOutside(p + q * kSideProbe, 0) && isOutside(p - q * kSideProbe, 0)) {
            const host::Matrix4x4 m = transform().localToWorldMatrix();
            host::DebugDraw::line(m.multiplyPoint3x4(p.toVector3()), m.multiplyPoint3x4((p + dVec3::up).toVector3()),
                                  host::Color::red(), 1000);
            return true;
        }
    }
    return false;
}

// Votes over the edges on which side is open, probing 0.5 m to each side of the midpoint and 0.5 m
// lower. Here total counts the edges open on the side of s, and sum those open on the other. True
// means s faces the open side more often, and the caller then reverses the points; a tie leaves
// them alone.
bool HouseGrid::determineOutlineSide(const std::vector<dVec3>& p) const {
    int total = 0, sum = 0;
    const size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        const dVec3& a = p[i];
        const dVec3& b = p[(i + 1) % n];
        dVec3 dir = b - a;
        if (dir.y != 0) {
            host::Log::error("determineOutlineSide: outline not fully on Y plane?");
            dir.y = 0;
        }
        dir.normalize();
        const dVec3 s = dir.crossProduct(dVec3::up);
        const dVec3 m = (a + b) * 0.5;
        const dVec3 e1 = m + s * 0.5 - dVec3(0, 0.5, 0);
        const dVec3 e2 = m - s * 0.5 - dVec3(0, 0.5, 0);
        if (isOutside(e1, 0)) ++total;
        if (isOutside(e2, 0)) ++sum;
    }
    return sum < total;
}

void HouseGrid::processFloorOutlines() {
    // Emptied first so that a rebuild does not pile new bands on the old ones.
    outlineBrushes.clear();
    const host::Matrix4x4 houseToWorld = transform().localToWorldMatrix();
    // Storey lines are numbered from 1 up to and including the total, so the line above the top
    // floor gets a band while the ground line does not.
    for (int i = 1; i <= getTotalFloors(); ++i) {
        const float h = static_cast<float>(i) * FLOOR_HEIGHT - kCutBelowFloor;
        const geom::dPlane plane(dVec3(0, h, 0), dVec3(10, h, 0), dVec3(0, h, 10));
        auto cut = std::make_shared<geom::BrushSide>(plane);
        cut->winding = geom::dWinding::baseWindingForPlane(plane);
        const geom::SideList pieces = Brush::cutBrushesFromSide(cut, walls);

        // Rebuilt for each storey. The filter further down walks the edges from last to first, so
        // removing one does not shift those still to be visited.
        SimpleEdgesMap map;
        map.addPointsFrom(pieces);
        map.removeTJunctions(1000);
        map.debugDrawUpEdges(0.5, host::Color::white(), 1000, houseToWorld);
        map.debugDrawUpLines(0.5, host::Color::green(), 1000, houseToWorld);
        // What stays is the boundary between the solid slab and the open space.
        for (size_t k = map.edges.size(); k-- > 0;)
            if (isEdgeOutside(*map.edges[k], dVec3(0, -kCutBelowFloor, 0))) map.removeEdge(map.edges[k].get());
        map.removeNotNeededVertices();

        for (std::vector<dVec3> poly : map.getPolys()) {
            // The first reversal gives a known winding whatever order the map returned; the second
            // depends on where the open side lies. Both come before the raise, as the side test
            // measures from the height of the cut.
            if (calculateOrderSum(poly) > 0) std::reverse(poly.begin(), poly.end());
            if (determineOutlineSide(poly)) std::reverse(poly.begin(), poly.end());
            host::Log::info("[" + sceneObject().name() + "]: poly outline has " + std::to_string(poly.size()) +
                            " points for floor " + std::to_string(i));
            // The cut is 0.1 m below the storey line, so the band's top ends 0.1 m above it and
            // its 0.3 m deep profile reaches 0.2 m below.
            for (dVec3& p : poly) p.y += kPolyRaise;
            processFloorOutlinePoly(i, poly);
            if (bShowDebugOutlinePolygons) {
                geom::SideList copy = pieces;
                if (host::SceneObject* o = convertBrushSidesToGameObject(copy, "DebugOutlinePoly", true))
                    o->transform().setParent(&transform(), false);
            }
        }
    }
}

void HouseGrid::processFloorOutlinePoly(int /*floor*/, const std::vector<dVec3>& mapPoly) {
    // Single precision from here on, as the outline passes through a polyline's nodes.
    std::vector<Vector3> p;
    p.reserve(mapPoly.size());
    for (const dVec3& v : mapPoly) p.push_back(v.toVector3());
    const std::vector<Vector3> o15 = Polyline::generateInnerLine(p, -0.15f);
    const std::vector<Vector3> o5 = Polyline::generateInnerLine(p, -0.05f);
    const size_t n = p.size();
    // Five points of the cross-section at corner i: 0.3 m deep at the outline, 0.05 m across at
    // the bottom, widening to 0.15 m at half depth and up to the top. The shared index requires
    // both inner lines to have one point for each outline point.
    auto profile = [&](size_t i) {
        return std::vector<dVec3>{dVec3(p[i]), dVec3(p[i] - Vector3(0, 0.3f, 0)), dVec3(o5[i] - Vector3(0, 0.3f, 0)),
                                  dVec3(o15[i] - Vector3(0, 0.15f, 0)), dVec3(o15[i])};
    };
    // The last segment closes the loop back to corner 0. Neighbouring segments use the same
    // profile at their common corner, so their bands meet without a gap.
    for (size_t i = 0; i < n; ++i) {
        const std::vector<dVec3> a = profile(i), b = profile((i + 1) % n);
        // Five profile points at two fractions make 10 samples; a segment with 6 or more in walls
        // or stair exits is skipped, while one with 5 still gets its band.
        int solid = 0;
        for (size_t j = 0; j < a.size(); ++j)
            for (double fr : {0.3333, 0.6666}) {
                const dVec3 s = dVec3::lerp(a[j], b[j], fr);
                if (isInsideAnyWall(s) || isInAnyStairExit(s)) ++solid;
            }
        if (solid > kMaxSolidSamples) continue;
        BrushPtr band = Brush::fromTwoFrames(a, b);
        band->setAllSidesMaterial(tryToFindClearConcreteMat());
        outlineBrushes.push_back(band);
    }
}

}  // namespace house
