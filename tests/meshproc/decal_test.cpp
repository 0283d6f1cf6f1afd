// Decal projection: clipping a box's content onto the faces it covers, the clip of one polygon by
// one plane, batching per static and moving object, and the cap on live decals.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "meshproc/Decal.h"

using host::Vector3;
using host::Vector4;

namespace {

struct DecalWorld : ::testing::Test {
    host::World world;
    ~DecalWorld() override { Decal::decals.clear(); }

    host::SceneObject* cube(const char* name, Vector3 at, bool isStatic) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<host::MeshFilter>().setSharedMesh(host::primitiveMesh(host::PrimitiveType::Cube));
        o->addComponent<host::MeshRenderer>();
        o->addComponent<host::BoxCollider>();
        o->setStatic(isStatic);
        return o;
    }
    Decal& decal(Vector3 at, Vector3 forward, float size) {
        host::SceneObject* o = world.createObject("Decal");
        o->transform().setPosition(at);
        o->transform().setForward(forward);
        o->transform().setLocalScale({size, size, size});
        return o->addComponent<Decal>();
    }
    static const host::Mesh* meshOf(host::SceneObject& o) {
        auto* mf = o.getComponent<host::MeshFilter>();
        return mf ? mf->sharedMesh().get() : nullptr;
    }
};

TEST_F(DecalWorld, ABoxOverACubesEdgeCoversBothFacesAndNothingOutsideIt) {
    host::SceneObject* c = cube("Crate", {0, 0, 0}, true);
    // Over the edge between the +x and +z faces, looking into the corner.
    Decal& d = decal({0.5f, 0, 0.5f}, Vector3(-1, 0, -1).normalized(), 0.4f);
    d.pushDistance = 0;
    d.affectedObjects = {c};
    ASSERT_EQ(d.CalculateDecal(), 1);
    const host::Mesh* m = meshOf(d.sceneObject());
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->name(), "DecalMesh");
    ASSERT_GE(m->vertexCount(), 6);

    host::Transform& dt = d.transform();
    bool onX = false, onZ = false;
    for (size_t i = 0; i < m->vertices().size(); ++i) {
        Vector3 w = dt.transformPoint(m->vertices()[i]);
        Vector3 local = dt.inverseTransformPoint(w);
        // Inside the box's side faces (depth reaches 0.2 further on either side).
        EXPECT_LE(std::fabs(local.x), 0.5f + 1e-4f) << i;
        EXPECT_LE(std::fabs(local.y), 0.5f + 1e-4f) << i;
        // On the cube's surface: one of the two covered faces.
        bool x = std::fabs(w.x - 0.5f) < 1e-4f, z = std::fabs(w.z - 0.5f) < 1e-4f;
        EXPECT_TRUE(x || z) << i << " at " << w.x << ", " << w.y << ", " << w.z;
        onX |= x && w.z < 0.49f;
        onZ |= z && w.x < 0.49f;
        host::Vector2 uv = m->uv(0)[i];
        EXPECT_GE(uv.x, -1e-4f);
        EXPECT_LE(uv.x, 1 + 1e-4f);
        EXPECT_GE(uv.y, -1e-4f);
        EXPECT_LE(uv.y, 1 + 1e-4f);
    }
    EXPECT_TRUE(onX);
    EXPECT_TRUE(onZ);
    // The faces looking away (-x, -z, top and bottom) got nothing: every triangle faces the decal.
    for (size_t i = 0; i < m->vertices().size(); ++i)
        EXPECT_GT(Vector3::dot(dt.transformDirection(m->normals()[i]), Vector3(1, 0, 1).normalized()), 0.5f) << i;
}

TEST_F(DecalWorld, PushMovesTheDecalOffTheSurfaceAlongTheAveragedNormal) {
    host::SceneObject* c = cube("Crate", {0, 0, 0}, true);
    Decal& d = decal({0, 0, 0.5f}, {0, 0, -1}, 0.2f);  // flat on the +z face
    d.affectedObjects = {c};
    ASSERT_EQ(d.CalculateDecal(), 1);
    const host::Mesh* m = meshOf(d.sceneObject());
    ASSERT_NE(m, nullptr);
    // The push is measured in the decal's own space, which is scaled by its size.
    for (const Vector3& v : m->vertices())
        EXPECT_NEAR(d.transform().transformPoint(v).z, 0.5f + d.pushDistance * 0.2f, 1e-5f);
}

TEST_F(DecalWorld, ClippingOnePolygonByOnePlane) {
    DecalPolygon tri;
    tri.verticeCount = 3;
    tri.vertice = {Vector3(0, 0, 0), Vector3(1, 0, 0), Vector3(0, 1, 0)};
    DecalPolygon scratch;
    struct Row {
        const char* name;
        Vector4 plane;
        int expect;  // -1: dropped, 0: the same polygon, else the corner count
    } rows[] = {
        {"all inside", {1, 0, 0, 1}, 0},
        {"all outside", {1, 0, 0, -2}, -1},
        {"corners on the plane count inside", {1, 0, 0, 0}, 0},
        {"cut through keeps one corner more", {-1, 0, 0, 0.5f}, 4},
        {"beyond the far corner", {1, 1, 0, -1.5f}, -1},
    };
    for (const Row& r : rows) {
        const DecalPolygon* out = DecalPolygon::ClipPolygonAgainstPlane(&tri, r.plane, scratch);
        if (r.expect < 0) {
            EXPECT_EQ(out, nullptr) << r.name;
        } else if (r.expect == 0) {
            EXPECT_EQ(out, &tri) << r.name;
        } else {
            ASSERT_NE(out, nullptr) << r.name;
            EXPECT_EQ(out->verticeCount, r.expect) << r.name;
            for (int i = 0; i < out->verticeCount; ++i) EXPECT_LE(out->vertice[i].x, 0.5f + 1e-5f) << r.name;
        }
    }
}

TEST_F(DecalWorld, StaticObjectsShareOneBatchAndEachMovingOneGetsItsOwn) {
    cube("A", {0, 0, 0}, true);
    host::SceneObject* b = cube("B", {0, 0, 0.999f}, true);
    Decal& d = decal({0, 0.5f, 0.5f}, {0, -1, 0}, 0.6f);
    d.RecalcInteractions(nullptr);
    ASSERT_EQ(d.affectedObjects.size(), 2u);
    EXPECT_EQ(d.CalculateDecal(), 1);

    host::SceneObject* m1 = cube("M1", {3, 0, 0}, false);
    host::SceneObject* m2 = cube("M2", {3, 0, 0.6f}, false);
    host::SceneObject* s = cube("S", {3, 0, -0.6f}, true);
    Decal& e = decal({3, 0.5f, 0}, {0, -1, 0}, 1.0f);
    e.affectedObjects = {m1, m2, s};
    EXPECT_EQ(e.CalculateDecal(), 3);
    int extra = 0;
    for (host::SceneObject* o : {m1, m2})
        for (host::Transform* c : o->transform().children())
            if (c->sceneObject().name() == "ExtraDec" && meshOf(c->sceneObject())) ++extra;
    EXPECT_EQ(extra, 2);
    EXPECT_NE(meshOf(e.sceneObject()), nullptr);  // the static batch on the decal itself
    (void)b;
}

TEST_F(DecalWorld, AnglesAreClampedAndTheOldestDecalGoesBeyondTheCap) {
    Decal& d = decal({0, 0, 0}, {0, 0, 1}, 1);
    d.maxAngle = 200;
    d.uvAngle = -10;
    d.HasChanged();
    EXPECT_EQ(d.maxAngle, 180);
    EXPECT_EQ(d.uvAngle, 0);

    int saved = Decal::maxDecals;
    Decal::maxDecals = 3;
    world.step();  // d starts
    std::vector<host::Ref<host::SceneObject>> made{&d.sceneObject()};
    for (int i = 0; i < 3; ++i) made.emplace_back(&decal({0, 0, 0}, {0, 0, 1}, 1).sceneObject());
    world.step();
    world.step();
    Decal::maxDecals = saved;
    EXPECT_FALSE(made[0]);  // the fourth destroyed the first
    EXPECT_TRUE(made[1]);
    EXPECT_EQ(Decal::decals.size(), 3u);
}

}  // namespace
