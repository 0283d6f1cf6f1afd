/*
 * Pins MeshData, the builder that collects points, uvs and indices and turns them into a mesh. An
 * added triangle goes into ids and, when curSubmesh is not negative, also into that submesh's list
 * in mats. generateVelderMesh then builds from these and resets the builder if it succeeds. The
 * tests compare the raw arrays where storage order matters, and use normals and volume where only
 * the shape does.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MeshChecks.h"
#include "host/core/Log.h"
#include "procmesh/MeshData.h"

using namespace procmesh;
using host::LogCapture;
using host::LogLevel;

namespace {

using Ids = std::vector<int32_t>;
using Uvs = std::vector<Vector2>;

// A unit square in z = 0. Normals are taken as (B - A) x (C - A), which is (0, 0, -1) for this
// order, so the plain quad faces -z and a reversed one +z.
const Vector3 A(0, 0, 0), B(0, 1, 0), C(1, 1, 0), D(1, 0, 0);
// Eight different values, so a coordinate that lands on the wrong corner, or has u and v
// exchanged, cannot go unnoticed.
const Vector2 TA(0.1f, 0.2f), TB(0.3f, 0.4f), TC(0.5f, 0.6f), TD(0.7f, 0.8f);

TEST(MeshData, QuadFormsAppendIndicesPointsAndCoordinates) {
    MeshData m;
    m.addQuad(A, B, C, D);
    EXPECT_EQ(m.ids, (Ids{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(m.uvs, (Uvs{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    // The two numbers are the far ends of u and v. The indices start at 4 because the first quad
    // already holds points 0 to 3.
    m.addQuad(A, B, C, D, 2.0f, 3.0f);
    EXPECT_EQ(m.ids, (Ids{0, 1, 2, 2, 3, 0, 4, 5, 6, 6, 7, 4}));
    EXPECT_EQ(Uvs(m.uvs.begin() + 4, m.uvs.end()), (Uvs{{0, 0}, {0, 3}, {2, 3}, {2, 0}}));
    // No submesh was chosen, so the triangles are in ids alone and no list was created.
    EXPECT_TRUE(m.mats.empty());

    MeshData inv;
    // This form reverses the points but not the default coordinates: slot 0 keeps (0, 0) although
    // it now holds D. The forms with explicit coordinates, tested next, reverse both together.
    inv.addQuadInv(A, B, C, D);
    EXPECT_EQ(inv.points, (std::vector<Vector3>{D, C, B, A}));
    EXPECT_EQ(inv.ids, (Ids{0, 1, 2, 2, 3, 0}));
    EXPECT_EQ(inv.uvs, (Uvs{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
}

TEST(MeshData, ReversingFormsKeepEachCoordinateWithItsCorner) {
    // Each form gets the same corners and coordinates; reversed or not, a corner keeps its coordinate.
    struct Case {
        const char* name;
        void (*add)(MeshData&);
        bool reversed;
    } cases[] = {
        {"explicit", [](MeshData& m) { m.addQuad(A, B, C, D, TA, TB, TC, TD); }, false},
        {"Inv explicit", [](MeshData& m) { m.addQuadInv(A, B, C, D, TA, TB, TC, TD); }, true},
        {"bool off", [](MeshData& m) { m.addQuad(false, A, B, C, D, TA, TB, TC, TD); }, false},
        {"bool on", [](MeshData& m) { m.addQuad(true, A, B, C, D, TA, TB, TC, TD); }, true},
    };
    const Vector3 corners[] = {A, B, C, D};
    const Vector2 coords[] = {TA, TB, TC, TD};
    for (const Case& c : cases) {
        MeshData m;
        c.add(m);
        ASSERT_EQ(m.points.size(), 4u) << c.name;
        for (int i = 0; i < 4; ++i) {
            // Reversal maps slot i to corner 3 - i, so slot 0 holds D and slot 3 holds A.
            int src = c.reversed ? 3 - i : i;
            EXPECT_EQ(m.points[i], corners[src]) << c.name;
            EXPECT_EQ(m.uvs[i], coords[src]) << c.name;
        }
        // Facing: the quad lies in z = 0; A, B, C, D is clockwise seen from -z.
        Vector3 n = Vector3::cross(m.points[1] - m.points[0], m.points[2] - m.points[0]);
        EXPECT_EQ(n.z < 0, !c.reversed) << c.name;
    }
}

TEST(MeshData, SubmeshListsGrowOnDemand) {
    MeshData m;
    // Choosing submesh 2 first forces lists 0 and 1 into existence as empty ones, so that a list's
    // position stays equal to its submesh number. addTri takes indices alone and adds no points.
    m.curSubmesh = 2;
    m.addTri(0, 1, 2);
    ASSERT_EQ(m.mats.size(), 3u);
    EXPECT_TRUE(m.mats[0].empty());
    EXPECT_TRUE(m.mats[1].empty());
    EXPECT_EQ(m.mats[2], (Ids{0, 1, 2}));
    EXPECT_EQ(m.ids, (Ids{0, 1, 2}));
    m.curSubmesh = -7;  // no list to put it in: only the whole-mesh list takes it
    m.addTri(3, 4, 5);
    EXPECT_EQ(m.mats.size(), 3u);
    EXPECT_EQ(m.ids.size(), 6u);
}

TEST(MeshData, DegenerateTrianglesAreSkippedWithTheirPointsLogged) {
    MeshData m;
    LogCapture log;
    // An edge of 0.03 is too short and one of 0.04 is accepted, so the limit lies between them.
    // The message prints one decimal, which is why 0.03 shows up as 0.0.
    m.addTriangle({0, 0, 0}, {0.03f, 0, 0}, {0, 1, 0});
    EXPECT_TRUE(m.points.empty());
    EXPECT_TRUE(
        log.contains(LogLevel::Warning,
                     "ProcGenLib::addTriangle: degenerate triangle! Points (0.0, 0.0, 0.0), (0.0, 0.0, 0.0), "
                     "(0.0, 1.0, 0.0)! Skipping..."));
    m.addTriangle({0, 0, 0}, {0.04f, 0, 0}, {0, 1, 0});
    EXPECT_EQ(m.points.size(), 3u);
    EXPECT_EQ(m.uvs, (Uvs{{0, 0}, {0, 1}, {1, 1}}));
    // The Inv form stores the last corner first, so point 3 is (0, 1, 0), the third argument.
    m.addTriangleInv({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    EXPECT_EQ(m.points[3], Vector3(0, 1, 0));
    m.addTriangle({std::nanf(""), 0, 0}, {1, 0, 0}, {0, 1, 0});  // NaN lengths compare false: added
    EXPECT_EQ(m.points.size(), 9u);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(MeshData, BuildCapsAt65000PointsAndEmptiesTheBuilderOnSuccess) {
    MeshData m;
    // Exactly at the limit, which must still build; 65001 below is the first count that fails.
    m.points.assign(65000, Vector3(1, 2, 3));
    m.uvs.assign(65000, Vector2());
    m.addTri(0, 1, 2);
    m.curSubmesh = 1;
    m.addTri(0, 1, 2);
    auto mesh = m.generateVelderMesh("ok");
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->name(), "ok");
    EXPECT_EQ(mesh->vertexCount(), 65000);
    EXPECT_EQ(mesh->subMeshCount(), 2);  // the triangle added at -1 is in no submesh
    EXPECT_EQ(mesh->indexCount(), 3);
    EXPECT_TRUE(m.points.empty() && m.uvs.empty() && m.ids.empty() && m.mats.empty());
    // A successful build also deselects the submesh, so a caller has to choose one again before
    // filling the next mesh.
    EXPECT_EQ(m.curSubmesh, -1);

    m.points.assign(65001, Vector3());
    m.curSubmesh = 4;
    LogCapture log;
    EXPECT_EQ(m.generateVelderMesh("big"), nullptr);
    EXPECT_TRUE(log.contains(LogLevel::Error, "TOO MANY VERTICES. MAXIMUM IS 65000. THERE ARE 65001"));
    EXPECT_EQ(m.points.size(), 65001u);
    // The failed build leaves both the points and the chosen submesh alone.
    EXPECT_EQ(m.curSubmesh, 4);

    // clearMeshData drops the data but keeps the submesh, unlike a successful build, which resets
    // it to -1.
    m.clearMeshData();
    EXPECT_TRUE(m.points.empty());
    EXPECT_EQ(m.curSubmesh, 4);
}

TEST(MeshData, BoxIsClosedOutwardAndHasTheVolumeOfItsSizes) {
    MeshData m;
    // The numbers are the x and z of the corner, the sizes along x and z, and then the height. Six
    // faces with four points of their own give 24 points and 36 indices.
    m.addRect3D(0, 0, 1, 1, 2);
    ASSERT_EQ(m.points.size(), 24u);
    EXPECT_EQ(m.ids.size(), 36u);
    EXPECT_EQ(std::vector<Vector3>(m.points.begin(), m.points.begin() + 4),
              (std::vector<Vector3>{{0, 2, 0}, {1, 2, 0}, {1, 0, 0}, {0, 0, 0}}));
    EXPECT_TRUE(meshcheck::isClosed(m.points, m.ids));
    EXPECT_TRUE(meshcheck::facesPointAwayFrom(m.points, m.ids, {0.5f, 1, 0.5f}));
    EXPECT_NEAR(meshcheck::signedVolume(m.points, m.ids), 2.0, 1e-6);

    MeshData off;
    off.addRect3D(3, -2, 0.5f, 4, 1.5f);
    // The volume is 0.5 * 4 * 1.5 = 3 wherever the box stands, so the offset to (3, -2) must not
    // show in the result.
    EXPECT_NEAR(meshcheck::signedVolume(off.points, off.ids), 3.0, 1e-5);

    // Mirroring keeps the corner order, so the faces turn inward.
    off.swapYZ();
    EXPECT_TRUE(meshcheck::isClosed(off.points, off.ids));
    EXPECT_NEAR(meshcheck::signedVolume(off.points, off.ids), -3.0, 1e-5);
}

TEST(MeshData, PlanesAndWallsFaceTheStatedSides) {
    // Takes the first three points of a quad directly, not through ids. It finds a quad at four
    // times its number, which works because the calls below add nothing but quads of four points.
    auto normalOf = [](const MeshData& m, size_t quad) {
        const auto& p = m.points;
        size_t n = quad * 4;
        return Vector3::cross(p[n + 1] - p[n], p[n + 2] - p[n]).normalized();
    };
    MeshData m;
    m.addQuadPlaneY(0, 0, 2, 3, 1);
    EXPECT_EQ(normalOf(m, 0), Vector3(0, 1, 0));
    m.addQuadYHeight(0, 0, 0, 4, 2);  // walking +z: the right-hand side is +x
    EXPECT_EQ(normalOf(m, 1), Vector3(1, 0, 0));
    // Adds two quads, so one call fills numbers 2 and 3: the same wall once for each side.
    m.addQuadYHeight_twoSided(0, 0, 4, 0, 2);  // walking +x: right is -z, then the back
    EXPECT_EQ(normalOf(m, 2), Vector3(0, 0, -1));
    EXPECT_EQ(normalOf(m, 3), Vector3(0, 0, 1));
}

// Makes swapIndices callable from the test by redeclaring it in a struct, where members are public
// by default.
struct Swapper : MeshData {
    using MeshData::swapIndices;
};

TEST(MeshData, SwapIndicesReversesTriplesButNotSubmeshes) {
    Swapper m;
    m.curSubmesh = 0;
    m.addQuad(0, 1, 2, 3);
    // Exchanges the first and third index of each triple, so 0, 1, 2 becomes 2, 1, 0. The lists in
    // mats keep the old winding, so the two no longer agree after this call.
    m.swapIndices();
    EXPECT_EQ(m.ids, (Ids{2, 1, 0, 0, 3, 2}));
    EXPECT_EQ(m.mats[0], (Ids{0, 1, 2, 2, 3, 0}));
}

TEST(MeshData, BuiltNormalsShareAcrossThirtyDegreesAndSplitAtNinety) {
    for (float fold : {30.0f, 90.0f}) {
        MeshData m;
        float r = fold * 0.017453292f;
        // Both triangles hold the shared edge (0,0,0)-(0,0,1) as their own corners.
        m.addTriangle({0, 0, 0}, {0, 0, 1}, {1, 0, 0});
        // Walks the shared edge the opposite way, so that both triangles face up when the fold is
        // 0 and their normals differ by exactly the fold angle. This is also why point 0 pairs
        // with 4 and point 1 with 3 in the comparison below.
        m.addTriangle({0, 0, 1}, {0, 0, 0}, {-std::cos(r), std::sin(r), 0});
        auto mesh = m.generateVelderMesh("fold");
        ASSERT_NE(mesh, nullptr);
        const auto& n = mesh->normals();
        bool shared = Vector3::approximately(n[0], n[4], 1e-6f) && Vector3::approximately(n[1], n[3], 1e-6f);
        // The 60 only separates the two tested folds and is not a limit measured here: 30 has to
        // share its normals and 90 has to split them.
        EXPECT_EQ(shared, fold < 60.0f) << fold;
        EXPECT_NEAR(n[0].magnitude(), 1.0f, 1e-5f);
        // Sharing a normal does not merge points, so six coordinates remain for the six corners.
        EXPECT_EQ(mesh->uv(0).size(), 6u);
    }
}

}  // namespace
