// Ring, polygon and grid arenas: counts, bounds, walls and facing for a few parameter sets, the named arena
// meshes, the random test arena, and the refusal of bad sizes.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <set>

#include "MeshChecks.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/DebugDraw.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

using namespace procmesh;
using host::LogCapture;
using host::LogLevel;

namespace {

// The centre lies at height 10, not 0, so an arena that ignores it shows up in the expected
// heights: a rim 20 above the centre is expected at 30.
const Vector3 kUp(0, 1, 0), kF(0, 0, 1), kC(0, 10, 0);

// Answers scripted integers in order, then `rest` for every further draw.
struct ScriptedSource : host::RandomSource {
    std::deque<int> next;
    int rest = 0;
    uint32_t nextBits() override { return 0; }
    // The requested range is ignored, so a script must hold values that the caller can use as they
    // are. Once the queue is empty the source keeps answering `rest` and never runs dry.
    int drawRange(int, int) override {
        if (next.empty()) return rest;
        int v = next.front();
        next.pop_front();
        return v;
    }
};

// `triangles` counts index triples, while `points` counts stored corners, so a quad with its own
// corners adds 4 points and 2 triangles.
struct Counts {
    size_t points, triangles, walls, holeWalls;
};

// What one generator call added: builder counts, and walls by family (from their debug line colours).
Counts counted(const ProceduralGeneratorLibrary& lib) {
    size_t red = 0, blue = 0;
    // The duration of 120 separates wall lines from other debug lines, such as the profile lines
    // of a rounded rim. Blue lines count as hole walls and every other colour as outer walls. The
    // lines are shared by all libraries, so they must be cleared before the call being counted.
    for (const host::DebugLine& l : host::DebugDraw::lines())
        if (l.duration == 120) (l.color == host::Color::blue() ? blue : red) += 1;
    // Each wall leaves one debug line and four collider points; this ties the two records
    // together, so that the counts by colour can stand for the collider's walls.
    EXPECT_EQ(lib.colData.points.size(), 4 * (red + blue));
    return {lib.points.size(), lib.ids.size() / 3, red, blue};
}

host::Bounds boundsOf(const std::vector<Vector3>& pts) {
    host::Bounds b;
    if (pts.empty()) return b;
    // Starting from the first point keeps the result independent of a default box, which could
    // otherwise pull the origin into the bounds. An empty list returns the default box.
    b.setMinMax(pts[0], pts[0]);
    for (const Vector3& p : pts) b.encapsulate(p);
    return b;
}

bool near(Vector3 a, Vector3 b, float eps = 1e-3f) { return host::Vector3::approximately(a, b, eps); }

struct Arenas : ::testing::Test {
    host::World world;
    ProceduralGeneratorLibrary lib;
    ScriptedSource src;
    Arenas() {
        // Debug lines outlive a library, so those of an earlier test are dropped here. The library
        // then draws its random numbers from `src`, which answers 0 until a test scripts it.
        host::DebugDraw::clear();
        lib.random = &src;
    }
};

TEST_F(Arenas, RingArenasHaveTheirCountsBoundsAndFacing) {
    struct Case {
        const char* name;
        std::function<void(ProceduralGeneratorLibrary&)> gen;
        Counts want;
        // Bounds are in world space and include the thickness. The bowl reaches from 10 - 3 = 7 up
        // to 10 + 20 = 30.
        Vector3 min, max;
        // Only closed surfaces get the volume check, because the sum of signed volumes depends on
        // the choice of origin when a surface has open edges.
        bool closed;
        float tol = 0.05f;
    } cases[] = {
        {"bowl", [](auto& l) { l.generateArena_round(kUp, kF, kC, 55, 20, 16, 3); }, {160, 64, 16, 0},
         {-55, 7, -55}, {55, 30, 55}, true},
        {"ring with hole", [](auto& l) { l.generateArena_roundWithHole(kUp, kF, kC, 8, 55, 20, 32, 3); },
         {512, 256, 32, 32}, {-55, 7, -55}, {55, 30, 55}, true},
        {"ring with margin",
         [](auto& l) { l.generateArena_roundWithHoleWithMargin(kUp, kF, kC, 8, 55, 85, 20, 32, 3); },
         {768, 384, 32, 32}, {-85, 7, -85}, {85, 30, 85}, true},
        {"flat bottom", [](auto& l) { l.generateArena_roundWithFlat(kUp, kF, kC, 28, 55, 4, 16, 3); },
         {288, 128, 16, 0}, {-55, 7, -55}, {55, 14, 55}, true},
        {"terraces",
         [](auto& l) {
             // Six radii give 5 upper and 5 lower quads per segment, plus one quad for each rim:
             // 12 * 6 segments = 72 quads, or 288 points and 144 triangles. With points at
             // multiples of 60 degrees the largest x is 230 * sin 60, while z reaches the full
             // 230.
             l.generateArena_mutiRings(kUp, kF, kC, {20, 60, 120, 150, 180, 230}, {0, 0, 10, 10, 15, 15, 15}, 6, 3);
         },
         {288, 144, 6, 6}, {-230 * 0.8660254f, 7, -230}, {230 * 0.8660254f, 25, 230}, true},
        {"rounded rim",
         [](auto& l) { l.generateArena_roundWithRoundBand(kUp, kF, kC, 0, 55, 0, 32, 3, 10, 8, 0); },
         {2112, 1024, 32, 0}, {-67.5f, -3, -67.5f}, {67.5f, 8, 67.5f}, false, 0.6f},
        {"rounded rim with hole",
         [](auto& l) { l.generateArena_roundWithRoundBandAndHole(kUp, kF, kC, 35, 55, 0, 32, 3, 10, 8, 0); },
         {2304, 1152, 32, 32}, {-67.5f, -3, -67.5f}, {67.5f, 8, 67.5f}, false, 0.6f},
        {"star", [](auto& l) { l.generateArena_star(kUp, kF, kC, 10, 40, 5, 4, 2); }, {80, 32, 8, 0},
         {-40, 8, -40}, {40, 15, 40}, true},
        {"fan", [](auto& l) { l.generateArena_fan(kUp, kF, kC, 10, 40, 0, 6, 2); }, {108, 48, 12, 0},
         {-40 * 0.8660254f, 8, -40}, {40 * 0.8660254f, 10, 40}, true},
    };
    for (const Case& c : cases) {
        // Without this the walls of the previous case would be counted again, since the new
        // library below does not reset the debug lines.
        host::DebugDraw::clear();
        ProceduralGeneratorLibrary l;
        c.gen(l);
        const Counts got = counted(l);
        EXPECT_EQ(got.points, c.want.points) << c.name;
        EXPECT_EQ(got.triangles, c.want.triangles) << c.name;
        EXPECT_EQ(got.walls, c.want.walls) << c.name;
        EXPECT_EQ(got.holeWalls, c.want.holeWalls) << c.name;
        const host::Bounds b = boundsOf(l.points);
        EXPECT_TRUE(near(b.min(), c.min, c.tol)) << c.name << " min " << b.min().x << " " << b.min().y << " "
                                                 << b.min().z;
        EXPECT_TRUE(near(b.max(), c.max, c.tol)) << c.name << " max " << b.max().x << " " << b.max().y << " "
                                                 << b.max().z;
        if (c.closed) {
            EXPECT_TRUE(meshcheck::isClosed(l.points, l.ids)) << c.name;
            EXPECT_GT(meshcheck::signedVolume(l.points, l.ids), 0) << c.name << ": faces point out of the solid";
        }
    }
}

TEST_F(Arenas, BowlStartsItsRingOnFAndTurnsRightHanded) {
    lib.generateArena_round(kUp, kF, kC, 55, 20, 16, 3);
    // Sixteen segments are 22.5 degrees each. The first triangle joins the centre, ring point 15
    // and ring point 0, so its second corner lies at -22.5 degrees: about (-21.05, 30, 50.81).
    const float s = std::sin(22.5f * 0.017453292f) * 55, co = std::cos(22.5f * 0.017453292f) * 55;
    EXPECT_TRUE(near(lib.points[0], {0, 10, 0}));
    EXPECT_TRUE(near(lib.points[1], {-s, 30, co}));
    EXPECT_TRUE(near(lib.points[2], {0, 30, 55}));
    // The 16 upper triangles fill the first 48 points, so index 50 is the last corner of the first
    // lower triangle. Reversing the winding puts the apex there, 3 below the centre.
    EXPECT_TRUE(near(lib.points[16 * 3 + 2], {0, 7, 0})) << "lower apex, reversed triangle";
    // Steps from wall to wall and reads the first corner of each, which is expected 10 above the
    // rim.
    for (size_t i = 0; i < lib.colData.points.size(); i += 4)
        EXPECT_NEAR(lib.colData.points[i].y, 40, 1e-3f) << "walls along the rim at 30";

    ProceduralGeneratorLibrary turned;
    turned.generateArena_round(kUp, {1, 0, 0}, kC, 55, 20, 16, 3);
    EXPECT_TRUE(near(turned.points[2], {55, 30, 0})) << "point 0 on +x";
    ProceduralGeneratorLibrary tilted;
    // With up along +z the rim's 20 goes into z, and y stays at the centre's 10.
    tilted.generateArena_round({0, 0, 1}, {1, 0, 0}, kC, 55, 20, 16, 3);
    EXPECT_TRUE(near(tilted.points[2], {55, 10, 20})) << "heights along +z";
}

TEST_F(Arenas, RimsAndWallsOfRingsWithAHoleComeInTheirOrder) {
    // Point j of a ring of radius r, h above the centre (kUp, kF, kC), 4 segments, thickness 3.
    auto ring = [](float r, float h, int j) {
        const float a = j * 90.0f * 0.017453292f;
        return Vector3(std::sin(a) * r, 10 + h, std::cos(a) * r);
    };
    auto low = [](Vector3 v) { return v - Vector3(0, 3, 0); };
    auto flat = [](Vector3 v) { return Vector3(v.x, 0, v.z); };
    struct Case {
        const char* name;
        std::function<void(ProceduralGeneratorLibrary&)> gen;
        // With 4 segments, one band has 4 upper and 4 lower quads, so 8; the margin adds a second
        // band, so 16.
        size_t firstRim;   // quads of the upper and lower surfaces before the rims
        float rimRadius;   // the outer edge: the ring, or the margin around it
    } cases[] = {
        {"ring with hole", [](auto& l) { l.generateArena_roundWithHole(kUp, kF, kC, 8, 55, 20, 4, 3); }, 8, 55},
        {"ring with margin",
         [](auto& l) { l.generateArena_roundWithHoleWithMargin(kUp, kF, kC, 8, 55, 85, 20, 4, 3); }, 16, 85},
    };
    for (const Case& c : cases) {
        ProceduralGeneratorLibrary l;
        c.gen(l);
        // The 8 added to firstRim are the two rim quads of each of the 4 segments.
        ASSERT_EQ(l.points.size(), 4 * (c.firstRim + 8)) << c.name;
        ASSERT_EQ(l.colData.points.size(), 4u * 8u) << c.name;
        for (int j = 0; j < 4; ++j) {
            // Segment j runs from the previous ring point to point j, so segment 0 closes the ring
            // from point 3 to point 0.
            const int p = (j + 3) % 4;
            const Vector3 I[2] = {ring(8, 0, p), ring(8, 0, j)};
            const Vector3 O[2] = {ring(c.rimRadius, 20, p), ring(c.rimRadius, 20, j)};
            // Per segment the hole's rim (reversed, facing into the hole), then the outer rim.
            const Vector3 want[8] = {I[1], low(I[1]), low(I[0]), I[0], O[0], low(O[0]), low(O[1]), O[1]};
            // Each segment stores its two rim quads side by side. For the ring with a hole,
            // segment 1 starts at point 4 * (8 + 2) = 40.
            const size_t first = 4 * (c.firstRim + 2 * j);
            for (int k = 0; k < 8; ++k)
                EXPECT_TRUE(near(l.points[first + k], want[k]))
                    << c.name << ": segment " << j << ", rim point " << k << " is " << l.points[first + k].x << " "
                    << l.points[first + k].y << " " << l.points[first + k].z;
            // Walls: all four outer ones O[p] -> O[j] first, then the hole's I[j] -> I[p].
            const std::vector<Vector3>& w = l.colData.points;
            // Heights are dropped, so this checks only where a wall stands and which way it runs.
            EXPECT_TRUE(near(flat(w[4 * j]), flat(O[0])) && near(flat(w[4 * j + 1]), flat(O[1])))
                << c.name << ": outer wall " << j;
            // The four outer walls take 16 points, so hole walls start at index 16. They run from
            // j back to p, against the outer ones, as the hole's rim quad does.
            EXPECT_TRUE(near(flat(w[16 + 4 * j]), flat(I[1])) && near(flat(w[16 + 4 * j + 1]), flat(I[0])))
                << c.name << ": hole wall " << j;
        }
    }
}

TEST_F(Arenas, RoundedRimsWorkInWorldAxesAndStartBelowTheRing) {
    // An up and f other than the usual ones, and a height of 99, are passed on purpose: the point
    // looked for below must not move with them.
    lib.generateArena_roundWithRoundBand({0, 0, 1}, {1, 0, 0}, kC, 0, 55, 99, 32, 3, 10, 8, 0);
    // Eight profile points are joined by 7 lines on each of 32 segments, which makes 224; the
    // other 32 are the outer walls.
    EXPECT_EQ(host::DebugDraw::lineCount(), 224u + 32u) << "profile lines and wall lines";
    // The first band quad starts at A[p][0]; A[0][0] lies straight below ring point 0.
    bool found = false;
    // The point is 10 below the centre's height, which is the border radius given above. Had f
    // been followed, the 55 would lie along x instead of z.
    for (const Vector3& p : lib.points) found = found || near(p, {0, 0, 55});
    EXPECT_TRUE(found) << "A[0][0] = (0, 0, 55) whatever up and f say";
    ProceduralGeneratorLibrary hole;
    hole.generateArena_roundWithRoundBandAndHole(kUp, kF, kC, 35, 55, 0, 32, 3, 10, 8, 0);
    // The first 32 walls are the outer ones, so the loop starts at the first point of the hole
    // walls.
    for (size_t i = 32 * 4; i < hole.colData.points.size(); i += 4)
        EXPECT_NEAR(hole.colData.points[i].y, -3 + 10, 1e-3f) << "hole walls at height -3";
}

TEST_F(Arenas, StarTipsAndFanBladesSitOnTheirSegments) {
    lib.generateArena_star(kUp, kF, kC, 10, 40, 0, 4, 2);
    // Reversed triangle (T[j], S[p], S[j]) is stored S[j], S[p], T[j]: tip j at angle 90 j.
    const Vector3 tips[4] = {{0, 10, 40}, {40, 10, 0}, {0, 10, -40}, {-40, 10, 0}};
    // Four disc triangles come first and take 12 points; the tip is the third corner of each
    // triangle that follows, so tip 1 is point 17.
    for (int j = 0; j < 4; ++j) EXPECT_TRUE(near(lib.points[4 * 3 + j * 3 + 2], tips[j])) << "tip " << j;
    const float d = 10 * std::sqrt(0.5f);
    // Inner corners lie half a segment past the tips: 45 degrees at radius 10 gives about 7.07 in
    // both x and z.
    EXPECT_TRUE(near(lib.points[2], {d, 10, d})) << "inner corner 0 at 45 degrees";

    ProceduralGeneratorLibrary fan;
    fan.generateArena_fan(kUp, kF, kC, 10, 40, 0, 6, 2);
    // The blade quads of the upper surface follow the six disc triangles: segments 1, 3, 5.
    const Vector3 bladeEnds[3] = {{0, 10, 40}, {40 * 0.8660254f, 10, -20}, {-40 * 0.8660254f, 10, -20}};
    // The disc takes 6 * 3 = 18 points, and the second corner of each blade quad is its outer end.
    // Blades are 120 degrees apart, so blade 1 has z = 40 * cos 120 = -20.
    for (int b = 0; b < 3; ++b) EXPECT_TRUE(near(fan.points[18 + b * 4 + 1], bladeEnds[b])) << "blade " << b;

    struct Gap {
        int interval;
        // The counts fit three walls for a segment with an arm and one for a gap. Interval 2
        // alternates them, 3 + 9 = 12; interval 0 gives 6 * 3 = 18, arms throughout; interval 1
        // gives 6 * 1 = 6, gaps throughout.
        size_t walls;
    } gaps[] = {{2, 3 * 1 + 3 * 3}, {0, 18}, {1, 6}};
    for (const Gap& g : gaps) {
        ProceduralGeneratorLibrary l;
        l.generateArena_fan2(kUp, kF, kC, 10, 30, 0, 6, 2, g.interval);
        EXPECT_EQ(l.colData.points.size() / 4, g.walls) << "gapInterval " << g.interval;
    }
}

TEST_F(Arenas, RectAndTriangleHaveTheirCorners) {
    // The first size runs along f and the second across it, so 80 and 160 give z within 40 and x
    // within 80 of the centre.
    lib.generateArena_rect(kUp, kF, kC, 80, 160, 4);
    EXPECT_TRUE(near(lib.points[0], {80, 10, 40}));
    EXPECT_TRUE(near(lib.points[1], {80, 10, -40}));
    EXPECT_TRUE(near(lib.points[2], {-80, 10, -40}));
    EXPECT_TRUE(near(lib.points[3], {-80, 10, 40}));
    EXPECT_NEAR(boundsOf(lib.points).min().y, 6, 1e-4f);
    EXPECT_EQ(lib.colData.points.size(), 16u);
    EXPECT_TRUE(meshcheck::isClosed(lib.points, lib.ids));
    EXPECT_GT(meshcheck::signedVolume(lib.points, lib.ids), 0);
    ProceduralGeneratorLibrary turned;
    turned.generateArena_rect(kUp, {1, 0, 0}, kC, 80, 160, 4);
    // Turning f to +x swaps the extents: the 80 now lies along x, and the corner that was at +x
    // moves to -z.
    EXPECT_TRUE(near(turned.points[0], {40, 10, -80}));

    ProceduralGeneratorLibrary tri;
    tri.generateArena_triangle(kUp, kF, kC, 180, 4);
    // The apex points against f. The triangle is as deep as its base is wide, 180 each, so it is
    // not equilateral.
    EXPECT_TRUE(near(tri.points[0], {0, 10, -90}));
    EXPECT_TRUE(near(tri.points[1], {-90, 10, 90}));
    EXPECT_TRUE(near(tri.points[2], {90, 10, 90}));
    EXPECT_TRUE(meshcheck::isClosed(tri.points, tri.ids));
    EXPECT_GT(meshcheck::signedVolume(tri.points, tri.ids), 0);
    EXPECT_EQ(tri.colData.points.size(), 12u);
}

// Upward faces at height 0 of a grid arena (upper surfaces of floor cells): two triangles each.
size_t floorCells(const ProceduralGeneratorLibrary& l) {
    size_t n = 0;
    for (size_t t = 0; t < l.ids.size(); t += 3) {
        const Vector3 a = l.points[l.ids[t]], b = l.points[l.ids[t + 1]], c = l.points[l.ids[t + 2]];
        // The exact comparison with 0 leaves out ramp slopes, which have corners at height 2, and
        // undersides at -2. The sign of the cross product keeps only faces that look up.
        if (a.y == 0 && b.y == 0 && c.y == 0 && Vector3::cross(b - a, c - a).y > 0) ++n;
    }
    return n / 2;
}

TEST_F(Arenas, GridArenasDrawTheirHolesAndRamps) {
    struct Case {
        const char* name;
        bool jumps;
        std::deque<int> draws;
        // The grid has 20 x 20 cells, so one hole and the 2 x 2 block leave 400 - 5 = 395. Each
        // attempt draws two numbers: 40 draws are 20 holes, and the ramps add another 40.
        size_t floor, quads, draws_made;
    } cases[] = {
        // Every draw 0: a hole at (0, 0) and the fixed 2 x 2 block; sides: 80 outer, 2 + 8 inner.
        {"holes, every draw 0", false, {}, 395, 395 * 2 + 90, 40},
        // Every draw hits (2, 2): the fixed block is the only hole.
        {"holes, all on the fixed block", false, std::deque<int>(40, 2), 396, 396 * 2 + 88, 40},
        // Ramps: every attempt lands on (0, 0), which was a hole and becomes a ramp.
        // The ramp has a bottom like a floor cell, a slope, an upright face and two wedges.
        {"jumps, every draw 0", true, {}, 395, 395 + 396 + 2 + 88, 80},
    };
    for (const Case& c : cases) {
        ProceduralGeneratorLibrary l;
        ScriptedSource s;
        s.next = c.draws;
        l.random = &s;
        if (c.jumps)
            l.generateArena_quadraholesAndJumps(kUp, kF, kC);
        else
            l.generateArena_quadraholes(kUp, kF, kC);
        EXPECT_EQ(s.draws(), c.draws_made) << c.name;
        EXPECT_EQ(floorCells(l), c.floor) << c.name;
        // The two wedges of the one ramp are triangles with 3 points each. Taking off these 6
        // leaves a multiple of four to count as quads.
        size_t quadPoints = l.points.size() - (c.jumps ? 6 : 0);  // a ramp adds two triangles
        EXPECT_EQ(quadPoints / 4, c.quads) << c.name;
        const host::Bounds b = boundsOf(l.points);
        // The floor is expected at height 0 and not at the 10 of kC, so grid arenas do not follow
        // the centre's height.
        EXPECT_TRUE(near(b.min(), {-120, -2, -120})) << c.name;
        EXPECT_TRUE(near(b.max(), {120, c.jumps ? 2.0f : 0.0f, 120})) << c.name;
        EXPECT_TRUE(l.colData.points.empty()) << c.name << ": no walls";
    }
}

TEST_F(Arenas, RampsNeverTouchAndTheFixedBlockStaysOpen) {
    // Holes anywhere; ramp attempts at (5, 5), its neighbour (5, 6), (2, 2) and (9, 9).
    src.next = std::deque<int>(40, 15);
    // The 40 hole draws must be used up first; only then are these eight values read as four pairs
    // of ramp coordinates.
    for (int v : {5, 5, 5, 6, 2, 2, 9, 9}) src.next.push_back(v);
    src.rest = 15;  // further attempts hit the hole at (15, 15), next to nothing
    lib.generateArena_quadraholesAndJumps(kUp, kF, kC);
    // A ramp on cell (i, j) rises to 2 at grid points (i, j + 1) and (i + 1, j + 1).
    std::set<std::pair<int, int>> high, want;
    // Turns a world position back into a grid index: cells are 12 wide and start at -120, so x =
    // -60 is index 5. The set merges corners shared by several faces.
    for (const Vector3& p : lib.points)
        if (p.y == 2) high.insert({int(std::lround((p.x + 120) / 12)), int(std::lround((p.z + 120) / 12))});
    for (auto [i, j] : {std::pair{5, 5}, std::pair{9, 9}, std::pair{15, 15}}) {
        want.insert({i, j + 1});
        want.insert({i + 1, j + 1});
    }
    EXPECT_EQ(high, want) << "(5, 6) touched a ramp and (2, 2) is in the fixed block";
}

TEST_F(Arenas, ArenaMeshesStartEmptyAndLeaveTheWalls) {
    // A leftover quad that must not end up in the first mesh; its 4 points would make the count
    // below 22 instead of 18.
    lib.addQuad(Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(1, 1, 0), Vector3(1, 0, 0));
    auto tri = lib.CreateMeshArena_Triangle(kUp, kF, kC, 180, 4);
    auto rect = lib.CreateMeshArena_Rect(kUp, kF, kC, 80, 160, 4);
    ASSERT_TRUE(tri && rect);
    // Two triangles for top and bottom give 6 points, and three side quads give 12.
    EXPECT_EQ(tri->vertexCount(), 6 + 12);
    EXPECT_EQ(rect->vertexCount(), 24);
    EXPECT_EQ(rect->name(), "MeshArena_Rect");
    EXPECT_EQ(lib.colData.points.size(), (3 + 4) * 4u) << "walls of both stay";
    EXPECT_TRUE(lib.points.empty());

    struct Named {
        std::function<ProceduralGeneratorLibrary::MeshPtr(ProceduralGeneratorLibrary&)> make;
        const char* name;
    } names[] = {
        {[](auto& l) { return l.CreateMeshArena_Round(kUp, kF, kC, 55, 20, 16, 3); }, "MeshArena_Round"},
        {[](auto& l) { return l.CreateMeshArena_RoundWithHole(kUp, kF, kC, 8, 55, 20, 32, 3); },
         "MeshArena_RoundWithHole"},
        {[](auto& l) { return l.CreateMeshArena_RoundWithHoleWithMargin(kUp, kF, kC, 8, 55, 85, 20, 32, 3); },
         "MeshArena_RoundWithHoleWithMargin"},
        {[](auto& l) { return l.CreateMeshArena_RoundWithFlat(kUp, kF, kC, 28, 55, 4, 16, 3); },
         "MeshArena_RoundWithFlat"},
        {[](auto& l) { return l.CreateMeshArena_RoundWithRoundBand(kUp, kF, kC, 0, 55, 0, 32, 3, 10, 8, 0); },
         "MeshArena_RoundWithRoundBand"},
        {[](auto& l) { return l.CreateMeshArena_RoundWithRoundBandAndHole(kUp, kF, kC, 35, 55, 0, 32, 3, 10, 8, 0); },
         "MeshArena_RoundWithRoundBandAndHole"},
        {[](auto& l) { return l.CreateMeshArena_MultiRings(kUp, kF, kC, {20, 60}, {0, 5}, 8, 3); },
         "MeshArena_MultiRings"},
        {[](auto& l) { return l.CreateMeshArena_Star(kUp, kF, kC, 10, 40, 0, 5, 2); }, "MeshArena_Star"},
        {[](auto& l) { return l.CreateMeshArena_Fan(kUp, kF, kC, 10, 40, 0, 6, 2); }, "MeshArena_Fan"},
        {[](auto& l) { return l.CreateMeshArena_Fan2(kUp, kF, kC, 10, 30, 0, 6, 2, 2); }, "MeshArena_Fan2"},
        {[](auto& l) { return l.CreateMeshArena_Quadraholes(kUp, kF, kC); }, "ArenaMesh_Quadraholes"},
        {[](auto& l) { return l.CreateMeshArena_QuadraholesAndJumps(kUp, kF, kC); }, "MeshArena_QuadraholesAndJumps"},
    };
    // One library makes all the meshes in turn, so each call has to cope with the walls left by
    // earlier ones. The grid arenas draw from the fixture's source, which answers 0 every time.
    for (const Named& n : names) {
        auto mesh = n.make(lib);
        ASSERT_TRUE(mesh) << n.name;
        // Names are compared exactly, including the one that begins with ArenaMesh where the
        // others begin with MeshArena.
        EXPECT_EQ(mesh->name(), n.name);
        EXPECT_GT(mesh->vertexCount(), 0) << n.name;
        EXPECT_TRUE(mesh->hasNormals()) << n.name;
    }
}

TEST_F(Arenas, TestArenaBuildsEachOfItsSevenArenasWithWalls) {
    for (int k = 0; k < 7; ++k) {
        // The objects are looked up by name below, so those of the previous round must be gone or
        // find() could return them.
        for (host::SceneObject* o : world.allObjects(true)) world.destroyNow(o);
        host::World& w = world;
        ProceduralGeneratorLibrary l;
        ScriptedSource s;
        // Every draw in this round answers k, both the choice of the arena and any number drawn
        // while building it.
        s.rest = k;
        l.random = &s;
        l.CreateTestArena();
        host::SceneObject* arena = w.find("MyArena");
        host::SceneObject* walls = w.find("BandsObject");
        ASSERT_TRUE(arena && walls) << "arena " << k;
        EXPECT_EQ(arena->layer(), 8);
        EXPECT_EQ(walls->layer(), 9);
        EXPECT_EQ(walls->getComponent<host::MeshRenderer>(), nullptr) << "invisible walls";
        auto mesh = arena->getComponent<host::MeshFilter>()->sharedMesh();
        ASSERT_TRUE(mesh) << k;
        EXPECT_GT(mesh->vertexCount(), 0) << k;
        // No material was set on this library, so the arena is expected in plain green.
        EXPECT_EQ(arena->getComponent<host::MeshRenderer>()->material()->color(), host::Color::green()) << k;
        EXPECT_TRUE(l.points.empty() && l.colData.points.empty()) << "the library is left empty";
    }
    for (host::SceneObject* o : world.allObjects(true)) world.destroyNow(o);
    auto mat = host::Material::create();
    lib.setMaterial(mat);
    lib.CreateTestArena();
    // Once a material is set, the renderer must share that same object and not hold a copy of it.
    EXPECT_EQ(world.find("MyArena")->getComponent<host::MeshRenderer>()->sharedMaterial(), mat);
}

TEST_F(Arenas, BadSizesCountsAndSegmentsBuildNothing) {
    struct Case {
        const char* name;
        // Each case spoils one input of an otherwise usable call, so a refusal can be traced to
        // that input.
        std::function<void(ProceduralGeneratorLibrary&)> gen;
    } cases[] = {
        {"zero segments", [](auto& l) { l.generateArena_round(kUp, kF, kC, 55, 20, 0, 3); }},
        {"negative segments", [](auto& l) { l.generateArena_roundWithHole(kUp, kF, kC, 8, 55, 20, -4, 3); }},
        {"zero thickness", [](auto& l) { l.generateArena_roundWithFlat(kUp, kF, kC, 28, 55, 4, 16, 0); }},
        {"negative radius", [](auto& l) { l.generateArena_star(kUp, kF, kC, 10, -40, 0, 4, 2); }},
        {"zero margin", [](auto& l) { l.generateArena_roundWithHoleWithMargin(kUp, kF, kC, 8, 55, 0, 20, 32, 3); }},
        {"fewer heights than radii",
         [](auto& l) { l.generateArena_mutiRings(kUp, kF, kC, {20, 60, 120}, {0, 0}, 6, 3); }},
        {"no radius", [](auto& l) { l.generateArena_mutiRings(kUp, kF, kC, {}, {}, 6, 3); }},
        {"zero profile points",
         [](auto& l) { l.generateArena_roundWithRoundBand(kUp, kF, kC, 0, 55, 0, 32, 3, 10, 0, 0); }},
        {"negative border radius",
         [](auto& l) { l.generateArena_roundWithRoundBandAndHole(kUp, kF, kC, 35, 55, 0, 32, 3, -1, 8, 0); }},
        {"zero arm", [](auto& l) { l.generateArena_fan2(kUp, kF, kC, 10, 0, 0, 6, 2, 2); }},
        {"zero rect side", [](auto& l) { l.generateArena_rect(kUp, kF, kC, 0, 160, 4); }},
        {"negative triangle", [](auto& l) { l.generateArena_triangle(kUp, kF, kC, -180, 4); }},
        {"fan without disc", [](auto& l) { l.generateArena_fan(kUp, kF, kC, 0, 40, 0, 6, 2); }},
    };
    for (const Case& c : cases) {
        ProceduralGeneratorLibrary l;
        LogCapture log;
        c.gen(l);
        // Exactly one warning, and no points or walls: the sizes have to be checked before
        // anything is added, or a refused call would leave part of an arena behind.
        EXPECT_EQ(log.count(LogLevel::Warning), 1u) << c.name;
        EXPECT_TRUE(log.containsPart(LogLevel::Warning, "nothing built")) << c.name;
        EXPECT_TRUE(l.points.empty()) << c.name;
        EXPECT_TRUE(l.colData.points.empty()) << c.name;
    }
    LogCapture log;
    EXPECT_EQ(lib.CreateMeshArena_Round(kUp, kF, kC, 55, 20, -1, 3), nullptr) << "a refused arena has no mesh";
}

TEST_F(Arenas, AddVertexAndGetWithY) {
    // The return value is the index of the new vertex, counted from 0. Adding a vertex leaves
    // `ids` alone, so it belongs to no triangle until its index is added there.
    EXPECT_EQ(lib.addVertex({1, 2, 3}, {0.5f, 1}), 0);
    EXPECT_EQ(lib.addVertex({4, 5, 6}, {0, 0}), 1);
    EXPECT_TRUE(lib.ids.empty());
    EXPECT_EQ(lib.uvs[0], host::Vector2(0.5f, 1));
    EXPECT_EQ(ProceduralGeneratorLibrary::getWithY({1, 2, 3}, 9), Vector3(1, 9, 3));
}

}  // namespace
