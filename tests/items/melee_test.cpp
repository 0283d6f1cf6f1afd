// Melee swings and grenade throws from the player's hands: the sweep's timing on the world clock and
// the hits it produces on characters, breakables and rocks, the closing check's push, and a thrown
// grenade leaving the hand and the inventory.
#include <cmath>
#include <vector>

#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/physics/Rigidbody.h"
#include "host/render/Camera.h"
#include "environment/ZirkBird.h"
#include "items/DestroyableBase.h"
#include "items/GrenadePhysics.h"
#include "items/HitEffectsManager.h"
#include "items/hands_fixture.h"

using host::Vector3;

namespace {

// A character that writes down every hit it takes.
class HitProbe : public AI_Target {
    HOST_COMPONENT(HitProbe, AI_Target)
public:
    struct Hit {
        double time;
        DamageType type;
        int32_t damage;
        Vector3 direction;  // of the ray
        AI_Target* attacker;
    };
    std::vector<Hit> hits;
    bool applyDamage(DamageType t, AI_Target* attacker, int32_t d, const host::Ray& r, const host::RaycastHit&,
                     host::Collider*, host::SceneObject*) override {
        hits.push_back({host::Time::time(), t, d, r.direction, attacker});
        return false;
    }
};

// A breakable that writes down every hit it takes and never breaks.
class BreakableProbe : public DestroyableBase {
    HOST_COMPONENT(BreakableProbe, DestroyableBase)
public:
    struct Hit {
        ItemType tool;
        int32_t damage;
        DamageType type;
    };
    std::vector<Hit> hits;
    bool applyDamage(ItemType tool, AI_Target*, int32_t d, DamageType t) override {
        hits.push_back({tool, d, t});
        return false;
    }
};

constexpr float kBirdPush = 0.01f;

struct MeleeTest : HandsWorld {
    // One frame is one sweep step, and the sum of frames is exact on the world clock.
    static constexpr float kStep = 0.025f;
    host::Camera* camera = nullptr;
    host::SceneObject* tip = nullptr;

    MeleeTest() {
        // The view at the origin looking along +z; the tool's melee point a metre ahead, a little
        // right, so the sweep's rays and the closing ray through the centre can be told apart.
        host::SceneObject* c = world.createObject("Camera");
        camera = &c->addComponent<host::Camera>();
        player->cam = camera;
        player->DEVELOPER_AimOffsets = true;  // the camera stays where the test puts it
        tip = world.createObject("Tip");
        tip->transform().setPosition({0.1f, 0, 1});
        addTemplate(ItemType::WP_Fire_Axe, WPAnimGroup::Axe, 1, 1, 1, 3, "Fire Axe");
        addTemplate(ItemType::WP_Tanto_Knife, WPAnimGroup::Axe, 1, 1, 1, 2, "Knife");
        addTemplate(ItemType::Stone, WPAnimGroup::SMG, 1, 20, 1, 1, "Stone");
    }

    void step(int n) {
        for (int i = 0; i < n; ++i) world.step(kStep);
    }
    // A melee tool raised in the hand and idle, its melee point on the test's tip.
    ViewWeapon* raise(ItemType kind) {
        ViewWeapon* w = held(kind, 1);
        player->activateWeapon(w);
        EXPECT_GE(until(WeaponState::Idle), 0);
        w->meleePoint = &tip->transform();  // after its start, which looks for its own
        return w;
    }
    HitProbe* character(Vector3 at) {
        host::SceneObject* o = world.createObject("Zombie");
        o->transform().setPosition(at);
        o->addComponent<host::BoxCollider>().setSize({1, 1, 0.5f});
        HitProbe& p = o->addComponent<HitProbe>();
        p.team = AI_Team::Zombies;
        return &p;
    }
    host::SceneObject* solid(const char* name, Vector3 at) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setPosition(at);
        o->addComponent<host::BoxCollider>().setSize({1, 1, 0.5f});
        return o;
    }
    void effects() { world.createObject("HitEffects")->addComponent<HitEffectsManager>(); }
};

TEST_F(MeleeTest, ASwingSweepsFortyRaysAfterItsWindUpAndClosesThroughTheCentre) {
    struct Row {
        const char* name;
        int type;
        float animSpeed;
        float windUp, closing;  // [Units: s] after the start
        AttackType kind;
    } rows[] = {
        {"primary", 0, 1, 0.55f, 1.1f, AttackType::Melee},
        {"secondary", 1, 1, 0.7f, 1.1f, AttackType::Melee_LeftToRight},
        {"primary in building mode", 0, 2, 0.275f, 0.55f, AttackType::Melee},
    };
    raise(ItemType::WP_BaseballBat_Simple);
    HitProbe* zombie = character({0, 0, 2});
    for (const Row& r : rows) {
        zombie->hits.clear();
        player->animSpeed = r.animSpeed;
        const double start = host::Time::time();
        ASSERT_NE(world.startRoutine(*player, "axeAttackCoro", r.type), 0u) << r.name;
        EXPECT_EQ(player->curAtkType, r.kind) << r.name;
        step(100);  // every check and the closing one are long past

        std::vector<double> sweep, centre;
        for (const HitProbe::Hit& h : zombie->hits) {
            EXPECT_EQ(h.type, DamageType::Melee) << r.name;
            EXPECT_EQ(h.damage, 10) << r.name;
            EXPECT_EQ(h.attacker, player) << r.name;
            (std::fabs(h.direction.x) < 1e-4f ? centre : sweep).push_back(h.time - start);
        }
        // Nothing makes a surface effect here, so the sweep runs its full forty checks, every one
        // a hit, each one step after the last whatever the clip speed.
        ASSERT_EQ(sweep.size(), 40u) << r.name;
        EXPECT_GE(sweep[0], r.windUp - 1e-5) << r.name;
        EXPECT_LE(sweep[0], r.windUp + kStep + 1e-4) << r.name;  // the first frame boundary after it
        for (size_t k = 1; k < sweep.size(); ++k) EXPECT_NEAR(sweep[k] - sweep[k - 1], kStep, 1e-5) << r.name << " " << k;
        ASSERT_EQ(centre.size(), 1u) << r.name;
        EXPECT_GE(centre[0], r.closing - 1e-5) << r.name;
        EXPECT_LE(centre[0], r.closing + kStep + 1e-4) << r.name;
    }
}

TEST_F(MeleeTest, AttacksAlternatePrimaryAndSecondarySwingsThroughTheHands) {
    raise(ItemType::WP_BaseballBat_Simple);
    HitProbe* zombie = character({0, 0, 2});
    host::LogCapture log;
    player->requestFire(false);
    EXPECT_EQ(player->curAnim, "Axe_Primary");
    EXPECT_EQ(player->wpState, WeaponState::MeleePrimary);
    EXPECT_EQ(player->curAtkType, AttackType::Melee);
    step(100);
    EXPECT_EQ(zombie->hits.size(), 41u);
    player->requestFire(false);
    EXPECT_EQ(player->curAnim, "Axe_Secondary");
    EXPECT_EQ(player->curAtkType, AttackType::Melee_LeftToRight);
    step(100);
    EXPECT_EQ(zombie->hits.size(), 82u);
    EXPECT_EQ(log.count(host::LogLevel::Warning), 0u);  // the swing sound and the sweep are found by name

    // The older single attack through the item, 1.2 s after the swing.
    player->bNewAxeFire = false;
    zombie->hits.clear();
    player->requestFire(false);
    step(47);
    EXPECT_TRUE(zombie->hits.empty());
    step(2);
    EXPECT_EQ(zombie->hits.size(), 1u);
    EXPECT_EQ(log.count(host::LogLevel::Warning), 0u);
}

TEST_F(MeleeTest, SurfacesAreHitOnlyInTheSecondHalfAndTheFirstEffectEndsTheSweep) {
    struct Row {
        const char* name;
        bool effects;
        size_t characterHits, breakableHits;
    } rows[] = {
        // Checks 0..19 hit the character only; check 20 hits both and, with an effect made, ends it
        // before the closing check.
        {"with hit effects", true, 21, 1},
        // Without effects nothing ends it: checks 20..39 and the closing check reach the breakable.
        {"without hit effects", false, 41, 21},
    };
    for (const Row& r : rows) {
        HitEffectsManager::Singleton.reset();
        if (r.effects) effects();
        raise(ItemType::WP_Fire_Axe);
        HitProbe* zombie = character({0, 0, 2});
        zombie->sceneObject().addComponent<BreakableProbe>();
        world.startRoutine(*player, "axeAttackCoro", 0);
        step(100);
        auto& broken = zombie->getComponent<BreakableProbe>()->hits;
        EXPECT_EQ(zombie->hits.size(), r.characterHits) << r.name;
        ASSERT_EQ(broken.size(), r.breakableHits) << r.name;
        EXPECT_EQ(broken[0].tool, ItemType::WP_Fire_Axe) << r.name;
        EXPECT_EQ(broken[0].damage, 10) << r.name;
        EXPECT_EQ(broken[0].type, DamageType::Melee) << r.name;
        EXPECT_EQ(player->melee_bStop, r.effects) << r.name;
        host::destroy(&zombie->sceneObject());
        step(1);
    }
}

TEST_F(MeleeTest, RockStoneChancesByToolOverFixedRolls) {
    struct Row {
        const char* name;
        ItemType tool;
        int roll;
        bool stone;
    } rows[] = {
        {"fire axe, highest roll", ItemType::WP_Fire_Axe, 99, true},
        {"ice axe, highest roll", ItemType::WP_Ice_Axe, 99, true},
        {"wrench, roll 54", ItemType::HeavyWrench, 54, true},
        {"wrench, roll 55", ItemType::HeavyWrench, 55, false},
        {"knife, roll 32", ItemType::WP_Tanto_Knife, 32, true},
        {"knife, roll 33", ItemType::WP_Tanto_Knife, 33, false},
        {"bare hands, roll 0", ItemType::None, 0, true},
        {"bat, roll 50", ItemType::WP_BaseballBat_Simple, 50, false},
    };
    for (const Row& r : rows) EXPECT_EQ(TestVMAnim::rockGivesStone(r.tool, r.roll), r.stone) << r.name;
}

TEST_F(MeleeTest, ARockGivesAtMostOneStoneASwing) {
    struct Row {
        const char* name;
        ItemType tool;
        int swings;
        int atLeast, atMost;
    } rows[] = {
        {"fire axe: a stone every swing", ItemType::WP_Fire_Axe, 3, 3, 3},
        // About one in three; whatever the draws, never more than one a swing.
        {"knife: some swings", ItemType::WP_Tanto_Knife, 12, 1, 11},
    };
    host::Random::seed(4);
    solid("pfb_lod_rock_07", {0, 0, 2});
    for (const Row& r : rows) {
        raise(r.tool);
        int stonesBefore = UICanvasGridInventories::safeCountAmmo(ItemType::Stone);
        for (int s = 0; s < r.swings; ++s) {
            world.startRoutine(*player, "axeAttackCoro", 0);
            step(22 + 1);  // the wind-up and the first check, which reaches the rock
            EXPECT_TRUE(player->melee_bStop) << r.name;
            EXPECT_LE(UICanvasGridInventories::safeCountAmmo(ItemType::Stone) - stonesBefore, s + 1) << r.name;
            step(60);
        }
        int stones = UICanvasGridInventories::safeCountAmmo(ItemType::Stone) - stonesBefore;
        EXPECT_GE(stones, r.atLeast) << r.name;
        EXPECT_LE(stones, r.atMost) << r.name;
    }
}

TEST_F(MeleeTest, TheClosingCheckAloneMovesBodiesForwardOrToTheLeft) {
    struct Row {
        const char* name;
        int type;
        Vector3 direction;
    } rows[] = {
        {"primary pushes along the view", 0, {0, 0, 1}},
        {"secondary pushes to the left of the view", 1, {-1, 0, 0}},
    };
    raise(ItemType::WP_BaseballBat_Simple);
    tip->transform().setPosition({0, 5, 0});  // the sweep looks straight up at nothing
    for (const Row& r : rows) {
        host::SceneObject* crate = solid("Crate", {0, 0, 2});
        host::Rigidbody& body = crate->addComponent<host::Rigidbody>();
        body.setUseGravity(false);
        world.startRoutine(*player, "axeAttackCoro", r.type);
        step(43);  // 1.075 s: the closing check is still to come
        EXPECT_LT(body.velocity().magnitude(), 1e-4f) << r.name;
        step(4);  // the check, then the physics step that applies its force
        Vector3 v = body.velocity();
        ASSERT_GT(v.magnitude(), 1.0f) << r.name;
        EXPECT_GT(Vector3::dot(v.normalized(), r.direction), 0.99f) << r.name;
        host::destroy(crate);
        step(40);
    }
}

TEST_F(MeleeTest, ABirdIsPushedWithAHundredthOfTheForceAndToldOfTheHit) {
    addTemplate(ItemType::Wing_Raw, WPAnimGroup::SMG, 1, 10, 1, 1, "Wing");
    raise(ItemType::WP_BaseballBat_Simple);
    tip->transform().setPosition({0, 5, 0});  // only the closing check reaches it
    host::SceneObject* o = world.createObject("Bird");
    o->transform().setPosition({0, 0, 2});
    host::Rigidbody& body = o->addComponent<host::Rigidbody>();
    body.setUseGravity(false);
    ZirkBird& bird = o->addComponent<ZirkBird>();  // its own small sphere is what rays find
    bird.dead = true;                               // a dead bird struck gives a wing
    world.startRoutine(*player, "axeAttackCoro", 0);
    step(48);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Wing_Raw), 1);
    // A crate takes 1000 N for one physics step; the bird a hundredth of it.
    const float expected = 1000.0f * kBirdPush * world.clock().fixedDt / body.mass();
    EXPECT_NEAR(body.velocity().z, expected, expected * 0.05f);
    EXPECT_NEAR(body.velocity().x, 0.0f, 1e-4f);
}

TEST_F(MeleeTest, AThrownGrenadeLeavesTheHandUpwardsAndTheStackShrinks) {
    ViewWeapon* grenades = make(ItemType::Grenade_Pineapple, 2);
    ASSERT_TRUE(grid->addItem(grenades, false));
    grenades->setOwner(&player->sceneObject());
    player->activateWeapon(grenades);
    ASSERT_GE(until(WeaponState::Idle), 0);
    camera->transform().setRotation(host::Quaternion::euler({-90, 0, 0}));  // straight up
    ASSERT_GT(camera->transform().forward().y, 0.999f);

    player->requestFire(false);
    EXPECT_EQ(player->wpState, WeaponState::Charging);
    ASSERT_GE(until(WeaponState::Throwing), 0);  // the wind-up clip has played
    const Vector3 hand = grenades->transform().position();
    frames(9);  // 0.18 s into the throw: still in the hand
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Grenade_Pineapple), 2);
    frames(2);

    GrenadePhysics* live = nullptr;
    for (const auto& ref : ViewWeapon::instances)
        if (ViewWeapon* w = ref.get(); w && w != grenades && w->getComponent<GrenadePhysics>()) live = w->getComponent<GrenadePhysics>();
    ASSERT_NE(live, nullptr);
    ViewWeapon* thrown = live->getComponent<ViewWeapon>();
    EXPECT_EQ(thrown->linkedUISlot.get(), nullptr);
    host::Rigidbody* body = thrown->getComponent<host::Rigidbody>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->isKinematic());
    EXPECT_GT(body->velocity().y, 9.0f);  // 10 m/s up, less what gravity took since
    EXPECT_NEAR(body->velocity().x, 0.0f, 1e-3f);
    EXPECT_NEAR(thrown->transform().position().x, hand.x, 1e-3f);
    EXPECT_GT(thrown->transform().position().y, hand.y + 0.1f - 1e-3f);
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Grenade_Pineapple), 1);
    EXPECT_EQ(player->wpn.get(), grenades);
}

TEST_F(MeleeTest, NothingHappensWithEmptyHands) {
    HitProbe* zombie = character({0, 0, 2});
    world.startRoutine(*player, "axeAttackCoro", 0);
    step(100);
    EXPECT_TRUE(zombie->hits.empty());  // neither the sweep nor the closing check
    size_t items = ViewWeapon::instances.size();
    player->doGrenadeThrow();
    player->takeCurHandItemCharge(3);
    EXPECT_EQ(ViewWeapon::instances.size(), items);
}

}  // namespace
