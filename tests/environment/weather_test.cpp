/*
 * Runs the fog manager, weather definitions and cloud layers in a stepped world and compares what
 * they leave in the render settings, the camera and the materials with worked numbers. A weather
 * gives the manager a target far distance and grayness, which it approaches frame by frame and
 * passes on to the camera, the time of day and the clouds. Draw distance scale, cloud quality and
 * the random generator are static state, so tests set them before relying on them. Weathers are
 * added before the manager's first step, and their order of adding fixes their index.
 */
#include <gtest/gtest.h>

#include <vector>

#include "EnvFixture.h"
#include "characters/TestVMAnim.h"
#include "environment/CloudsParent.h"
#include "environment/FogManager.h"
#include "environment/TimeOfDay.h"
#include "host/core/Log.h"
#include "host/render/Lighting.h"
#include "host/render/Material.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

// Both pointers stay null until weatherModule() runs; tests that build their own manager leave
// them so.
struct WeatherTest : EnvWorld {
    FogManager* fog = nullptr;
    SceneObject* rainObject = nullptr;

    // The scale is static and outlives a test, so it goes back to 0, the value that stands for a
    // slider never moved.
    WeatherTest() { FogManager::drawDistScale = 0; }

    WeatherDef& addWeather(const char* name, float start, float end, float grey, SceneObject* object = nullptr) {
        WeatherDef& w = world.createObject(name)->addComponent<WeatherDef>();
        w.weatherName = name;
        w.fogStart = start;
        w.fogEnd = end;
        w.fogGrayness = grey;
        w.weatherObject = object;
        return w;
    }
    // The weather module as a map loads it: a rain with its particle rig, a sun, and the manager.
    void weatherModule() {
        // Rain is added first and so gets index 0, which the random draw and the index lookups
        // below depend on. The closing step gives the manager its first frame.
        rainObject = world.createObject("RainRig");
        addWeather("Rain", 150, 300, 1, rainObject);
        addWeather("Sunny", 400, 500, 0);
        fog = &world.createObject("FogManager")->addComponent<FogManager>();
        world.step(0.02f);
    }
};

// The difference takes the shorter way round 24 hours: 22 to 2 crosses midnight as +4, not -20. At
// exactly 12 both ways are equal and the positive one wins. An hour of 30 counts as 6, so reaching
// 0 takes -6.
TEST(WeatherMaths, HoursOnTheCircleAndTheDayFraction) {
    struct Row {
        const char* name;
        float current, target, delta;
    };
    for (Row r : {Row{"forward", 22, 2, 4}, Row{"backward", 2, 22, -4}, Row{"half a day is +12", 0, 12, 12},
                  Row{"same hour", 5, 5, 0}, Row{"out of range wraps", 30, 0, -6}}) {
        EXPECT_NEAR(FogManager::DeltaTime(r.current, r.target), r.delta, 1e-4f) << r.name;
    }
    // The morning ramp is linear from 5.5 to 6, which puts 5.75 at 0.5; in the evening 18.25 is
    // again half way.
    for (auto [hour, frac] : {std::pair{5.75f, 0.5f}, std::pair{23.0f, 0.0f}, std::pair{12.0f, 1.0f},
                              std::pair{5.5f, 0.0f}, std::pair{18.25f, 0.5f}, std::pair{6.0f, 1.0f}}) {
        EXPECT_NEAR(FogManager::dayFractionAt(hour), frac, 1e-4f) << hour;
    }
    // The arguments are value, from and to. Values outside the range are clamped to exactly 0 or
    // 1, and 3 between 2 and 4 gives (3 - 2) / (4 - 2) = 0.5.
    EXPECT_EQ(FogManager::getLerpValFromTo(1, 2, 4), 0);
    EXPECT_EQ(FogManager::getLerpValFromTo(5, 2, 4), 1);
    EXPECT_FLOAT_EQ(FogManager::getLerpValFromTo(3, 2, 4), 0.5f);
}

// The settled far distance is start + (end - start) * scale, so 400 to 500 at 0.5 gives 450. Fog
// then starts 80 before it and ends 10 before it: 370 and 440. At a far distance of 50 the start
// would be -30 and is held at 0.
TEST_F(WeatherTest, FarDistanceSettlesFromTheDrawDistanceOption) {
    struct Row {
        const char* name;
        bool storeScale;
        float scale;
        const char* weather;  // nullptr: none
        float far, fogStart, fogEnd;
    };
    const Row rows[] = {
        {"slider never moved: the weather's fog start", false, 0, "Default", 400, 320, 390},
        {"scale 1: the fog end", true, 1, "Default", 500, 420, 490},
        {"scale 0.5", true, 0.5f, "Default", 450, 370, 440},
        {"scale above 1 is clamped", true, 3, "Default", 500, 420, 490},
        {"no weather: the defaults from 50", false, 0, nullptr, 50, 0, 40},
        {"no weather at full scale: 2000", true, 1, nullptr, 2000, 1920, 1990},
    };
    addWeather("Default", 400, 500, 0);
    for (const Row& r : rows) {
        // Empties the preferences for each row; otherwise the fifth row would find the 3 stored by
        // the fourth and not the expected 0.
        Prefs::useMemoryOnly();
        if (r.storeScale) Prefs::setFloat("drawDistanceScale", r.scale);
        FogManager& fm = world.createObject("Fog")->addComponent<FogManager>();
        world.step(0.02f);
        // The stored scale is kept as read, even 3; the clamp to 1 shows only in the distances.
        EXPECT_FLOAT_EQ(FogManager::drawDistScale, r.storeScale ? r.scale : 0) << r.name;
        fm.setWeather(r.weather ? r.weather : "NoSuchWeather");
        // At 100 units per second the longest way, up to 2000, takes about 20 seconds, so 25 lets
        // every row settle.
        run(25, 0.1f);
        EXPECT_NEAR(fm.curFar, r.far, 1e-3f) << r.name;
        EXPECT_NEAR(cam->farClipPlane(), r.far, 1e-3f) << r.name;
        EXPECT_NEAR(RenderSettings::fogStartDistance(), r.fogStart, 1e-3f) << r.name;
        EXPECT_NEAR(RenderSettings::fogEndDistance(), r.fogEnd, 1e-3f) << r.name;
        EXPECT_TRUE(RenderSettings::fog()) << r.name;
        EXPECT_EQ(RenderSettings::fogMode(), FogMode::Linear) << r.name;
        // Removed at once, so that the next row's manager alone drives the camera and the fog.
        world.destroyNow(&fm.sceneObject());
    }
}

TEST_F(WeatherTest, SliderStoresTheScaleAndFogRampsAtAHundredPerSecond) {
    addWeather("Sunny", 400, 500, 0);
    FogManager& fm = world.createObject("Fog")->addComponent<FogManager>();
    world.step(0.02f);
    fm.setWeather("Sunny");
    // Starts the ramp from a known point, since the step above has already run the manager. After
    // 3.9 seconds it stands near 390.
    fm.curFar = 0;
    run(3.9f, 0.1f);
    EXPECT_LT(fm.curFar, 400);
    EXPECT_GT(fm.curFar, 380);
    run(0.2f, 0.1f);
    EXPECT_FLOAT_EQ(fm.curFar, 400) << "the target 400 is reached after 4 seconds, without overshoot";

    // Scale 1 moves the target from 400 to 500, so half a second adds 50 and the ramp is caught
    // half way.
    FogManager::setDrawDistanceScale(1);
    EXPECT_FLOAT_EQ(Prefs::getFloat("drawDistanceScale", -1), 1);
    run(0.5f, 0.1f);
    EXPECT_NEAR(fm.curFar, 450, 1e-3f);

    // Applies a far distance directly, with no frame in between: 60 - 80 is held at 0, and the end
    // is 60 - 10 = 50.
    FogManager::setWithLerp(60);
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 0) << "never below 0";
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 50);
    EXPECT_FLOAT_EQ(cam->farClipPlane(), 60);
    EXPECT_TRUE(colorNear(cam->backgroundColor, RenderSettings::fogColor())) << "the sky beyond matches the fog";
}

TEST_F(WeatherTest, WeatherChangesEveryTwoMinutesByASeededDraw) {
    weatherModule();
    // The same seed drawn alone tells what the manager will choose: rain on 0 of 0..3.
    const uint64_t seed = 99;
    Random::seed(seed);
    std::vector<std::string> expected;
    for (int i = 0; i < 6; ++i) expected.push_back(Random::range(0, 4) == 0 ? "Rain" : "Sunny");
    // Both weathers must occur in the six draws, or a manager that always chose the same one could
    // pass.
    ASSERT_NE(std::count(expected.begin(), expected.end(), "Rain"), 0) << "pick a seed with some rain";
    ASSERT_NE(std::count(expected.begin(), expected.end(), "Sunny"), 0);
    // The rehearsal has moved the generator on, so it is seeded again. The match holds only while
    // the manager's draws are the sole ones taken from it; another user of the generator in this
    // world would shift the sequence.
    Random::seed(seed);

    EXPECT_EQ(fog->activeWeather.get(), nullptr) << "no weather until the first draw";
    for (size_t i = 0; i < expected.size(); ++i) {
        int frames = 0;
        float before = 0;
        // The time in the weather grows each frame and falls back at a change, so the loop ends on
        // the first drop, with the last value before it in "before". A change takes about 1200
        // frames of 0.1 seconds; the limit of 2000 stops a manager that never changes.
        do {
            before = fog->timeInCurrentWeather;
            world.step(0.1f);
            ++frames;
        } while (fog->timeInCurrentWeather >= before && frames < 2000);
        EXPECT_GT(before, 119.8f) << "draw " << i << " not before 120 seconds";
        EXPECT_LT(before, 120.2f) << "draw " << i;
        ASSERT_TRUE(fog->activeWeather) << i;
        EXPECT_EQ(fog->activeWeather->weatherName, expected[i]) << "draw " << i;
        EXPECT_FALSE(fog->prewarmReached) << "a new weather prewarms again";
    }
}

TEST_F(WeatherTest, ForcedRainShowsItsRigAfterThePrewarmAndFollowsThePlayer) {
    weatherModule();
    EXPECT_TRUE(rainObject->activeSelf()) << "shown at first so that its effect can set itself up";
    // Two frames of 0.1 seconds pass the 0.15 second mark.
    world.stepFrames(2, 0.1f);
    EXPECT_FALSE(rainObject->activeSelf()) << "hidden 0.15 s after the weather starts";
    // The player only as the one the weather follows: it never starts.
    SceneObject* player = world.createObject("Player");
    player->setActive(false);
    // Set by hand because the inactive player does not start.
    TestVMAnim::Singleton = &player->addComponent<TestVMAnim>();
    player->transform().setPosition({5, 2, -3});

    fog->fForceRaining();
    EXPECT_EQ(fog->activeWeather->weatherName, "Rain");
    // The two runs bracket the 10 second prewarm: 9.8 seconds is short of it, 10.2 is past it.
    run(9.8f, 0.1f);
    EXPECT_FALSE(rainObject->activeSelf()) << "not at once";
    run(0.4f, 0.1f);
    EXPECT_TRUE(rainObject->activeSelf()) << "10 seconds later";
    EXPECT_TRUE(fog->prewarmReached);
    // The rig hangs 10 above the player: y is 2 + 10 = 12, while x and z are the player's own.
    EXPECT_EQ(rainObject->transform().position(), (Vector3{5, 12, -3}));

    // A repeated request is not ignored: it hides the visible rig and sets the time back to 0.
    fog->fForceRaining();
    EXPECT_FALSE(rainObject->activeSelf()) << "forcing the same weather restarts its prewarm";
    EXPECT_FLOAT_EQ(fog->timeInCurrentWeather, 0);

    fog->fForceSunny();
    EXPECT_FALSE(rainObject->activeSelf());
    EXPECT_EQ(fog->activeWeather->weatherName, "Sunny");
}

TEST_F(WeatherTest, RainGreysTheTimeOfDayAtOneUnitPerSecond) {
    TimeOfDayManager& tod = world.createObject("TimeOfDay")->addComponent<TimeOfDayManager>();
    tod.skyMaterial = Material::create("Standard");
    // Noon has a day fraction of 1, so the ambient colour read below is the full day one, changed
    // only by the grayness.
    tod.timeline = 12;
    weatherModule();
    fog->setWeather("Rain");
    // Half a second at one unit per second gives 0.5; the further second would reach 1.5 but stops
    // at the rain's own grayness of 1.
    run(0.5f, 0.1f);
    EXPECT_NEAR(fog->curFogGrayness, 0.5f, 1e-4f);
    EXPECT_NEAR(tod.fogGraynessFactor, 0.5f, 1e-4f);
    run(1, 0.1f);
    EXPECT_FLOAT_EQ(fog->curFogGrayness, 1);
    // One more frame, so that the ambient colour is worked out from a grayness already at 1.
    run(0.1f, 0.1f);
    EXPECT_TRUE(colorNear(RenderSettings::ambientSkyColor(), {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_FLOAT_EQ(tod.m_FogStartDistance, RenderSettings::fogStartDistance()) << "fog handed on each frame";
}

TEST_F(WeatherTest, UnknownWeatherFallsBackAndWithoutCameraOnlyTheValuesMove) {
    weatherModule();
    fog->setWeather("Snow");
    EXPECT_EQ(fog->activeWeather.get(), nullptr);
    // With the camera gone the manager still moves curFar to its target, but must not write the
    // render settings.
    world.destroyNow(&cam->sceneObject());
    float farBefore = RenderSettings::fogEndDistance();
    run(1, 0.1f);
    EXPECT_NEAR(fog->curFar, 50, 1e-3f) << "the default fog start";
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), farBefore) << "no camera: the fog is left alone";

    LogCapture log;
    WeatherDef::setWeather("Rain");
    WeatherDef::setWeather("Snow");
    EXPECT_TRUE(log.contains(LogLevel::Info, "setWeather:: requested change to Rain"));
    EXPECT_TRUE(log.containsPart(LogLevel::Warning, "setWeather: NOT FOUND FOR Snow!"));
    // Indices follow the order of adding. An index past the end gives null and a null weather
    // gives -1, so callers can test the result.
    EXPECT_EQ(WeatherDef::getWeatherByName("Rain"), WeatherDef::getWeatherByIndex(0));
    EXPECT_EQ(WeatherDef::findWeatherIndex(WeatherDef::getWeatherByName("Sunny")), 1);
    EXPECT_EQ(WeatherDef::getWeatherByIndex(2), nullptr);
    EXPECT_EQ(WeatherDef::findWeatherIndex(nullptr), -1);
}

// Adds a cloud root with four layers to the weather world. The two sphere materials are kept here
// so that tests can read the colours the clouds write into them.
struct CloudsTest : WeatherTest {
    CloudsParent* clouds = nullptr;
    std::shared_ptr<Material> low = Material::create("Standard"), high = Material::create("Standard");

    CloudsTest() {
        SceneObject* root = world.createObject("Clouds");
        // Inactive while it is built, so that the clouds start only once all four layers are
        // assigned.
        root->setActive(false);
        clouds = &root->addComponent<CloudsParent>();
        auto layer = [&](const char* name, std::shared_ptr<Material> m) {
            SceneObject* o = createPrimitive(PrimitiveType::Sphere);
            o->setName(name);
            o->transform().setParent(&root->transform(), false);
            MeshRenderer* r = o->getComponent<MeshRenderer>();
            // The planes pass no material and keep the one the primitive came with.
            if (m) r->setSharedMaterial(std::move(m));
            return r;
        };
        clouds->sphere_low = layer("SphereLow", low);
        clouds->sphere_high = layer("SphereHigh", high);
        clouds->plane_low = layer("PlaneLow", nullptr);
        clouds->plane_high = layer("PlaneHigh", nullptr);
        root->setActive(true);
        run(0.6f, 0.1f);  // the quality is checked 0.1 and 0.5 seconds after the start
    }
};

TEST_F(CloudsTest, LayersSizeWithTheFarDistanceAndFadeTowardsTheirColours) {
    ASSERT_EQ(CloudsParent::iClouds, 1);
    EXPECT_EQ(clouds->matLow, low);
    // The arguments are day fraction, far distance, position and elapsed seconds. With 0 seconds
    // nothing fades, but the layers are sized: 450 * 12 = 5400.
    clouds->updateCloudsColor(1, 450, {}, 0);
    EXPECT_EQ(clouds->sphere_low->transform().localScale(), (Vector3{5400, 5400, 5400}));
    EXPECT_FALSE(clouds->plane_low->sceneObject().activeSelf());

    // Just after the start the day colours are near transparent black and fade in by 5 percent a second.
    clouds->curLowColor = {0, 0, 0, 0};
    // One second moves the colour 5 percent of the way from zero to the day colour, which is the
    // day colour times 0.05.
    clouds->updateCloudsColor(1, 450, {}, 1);
    EXPECT_TRUE(colorNear(clouds->curLowColor, Color{1, 1, 1, 50 / 255.0f} * 0.05f, 1e-4f));
    EXPECT_TRUE(colorNear(low->color(), clouds->curLowColor, 1e-4f)) << "full day shows the day colour";
    // The day fraction blends night and day colour without a fade of its own, so 0 shows the night
    // colours in one call.
    clouds->updateCloudsColor(0, 450, {}, 1);
    EXPECT_TRUE(colorNear(low->color(), {0.1f, 0.1f, 0.1f, 50 / 255.0f}, 1e-4f)) << "full night";
    EXPECT_TRUE(colorNear(high->color(), {0.2f, 0.2f, 0.2f, 220 / 255.0f}, 1e-4f));

    // A new type takes effect at the next update, which swaps the visible layers and moves the
    // root to the given position.
    clouds->type = CloudsType::Planar;
    clouds->updateCloudsColor(0.5f, 450, {7, 8, 9}, 0.1f);
    EXPECT_TRUE(clouds->plane_high->sceneObject().activeSelf());
    EXPECT_FALSE(clouds->sphere_high->sceneObject().activeSelf());
    EXPECT_EQ(clouds->transform().position(), (Vector3{7, 8, 9}));
}

TEST_F(CloudsTest, TheWeatherManagerDrivesThemAndQualityZeroStopsThem) {
    weatherModule();
    fog->setWeather("Sunny");
    run(5, 0.1f);
    // The manager passes its own far distance on, so the factor of 12 holds against curFar.
    EXPECT_NEAR(clouds->sphere_low->transform().localScale().x, fog->curFar * 12, 1e-2f);
    Color before = low->color();
    // Set directly on the static, past the setting; the change handler below works the value out
    // anew and brings it back to 1.
    CloudsParent::iClouds = 0;
    run(1, 0.1f);
    EXPECT_TRUE(colorNear(low->color(), before, 0)) << "quality 0 changes nothing";
    CloudsParent::onCloudsDrawSettingChanged();
    EXPECT_EQ(CloudsParent::iClouds, 1);
    EXPECT_TRUE(clouds->sceneObject().activeSelf());
}

}  // namespace
