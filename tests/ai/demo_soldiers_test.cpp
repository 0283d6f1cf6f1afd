// The soldiers of the demo map: their templates are cached by kind, the placed soldiers hold their
// weapons in the hand, the farm's patrol route is one loop, and a soldier spawned from a template
// and sent towards the player attacks.
#include "../ui/DemoMapFixture.h"
#include "ai/AI_Soldier.h"
#include "ai/CoverDetector.h"
#include "ai/DevTools.h"
#include "ai/PatrolNode.h"
#include "ai/SoldierAIController.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

namespace {

using DemoSoldiers = DemoMapFixture;

}  // namespace

TEST_F(DemoSoldiers, PlacedTemplatedRoutedAndCovered) {
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Farmhouse;
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(10);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);

    std::vector<AI_Soldier*> placed = world.findObjectsOfType<AI_Soldier>();
    ASSERT_GE(placed.size(), 5u);
    std::set<AI_Team> teams;
    for (AI_Soldier* s : placed) {
        if (!s->bIsAlive) continue;  // a soldier staged as a zombie's meal carries nothing
        teams.insert(s->team);
        ASSERT_TRUE(s->curWeapon) << s->sceneObject().name();
        EXPECT_EQ(s->tag_weapon->parent()->sceneObject().name(), "Hand_R") << s->sceneObject().name();
        EXPECT_TRUE(s->curWeapon->transform().isChildOf(s->transform()));
    }
    EXPECT_GE(teams.size(), 3u) << "several factions";

    for (SharedPrefabCode k : {SharedPrefabCode::SoldierMilitary, SharedPrefabCode::SoldierSpecial,
                               SharedPrefabCode::Monk, SharedPrefabCode::Mudeater})
        EXPECT_TRUE(PrefabCachingSystem::findPrefabForCode(k)) << host::enumName(k);

    PatrolNode::reassignPatrolGroups();
    ASSERT_EQ(PatrolNode::patrolGroups.size(), 1u);
    PatrolNodesGroup& route = *PatrolNode::patrolGroups.front();
    route.sortNodes();
    EXPECT_EQ(route.nodes.size(), 4u);

    EXPECT_GE(CoverNode_Crouch::nodes.size(), 3u);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_TRUE(player);

    // A soldier from a template, sent towards the player with a bandit in the way.
    AI_Soldier* s = DevTools::spawnSoldier(AI_Team::Military, SharedPrefabCode::SoldierMilitary);
    ASSERT_TRUE(s);
    s->setPosition(player->transform().position() + host::Vector3(6, 0, 6));
    s->setWeapon(ItemType::WP_AK47);
    AI_Soldier* bandit = DevTools::spawnSoldier(AI_Team::Reds, SharedPrefabCode::SoldierMilitary);
    ASSERT_TRUE(bandit);
    bandit->setPosition(player->transform().position() + host::Vector3(6, 0, 14));
    frames(2);
    s->sendAlertTowards(bandit->transform().position());
    bool attacking = false;
    for (int i = 0; i < 300 && !attacking; ++i) {
        frames(1);
        attacking = static_cast<SoldierAIController_Advanced_CampGame*>(s->ai.get())->state == CampAIState::GenericAttack;
    }
    EXPECT_TRUE(attacking);
    EXPECT_EQ(s->myEnemy.get(), bandit);
}
