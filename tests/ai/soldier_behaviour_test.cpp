// The soldier behaviour controllers: firing and reloading, the unarmed punch, the camp roles
// (guard, idler, patroller, trader, follower, sent soldier) and the set-up components.
#include <gtest/gtest.h>

#include "SoldierFixture.h"
#include "ai/AISetupComponents.h"
#include "ai/CampArea.h"
#include "host/core/Log.h"
#include "ui/dialogue/UIDialogue.h"

using host::Vector3;
using T = AI_Team;

namespace {

// Only the target is added here; the soldiers, frame stepping and controller lookups that the
// tests use come from SoldierWorld and its header.
struct SoldierBehaviour : SoldierWorld {
    // A target post the aim-at soldier fires at.
    host::SceneObject* post(Vector3 at) { return box("Post", at, {1, 2, 1}); }
};

}  // namespace

// The clip size is recorded after each of 250 frames, which is 5 s at 0.02 s a frame: time for
// three shots, a 2 s reload and some shots after it. The recorded list is then checked at its
// start, around the end of the reload and at its last entry.
TEST_F(SoldierBehaviour, FiresUntilEmptyThenReloadsBeforeFiringAgain) {
    // Set before soldier() is called, since the soldier's weapon starts from this count: three
    // rounds, of which the first frame spends one, so the list begins with 2.
    rifle->curClipSize = 3;
    AI_Soldier* s = soldier({0, 0, 0}, T::Military);
    s->setAI_Simple_AimAt(post({0, 1, 8}));
    ViewWeapon* w = s->curWeapon.get();
    std::vector<int> clip;
    bool sawReload = false;
    int framesReloading = 0, fullAt = -1;
    for (int f = 0; f < 250; ++f) {
        frames(1);
        // An assertion rather than an expectation, so a clip that drops below zero ends the test
        // at that frame instead of failing again on the frames after it.
        ASSERT_GE(w->curClipSize, 0) << "frame " << f;
        clip.push_back(w->curClipSize);
        if (simple(s).bDoingTorsoReload) {
            sawReload = true;
            ++framesReloading;
            EXPECT_EQ(w->curClipSize, 0) << "no shot while reloading, frame " << f;
            EXPECT_EQ(s->curTorsoAnim, TorsoAnim::TorsoRifleReload);
        } else if (sawReload && fullAt < 0) {
            // Keeps the first frame after the reload. The -1 marks that it has not come yet, and
            // the fullAt < 0 test stops later frames from overwriting it.
            fullAt = f;
        }
    }
    EXPECT_EQ(clip.front(), 2) << "the first frame fires";
    EXPECT_TRUE(sawReload);
    // The reload clip lasts 2 s: 100 frames.
    EXPECT_GT(framesReloading, 90);
    // This counts reloading frames over the whole run, so the two bounds accept 91 to 114 of them.
    // A second reload within the run would push the count past the upper bound.
    EXPECT_LT(framesReloading, 115);
    // Must stop the test here: with fullAt still -1 the next line would index the list with a huge
    // number. A value that was set is at least 1, because a reloading frame had to come before it.
    ASSERT_GE(fullAt, 0);
    EXPECT_EQ(clip[size_t(fullAt - 1)], 0);
    EXPECT_EQ(clip[size_t(fullAt)], 30) << "full on the frame the reload ends";
    EXPECT_LT(clip.back(), 30) << "and then it fires again";
}

// Guards against testing for an empty clip with == 0, which -4 would slip past. The reload sets
// the clip to 30 and does not add to it, which would have given 26.
TEST_F(SoldierBehaviour, AClipBelowZeroCountsAsEmpty) {
    rifle->curClipSize = -4;
    AI_Soldier* s = soldier({0, 0, 0}, T::Military);
    s->setAI_Simple_AimAt(post({0, 1, 8}));
    frames(1);
    EXPECT_TRUE(simple(s).bDoingTorsoReload);
    ASSERT_TRUE(stepUntil([&] { return !simple(s).bDoingTorsoReload; }, 200));
    EXPECT_EQ(s->curWeapon->curClipSize, 30);
}

TEST_F(SoldierBehaviour, UnarmedSoldierPunchesOnlyALivingEnemy) {
    AI_Soldier* s = soldier({0, 0, 0}, T::Military, ItemType::None);
    s->ai = std::make_unique<SoldierAIController_Advanced_CampGame>(s);
    // The state is set by hand, so the test needs no sighting or alert to bring the soldier into
    // the attack.
    camp(s).state = CampAIState::GenericAttack;
    frames(30);
    EXPECT_EQ(s->curTorsoAnim, TorsoAnim::TorsoNone) << "no enemy: no punch";
    AI_Soldier* e = bare({0, 0, 1.5f}, T::Reds);
    s->setMyEnemy(e, true);
    frames(5);
    EXPECT_TRUE(s->curTorsoAnim == TorsoAnim::TorsoPunchLeft || s->curTorsoAnim == TorsoAnim::TorsoPunchRight);
    // The punch animation starts before its damage lands, so the health is polled for up to 100
    // frames, or 2 s, and not read at once.
    EXPECT_TRUE(stepUntil([&] { return e->health < 100; }, 100));
}

TEST_F(SoldierBehaviour, GuardAlertedByAShotFightsThenLooksAroundAndStandsGuard) {
    // The player is kept 40 units away because a guard raises its weapon at a near player, as the
    // next test shows, and that would spoil the check for a lowered weapon.
    makePlayer({0, 0, -40});
    frames(1);
    HintCampPosition* pos = campPosition({0, 0, 0}, CampPositionType::StandCheckpoint);
    AI_Soldier* g = soldier({0, 0, 0}, T::Military);
    g->setAI_Advanced_Camp(pos);
    // The place is taken inside the set-up call itself: no frame has run yet, and both the
    // position's user and the guard's state are already in place.
    EXPECT_EQ(pos->currentUser.get(), g);
    EXPECT_EQ(camp(g).state, CampAIState::Guarding);
    frames(10);
    EXPECT_EQ(g->curTorsoAnim, TorsoAnim::TorsoNone) << "a guard that never fought holds its weapon lowered";

    AI_Soldier* enemy = bare({0, 0, 15}, T::Reds);
    // The hit alone makes the attacker the enemy, before any frame runs. The alert and the return
    // fire are checked only after 40 frames, when the controller has had time to act.
    hitBy(g, enemy, 5);  // shot from behind
    EXPECT_EQ(g->myEnemy.get(), enemy);
    int shots = g->curWeapon->curClipSize;
    frames(40);
    EXPECT_TRUE(camp(g).bAlert);
    EXPECT_EQ(camp(g).state, CampAIState::Guarding) << "the role is kept while fighting";
    EXPECT_LT(g->curWeapon->curClipSize, shots) << "it fires back";
    // Only the flag changes, and the test leaves the guard's enemy link alone. The guard therefore
    // has to ask whether its enemy lives, not just whether it has one.
    enemy->bIsAlive = false;
    frames(5);
    EXPECT_EQ(camp(g).state, CampAIState::Guarding);
    // Read five frames after the death, so a shot loosed in that short time does not count against
    // the guard. From here the clip must stay the same for 100 frames.
    int after = g->curWeapon->curClipSize;
    frames(100);
    EXPECT_EQ(g->curWeapon->curClipSize, after) << "no shots at a dead enemy";
    EXPECT_EQ(g->curTorsoAnim, TorsoAnim::TorsoRifleAim) << "sweeping its aim after the fight";
    // The enemy has been dead for 105 frames, about 2.1 s, so a limit of one second leaves plenty
    // of room.
    EXPECT_GT(camp(g).timeSpentWithoutAliveEnemy, 1.0f);
}

// Military is neutral to the player by default. A raised weapon together with an unchanged clip
// after 60 frames, or 1.2 s, is what tells watching from fighting.
TEST_F(SoldierBehaviour, NeutralGuardWatchesANearPlayerWithoutFiring) {
    makePlayer({0, 0, 3});
    frames(1);
    AI_Soldier* g = soldier({0, 0, 0}, T::Military);
    g->setAI_Advanced_Camp(campPosition({0, 0, 0}, CampPositionType::StandCheckpoint));
    int clip = g->curWeapon->curClipSize;
    frames(60);
    EXPECT_EQ(g->curTorsoAnim, TorsoAnim::TorsoRifleAim);
    EXPECT_EQ(g->curWeapon->curClipSize, clip);
    EXPECT_EQ(g->determineDialogueType(), DialogueType::Checkpoint_Neutral);
}

TEST_F(SoldierBehaviour, SentSoldierAttacksOnlyAnEnemySeenLately) {
    AI_Soldier* s = soldier({0, 0, 0}, T::Military);
    s->sendAlertTowards({0, 0, 20});
    // Checked first because the controller is read on the next line. The state, the alert flag and
    // the target are all set by the call itself, without a frame in between.
    ASSERT_TRUE(s->ai);
    EXPECT_EQ(camp(s).state, CampAIState::GoingAlertTowards);
    EXPECT_TRUE(camp(s).bAlert);
    EXPECT_EQ(camp(s).towardsTarget, Vector3(0, 0, 20));
    frames(20);
    EXPECT_EQ(camp(s).state, CampAIState::GoingAlertTowards) << "nobody seen";
    // The enemy appears only after 20 quiet frames and neither hits the soldier nor is assigned to
    // it, so the switch to the attack has to come from the soldier noticing it.
    AI_Soldier* e = bare({0, 0, 6}, T::Reds);
    ASSERT_TRUE(stepUntil([&] { return camp(s).state == CampAIState::GenericAttack; }, 100));
    EXPECT_EQ(s->myEnemy.get(), e);
    ASSERT_TRUE(stepUntil([&] { return camp(s).attackSubstate == AttackSubstate::StandAndFire; }, 100))
        << host::enumName(camp(s).attackSubstate);
    // Moving the root carries the whole soldier along, even where its component sits on a child.
    // The soldier must give up standing and firing, yet stay in the attack state.
    e->transform().root()->setPosition({0, 0, 40});  // far beyond 15 m
    ASSERT_TRUE(stepUntil([&] { return camp(s).attackSubstate != AttackSubstate::StandAndFire; }, 100));
    EXPECT_EQ(camp(s).state, CampAIState::GenericAttack) << "never left";
}

TEST_F(SoldierBehaviour, PatrollerLoopsItsRoute) {
    PatrolNode* a = patrolNode({5, 0, 0});
    PatrolNode* b = patrolNode({5, 0, 5}, a);
    PatrolNode* c = patrolNode({0, 0, 5}, b);
    // Closes the ring, so that the node after the third is the first again and the expected order
    // runs 0, 1, 2, 0, 1.
    c->nextNode = a;
    // The groups are rebuilt after the last link is set, so that all three nodes end up in one
    // group.
    PatrolNode::reassignPatrolGroups();
    ASSERT_EQ(PatrolNode::patrolGroups.size(), 1u);
    std::shared_ptr<PatrolNodesGroup> route = PatrolNode::patrolGroups.front();
    route->sortNodes();
    AI_Soldier* s = soldier({0, 0, 0}, T::Military);
    s->setAI_Advanced_Patrol(route);
    EXPECT_EQ(route->currentUser.get(), s);
    std::vector<int> visited;
    bool walked = false;
    // Getting to the first node a second time takes 5 + 5 + 5 + about 7 units, or 22 s at speed 1,
    // which is some 1100 frames. The cap of 3000 leaves room for pauses and still ends the loop if
    // the soldier gets stuck.
    for (int f = 0; f < 3000 && visited.size() < 5; ++f) {
        frames(1);
        int n = camp(s).curNode;
        // curNode keeps its value for many frames, so a number is added only when it differs from
        // the last one. The list then holds one entry for each stretch of the route.
        if (visited.empty() || visited.back() != n) visited.push_back(n);
        walked = walked || s->curLegsAnim == LegsAnim::WalkForward;
    }
    EXPECT_EQ(visited, (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_TRUE(walked);
    EXPECT_FLOAT_EQ(s->nma->speed(), 1.0f);
}

TEST_F(SoldierBehaviour, PatrollerStopsAndFacesThePlayerTalkingToIt) {
    makePlayer({0, 0, 3});
    host::SceneObject* win = world.createObject("Dialogue");
    UIDialogue& dlg = win->addComponent<UIDialogue>();
    win->setActive(false);
    // Both nodes lie behind the soldier while the player stands in front at z 3. The patroller
    // sets off away from the player, so facing him later takes a real turn of about half a circle.
    PatrolNode* a = patrolNode({0, 0, -10});
    a->nextNode = patrolNode({0, 0, -20}, a);
    PatrolNode::reassignPatrolGroups();
    AI_Soldier* s = soldier({0, 0, 0}, T::Survivors);
    s->setAI_Advanced_Patrol(PatrolNode::patrolGroups.front());
    frames(30);
    EXPECT_TRUE(s->isMoving());
    dlg.curAI = s;  // the player talks to it
    UIDialogue::setVisible(true);
    EXPECT_TRUE(UIDialogue::isPlayerTalkingTo(s));
    frames(60);
    EXPECT_FALSE(s->isMoving());
    Vector3 toPlayer = player->transform().position() - s->transform().position();
    // Height is dropped so that only the heading counts. The 0.9 below is the cosine of about 26
    // degrees, which is how far the soldier may still be turned away.
    toPlayer.y = 0;
    EXPECT_GT(Vector3::dot(toPlayer.normalized(), s->transform().forward()), 0.9f);
    (void)dlg;
}

TEST_F(SoldierBehaviour, ARouteWithoutNodesIdlesWithOneWarning) {
    auto route = std::make_shared<PatrolNodesGroup>();
    AI_Soldier* s = soldier({0, 0, 0}, T::Military);
    // Starts after the soldier is made, so warnings from its creation are not counted, and before
    // the route is given, so one logged by that call is. Exactly one over 30 frames shows that it
    // does not repeat with each frame.
    host::LogCapture log;
    s->setAI_Advanced_Patrol(route);
    frames(30);
    EXPECT_EQ(log.count(host::LogLevel::Warning), 1u);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
    EXPECT_EQ(s->curLegsAnim, LegsAnim::UnarmedIdle);
    EXPECT_FALSE(s->isMoving());
}

TEST_F(SoldierBehaviour, IdlersPickFromTheirPositionsSet) {
    AI_Soldier* sit = soldier({0, 0, 0}, T::Military);
    sit->setAI_Advanced_Camp(campPosition({0, 0, 0}, CampPositionType::Sit));
    AI_Soldier* stand = soldier({4, 0, 0}, T::Military);
    stand->setAI_Advanced_Camp(campPosition({4, 0, 0}, CampPositionType::Stand));
    frames(5);
    EXPECT_EQ(camp(sit).state, CampAIState::Idling);
    EXPECT_TRUE(sit->isLegsAnimWithinSet(camp(sit).sitting2Anims)) << host::enumName(sit->curLegsAnim);
    EXPECT_TRUE(stand->isLegsAnimWithinSet(camp(stand).allStandingAnims)) << host::enumName(stand->curLegsAnim);
    // Which idle was picked is left open, so the test remembers it and compares five frames later.
    // Checking only for membership in the set would miss a switch to another idle of the same set.
    LegsAnim playing = sit->curLegsAnim;
    frames(5);
    EXPECT_EQ(sit->curLegsAnim, playing) << "a playing idle of the set is not cut short";
    EXPECT_EQ(sit->curTorsoAnim, TorsoAnim::TorsoNone);
    EXPECT_EQ(sit->determineDialogueType(), DialogueType::IdlingInCamp);
}

// Military stands for a neutral faction and Survivors for a friendly one. The type is read
// straight after the role is given, without a frame, so it depends only on role, relation and
// camp.
TEST_F(SoldierBehaviour, DialogueTypeByRoleAndRelation) {
    makePlayer({0, 0, -40});
    frames(1);
    host::SceneObject* shopObj = world.createObject("Shop");
    CampArea& shop = shopObj->addComponent<CampArea>();
    shop.areaType = CampAreaType::Shop;
    struct Row {
        const char* name;
        enum { Guard, Patrol, Trader } role;
        T team;
        bool inShop;
        DialogueType expected;
    } rows[] = {
        {"neutral guard", Row::Guard, T::Military, false, DialogueType::Checkpoint_Neutral},
        {"friendly guard", Row::Guard, T::Survivors, false, DialogueType::Checkpoint_Friendly},
        {"shop guard", Row::Guard, T::Survivors, true, DialogueType::Checkpoint_Shop},
        {"neutral patroller", Row::Patrol, T::Military, false, DialogueType::Checkpoint_Patroller_Neutral},
        {"friendly patroller", Row::Patrol, T::Survivors, false, DialogueType::Checkpoint_Patroller_Friendly},
        {"shop patroller", Row::Patrol, T::Military, true, DialogueType::Checkpoint_Patroller_Neutral_Shop},
        {"trader", Row::Trader, T::Survivors, true, DialogueType::Trader},
    };
    for (const Row& r : rows) {
        AI_Soldier* s = bare({0, 0, 0}, r.team);
        // This link is all that separates a shop row from its plain counterpart: a Survivors guard
        // goes from Checkpoint_Friendly to Checkpoint_Shop. The trader has it too, but there the
        // role decides.
        if (r.inShop) s->ownerArea = &shop;
        if (r.role == Row::Guard) s->setAI_Advanced_Camp(campPosition({0, 0, 0}, CampPositionType::StandCheckpoint));
        // An empty route is enough here, because no frame runs in which the patroller would look
        // for a node.
        if (r.role == Row::Patrol) s->setAI_Advanced_Patrol(std::make_shared<PatrolNodesGroup>());
        if (r.role == Row::Trader) s->setAI_Advanced_Trader(&world.createObject("TraderSpot")->addComponent<TraderSpawn>());
        EXPECT_EQ(s->determineDialogueType(), r.expected) << r.name;
    }
    AI_Soldier* f = bare({0, 0, 0}, T::Survivors);
    f->ai = std::make_unique<SoldierAIController_Advanced_CampGame>(f);
    camp(f).state = CampAIState::FollowingLeader;
    f->setLeader(bare({1, 0, 0}, T::Survivors));
    EXPECT_EQ(f->determineDialogueType(), DialogueType::None) << "following someone else";
}

TEST_F(SoldierBehaviour, TraderCarriesAShopMarkerAndAHostileOneTellsItsCamp) {
    makePlayer({0, 0, -40});
    frames(1);
    host::SceneObject* co = world.createObject("Camp");
    CampArea& area = co->addComponent<CampArea>();
    HintCampPosition* pos = campPosition({5, 0, 0}, CampPositionType::StandCheckpoint);
    // Ties the camp to its guard: the area lists the position, and the position's user becomes the
    // guard once the role is set below. Both soldiers also point back to the area through
    // ownerArea.
    area.areaCampPositions.push_back(pos);
    AI_Soldier* guard = bare({5, 0, 0}, T::Monks);
    guard->setAI_Advanced_Camp(pos);
    TraderSpawn& spot = world.createObject("TraderSpot")->addComponent<TraderSpawn>();
    AI_Soldier* trader = bare({0, 0, 0}, T::Monks);
    trader->ownerArea = &area;
    guard->ownerArea = &area;
    trader->setAI_Advanced_Trader(&spot);
    EXPECT_EQ(trader->getMyTraderSpawn(), &spot);
    host::Transform* icon = trader->transform().find("Icon3D");
    // Must hold before the icon is used. Nothing else in the test makes this child, so finding it
    // shows that setAI_Advanced_Trader hung the marker on the trader.
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->localPosition(), Vector3(0, 2, 0));
    EXPECT_TRUE(icon->find("Img"));
    hitBy(trader, player, 1);  // Monks are neutral: hostile at once
    // No frame runs after the hit, so the alarm reaches the guard within the damage call itself.
    // The guard leaves its post while the trader keeps its own role.
    EXPECT_EQ(camp(guard).state, CampAIState::GoingAlertTowards) << "the other guards are sent to the player";
    EXPECT_EQ(camp(trader).state, CampAIState::Trader);
}

TEST_F(SoldierBehaviour, AFollowerRunsAfterThePlayerAsOneOfHisSide) {
    makePlayer({0, 0, -5});
    frames(1);
    AI_Soldier* s = soldier({0, 0, 0}, T::Survivors);
    s->setAI_Advanced_Camp(campPosition({0, 0, 0}, CampPositionType::Stand));
    // The soldier already has a camp role, which this call replaces. It also moves him from
    // Survivors to the player's team, and that is why the team is checked as well as the leader.
    s->setLeaderToPlayerAndStartFollowing();
    EXPECT_EQ(camp(s).state, CampAIState::FollowingLeader);
    EXPECT_TRUE(s->isPlayerMyLeader());
    EXPECT_EQ(s->team, T::Player);
    EXPECT_EQ(s->determineDialogueType(), DialogueType::FollowingPlayer);
    frames(60);
    EXPECT_TRUE(s->isMoving()) << "it follows";
}

TEST_F(SoldierBehaviour, SetUpComponents) {
    // The weapon waits for the registry.
    host::SceneObject* o = world.createObject("Armed");
    AI_Soldier& s = o->addComponent<AI_Soldier>();
    // Kept so that the same registry can be put back. While the singleton is empty the component
    // has to go on waiting, and three frames must leave the soldier unarmed.
    WeaponManager* saved = WeaponManager::Singleton.get();
    WeaponManager::Singleton.reset();
    o->addComponent<SetAIWeapon>().wpnType = ItemType::WP_Makarov;
    frames(3);
    EXPECT_FALSE(s.curWeapon);
    WeaponManager::Singleton = saved;
    frames(1);
    EXPECT_TRUE(s.hasWeaponOfClass(WPAnimGroup::Pistol));
    // This component switches itself off but stays on the object, unlike the health component
    // below, which is removed once it has done its work.
    EXPECT_FALSE(o->getComponent<SetAIWeapon>()->enabled());

    // The health waits a quarter of a second, once.
    auto& h = o->addComponent<AutoSetHealthToWithDelay>();
    h.healthToSet = 42;
    // 12 frames make 0.24 s, just short of the quarter second, and two more make 0.28 s, just past
    // it.
    frames(12);
    EXPECT_FLOAT_EQ(s.health, 100);
    frames(2);
    EXPECT_FLOAT_EQ(s.health, 42);
    // A value the component would never write: if it acted a second time, the health would jump
    // back to 42.
    s.health = 7;
    frames(5);
    EXPECT_FLOAT_EQ(s.health, 7);
    EXPECT_FALSE(o->getComponent<AutoSetHealthToWithDelay>());

    // The weapons go after a second.
    o->addComponent<AutoTakeAllWeaponsWithDelay>();
    // 45 frames are 0.9 s and ten more make 1.1 s, so the two checks lie on either side of the
    // one-second delay. The weapon is the pistol from the first step, so the order of the steps
    // matters.
    frames(45);
    EXPECT_TRUE(s.curWeapon);
    frames(10);
    EXPECT_FALSE(s.curWeapon);

    // The follower waits for the player.
    host::SceneObject* f = world.createObject("Follower");
    AI_Soldier& fs = f->addComponent<AI_Soldier>();
    fs.ai = std::make_unique<SoldierAIController_Advanced_CampGame>(&fs);
    f->addComponent<AutoSetAILeaderToPlayer>();
    // With no player for 0.4 s the component must keep trying rather than give up. Once he exists
    // it has 14 frames, or 0.28 s, to find him.
    frames(20);
    EXPECT_FALSE(fs.leader);
    makePlayer({0, 0, -5});
    frames(14);
    EXPECT_TRUE(fs.isPlayerMyLeader());

    // A leader of its own, set when the object comes alive; the component then goes.
    host::SceneObject* l = world.createObject("Led");
    // Inactive while it is put together, so that newLeader is filled in before the component comes
    // to life. On an active object it could run with no leader set.
    l->setActive(false);
    AI_Soldier& ls = l->addComponent<AI_Soldier>();
    auto& set = l->addComponent<AutoSetAILeaderToAI>();
    set.newLeader = &fs;
    l->setActive(true);
    frames(1);
    EXPECT_EQ(ls.leader.get(), &fs);
    EXPECT_FALSE(l->getComponent<AutoSetAILeaderToAI>());
}
