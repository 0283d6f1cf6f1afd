/*
 * Builds small meshes by hand and runs three mesh tools on them: one that collapses edges along
 * the seam between submeshes, one that drops small pieces and triangles, and one that cuts a large
 * mesh into zone objects. The first two change the mesh they are given, so the tests read results
 * back from that same mesh. The seam collapser needs its mesh set and its base data built before
 * an edge can be searched for or collapsed. Messages are part of the expected results, so a log
 * capture is opened before the call that writes them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "MeshFixtures.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/LODGroup.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "meshproc/ExtraCollaper.h"
#include "meshproc/RemoveSkinnedMeshIslands.h"
#include "meshproc/SubmeshedMeshDivider.h"

using namespace meshproc;
using host::LogCapture;
using host::LogLevel;
using host::Vector3;

namespace {

// Two strips of quads side by side, submesh 0 on z in [-1, 0] and submesh 1 on z in [0, 1], meeting along
// the seam z = 0 through the points s0..s(n); bend turns the seam's second half by that many degrees.
std::shared_ptr<host::Mesh> twoStrips(int quads, float bendDegrees = 0) {
    std::vector<Vector3> seam;
    Vector3 p(0, 0, 0), dir(1, 0, 0);
    for (int i = 0; i <= quads; ++i) {
        seam.push_back(p);
        // The point is stored before the direction changes, so the turn shows in the steps after
        // it: with 4 quads s2 is the corner and s3 the first point off the line.
        if (i == quads / 2) {
            float a = bendDegrees * 3.14159265f / 180;
            dir = Vector3(std::cos(a), 0, std::sin(a));
        }
        p = p + dir;
    }
    std::vector<Vector3> pos;
    for (const Vector3& s : seam) pos.push_back(s + Vector3(0, 0, -1));  // row 0
    for (const Vector3& s : seam) pos.push_back(s);                       // seam row
    for (const Vector3& s : seam) pos.push_back(s + Vector3(0, 0, 1));    // row 2
    // Rows follow one another in the vertex list, w points each. With 3 quads w is 4, so the seam
    // row is vertices 4 to 7 and s1 is vertex 5.
    const int w = quads + 1;
    std::vector<int32_t> a, b;
    for (int i = 0; i < quads; ++i) {
        int r0 = i, r1 = w + i, r2 = 2 * w + i;
        // Both submeshes index the same seam vertices, so a seam edge joins a triangle of one to a
        // triangle of the other without duplicate points.
        a.insert(a.end(), {r0, r1, r1 + 1, r1 + 1, r0 + 1, r0});
        b.insert(b.end(), {r1, r2, r2 + 1, r2 + 1, r1 + 1, r1});
    }
    auto m = host::Mesh::create("strips");
    m->setVertices(pos);
    m->setSubMeshCount(2);
    m->setTriangles(a, 0);
    m->setTriangles(b, 1);
    return m;
}

// With 3 quads the seam is s0 to s3. Edges s0-s1 and s2-s3 touch an end of the strip, which leaves
// s1-s2 as the candidate.
TEST(SeamCollapser, OnlyTheInnerSeamEdgeOfAStraightSeamCollapses) {
    auto m = twoStrips(3);
    ExtraCollaper clp;
    clp.meshToUse = m;
    clp.BuildBaseData();
    ExtraCollaper::Edge* e = clp.findBestCollapseEdge();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->pa->pos, Vector3(1, 0, 0));
    EXPECT_EQ(e->pb->pos, Vector3(2, 0, 0));
    // On a straight seam the directions to the two neighbours are opposite at both points, so each
    // gives a dot product of -1.
    EXPECT_FLOAT_EQ(e->pa->calcTwoBorderEdgesDotFactor() + e->pb->calcTwoBorderEdgesDotFactor(), -2);
    const size_t before0 = m->submeshTriangles(0).size(), before1 = m->submeshTriangles(1).size();
    ASSERT_TRUE(clp.collapseSingle());
    EXPECT_EQ(m->vertices()[5], Vector3(2, 0, 0)) << "s1 moved onto s2";
    EXPECT_EQ(m->vertexCount(), 12) << "the vertex count never changes";
    // Collapsing s1-s2 flattens the one triangle on each side that has it as an edge, which takes
    // three indices from each submesh.
    EXPECT_EQ(m->submeshTriangles(0).size(), before0 - 3);
    EXPECT_EQ(m->submeshTriangles(1).size(), before1 - 3);
    EXPECT_FALSE(clp.collapseSingle()) << "the seam ends have open edges: nothing more qualifies";

    // One submesh: no seam at all.
    auto single = fixtures::meshOf(fixtures::grid(3, 3));
    ExtraCollaper one;
    one.meshToUse = single;
    one.BuildBaseData();
    EXPECT_FALSE(one.collapseSingle());
}

TEST(SeamCollapser, TheAngleLimitKeepsBentSeams) {
    // A seam bent by 45 degrees at its middle point meets itself at 135 degrees there.
    struct Case {
        const char* name;
        float minDot;
        bool collapses;
    } cases[] = {{"0.6 takes 126.87 degrees and more", 0.6f, true}, {"0.8 needs 143.13 degrees", 0.8f, false}};
    // At the bend the directions to the neighbours are (-1, 0, 0) and (0.707, 0, 0.707), whose dot
    // product is -0.707. That passes a limit of 0.6 and fails one of 0.8.
    for (const Case& c : cases) {
        auto m = twoStrips(2, 45);
        ExtraCollaper clp;
        clp.minDot = c.minDot;
        clp.meshToUse = m;
        clp.BuildBaseData();
        LogCapture quiet;
        EXPECT_EQ(clp.findBestCollapseEdge() != nullptr, false) << c.name << ": the ends of two quads stay open";
        // With 4 quads the inner edges are s1-s2 and s2-s3, and both touch the bend at s2. The
        // seam is straight at s1 and s3, so under the 0.8 limit the one bent end is enough to rule
        // out both edges.
        auto wide = twoStrips(4, 45);
        ExtraCollaper w;
        w.minDot = c.minDot;
        w.meshToUse = wide;
        w.BuildBaseData();
        EXPECT_EQ(w.findBestCollapseEdge() != nullptr, c.collapses) << c.name;
    }
}

TEST(SeamCollapser, DegenerateAndOverSharedTriangles) {
    auto m = host::Mesh::create("odd");
    // Vertex 3 lies 0.001 from vertex 0, which makes triangle 0, 3, 2 a sliver. Edge 0-1 belongs
    // to the other three triangles.
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.001f, 0, 0}, {0, 1, 0}, {0, -1, 0}});
    m->setTriangles({0, 1, 2, 0, 3, 2, 0, 1, 4, 0, 1, 5});
    ExtraCollaper clp;
    clp.meshToUse = m;
    LogCapture log;
    clp.BuildBaseData();
    EXPECT_TRUE(log.contains(LogLevel::Info, "Dedgenerate tri!"));
    EXPECT_TRUE(log.contains(LogLevel::Error, "ERROR - EDGE SHARED BY ORE THAN TWO TRIS"));
    // Four triangles go in and the sliver is left out; the third triangle on the shared edge is
    // reported but still kept.
    EXPECT_EQ(clp.tris.size(), 3u);
    EXPECT_FALSE(clp.collapseSingle());
}

std::shared_ptr<host::Mesh> islandsMesh() {
    // A 3 x 3 quad sheet (16 vertices) and, apart, one lone triangle (3 vertices), one submesh.
    fixtures::Soup s = fixtures::grid(3, 3);
    const int base = static_cast<int>(s.positions.size());
    // The legs are 0.5 long, so the area is 0.125 and the longest side about 0.707.
    s.positions.insert(s.positions.end(), {{10, 0, 10}, {10, 0, 10.5f}, {10.5f, 0, 10}});
    s.indices.insert(s.indices.end(), {base, base + 1, base + 2});
    return fixtures::meshOf(s, "body");
}

TEST(SkinnedIslands, SmallPiecesGoAndAreCountedOnce) {
    auto m = islandsMesh();
    LogCapture log;
    // The limits are the vertices in a piece, the triangle area and the side length; a zero leaves
    // that check with nothing to remove.
    RemoveSkinnedMeshIslands().removeSkinnedMeshIslands(m, 4, 0.2f, 0);
    // The lone triangle (3 vertices) is an island; its area 0.125 is also too small but counts once.
    EXPECT_EQ(m->indexCount(), 18 * 3);
    EXPECT_TRUE(log.contains(LogLevel::Info, "[body] SM 0 TRIS REMOVED BY ISLAND COUNT 1"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "[body] SM 0 TRIS REMOVED BY AREA 0"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "[body] SM 0 There was 2 floods"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "[body] SM 0 Flood 1 has 16 verts"));
    EXPECT_EQ(m->vertexCount(), 19) << "vertices stay";

    // The pieces have 16 and 3 vertices, both under 100.
    auto all = islandsMesh();
    RemoveSkinnedMeshIslands().removeSkinnedMeshIslands(all, 100, 0, 0);
    EXPECT_EQ(all->indexCount(), 0) << "every piece is below the limit";

    auto edges = islandsMesh();
    RemoveSkinnedMeshIslands().removeSkinnedMeshIslands(edges, 0, 0, 1.2f);
    EXPECT_EQ(edges->indexCount(), 0) << "every triangle has a side shorter than 1.2";
    auto areas = islandsMesh();
    RemoveSkinnedMeshIslands().removeSkinnedMeshIslands(areas, 0, 0.2f, 0);
    EXPECT_EQ(areas->indexCount(), 54) << "only the small triangle goes by area";
    EXPECT_EQ(RemoveSkinnedMeshIslands::heron(1, 1, 2), 0.0f) << "a flat sliver has area 0, not NaN";
    // The third side is slightly longer than the other two together, so one factor under Heron's
    // square root turns negative and would give NaN if it were not held at zero.
    EXPECT_EQ(RemoveSkinnedMeshIslands::heron(1, 1, 2.0000002f), 0.0f);
}

TEST(SkinnedIslands, CoincidentCopiesJoinOnePiece) {
    // Two triangles that touch only through separate vertices at one position.
    auto m = host::Mesh::create("split");
    // Vertices 2 and 3 are 0.005 apart, so joining them depends on a position tolerance, not on
    // equal coordinates.
    m->setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {1, 0, 0.005f}, {2, 0, 0}, {1.5f, 0, 1}});
    m->setTriangles({0, 1, 2, 3, 5, 4});
    LogCapture log;
    // The limit equals the joined size: a piece of exactly 6 stays, while two separate pieces of 3
    // would both be removed.
    RemoveSkinnedMeshIslands().removeSkinnedMeshIslands(m, 6, 0, 0);
    EXPECT_EQ(m->indexCount(), 6) << "one piece of 6 vertices";
    EXPECT_TRUE(log.contains(LogLevel::Info, "[split] SM 0 There was 1 floods"));
}

std::shared_ptr<host::Mesh> slab(Vector3 size) {
    // Two triangles per cell of a 12 x 4 grid over x and z, stretched to the size, with a top at size.y.
    fixtures::Soup s = fixtures::grid(12, 4, 1.0f);
    // The grid coordinates are scaled to fractions of 12 and 4 first, so a 1200 by 400 slab has
    // cells of 100 by 100.
    for (Vector3& p : s.positions) p = Vector3(p.x / 12 * size.x, 0, p.z / 4 * size.z);
    const int n = static_cast<int>(s.positions.size());
    s.positions.push_back(Vector3(0, size.y, 0));
    // One extra triangle reaches up to the new vertex, which gives the bounds their height while
    // the rest of the slab stays at y = 0.
    s.indices.insert(s.indices.end(), {0, n, 1});
    auto m = fixtures::meshOf(s, "level");
    m->setUV(1, m->uv(0));
    return m;
}

// The world is never stepped here, so the zones come from the direct calls to the divider and not
// from a component starting up.
TEST(MeshDivider, ZonesAlongTheLongAxes) {
    host::World world;
    LogCapture quiet;
    host::SceneObject* go = world.createObject("piece");
    go->addComponent<host::MeshFilter>().setSharedMesh(slab(Vector3(1200, 30, 400)));
    go->addComponent<host::MeshRenderer>().setSharedMaterials({host::Material::create()});
    auto& div = go->addComponent<SubmeshedMeshDivider>();
    div.useNewLodGen = false;
    div.DoFullDivide();
    ASSERT_EQ(go->transform().childCount(), 3);
    for (int i = 0; i < 3; ++i) {
        host::Transform* z = go->transform().find("Zone" + std::to_string(i));
        ASSERT_NE(z, nullptr) << i;
        auto zm = z->sceneObject().getComponent<host::MeshFilter>()->sharedMesh();
        EXPECT_EQ(zm->name(), "level_zone" + std::to_string(i));
        // Zones are 400 long. The allowance of 100 is one cell, since a zone may hold triangles
        // that reach back across its lower boundary.
        EXPECT_GE(zm->bounds().min().x, i * 400.0f - 100.0f);
        EXPECT_TRUE(z->sceneObject().isStatic());
        EXPECT_NE(z->sceneObject().getComponent<host::MeshCollider>(), nullptr);
    }
    // The source renderer is off while the zones stand in for it, otherwise the same surface would
    // be drawn twice; clearing has to turn it on again.
    EXPECT_FALSE(go->getComponent<host::MeshRenderer>()->enabled());
    div.DoClear();
    EXPECT_EQ(go->transform().childCount(), 0);
    EXPECT_TRUE(go->getComponent<host::MeshRenderer>()->enabled());

    // A flat piece (no height at all) still makes its zones.
    host::SceneObject* flat = world.createObject("flat");
    auto flatMesh = slab(Vector3(900, 0, 100));
    flat->addComponent<host::MeshFilter>().setSharedMesh(flatMesh);
    flat->addComponent<host::MeshRenderer>().setSharedMaterials({host::Material::create()});
    auto& d2 = flat->addComponent<SubmeshedMeshDivider>();
    d2.useNewLodGen = false;
    d2.DoFullDivide();
    EXPECT_EQ(flat->transform().childCount(), 2);

    // With the lowest level generated, a zone gets two levels at 0.25 and 0.
    host::SceneObject* lodded = world.createObject("lodded");
    lodded->addComponent<host::MeshFilter>().setSharedMesh(slab(Vector3(90, 5, 90)));
    lodded->addComponent<host::MeshRenderer>().setSharedMaterials({host::Material::create()});
    auto& d3 = lodded->addComponent<SubmeshedMeshDivider>();
    // The level generation setting keeps its default here, unlike in the two cases above, and the
    // single test zone is looked up by its fixed name.
    d3.DoTestDivide();
    host::Transform* zone = lodded->transform().find("Zone2018");
    ASSERT_NE(zone, nullptr);
    auto* group = zone->sceneObject().getComponent<host::LODGroup>();
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->lodCount(), 2);
    EXPECT_FLOAT_EQ(group->getLODs()[0].screenRelativeTransitionHeight, 0.25f);
    EXPECT_FLOAT_EQ(group->getLODs()[1].screenRelativeTransitionHeight, 0.0f);
}

}  // namespace
