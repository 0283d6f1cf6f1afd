/*
 * Runs the mesh fixer on small generated meshes and checks triangle counts, log lines and its
 * inside and open-edge queries. The fixer keeps its working set, hit threshold and edge groups in
 * static members, so a query answers for what was loaded before it. That makes the order of calls
 * inside a test matter, and a threshold set in one test stays set for later ones. The last test
 * reaches the same fixing code through a component's button.
 */
#include <gtest/gtest.h>

#include "MeshFixtures.h"
#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "meshproc/FastMeshFixer.h"
#include "procmesh/MeshChecks.h"

using namespace meshproc;
using host::LogCapture;
using host::LogLevel;
using host::Vector3;

namespace {

// A 5 x 5 vertex grid whose outer ring is raised: a flat 3 x 3 floor inside a sloped rim.
std::shared_ptr<host::Mesh> basin() {
    // Four by four cells give 25 vertices and 32 triangles, the count the tests below start from.
    fixtures::Soup s = fixtures::grid(4, 4);
    // Vertices lie row by row, five to a row, so x = 4, z = 1 is index 9. The ring has 16 of them,
    // which leaves 9 on the floor.
    for (int z = 0; z <= 4; ++z)
        for (int x = 0; x <= 4; ++x)
            if (x == 0 || z == 0 || x == 4 || z == 4) s.positions[z * 5 + x].y = 1;
    return fixtures::meshOf(s, "basin");
}

TEST(FastMeshFixer, EachCallCollapsesTheFirstFlatVertexOnce) {
    auto m = basin();
    const int before = m->indexCount() / 3;
    LogCapture log;
    FastMeshFixer::fastFixMesh(m, 1);
    // The first vertex on one plane is the middle of a rim side; it goes onto its nearest neighbour on
    // more planes, along the open border, where one triangle loses its area.
    EXPECT_EQ(m->indexCount() / 3, before - 1);
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "[FixLevel:1] Collapsed next"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "Old tris count: 32 new count 31"));
    // The collapse leaves a triangle without area, and the cleanup that ends the call is what
    // lowers the count from 32 to 31.
    EXPECT_TRUE(log.contains(LogLevel::Info, "Submesh 0 removed 1 degs"));
    // Ten in one call do no more than one: the working set is built once per call.
    auto again = basin();
    LogCapture quiet;
    FastMeshFixer::fastFixMesh(again, 10);
    EXPECT_EQ(again->indexCount() / 3, before - 1);
    FastMeshFixer::fastFixMesh(again, 1);
    EXPECT_LT(again->indexCount() / 3, before - 1) << "progress comes from calling again";
}

TEST(FastMeshFixer, ZeroFixesStillDropTrianglesThatWereDegenerate) {
    auto m = basin();
    std::vector<int32_t> t = m->triangles();
    // A repeated index makes triangle 33 degenerate. With no collapses allowed, the return to 32
    // comes from the cleanup alone.
    t.insert(t.end(), {0, 0, 1});
    m->setTriangles(t);
    LogCapture log;
    FastMeshFixer::fastFixMesh(m, 0);
    EXPECT_EQ(m->indexCount() / 3, 32);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Submesh 0 removed 1 degs"));

    // Has positions and triangles but no normals, so the call must warn and leave the three
    // indices as they were.
    auto bare = host::Mesh::create("bare");
    bare->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    bare->setTriangles({0, 1, 2});
    FastMeshFixer::fastFixMesh(bare, 5);
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "needs a normal per vertex")) << "no normals: refused";
    EXPECT_EQ(bare->indexCount(), 3);
}

TEST(FastMeshFixer, InsideTestsAndOpenEdgeGroups) {
    auto box = fixtures::meshOf(fixtures::sphere(6, 8), "ball");
    LogCapture log;
    FastMeshFixer::addMesh(*box);
    // Set explicitly, because the threshold is static and decides how isPointInside judges the
    // rays.
    FastMeshFixer::MIN_REQUIRED_RAYCASTS_HITTING_OUTSIDE = 1;
    EXPECT_TRUE(FastMeshFixer::isPointInside(Vector3(0.1f, 0.05f, 0.02f)));
    EXPECT_FALSE(FastMeshFixer::isPointInside(Vector3(3, 0, 0)));
    host::World world;
    auto* obj = world.createObject("colors_top_LOD0");
    auto& r = obj->addComponent<host::MeshRenderer>();
    // The threshold is chosen by the object's name. This name makes even the point that was just
    // inside count as outside, and any name without a rule of its own, such as the one below,
    // gives 2.
    FastMeshFixer::setMinRequiredRaycastsHittingOutsideFromTargetMeshRenderer(r);
    EXPECT_FALSE(FastMeshFixer::isPointInside(Vector3(0.1f, 0.05f, 0.02f))) << "every point counts as outside";
    obj->setName("other");
    FastMeshFixer::setMinRequiredRaycastsHittingOutsideFromTargetMeshRenderer(r);
    EXPECT_EQ(FastMeshFixer::MIN_REQUIRED_RAYCASTS_HITTING_OUTSIDE, 2);

    // A tube has two open rims.
    fixtures::Soup tube = fixtures::sphere(6, 8);
    // Each cut takes 8 triangles, one per segment, from an end of the index list. That opens both
    // poles and leaves rims of 8 vertices.
    tube.indices.erase(tube.indices.begin(), tube.indices.begin() + 8 * 3);
    tube.indices.erase(tube.indices.end() - 8 * 3, tube.indices.end());
    FastMeshFixer::addMesh(*fixtures::meshOf(tube));
    FastMeshFixer::assignOpenEdgesGroups();
    EXPECT_EQ(FastMeshFixer::openEdgeGroups, 2);
    EXPECT_TRUE(log.contains(LogLevel::Info, "There are 2 open edge groups."));
    EXPECT_EQ(FastMeshFixer::edgeGroups[0].findUniqueVertices().size(), 8u);

    FastMeshFixer::debugDrawOpenEdgeLoops(fixtures::meshOf(fixtures::openBox()), nullptr, true);
    // The open box has 10 triangles and its hole 4 edges, with one fan triangle for each edge.
    EXPECT_EQ(FastMeshFixer::working().wTris.size(), 10u + 4u) << "a fan of the one hole in the working set";
}

TEST(FastMeshFixer, RaysHitFromBothSides) {
    // Above the triangle, x + z = 0.4 is below 1, so the ray hits. At (2, 2) it passes outside,
    // and from y = -1 the plane lies behind the origin.
    host::Ray down(Vector3(0.2f, 1, 0.2f), Vector3(0, -1, 0));
    EXPECT_TRUE(FastMeshFixer::Intersect({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, down));
    EXPECT_FALSE(FastMeshFixer::Intersect({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, host::Ray(Vector3(2, 1, 2), Vector3(0, -1, 0))));
    EXPECT_FALSE(FastMeshFixer::Intersect({0, 0, 0}, {1, 0, 0}, {0, 0, 1}, host::Ray(Vector3(0.2f, -1, 0.2f), Vector3(0, -1, 0))));
}

TEST(FastMeshFixer, ButtonsFixTheMeshesBelow) {
    host::World world;
    auto* root = world.createObject("root");
    auto* child = world.createObject("child");
    child->transform().setParent(&root->transform());
    child->addComponent<host::MeshFilter>().setSharedMesh(basin());
    // The component sits on the parent and the mesh on the child, so the drop to 31 shows that the
    // button works down the hierarchy.
    auto& fixer = root->addComponent<FastFixMeshOnStart>();
    LogCapture quiet;
    ASSERT_TRUE(host::Editor::pressButton(fixer, "FixNextVertex"));
    EXPECT_EQ(child->getComponent<host::MeshFilter>()->sharedMesh()->indexCount() / 3, 31);
}

}  // namespace
