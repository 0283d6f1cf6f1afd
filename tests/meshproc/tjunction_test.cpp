#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <utility>

#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "geometry/dBSPSimple.h"
#include "meshproc/MeshTJunctionFixer.h"
#include "MeshChecks.h"

using host::LogCapture;
using host::LogLevel;
using host::Vector2;
using host::Vector3;
using meshproc::MeshTJunctionFixer;
using meshchecks::area;
using meshchecks::edgeUse;

namespace {

// Faces with their own vertices, as brush meshes come: each quad (a, b, c, d) is two triangles,
// uv (x, z) of the corner.
struct FaceMesh {
    std::vector<Vector3> p;
    std::vector<Vector2> uv;
    std::vector<int32_t> ids;

    void quad(Vector3 a, Vector3 b, Vector3 c, Vector3 d) {
        const int32_t n = static_cast<int32_t>(p.size());
        for (const Vector3& v : {a, b, c, d}) {
            p.push_back(v);
            uv.emplace_back(v.x, v.z);
        }
        ids.insert(ids.end(), {n, n + 1, n + 2, n + 2, n + 3, n});
    }
    std::shared_ptr<host::Mesh> mesh(const char* name) const {
        auto m = host::Mesh::create(name);
        m->setVertices(p);
        m->setUV(0, uv);
        m->setTriangles(ids);
        return m;
    }
};

// The unit cube, its top face split in two at x = 0.5 while the front and back faces are whole:
// (0.5, 1, 0) and (0.5, 1, 1) lie inside the top edges of those faces.
FaceMesh crackedCube() {
    FaceMesh f;
    f.quad({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0});          // bottom
    f.quad({0, 1, 0}, {0.5f, 1, 0}, {0.5f, 1, 1}, {0, 1, 1});    // top, left half
    f.quad({0.5f, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0.5f, 1, 1});    // top, right half
    f.quad({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0});          // z = 0
    f.quad({0, 0, 1}, {0, 1, 1}, {1, 1, 1}, {1, 0, 1});          // z = 1
    f.quad({0, 0, 0}, {0, 1, 0}, {0, 1, 1}, {0, 0, 1});          // x = 0
    f.quad({1, 0, 0}, {1, 0, 1}, {1, 1, 1}, {1, 1, 0});          // x = 1
    return f;
}



}  // namespace

TEST(TJunctionFixer, ClosesCracksAndKeepsTheArea) {
    LogCapture log;
    auto src = crackedCube().mesh("cube");
    auto before = edgeUse(*src);
    int unpaired = 0;
    for (const auto& [e, n] : before) unpaired += n != 2;
    ASSERT_GT(unpaired, 0) << "the fixture has cracks";

    int32_t fixed = -1;
    auto out = MeshTJunctionFixer::fixTJunctions(src, -1, fixed);
    ASSERT_TRUE(out);
    EXPECT_EQ(fixed, 2);
    EXPECT_EQ(out->name(), "cube_fixed");
    EXPECT_NEAR(area(*out), 6.0, 1e-5);
    for (const auto& [e, n] : edgeUse(*out)) EXPECT_EQ(n, 2) << "every edge is shared by two triangles";
    EXPECT_EQ(out->vertexCount(), src->vertexCount() + 2);
    EXPECT_TRUE(out->hasNormals());
    EXPECT_TRUE(log.contains(LogLevel::Info, "MeshTJunctionFixer: removed 2 tjunctions."));
    EXPECT_EQ(src->indexCount(), 14 * 3) << "the source is not changed";
}

TEST(TJunctionFixer, SplitsTheEdgeTriangleAtTheMidpoint) {
    // A square of two triangles, a fifth vertex on the middle of its bottom edge used by a third
    // triangle below it.
    auto m = host::Mesh::create("square");
    m->setVertices({{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}, {1, 0, 0}, {1, 0, -1}});
    m->setUV(0, {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {9, 9}, {9, 9}});
    m->setTriangles({0, 1, 2, 2, 3, 0, 4, 3, 5});
    int32_t fixed = 0;
    auto out = MeshTJunctionFixer::fixTJunctions(m, -1, fixed);
    ASSERT_TRUE(out);
    EXPECT_EQ(fixed, 1);
    ASSERT_EQ(out->vertexCount(), 7);
    EXPECT_EQ(out->vertices()[6], Vector3(1, 0, 0));
    // Halfway between the coordinates of the edge's ends (3 and 0), not the 9s of the vertex it copies.
    EXPECT_FLOAT_EQ(out->uv(0)[6].x, 0.5f);
    EXPECT_FLOAT_EQ(out->uv(0)[6].y, 0.0f);
    const auto& ids = out->submeshTriangles(0);
    ASSERT_EQ(ids.size(), 12u);
    // The split triangle left its place; its halves (a, n, c) and (n, b, c) come last.
    EXPECT_EQ(std::vector<int32_t>(ids.end() - 6, ids.end()), (std::vector<int32_t>{3, 6, 2, 6, 0, 2}));
}

TEST(TJunctionFixer, WhatIsNeverSplit) {
    struct Case {
        const char* name;
        std::vector<Vector3> p;
        std::vector<int32_t> ids;
        int maxToRemove;
        int expected;
    };
    const Case cases[] = {
        // (0.05, 0, 0) is closer than 0.1 to the edge's end (0, 0, 0).
        {"candidate near an end", {{0, 0, 0}, {0, 0, 2}, {2, 0, 0}, {0.05f, 0, 0}, {0.05f, 0, -1}}, {0, 1, 2, 3, 2, 4}, -1, 0},
        // A sliver: doubled area 0.004, squared 1.6e-5, below 1e-4.
        {"degenerate triangle", {{0, 0, 0}, {1, 0, 0.002f}, {2, 0, 0}, {1, 0, 0}, {1, 0, -1}}, {0, 1, 2, 3, 2, 4}, -1, 0},
        // Two junctions, but only one may be fixed.
        {"limit of one", crackedCube().p, crackedCube().ids, 1, 1},
        {"limit above the count", crackedCube().p, crackedCube().ids, 5, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto m = host::Mesh::create("m");
        m->setVertices(c.p);
        m->setUV(0, std::vector<Vector2>(c.p.size()));
        m->setTriangles(c.ids);
        int32_t fixed = -1;
        ASSERT_TRUE(MeshTJunctionFixer::fixTJunctions(m, c.maxToRemove, fixed));
        EXPECT_EQ(fixed, c.expected);
    }
}

TEST(TJunctionFixer, MissingTextureCoordinatesFail) {
    LogCapture log;
    auto m = host::Mesh::create("bare");
    m->setVertices({{0, 0, 0}, {0, 0, 1}, {1, 0, 0}});
    m->setTriangles({0, 1, 2});
    int32_t fixed = 7;
    EXPECT_FALSE(MeshTJunctionFixer::fixTJunctions(m, -1, fixed));
    EXPECT_EQ(fixed, 0);
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "fewer texture coordinates than vertices"));
}

TEST(TJunctionFixer, CalcUVWeighsByArea) {
    const Vector3 p1(0, 0, 0), p2(2, 0, 0), p3(0, 0, 2);
    const Vector2 uv1(0, 0), uv2(1, 0), uv3(0, 1);
    Vector2 mid = MeshTJunctionFixer::calcUV({1, 0, 0}, p1, p2, p3, uv1, uv2, uv3);
    EXPECT_NEAR(mid.x, 0.5f, 1e-6);
    EXPECT_NEAR(mid.y, 0.0f, 1e-6);
    Vector2 corner = MeshTJunctionFixer::calcUV(p3, p1, p2, p3, uv1, uv2, uv3);
    EXPECT_NEAR(corner.y, 1.0f, 1e-6);
}

TEST(TJunctionFixer, ComponentsRunAtStartAndFromButtons) {
    host::World world;
    LogCapture log;
    auto* root = world.createObject("root");
    auto* child = world.createObject("child");
    child->transform().setParent(&root->transform(), false);
    auto& filter = child->addComponent<host::MeshFilter>();
    filter.setSharedMesh(crackedCube().mesh("cube"));

    // Run at once on being added, as the brush component does; it runs again when it starts.
    auto& fixer = root->addComponent<meshproc::FixMyTJunctionsOnStart>();
    fixer.doTheTJunctionsRemoval(-1);
    EXPECT_EQ(fixer.totalTJunctionsFixed, 2);
    EXPECT_EQ(filter.sharedMesh()->name(), "cube_fixed");
    world.step(0.02f);
    EXPECT_EQ(fixer.totalTJunctionsFixed, 0);
    EXPECT_EQ(filter.sharedMesh()->name(), "cube_fixed_fixed");

    filter.setSharedMesh(crackedCube().mesh("again"));
    auto& remover = root->addComponent<meshproc::RemoveUnnecessaryVerticesOnStart>();
    ASSERT_TRUE(host::Editor::pressButton(remover, "RemoveTJunctionsNowSingle"));
    EXPECT_EQ(remover.totalTJunctionsFixed, 1);
    ASSERT_TRUE(host::Editor::pressButton(remover, "RemoveTJunctionsNowX5"));
    EXPECT_EQ(remover.totalTJunctionsFixed, 1);
    EXPECT_EQ(remover.totalVerticesRemoved, 0);
    ASSERT_TRUE(host::Editor::pressButton(fixer, "RemoveTJunctionsNow"));
    EXPECT_EQ(fixer.totalTJunctionsFixed, 0);
    // The clean-up tools' component runs once more when it starts, and shows the same settings.
    world.step(0.02f);
    EXPECT_EQ(filter.sharedMesh()->name(), "again_fixed_fixed_fixed_fixed");
    const host::TypeInfo& type = meshproc::RemoveUnnecessaryVerticesOnStart::staticType();
    for (const char* f : {"totalTJunctionsFixed", "totalVerticesRemoved", "bRemoveTJunctionsNow",
                          "bRemoveTJunctionsNowSingle", "bRemoveTJunctionsNowX5"})
        EXPECT_TRUE(type.findField(f)) << f;
}

namespace {

// The fixer as first written: every fix rescans from the first triangle of the first submesh.
std::vector<std::vector<int32_t>> literalFix(const host::Mesh& m, int maxToRemove, int32_t& total) {
    auto& pos = MeshTJunctionFixer::pos;
    pos = m.vertices();
    std::vector<std::vector<int32_t>> lists;
    for (int s = 0; s < m.subMeshCount(); ++s) lists.push_back(m.submeshTriangles(s));
    if (maxToRemove == -1) maxToRemove = 4 * static_cast<int>(pos.size());
    total = 0;
    for (bool again = true; again;) {
        again = false;
        for (size_t s = 0; s < lists.size() && !again; ++s)
            for (size_t t = 0; t + 2 < lists[s].size() && !again && total < maxToRemove; t += 3) {
                auto& ids = lists[s];
                for (int e = 0; e < 3 && !again; ++e) {
                    int32_t a = ids[t + e], b = ids[t + (e + 1) % 3], c = ids[t + (e + 2) % 3];
                    geom::dVec3 pa(pos[a]), pb(pos[b]), pc(pos[c]);
                    if ((pa - pb).crossProduct(pa - pc).lenSq() < 1e-4) continue;
                    int32_t k = MeshTJunctionFixer::findVertexOnEdge(a, b, c);
                    if (k < 0) continue;
                    int32_t n = static_cast<int32_t>(pos.size());
                    pos.push_back(pos[k]);
                    ids.erase(ids.begin() + t, ids.begin() + t + 3);
                    ids.insert(ids.end(), {a, n, c, n, b, c});
                    ++total;
                    again = true;
                }
            }
    }
    return lists;
}

}  // namespace

TEST(TJunctionFixer, SameFixesAsAFullRescanAfterEachFix) {
    // Faces of a few overlapping boxes, cut by the BSP but not merged: many junctions, some
    // between the pieces of one face, across two submeshes.
    geom::BrushList boxes = {geom::Brush::brushFromBounds(geom::dVec3(0, 0, 0), geom::dVec3(3, 1, 2)),
                             geom::Brush::brushFromBounds(geom::dVec3(1, 0.5, 1), geom::dVec3(2, 2.5, 3)),
                             geom::Brush::brushFromBounds(geom::dVec3(-1, 0, 0.5), geom::dVec3(0.5, 0.6, 1.5))};
    boxes[1]->setAllSidesMaterial(geom::makeNamedMaterial("b"));
    LogCapture quiet;
    auto tree = geom::dBSPSimple::buildBSP(boxes, true);
    geom::SideList sides = tree->getAllGeometry();
    std::vector<geom::MaterialPtr> mats;
    auto mesh = geom::toHostMesh(geom::Brush::convertBrushSidesToMesh(sides, mats));
    ASSERT_EQ(mesh->subMeshCount(), 2);
    for (int limit : {-1, 3}) {
        SCOPED_TRACE(limit);
        int32_t literalCount = 0;
        auto expected = literalFix(*mesh, limit, literalCount);
        int32_t fixed = 0;
        auto out = MeshTJunctionFixer::fixTJunctions(mesh, limit, fixed);
        ASSERT_TRUE(out);
        EXPECT_EQ(fixed, literalCount);
        EXPECT_GT(fixed, 2);
        for (int s = 0; s < out->subMeshCount(); ++s) EXPECT_EQ(out->submeshTriangles(s), expected[s]);
    }
}
