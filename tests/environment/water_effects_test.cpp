/*
 * Checks the camera's underwater effects: which image effects each quality level turns on, the
 * sounds, the stronger sun shafts, and the drops that run down the screen after surfacing. Most
 * tests drive the component through refreshSettings, which acts on a change between dry and under
 * water; one lets the character motor make that change from the camera's height. The component
 * works on effects found on the same camera, and it must restore the shafts to their starting
 * strength on leaving. The last test covers the image effects alone.
 */
#include <gtest/gtest.h>

#include "EnvFixture.h"
#include "characters/CharacterMotorC.h"
#include "characters/TestVMAnim.h"
#include "host/physics/CharacterController.h"
#include "host/physics/Collider.h"
#include "environment/WaterScreenEffects.h"
#include "host/audio/AudioSource.h"
#include "host/render/ImageEffects.h"
#include "host/render/Material.h"
#include "host/render/Renderer.h"

using namespace host;

namespace {

struct WaterEffectsTest : EnvWorld {
    WaterScreenEffects* fx = nullptr;
    BlurEffect* blur = nullptr;
    FisheyeEffect* fisheye = nullptr;
    EdgeDetectionEffect* edge = nullptr;
    VortexEffect* vortex = nullptr;
    SunShaftsEffect* shafts = nullptr;
    AudioSource* audio = nullptr;

    // The effects and the audio source are added before the component that uses them, and the step
    // lets it set itself up. The shaft strength of 2 must be there by then, as it is the value
    // kept for later. Play on awake is off, so isPlaying tells only of sounds the component
    // starts.
    WaterEffectsTest() {
        SceneObject& o = cam->sceneObject();
        blur = &o.addComponent<BlurEffect>();
        fisheye = &o.addComponent<FisheyeEffect>();
        edge = &o.addComponent<EdgeDetectionEffect>();
        vortex = &o.addComponent<VortexEffect>();
        shafts = &o.addComponent<SunShaftsEffect>();
        shafts->sunShaftIntensity = 2;
        audio = &o.addComponent<AudioSource>();
        audio->setPlayOnAwake(false);
        fx = &o.addComponent<WaterScreenEffects>();
        world.step(0.02f);
    }
    SceneObject* plane() const { return fx->screenEffectsPlane.get(); }
    Material* planeMaterial() const { return plane()->getComponent<MeshRenderer>()->material().get(); }
    // The order is blur, fisheye, edge detection, vortex, and the expected rows in the tests
    // depend on it.
    std::array<bool, 4> effects() const {
        return {blur->enabled(), fisheye->enabled(), edge->enabled(), vortex->enabled()};
    }
};

TEST_F(WaterEffectsTest, SetUpOnTheCamera) {
    EXPECT_EQ(WaterScreenEffects::Singleton.get(), fx);
    EXPECT_EQ(fx->underWaterQuality, UnderwaterQuality::Best) << "the player's settings answer Best";
    EXPECT_EQ(blur->iterations(), 3);
    EXPECT_FLOAT_EQ(blur->blurSpread(), 0.3f);
    EXPECT_EQ(edge->mode, EdgeDetectMode::TriangleLuminance);
    EXPECT_FLOAT_EQ(edge->edgesOnly, 0.3f);
    EXPECT_TRUE(colorNear(edge->edgesOnlyBgColor, {15 / 255.0f, 150 / 255.0f, 125 / 255.0f, 0}));
    EXPECT_EQ(vortex->radius, (Vector2{1, 1}));
    EXPECT_EQ(effects(), (std::array<bool, 4>{false, false, false, false}));
    ASSERT_NE(plane(), nullptr);
    EXPECT_EQ(plane()->name(), "WaterEffectsScreenPlane");
    EXPECT_FALSE(plane()->activeSelf());
    // Being a child of the camera, 0.1 ahead of it, the plane stays in front of the view wherever
    // the camera goes.
    EXPECT_EQ(plane()->transform().parent(), &cam->transform());
    EXPECT_EQ(plane()->transform().localPosition(), (Vector3{0, 0, 0.1f}));
    ASSERT_TRUE(planeMaterial()->shader());
    EXPECT_EQ(planeMaterial()->shader()->name(), "FX/Glass/Stained BumpDistort");
    EXPECT_TRUE(planeMaterial()->getTexture("_BumpMap")) << "a drops texture of our own";
    ASSERT_TRUE(fx->soundObject);
    EXPECT_FALSE(fx->soundObject->activeSelf());
    EXPECT_TRUE(fx->temSunShafts);
    EXPECT_FLOAT_EQ(fx->intSolInicial, 2);
}

TEST_F(WaterEffectsTest, QualityLevelChoosesTheEffectsUnderWater) {
    struct Row {
        UnderwaterQuality q;
        std::array<bool, 4> blurFisheyeEdgeVortex;
    };
    // Every row enters and leaves the water, so the next starts dry with the shafts back at 2. The
    // shafts and the loop do not depend on the level: even None gives 2 * 3 = 6.
    for (Row r : {Row{UnderwaterQuality::None, {false, false, false, false}},
                  Row{UnderwaterQuality::Fast, {true, false, false, false}},
                  Row{UnderwaterQuality::Normal, {true, false, true, false}},
                  Row{UnderwaterQuality::Best, {true, true, true, true}}}) {
        fx->Set_UnderwaterQuality(r.q);
        fx->refreshSettings(true, false);
        EXPECT_EQ(effects(), r.blurFisheyeEdgeVortex) << enumName(r.q);
        EXPECT_FLOAT_EQ(shafts->sunShaftIntensity, 6) << "sun shafts three times as strong";
        EXPECT_TRUE(fx->soundObject->activeSelf()) << "the underwater loop";
        fx->refreshSettings(false, false);
        EXPECT_EQ(effects(), (std::array<bool, 4>{false, false, false, false}));
        EXPECT_FLOAT_EQ(shafts->sunShaftIntensity, 2);
    }
}

TEST_F(WaterEffectsTest, LeavingTheWaterRunsDropsForTwoSeconds) {
    fx->refreshSettings(true, false);
    EXPECT_TRUE(audio->isPlaying()) << "the splash in";
    // Stopped by hand, so that a sound heard after the next call could only have been started by
    // that call.
    audio->stop();
    fx->refreshSettings(true, false);
    EXPECT_FALSE(audio->isPlaying()) << "the same state again changes nothing";

    fx->refreshSettings(false, false);
    EXPECT_TRUE(audio->isPlaying()) << "the exit sound";
    EXPECT_TRUE(plane()->activeSelf());
    EXPECT_FALSE(fx->soundObject->activeSelf());
    // The distortion starts at 120 and loses 60 a second: 120 - 60 * 0.1 = 114 now, and 0 after 2
    // seconds. The runs below check the plane at 1.9 seconds, still shown, and at 2.1, gone.
    world.step(0.1f);
    EXPECT_NEAR(planeMaterial()->getFloat("_BumpAmt"), 114, 0.01f) << "from 120 down by 60 a second";
    EXPECT_NEAR(planeMaterial()->getTextureOffset("_BumpMap").y, -0.38f, 1e-4f);
    EXPECT_EQ(planeMaterial()->getTextureScale("_BumpMap"), (Vector2{3, 3}));
    run(1.8f, 0.1f);
    EXPECT_TRUE(plane()->activeSelf());
    run(0.2f, 0.1f);
    EXPECT_FALSE(plane()->activeSelf()) << "gone after 2 seconds";
    EXPECT_FLOAT_EQ(planeMaterial()->getFloat("_BumpAmt"), 0);
}

TEST_F(WaterEffectsTest, AQualityChangeOutOfWaterIsSilent) {
    audio->stop();
    fx->Set_UnderwaterQuality(UnderwaterQuality::Normal);
    EXPECT_FALSE(fx->bNowUnderWater);
    EXPECT_FALSE(audio->isPlaying());
    EXPECT_FALSE(plane()->activeSelf()) << "no drops";
    // A negative drop timer means no drops are running.
    EXPECT_LT(fx->cronometroGotas, 0);

    fx->refreshSettings(true, false);
    audio->stop();
    // Applies the level again while already under water. Tripling the current strength instead of
    // the starting one would give 18 here, and leaving the water could then not return to 2.
    fx->forceRefresh();
    EXPECT_TRUE(fx->bNowUnderWater) << "a forced refresh keeps the state";
    EXPECT_EQ(effects(), (std::array<bool, 4>{true, false, true, false}));
    EXPECT_FLOAT_EQ(shafts->sunShaftIntensity, 6) << "a refresh under water boosts the shafts once, not again";
    fx->refreshSettings(false, false);
    EXPECT_FLOAT_EQ(shafts->sunShaftIntensity, 2);
}

TEST_F(WaterEffectsTest, DistortionOscillatesWithinItsBounds) {
    fx->refreshSettings(true, false);
    // Each minimum starts above its range and each maximum below it, so the first sample replaces
    // all four. 2000 steps of 0.05 cover 100 seconds, enough for both timers to reach both ends.
    float lo = 1, hi = -1, lo2 = 3, hi2 = -3;
    for (int i = 0; i < 2000; ++i) {
        world.step(0.05f);
        lo = std::min(lo, fx->cronometro), hi = std::max(hi, fx->cronometro);
        lo2 = std::min(lo2, fx->cronometro2), hi2 = std::max(hi2, fx->cronometro2);
        EXPECT_FLOAT_EQ(vortex->center.x, fx->cronometro2);
        // The vertical fisheye runs opposite to the timer: strongest, 0.5, when the timer is 0,
        // and none when it reaches 0.5.
        EXPECT_FLOAT_EQ(fisheye->strengthY, 0.5f - fx->cronometro);
    }
    EXPECT_NEAR(lo, 0, 0.01f);
    EXPECT_NEAR(hi, 0.5f, 0.01f);
    EXPECT_NEAR(lo2, -1, 0.02f);
    EXPECT_NEAR(hi2, 2, 0.02f);
}

// The box is 4 high and centred at y = -2, so its top is the surface at 0. The trigger is handed
// to the motor directly, so the test does not depend on the body being seen to enter it.
TEST_F(WaterEffectsTest, TheMotorSwitchesTheEffectsAtTheWaterSurface) {
    // A pond whose surface lies at y = 0, and the player's body standing in it.
    SceneObject* pond = world.createObject("Water");
    pond->transform().setPosition({0, -2, 0});
    BoxCollider& water = pond->addComponent<BoxCollider>();
    water.setSize({20, 4, 20});
    water.setTrigger(true);
    SceneObject* body = world.createObject("Body");
    body->transform().setPosition({0, -1, 0});
    body->addComponent<CharacterController>();
    CharacterMotorC& motor = body->addComponent<CharacterMotorC>();
    motor.waterTriggers.emplace_back(pond);
    SceneObject* player = world.createObject("Player");
    // The player object stays inactive and is made the singleton by hand; the test fills in
    // nothing but its camera, whose height is what the rows vary.
    player->setActive(false);
    TestVMAnim& p = player->addComponent<TestVMAnim>();
    TestVMAnim::Singleton = &p;
    p.cam = cam;

    struct Row {
        const char* name;
        float cameraY;
        bool under;
    };
    // The rows build on each other: the first two lie 5 centimetres either side of the surface,
    // and the last surfaces from the deep, which leaves the drops running for the check after the
    // loop.
    for (Row r : {Row{"above the surface", 0.05f, false}, Row{"just below it", -0.05f, true},
                  Row{"deep", -1.5f, true}, Row{"out again", 0.3f, false}}) {
        cam->transform().setPosition({0, r.cameraY, 0});
        world.step(0.02f);
        EXPECT_EQ(fx->bNowUnderWater, r.under) << r.name;
        EXPECT_EQ(blur->enabled(), r.under) << r.name;
    }
    EXPECT_TRUE(plane()->activeSelf()) << "drops on the screen after coming out";
    // The singleton is static, so it is cleared before the player it points to goes away with the
    // world.
    TestVMAnim::Singleton.reset();
}

// The list keeps the order in which the effects were added, skips disabled ones, and is empty once
// the camera's object is inactive.
TEST(ImageEffects, OnlyEnabledEffectsOfAnActiveCameraRunInOrder) {
    World world;
    SceneObject* o = world.createObject("Camera");
    Camera& cam = o->addComponent<Camera>();
    BlurEffect& blur = o->addComponent<BlurEffect>();
    VortexEffect& vortex = o->addComponent<VortexEffect>();
    FisheyeEffect& fish = o->addComponent<FisheyeEffect>();
    fish.setEnabled(false);
    auto on = ImageEffect::activeOn(cam);
    ASSERT_EQ(on.size(), 2u);
    EXPECT_EQ(on[0], &blur);
    EXPECT_EQ(on[1], &vortex);
    // The setters guard their range: 40 passes are cut to 10, and a spread that is not a number
    // becomes 0.6 instead of reaching the effect.
    blur.setIterations(40);
    EXPECT_EQ(blur.iterations(), 10);
    blur.setBlurSpread(std::nanf(""));
    EXPECT_FLOAT_EQ(blur.blurSpread(), 0.6f);
    o->setActive(false);
    EXPECT_TRUE(ImageEffect::activeOn(cam).empty());
}

}  // namespace
