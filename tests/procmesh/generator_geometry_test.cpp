/*
 * Pins the geometry that ProceduralGeneratorLibrary appends to its points, ids and uvs: polygons,
 * edge walls, beams, tubes and texture coordinates, along with its rotation and turn helpers. A
 * test fills a library, then reads those arrays back directly, so the expected values depend on
 * the order in which corners are stored. Facing is judged from the cross product of a triangle's
 * corners taken in index order. Refused input is checked by counting warnings in a LogCapture,
 * which has to be constructed before the call it observes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "MeshChecks.h"
#include "host/core/Log.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

using namespace procmesh;
using geom::dVec3;
using host::LogCapture;
using host::LogLevel;

namespace {

using Lib = ProceduralGeneratorLibrary;

// The tolerance applies to x, y and z separately, not to the distance between the two points.
void expectNear(Vector3 got, Vector3 want, float eps, const char* what) {
    EXPECT_NEAR(got.x, want.x, eps) << what;
    EXPECT_NEAR(got.y, want.y, eps) << what;
    EXPECT_NEAR(got.z, want.z, eps) << what;
}

// Reads the corners through ids, so the result shows the winding of the index list and not merely
// the point order. It is not normalized: its length is twice the triangle's area, which the area
// sum for polygons relies on. The caller must keep tri below ids.size() / 3, since nothing is
// checked here.
Vector3 faceNormal(const Lib& l, size_t tri) {
    const Vector3 &a = l.points[l.ids[tri * 3]], &b = l.points[l.ids[tri * 3 + 1]], &c = l.points[l.ids[tri * 3 + 2]];
    return Vector3::cross(b - a, c - a);
}

TEST(GeneratorGeometry, RotationFollowsTheRightHandRule) {
    struct Case {
        const char* name;
        Vector3 dir, point;
        float degrees;
        Vector3 want;
    } cases[] = {
        {"x about z by 90", {0, 0, 1}, {1, 0, 0}, 90, {0, 1, 0}},
        {"y about x by 90", {1, 0, 0}, {0, 1, 0}, 90, {0, 0, 1}},
        {"z about y by 90", {0, 1, 0}, {0, 0, 1}, 90, {1, 0, 0}},
        {"full turn", {0, 0, 1}, {0.3f, -2, 5}, 360, {0.3f, -2, 5}},
        {"point on the axis", {0, 1, 0}, {0, 4, 0}, 73, {0, 4, 0}},
        {"negative angle", {0, 0, 1}, {1, 0, 0}, -90, {0, -1, 0}},
    };
    for (const Case& c : cases)
        expectNear(Lib::RotatePointAroundVector(c.dir, c.point, c.degrees), c.want, 1e-5f, c.name);

    // Any unit axis agrees with Rodrigues' formula.
    Vector3 dir = Vector3(1, 2, -3).normalized(), p(0.5f, -1, 2);
    // The factor turns degrees into radians, because std::cos and std::sin take radians while the
    // library takes degrees; 40 becomes about 0.698.
    float t = 40 * 0.017453292f;
    // The formula holds for a unit axis, hence the normalized() above. Its last term restores the
    // part of p that lies along the axis, which the turn must not change.
    Vector3 want = p * std::cos(t) + Vector3::cross(dir, p) * std::sin(t) +
                   dir * (Vector3::dot(dir, p) * (1 - std::cos(t)));
    expectNear(Lib::RotatePointAroundVector(dir, p, 40), want, 1e-5f, "tilted axis");
}

TEST(GeneratorGeometry, RotationAboutAZeroAxisKeepsThePointAndWarns) {
    // Neither axis has a usable direction: one has length zero, the other a NaN component. The
    // result is compared exactly, since the point has to come back unchanged and not merely close.
    // The log is created per pass, so the count of 1 belongs to a single call.
    for (Vector3 dir : {Vector3(0, 0, 0), Vector3(std::nanf(""), 0, 1)}) {
        LogCapture log;
        EXPECT_EQ(Lib::RotatePointAroundVector(dir, Vector3(1, 2, 3), 45), Vector3(1, 2, 3));
        EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    }
}

// The six numbers read as three 2D points A, B and C, and the results match the 2D cross product
// of B to A with B to C. For (0,0), (1,0), (1,1) that is (-1,0) x (0,1) = -1; walking the same
// corner backwards gives 1, and a straight line gives 0.
TEST(GeneratorGeometry, CrossProductLengthIsTheTurnAtB) {
    EXPECT_FLOAT_EQ(Lib::CrossProductLength(0, 0, 1, 0, 1, 1), -1);
    EXPECT_FLOAT_EQ(Lib::CrossProductLength(1, 1, 1, 0, 0, 0), 1);
    EXPECT_FLOAT_EQ(Lib::CrossProductLength(0, 0, 1, 0, 2, 0), 0);
}

// A polygon counts as convex when its turns do not mix signs, so both walking directions pass. The
// L fails at its inner corner (1, 1), and the bow tie because two of its turns go one way and two
// the other. Zero turns, as in the collinear case, do not break convexity, and y plays no part.
TEST(GeneratorGeometry, ConvexityOfPolygonsInXZ) {
    struct Case {
        const char* name;
        std::vector<Vector3> poly;
        bool convex;
    } cases[] = {
        {"square", {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, true},
        {"square reversed", {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}, true},
        {"L hexagon", {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}}, false},
        {"collinear", {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, true},
        {"height ignored", {{0, 5, 0}, {1, -3, 0}, {1, 9, 1}, {0, 0, 1}}, true},
        {"empty", {}, true},
        {"bow tie", {{0, 0, 0}, {1, 0, 1}, {1, 0, 0}, {0, 0, 1}}, false},
    };
    Lib lib;
    for (const Case& c : cases) EXPECT_EQ(lib.isPolyYConvex(c.poly), c.convex) << c.name;
}

TEST(GeneratorGeometry, FilledPolygonsCoverTheirAreaAndFaceByTheFlag) {
    const std::vector<Vector2> square = {{0, 0}, {2, 0}, {2, 1}, {0, 1}};
    for (bool swap : {false, true}) {
        Lib lib;
        lib.addPolyZ(square, 3, swap);
        ASSERT_EQ(lib.ids.size(), 6u) << swap;
        // Summing the triangle areas catches gaps and overlaps that the index count would miss: a
        // 2 by 1 outline has to give exactly 2.
        float area = 0;
        for (size_t t = 0; t < 2; ++t) {
            Vector3 n = faceNormal(lib, t);
            area += n.magnitude() * 0.5f;
            EXPECT_GT(swap ? -n.z : n.z, 0) << "facing, swap " << swap;
        }
        EXPECT_FLOAT_EQ(area, 2);
        for (const Vector3& p : lib.points) EXPECT_EQ(p.z, 3);
        // With the flag set, a triangle is stored back to front, so the first outline point moves
        // from index 0 to index 2.
        EXPECT_EQ(lib.points[swap ? 2 : 0], Vector3(0, 0, 3)) << "fan starts at the first point";
    }

    Lib lib;
    // The corners lie at y = 7 while the call passes 2, so the last check on this floor shows that
    // the height argument replaces the corners' own y.
    const std::vector<Vector3> floor = {{0, 7, 0}, {0, 7, 1}, {1, 7, 1}, {1, 7, 0}};
    lib.addPolyY(floor, 2, false);
    ASSERT_EQ(lib.ids.size(), 6u);
    for (size_t t = 0; t < 2; ++t) EXPECT_GT(faceNormal(lib, t).y, 0) << "clockwise seen from above faces up";
    for (const Vector3& p : lib.points) EXPECT_EQ(p.y, 2);

    // The square gives two triangles and the three-point outline one, so the list makes 3 * 3 = 9
    // indices.
    Lib list;
    list.addPolyListZ({square, {{5, 5}, {6, 5}, {6, 6}}}, 0, false);
    EXPECT_EQ(list.ids.size(), 9u);
}

TEST(GeneratorGeometry, PolygonsOfFewerThanThreePointsAddNothing) {
    const std::vector<Vector2> two = {{0, 0}, {1, 0}};
    const std::vector<Vector3> one = {{0, 0, 0}};
    Lib lib;
    // One log spans all four calls, single polygons and the list form alike, so the expected total
    // is one warning per call.
    LogCapture log;
    lib.addPolyZ(two, 0, false);
    lib.addPolyY(one, 0, false);
    lib.addPolyZ_OnlyEdges(two, 0, 1, false);
    lib.addPolyListZ_OnlyEdges({{}}, 0, 1, false);
    EXPECT_TRUE(lib.points.empty());
    EXPECT_TRUE(lib.ids.empty());
    EXPECT_EQ(log.count(LogLevel::Warning), 4u);
}

TEST(GeneratorGeometry, EdgeWallsRunTheTextureAlongTheOutline) {
    const std::vector<Vector2> square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    Lib lib;
    lib.addPolyZ_OnlyEdges(square, -1, 2, false);
    // Four sides with four points of their own make 16. Neighbouring walls share no points, since
    // the u at a common corner is stored once for the wall that ends there and once for the wall
    // that starts.
    ASSERT_EQ(lib.points.size(), 16u);
    // Walls continue where the previous one stopped: a side of length 1 moves u on by 0.15, so the
    // four sides end at 0.6 instead of returning to 0.
    const float u[] = {0, 0.15f, 0.3f, 0.45f, 0.6f};
    for (int q = 0; q < 4; ++q) {
        EXPECT_FLOAT_EQ(lib.uvs[q * 4].x, u[q]) << q;
        EXPECT_FLOAT_EQ(lib.uvs[q * 4 + 1].x, u[q + 1]) << q;
        EXPECT_EQ(lib.uvs[q * 4].y, 0);
        EXPECT_EQ(lib.uvs[q * 4 + 3].y, 1);
        EXPECT_EQ(lib.points[q * 4].z, -1);
        EXPECT_EQ(lib.points[q * 4 + 2].z, 2);
    }
    // This outline order gives walls facing out of the polygon; the flag turns them in.
    EXPECT_TRUE(meshcheck::facesPointAwayFrom(lib.points, lib.ids, Vector3(0.5f, 0.5f, 0.5f)));
    Lib swapped;
    swapped.addPolyListZ_OnlyEdges({square}, -1, 2, true);
    ASSERT_EQ(swapped.ids.size(), lib.ids.size());
    // Both libraries build the walls in the same order, so triangle t is the same piece of wall in
    // each and a negative dot product means it was turned round.
    for (size_t t = 0; t < 8; ++t) EXPECT_LT(Vector3::dot(faceNormal(swapped, t), faceNormal(lib, t)), 0) << t;
}

TEST(GeneratorGeometry, BeamsOfThreeFourAndEightSides) {
    struct Case {
        const char* name;
        int corners;
        // For n corners the sides take 4n points and 2n triangles. The two caps are fans of n - 2
        // triangles, each with three points of its own. Seven corners give 28 + 10 * 3 = 58 points
        // and 14 + 10 = 24 triangles.
        size_t points, triangles;
    } cases[] = {
        {"three", 3, 12 + 2 * 3, 6 + 2},
        {"four", 4, 16 + 4 * 3, 8 + 4},
        {"eight", 8, 32 + 12 * 3, 16 + 12},
        {"seven, uneven steps", 7, 28 + 10 * 3, 14 + 10},
    };
    const float r = 0.25f;
    // The beam runs along z at x = 1, y = 2, so the distance from its axis is the hypot of x - 1
    // and y - 2, and its middle is (1, 2, 4).
    const dVec3 a(1, 2, 3), b(1, 2, 5);
    for (const Case& c : cases) {
        Lib lib;
        lib.addBeamFromTo(a, b, c.corners, r, true);
        EXPECT_EQ(lib.points.size(), c.points) << c.name;
        EXPECT_EQ(lib.uvs.size(), c.points) << c.name;
        EXPECT_EQ(lib.ids.size(), c.triangles * 3) << c.name;
        for (const Vector3& p : lib.points) {
            float fromAxis = std::hypot(p.x - 1, p.y - 2);
            EXPECT_NEAR(fromAxis, r, 1e-5f) << c.name;
            EXPECT_TRUE(p.z == 3 || p.z == 5) << c.name;
        }
        EXPECT_TRUE(meshcheck::isClosed(lib.points, lib.ids)) << c.name;
        EXPECT_TRUE(meshcheck::facesPointAwayFrom(lib.points, lib.ids, Vector3(1, 2, 4))) << c.name;
        EXPECT_GT(meshcheck::signedVolume(lib.points, lib.ids), 0) << c.name;
        // v spans the length, u steps by a side's share of the perimeter from one step on.
        float step = r * 6.2831855f / c.corners;
        // The share is taken from the circle through the corners, not from the straight side.
        // Eight corners at radius 0.25 give a step of about 0.196, so the first side runs from u
        // 0.196 to 0.393 instead of starting at 0.
        EXPECT_FLOAT_EQ(lib.uvs[0].x, step) << c.name;
        EXPECT_FLOAT_EQ(lib.uvs[1].y, 2) << c.name;
        EXPECT_FLOAT_EQ(lib.uvs[2].x, 2 * step) << c.name;
    }
}

TEST(GeneratorGeometry, BeamCornerPlacementAndSmallCounts) {
    Lib lib;
    lib.addBeamFromTo(dVec3(0, 0, 0), dVec3(0, 0, 1), 4, 0.05f, true);
    EXPECT_EQ(lib.points.size(), 16u + 12u);
    // Perpendicular of +z is +x, the side axis +z x +x = +y: the first corner halfway between them.
    expectNear(lib.points[0], Vector3(0.05f * std::sqrt(0.5f), 0.05f * std::sqrt(0.5f), 0), 1e-6f, "first corner");

    // Two corners still span two quads, back to back, but a cap of n - 2 triangles has none to
    // add. Below two corners the call is refused with a warning.
    Lib two;
    two.addBeamFromTo(dVec3(0, 0, 0), dVec3(0, 1, 0), 2, 0.1f, true);
    EXPECT_EQ(two.points.size(), 8u) << "two side quads, no caps";

    for (int corners : {0, 1, -3}) {
        Lib none;
        LogCapture log;
        none.addBeamFromTo(dVec3(0, 0, 0), dVec3(0, 1, 0), corners, 0.1f, true);
        EXPECT_TRUE(none.points.empty()) << corners;
        EXPECT_EQ(log.count(LogLevel::Warning), 1u) << corners;
    }
    // Coinciding ends leave the beam without a direction, so it is refused although the corner
    // count is valid.
    Lib flat;
    LogCapture log;
    flat.addBeamFromTo(dVec3(2, 2, 2), dVec3(2, 2, 2), 6, 0.1f, true);
    EXPECT_TRUE(flat.points.empty());
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(GeneratorGeometry, SquareTubesHaveOpenEndsAndOutwardSides) {
    Lib lib;
    lib.addFourQuadTube(Vector3(0, 0, 0), Vector3(0, 0, 2), 0.1f);
    ASSERT_EQ(lib.points.size(), 16u);
    EXPECT_EQ(lib.ids.size(), 24u);
    for (const Vector3& p : lib.points) {
        // The last argument is the full width of the tube, so the sides lie at half of it: 0.1
        // gives 0.05. For beams the corresponding argument is the distance from the axis to a
        // corner.
        EXPECT_NEAR(std::fabs(p.x), 0.05f, 1e-7f);
        EXPECT_NEAR(std::fabs(p.y), 0.05f, 1e-7f);
        EXPECT_TRUE(p.z == 0 || p.z == 2);
    }
    for (size_t q = 0; q < 4; ++q) {
        // Points 0 and 2 are opposite corners of the quad, so their midpoint is its centre. The
        // tube runs along the z axis, so dropping z leaves the outward direction of that side.
        const Vector3 centre = (lib.points[q * 4] + lib.points[q * 4 + 2]) * 0.5f;
        EXPECT_GT(Vector3::dot(faceNormal(lib, q * 2), Vector3(centre.x, centre.y, 0)), 0) << "side " << q;
    }
    EXPECT_FALSE(meshcheck::isClosed(lib.points, lib.ids));

    LogCapture log;
    // Reuses the filled library on purpose: the refused tube must leave the 16 existing points as
    // they were.
    lib.addFourQuadTube(Vector3(1, 1, 1), Vector3(1, 1, 1), 0.1f);
    EXPECT_EQ(lib.points.size(), 16u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(GeneratorGeometry, PlanarMappingOnKnownFaces) {
    struct Case {
        const char* name;
        Vector3 a, b, c, d;
        Vector3 extra;  // one more point in the range
        bool mapped;
        // Gives the coordinate expected for a point. It is null where no mapping is expected, so
        // it may be called only when mapped is true.
        Vector2 (*uvOf)(Vector3);
    } cases[] = {
        {"floor facing up: (x, z)", {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0.3f, 0, 0.7f}, true,
         [](Vector3 p) { return Vector2(p.x, p.z); }},
        {"wall facing +z: (y, x)", {0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0.5f, 0.5f, 0}, true,
         [](Vector3 p) { return Vector2(p.y, p.x); }},
        {"just under 0.1 in front still maps", {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0.5f, 0.099f, 0.5f}, true,
         [](Vector3 p) { return Vector2(p.x, p.z); }},
        {"far behind still maps", {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0.5f, -30, 0.5f}, true,
         [](Vector3 p) { return Vector2(p.x, p.z); }},
        {"0.11 in front stops", {0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0.5f, 0.11f, 0.5f}, false, nullptr},
    };
    for (const Case& c : cases) {
        Lib lib;
        // Shifts the tested face to index 4, so a mapping that ignored the start of its range
        // would overwrite these four coordinates.
        lib.addQuad(Vector3(9, 9, 9), Vector3(9, 8, 9), Vector3(8, 8, 9), Vector3(8, 9, 9));  // outside the range
        lib.addQuad(c.a, c.b, c.c, c.d);
        lib.points.push_back(c.extra);
        // A coordinate that none of the expected mappings gives, so an extra point that was passed
        // over cannot look mapped.
        lib.uvs.push_back(Vector2(-7, -7));
        const auto before = lib.uvs;
        // The end is exclusive: 4 to 9 covers the quad and the extra point. Distance matters on
        // the front side only, where 0.11 stops the mapping while 30 behind is accepted. When it
        // stops, all five coordinates stay as they were, including those of the quad itself.
        lib.calcPlaneTexCoords(4, 9, 1, 1);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(lib.uvs[i], before[i]) << c.name;
        for (int i = 4; i < 9; ++i) {
            if (c.mapped) {
                Vector2 want = c.uvOf(lib.points[i]);
                EXPECT_NEAR(lib.uvs[i].x, want.x, 1e-6f) << c.name << " point " << i;
                EXPECT_NEAR(lib.uvs[i].y, want.y, 1e-6f) << c.name << " point " << i;
            } else {
                EXPECT_EQ(lib.uvs[i], before[i]) << c.name;
            }
        }
    }

    // Too few points for a plane: the zero plane counts as a wall, u = y and v = 0.
    Lib few;
    few.addTriangle(Vector3(0, 1, 0), Vector3(0, 2, 3), Vector3(4, 3, 0));
    few.calcPlaneTexCoords(0, 2, 1, 1);
    EXPECT_EQ(few.uvs[0], Vector2(1, 0));
    EXPECT_EQ(few.uvs[1], Vector2(2, 0));
    EXPECT_EQ(few.uvs[2], Vector2(1, 1)) << "outside the range";

    LogCapture log;
    // The range ends at 4 but there are three points, so the call warns and point 1 keeps the (2,
    // 0) from the mapping before.
    few.calcPlaneTexCoords(1, 4, 1, 1);
    EXPECT_EQ(few.uvs[1], Vector2(2, 0));
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(GeneratorGeometry, AxisTextureCoordinatesBySubmeshAndForAll) {
    Lib lib;
    lib.curSubmesh = 0;
    lib.addQuad(Vector3(1, 2, 3), Vector3(4, 5, 6), Vector3(7, 8, 9), Vector3(1, 1, 1));
    lib.curSubmesh = 1;
    lib.addQuad(Vector3(-1, -2, -3), Vector3(2, 0, 4), Vector3(0, 6, 8), Vector3(10, 0, 0));

    // The scale multiplies the position: point 4 has x = -1 and z = -3, which at 0.5 gives (-0.5,
    // -1.5).
    lib.calcSubmeshTexCoordsXZ(1, 0.5f);
    EXPECT_EQ(lib.uvs[4], Vector2(-0.5f, -1.5f));
    EXPECT_EQ(lib.uvs[6], Vector2(0, 4));
    EXPECT_EQ(lib.uvs[0], Vector2(0, 0)) << "submesh 0 untouched";

    lib.calcSubmeshTexCoordsXY(0, 2);
    EXPECT_EQ(lib.uvs[1], Vector2(8, 10));
    EXPECT_EQ(lib.uvs[7], Vector2(5, 0)) << "submesh 1 keeps its XZ mapping";

    lib.calcAllTexCoordsXY(1);
    for (size_t i = 0; i < lib.points.size(); ++i) EXPECT_EQ(lib.uvs[i], Vector2(lib.points[i].x, lib.points[i].y));

    LogCapture log;
    const auto before = lib.uvs;
    // Three different causes with one warning each: list 2 does not exist, -1 is no list at all,
    // and index 99 lies beyond the eight points. The first two change nothing, while the third
    // skips the bad entry alone.
    lib.calcSubmeshTexCoordsXZ(2, 1);
    lib.calcSubmeshTexCoordsXY(-1, 1);
    lib.mats[0].push_back(99);
    lib.calcSubmeshTexCoordsXZ(0, 1);
    EXPECT_EQ(log.count(LogLevel::Warning), 3u);
    EXPECT_EQ(lib.uvs[2], Vector2(7, 9)) << "valid indices of a list with a bad one still mapped";
    EXPECT_EQ(lib.uvs[5], before[5]);
}

TEST(GeneratorGeometry, MirroredQuadsAndTranslation) {
    Lib lib;
    const Vector3 a(0, 0, 0), b(0, 1, 0), c(1, 1, 0), d(1, 0, 0);
    lib.addQuadUVMirrorY(a, b, c, d);
    lib.addQuadUVMirrorY(true, a, b, c, d);
    EXPECT_EQ(lib.ids, (std::vector<int32_t>{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(lib.points, (std::vector<Vector3>{a, b, c, d, d, c, b, a}));
    // The coordinates follow the slot, not the corner: both calls expect the same four values
    // although the second stores its points reversed. So a gets (0, 1) in the first quad and (1,
    // 1) in the second.
    const std::vector<Vector2> mirrored = {{0, 1}, {0, 0}, {1, 0}, {1, 1}};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(lib.uvs[i], mirrored[i % 4]) << i;
    lib.addQuadUVMirrorY(false, a, b, c, d);
    EXPECT_EQ(lib.points[8], a);

    lib.colData.addQuad(a, b, c, d);
    // Moves the twelve points present at this moment and keeps no offset for later ones. Point 11
    // is corner d of the third quad, (1, 0, 0) moved to (2, 2, 3).
    lib.translate(Vector3(1, 2, 3));
    lib.addQuad(a, b, c, d);
    EXPECT_EQ(lib.points[0], Vector3(1, 2, 3));
    EXPECT_EQ(lib.points[11], Vector3(2, 2, 3));
    EXPECT_EQ(lib.points[12], a) << "added after the move";
    EXPECT_EQ(lib.colData.points[0], a) << "collision walls stay";
}

}  // namespace
