// Render settings per world, the sun, and the host's meshes and materials named in scene files.
#include <gtest/gtest.h>

#include <cmath>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/BuiltinAssets.h"
#include "host/render/Lighting.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"

using namespace host;

// The first world lives in its own scope so that it is destroyed before the second is made.
// Settings changed in it must not be seen by the next world.
TEST(RenderSettings, EachWorldStartsFromTheDefaultsAndFloatsRefuseNonFinite) {
    {
        World w;
        EXPECT_FALSE(RenderSettings::fog());
        RenderSettings::setFog(true);
        RenderSettings::setFogDensity(0.3f);
        LogCapture log;
        RenderSettings::setFogDensity(NAN);
        RenderSettings::setFogEndDistance(INFINITY);
        // The value 7 is cast in as an out-of-range mode. Like NaN and infinity above it, it is
        // refused with one warning and leaves the old value, hence the three warnings counted.
        RenderSettings::setFogMode(static_cast<FogMode>(7));
        EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.3f);
        EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 300.0f);
        EXPECT_EQ(RenderSettings::fogMode(), FogMode::ExponentialSquared);
        EXPECT_EQ(log.count(LogLevel::Warning), 3u);
    }
    World fresh;
    EXPECT_FALSE(RenderSettings::fog());
    EXPECT_FLOAT_EQ(RenderSettings::fogDensity(), 0.01f);
}

TEST(RenderSettings, TheSunIsTheOneSetWhileItShinesElseTheFirstDirectionalLight) {
    World w;
    EXPECT_EQ(RenderSettings::sun(), nullptr);
    // The point light is created before the directional ones, so taking simply the first light
    // would fail here.
    Light& point = w.createObject("Lamp")->addComponent<Light>();
    point.type = LightType::Point;
    Light& first = w.createObject("Sun")->addComponent<Light>();
    Light& second = w.createObject("Moon")->addComponent<Light>();
    EXPECT_EQ(RenderSettings::sun(), &first);
    RenderSettings::setSun(&second);
    EXPECT_EQ(RenderSettings::sun(), &second);
    // Deactivating the chosen light's object makes the lookup fall back to the first directional
    // light, without setSun being called again.
    second.sceneObject().setActive(false);
    EXPECT_EQ(RenderSettings::sun(), &first);
    // A 90 degree turn about x takes forward from +z to -y; the tolerance absorbs trigonometric
    // rounding.
    first.transform().setEulerAngles({90, 0, 0});  // pointing straight down
    EXPECT_NEAR(first.direction().y, -1.0f, 1e-5f);
}

TEST(BuiltinAssets, SceneFilesNameHostMeshesAndContentMaterials) {
    World w;
    const char* scene = R"({"objects": [
        {"id": 1, "name": "Box", "components": [
            {"type": "MeshFilter", "fields": {"sharedMesh": {"asset": "Cube"}}},
            {"type": "MeshRenderer", "fields": {"sharedMaterials": [{"asset": "Grass"}, {"asset": "Grass"}]}}]}]})";
    ASSERT_TRUE(w.buildFromSceneText(scene, "test"));
    SceneObject* box = w.find("Box");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getComponent<MeshFilter>()->sharedMesh(), primitiveMesh(PrimitiveType::Cube));
    const auto& mats = box->getComponent<MeshRenderer>()->sharedMaterials();
    ASSERT_EQ(mats.size(), 2u);
    ASSERT_TRUE(mats[0]);
    EXPECT_EQ(mats[0], mats[1]);  // one shared material per name
    EXPECT_EQ(mats[0]->name(), "Grass");
    EXPECT_EQ(mats[0]->shader(), Shader::find("Standard"));
    // Only the balance of the colour is checked, so the content's exact shade can change while
    // green exceeds red.
    EXPECT_GT(mats[0]->color().g, mats[0]->color().r);

    // A name resolves only together with a fitting type: "Sphere" is a mesh but no material. The
    // path-like names must find nothing even when a null type is passed.
    struct Row {
        const char* name;
        const TypeInfo* type;
        bool found;
    } rows[] = {{"Sphere", &Mesh::staticType(), true},   {"Sphere", &Material::staticType(), false},
                {"Grass", &Mesh::staticType(), false},   {"No Such Thing", nullptr, false},
                {"../scenes/MainMenu", nullptr, false}, {"/etc/passwd", nullptr, false}};
    for (const Row& r : rows) EXPECT_EQ(!builtinAsset(r.type, r.name).isNone(), r.found) << r.name;
}
