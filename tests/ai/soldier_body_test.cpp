// The soldier body: who a hit turns against whom, what it costs by where it lands, death, the
// knock-down and get-up, the leader link, the weapon in the hand and the aiming limits.
#include <gtest/gtest.h>

#include "SoldierFixture.h"
#include "ai/AISetupComponents.h"
#include "ai/CampArea.h"
#include "characters/PlayerSkills.h"
#include "foundation/Extensions.h"
#include "host/core/Log.h"
#include "host/physics/Physics.h"

using host::Vector3;
using T = AI_Team;

namespace {

struct SoldierBody : SoldierWorld {};

// Counts the hostility hook the body calls.
struct CountingController : SoldierAIController_Base {
    int becameEnemy = 0;
    // Counts calls instead of setting a flag, so a test can tell a single call from one repeated
    // with each hit.
    void onPlayerBecameEnemy() override { ++becameEnemy; }
};

}  // namespace

TEST_F(SoldierBody, FactionReactionsToAHit) {
    makePlayer({0, 0, -30});
    frames(1);
    struct Row {
        const char* name;
        T attackerTeam;  // ignored for the player and the zombie rows
        enum { Soldier, Player, Zombie, Nobody } attacker;
        T victimTeam;
        // The three results are independent. The player hitting his own faction, or a hit without
        // an attacker, costs health but makes no enemy, while soldiers of the same or a friendly
        // faction do no damage at all.
        bool enemySet, damaged, hostileToPlayer;
    } rows[] = {
        {"own faction", T::Military, Row::Soldier, T::Military, false, false, false},
        {"friendly faction", T::Survivors, Row::Soldier, T::Player, false, false, false},
        {"neutral faction", T::Survivors, Row::Soldier, T::Military, true, true, false},
        {"enemy faction", T::Reds, Row::Soldier, T::Military, true, true, false},
        {"zombie", T::Zombies, Row::Zombie, T::Military, true, true, false},
        {"player on a neutral faction", T::Player, Row::Player, T::Monks, true, true, true},
        {"player on a friendly faction", T::Player, Row::Player, T::Survivors, true, true, false},
        {"player on his own faction", T::Player, Row::Player, T::Player, false, true, false},
        {"no attacker", T::Reds, Row::Nobody, T::Military, false, true, false},
    };
    for (const Row& r : rows) {
        // The relations are shared by all rows, and the player's hit on the Monks changes them.
        // Without this reset the outcome of a row would depend on the rows before it.
        TeamRelations::setDefaultTeamRelations();
        AI_Soldier* victim = bare({0, 0, 0}, r.victimTeam);
        AI_Target* attacker = nullptr;
        if (r.attacker == Row::Soldier) attacker = bare({0, 0, 5}, r.attackerTeam);
        if (r.attacker == Row::Player) attacker = player;
        if (r.attacker == Row::Zombie) attacker = spawn({0, 0, 5});
        hitBy(victim, attacker, 10);
        // The second half matters for the row without an attacker: there both pointers are null
        // and compare equal, which would wrongly read as an enemy having been set.
        EXPECT_EQ(victim->myEnemy.get() == attacker && attacker, r.enemySet) << r.name;
        EXPECT_EQ(victim->health < 100, r.damaged) << r.name;
        EXPECT_EQ(TeamRelations::isEnemy(r.victimTeam, T::Player), r.hostileToPlayer) << r.name;
        if (r.enemySet) {
            // No frame has run since the hit, so the timer must be near zero. The limit is half a
            // frame of 0.02 s.
            EXPECT_LT(victim->timeSinceSetEnemy, 0.01f) << r.name;
        }
        host::destroy(&victim->transform().root()->sceneObject());
        // Only attackers made for this row are removed. The player is left out because one player
        // serves all the rows.
        if (r.attacker == Row::Soldier || r.attacker == Row::Zombie)
            host::destroy(&attacker->transform().root()->sceneObject());
        frames(1);
    }
}

TEST_F(SoldierBody, AFriendlyFactionTurnsHostileAtTheThirdHitByThePlayer) {
    makePlayer({0, 0, -30});
    frames(1);
    host::SceneObject* co = world.createObject("Camp");
    CampArea& area = co->addComponent<CampArea>();
    AI_Soldier* s = bare({0, 0, 0}, T::Survivors);
    s->ownerArea = &area;
    auto ctl = std::make_unique<CountingController>();
    // The soldier takes ownership of the controller on the next line, so a plain pointer is kept
    // for reading the count. It is valid only as long as s->ai is not replaced.
    CountingController* counter = ctl.get();
    s->ai = std::move(ctl);
    for (int i = 1; i <= 2; ++i) {
        hitBy(s, player, 1);
        EXPECT_EQ(s->friendlyFireHitsTaken, i);
        EXPECT_TRUE(TeamRelations::isFriendly(T::Survivors, T::Player)) << "hit " << i;
        EXPECT_FALSE(area.bAttackedByPlayer) << "hit " << i;
    }
    // The third hit turns the whole faction, calls the hook and marks the camp as attacked, all
    // within the damage call. After the first two, only the counter on the soldier had changed.
    hitBy(s, player, 1);
    EXPECT_TRUE(TeamRelations::isEnemy(T::Survivors, T::Player));
    EXPECT_EQ(counter->becameEnemy, 1);
    EXPECT_TRUE(area.bAttackedByPlayer);
    for (int i = 0; i < 3; ++i) hitBy(s, player, 1);
    EXPECT_EQ(counter->becameEnemy, 1) << "told once; later hits only tell the camp of the damage";
}

// From a health of 100, a hit of 30 counts tenfold on the head (100 - 300 = -200), double on the
// spine (100 - 60 = 40) and once elsewhere (100 - 30 = 70). Health is not held at zero, so the
// head row ends below it.
TEST_F(SoldierBody, DamageByHitLocation) {
    struct Row {
        const char* name;
        int damage;
        enum { Head, Spine, Elsewhere } where;
        float healthAfter;
        bool died;
    } rows[] = {
        {"head", 30, Row::Head, -200, true},
        {"spine", 30, Row::Spine, 40, false},
        {"elsewhere", 30, Row::Elsewhere, 70, false},
    };
    for (const Row& r : rows) {
        AI_Soldier* s = soldier({0, 0, 0}, T::Military);
        s->newRagdoll = nullptr;  // no knock-down draw
        ASSERT_TRUE(s->tag_head && s->tag_spine) << r.name;
        // The object passed last decides the location here, since the ray and the hit record are
        // left empty. Null stands for a hit that is neither head nor spine.
        host::SceneObject* go = r.where == Row::Head    ? &s->tag_head->sceneObject()
                                : r.where == Row::Spine ? &s->tag_spine->sceneObject()
                                                        : nullptr;
        bool died = s->applyDamage(DamageType::Bullet, nullptr, r.damage, host::Ray{}, host::RaycastHit{}, nullptr, go);
        // The return value says whether this very hit killed. It is not the same as asking whether
        // the soldier is dead, which the repeated hit below brings out.
        EXPECT_EQ(died, r.died) << r.name;
        EXPECT_FLOAT_EQ(s->health, r.healthAfter) << r.name;
        if (r.died) {
            EXPECT_FALSE(s->applyDamage(DamageType::Bullet, nullptr, 30, host::Ray{}, host::RaycastHit{}, nullptr, go))
                << r.name << ": a dead soldier reports no second death";
        }
        host::destroy(&s->transform().root()->sceneObject());
        frames(1);
    }
}

// The stand-in soldier's own boxes, hit by rays as a bullet hits them: the chest box counts as the
// torso, the head box as the head, a thigh as neither.
TEST_F(SoldierBody, ShotsIntoTheStandInsBoxesFindTheirLocation) {
    AI_Soldier* s = soldier({0, 0, 0}, T::Military, ItemType::None);
    frames(2);
    ASSERT_TRUE(s->tag_head && s->tag_chest);
    struct Row {
        const char* name;
        host::Transform* aimAt;
        HitLocation expected;
    } rows[] = {
        {"chest", s->tag_chest.get(), HitLocation::Torso},
        {"head", s->tag_head.get(), HitLocation::Head},
        {"thigh", TransformDeepChildExtension::FindDeepChild(s->transform(), "Bip01 L Thigh"), HitLocation::Unknown},
    };
    // Limits the rays to the Human layer, so that nothing else in the world can be struck in place
    // of the soldier's boxes.
    int human = host::LayerMask::getMask({"Human"});
    for (const Row& r : rows) {
        ASSERT_TRUE(r.aimAt) << r.name;
        // Just inside the box that hangs on (or stands in for) the aimed-at bone.
        Vector3 target = r.aimAt->position() + Vector3::up() * (r.expected == HitLocation::Unknown ? -0.15f : 0.08f);
        host::RaycastHit hit;
        // The ray starts 3 units in front of the target and runs back through it, so it enters the
        // box from outside, as a bullet would. With a length of 10 it reaches well past the body.
        ASSERT_TRUE(host::Physics::raycast(target + Vector3(0, 0, 3), Vector3(0, 0, -1), &hit, 10, human)) << r.name;
        EXPECT_EQ(s->determineLocation(hit.gameObject()), r.expected) << r.name << ": hit " << hit.gameObject()->name();
    }
}

TEST_F(SoldierBody, DeathByThePlayerCountsOneHumanKillAndDropsTheBody) {
    makePlayer({0, 0, -10});
    frames(1);
    AI_Soldier* s = soldier({0, 0, 0}, T::Reds);
    AI_Soldier* other = soldier({3, 0, 0}, T::Reds);
    frames(2);
    int kills = player->skills.killed_humans;
    // The other soldier dies first, by someone else's hand, to show that the count follows the
    // killer and does not go up with each death.
    hitBy(other, bare({0, 0, 20}, T::Military), 1000);
    EXPECT_EQ(player->skills.killed_humans, kills) << "killed by someone else";
    // Called directly rather than through hitBy, because the returned death is part of what is
    // checked.
    EXPECT_TRUE(s->applyDamage(DamageType::Bullet, player, 1000, host::Ray{}, host::RaycastHit{}, nullptr, nullptr));
    EXPECT_EQ(player->skills.killed_humans, kills + 1);
    EXPECT_FALSE(s->bIsAlive);
    EXPECT_FALSE(s->an->enabled());
    EXPECT_FALSE(s->nma->enabled());
    ASSERT_TRUE(s->curWeapon);
    // The weapon changes layer but keeps its parent, so it goes down with the body instead of
    // being dropped as a separate object.
    EXPECT_EQ(s->curWeapon->sceneObject().layer(), host::LayerMask::nameToLayer("WeaponAttachedToRagdoll"));
    EXPECT_TRUE(s->curWeapon->transform().isChildOf(s->transform())) << "the weapon stays in the hand";
}

TEST_F(SoldierBody, KnockedDownThenUpAfterFourSeconds) {
    AI_Soldier* s = soldier({0, 0, 0}, T::Military);
    frames(3);
    // Whether a hit knocks the soldier down is a matter of chance, so the seed is fixed. Each hit
    // costs only 1, which lets the soldier live through up to twenty tries.
    host::Random::seed(1);
    for (int i = 0; i < 20 && !s->isAliveRagdolled(); ++i) hitBy(s, nullptr, 1);
    ASSERT_TRUE(s->isAliveRagdolled());
    EXPECT_FALSE(s->nma->enabled());
    int down = 0;
    // The cap of 600 frames, or 12 s, ends the loop for a soldier that stays down, and the upper
    // bound below then reports it.
    while (s->isAliveRagdolled() && down < 600) {
        frames(1);
        ++down;
    }
    EXPECT_GT(down * kDt, SoldierWorld::kDt * 0 + AI_Soldier::kGetUpAfter - 0.05f);
    // With a delay of four seconds the two bounds accept more than 3.95 s and less than 5 s, which
    // is 198 to 249 frames.
    EXPECT_LT(down * kDt, AI_Soldier::kGetUpAfter + 1.0f);
    EXPECT_FALSE(s->nma->enabled()) << "off until the get-up has finished";
    // Getting up comes in two stages: the ragdoll phase ends first, and the soldier stays busy
    // until it stands. Navigation is off through both and is looked at one frame after the second
    // has ended.
    ASSERT_TRUE(stepUntil([&] { return !s->isBusyWithRagdollStuff(); }, 600));
    frames(1);
    EXPECT_TRUE(s->nma->enabled());
}

TEST_F(SoldierBody, ARemovedSoldierTakesItsNavigationWrapperAlong) {
    AI_Soldier* s = soldier({0, 0, 0}, T::Military);
    frames(2);
    // A reference that turns empty once its object is destroyed, which makes the last check
    // possible. A plain pointer would be left dangling.
    host::Ref<host::SceneObject> wrapper = &s->nma->sceneObject();
    // Without this the test would prove nothing: navigation lives on an object other than the
    // soldier's own, so destroying just the latter would leave it behind.
    ASSERT_NE(wrapper.get(), &s->sceneObject());
    AI_Target::removeAllAIsExceptPlayer();
    frames(1);
    EXPECT_FALSE(wrapper);
}

TEST_F(SoldierBody, LeaderLink) {
    makePlayer({0, 0, -10});
    frames(1);
    AI_Soldier* s = bare({0, 0, 0}, T::Survivors);
    host::LogCapture log;
    s->setLeader(s);
    EXPECT_FALSE(s->leader);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "AI_Soldier: setLeader: can't set leader to self!"));
    AI_Soldier* boss = bare({2, 0, 0}, T::Survivors);
    s->setLeader(boss);
    EXPECT_TRUE(s->hasAILeader());
    EXPECT_TRUE(s->isLeaderAlive());
    EXPECT_TRUE(s->isLeader(boss));
    EXPECT_FALSE(s->isPlayerMyLeader());
    // Nobody calls setLeader again after this, so the link has to empty by itself. It then equals
    // null, which is why isLeader(nullptr) holds afterwards.
    host::destroy(&boss->transform().root()->sceneObject());
    frames(2);
    EXPECT_FALSE(s->leader) << "a destroyed leader drops the link";
    EXPECT_FALSE(s->hasAILeader());
    EXPECT_FALSE(s->isLeaderAlive());
    EXPECT_TRUE(s->isLeader(nullptr));

    s->setLeaderToPlayerAndStartFollowing();
    EXPECT_FALSE(s->leader) << "no controller: nothing happens";
    // The same call that did nothing a moment ago now works, which pins the difference on the
    // controller. It sets the leader, moves the soldier from Survivors to the player's team and
    // changes his dialogue.
    s->ai = std::make_unique<SoldierAIController_Advanced_CampGame>(s);
    s->setLeaderToPlayerAndStartFollowing();
    EXPECT_TRUE(s->isPlayerMyLeader());
    // A leader is set, yet this is false: hasAILeader is about leaders other than the player, so
    // it cannot be used to ask whether there is a leader at all.
    EXPECT_FALSE(s->hasAILeader());
    EXPECT_EQ(s->team, T::Player);
    EXPECT_EQ(s->determineDialogueType(), DialogueType::FollowingPlayer);
}

TEST_F(SoldierBody, WeaponInTheHand) {
    AI_Soldier* s = soldier({0, 0, 0}, T::Military, ItemType::WP_AK47);
    ASSERT_TRUE(s->curWeapon);
    EXPECT_TRUE(s->hasGun());
    EXPECT_TRUE(s->hasWeaponOfClass(WPAnimGroup::Rifle));
    EXPECT_EQ(s->curWeapon->owner.get(), &s->sceneObject());
    EXPECT_EQ(s->curWeapon->transform().parent(), s->tag_weapon.get());
    // A weapon in the hand must have its colliders off, or it could push against its holder and
    // stop rays meant for something else. The search covers child objects as well.
    for (host::Collider* c : s->curWeapon->sceneObject().getComponentsInChildren<host::Collider>(true))
        EXPECT_FALSE(c->enabled());
    host::Transform* hand = TransformDeepChildExtension::FindDeepChild(s->transform(), "Hand_R");
    if (hand) {
        EXPECT_EQ(s->tag_weapon->parent(), hand) << "mounted on the hand bone";
    }

    // Remembered so the next check can show that the very same weapon is still held, and not a new
    // one of the same kind.
    ViewWeapon* held = s->curWeapon.get();
    s->setWeapon(ItemType::WP_Bazooka);  // no template: nothing changes
    EXPECT_EQ(s->curWeapon.get(), held);
    s->setWeapon(ItemType::WP_Makarov);
    EXPECT_TRUE(s->hasWeaponOfClass(WPAnimGroup::Pistol));
    s->setupWeaponForPrefab(nullptr);
    EXPECT_FALSE(s->curWeapon) << "unarmed at once, not holding the destroyed item";
    // Without a weapon the result is 999, larger than any angle between two directions, so a test
    // for a small error such as the 15 degrees used further down cannot pass by accident.
    EXPECT_EQ(s->aimTowards(bare({0, 0, 9}, T::Reds), 180), 999.0f);
    s->setWeapon(ItemType::WP_AK47);
    s->takeAllWeapons();
    EXPECT_FALSE(s->getCurWeapon());

    host::LogCapture log;
    s->setRandomWeapon();  // no "wp_stg44": retried
    frames(20);
    EXPECT_FALSE(s->curWeapon);
    ViewWeapon& stg = addTemplate(ItemType::WP_SMG, WPAnimGroup::SMG, 30, 30);
    // The name is what the pending request is waiting for. Once a template carries it, the soldier
    // is armed within 15 frames, without setRandomWeapon being called again.
    stg.sceneObject().setName("wp_stg44");
    frames(15);
    ASSERT_TRUE(s->curWeapon);
    EXPECT_EQ(s->curWeapon->itemType, ItemType::WP_SMG);
}

TEST_F(SoldierBody, PitchLimitByKind) {
    struct Row {
        SharedPrefabCode kind;
        float limit;
    } rows[] = {{SharedPrefabCode::SoldierMilitary, 70}, {SharedPrefabCode::SoldierSpecial, 70},
                {SharedPrefabCode::Mudeater, 70},        {SharedPrefabCode::Monk, 190}};
    for (const Row& r : rows) {
        AI_Soldier* s = bare({0, 0, 0}, T::Military);
        s->soldierType = r.kind;
        // The body is the reference while unarmed, and pitch does not turn it: the pitch runs to
        // the limit.
        for (int i = 0; i < 200; ++i) s->aimTowards(Vector3{0, 100, 0.01f}, 180);
        // Compared without its sign, so the test does not settle whether looking up counts as
        // positive. The target lies almost straight overhead, and its small z still gives a
        // direction ahead.
        EXPECT_FLOAT_EQ(std::fabs(s->pitch), r.limit) << host::enumName(r.kind);
        host::destroy(&s->transform().root()->sceneObject());
    }
}

TEST_F(SoldierBody, AimConvergesOnATargetAboveAndBeside) {
    AI_Soldier* s = soldier({0, 0, 0}, T::Military);
    s->newRagdoll = nullptr;
    // The muzzle follows the arms, so the aiming pose is set first and given 20 frames to settle
    // before any error is measured.
    s->setTorsoAnim(TorsoAnim::TorsoRifleAim);
    frames(20);
    Vector3 target{6, 4, 10};
    float err = 999;
    // Aiming closes in step by step: each call corrects the pitch and heading, and the frame after
    // it moves the body before the next error is taken. The target is about 31 degrees to the side
    // and, seen from the soldier's feet, about 19 degrees up.
    for (int i = 0; i < 300; ++i) {
        err = s->aimTowards(target, 180);
        frames(1);
    }
    EXPECT_LT(err, 15.0f) << "pitch " << s->pitch;
    host::Transform* m = s->curWeapon->muzzle.get();
    ASSERT_TRUE(m);
    Vector3 to = (target - m->position()).normalized();
    // Measured from the muzzle itself, so it does not rely on the error that aimTowards reports. A
    // dot product of 0.97 is about 14 degrees, close to the limit of 15 above.
    EXPECT_GT(Vector3::dot(to, m->forward()), 0.97f) << "the muzzle points at the target";
}

TEST_F(SoldierBody, PunchesLandHalfASecondLaterAndNeverOverlap) {
    AI_Soldier* s = soldier({0, 0, 0}, T::Military, ItemType::None);
    AI_Soldier* e = bare({0, 0, 1.2f}, T::Reds);
    frames(2);
    s->myEnemy = e;
    s->doHandMelee();
    TorsoAnim punch = s->curTorsoAnim;
    EXPECT_TRUE(punch == TorsoAnim::TorsoPunchLeft || punch == TorsoAnim::TorsoPunchRight);
    s->doHandMelee();  // still punching: nothing
    // 20 frames are 0.4 s and ten more make 0.6 s, so the two health checks lie on either side of
    // the half second after which the punch lands.
    frames(20);
    EXPECT_FLOAT_EQ(e->health, 100) << "not yet";
    frames(10);
    EXPECT_LT(e->health, 100);
    EXPECT_TRUE(stepUntil([&] { return s->curTorsoAnim == TorsoAnim::TorsoNone; }, 200)) << "a finished punch ends";
}

TEST_F(SoldierBody, RandomNamesHoldOneBlank) {
    for (int i = 0; i < 50; ++i) {
        std::string n = RandomNames::getRandomName();
        // Exactly one blank, and neither at the front nor at the back, means two words that are
        // both non-empty. The names are random, so fifty are drawn.
        ASSERT_EQ(std::count(n.begin(), n.end(), ' '), 1) << n;
        EXPECT_NE(n.front(), ' ');
        EXPECT_NE(n.back(), ' ');
    }
    AI_Soldier* s = bare({0, 0, 0}, T::Military);
    // The soldier has had no name assigned by the test, so its creation must have replaced the
    // default with a random name of the same two-word form.
    EXPECT_NE(s->uiName, "Unnamed Soldier");
    EXPECT_EQ(std::count(s->uiName.begin(), s->uiName.end(), ' '), 1);
}
