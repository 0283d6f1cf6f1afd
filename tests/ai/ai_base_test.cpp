// The AI body base: what a body sees, whom it takes as its enemy, what it hears, how it turns and
// what its melee hit reaches.
#include <gtest/gtest.h>

#include "ai/AI_Base.h"
#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "characters/TeamRelations.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "items/DestroyableBase.h"

using host::Vector3;

namespace {

// A bare body: no bones, so its head is its position.
template <typename T = AI_Base>
T* body(host::World& w, const char* name, Vector3 at, AI_Team team, float yaw = 0) {
    host::SceneObject* o = w.createObject(name);
    o->transform().setPosition(at);
    o->transform().setEulerAngles({0, yaw, 0});
    T& b = o->addComponent<T>();
    // The team is set after the component is added, so code that runs during addComponent still
    // sees the default team.
    b.team = team;
    return &b;
}

// Counts the damage it takes and dies at the first hit when asked to.
class DamageProbe : public AI_Base {
    HOST_COMPONENT(DamageProbe, AI_Base)
public:
    int hits = 0;
    int lastDamage = 0;
    bool dieOnHit = false;
    bool applyDamage(DamageType, AI_Target*, int32_t d, const host::Ray&, const host::RaycastHit&, host::Collider*,
                     host::SceneObject*) override {
        // Counted before the alive check, so hits on an already dead probe are counted as well.
        ++hits;
        lastDamage = d;
        // True is returned for the killing hit alone; a later hit finds bIsAlive false and returns
        // false. Health is not touched, so only dieOnHit decides death.
        if (dieOnHit && bIsAlive) {
            bIsAlive = false;
            return true;
        }
        return false;
    }
};

// Keeps the target last reported as killed by melee, so a test can tell which victim the attack
// credited.
class MeleeWatcher : public AI_Base {
    HOST_COMPONENT(MeleeWatcher, AI_Base)
public:
    AI_Target* killed = nullptr;
    void onEnemyKilledByMelee(AI_Target* t) override { killed = t; }
};

// Replaces the reaction to a sound with a counter, so that what is measured is only whom
// broadcastSoundEvent reaches.
class SoundProbe : public AI_Base {
    HOST_COMPONENT(SoundProbe, AI_Base)
public:
    int heard = 0;
    void onSoundEvent(AI_Target*, Vector3, SoundEvent) override { ++heard; }
};

struct AIBase : ::testing::Test {
    host::World world;
    AIBase() {
        host::Random::seed(3);
        // The relations are static state shared between tests; the defaults are put back so that
        // no earlier test decides who is an enemy here.
        TeamRelations::setDefaultTeamRelations();
    }
    void wall(Vector3 at) {
        host::SceneObject* o = world.createObject("Wall");
        o->transform().setPosition(at);
        o->addComponent<host::BoxCollider>().setSize({4, 4, 0.2f});
    }
};

}  // namespace

// Each row gets its own world, so a body or wall from an earlier row cannot affect the next one.
// The rows set the view angle, the sight distance and the sense distance against each other.
TEST(AIBaseSight, KeepsToTheFieldOfViewSenseDistanceAndCover) {
    struct Row {
        const char* name;
        float fov, sight, sense;
        Vector3 target;
        bool wallBetween, cover, seen;
    } rows[] = {
        {"in front, fov 180", 180, 50, 0, {0, 0, 10}, false, false, true},
        {"level to the side, fov 180", 180, 50, 0, {10, 0, 0}, false, false, true},
        {"behind, fov 180", 180, 50, 0, {0, 0, -10}, false, false, false},
        {"40 degrees off, fov 90", 90, 50, 0, {6.4f, 0, 7.66f}, false, false, true},
        {"50 degrees off, fov 90", 90, 50, 0, {7.66f, 0, 6.4f}, false, false, false},
        {"behind a wall", 180, 50, 0, {0, 0, 10}, true, false, false},
        {"sensed behind the body and a wall", 180, 50, 6, {0, 0, -5}, true, false, true},
        {"in cover even when sensed", 180, 50, 6, {0, 0, 3}, false, true, false},
        {"sight 2, sense 4: 3.5 m sensed", 180, 2, 4, {0, 0, -3.5f}, false, false, true},
        {"sight 2, sense 4: 4 m beyond the limit", 180, 2, 4, {0, 0, -4}, false, false, false},
    };
    int i = 0;
    for (const Row& r : rows) {
        host::World w;
        AI_Base* eye = body(w, "Eye", {0, 0, 0}, AI_Team::Reds);
        AI_Base* tg = body(w, "Target", r.target, AI_Team::Player);
        if (r.wallBetween) {
            host::SceneObject* o = w.createObject("Wall");
            // Halfway to the target: for z = 10 the wall stands at z = 5. Raised by 0.5 and 4 m
            // tall, it spans y from -1.5 to 2.5 and so crosses the line between two bodies at y =
            // 0.
            o->transform().setPosition(r.target * 0.5f + Vector3(0, 0.5f, 0));
            o->addComponent<host::BoxCollider>().setSize({20, 4, 0.2f});
        }
        tg->bIsInCover = r.cover;
        eye->setFOV(r.fov);
        eye->sightDistance = r.sight;
        eye->enemySenseDistanceWithoutFOV = r.sense;
        // Has to follow the changes to the view settings and precede canSee, so that the check
        // works with this row's values.
        eye->setupVariablesForCanSee();
        EXPECT_EQ(eye->canSee(tg), r.seen) << r.name;
        ++i;
    }
}

TEST_F(AIBase, SoldiersSeeZombiesOnlyWithinTenMetres) {
    AI_Soldier* sol = body<AI_Soldier>(world, "Soldier", {0, 0, 0}, AI_Team::Military);
    AI_Zombie* near = body<AI_Zombie>(world, "Near", {0, 0, 9}, AI_Team::Zombies);
    AI_Zombie* far = body<AI_Zombie>(world, "Far", {0, 0, 12}, AI_Team::Zombies);
    sol->setupVariablesForCanSee();
    EXPECT_TRUE(sol->canSee(near));
    EXPECT_FALSE(sol->canSee(far));
    // A sense distance of 13 m covers the zombie at 12 m and so lifts the shorter limit soldiers
    // have for zombies. The setup call is repeated to bring the new value into effect.
    sol->enemySenseDistanceWithoutFOV = 13;
    sol->setupVariablesForCanSee();
    EXPECT_TRUE(sol->canSee(far)) << "unless sensed";
}

TEST_F(AIBase, SearchPicksTheNearestVisibleEnemyAndSkipsFriendsAndTheInactive) {
    AI_Base* eye = body(world, "Eye", {0, 0, 0}, AI_Team::Reds);
    body(world, "Friend", {0, 0, 5}, AI_Team::Reds);
    AI_Base* off = body(world, "Parked", {0, 0, 6}, AI_Team::Player);
    off->sceneObject().setActive(false);
    AI_Base* farE = body(world, "Far", {0, 0, 12}, AI_Team::Player);
    // At sqrt(1 + 100), about 10.05 m, this is nearer than Far at 12 m but is created later, so
    // taking the first enemy found would fail. The friend at 5 m and the inactive body at 6 m are
    // nearer still and must be passed over.
    AI_Base* nearE = body(world, "Near", {1, 0, 10}, AI_Team::Player);
    eye->findEnemyInFOV();
    EXPECT_EQ(eye->myEnemy.get(), nearE);
    EXPECT_EQ(eye->timeSinceSeenEnemy, 0.0f);
    (void)farE;
}

// The held enemy stands at 8 m. Seen 2 s ago, it keeps its place against a newcomer at 15 m but
// loses it to one at 6 m. Seen 5 s ago, it loses even to the one at 15 m.
TEST(AIBaseEnemy, SwitchingRules) {
    struct Row {
        const char* name;
        float seenAgo;
        Vector3 second;
        bool switches;
        bool firstDies = false;
    } rows[] = {
        {"farther newcomer while the enemy was seen 2 s ago", 2, {0, 0, 15}, false},
        {"nearer newcomer", 2, {0, 0, 6}, true},
        {"enemy seen 5 s ago: anyone replaces it", 5, {0, 0, 15}, true},
        {"the nearer enemy died just now: the farther living one replaces it", 0, {0, 0, 15}, true, true},
    };
    for (const Row& r : rows) {
        host::World w;
        TeamRelations::setDefaultTeamRelations();
        AI_Base* me = body(w, "Me", {0, 0, 0}, AI_Team::Reds);
        AI_Base* first = body(w, "First", {0, 0, 8}, AI_Team::Player);
        AI_Base* second = body(w, "Second", r.second, AI_Team::Player);
        me->setMyEnemy(first, false);
        // The death comes after the enemy was taken, so the last row tests a held enemy that died,
        // not a dead newcomer.
        first->bIsAlive = !r.firstDies;
        // Written after the first setMyEnemy, so the row's value stands whatever that call did to
        // the timer.
        me->timeSinceSeenEnemy = r.seenAgo;
        me->setMyEnemy(second, true);
        EXPECT_EQ(me->myEnemy.get(), r.switches ? second : first) << r.name;
    }
    host::World w;
    AI_Base* me = body(w, "Me", {0, 0, 0}, AI_Team::Reds);
    AI_Base* dead = body(w, "Dead", {0, 0, 3}, AI_Team::Player);
    dead->bIsAlive = false;
    me->setMyEnemy(dead, true);
    EXPECT_FALSE(me->myEnemy) << "a dead character is never taken";
    me->setMyEnemy(me, true);
    EXPECT_FALSE(me->myEnemy) << "nor the body itself";
}

TEST_F(AIBase, ATimedSearchRunsAtOnceWhenTheEnemyDies) {
    AI_Base* me = body(world, "Me", {0, 0, 0}, AI_Team::Reds);
    AI_Base* e = body(world, "Enemy", {0, 0, 5}, AI_Team::Player);
    AI_Base* other = body(world, "Other", {0, 0, 3}, AI_Team::Player);
    me->setMyEnemy(e, false);
    // With 100 s to wait, the first call must not search, although Other at 3 m is nearer than the
    // enemy at 5 m. Once the enemy is dead the same call searches without waiting.
    me->timeUntilNextFindEnemy = 100;
    world.step(0.02f);
    me->doFindEnemyInFOVIfNeeded(1);
    EXPECT_EQ(me->myEnemy.get(), e);
    e->bIsAlive = false;
    me->timeSinceSeenEnemy = 10;
    me->doFindEnemyInFOVIfNeeded(1);
    EXPECT_EQ(me->myEnemy.get(), other);
    // The search leaves a new wait behind it, so a body does not search again on each frame.
    EXPECT_GT(me->timeUntilNextFindEnemy, 0.4f);

    // Searches right after the new enemy died: its body lies nearer than the only living one.
    AI_Base* far = body(world, "Far", {0, 0, 12}, AI_Team::Player);
    other->bIsAlive = false;
    // Other lies dead at 3 m while Far lives at 12 m. Repeating the search shows that the nearer
    // body does not win the place back on a later pass.
    for (int i = 0; i < 3; ++i) me->findEnemyInFOV();
    EXPECT_EQ(me->myEnemy.get(), far) << "a dead enemy never holds against a living one";
}

TEST_F(AIBase, HearingReachesZombiesBeyondTheirSightOthersOnlyWithinIt) {
    AI_Base* shooter = body(world, "Shooter", {0, 0, 0}, AI_Team::Player);
    SoundProbe* far = body<SoundProbe>(world, "Far", {0, 0, 30}, AI_Team::Reds);
    far->sightDistance = 20;
    SoundProbe* friendly = body<SoundProbe>(world, "Friend", {0, 0, 5}, AI_Team::Player);
    // A sound has to pass both limits, the listener's sight and maxDist. At 30 m, Far fails with
    // sight 20 and range 1000, then with sight 40 and range 25, and hears it only with 40 and 35.
    AI_Base::broadcastSoundEvent(shooter, {0, 0, 0}, 1000, SoundEvent::GunFire);
    EXPECT_EQ(far->heard, 0) << "beyond its own sight";
    EXPECT_EQ(friendly->heard, 0) << "friends of the shooter do not react";
    far->sightDistance = 40;
    AI_Base::broadcastSoundEvent(shooter, {0, 0, 0}, 25, SoundEvent::GunFire);
    EXPECT_EQ(far->heard, 0) << "beyond maxDist";
    AI_Base::broadcastSoundEvent(shooter, {0, 0, 0}, 35, SoundEvent::GunFire);
    EXPECT_EQ(far->heard, 1);

    AI_Zombie* z = body<AI_Zombie>(world, "Zombie", {0, 0, 15}, AI_Team::Zombies);
    z->sightDistance = 5;
    // The zombie is at z = 15, so a sound at z = -5 is 20 m away and one at z = -4 is 19 m away.
    // The range of 100 m is far larger, so the cut-off comes from the zombie's own hearing.
    AI_Base::broadcastSoundEvent(shooter, {0, 0, -5}, 100, SoundEvent::GunFire);
    EXPECT_FALSE(z->myEnemy) << "a sound 20 m away is not heard";
    AI_Base::broadcastSoundEvent(shooter, {0, 0, -4}, 100, SoundEvent::GunFire);
    EXPECT_EQ(z->myEnemy.get(), shooter) << "19 m away, far beyond its 5 m sight";
    z->setMyEnemy(nullptr, false);
    // The sound is placed on the zombie itself, so distance cannot be why it is ignored; the null
    // source is.
    z->onSoundEvent(nullptr, {0, 0, 15}, SoundEvent::Explosion);
    EXPECT_FALSE(z->myEnemy) << "a sound without a source changes nothing";
    z->setMyEnemy(shooter, false);
    z->onSoundEvent(nullptr, {0, 0, 15}, SoundEvent::Explosion);
    EXPECT_EQ(z->myEnemy.get(), shooter) << "and does not clear the enemy";
}

TEST_F(AIBase, TurningSlowsNearTheTargetOnOneSideOnly) {
    EXPECT_FLOAT_EQ(AI_Base::getSmoothScale(5), 0.375f);
    EXPECT_FLOAT_EQ(AI_Base::getSmoothScale(30), 1.0f);
    EXPECT_FLOAT_EQ(AI_Base::getSmoothScale(-30), 1.0f) << "negative deltas clamp to full speed";
    AI_Base* me = body(world, "Me", {0, 0, 0}, AI_Team::Reds);
    // The step sets the frame time that the turn below is scaled by.
    world.step(0.1f);
    // The target at (10, 0, 10) lies at a yaw of 45 degrees. The value returned is the angle
    // before turning, not the 36 degrees left after this frame's 90 x 0.1 = 9.
    float d = me->rotateTowardsYaw({10, 0, 10}, 90);
    EXPECT_NEAR(d, 45, 0.01f);
    EXPECT_NEAR(me->transform().eulerAngles().y, 9, 0.05f) << "0.1 s at 90 degrees a second";
}

TEST_F(AIBase, MeleeHitsEnemiesInFrontTheEnemyCloseByAndBreakables) {
    MeleeWatcher* me = body<MeleeWatcher>(world, "Me", {0, 0, 0}, AI_Team::Zombies);
    DamageProbe* front = body<DamageProbe>(world, "Front", {0, 0, 2}, AI_Team::Player);
    front->dieOnHit = true;
    // About 1.58 m away and in front, closer than Front at 2 m, so only its team can spare it.
    DamageProbe* mate = body<DamageProbe>(world, "Mate", {0.5f, 0, 1.5f}, AI_Team::Zombies);
    DamageProbe* behind = body<DamageProbe>(world, "Behind", {0, 0, -1.5f}, AI_Team::Player);
    DamageProbe* above = body<DamageProbe>(world, "Above", {0, 4.5f, -1}, AI_Team::Player);
    me->setMyEnemy(behind, false);
    host::SceneObject* crate = world.createObject("Crate");
    crate->transform().setPosition({0, 0, 2.9f});
    DestroyableBase& db = crate->addComponent<DestroyableBase>();
    db.health = db.startHealth = 1000;
    // The breakable is set by hand as the current target, and it stays set for the second attack.
    me->myEnemyDestroyable = &db;
    me->doMeleeAttack();
    EXPECT_EQ(front->hits, 1);
    EXPECT_EQ(front->lastDamage, 20);
    EXPECT_EQ(mate->hits, 0) << "its own team is spared";
    EXPECT_EQ(behind->hits, 1) << "the enemy within 2 m is hit outside the sphere";
    EXPECT_EQ(me->killed, front);
    // One swing takes 1000 - 790 = 210 from the breakable at 2.9 m. The second attack leaves 790
    // untouched at 3 m, so the reach ends between the two.
    EXPECT_EQ(db.health, 790);
    crate->transform().setPosition({0, 0, 3});
    me->setMyEnemy(nullptr, false);
    // Assigned directly, without going through setMyEnemy. Above is only 1 m away on the ground
    // plane but 4.5 m up, so a check that ignored height would hit it.
    me->myEnemy = above;
    me->doMeleeAttack();
    EXPECT_EQ(db.health, 790) << "3 m away: out of reach";
    EXPECT_EQ(above->hits, 0) << "4 m above: out of reach";
}
