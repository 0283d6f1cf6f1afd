// A small valley drawn headless at noon and at midnight through the whole day rig: the clock, the
// weather's fog and the sky material. The pictures are kept under the build folder (artefacts/) for a
// person to look at.
#include <gtest/gtest.h>

#include "EnvFixture.h"
#include "environment/FogManager.h"
#include "environment/TimeOfDay.h"
#include "host/core/Files.h"
#include "host/core/Screen.h"
#include "host/render/Lighting.h"
#include "host/render/Material.h"
#include "host/render/Primitives.h"
#include "host/render/RenderSystem.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

// Mean brightness (0..765) of a band of rows, counted from the top of the picture.
float bandBrightness(const RgbaImage& img, float fromTop, float toTop) {
    double sum = 0;
    int n = 0;
    // For a picture 180 high, the band from 0 to 0.2 covers rows 0 to 35. With every second column
    // of 320 taken, that makes 36 * 160 = 5760 samples.
    for (int y = int(img.height * fromTop); y < int(img.height * toTop); ++y)
        for (int x = 0; x < img.width; x += 2) {
            // Rows are stored bottom-up.
            Color32 p = img.pixel(x, img.height - 1 - y);
            sum += p.r + p.g + p.b;
            ++n;
        }
    // A band too thin to hold a row has no samples and gives 0 instead of dividing by zero.
    return n ? float(sum / n) : 0;
}

struct DayNightPictures : EnvWorld {
    TimeOfDayManager* tod = nullptr;

    DayNightPictures() {
        // The size is set before the backend is attached, and the picture test relies on the width
        // of 320.
        Screen::setSize(320, 180);
        RenderSystem::attach(RenderBackends::createHeadless(), false);
        Prefs::setFloat("drawDistanceScale", 1);
        cam->transform().setPosition({0, 3, -14});
        cam->transform().lookAt({0, 2.2f, 0});

        shape(PrimitiveType::Plane, {0, 0, 0}, {20, 1, 20}, {0.3f, 0.55f, 0.22f, 1});
        shape(PrimitiveType::Cube, {-3, 1.5f, 2}, {4, 3, 4}, {0.75f, 0.7f, 0.62f, 1});
        shape(PrimitiveType::Cube, {-3, 3.5f, 2}, {4.4f, 1, 4.4f}, {0.55f, 0.2f, 0.15f, 1});
        shape(PrimitiveType::Cylinder, {4, 1.5f, 4}, {0.4f, 1.5f, 0.4f}, {0.4f, 0.28f, 0.16f, 1});
        shape(PrimitiveType::Sphere, {4, 3.8f, 4}, {2.6f, 2.6f, 2.6f}, {0.2f, 0.45f, 0.18f, 1});

        SceneObject* rig = world.createObject("TimeOfDay");
        Light& sun = world.createObject("Directional Light")->addComponent<Light>();
        // The manager gets its sun and sky material before the world is first stepped, so both are
        // in place when it begins to work.
        tod = &rig->addComponent<TimeOfDayManager>();
        tod->m_DirectionalLight = &sun;
        tod->skyMaterial = Material::create("Standard");
        // As a map sets it: the sky dims after dusk.
        tod->useExposureCurve = true;
        // The keys run over the day as a fraction. Noon is 12 / 24 = 0.5, on the flat stretch at
        // 1.3, and midnight lies before the first key, whose value is 0.3.
        tod->exposureCurve = {{0.2f, 0.3f}, {0.3f, 1.3f}, {0.7f, 1.3f}, {0.8f, 0.3f}};

        WeatherDef& sunny = world.createObject("Sunny")->addComponent<WeatherDef>();
        sunny.weatherName = "Sunny";
        sunny.fogStart = 150;
        sunny.fogEnd = 300;
        FogManager& fog = world.createObject("FogManager")->addComponent<FogManager>();
        world.step(0.02f);
        // The weather is chosen after a step, once the fog manager has started. The current far
        // distance is then put straight at Sunny's fogEnd of 300, so the pictures do not depend on
        // how fast the fog gets there.
        fog.setWeather("Sunny");
        fog.curFar = 300;
    }
    // The render system is static and outlives the fixture. This body runs before the base class
    // destroys the world, so the backend is detached while the scene still exists.
    ~DayNightPictures() override { RenderSystem::attach(nullptr, false); }

    void shape(PrimitiveType type, Vector3 pos, Vector3 scale, Color c) {
        SceneObject* o = createPrimitive(type);
        o->transform().setPosition(pos);
        o->transform().setLocalScale(scale);
        // Each shape gets a material of its own, so that colouring one does not recolour the
        // others.
        auto m = Material::create("Standard");
        m->setColor(c);
        o->getComponent<MeshRenderer>()->setSharedMaterial(m);
    }

    RgbaImage pictureAt(float hour, const char* file) {
        tod->timeline = hour;
        // The sun, fog and sky follow the clock as frames run, so a few are stepped before the
        // capture. They are short enough to leave the hour practically unchanged.
        world.stepFrames(3, 0.02f);
        RgbaImage img;
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a picture.
        EXPECT_TRUE(RenderSystem::capture(img));
        EXPECT_TRUE(writePng(artefact(file), img)) << file;
        return img;
    }
};

TEST_F(DayNightPictures, NoonIsBrightAndMidnightDark) {
    // Without a real backend there is nothing to measure, so the test stops here rather than
    // compare empty pictures.
    ASSERT_TRUE(RenderSystem::backend() && !RenderSystem::backend()->isNull()) << "headless GL is installed here";
    RgbaImage noon = pictureAt(12, "day_noon.png");
    RgbaImage night = pictureAt(0, "day_midnight.png");
    ASSERT_EQ(noon.width, 320);
    const float noonSky = bandBrightness(noon, 0, 0.2f), nightSky = bandBrightness(night, 0, 0.2f);
    const float noonGround = bandBrightness(noon, 0.85f, 1), nightGround = bandBrightness(night, 0.85f, 1);
    EXPECT_GT(noonSky, 300) << "a light sky at noon";
    // Compared with the noon sky and not with a fixed level, so the check holds if the overall
    // brightness shifts.
    EXPECT_LT(nightSky, noonSky / 3) << "a dark sky at midnight";
    EXPECT_GT(noonGround, 2 * nightGround) << "the sun lights the grass, the moon only dimly";
    // The grass is green by day.
    Color32 g = noon.pixel(160, 8);
    // The sample is in the middle column, 8 rows above the bottom edge, where the ground fills the
    // view. Its material has green 0.55 against red 0.3 and blue 0.22.
    EXPECT_GT(int(g.g), int(g.r));
    EXPECT_GT(int(g.g), int(g.b));
}

}  // namespace

#include "environment/WaterScreenEffects.h"
#include "host/render/ImageEffects.h"

namespace {

TEST_F(DayNightPictures, UnderWaterThePictureBlursAndBends) {
    ASSERT_TRUE(RenderSystem::backend() && !RenderSystem::backend()->isNull());
    SceneObject& o = cam->sceneObject();
    // The order in which the effects are added matters: the passes are expected to run in this
    // same order.
    o.addComponent<BlurEffect>();
    o.addComponent<FisheyeEffect>();
    o.addComponent<EdgeDetectionEffect>();
    o.addComponent<VortexEffect>();
    WaterScreenEffects& fx = o.addComponent<WaterScreenEffects>();
    // Taken at the same hour as the later picture and with the effects already on the camera, so
    // the switch made by refreshSettings accounts for the difference.
    RgbaImage dry = pictureAt(12, "water_above.png");
    fx.refreshSettings(true, false);
    FrameData frame;
    // Builds the description of a frame, so that the passes can be checked by name and order
    // without reading pixels.
    RenderSystem::buildFrame(frame, 320, 180);
    ASSERT_FALSE(frame.cameras.empty());
    std::vector<std::string> names;
    for (const ScreenPass& p : frame.cameras[0].screenPasses) names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"blur", "fisheye", "edges", "vortex"})) << "in component order";
    EXPECT_EQ(frame.cameras[0].screenPasses[0].repeat, 3) << "the blur's iterations";
    RgbaImage wet = pictureAt(12, "water_below.png");
    // Every third pixel both ways gives 107 * 60 = 6420 samples, so 500 is about 8 percent of
    // them. A sample counts when its three channel differences add up to more than 30, which
    // ignores small shifts in shade.
    int changed = 0;
    for (int y = 0; y < dry.height; y += 3)
        for (int x = 0; x < dry.width; x += 3) {
            Color32 a = dry.pixel(x, y), b = wet.pixel(x, y);
            if (std::abs(int(a.r) - b.r) + std::abs(int(a.g) - b.g) + std::abs(int(a.b) - b.b) > 30) ++changed;
        }
    EXPECT_GT(changed, 500) << "the underwater picture differs widely";
    // Leaving the water must take the passes out of the frame entirely, although the effect
    // components stay on the camera.
    fx.refreshSettings(false, false);
    RenderSystem::buildFrame(frame, 320, 180);
    EXPECT_TRUE(frame.cameras[0].screenPasses.empty()) << "back above the surface";
}

}  // namespace
