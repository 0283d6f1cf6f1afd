/*
 * Checks the mesh clean-up passes on small meshes whose results can be worked out by hand. The two
 * welding passes differ in what counts as the same vertex: one goes by rounded position and drops
 * triangles that collapse, the other also compares texture coordinates and leaves such triangles
 * in. Both edit the mesh they are given, so a case that needs the original again builds a fresh
 * one. Refused input is logged as an error and left as it was.
 */
#include <gtest/gtest.h>

#include <set>
#include <tuple>

#include "MeshFixtures.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "meshproc/MeshCleanup.h"

using namespace meshproc;
using host::LogCapture;
using host::LogLevel;

namespace {

TEST(VertexKeyTest, FiveDecimalsHalvesToEvenAndHash) {
    // A coordinate is scaled by 100000 and rounded to an integer: 0.000004 becomes 0.4 and then 0,
    // while 0.000006 becomes 0.6 and then 1.
    EXPECT_EQ(VertexKey(Vector3(0.000004f, 0, 0))._x, 0);
    EXPECT_EQ(VertexKey(Vector3(0.000006f, 0, 0))._x, 1);
    EXPECT_EQ(VertexKey(Vector3(0.000015f, 0, 0))._x, 2);
    // This scales to -2.5, and the even neighbour is -2; rounding halves away from zero would give
    // -3.
    EXPECT_EQ(VertexKey(Vector3(0, -0.000025f, 0))._y, -2);
    // 1.000001 scales to 100000.1 and shares a key with 1, while 1.00001 scales to 100001 and does
    // not.
    EXPECT_TRUE(VertexKey(Vector3(1, 2, 3)).Equals(VertexKey(Vector3(1.000001f, 2, 3))));
    EXPECT_FALSE(VertexKey(Vector3(1, 2, 3)).Equals(VertexKey(Vector3(1.00001f, 2, 3))));
    // ((((init ^ 0) * prime) ^ 0) * prime ^ 0) * prime, folded: worked out by hand for the zero key.
    uint64_t h = 2166136261ull * 16777619ull * 16777619ull * 16777619ull;
    // The unsigned product wraps at 64 bits, then its upper and lower halves are combined with XOR
    // into the 32-bit hash.
    EXPECT_EQ(VertexKey(Vector3(0, 0, 0)).GetHashCode(), int32_t(uint32_t(h) ^ uint32_t(h >> 32)));
    // A NaN must not share the key of zero, or a broken vertex could weld to one at the origin.
    EXPECT_NE(VertexKey(Vector3(std::nanf(""), 0, 0))._x, VertexKey(Vector3(0, 0, 0))._x);
}

TEST(RemoveDuplicatedVertices, WeldsASplitCubeBackToEightCorners) {
    auto cube = fixtures::splitCube();
    LogCapture log;
    MeshRemoveDuplicatedVertices::removeAllDuplicatedVertices(cube);
    EXPECT_EQ(cube->vertexCount(), 8);
    // Welding joins corners of different faces, never two corners of one triangle, so all 12
    // triangles stay.
    EXPECT_EQ(cube->indexCount(), 36);
    EXPECT_EQ(cube->subMeshCount(), 1);
    EXPECT_EQ(cube->uv(0).size(), 8u);
    EXPECT_EQ(cube->normals().size(), 8u);
    EXPECT_TRUE(log.contains(LogLevel::Info, "MakeVerticesUnique: reduced 24 to 8!"));
    // The first corner seen gives the welded vertex its attributes: corner 0 of the bottom face.
    EXPECT_EQ(cube->uv(0)[0], Vector2(0, 0));
    EXPECT_EQ(cube->normals()[0], Vector3(0, -1, 0));
}

TEST(RemoveDuplicatedVertices, CollapsedTrianglesGoAndBadMeshesAreRefused) {
    auto m = host::Mesh::create("sliver");
    // The first two vertices lie 0.000001 apart, well inside one rounding step, so they get the
    // same key.
    m->setVertices({{0, 0, 0}, {0.000001f, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    m->setUV(0, std::vector<Vector2>(4));
    m->setNormals(std::vector<Vector3>(4, Vector3(0, 1, 0)));
    m->setTriangles({0, 1, 2, 0, 3, 2});
    MeshRemoveDuplicatedVertices::removeAllDuplicatedVertices(m);
    // The first triangle becomes 0, 0, 1 and is dropped; the second, 0, 3, 2, becomes 0, 2, 1.
    EXPECT_EQ(m->triangles(), (std::vector<int32_t>{0, 2, 1})) << "corners 0 and 1 weld; 3 becomes 2";

    auto noNormals = host::Mesh::create("n");
    noNormals->setVertices({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}});
    // Texture coordinates are supplied so that the missing normals are the one reason for refusal.
    noNormals->setUV(0, std::vector<Vector2>(3));
    noNormals->setTriangles({0, 1, 2});
    LogCapture log;
    MeshRemoveDuplicatedVertices::removeAllDuplicatedVertices(noNormals);
    MeshRemoveDuplicatedVertices::removeAllDuplicatedVertices(nullptr);
    EXPECT_EQ(log.count(LogLevel::Error), 2u);
    EXPECT_EQ(noNormals->vertexCount(), 3);
}

TEST(RemoveDoubles, KeepsVerticesApartByTextureCoordinate) {
    auto cube = fixtures::splitCube();
    int32_t fixed = -1;
    LogCapture log;
    auto out = MeshRemoveDoubles::removeDoubles(cube, fixed);
    EXPECT_EQ(out, cube);
    // Corners of neighbouring faces meet with different coordinates except where they agree.
    std::set<std::pair<std::tuple<float, float, float>, std::pair<float, float>>> distinct;
    // The first cube is already welded, so the expected count is taken from an untouched one.
    auto fresh = fixtures::splitCube();
    for (int i = 0; i < fresh->vertexCount(); ++i) {
        const Vector3& p = fresh->vertices()[i];
        const Vector2& t = fresh->uv(0)[i];
        distinct.insert({{p.x, p.y, p.z}, {t.x, t.y}});
    }
    EXPECT_EQ(cube->vertexCount(), int(distinct.size()));
    // The output argument reports how many vertices were merged away; it starts at -1 so that a
    // value never written would show.
    EXPECT_EQ(fixed, 24 - int(distinct.size()));
    EXPECT_TRUE(log.contains(LogLevel::Info, "Total " + std::to_string(fixed) + " dups found!"));
    EXPECT_TRUE(log.contains(LogLevel::Info,
                             "Verts coumt changed from 24 to " + std::to_string(distinct.size()) + "!"));
    EXPECT_EQ(cube->indexCount(), 36) << "collapsed triangles are not removed";
    EXPECT_TRUE(cube->hasNormals());
}

TEST(RemoveEmptySubmeshesTest, DropsEmptyListsWithTheirMaterials) {
    host::World world;
    auto* go = world.createObject("piece");
    auto& mf = go->addComponent<host::MeshFilter>();
    auto& mr = go->addComponent<host::MeshRenderer>();
    auto mesh = fixtures::meshOf(fixtures::grid(3, 1));
    mesh->setSubMeshCount(3);
    mesh->setTriangles({0, 1, 2, 2, 3, 0, 4, 5, 6}, 0);
    // The empty list sits in the middle, so the last submesh has to move from slot 2 to slot 1 and
    // take its material m2 along.
    mesh->setTriangles({}, 1);
    mesh->setTriangles({1, 5, 6, 6, 2, 1}, 2);
    mf.setSharedMesh(mesh);
    auto m0 = host::Material::create(), m1 = host::Material::create(), m2 = host::Material::create();
    mr.setSharedMaterials({m0, m1, m2});
    RemoveEmptySubmeshes::removeEmptySubmeshes(mr);
    EXPECT_EQ(mesh->subMeshCount(), 2);
    EXPECT_EQ(mesh->submeshTriangles(1), (std::vector<int32_t>{1, 5, 6, 6, 2, 1}));
    EXPECT_EQ(mr.sharedMaterials(), (std::vector<std::shared_ptr<host::Material>>{m0, m2}));

    // One material against two submeshes: the lists can no longer be matched by position, so the
    // call is refused and the mesh keeps both submeshes.
    mr.setSharedMaterials({m0});
    LogCapture log;
    RemoveEmptySubmeshes::removeEmptySubmeshes(mr);
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    EXPECT_EQ(mesh->subMeshCount(), 2);
}

TEST(UnnecessaryVertices, AnswersAnEmptyMeshAndNoScore) {
    UnnecessaryVerticesRemover r;
    // Starts away from zero so that the expected 0 has to be written by the call.
    int32_t score = 5;
    auto out = r.removeUnnecessaryVertices(fixtures::splitCube(), score);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->vertexCount(), 0);
    EXPECT_EQ(score, 0);
}

}  // namespace
