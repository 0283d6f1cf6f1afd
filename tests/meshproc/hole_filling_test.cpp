/*
 * Fills holes in small meshes and checks the result by index count, closedness, signed volume and
 * log text. fillMeshHoles() welds close vertices, then adds triangles up to the given limit and
 * returns the result while the source stays as it was. A limit of 0 therefore tests the welding
 * alone. Further cases feed it bad triangles and edges in a straight line, and the last one drives
 * it through components, where the mesh below is replaced and two copies take turns on screen.
 */
#include <gtest/gtest.h>

#include "MeshFixtures.h"
#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "meshproc/FillMeshHoles.h"
#include "procmesh/MeshChecks.h"

using namespace meshproc;
using host::LogCapture;
using host::LogLevel;

namespace {

TEST(HoleFilling, ClosesTheOpenTopOfABoxWithTwoOutwardTriangles) {
    auto box = fixtures::meshOf(fixtures::openBox(), "box");
    LogCapture log;
    // The limit is far above what the hole needs, so filling ends because no open edge is left.
    auto filled = FillMeshHoles::fillMeshHoles(box, 99999999);
    ASSERT_NE(filled, nullptr);
    EXPECT_EQ(filled->vertexCount(), 8);
    EXPECT_EQ(filled->indexCount(), 36) << "10 triangles and the 2 that close the top";
    EXPECT_TRUE(meshcheck::isClosed(filled->vertices(), filled->triangles()));
    // A closed unit box has volume 1 only if the new triangles wind outward like the rest;
    // reversed ones would change the sum.
    EXPECT_NEAR(meshcheck::signedVolume(filled->vertices(), filled->triangles()), 1.0, 1e-9);
    EXPECT_TRUE(FillMeshHoles::working().oEdges.empty());
    // A box has 12 edges and each of its 5 split faces adds a diagonal, which makes 17. Closing
    // the top adds the 18th.
    EXPECT_TRUE(log.contains(LogLevel::Info, "[BEFORE] Mesh box has 4 open edges and 17 total edges."));
    EXPECT_TRUE(log.contains(LogLevel::Info, "[AFTER] Mesh box has 0 open edges and 18 total edges."));
    // The square's corners all score 0; the last triangle closes onto an existing edge: -10 - d.
    EXPECT_TRUE(log.contains(LogLevel::Info, "Merging, best score 0"));
    EXPECT_EQ(box->indexCount(), 30) << "the source is not changed";
}

TEST(HoleFilling, ClosedMeshesComeBackWeldedAndUnchanged) {
    auto sphere = fixtures::meshOf(fixtures::sphere(5, 6), "ball");
    LogCapture log;
    auto same = FillMeshHoles::fillMeshHoles(sphere, 50);
    EXPECT_EQ(same->indexCount(), sphere->indexCount());
    EXPECT_EQ(same->vertexCount(), sphere->vertexCount());
    EXPECT_TRUE(meshcheck::isClosed(same->vertices(), same->triangles()));
    auto before = log.texts(LogLevel::Info);
    // Two messages are needed before front and back can be compared as different lines.
    ASSERT_GE(before.size(), 2u);
    // The tags are 8 and 7 characters long, so cutting them off leaves only the counts to compare.
    EXPECT_EQ(before.front().substr(8), before.back().substr(7)) << "[AFTER] equals [BEFORE]";

    auto cube = fixtures::splitCube();
    // The corners come down to 8 without a single fill. Normals are dropped with the weld, so a
    // caller that needs them must make them again.
    auto welded = FillMeshHoles::fillMeshHoles(cube, 0);
    EXPECT_EQ(welded->vertexCount(), 8);
    EXPECT_EQ(welded->indexCount(), 36);
    EXPECT_FALSE(welded->hasNormals());
}

TEST(HoleFilling, WeldDistanceAndBadTriangles) {
    struct Case {
        const char* name;
        float gap;
        int vertices;
    } cases[] = {{"0.03 apart weld", 0.03f, 3}, {"0.04 apart stay", 0.04f, 4}};
    for (const Case& c : cases) {
        auto m = host::Mesh::create("pair");
        // Vertex 3 lies the gap away from vertex 0. If they weld, 4 vertices become 3, so the two
        // rows place the weld distance between 0.03 and 0.04.
        m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {c.gap, 0, 0}});
        m->setTriangles({0, 1, 2, 3, 2, 1});
        LogCapture quiet;
        EXPECT_EQ(FillMeshHoles::fillMeshHoles(m, 0)->vertexCount(), c.vertices) << c.name;
    }
    // A sliver whose corners weld, and a NaN corner: left out with a warning, nothing breaks.
    auto m = host::Mesh::create("bad");
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}, {0.001f, 0, 0}, {std::nanf(""), 0, 0}});
    // Once vertex 3 welds onto 0, the second triangle becomes 0, 0, 1. The third uses the NaN
    // corner.
    m->setTriangles({0, 1, 2, 0, 3, 1, 4, 1, 2});
    LogCapture log;
    auto out = FillMeshHoles::fillMeshHoles(m, 10);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_EQ(out->indexCount() % 3, 0);
    // A null mesh comes back as null.
    EXPECT_EQ(FillMeshHoles::fillMeshHoles(nullptr, 1), nullptr);
}

TEST(HoleFilling, NeverJoinsEdgesInLine) {
    // Two triangles on one line with open edges meeting at 180 degrees at (1, 0, 0).
    auto m = host::Mesh::create("line");
    // Vertices 0, 2 and 4 lie on the x axis. Joining the two open edges at vertex 2 would give a
    // triangle without area.
    m->setVertices({{0, 0, 0}, {0.5f, 0, 1}, {1, 0, 0}, {1.5f, 0, 1}, {2, 0, 0}});
    m->setTriangles({0, 1, 2, 2, 3, 4});
    LogCapture quiet;
    auto out = FillMeshHoles::fillMeshHoles(m, 20);
    const auto& p = out->vertices();
    const auto t = out->triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        // The length of this cross product is twice the triangle's area, 1 for the two given
        // triangles and 0 for corners in line.
        host::Vector3 n = host::Vector3::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
        EXPECT_GT(n.magnitude(), 1e-4f) << "triangle " << i / 3;
    }
}

TEST(HoleFilling, ComponentsFillTheMeshesBelowThem) {
    host::World world;
    host::SceneObject* root = world.createObject("root");
    host::SceneObject* child = world.createObject("child");
    child->transform().setParent(&root->transform());
    child->addComponent<host::MeshFilter>().setSharedMesh(fixtures::meshOf(fixtures::openBox(), "box"));
    auto& button = root->addComponent<FillMeshHolesOnInspectorButton>();
    LogCapture quiet;
    ASSERT_TRUE(host::Editor::pressButton(button, "fillNextHole"));
    // One press adds one triangle, 30 to 33 indices. The next button may add five, but only one is
    // missing, so it ends at 36.
    EXPECT_EQ(child->getComponent<host::MeshFilter>()->sharedMesh()->indexCount(), 33);
    ASSERT_TRUE(host::Editor::pressButton(button, "fillNextHoleX5"));
    EXPECT_EQ(child->getComponent<host::MeshFilter>()->sharedMesh()->indexCount(), 36);

    host::SceneObject* shown = world.createObject("shown");
    shown->addComponent<host::MeshFilter>().setSharedMesh(fixtures::meshOf(fixtures::openBox(), "box"));
    shown->addComponent<host::MeshRenderer>();
    auto& tester = shown->addComponent<HoleFillingTester>();
    world.step(0.1f);
    world.step(0.1f);
    // Both copies must exist before they are used below, hence the assertions that end the test.
    ASSERT_TRUE(tester.filled);
    ASSERT_TRUE(tester.original);
    EXPECT_FALSE(shown->getComponent<host::MeshRenderer>()->enabled());
    EXPECT_EQ(tester.filled->getComponent<host::MeshFilter>()->sharedMesh()->indexCount(), 36);
    EXPECT_EQ(tester.original->getComponent<host::MeshFilter>()->sharedMesh()->indexCount(), 30);
    bool wasActive = tester.filled->activeSelf();
    // Twelve steps of 0.1 make 1.2 seconds, enough for one swap and too short for a second that
    // would restore the first state.
    world.stepFrames(12, 0.1f);
    EXPECT_NE(tester.filled->activeSelf(), wasActive) << "they swap every second";
    EXPECT_NE(tester.filled->activeSelf(), tester.original->activeSelf());
}

}  // namespace
