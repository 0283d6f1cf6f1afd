// The maps' population as the game loads them: in the demo map the world population manager mans
// the camp by the train station, the one-shot spawners place their rabbit and zombie, and the
// faction zones and named places are there; the team-match arena fields both teams and the player.
#include "../ui/DemoMapFixture.h"
#include "ai/AI_Animal.h"
#include "ai/AI_Zombie.h"
#include "ai/CampArea.h"
#include "ai/SpawnPoint.h"
#include "ai/SpawnScene.h"
#include "ai/WorldAIManager.h"
#include "ai/ZombieSpawnPoint.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/GameMode_TeamMatch.h"
#include "host/core/Log.h"

using host::Vector3;

namespace {

struct DemoPopulation : DemoMapFixture {
    DemoPopulation() { world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/world/bundles/teammatch_map/scenes"); }
    template <typename T>
    static std::vector<T*> bodies() {
        std::vector<T*> out;
        for (const auto& r : AI_Target::ai_targets)
            if (auto* b = dynamic_cast<T*>(r.get())) out.push_back(b);
        return out;
    }
};

TEST_F(DemoPopulation, TheCampSpawnersAndZonesComeAlive) {
    // Starting at the old coal mine, 25 m from the camp, makes it the nearest camp whatever else
    // the map holds.
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::OldCoalMine;
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(40);
    ASSERT_TRUE(WorldAIManager::Singleton);
    CampArea* camp = CampArea::findAreaContainingPointXZ({-55, 0, -45});
    ASSERT_TRUE(camp);
    EXPECT_EQ(camp->team, AI_Team::Mudeaters);
    EXPECT_EQ(camp->areaCampPositions.size(), 3u);
    EXPECT_EQ(camp->campAlertAreas.size(), 1u);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Info, ", Camp_Mudeaters] Spawning camp AIs for Camp_Mudeaters..."))
        << "the start-up fill mans the nearest camp";
    EXPECT_FALSE(camp->zombieSpawnsToDisable.at(0)->sceneObject().activeSelf());
    EXPECT_TRUE(camp->deleteOnSpawn.empty() || !camp->deleteOnSpawn[0]);

    bool rabbit = false;
    for (AI_Animal* a : bodies<AI_Animal>())
        rabbit |= a->soldierType == SharedPrefabCode::Animal_Rabbit &&
                  (a->transform().position() - Vector3(-20, 0, 5)).magnitude() < 2;
    EXPECT_TRUE(rabbit) << "the rabbit spawner made its rabbit";
    bool zombie = false;
    for (AI_Zombie* z : bodies<AI_Zombie>()) zombie |= z->proximityTrigger == 10.0f;
    EXPECT_TRUE(zombie) << "the zombie spawner made its zombie half a second in";

    int zones1 = 0, zones2 = 0;
    for (SpawnZone* z : world.findObjectsOfType<SpawnZone>()) (z->team == AI_Team::AutoTeam1 ? zones1 : zones2)++;
    EXPECT_EQ(zones1, 1);
    EXPECT_EQ(zones2, 1);
    EXPECT_TRUE(SpawnPoint::findSpawnByLocation(SpawnLocation::OldCoalMine));
    EXPECT_GE(SpawnPoint::getSpawnPointsWithLocation().size(), 5u);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);
}

TEST_F(DemoPopulation, TheArenaFieldsBothTeamsAndThePlayerOnHisSide) {
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("TeamMatch_Arena", host::LoadSceneMode::Single));
    frames(10);
    ASSERT_TRUE(GameMode_Base::Singleton);
    auto* mode = dynamic_cast<GameMode_TeamMatch*>(GameMode_Base::Singleton.get());
    ASSERT_TRUE(mode);
    int friends = 0, reds = 0;
    for (const auto& r : AI_Target::ai_targets) {
        AI_Target* t = r.get();
        if (!t || t->isPlayer()) continue;
        float x = t->transform().position().x;
        if (t->team == AI_Team::Player) {
            ++friends;
            EXPECT_LT(x, -30) << "the first team starts in the west";
        } else if (t->team == AI_Team::Reds) {
            ++reds;
            EXPECT_GT(x, 30) << "the second team starts in the east";
        }
    }
    EXPECT_EQ(friends, 4);
    EXPECT_EQ(reds, 5);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_TRUE(player);
    EXPECT_LT(TestVMAnim::getPositionSafe().x, -30) << "the player's faction is the first team's";
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);
}

}  // namespace
