/*
 * Runs the day and night manager at chosen hours and checks what it writes to the scene light, the
 * ambient colours, the sky material and the fog. Most tests set the hour directly and step the
 * world once, since the results appear only in a step; values that follow the fog need a second
 * one. The others cover the running clock and its wrap, the saved hour, the clock label, and the
 * option that swaps the day and night rig for a simple one. Ambient light, fog and preferences are
 * shared state outside the manager, so each test sets what it relies on.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "EnvFixture.h"
#include "environment/CloudsDome.h"
#include "environment/FogManager.h"
#include "environment/LightingQualitySwitcher.h"
#include "environment/TimeOfDay.h"
#include "host/core/BinaryRecord.h"
#include "host/core/Log.h"
#include "host/render/Lighting.h"
#include "host/render/Material.h"
#include "host/ui/Graphic.h"

using namespace host;

namespace {

// A manager with just what it needs to work: a directional light and a sky material. Without the
// material its step does nothing, as a test below shows.
struct TimeOfDayTest : EnvWorld {
    TimeOfDayManager* tod = nullptr;
    Light* light = nullptr;

    TimeOfDayTest() {
        SceneObject* rig = world.createObject("TimeOfDay");
        light = &world.createObject("Directional Light")->addComponent<Light>();
        tod = &rig->addComponent<TimeOfDayManager>();
        tod->m_DirectionalLight = light;
        tod->skyMaterial = Material::create("Standard");
    }
    void at(float hour) {
        tod->timeline = hour;
        world.step(0.02f);
    }
};

// The sun's pitch is hour * 15 - 90 degrees: 09:00 gives 45, and a light pitched 45 degrees down
// has a vertical part of -sin 45 = -0.7071. At midnight the moon drives the same light, so it
// points straight down although the sun's own pitch is -90.
TEST_F(TimeOfDayTest, SunMoonAndAmbientLightAtFixedHours) {
    struct Row {
        const char* name;
        float hour;
        bool sunLight;
        float lightDownY;  // the light direction's vertical part
        float intensity;
        Color ambientSky;
    };
    const Row rows[] = {
        {"midnight: the moon from above", 0, false, -1.0f, 0.25f, {0.05f, 0.06f, 0.1f, 1}},
        {"sunrise: level sun", 6, true, 0.0f, 0.28f, {0.3f, 0.2886f, 0.3286f, 1}},
        {"morning: half up", 9, true, -0.7071f, 0.8943f, {0.5f, 0.56f, 0.66f, 1}},
        {"noon: overhead", 12, true, -1.0f, 1.15f, {0.5f, 0.56f, 0.66f, 1}},
        {"evening: level sun", 18, true, 0.0f, 0.28f, {0.3583f, 0.31f, 0.3333f, 1}},
    };
    for (const Row& r : rows) {
        at(r.hour);
        EXPECT_EQ(tod->IsSunLight, r.sunLight) << r.name;
        EXPECT_NEAR(light->direction().y, r.lightDownY, 1e-3f) << r.name;
        EXPECT_NEAR(light->intensity(), r.intensity, 0.02f) << r.name;
        EXPECT_TRUE(colorNear(RenderSettings::ambientSkyColor(), r.ambientSky, 0.02f)) << r.name;
        // The sun's angles: on the horizon at 06:00 and 18:00, overhead at noon.
        EXPECT_NEAR(tod->WorldRotation.x, r.hour * 15 - 90, 1e-4f) << r.name;
        EXPECT_FLOAT_EQ(tod->WorldRotation.y, 25) << r.name;
    }
}

TEST_F(TimeOfDayTest, SkyMaterialAndFogFollowTheHour) {
    tod->setFogLinear(120, 190);
    at(12);
    at(12);  // the sky takes the fog colour before this frame's fog step: one frame behind
    Material& sky = *tod->skyMaterial;
    EXPECT_EQ(RenderSettings::skybox(), tod->skyMaterial) << "the manager's sky becomes the scene's";
    EXPECT_FLOAT_EQ(sky.getFloat("_Exposure"), 1.3f);
    EXPECT_TRUE(sky.isKeywordEnabled("MIEPHASE"));
    EXPECT_TRUE(sky.isKeywordEnabled("MOON"));
    EXPECT_TRUE(sky.isKeywordEnabled("STARS"));
    EXPECT_TRUE(sky.isKeywordEnabled("SIMPLENIGHTCOLOR"));
    EXPECT_NEAR(sky.getVector("_SunDir").y, 1.0f, 1e-3f) << "towards the sun, straight up at noon";
    EXPECT_TRUE(colorNear(sky.getColor("_SkyTint"), RenderSettings::fogColor())) << "the horizon matches the fog";
    EXPECT_TRUE(RenderSettings::fog());
    EXPECT_EQ(RenderSettings::fogMode(), FogMode::Linear);
    EXPECT_FLOAT_EQ(RenderSettings::fogStartDistance(), 120);
    EXPECT_FLOAT_EQ(RenderSettings::fogEndDistance(), 190);
    // Kept by value, because the steps at midnight overwrite the scene's fog colour.
    Color dayFog = RenderSettings::fogColor();
    at(0);
    // The second step is needed for the same one-frame lag as at noon.
    at(0);
    EXPECT_TRUE(colorNear(sky.getColor("_SkyTint"), RenderSettings::fogColor())) << "dark at night";
    Color nightFog = RenderSettings::fogColor();
    EXPECT_LT(nightFog.r + nightFog.g + nightFog.b, (dayFog.r + dayFog.g + dayFog.b) / 4) << "night fog is dark";
}

// Midnight is the strictest hour for this: the plain ambient colour there is nearly black, so
// reaching 0.5 in every channel shows that a factor of 1 replaces the hour's colours entirely.
TEST_F(TimeOfDayTest, BadWeatherGreysAmbientAndFog) {
    tod->fogGraynessFactor = 1;
    at(0);
    EXPECT_TRUE(colorNear(RenderSettings::ambientSkyColor(), {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(colorNear(RenderSettings::ambientGroundColor(), {0.5f, 0.5f, 0.5f, 1}));
    EXPECT_TRUE(colorNear(RenderSettings::fogColor(), {0.5f, 0.5f, 0.5f, 1}));
}

TEST_F(TimeOfDayTest, ClockRunsANineHundredSecondDayAndWraps) {
    tod->playTime = true;
    tod->timeline = 7;
    // 900 seconds / 24 hours = 37.5 seconds an hour, run here as 600 steps. 0.0625 is exact in
    // binary, so the steps add up without drift.
    run(37.5f, 0.0625f);
    EXPECT_NEAR(tod->timeline, 8, 1e-3f) << "a game hour lasts 37.5 seconds";

    tod->playTime = false;
    struct Row {
        const char* name;
        float before, after;
    };
    // Leaving the range jumps to an end of the day and does not carry the remainder over: 24.01
    // becomes 0, not 0.01, and -0.5 becomes 24, not 23.5. The clock is stopped, so nothing else
    // moves the hour.
    for (Row r : {Row{"a little past 24 restarts at 0", 24.01f, 0}, Row{"below 0 becomes 24", -0.5f, 24},
                  Row{"in range stays", 13, 13}, Row{"24 itself stays", 24, 24}}) {
        at(r.before);
        EXPECT_FLOAT_EQ(tod->timeline, r.after) << r.name;
    }
}

// Two limits lie close together: the day flag turns on at 5.49, but sunlight needs an hour above
// 5.5. At 5.495 and at exactly 5.5 it is therefore day by the clock while the moon still lights
// the scene.
TEST_F(TimeOfDayTest, SunLightNeedsMoreThanHalfPastFive) {
    at(5.5f);
    EXPECT_FALSE(tod->IsSunLight);
    EXPECT_TRUE(tod->IsMoonLight);
    EXPECT_TRUE(tod->IsDay) << "day by the clock from 5.49";
    EXPECT_FLOAT_EQ(light->intensity(), tod->m_MoonLightIntensity) << "while the moon still lights the scene";
    at(5.495f);
    EXPECT_TRUE(tod->IsDay);
    EXPECT_TRUE(tod->IsMoonLight);
}

TEST_F(TimeOfDayTest, DebugSwitchesAndAMissingSkyStopTheWork) {
    tod->test_noTime = true;
    tod->playTime = true;
    // An hour out of range serves as a probe: any working clock step would wrap 30 to 0, so
    // finding it unchanged proves that no step was done.
    tod->timeline = 30;
    run(1);
    EXPECT_FLOAT_EQ(tod->timeline, 30) << "the clock stands still";
    tod->test_noTime = false;
    tod->skyMaterial.reset();
    run(1);
    EXPECT_FLOAT_EQ(tod->timeline, 30) << "without a sky material nothing runs";
}

TEST_F(TimeOfDayTest, ClockTextPadsHoursAndMinutes) {
    SceneObject* label = world.createObject("Clock");
    Text& text = label->addComponent<Text>();
    DisplayTime& dt = tod->sceneObject().addComponent<DisplayTime>();
    dt.timeText = &text;
    for (auto [hour, want] : {std::pair{13.5f, "13:30"}, std::pair{7.25f, "07:15"}, std::pair{0.0f, "00:00"},
                              std::pair{23.99f, "23:59"}}) {
        at(hour);
        // A further step gives the label a frame that starts with the hour already set, whichever
        // component runs first. Minutes are cut, not rounded: 0.99 * 60 = 59.4 shows as 59.
        world.step(0.02f);
        EXPECT_EQ(text.text(), want) << hour;
    }
}

TEST(TimeOfDaySave, TheHourRecordWithAndWithoutAManager) {
    World world;
    BinaryWriter none;
    TimeOfDayManager::safeWriteToFile(none);
    const uint8_t twelve[] = {0x00, 0x00, 0x40, 0x41};
    ASSERT_EQ(none.bytes().size(), 4u);
    EXPECT_EQ(std::memcmp(none.bytes().data(), twelve, 4), 0) << "12.0 without a manager";

    // The fifth byte belongs to whatever follows in the save. The reader must stop at 4, with or
    // without a manager, or all later records would be read from the wrong place.
    const uint8_t bytes[] = {0x00, 0x00, 0x40, 0x41, 0x7f};
    BinaryReader consumed(bytes);
    TimeOfDayManager::safeReadFromFile(consumed);
    EXPECT_EQ(consumed.position(), 4u) << "the float is read even without a manager";

    TimeOfDayManager& tod = world.createObject("TimeOfDay")->addComponent<TimeOfDayManager>();
    tod.timeline = 17.25f;
    BinaryWriter w;
    TimeOfDayManager::safeWriteToFile(w);
    BinaryReader r(w.bytes());
    // Moves the clock away from the saved hour, so that 17.25 can only come from the record.
    tod.timeline = 3;
    TimeOfDayManager::safeReadFromFile(r);
    EXPECT_FLOAT_EQ(tod.timeline, 17.25f);

    // The world is not stepped in this test, so the 30 stays visible as it was read.
    BinaryWriter big;
    big.writeFloat(30);
    BinaryReader rb(big.bytes());
    TimeOfDayManager::safeReadFromFile(rb);
    EXPECT_FLOAT_EQ(tod.timeline, 30) << "no range check: the clock wraps it at its next step";

    BinaryWriter nan;
    nan.writeFloat(std::nanf(""));
    BinaryReader rn(nan.bytes());
    LogCapture log;
    TimeOfDayManager::safeReadFromFile(rn);
    EXPECT_FLOAT_EQ(tod.timeline, 30) << "a broken hour keeps the clock's own";
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);

    TimeOfDayManager::setTimeSafe(8);
    EXPECT_FLOAT_EQ(tod.timeline, 8);
}

// The rig choice takes effect as soon as the switcher becomes active or the option is set; no step
// is run.
TEST(LightingQuality, DayNightOptionPicksTheRig) {
    World world;
    Prefs::useMemoryOnly();
    SceneObject* dayNight = world.createObject("TimeOfDay");
    SceneObject* simple = world.createObject("SimpleLighting");
    SceneObject* host = world.createObject("Lighting");
    // Kept inactive until both rigs are assigned, since activation applies the option to them.
    host->setActive(false);
    LightingQualitySwitcher& s = host->addComponent<LightingQualitySwitcher>();
    s.parent_timeOfDay = dayNight;
    s.parent_simple = simple;
    host->setActive(true);
    EXPECT_TRUE(LightingQualitySwitcher::isDayNightEnabled()) << "on when the key is missing";
    EXPECT_TRUE(dayNight->activeSelf());
    EXPECT_FALSE(simple->activeSelf());

    Prefs::setFloat("drawDistanceScale", 0.75f);
    LightingQualitySwitcher::setDayNightEnabled(0);
    // The fallback of -1 tells a stored 0 apart from a missing key.
    EXPECT_EQ(Prefs::getInt("DayNightEnabled", -1), 0);
    EXPECT_FALSE(dayNight->activeSelf());
    EXPECT_TRUE(simple->activeSelf());
    EXPECT_FLOAT_EQ(FogManager::drawDistScale, 0.75f) << "the switch re-reads the draw distance";

    LightingQualitySwitcher::setDayNightEnabled(1);
    EXPECT_TRUE(dayNight->activeSelf());
    EXPECT_FALSE(simple->activeSelf());
    Prefs::useMemoryOnly();
}

}  // namespace
