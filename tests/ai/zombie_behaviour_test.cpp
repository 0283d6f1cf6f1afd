// The zombie behaviour controller over scripted frames, and the ragdoll that knocks a zombie down
// and gets it up again.
#include "ZombieFixture.h"

#include "ai/AI_Soldier.h"
#include "characters/PlayerHealth.h"
#include "host/core/Text.h"
#include "host/nav/NavMeshObstacle.h"
#include "items/DestroyableBase.h"
#include "host/physics/Rigidbody.h"

using host::Vector3;

struct ZombieBehaviour : ZombieWorld {};

TEST_F(ZombieBehaviour, ANewZombieIsIdleAndNearBlind) {
    AI_Zombie* z = spawn({0, 0, 5});
    frames(2);
    ZombieState s = ctl(z).zombieState;
    // Which of the two idle states a fresh zombie takes is left open, so the check accepts both
    // and prints the actual one on failure.
    EXPECT_TRUE(s == ZombieState::IdleStanding || s == ZombieState::IdleLying) << host::enumName(s);
    EXPECT_FLOAT_EQ(z->sightDistance, 5);
    EXPECT_FLOAT_EQ(z->fov, 90);
    EXPECT_TRUE(z->nma->isOnNavMesh());
}

TEST_F(ZombieBehaviour, ANewZombieIsNearBlindFromItsFirstLook) {
    makePlayer({0, 0, 30});
    frames(1);
    AI_Zombie* z = spawn({0, 0, -30});
    // The heading is overwritten before any frame runs, so the very first look goes straight at
    // the player. 60 m is far beyond the 5 m of idle sight yet well inside the 200 m of a chase,
    // so a zombie that began with the wider range would take the player here.
    z->transform().setEulerAngles({0, 0, 0});  // the player 60 m straight ahead, nothing between
    frames(1);
    EXPECT_EQ(z->myEnemy.get(), nullptr) << "taken from 60 m on its first frame";
    ZombieState s = ctl(z).zombieState;
    EXPECT_TRUE(s == ZombieState::IdleStanding || s == ZombieState::IdleLying) << host::enumName(s);
}

TEST_F(ZombieBehaviour, IdleThenChaseOnAShotThenAttackInRange) {
    makePlayer({0, 0, -2});
    frames(1);
    AI_Zombie* z = spawn({0, 0, 6});
    frames(2);
    // No frame runs between the turn, the cleared enemy and the idle state, so the zombie cannot
    // look at the player again halfway through this setup.
    z->transform().setEulerAngles({0, 0, 0});  // looking away from the player
    z->setMyEnemy(nullptr, false);              // whatever its first random heading showed it
    ctl(z).setZombieState_Idle_Stand();
    frames(10);
    EXPECT_EQ(ctl(z).zombieState, ZombieState::IdleStanding) << "8 m behind it: not seen; enemy " << z->getMyEnemyName();
    // The enemy is taken inside this call, as the check before the next frame shows; the state and
    // the wider sight follow one frame later.
    AI_Base::broadcastSoundEvent(player, player->transform().position(), 100, SoundEvent::GunFire);
    EXPECT_EQ(z->myEnemy.get(), player);
    frames(1);
    EXPECT_EQ(ctl(z).zombieState, ZombieState::GoingAfterEnemy);
    EXPECT_FLOAT_EQ(z->sightDistance, 200);
    EXPECT_FLOAT_EQ(z->fov, 180);
    // Kept to prove real travel. The zombie starts about 8 m from the player and must end within 3
    // m, so it covers roughly 5 m; the 2 m asked for below leaves room for the path.
    Vector3 start = z->transform().position();
    ASSERT_TRUE(stepUntil([&] { return ctl(z).zombieState == ZombieState::DoingMeleeAttack; }, 1500))
        << "still " << host::enumName(ctl(z).zombieState) << " at " << host::text::formatVector(z->transform().position());
    EXPECT_LT((z->transform().position() - player->transform().position()).magnitude(), 3.0f);
    EXPECT_GT((z->transform().position() - start).magnitude(), 2.0f) << "it walked on the mesh";
    ZombieAnim a = z->curAnim;
    EXPECT_TRUE(a == ZombieAnim::Punching || a == ZombieAnim::Punching2 || a == ZombieAnim::Kicking || a == ZombieAnim::Kicking2);
    frames(1);
    EXPECT_FLOAT_EQ(z->nma->speed(), 0) << "no walking while a blow is struck";
    // Read one frame into the attack, before the blow is due. The next 45 frames of 0.02 s make
    // 0.9 s, enough to pass the 0.75 s mark.
    int before = health->curHealth;
    frames(45);  // the blow lands 0.75 s after the attack began
    EXPECT_LT(health->curHealth, before);
}

TEST_F(ZombieBehaviour, FeedsOnAnEnemyKilledByAnotherUnlessSomeoneElseFeeds) {
    AI_Zombie* z = spawn({0, 0, 6});
    AI_Zombie* other = spawn({6, 0, 6});
    host::SceneObject* so = world.createObject("Soldier");
    so->transform().setPosition({0, 0, 2});
    AI_Soldier& sol = so->addComponent<AI_Soldier>();
    sol.team = AI_Team::Military;
    frames(2);
    z->setMyEnemy(&sol, true);
    ctl(z).setZombieState_GoingToEnemy();
    frames(5);
    // The soldier dies by a flag and not by the zombie's blows, so the zombie has to notice on its
    // own that its enemy is dead.
    sol.bIsAlive = false;
    sol.nma->setEnabled(false);  // as a soldier's death leaves it
    ASSERT_TRUE(stepUntil([&] { return ctl(z).zombieState == ZombieState::GoingToFeedOn; }, 5));
    EXPECT_EQ(sol.whoIsFeedingOnMe.get(), z);
    EXPECT_FLOAT_EQ(z->sightDistance, 10);
    EXPECT_FLOAT_EQ(z->fov, 45);
    // The field is written directly and the attempt made by hand, so no frame passes in which this
    // second zombie could choose another state. The refusal comes from whoIsFeedingOnMe, which the
    // first zombie already holds.
    other->myEnemy = &sol;
    EXPECT_FALSE(ctl(other).tryToStartFeedingOnMyEnemyIfHeIsDead()) << "one feeder per body";
    ASSERT_TRUE(stepUntil([&] { return ctl(z).zombieState == ZombieState::FeedingLoop; }, 1500))
        << host::enumName(ctl(z).zombieState);
    // A living enemy nearer than the meal interrupts it (a farther one does not: the meal stays the
    // enemy while it was seen lately): the stop animation, then the chase.
    makePlayer(z->transform().position() + Vector3(0, 0, -1));
    frames(1);
    // Moving the body about 28 m off while the player stands 1 m away makes the living enemy
    // clearly the nearer one, which the interruption needs.
    sol.setPosition({0, 0, 30});  // the body stays on its navigation wrapper
    z->setMyEnemy(player, true);
    frames(1);
    EXPECT_EQ(ctl(z).zombieState, ZombieState::FeedingStop);
    // The body is released by the time the chase starts; a claim left standing would keep other
    // zombies from feeding on it.
    ASSERT_TRUE(stepUntil([&] { return ctl(z).zombieState == ZombieState::GoingAfterEnemy; }, 300));
    EXPECT_FALSE(sol.whoIsFeedingOnMe) << "the meal was abandoned";
}

TEST_F(ZombieBehaviour, ACrawlerNeverSwingsItHitsEveryOneAndAHalfSeconds) {
    makePlayer({0, 0, 0});
    frames(1);
    AI_Zombie* z = spawn({0, 0, 1.5f});
    frames(2);
    // A hit credited to the player severs at once, which sets bHasLegsDamage. The assertion after
    // it guards the rest of the test, since a zombie with whole legs would attack in the ordinary
    // way.
    hit(z, "Bip01 L Calf", 100, player);
    ASSERT_TRUE(z->bHasLegsDamage);
    z->setMyEnemy(player, true);
    ctl(z).setZombieState_GoingToEnemy();
    int meleeFrames = 0;
    int last = health->curHealth;
    int hits = 0;
    // 160 frames of 0.02 s are 3.2 s. With the first blow at once, blows fall at about 0, 1.5 and
    // 3.0 s; a fourth would come at 4.5 s.
    for (int i = 0; i < 160; ++i) {
        frames(1);
        if (ctl(z).zombieState == ZombieState::DoingMeleeAttack) ++meleeFrames;
        // A blow is counted as a drop in health from one frame to the next, whatever its size. The
        // reference value moves only on a drop.
        if (health->curHealth < last) ++hits, last = health->curHealth;
    }
    EXPECT_EQ(meleeFrames, 0);
    EXPECT_EQ(hits, 3) << "3.2 s at one blow per 1.5 s, the first at once";
    EXPECT_FLOAT_EQ(z->nma->speed(), 0.25f);
    EXPECT_EQ(z->curAnim, ZombieAnim::Crawl);
}

TEST_F(ZombieBehaviour, KnockedDownItSettlesBlendsBackAndGetsUp) {
    AI_Zombie* z = spawn({0, 0, 5});
    frames(3);
    NewRagdoll* rag = z->newRagdoll.get();
    ASSERT_TRUE(rag);
    EXPECT_FALSE(rag->_rigids.empty());
    // Five points to the torso sever nothing, so the hit leads to a knock-down. The agent goes off
    // with it, leaving the body to physics.
    hit(z, "Bip01 Spine2", 5);
    EXPECT_EQ(rag->getState(), RagdollState::Ragdolled);
    EXPECT_FALSE(z->nma->enabled());
    // Frames are counted to measure each phase, and the cap of 500, or 10 s, ends the loop if the
    // zombie stays stuck. For the 2 s wait, 98 to 102 frames pass.
    int down = 0;
    while (ctl(z).zombieState == ZombieState::Ragdolled && down < 500) frames(1), ++down;
    EXPECT_NEAR(down * kDt, 2.0f, 0.05f) << "the controller waits 2 s before getting up";
    EXPECT_EQ(ctl(z).zombieState, ZombieState::Ragdolled_GettingUp);
    // Controller and ragdoll keep separate states: the controller is already getting up while the
    // ragdoll still waits for the body to come to rest. Only then does the blend back to the
    // animated pose begin.
    ASSERT_TRUE(stepUntil([&] { return rag->getState() == RagdollState::BlendToAnim; }, 1000)) << "the body settles";
    EXPECT_TRUE(rag->isGettingUpNow());
    int blend = 0;
    while (rag->getState() == RagdollState::BlendToAnim && blend < 500) frames(1), ++blend;
    EXPECT_NEAR(blend * kDt, 0.5f, 0.05f);
    EXPECT_TRUE(rag->isGettingUpNow()) << "1.7 s more after the blend";
    int wait = 0;
    while (rag->isGettingUpNow() && wait < 500) frames(1), ++wait;
    EXPECT_NEAR(wait * kDt, 1.7f, 0.05f);
    EXPECT_TRUE(z->nma->enabled()) << "the agent is back on";
    EXPECT_EQ(ctl(z).zombieState, ZombieState::FreeRoam) << "no enemy: it wanders";
    // Kinematic bodies follow the animated bones again; one left dynamic would go on falling under
    // physics.
    for (auto& rc : rag->_rigids) EXPECT_TRUE(rc.RigidBody->isKinematic());
}

TEST_F(ZombieBehaviour, RagdollIgnoresReleaseAndExtraMoveWhileAnimated) {
    AI_Zombie* z = spawn({0, 0, 5});
    frames(3);
    NewRagdoll* rag = z->newRagdoll.get();
    // Releasing a zombie that is not down must do nothing. After a real knock-down the same call
    // leads to WaitStablePosition, which would start a needless get-up.
    rag->setIsRagdolled(false);
    EXPECT_EQ(rag->getState(), RagdollState::Animated);
    std::vector<Vector3> before;
    for (auto& rc : rag->_rigids) before.push_back(rc.RigidBody->velocity());
    rag->AddExtraMove({10, 0, 10});
    // Velocities are compared exactly, because the extra move must not reach the bodies at all
    // while animation drives them.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(rag->_rigids[i].RigidBody->velocity(), before[i]);
}

TEST_F(ZombieBehaviour, ARagdollWithoutHipsBodyGetsUpAtTheFirstStepAfterRelease) {
    AI_Zombie* z = spawn({0, 0, 5});
    frames(3);
    NewRagdoll* rag = z->newRagdoll.get();
    // The hips body is removed before the knock-down, so the whole cycle runs without it. The wait
    // for a stable position then has to end at the next frame and not hang.
    rag->_hipsTransformRigid = nullptr;
    rag->setIsRagdolled(true);
    frames(5);
    rag->setIsRagdolled(false);
    EXPECT_EQ(rag->getState(), RagdollState::WaitStablePosition);
    frames(1);
    EXPECT_EQ(rag->getState(), RagdollState::BlendToAnim);
}

TEST_F(ZombieBehaviour, LosingTheHeadKillsForGoodAndReportsOneKill) {
    makePlayer({0, 0, -3});
    frames(1);
    AI_Zombie* z = spawn({0, 0, 5});
    frames(2);
    int before = player->skills.killed_zombies;
    // One point of damage is enough because the hit is credited to the player, and losing the head
    // is fatal.
    hit(z, "Bip01 Head", 1, player);
    EXPECT_FALSE(z->bIsAlive);
    EXPECT_EQ(z->getTopBehName(), "[DEAD_ZOMBIE]");
    EXPECT_EQ(z->ani, ZombieAnim::Ragdoll);
    EXPECT_TRUE(z->newRagdoll->IsRagdolled());
    hit(z, "Bip01 L Hand", 1, player);
    EXPECT_EQ(player->skills.killed_zombies, before + 1) << "a second hit on the body reports nothing";
    // 200 frames are 4 s, twice the wait after which a living zombie starts to get up.
    frames(200);
    EXPECT_TRUE(z->newRagdoll->IsRagdolled()) << "the dead never get up";
    // The head is the first part this zombie lost, so it is at the front. The reference is taken
    // before the zombie is destroyed, since the list goes with it, and turns empty once the head
    // is gone.
    host::Ref<host::SceneObject> head = z->spawnedParts.front();
    host::destroy(&z->sceneObject());
    frames(1);
    EXPECT_FALSE(head) << "its severed parts go with it";
}

TEST_F(ZombieBehaviour, ABreakableBlockingThePathIsBrokenThenTheChaseGoesOn) {
    // The player stands in a walled pen whose only way in is shut by a carved, breakable door.
    auto wall = [&](Vector3 at, Vector3 size) {
        host::SceneObject* o = world.createObject("PenWall");
        o->transform().setPosition(at);
        o->addComponent<host::BoxCollider>().setSize(size);
        o->setStatic(true);
    };
    wall({0, 1, 14}, {8, 2, 0.4f});
    wall({-4, 1, 10}, {0.4f, 2, 8});
    wall({4, 1, 10}, {0.4f, 2, 8});
    // Each front piece is 3 m wide, covering x -4 to -1 and 1 to 4. That leaves a 2 m gap, exactly
    // the width of the door.
    wall({-2.5f, 1, 6}, {3, 2, 0.4f});
    wall({2.5f, 1, 6}, {3, 2, 0.4f});
    // The mesh is built while the doorway is still open. The door then shuts it by carving alone,
    // so the way opens again when the door is destroyed.
    host::NavMesh::rebuild();
    host::SceneObject* door = world.createObject("Door");
    door->transform().setPosition({0, 1, 6});
    door->addComponent<host::BoxCollider>().setSize({2, 2, 0.4f});
    auto& obstacle = door->addComponent<host::NavMeshObstacle>();
    obstacle.setSize({2, 2, 0.6f});
    obstacle.setCarving(true);
    DestroyableBase& db = door->addComponent<DestroyableBase>();
    db.health = db.startHealth = 300;
    // The order matters: index 0 lies outside the pen, 1.5 m before the door, and index 1 as far
    // behind it. The side check below relies on this.
    for (Vector3 p : {Vector3(0, 0, 4.5f), Vector3(0, 0, 7.5f)}) {
        host::SceneObject* a = world.createObject("Approach");
        a->transform().setPosition(p);
        db.approachPositions.push_back(&a->addComponent<ApproachPos>());
    }
    makePlayer({0, 0, 11});
    frames(1);
    AI_Zombie* z = spawn({0, 0, -4});
    frames(3);
    z->setMyEnemy(player, true);
    ctl(z).setZombieState_GoingToEnemy();
    ASSERT_TRUE(stepUntil([&] { return ctl(z).zombieState == ZombieState::GoingToDestroyFurniture; }, 300))
        << host::enumName(ctl(z).zombieState) << " path " << z->getAgentPathStateStr();
    EXPECT_EQ(z->myEnemyDestroyable.get(), &db);
    EXPECT_EQ(ctl(z).chosenDestroyableSide, 0) << "the near side is the reachable one";
    // The reference turns empty when the door is destroyed, which is how the test learns that it
    // broke.
    host::Ref<DestroyableBase> door_ = &db;
    ASSERT_TRUE(stepUntil([&] { return !door_; }, 3000)) << host::enumName(ctl(z).zombieState) << " health " << db.health;
    ASSERT_TRUE(stepUntil([&] { return ctl(z).zombieState == ZombieState::GoingAfterEnemy; }, 300));
}
