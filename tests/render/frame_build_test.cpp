// The CPU half of a frame: culling, LOD selection, sorting and batching, without GL.
#include <gtest/gtest.h>

#include "host/core/QualitySettings.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/LODGroup.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Lighting.h"
#include "host/render/Primitives.h"
#include "host/render/RenderTexture.h"
#include "host/render/RenderSystem.h"
#include "host/render/Renderer.h"
#include "host/render/SceneCollector.h"

using namespace host;

namespace {

// The camera stands at the origin and looks along +z. A screen of 200 by 100 gives it an aspect of
// 2, which the distances in the tests are worked out from.
struct FrameBuild : ::testing::Test {
    World world;
    Camera* cam = nullptr;
    // Used again for each build in a test, so every build has to replace what the last one left in
    // it.
    FrameData frame;

    FrameBuild() {
        Screen::setSize(200, 100);
        SceneObject* o = world.createObject("Camera");
        o->setTag("MainCamera");
        cam = &o->addComponent<Camera>();
    }
    // The material is set as shared, so cubes given the same one can fall into one batch.
    SceneObject* cube(Vector3 at, std::shared_ptr<Material> m) {
        SceneObject* c = createPrimitive(PrimitiveType::Cube);
        c->transform().setPosition(at);
        c->getComponent<MeshRenderer>()->setSharedMaterial(std::move(m));
        return c;
    }
    // A group 2 m high: level 0 above a relative height of 0.4 (within 4.33 m), level 1 above 0.05
    // (within 34.6 m), nothing past that.
    LODGroup& twoLevels(SceneObject*& group) {
        // Both cubes sit at the group's origin as its children, so moving or scaling the group
        // carries both levels with it. The group comes back through the reference parameter.
        auto m = Material::create("Standard");
        group = world.createObject("Group");
        SceneObject* l0 = cube({0, 0, 0}, m);
        SceneObject* l1 = cube({0, 0, 0}, m);
        l0->transform().setParent(&group->transform());
        l1->transform().setParent(&group->transform());
        LODGroup& lod = group->addComponent<LODGroup>();
        lod.setSize(2);
        // Levels run from the most detailed to the coarsest, with falling heights; a level holds
        // down to its own height.
        lod.setLODs({LOD(0.4f, {l0->getComponent<MeshRenderer>()}), LOD(0.05f, {l1->getComponent<MeshRenderer>()})});
        return lod;
    }
    // The result points into frame, so it is good only until the next build; a test that compares
    // two frames must copy what it needs. It expects the fixture's camera to be the only one.
    const CameraFrame& build() {
        RenderSystem::buildFrame(frame, Screen::width(), Screen::height());
        EXPECT_EQ(frame.cameras.size(), 1u);
        return frame.cameras.front();
    }
};

TEST_F(FrameBuild, OnlyWhatTheFrustumHoldsIsDrawn) {
    auto m = Material::create("Standard");
    // At 10 m the half width is 5.77 * 2 = 11.55. A cube centred at 11.9 reaches in to 11.4, so it
    // overlaps the edge and must be kept although its centre is outside. The cube at 0.2 reaches
    // from -0.3 to 0.7 and crosses the near plane in the same way.
    struct Row {
        const char* name;
        Vector3 at;
        bool drawn;
    } rows[] = {
        {"ahead", {0, 0, 10}, true},
        {"behind", {0, 0, -10}, false},
        {"far left", {-50, 0, 10}, false},
        {"overlapping the right edge", {11.9f, 0, 10}, true},  // half width at 10 m: 5.77 * aspect 2
        {"beyond the far plane", {0, 0, 2000}, false},
        {"straddling the near plane", {0, 0, 0.2f}, true},
    };
    for (const Row& r : rows) cube(r.at, m)->setName(r.name);
    const CameraFrame& cf = build();
    std::vector<std::string> drawn;
    // The items are matched to the rows by position, taken from the model matrix; this works
    // because no two rows share a place.
    for (const DrawItem& it : cf.opaque)
        for (const Row& r : rows)
            if (Vector3::distance(it.model.position(), r.at) < 1e-3f) drawn.push_back(r.name);
    for (const Row& r : rows) {
        bool found = std::find(drawn.begin(), drawn.end(), r.name) != drawn.end();
        EXPECT_EQ(found, r.drawn) << r.name;
    }
    EXPECT_EQ(cf.renderersSeen, 6);
    // The three left out are the one behind, the one far left and the one beyond the far plane.
    EXPECT_EQ(cf.culled, 3);
}

TEST_F(FrameBuild, OpaqueDrawsGroupByMaterialIntoBatchesAndTransparentOnesGoBackToFront) {
    auto a = Material::create("Standard");
    auto b = Material::create("Standard");
    auto glass = Material::create("FX/Glass/Stained BumpDistort");
    for (int i = 0; i < 3; ++i) cube({float(i), 0, 10.0f + i}, a);
    // Made between cubes of the other material, so the four of `a` can only end up in one batch if
    // the draws are sorted.
    cube({0, 1, 12}, b);
    cube({0, 2, 11}, a);
    // Made in the order 8, 20, 14, so neither the order of creation nor its reverse gives the
    // expected 20, 14, 8. Blended surfaces need the farther one drawn first.
    for (float z : {8.0f, 20.0f, 14.0f}) cube({1, 1, z}, glass);
    const CameraFrame& cf = build();

    ASSERT_EQ(cf.opaque.size(), 5u);
    ASSERT_EQ(cf.opaqueBatches.size(), 2u);  // the four cubes of `a`, then the one of `b`
    EXPECT_EQ(cf.opaqueBatches[0].count + cf.opaqueBatches[1].count, 5u);
    // Which material comes first is left open, so the batch is picked by its count.
    const DrawBatch& big = cf.opaqueBatches[0].count == 4 ? cf.opaqueBatches[0] : cf.opaqueBatches[1];
    for (uint32_t i = 1; i < big.count; ++i)  // front to back within a batch
        EXPECT_LE(cf.opaque[big.first + i - 1].viewDepth, cf.opaque[big.first + i].viewDepth);

    ASSERT_EQ(cf.transparent.size(), 3u);
    EXPECT_FLOAT_EQ(cf.transparent[0].model.position().z, 20);
    EXPECT_FLOAT_EQ(cf.transparent[1].model.position().z, 14);
    EXPECT_FLOAT_EQ(cf.transparent[2].model.position().z, 8);
}

TEST_F(FrameBuild, LodSelectionHidesTheOtherLevelsAndEverythingPastTheLast) {
    SceneObject* group = nullptr;
    LODGroup& lod = twoLevels(group);
    // Relative height 2 / (2 d tan 30°): 0.4 at 4.33 m, 0.05 at 34.6 m.
    struct Row {
        float distance;
        int level;
        size_t drawn;
    } rows[] = {{3, 0, 1}, {4.2f, 0, 1}, {4.5f, 1, 1}, {30, 1, 1}, {40, -1, 0}};
    for (const Row& r : rows) {
        group->transform().setPosition({0, 0, r.distance});
        // The level is chosen while the frame is built, so activeLevel has to be read after this
        // call.
        const CameraFrame& cf = build();
        EXPECT_EQ(lod.activeLevel(), r.level) << r.distance;
        EXPECT_EQ(cf.opaque.size(), r.drawn) << r.distance;
        // One level drawn leaves the other hidden; past the last limit both are.
        EXPECT_EQ(cf.lodHidden, r.drawn ? 1 : 2) << r.distance;
    }
    // Scale counts: the group twice as large looks like one at half the distance.
    group->transform().setLocalScale({2, 2, 2});
    // At 8 m the doubled group has a height of 4 / (2 * 8 * tan 30°) = 0.433, above 0.4. Without
    // the scale it would be 0.217 and the second level.
    group->transform().setPosition({0, 0, 8});
    build();
    EXPECT_EQ(lod.activeLevel(), 0);
}

TEST_F(FrameBuild, CameraMatricesPutTheViewAxisAtTheScreenCentre) {
    cam->transform().setPosition({1, 2, 3});
    // Looks along (3, 0, 4), which is not a world axis, so swapped axes or a wrong sign in the
    // view matrix would show.
    cam->transform().lookAt({4, 2, 7});
    cam->setNearClipPlane(0.5f);
    cam->setFarClipPlane(50);
    // The matrix on the right acts first: world to camera, then camera to clip space.
    Matrix4x4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
    auto ndc = [&](Vector3 p) {
        Vector4 c = vp * Vector4(p, 1);
        // The divide by w gives the perspective. The near plane then lies at z -1 and the far
        // plane at 1, as in OpenGL.
        return Vector3{c.x / c.w, c.y / c.w, c.z / c.w};
    };
    Vector3 fwd = cam->transform().forward();
    Vector3 atNear = ndc(Vector3{1, 2, 3} + fwd * 0.5f), atFar = ndc(Vector3{1, 2, 3} + fwd * 50.0f);
    EXPECT_NEAR(atNear.x, 0, 1e-4);
    EXPECT_NEAR(atNear.y, 0, 1e-4);
    EXPECT_NEAR(atNear.z, -1, 1e-4);
    EXPECT_NEAR(atFar.z, 1, 1e-3);
    // Agrees with the camera's own viewport maths.
    Vector3 p{2, 3, 9};
    Vector3 vpPoint = cam->worldToViewportPoint(p);
    Vector3 n = ndc(p);
    // Viewport points run from 0 to 1 and these from -1 to 1, hence the shift and the halving.
    EXPECT_NEAR((n.x + 1) * 0.5f, vpPoint.x, 1e-4);
    EXPECT_NEAR((n.y + 1) * 0.5f, vpPoint.y, 1e-4);
}

TEST_F(FrameBuild, SubmeshesWithoutAMaterialSlotAndDestroyedMeshesAreSkipped) {
    // A copy, because the primitive's mesh may be shared and the split below would change it for
    // its other users.
    auto mesh = primitiveMesh(PrimitiveType::Cube)->copy();
    auto tris = mesh->triangles();
    mesh->setSubMeshCount(2);
    // The first two triangles become one submesh and the rest the other, so together they still
    // cover the whole cube.
    mesh->setTriangles(std::vector<int32_t>(tris.begin(), tris.begin() + 6), 0);
    mesh->setTriangles(std::vector<int32_t>(tris.begin() + 6, tris.end()), 1);
    SceneObject* o = world.createObject("two parts");
    o->transform().setPosition({0, 0, 5});
    o->addComponent<MeshFilter>().setSharedMesh(mesh);
    o->addComponent<MeshRenderer>().setSharedMaterial(Material::create("Standard"));
    EXPECT_EQ(build().opaque.size(), 1u);  // one slot: the second submesh is not drawn
    // The local shared pointer still holds the mesh here, so the frame has to notice that the mesh
    // was destroyed and cannot go by a null pointer.
    world.destroyNow(mesh.get());
    EXPECT_EQ(build().opaque.size(), 0u);
}

// The sun's map takes the opaque renderers that cast, also those out of the view between it and
// the sun; what casts only is in the map, not the picture; and the receive flag reaches the draws.
TEST_F(FrameBuild, TheSunsMapHoldsTheCastersAndOnlyAtLevelsWithShadows) {
    // Quality settings are static and would carry over from one test to the next, so they are
    // reset both here and at the end.
    QualitySettings::reset();
    Light& sun = world.createObject("Sun")->addComponent<Light>();
    sun.transform().setEulerAngles({90, 0, 0});  // straight down
    sun.shadows = LightShadows::Soft;
    // inMap and inView are separate because the two lists are chosen apart: a cube 60 m up is out
    // of the picture yet can shade it, and glass is in the picture but not in the map.
    struct Row {
        const char* name;
        Vector3 at;
        ShadowCastingMode mode;
        bool receives;
        const char* shader;
        bool inMap, inView;
    } rows[] = {
        {"ahead", {0, 0, 10}, ShadowCastingMode::On, true, "Standard", true, true},
        {"above the view, towards the sun", {0, 60, 10}, ShadowCastingMode::On, true, "Standard", true, false},
        {"casting only", {2, 0, 10}, ShadowCastingMode::ShadowsOnly, true, "Standard", true, false},
        {"casting none", {-2, 0, 10}, ShadowCastingMode::Off, false, "Standard", false, true},
        {"glass", {0, 2, 10}, ShadowCastingMode::On, true, "FX/Glass/Stained BumpDistort", false, true},
        {"beyond the shadow distance", {0, 0, 400}, ShadowCastingMode::On, true, "Standard", false, true},
    };
    for (const Row& r : rows) {
        SceneObject* c = cube(r.at, Material::create(r.shader));
        c->setName(r.name);
        c->getComponent<MeshRenderer>()->setShadowCastingMode(r.mode);
        c->getComponent<MeshRenderer>()->setReceiveShadows(r.receives);
    }
    // Keeps the cube at 400 m inside the view, so that the shadow distance alone keeps it out of
    // the map.
    cam->setFarClipPlane(500);
    EXPECT_FALSE(build().shadow.on) << "the lowest level draws no shadows";
    // The levels count from 0, so the last one is the number of names less one.
    QualitySettings::setQualityLevel(int(QualitySettings::names().size()) - 1, true);
    const CameraFrame& cf = build();
    ASSERT_TRUE(cf.shadow.on);
    EXPECT_TRUE(cf.shadow.soft);
    EXPECT_EQ(cf.shadow.resolution, QualitySettings::current().shadowResolution);
    // Finds a draw by its exact position, which holds because the cubes have no parent and stay
    // where they were put. Gives null if there is none; the pointer is good until the next build.
    auto at = [](const std::vector<DrawItem>& items, Vector3 p) -> const DrawItem* {
        for (const DrawItem& it : items)
            if (it.model.position() == p) return &it;
        return nullptr;
    };
    for (const Row& r : rows) {
        EXPECT_EQ(at(cf.shadow.casters, r.at) != nullptr, r.inMap) << r.name;
        const DrawItem* seen = at(cf.opaque, r.at);
        // Glass is kept in the transparent list, so a cube missing from the opaque one may still
        // be in view.
        if (!seen) seen = at(cf.transparent, r.at);
        EXPECT_EQ(seen != nullptr, r.inView) << r.name;
        if (seen) {
            EXPECT_EQ(seen->receiveShadows, r.receives) << r.name;
        }
    }
    for (const DrawItem& it : cf.shadow.casters) {  // inside the map's box
        Vector3 c = cf.shadow.lightViewProjection.multiplyPoint(it.model.position());
        // The map covers -1 to 1 on each axis; the extra 0.01 allows for rounding.
        EXPECT_LE(std::fabs(c.x), 1.01f);
        EXPECT_LE(std::fabs(c.y), 1.01f);
        EXPECT_LE(std::fabs(c.z), 1.01f);
    }
    sun.shadows = LightShadows::None;
    // Quality is still at the highest level, so it is the light's own setting that turns the map
    // off.
    EXPECT_FALSE(build().shadow.on) << "a light without shadows";
    QualitySettings::reset();
}

// The map's centre snaps to whole texels: a small step of the camera moves a world point across the
// map by whole texels, so edges do not crawl.
TEST_F(FrameBuild, TheSunsMapMovesByWholeTexels) {
    QualitySettings::setQualityLevel(int(QualitySettings::names().size()) - 1, true);
    Light& sun = world.createObject("Sun")->addComponent<Light>();
    // A slanted sun keeps the map's axes off the world's, so a camera step along x or z moves
    // along both axes of the map.
    sun.transform().setEulerAngles({50, 30, 0});
    sun.shadows = LightShadows::Hard;
    cube({0, 0, 10}, Material::create("Standard"));
    // Copied by value, since the next build writes over the frame.
    Matrix4x4 a = build().shadow.lightViewProjection;
    // Uneven distances, so that the step is unlikely to be a whole number of texels by itself.
    cam->transform().setPosition({0.37f, 0, 0.61f});
    Matrix4x4 b = build().shadow.lightViewProjection;
    Vector3 p{3, 1, 12};
    Vector3 pa = a.multiplyPoint(p), pb = b.multiplyPoint(p);
    // The map is 2 units wide in its own space, so one unit is half the resolution in texels: at
    // 1024, a shift of 2 / 1024 is 1 texel. Depth is left out, as it does not move the edges.
    const float half = QualitySettings::current().shadowResolution * 0.5f;
    for (float d : {(pa.x - pb.x) * half, (pa.y - pb.y) * half}) EXPECT_NEAR(d, std::round(d), 1e-2f);
    QualitySettings::reset();
}

TEST_F(FrameBuild, TheLevelsLodBiasKeepsDetailFartherOut) {
    SceneObject* group = nullptr;
    LODGroup& lod = twoLevels(group);
    group->transform().setPosition({0, 0, 6});  // relative height 0.29: the second level at a bias of 1
    QualitySettings::reset();
    build();
    EXPECT_EQ(lod.activeLevel(), 1);
    // To reach the first level, the height of 0.289 has to count for at least 0.4, which is a
    // factor of about 1.39.
    QualitySettings::setQualityLevel(int(QualitySettings::names().size()) - 1, true);
    build();
    EXPECT_EQ(lod.activeLevel(), 0) << "at a bias of " << QualitySettings::current().lodBias;
    QualitySettings::reset();
}

// A camera with a target texture draws first, in the texture's pixels, and names its target.
TEST_F(FrameBuild, CamerasDrawingIntoTexturesComeFirstInTheirTexturesPixels) {
    auto tex = RenderTexture::create(64, 32, "Monitor");
    ASSERT_TRUE(tex);
    Camera& rc = world.createObject("Monitor camera")->addComponent<Camera>();
    rc.targetTexture = tex;
    rc.depth = 10;  // drawn first all the same
    // Called directly because build() expects a single camera, and the fixture's own is here as
    // well.
    RenderSystem::buildFrame(frame, Screen::width(), Screen::height());
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(frame.cameras[0].target, tex.get());
    EXPECT_EQ(frame.cameras[0].pixelRect, Rect(0, 0, 64, 32));
    EXPECT_EQ(frame.cameras[1].target, nullptr);
    EXPECT_EQ(frame.cameras[1].pixelRect, Rect(0, 0, 200, 100));
    EXPECT_FLOAT_EQ(rc.aspect(), 2);
    // A size that is too large gives null and no texture, so callers have to check the result.
    EXPECT_EQ(RenderTexture::create(5000, 5, "too big"), nullptr);
}

}  // namespace

TEST(ScreenPassSources, EachCameraAsksTheSourcesInTheOrderTheyWereFirstSet) {
    World world;
    Screen::setSize(64, 64);
    // Two cameras, so that each source is seen to run once for each of them.
    for (const char* name : {"A", "B"}) world.createObject(name)->addComponent<Camera>();
    auto tagged = [](std::string tag) {
        // The tag is captured by value, because the source is kept and called long after tagged
        // has returned.
        return [tag](const Camera& c, std::vector<ScreenPass>& out) {
            ScreenPass p;
            p.name = tag + "@" + c.sceneObject().name();
            out.push_back(p);
        };
    };
    // Joins the pass names in their order, so one comparison checks which passes are there and how
    // they are ordered.
    auto names = [](const CameraFrame& cf) {
        std::string s;
        for (const ScreenPass& p : cf.screenPasses) s += p.name + " ";
        return s;
    };
    FrameData frame;
    RenderSystem::setScreenPassSource("first", tagged("one"));
    RenderSystem::setScreenPassSource("second", tagged("two"));
    RenderSystem::buildFrame(frame, 64, 64);
    ASSERT_EQ(frame.cameras.size(), 2u);
    EXPECT_EQ(names(frame.cameras[0]), "one@A two@A ");
    EXPECT_EQ(names(frame.cameras[1]), "one@B two@B ");

    RenderSystem::setScreenPassSource("first", tagged("uno"));  // replaced where it stood
    RenderSystem::buildFrame(frame, 64, 64);
    // Setting a known key again keeps its place; had it been moved to the end, this would read two
    // before uno.
    EXPECT_EQ(names(frame.cameras[0]), "uno@A two@A ");

    // An empty function takes a source away. The sources are static and would otherwise go on
    // adding passes in later tests.
    RenderSystem::setScreenPassSource("first", {});
    RenderSystem::setScreenPassSource("second", {});
    // Builds into the same frame, so passes left over from the build before would show.
    RenderSystem::buildFrame(frame, 64, 64);
    EXPECT_EQ(names(frame.cameras[0]), "");  // and the last frame's passes are gone
}
