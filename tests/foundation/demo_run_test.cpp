// The demo as `make run` plays it: start-up against the served demo world, a new game at the level
// select's default start, and ten seconds of play. Nothing on the way logs a warning or an error,
// and every character of the map stands on the navigation mesh.
#include "StartupFixture.h"
#include "ai/AI_Base.h"
#include "characters/CharacterMotorC.h"
#include "characters/TestVMAnim.h"
#include "host/nav/NavMeshAgent.h"

namespace {

using DemoRun = startuptest::StartupTest;

TEST_F(DemoRun, BootsToTheMapAndPlaysTenSecondsWithoutAWarning) {
    ASSERT_TRUE(serveDemoWorld(true));
    ASSERT_TRUE(bootToMenu());
    UIMainMenu::Singleton()->hideMainMenu();
    CanvasLoadingScreen::Singleton()->loadMap("Ashgrove_Demo", SpawnLocation::ArmyTunnelOutpost, SpawnRole::Civilian);
    ASSERT_TRUE(stepUntil([] { return TestVMAnim::Singleton && !CanvasLoadingScreen::isLoadingMap(); }));
    TestVMAnim* player = TestVMAnim::Singleton.get();
    const host::Vector3 start = player->ch->transform().position();
    for (int i = 0; i < 600; ++i) frame();

    for (host::LogLevel level : {host::LogLevel::Warning, host::LogLevel::Error})
        for (const std::string& text : log.texts(level)) ADD_FAILURE() << host::Log::levelName(level) << ": " << text;
    // Standing idle, the player is left alone where the game began.
    ASSERT_TRUE(TestVMAnim::Singleton && TestVMAnim::Singleton->bIsAlive);
    EXPECT_LT((player->ch->transform().position() - start).magnitude(), 1.0f);

    int walkers = 0;
    for (AI_Base* ai : world->findObjectsOfType<AI_Base>()) {
        host::NavMeshAgent* agent = ai->nma.get();
        if (!ai->bIsAlive || !agent || !agent->isActiveAndEnabled()) continue;  // a ragdoll walks nowhere
        ++walkers;
        EXPECT_TRUE(agent->isOnNavMesh()) << ai->sceneObject().name() << " at "
                                          << TestVMAnim::transformToString(ai->transform());
    }
    EXPECT_GE(walkers, 8) << "the placed soldiers and zombies, and the camps' people";
}

}  // namespace
