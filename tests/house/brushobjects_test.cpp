/*
 * Turns brushes, windings, planes and polylines into scene objects and checks the meshes,
 * materials and colliders they end up with. The conversion functions take geometry and return or
 * add objects in the fixture's world, where the tests find them through components, children or
 * scene roots. Materials cross between the two sides through wrapMaterial and toHostMaterial. The
 * last tests cover BrushMaterials, first as registered fields and on a polyline's object, then
 * applied straight to a brush.
 */
#include <gtest/gtest.h>

#include "geometry/dBSPSimple.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "host/render/Texture2D.h"
#include "house/BrushMaterials.h"
#include "house/BrushObjects.h"
#include "house/DebugBrushInfo.h"
#include "house/Polyline.h"

using geom::Brush;
using geom::dVec3;
using host::Vector3;

namespace {

// The conversion functions are not passed a world, so one has to exist while they run. Each test
// gets a fresh one, which keeps counts of roots and children free of objects from other tests.
struct SceneTest : ::testing::Test {
    host::World world;
};

}  // namespace

TEST_F(SceneTest, BrushObjectWithOneMaterialForEverySubmesh) {
    auto b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    b->setAllSidesMaterial(geom::makeNamedMaterial("a"));
    // Has to follow setAllSidesMaterial, which would otherwise overwrite the walls. The brush then
    // carries two materials, and that is what splits the mesh into two submeshes.
    b->setWallSidesMaterial(geom::makeNamedMaterial("b"));
    auto red = host::Material::create("Standard");
    red->setName("red");
    host::SceneObject* obj = house::getGameObject(*b, geom::wrapMaterial(red), "Box", false);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->name(), "Box");
    auto* filter = obj->getComponent<host::MeshFilter>();
    auto* renderer = obj->getComponent<host::MeshRenderer>();
    ASSERT_TRUE(filter && renderer && filter->sharedMesh());
    EXPECT_EQ(filter->sharedMesh()->name(), "BrushMesh");
    EXPECT_EQ(filter->sharedMesh()->subMeshCount(), 2);
    // Faces don't share vertices: 6 faces with 4 corners each give 24, where a cube with shared
    // corners would have 8.
    EXPECT_EQ(filter->sharedMesh()->vertexCount(), 24);
    ASSERT_EQ(renderer->sharedMaterials().size(), 2u);
    // The material passed in replaces both of the brush's own, but still fills one slot per
    // submesh.
    for (const auto& m : renderer->sharedMaterials()) EXPECT_EQ(m, red);
    EXPECT_FALSE(obj->getComponent<host::MeshCollider>());
    auto* info = obj->getComponent<house::DebugBrushInfo>();
    ASSERT_TRUE(info);
    EXPECT_EQ(info->brush, b);
}

TEST_F(SceneTest, FacesToAnObjectWithACollider) {
    auto b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    auto stone = host::Material::create("Standard");
    b->setAllSidesMaterial(geom::wrapMaterial(stone));
    host::SceneObject* obj = house::convertBrushSidesToGameObject(b->sides, "Walls", true);
    ASSERT_TRUE(obj);
    auto* collider = obj->getComponent<host::MeshCollider>();
    ASSERT_TRUE(collider);
    EXPECT_EQ(collider->sharedMesh(), obj->getComponent<host::MeshFilter>()->sharedMesh());
    EXPECT_EQ(obj->getComponent<host::MeshRenderer>()->sharedMaterial(), stone);

    host::SceneObject* dbg = house::getGameObject(*b->sides[0]->winding, host::Color(1, 0, 0, 1));
    ASSERT_TRUE(dbg);
    EXPECT_EQ(dbg->name(), "DebugWinding");
    auto mat = dbg->getComponent<host::MeshRenderer>()->sharedMaterial();
    ASSERT_TRUE(mat && mat->mainTexture());
    EXPECT_EQ(mat->mainTexture()->getPixel(0, 0).r, 1);
    // One side of a quad is 2 triangles, or 6 indices, and the second side doubles that to 12.
    EXPECT_EQ(dbg->getComponent<host::MeshFilter>()->sharedMesh()->indexCount(), 12);  // two-sided quad

    host::SceneObject* plane = house::getGameObject(geom::dPlane({0, 1, 0}, 2), mat);
    ASSERT_TRUE(plane);
    EXPECT_EQ(plane->name(), "DebugPlane");
}

TEST_F(SceneTest, PolylineEdgeColliders) {
    host::SceneObject* o = world.createObject("fence");
    auto& p = o->addComponent<house::Polyline>();
    // The last node repeats the one before it, so three nodes give two edges, of length 4 and 0.
    p.nodes = {{0, 0, 0}, {4, 0, 0}, {4, 0, 0}};
    p.SetupBoxColliders();
    ASSERT_EQ(o->transform().childCount(), 2);
    host::Transform* e1 = o->transform().find("Edge1");
    host::Transform* e2 = o->transform().find("Edge2");
    ASSERT_TRUE(e1 && e2);
    auto* box = e1->sceneObject().getComponent<host::BoxCollider>();
    ASSERT_TRUE(box);
    // The box's z size is the edge length, 4 here, so the edge object has to face along its edge
    // for the box to cover it.
    EXPECT_EQ(box->size(), Vector3(1, 1000, 4));
    // The edge object sits at the midpoint, (0 + 4) / 2 = 2. The direction below is compared by
    // absolute value because a box covers the edge whichever way it faces.
    EXPECT_NEAR(e1->position().x, 2, 1e-5);
    EXPECT_NEAR(std::abs(e1->forward().x), 1, 1e-5);
    // The second edge has no length: identity, not a rotation made of NaN.
    EXPECT_EQ(e2->rotation(), host::Quaternion::identity());
    EXPECT_EQ(e2->sceneObject().getComponent<host::BoxCollider>()->size().z, 0);

    host::LogCapture log;
    p.nodes = {{0, 0, 0}};
    p.SetupBoxColliders();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Can't SetupBoxColliders, must have at least 2 nodes!"));
}

TEST_F(SceneTest, PolylineFlatMeshChild) {
    host::SceneObject* o = world.createObject("yard");
    o->transform().setPosition({10, 0, 0});
    auto& p = o->addComponent<house::Polyline>();
    // An L shape with its inner corner at (1, 0, 1). It is not convex, so it has to be cut in two
    // before it can be meshed.
    p.nodes = {{0, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1}, {1, 0, 2}, {0, 0, 2}};
    host::LogCapture log;
    p.InstantiateAsPoly();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Polyline makes 2 convex polygons."));
    p.InstantiateAsPolyReversed();
    // The children are counted after a step, so that a removal waiting for the end of the frame is
    // done by then.
    world.step();
    ASSERT_EQ(o->transform().childCount(), 1);  // the first one was cleared
    host::Transform* child = o->transform().child(0);
    EXPECT_EQ(child->sceneObject().name(), "SidesObject");
    // The owner stands at x = 10, so a zero local position shows that the nodes are taken in the
    // owner's space and the offset is not added twice.
    EXPECT_EQ(child->localPosition(), Vector3(0, 0, 0));
    EXPECT_TRUE(child->sceneObject().getComponent<host::MeshCollider>());
    EXPECT_GT(child->sceneObject().getComponent<host::MeshFilter>()->sharedMesh()->indexCount(), 0);
}

TEST_F(SceneTest, BspShowsItsVisibleSurfaces) {
    auto tree = geom::dBSPSimple::buildBSP({Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1))}, true);
    host::LogCapture log;
    house::showGeometry(*tree);
    int shown = 0;
    // The comparison adds 1 for a match and 0 otherwise. A lone cube has nothing to cut or hide
    // its faces, so six windings are expected.
    for (host::SceneObject* o : world.activeScene()->roots()) shown += o->name() == "DebugWinding";
    EXPECT_EQ(shown, 6);
    EXPECT_FALSE(log.contains(host::LogLevel::Info, "Col vertex!"));
}

TEST_F(SceneTest, BrushMaterialsAreSceneFields) {
    const host::TypeInfo* t = host::TypeRegistry::find("BrushMaterials");
    ASSERT_TRUE(t);
    // Fields are looked up by their registered names, so renaming one in the type's description
    // fails here.
    for (const char* f : {"defaultMaterial", "wallsMaterial", "topMaterial", "bottomMaterial"}) {
        const host::FieldInfo* info = t->findField(f);
        ASSERT_TRUE(info) << f;
        EXPECT_EQ(info->kind, host::FieldKind::AssetRef);
    }
    // A polyline's brushes take the materials of the component on its object.
    host::SceneObject* o = world.createObject("yard");
    auto& p = o->addComponent<house::Polyline>();
    p.nodes = {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}};
    auto grass = host::Material::create("Standard");
    o->addComponent<house::BrushMaterials>().topMaterial = grass;
    // The square outline is already convex, so it comes back as a single brush. The component has
    // to be on the object before this call, as its materials are read during the conversion.
    geom::BrushList l = p.convertToBrushes(1, -1);
    ASSERT_EQ(l.size(), 1u);
    int tops = 0;
    // A face holds a wrapped material, so it is unwrapped before being compared with grass.
    // Exactly one face may match, since the other materials were left unset.
    for (const auto& s : l[0]->sides) tops += geom::toHostMaterial(s->material) == grass;
    EXPECT_EQ(tops, 1);
}

// Needs no world: the components are plain local values handed over by pointer, without a scene
// object.
TEST(BrushMaterialsTest, FacesTakeTheMaterialsByOrientation) {
    auto b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    auto hostMat = [](const char* name) {
        auto m = host::Material::create("Standard");
        m->setName(name);
        return m;
    };
    auto defH = hostMat("def"), wallH = hostMat("wall"), topH = hostMat("top"), bottomH = hostMat("bottom");
    geom::MaterialPtr def = geom::wrapMaterial(defH), wall = geom::wrapMaterial(wallH);
    geom::MaterialPtr top = geom::wrapMaterial(topH), bottom = geom::wrapMaterial(bottomH);

    house::BrushMaterials only;
    only.defaultMaterial = defH;
    house::applyMaterialsFrom(*b, &only);
    // With the other three materials unset, all the faces fall back to the default. def was
    // wrapped separately from what the faces received, so the comparison relies on two wraps of
    // one material being equal.
    for (const auto& s : b->sides) EXPECT_EQ(s->material, def);
    house::BrushMaterials all;
    all.defaultMaterial = defH;
    all.wallsMaterial = wallH;
    all.topMaterial = topH;
    all.bottomMaterial = bottomH;
    house::applyMaterialsFrom(*b, &all);
    EXPECT_EQ(b->sides[1]->material, bottom);  // normal +y: the bottom face
    EXPECT_EQ(b->sides[4]->material, top);     // normal -y: the top face
    // The four remaining faces are the upright ones. They take the wall material over the default
    // that is also set.
    for (int i : {0, 2, 3, 5}) EXPECT_EQ(b->sides[i]->material, wall);
    // A null component leaves the faces as they were, so side 0 keeps the wall material from the
    // call before.
    house::applyMaterialsFrom(*b, nullptr);
    EXPECT_EQ(b->sides[0]->material, wall);
}
