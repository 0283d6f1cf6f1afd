// The weather and birds module scenes as the map loads them: the weather manager with "Sunny"
// preset and "Rain" with its rain rig, shown only after the prewarm; the flock's pool and the perch
// targets gathering on the ground; the billboards module's manager with its pools.
#include <gtest/gtest.h>

#include "EnvFixture.h"
#include "environment/AutoPerchTargetGen.h"
#include "environment/FogManager.h"
#include "environment/TreeBillboard.h"
#include "environment/ZirkBirdController.h"
#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/render/ParticleSystem.h"

using namespace host;

namespace {

// Loads the scenes from the content folder of the source tree, so these tests check the scene
// files themselves and not copies built in code.
struct Modules : EnvWorld {
    Modules() { world.addSceneFolder(std::string(ASHGROVE_SOURCE_DIR) + "/content/scenes"); }
};

TEST_F(Modules, TheWeatherModuleStartsSunnyAndRainShowsItsRigAfterThePrewarm) {
    // Capturing starts before the load so that errors raised while the scene is being built are
    // counted too.
    LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Module_Weather", LoadSceneMode::Additive));
    run(1);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    FogManager* fog = FogManager::Singleton.get();
    ASSERT_NE(fog, nullptr);
    ASSERT_NE(fog->activeWeather.get(), nullptr);
    EXPECT_EQ(fog->activeWeather->weatherName, "Sunny");
    WeatherDef* rain = WeatherDef::getWeatherByName("Rain");
    ASSERT_NE(rain, nullptr);
    SceneObject* rig = rain->weatherObject.get();
    ASSERT_NE(rig, nullptr);
    ASSERT_NE(rig->getComponent<ParticleSystem>(), nullptr);
    ASSERT_NE(rig->getComponent<ParticleSystemRenderer>(), nullptr);
    EXPECT_NE(rig->getComponent<ParticleSystemRenderer>()->sharedMaterial(), nullptr);
    EXPECT_FALSE(rig->activeSelf()) << "hidden once the weather has started";

    fog->fForceRaining();
    // The rig is still hidden after 9 seconds of rain and shown after 10.5, so the prewarm must
    // end between the two.
    run(9);
    EXPECT_FALSE(rig->activeSelf()) << "not before the prewarm time";
    run(1.5f);
    EXPECT_TRUE(rig->activeSelf());
    auto* drops = rig->getComponent<ParticleSystem>();
    run(0.2f);
    // An assertion and not an expectation, because the average below divides by this count.
    ASSERT_GT(drops->particleCount(), 100) << "it rains";
    EXPECT_EQ(drops->simulationSpace, ParticleSpace::World);
    float down = 0;
    // Averages the vertical speed over all live drops, so a few slow ones do not decide the
    // result.
    for (const Particle& p : drops->particles()) down += p.velocity.y;
    EXPECT_LT(down / float(drops->particleCount()), -10) << "the drops fall";
    EXPECT_LT(fog->curFar, 400) << "rain pulls the view in";
}

TEST_F(Modules, TheBirdsModuleMakesTheFlockAndItsPerchTemplate) {
    // The ground is in place before the scene loads, with its top at y = 0, so the module finds a
    // surface from its first frame.
    SceneObject* ground = world.createObject("Ground");
    ground->setStatic(true);
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>().setSize({200, 1, 200});
    LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Module_Birds", LoadSceneMode::Additive));
    run(0.5f);
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    ZirkBirdController* flock = ZirkBirdController::Singleton.get();
    ASSERT_NE(flock, nullptr);
    EXPECT_EQ(flock->myBirds.size(), 12u);
    AutoPerchTargetGen* perches = AutoPerchTargetGen::Singleton.get();
    ASSERT_NE(perches, nullptr);
    // The template must exist and carry its tag while inactive; an active one would itself count
    // as an object in the scene.
    ASSERT_TRUE(perches->pfb_perch);
    EXPECT_EQ(perches->pfb_perch->tag(), "ZirkperchTarget");
    EXPECT_FALSE(perches->pfb_perch->activeSelf()) << "the template stays out of play";
}

// No frame runs between the load and the checks, so the manager and its three groups must exist as
// soon as loading returns.
TEST_F(Modules, TheBillboardsModuleHoldsTheManager) {
    ASSERT_TRUE(world.loadSceneNow("Module_Billboards", LoadSceneMode::Additive));
    BillboardManager* m = BillboardManager::Singleton.get();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->groups.size(), 3u);
}

}  // namespace
