/*
 * Runs the mesh tools the way a user would, as components on scene objects, through world steps,
 * editor buttons and direct calls. The results are read from the components' public fields, from
 * the meshes and from the captured log. Two tests skip the scene and feed awkward shapes straight
 * to the static mesh functions: a vertex with very many faces and an edge with three triangles.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "MeshFixtures.h"
#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/LODGroup.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "meshproc/AnimatedLODGen.h"
#include "meshproc/ExtraCollaper.h"
#include "meshproc/FastMeshFixer.h"
#include "meshproc/FillMeshHoles.h"
#include "meshproc/LODTool.h"

using namespace meshproc;
using host::LogCapture;
using host::LogLevel;
using host::Vector3;

namespace {

TEST(ToolComponents, PreviewSweepsAndReportsCountTriangles) {
    host::World world;
    LogCapture log;
    auto* go = world.createObject("preview");
    auto source = fixtures::meshOf(fixtures::sphere(6, 8), "ball");
    const int full = source->indexCount();
    go->addComponent<host::MeshFilter>().setSharedMesh(source);
    auto& tester = go->addComponent<LODGenTester1>();
    tester.speed = 1;
    // The first step lets the component start and fill its saved triangle list, which is empty
    // until then.
    world.step(0.05f);
    ASSERT_FALSE(tester.origTris.empty());
    EXPECT_EQ(source->indexCount(), full) << "the preview works on the filter's own copy";
    // Nine more steps of 0.05 bring the total to 0.5 seconds, early enough in the sweep that
    // triangles are still missing.
    world.stepFrames(9, 0.05f);
    const int early = tester.m_orig->indexCount();
    EXPECT_LT(early, full) << "half a second in, part of the way up";
    tester.MergeVertices();
    EXPECT_EQ(tester.m_orig->vertexCount(), source->vertexCount());

    auto* info = go->addComponent<InspectorPrintLodInfo>().sceneObject().getComponent<InspectorPrintLodInfo>();
    ASSERT_TRUE(host::Editor::pressButton(*info, "PrintLODInfo"));
    EXPECT_TRUE(log.containsPart(LogLevel::Info, "preview has no LODGroup"));
    auto* lodded = world.createObject("lodded");
    lodded->addComponent<host::MeshFilter>().setSharedMesh(fixtures::meshOf(fixtures::grid(4, 4)));
    lodded->addComponent<host::MeshRenderer>();
    auto& tool = lodded->addComponent<LODTool>();
    tool.addLOD();
    tool.buildLODs(true);
    auto& printer = lodded->addComponent<InspectorPrintLodInfo>();
    printer.PrintLODInfo();
    // A 4 by 4 grid has 32 triangles, and level 0 still shows them all; the one added level makes
    // the count two.
    EXPECT_TRUE(log.contains(LogLevel::Info, "LOD 0/2 - 32 triangles."));
}

TEST(ToolComponents, SeamCollapserButtons) {
    host::World world;
    LogCapture quiet;
    auto* go = world.createObject("seams");
    auto mesh = fixtures::meshOf(fixtures::grid(3, 2), "g");
    // Taken as a copy, because the calls below rewrite the mesh's triangle lists while this one is
    // still being read.
    const auto all = mesh->triangles();
    mesh->setSubMeshCount(2);
    // The grid has 12 triangles, so 18 indices put the first 6 in submesh 0 and the other 6 in
    // submesh 1.
    mesh->setTriangles({all.begin(), all.begin() + 18}, 0);
    mesh->setTriangles({all.begin() + 18, all.end()}, 1);
    go->addComponent<host::MeshFilter>().setSharedMesh(mesh);
    auto& test = go->addComponent<ExtraCollaperTest>();
    ASSERT_TRUE(host::Editor::pressButton(test, "DoTestBasic"));
    EXPECT_EQ(test.clp.tris.size(), 12u);
    // The button works on the filter's mesh itself, so a collapse changes it directly. The last
    // check therefore reads the current index count instead of assuming 12 triangles.
    EXPECT_EQ(test.clp.meshToUse, mesh);
    ASSERT_TRUE(host::Editor::pressButton(test, "DoCollapse1x"));
    ASSERT_TRUE(host::Editor::pressButton(test, "DoClear"));
    EXPECT_TRUE(test.clp.edges.empty());
    EXPECT_EQ(ExtraCollaper::getMeshFilterTrisCount(*go), mesh->indexCount() / 3);
}

TEST(ToolComponents, MoreThanSixtyFourFaceDirectionsAtOneVertex) {
    // A cone of 70 sides: its apex sees 70 different face directions.
    fixtures::Soup cone;
    cone.positions.emplace_back(0, 1, 0);
    for (int k = 0; k < 70; ++k) {
        float a = 6.2831853f * k / 70;
        cone.positions.emplace_back(std::cos(a), 0, std::sin(a));
    }
    // The remainder closes the ring: for k = 69 the triangle is 0, 1, 70.
    for (int k = 0; k < 70; ++k) cone.indices.insert(cone.indices.end(), {0, 1 + (k + 1) % 70, 1 + k});
    LogCapture quiet;
    FastMeshFixer::addMesh(*fixtures::meshOf(cone));
    // Neighbouring sides differ by only about 3.6 degrees, yet each must count as its own plane.
    // The apex is the first position added, hence index 0.
    EXPECT_EQ(FastMeshFixer::countVertexPlanes(FastMeshFixer::working().wVerts[0]), 70);
}

TEST(ToolComponents, NonManifoldEdgesDoNotStopTheFill) {
    // Three triangles on one edge, each open elsewhere.
    auto m = host::Mesh::create("fins");
    m->setVertices({{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, 0, 1}, {0.5f, -1, 0}});
    // Edge 0-1 is used three times, and the other two edges of each triangle are open, six in
    // total.
    m->setTriangles({0, 1, 2, 1, 0, 3, 0, 1, 4});
    LogCapture log;
    auto out = FillMeshHoles::fillMeshHoles(m, 1000);
    ASSERT_NE(out, nullptr);
    // The mesh starts with 3 triangles; reaching the 1000 passed in would mean the fill kept
    // adding without closing anything.
    EXPECT_LT(out->indexCount() / 3, 1000);
}

TEST(ToolComponents, AnimatedStatsWithAnEmptyBase) {
    host::World world;
    LogCapture log;
    auto* target = world.createObject("t");
    auto& smr = target->addComponent<host::SkinnedMeshRenderer>();
    auto empty = host::Mesh::create("e");
    smr.setSharedMesh(empty);
    auto* genObj = world.createObject("gen");
    auto& gen = genObj->addComponent<AnimatedLODGen>();
    gen.tgs = {&smr};
    // The same object serves as base and as level 0, so both counts are 0. A percentage would
    // divide by zero, and the report prints n/a instead.
    gen.generated = {target};
    gen.fPrintLODstats();
    EXPECT_TRUE(log.contains(LogLevel::Info, "Base has 0 tris "));
    EXPECT_TRUE(log.contains(LogLevel::Info, "LOD 0 has 0 tris - n/a%"));
}

}  // namespace
