// Flights of steps, ramps, beams and ladders that fill the stair shafts, and where each flight
// arrives on the floor above.
#include <cmath>
#include <string>

#include "host/core/Log.h"
#include "host/render/DebugDraw.h"
#include "house/HouseGrid.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

namespace house {

using geom::Brush;
using geom::BrushPtr;
using geom::dBounds;
using geom::dVec3;
using host::Vector3;

namespace {

// It applies straight down at the top edge but horizontally at the bottom edge, so the flight's
// thickness across its slope is less than this.
constexpr double kUnderside = 0.4;     // [Units: m] thickness of a flight below its surface
constexpr double kExitUpDown = 0.75;   // [Units: m] a stair exit box reaches this far up and down
constexpr double kExitAlong = 0.5;     // [Units: m] and this far both ways along the flight
constexpr double kBeamHalfWidth = 0.1; // [Units: m]
constexpr double kBeamOffset = 0.5;    // [Units: m] of each of two beams from the middle
constexpr double kBoardDepth = 0.4;    // [Units: m] along the flight
constexpr double kBoardHeight = 0.07;  // [Units: m]

dVec3 withAxis(dVec3 v, int axis, double value) {
    v.set(axis, value);
    return v;
}

// Adds the quad facing `outward`, reversing it when its own front faces the other way.
void quadFacing(procmesh::MeshData& m, const dVec3& a, const dVec3& b, const dVec3& c, const dVec3& d,
                const dVec3& outward) {
    const Vector3 va = a.toVector3(), vb = b.toVector3(), vc = c.toVector3(), vd = d.toVector3();
    // The cross product of the first two edges gives the quad's own front, so the corners must run
    // around the outline in either direction. A degenerate quad gives zero and takes the addQuad
    // branch.
    const Vector3 front = Vector3::cross(vb - va, vc - va);
    // Taken before the quad is added, so the texture coordinates below touch only the new points
    // and leave earlier quads as they are.
    const int first = static_cast<int>(m.points.size());
    if (Vector3::dot(front, outward.toVector3()) >= 0)
        m.addQuad(va, vb, vc, vd);
    else
        m.addQuadInv(va, vb, vc, vd);
    if (auto* lib = dynamic_cast<procmesh::ProceduralGeneratorLibrary*>(&m))
        lib->calcPlaneTexCoords(first, static_cast<int>(m.points.size()), 1, 1);
}

// Same front test as quadFacing, passed on as the reversal flag of addTriangle. No texture
// coordinates are calculated for triangles here.
void triFacing(procmesh::MeshData& m, const dVec3& a, const dVec3& b, const dVec3& c, const dVec3& outward) {
    const Vector3 va = a.toVector3(), vb = b.toVector3(), vc = c.toVector3();
    m.addTriangle(Vector3::dot(Vector3::cross(vb - va, vc - va), outward.toVector3()) < 0, va, vb, vc);
}

// The four faces of a slab between a top surface (t0, t1, b1, b0) and its underside: top,
// underside and the two sides; the ends stay open.
void slabQuads(procmesh::MeshData& m, const dVec3 (&top)[4], const dVec3 (&under)[4], const dVec3& wDir) {
    // The step from the underside's centre to the top's centre points out of the slab at any
    // slope. Its negative serves the underside, so neither face needs an exact normal.
    const dVec3 upish = (top[0] + top[1] + top[2] + top[3]) * 0.25 - (under[0] + under[1] + under[2] + under[3]) * 0.25;
    quadFacing(m, top[0], top[1], top[2], top[3], upish);
    quadFacing(m, under[0], under[1], under[2], under[3], -upish);
    quadFacing(m, top[0], top[3], under[3], under[0], -wDir);  // the w-minimum side
    quadFacing(m, top[1], top[2], under[2], under[1], wDir);
}

}  // namespace

// Rebuilds the exit list from scratch: each flight appends its own exit box on the way, so without
// the clear a second run would leave the boxes of old flights behind. SimpleStairs is only the
// default, as a StairsDef found for the brush overrides it.
void HouseGrid::generateStairsList(const geom::BrushList& stairs) {
    stairExits.clear();
    for (const BrushPtr& b : stairs) generateStairs(*b, StairStyle::SimpleStairs);
}

// Gathers what a flight needs from its brush: style and direction from the StairsDef, if there is
// one, and the cell type from the grid. Without a node group or grid the cell type falls back to
// Forbidden, which only means that the foundation is not considered.
void HouseGrid::generateStairs(Brush& br, StairStyle style) {
    bool bReverse = false;
    if (StairsDef* def = stairsDefOf(br)) {
        host::Log::info("Stairs def found for brush!");
        style = def->style;
        bReverse = def->bReverseDirection;
    }
    const NodeGroup* g = nodeGroupOf(br);
    const GridCellType c = g && gridWithStairsReplaced ? gridWithStairsReplaced->get(g->x, g->y, g->floor)
                                                       : GridCellType::Forbidden;
    host::Log::info("GenerateStairs: celltype " + host::enumName(c) + " style " + host::enumName(style));
    dBounds bb = br.getBounds();
    // Rounds down to a whole storey, so flights that begin within the same storey share one bottom
    // height. The top of the box is left alone.
    bb.mins.y = std::floor(bb.mins.y / FLOOR_HEIGHT) * FLOOR_HEIGHT;
    // Outside stairs start on the ground below the foundation.
    if (c == GridCellType::Outside && br.floorIndex == 0) bb.mins.y -= foundationHeight;
    // The bottom edge is pulled in by 1.5 m, the top step gets no extra depth, and steps aim at a
    // height of 0.2 m.
    generateStairs(bb, style, bReverse, 1.5, 0, 0.2);
}

// Derives the direction from the box: the flight runs along the longer horizontal side, and a
// square box counts as running along z. The flight descends along the direction passed on, so
// bReverse moves its top from the minimum to the maximum end. Ladders leave here and therefore
// record no stair exit.
void HouseGrid::generateStairs(const dBounds& bb, StairStyle style, bool bReverse, double pre, double post,
                               double stepHeight) {
    const dVec3 size = bb.getSizes();
    const int a = size.x > size.z ? 0 : 2;
    if (style == StairStyle::Ladder) {
        generateLadder(bb, 0, true);  // always on the box's min-x side, across its z extent
        return;
    }
    generateStairs(bb, withAxis(dVec3::zero, a, bReverse ? -1 : 1), a, style, pre, post, stepHeight);
}

// Builds one flight inside bb. The unit vector n lies along axis a and points down the flight, so
// the top edge T0-T1 sits on the side n points away from and the bottom edge B0-B1 on the opposite
// one. Index 0 is the minimum and index 1 the maximum along the width axis w; the side faces rely
// on that order. The exit box is recorded before the style is looked at, so OnlyHole still gets
// one although it builds nothing.
void HouseGrid::generateStairs(const dBounds& bb, const dVec3& n, int a, StairStyle style, double pre, double post,
                               double stepHeight) {
    // Written as a negated comparison so that NaN is refused along with zero and negative heights,
    // before anything is divided by it or an exit is recorded.
    if (!(stepHeight > 0)) {
        host::Log::warning("HouseGrid " + sceneObject().name() + ": stairs need a step height above 0");
        return;
    }
    const int w = a == 0 ? 2 : 0;
    const bool negative = n[a] < 0;
    const double startA = negative ? bb.maxs[a] : bb.mins[a];  // the side n points away from
    const double endA = negative ? bb.mins[a] : bb.maxs[a];
    auto point = [&](double va, double y, double vw) {
        dVec3 p;
        p.set(a, va);
        p.y = y;
        p.set(w, vw);
        return p;
    };
    dVec3 T0 = point(startA, bb.maxs.y, bb.mins[w]), T1 = point(startA, bb.maxs.y, bb.maxs[w]);
    dVec3 B0 = point(endA, bb.mins.y, bb.mins[w]), B1 = point(endA, bb.mins.y, bb.maxs[w]);

    // The box is centred on the top edge and spans the full width of the shaft, so it covers the
    // floor just in front of the flight as well as its topmost part.
    dBounds exit(T0, T1);
    exit.extendY(kExitUpDown);
    exit.extendAxis(a, kExitAlong);
    stairExits.push_back(exit);

    // Shortens the run from the bottom end and keeps the height, which makes the flight steeper.
    // With n along +x, a box from x = 0 to 4 and pre = 1.5, the top stays at x = 0 and the bottom
    // edge moves from 4 to 2.5.
    B0 -= n * pre;
    B1 -= n * pre;
    const dVec3 down(0, kUnderside, 0);
    // At the bottom the underside is shifted back along the floor instead of down, so the slab
    // ends flush with the bottom height and does not reach below it.
    const dVec3 T0u = T0 - down, T1u = T1 - down, B0u = B0 - n * kUnderside, B1u = B1 - n * kUnderside;
    // Halves go to the even count; at least one step, so rises and treads stay finite.
    int d = static_cast<int>(std::nearbyint((T0.y - B0.y) / stepHeight));
    if (d < 1) d = 1;
    const double run = std::abs(B0[a] - T0[a]);
    const dVec3 wDir = withAxis(dVec3::zero, w, 1);

    const MaterialPtr wood = tryToFindWoodMat();
    procmesh::ProceduralGeneratorLibrary mesh;
    // Brush pieces do not become an object of their own here: they join windowBrushes, while mesh
    // pieces collect in the local mesh until the end of the method.
    auto addBrush = [&](const BrushPtr& b) {
        b->setAllSidesMaterial(wood);
        b->bNeverCopyMaterialFromCutter = true;
        windowBrushes.push_back(b);
    };
    // Both arrays must list their corners in the same order, since the brush path joins them as
    // two matching frames and the mesh path pairs them up for the side faces.
    auto slab = [&](const dVec3 (&top)[4], const dVec3 (&under)[4]) {
        if (bUseBrushesForStairs)
            addBrush(Brush::fromTwoFrames({top[0], top[1], top[2], top[3]}, {under[0], under[1], under[2], under[3]}));
        else
            slabQuads(mesh, top, under, wDir);
    };
    const dVec3 top[4] = {T0, T1, B1, B0}, under[4] = {T0u, T1u, B1u, B0u};

    switch (style) {
        case StairStyle::SimplestPlastform:
            slab(top, under);
            break;
        case StairStyle::SimpleStairs: {
            host::Log::info("Stairs will have " + std::to_string(d) + " steps");
            const double rise = (T0.y - B0.y) / d;
            // The depth set aside as post goes entirely to the topmost tread, so the treads still
            // add up to run. With run 3, post 0.6 and 12 steps, eleven treads are 0.2 m deep and
            // the last is 0.8 m.
            const double tread = (run - post) / d;
            // Rows of the profile: 0 is the bottom edge, then a rise and a tread in turn.
            std::vector<dVec3> rows0{B0}, rows1{B1};
            for (int k = 0; k < d; ++k) {
                const dVec3 up(0, rise, 0);
                // The profile climbs from the bottom edge, hence against n.
                const dVec3 along = n * -(tread + (k == d - 1 ? post : 0.0));
                rows0.push_back(rows0.back() + up);
                rows1.push_back(rows1.back() + up);
                rows0.push_back(rows0.back() + along);
                rows1.push_back(rows1.back() + along);
            }
            if (bUseBrushesForStairs) {
                for (int k = 0; k < d; ++k) {
                    // In the rows, index 2k + 1 is the front edge of tread k and 2k + 2 its back
                    // edge. Adding a point at the bottom height turns that flat tread into a solid
                    // block standing on the floor.
                    dBounds box(rows0[2 * k + 1], rows1[2 * k + 2]);
                    box.addPoint(withAxis(rows0[2 * k + 1], 1, B0.y));
                    addBrush(Brush::brushFromBounds(box));
                }
                break;
            }
            const dVec3 back = -n;  // the start side
            // Each side wall is a fan of triangles around q. This works because the profile only
            // rises as it nears the start side, so q sees every point of it and no triangle leaves
            // the wall.
            for (int side = 0; side < 2; ++side) {
                const std::vector<dVec3>& r = side == 0 ? rows0 : rows1;
                const dVec3 q = withAxis(r.back(), 1, B0.y);  // below the top edge, at the bottom
                for (size_t i = 0; i + 1 < r.size(); ++i) triFacing(mesh, q, r[i], r[i + 1], side == 0 ? -wDir : wDir);
            }
            quadFacing(mesh, withAxis(rows0.back(), 1, B0.y), withAxis(rows1.back(), 1, B0.y), rows1.back(),
                       rows0.back(), back);
            // Even segments are rises and face down the flight; odd segments are treads and face
            // up.
            for (size_t i = 0; i + 1 < rows0.size(); ++i)
                quadFacing(mesh, rows0[i], rows1[i], rows1[i + 1], rows0[i + 1], i % 2 == 0 ? n : dVec3::up);
            for (size_t i = 0; i + 1 < rows0.size(); ++i)
                host::DebugDraw::line(rows0[i].toVector3(), rows0[i + 1].toVector3(), host::Color::yellow(), 1000);
            break;
        }
        case StairStyle::SingleBeamOnly:
        case StairStyle::SingleBeamAndSteps:
        case StairStyle::DoubleBeamOnly:
        case StairStyle::DoubleBeamAndSteps: {
            const bool two = style == StairStyle::DoubleBeamOnly || style == StairStyle::DoubleBeamAndSteps;
            const double mid = (bb.mins[w] + bb.maxs[w]) * 0.5;
            for (int beam = 0; beam < (two ? 2 : 1); ++beam) {
                const double shift = two ? (beam == 0 ? -kBeamOffset : kBeamOffset) : 0.0;
                dVec3 t[4], u[4];
                for (int i = 0; i < 4; ++i) {
                    auto narrow = [&](dVec3 p) {
                        // Clamping to 0.1 m either side of the middle narrows the full-width slab
                        // to a beam, and the shift then moves it. In a shaft from 0 to 2 the edges
                        // become 0.9 and 1.1, and the first of two beams ends up at 0.4 to 0.6.
                        p.set(w, std::clamp(p[w], mid - kBeamHalfWidth, mid + kBeamHalfWidth) + shift);
                        return p;
                    };
                    t[i] = narrow(top[i]);
                    u[i] = narrow(under[i]);
                }
                slab(t, u);
            }
            if (style == StairStyle::SingleBeamAndSteps || style == StairStyle::DoubleBeamAndSteps) {
                const dVec3 topMid = (T0 + T1) * 0.5, bottomMid = (B0 + B1) * 0.5;
                // Boards divide the slope into d equal parts starting at the top edge. The first
                // is centred on that edge and none is placed at the bottom edge, where the floor
                // is the next step. They are brushes even when the beams go into the mesh.
                for (int j = 0; j < d; ++j) {
                    const dVec3 c = dVec3::lerp(topMid, bottomMid, static_cast<double>(j) / d);
                    dVec3 lo = c, hi = c;
                    lo.set(a, c[a] - kBoardDepth / 2);
                    hi.set(a, c[a] + kBoardDepth / 2);
                    lo.y -= kBoardHeight / 2;
                    hi.y += kBoardHeight / 2;
                    lo.set(w, bb.mins[w]);
                    hi.set(w, bb.maxs[w]);
                    addBrush(Brush::brushFromBounds(lo, hi));
                }
            }
            break;
        }
        case StairStyle::Ladder:
        case StairStyle::OnlyHole:
            break;
    }
    // The mesh is empty when the pieces went out as brushes or the style builds nothing, and then
    // no object is created.
    if (!bUseBrushesForStairs && !mesh.points.empty()) {
        host::SceneObject* obj = mesh.GenerateObject(host::enumName(style), host::enumName(style),
                                                     geom::toHostMaterial(wood), true);
        if (obj && lod0) obj->transform().setParent(&lod0->transform(), false);
    }
}

// Places a ladder on one face of the box: the minimum side of axis when reversed, otherwise the
// maximum side, with the normal pointing out of the box. The rails are set in 0.2 m from both
// corners, so the face must be wider than 0.4 m to keep them apart and in order. The debug outline
// shows the whole face, not the inset rails.
void HouseGrid::generateLadder(const dBounds& bb, int axis, bool bReverse) {
    const int e = axis == 0 ? 2 : 0;
    const dVec3 n = withAxis(dVec3::zero, axis, bReverse ? -1 : 1);
    const double at = bReverse ? bb.mins[axis] : bb.maxs[axis];
    dVec3 A = withAxis(withAxis(dVec3(0, bb.mins.y, 0), axis, at), e, bb.mins[e]);
    dVec3 B = withAxis(A, e, bb.maxs[e]);
    const dVec3 along = (B - A).normalized() * 0.2;
    const double h = bb.maxs.y - bb.mins.y;
    generateLadder(A + along, B - along, h, n);
    const dVec3 up(0, h, 0);
    const dVec3 poly[4] = {A, B, B + up, A + up};
    for (int i = 0; i < 4; ++i)
        host::DebugDraw::line(poly[i].toVector3(), poly[(i + 1) % 4].toVector3(), host::Color::red(), 3000);
}

// Builds two rails and the rungs between them. The rails move 0.05 m against the normal, which for
// the box version above means into the box.
void HouseGrid::generateLadder(const dVec3& baseA, const dVec3& baseB, double h, const dVec3& normal) {
    const dVec3 a = baseA - normal * 0.05, b = baseB - normal * 0.05;
    const dVec3 up(0, h, 0);
    procmesh::ProceduralGeneratorLibrary mesh;
    mesh.addBeamFromTo(a, a + up, 4, 0.05f, true);
    mesh.addBeamFromTo(b, b + up, 4, 0.05f, true);
    const double free = h - 0.4;
    // About four rungs per metre, leaving out 0.4 m of the height. For h = 3, free is 2.6 and 10.4
    // truncates to 10 rungs, 0.26 m apart, from 0.2 up to 2.54 m. A very low ladder gets a count
    // of zero or less, so it has rails only and the division is skipped.
    const int count = static_cast<int>(4 * free);
    const double spacing = count > 0 ? free / count : 0;
    for (int i = 0; i < count; ++i) {
        const dVec3 lift(0, 0.2 + i * spacing, 0);
        mesh.addBeamFromTo(a + lift, b + lift, 4, 0.02f, false);
    }
    if (bUseBrushesForLadders) return;
    host::SceneObject* obj = mesh.GenerateObject("ladder", "ladder", geom::toHostMaterial(tryToFindWoodMat()), true);
    if (obj && lod0) obj->transform().setParent(&lod0->transform(), false);
}

bool HouseGrid::isPointInsideAnyStairsBounds(Vector3 p) const {
    const dVec3 q(p);
    for (const BrushPtr& b : stairsUps) {
        dBounds bb = b->myBB;
        // Raises the top of a copy, so a point slightly above the upper end still counts while the
        // brush keeps its own bounds.
        bb.maxs.y += 0.25;
        if (bb.isInside(q)) return true;
    }
    return false;
}

// Answers from the boxes recorded by the flights built since the last generateStairsList, so it is
// false everywhere before any flight exists.
bool HouseGrid::isInAnyStairExit(const dVec3& p) const {
    for (const dBounds& bb : stairExits)
        if (bb.isInside(p)) return true;
    return false;
}

// Returns the first match, or null when no stairs brush carries that flood index. The brush stays
// owned by stairsUps, so the pointer must not outlive its entry there.
Brush* HouseGrid::findStairsBrushForFlood(int flood) const {
    for (const BrushPtr& b : stairsUps)
        if (b->floodIndex == flood) return b.get();
    return nullptr;
}

}  // namespace house
