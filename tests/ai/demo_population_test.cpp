// The maps' population as the game loads them: in the demo map the world population manager mans
// the camp by the train station, the one-shot spawners place their rabbit and zombie, and the
// faction zones and named places are there; every start the level select offers is a place of the
// demo map with no zombie spawn point near it; the team-match arena fields both teams and the player.
#include "../ui/DemoMapFixture.h"
#include "ai/AI_Animal.h"
#include "ai/AI_Zombie.h"
#include "ai/CampArea.h"
#include "ai/SpawnPoint.h"
#include "ai/SpawnScene.h"
#include "ai/WorldAIManager.h"
#include "ai/ZombieSpawnPoint.h"
#include "characters/CharacterMotorC.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/GameMode_TeamMatch.h"
#include "host/core/Log.h"
#include "ui/hud/UIGameLog.h"
#include "ui/menus/UIShop.h"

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

// A player who starts anywhere the level select offers finds that place, and has room to look round
// before anything spawns: no zombie spawn point lies within 40 m of a named start.
TEST_F(DemoPopulation, EveryOfferedStartIsAPlaceOfTheMapFarFromZombieSpawns) {
    constexpr float kRoom = 40;  // [Units: m]
    ASSERT_TRUE(world.loadSceneNow("Module_Shop", host::LoadSceneMode::Additive));
    UIShop::showSelectSpawnLocation();
    ASSERT_TRUE(UIShop::Singleton);
    std::vector<std::pair<std::string, SpawnLocation>> offered;
    for (const auto& r : UIShop::Singleton->items)
        if (UIShopItem* row = r.get(); row && row->sceneObject().activeSelf()) offered.emplace_back(row->title->text(), row->loc);
    ASSERT_EQ(offered.size(), 6u);

    CanvasLoadingScreen::chosenSpawnPoint = offered[0].second;  // the list's free default
    CanvasLoadingScreen::chosenSpawnRole = SpawnRole::Civilian;
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(10);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_TRUE(player);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "New game; spawnPoint ArmyTunnelOutpost, role Civilian"));
    // The greeting names the role and the place as the player reads them.
    std::vector<std::string> shown;
    if (UIGameLog* gameLog = UIGameLog::Singleton.get())
        for (const auto& e : gameLog->entries)
            if (e) shown.push_back(e->origText);
    EXPECT_NE(std::find(shown.begin(), shown.end(), TestVMAnim::welcomeText(SpawnRole::Civilian, "Army Tunnel Outpost")),
              shown.end());

    std::vector<ZombieSpawnPoint*> zombieSpawns = world.findObjectsOfType<ZombieSpawnPoint>(true);
    ASSERT_GE(zombieSpawns.size(), 4u);
    auto nearestZombieSpawn = [&](Vector3 at) {
        std::pair<float, std::string> best{1e9f, ""};
        for (ZombieSpawnPoint* z : zombieSpawns) {
            Vector3 d = z->transform().position() - at;
            d.y = 0;
            best = std::min(best, {d.magnitude(), z->sceneObject().name()});
        }
        return best;
    };
    for (const auto& [title, location] : offered) {
        SCOPED_TRACE(title);
        SpawnPoint* sp = SpawnPoint::findSpawnByLocation(location);
        ASSERT_TRUE(sp) << title << ": the demo map has no spawn point " << host::enumName(location);
        auto [far, name] = nearestZombieSpawn(sp->transform().position());
        EXPECT_GE(far, kRoom) << title << ": " << name << " is " << far << " m away";
        // The player stands there on the ground.
        player->warpTo(location, nullptr);
        frames(5);
        EXPECT_LT((player->ch->transform().position() - sp->transform().position()).magnitude(), 1.0f);
        EXPECT_TRUE(player->ch->grounded);
    }
    // The map's other named places are starts too (a save, a warp, the test location).
    for (SpawnPoint* sp : SpawnPoint::getSpawnPointsWithLocation()) {
        auto [far, name] = nearestZombieSpawn(sp->transform().position());
        EXPECT_GE(far, kRoom) << host::enumName(sp->location) << ": " << name << " is " << far << " m away";
    }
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
