// Breakables, what rests on them, gates, explosions with their falloff, grenades and projectiles.
#include <cmath>
#include <limits>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Material.h"
#include "host/render/MeshFilter.h"
#include "items/DestroyableBase.h"
#include "items/GrenadePhysics.h"
#include "items/Projectile.h"
#include "items/SupportsList.h"
#include "items/combat_fixture.h"
#include "host/physics/Joint.h"

using host::Vector3;

namespace {

struct BreakTest : CombatWorld {
    static constexpr float kDt = 0.02f;
    void frames(int n) {
        for (int i = 0; i < n; ++i) world.step(kDt);
    }
    template <typename T = DestroyableBase>
    T& crate(const char* name, Vector3 at, int health) {
        host::SceneObject* o = box(name, at, {0.5f, 0.5f, 0.5f});
        T& d = o->addComponent<T>();
        d.health = d.startHealth = health;
        return d;
    }
    host::SceneObject* explosionFx() { return effect("fx_explosion"); }
};

TEST_F(BreakTest, ExplosionDamageFallsOffWithDistanceStageByStage) {
    struct Row {
        float d;
        int damage;
    } rows[] = {{0, 20}, {1.5f, 20}, {2, 20}, {5, 5}, {6.5f, 1}, {6.7f, 0}, {8, 0}, {20, 0}};
    for (const Row& r : rows) EXPECT_EQ(Explodable::breakableDamageAt(r.d), r.damage) << r.d;

    Explodable& bomb = crate<Explodable>("Bomb", {0, 0, 0}, 20);
    bomb.pfb_explosion = explosionFx();
    DestroyableBase& near = crate("Near", {1.5f, 0, 0}, 100);
    DestroyableBase& mid = crate("Mid", {0, 0, 5}, 100);
    DestroyableBase& far = crate("Far", {-7, 0, 0}, 100);
    DestroyableGlass& glass = crate<DestroyableGlass>("Pane", {0, 0, -5}, 100);
    RecordingSoldier& soldier = character<RecordingSoldier>("Soldier", {3, 0, 3}, AI_Team::Military);
    RecordingZombie& zombie = character<RecordingZombie>("Zombie", {-5, 0, -5}, AI_Team::Zombies);
    host::SceneObject* ball = box("Ball", {0, 0, 3}, {0.5f, 0.5f, 0.5f});
    auto& body = ball->addComponent<host::Rigidbody>();
    body.setUseGravity(false);
    frames(1);  // everything starts; the pane sets its own health
    glass.health = 100;
    bomb.health = 20;

    EXPECT_TRUE(bomb.applyDamage(ItemType::None, nullptr, 25, DamageType::Default));
    frames(6);
    EXPECT_EQ(near.health, 60);   // 20 in stage 1 and again in stage 2
    EXPECT_EQ(mid.health, 90);    // 5 twice
    EXPECT_EQ(far.health, 100);   // beyond about 6.66
    EXPECT_EQ(glass.health, 95);  // once, in stage 0
    ASSERT_EQ(soldier.taken.size(), 1u);
    EXPECT_EQ(soldier.taken[0].type, DamageType::Explosion);
    EXPECT_EQ(soldier.taken[0].amount, Explodable::kCharacterDamage);
    EXPECT_FALSE(zombie.bIsAlive);  // whatever the draw
    EXPECT_LE(zombie.taken.size(), 1u);
    EXPECT_GT(body.velocity().magnitude(), 0.1f);
    EXPECT_EQ(count("fx_explosion"), 1u);
    frames(15);
    EXPECT_EQ(world.find("Bomb"), nullptr);  // removed 0.2 s after the alert
    EXPECT_EQ(zombie.heard, std::vector<SoundEvent>{SoundEvent::Explosion});
    // Dead: more damage does nothing, so it explodes once.
}

TEST_F(BreakTest, NoExplosionWithoutARadiusOrWithoutAnEffect) {
    Explodable& bomb = crate<Explodable>("NoRadius", {0, 0, 0}, 20);
    bomb.pfb_explosion = explosionFx();
    DestroyableBase& near = crate("Near", {1, 0, 0}, 100);
    frames(1);
    bomb.radius = 0;
    {
        host::LogCapture log;
        bomb.applyDamage(ItemType::None, nullptr, 100, DamageType::Default);
        frames(5);
        EXPECT_EQ(near.health, 100);
        EXPECT_GE(log.count(host::LogLevel::Warning), 1u);
    }
    // Without an effect it neither explodes nor disappears.
    Explodable& dud = crate<Explodable>("Dud", {0, 0, 0}, 20);
    frames(1);
    host::LogCapture log;
    dud.applyDamage(ItemType::None, nullptr, 100, DamageType::Default);
    frames(20);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Explodable has no explosion prefab set!"));
    EXPECT_NE(world.find("Dud"), nullptr);
    EXPECT_EQ(dud.health, -1);
}

TEST_F(BreakTest, ABreakableCollapsesWhatItHoldsUp) {
    auto part = [&](const char* name, Vector3 at, bool ground) {
        DestroyableBase& d = crate(name, at, 10);
        SupportsList& s = d.sceneObject().addComponent<SupportsList>();
        s.bBaseSupport = ground;
        return &s;
    };
    // A (ground) <- B <- C, and D resting on two ground posts E and F.
    SupportsList* a = part("A", {0, 0, 0}, true);
    SupportsList* b = part("B", {0, 1, 0}, false);
    SupportsList* c = part("C", {0, 2, 0}, false);
    SupportsList* e = part("E", {5, 0, 0}, true);
    SupportsList* f = part("F", {6, 0, 0}, true);
    SupportsList* d = part("D", {5.5f, 1, 0}, false);
    b->supports = {a};
    c->supports = {b};
    d->supports = {e, f};
    for (SupportsList* s : {b, c, d}) s->fCacheSupports();
    b->fCacheSupports();  // again: still listed once
    ASSERT_TRUE(a->supportedOthers);
    EXPECT_EQ(a->supportedOthers->size(), 1u);

    a->getComponent<DestroyableBase>()->applyDamage(ItemType::None, nullptr, 10, DamageType::Bullet);
    EXPECT_TRUE(a->bDestroyed);
    EXPECT_TRUE(b->bDestroyed);
    EXPECT_TRUE(c->bDestroyed);
    EXPECT_TRUE(c->sceneObject().isPendingDestroy());
    e->getComponent<DestroyableBase>()->applyDamage(ItemType::None, nullptr, 10, DamageType::Bullet);
    EXPECT_FALSE(d->bDestroyed);  // F still holds it
    EXPECT_EQ(d->getComponent<DestroyableBase>()->health, 10);
    frames(1);
    EXPECT_EQ(d->aliveSupportsCount(), 1);
}

TEST_F(BreakTest, HealthCracksRecordsAndDoors) {
    world.createObject("Cracks")->addComponent<UniversalCracksMaker>().mat = host::Material::create();
    auto shift = [](DestroyableBase& b) { return b.crack->mat->getFloat("_AlphaShift"); };
    auto withMesh = [](DestroyableBase& b) -> DestroyableBase& {
        b.sceneObject().addComponent<host::MeshFilter>().setSharedMesh(std::make_shared<host::Mesh>());
        return b;
    };
    DestroyableBase& d = withMesh(crate("Plank", {0, 0, 0}, 10));
    frames(1);
    d.onHealthChange();
    EXPECT_FALSE(d.crack);
    d.applyDamage(ItemType::None, nullptr, 1, DamageType::Bullet);
    ASSERT_TRUE(d.crack);
    EXPECT_NEAR(shift(d), -0.7f, 1e-6f);
    // Healed above 99 % the crack goes, and comes back with the next damage.
    d.health = 10;
    d.onHealthChange();
    frames(1);
    EXPECT_FALSE(d.crack);
    d.applyDamage(ItemType::None, nullptr, 2, DamageType::Bullet);
    EXPECT_TRUE(d.crack);

    // The record: (20, 5) reads back as a crack at a quarter of the health.
    host::BinaryWriter bw;
    DestroyableBase& src = crate("Src", {5, 0, 0}, 20);
    src.health = 5;
    src.writeTo(bw);
    EXPECT_EQ(bw.bytes().size(), DestroyableBase::RecordBytes);
    host::BinaryReader br(bw.bytes());
    DestroyableBase& dst = withMesh(crate("Dst", {9, 0, 0}, 1));
    ASSERT_TRUE(dst.readFrom(br));
    EXPECT_EQ(dst.startHealth, 20);
    EXPECT_FLOAT_EQ(dst.getHealthFrac(), 0.25f);
    ASSERT_TRUE(dst.crack);
    EXPECT_NEAR(shift(dst), -0.05f, 1e-6f);
    const std::vector<uint8_t> cut{1, 2, 3};
    host::BinaryReader shortRec(cut);
    EXPECT_FALSE(dst.readFrom(shortRec));
    dst.startHealth = 0;
    EXPECT_EQ(dst.getHealthFrac(), 1.0f);  // no division by zero

    // Scrap ignores bullets.
    DestroyableScrapSource& scrap = crate<DestroyableScrapSource>("Scrap", {12, 0, 0}, 5);
    EXPECT_FALSE(scrap.applyDamage(ItemType::WP_AK47, nullptr, 50, DamageType::Bullet));
    EXPECT_EQ(scrap.health, 5);
    EXPECT_FALSE(scrap.applyDamage(ItemType::Crowbar, nullptr, 50, DamageType::Melee));
    EXPECT_EQ(scrap.health, 4);  // one per melee hit whatever the damage

    // A door kept shut by two blockers opens only after the second dies.
    auto& door = world.createObject("Door")->addComponent<DestroyableOpenableDoor>();
    DestroyableBase& b1 = crate("Blocker1", {20, 0, 0}, 1);
    DestroyableBase& b2 = crate("Blocker2", {22, 0, 0}, 1);
    door.mustBeDestroyedBeforeOpen = {&b1, &b2};
    frames(1);
    EXPECT_EQ(b1.blockedDoor.get(), &door);
    b1.applyDamage(ItemType::None, nullptr, 5, DamageType::Melee);
    EXPECT_FALSE(door.hj);
    b2.applyDamage(ItemType::None, nullptr, 5, DamageType::Melee);
    EXPECT_TRUE(door.hj);
    ASSERT_TRUE(door.rb);
    EXPECT_EQ(door.rb->drag(), 5.0f);
}

TEST_F(BreakTest, GatesArriveByTheSizeOfTheTurnLeft) {
    host::SceneObject* leaf = world.createObject("Leaf");
    frames(1);
    // A leaf at 0 turning to -90 has not arrived, whichever way it turns.
    EXPECT_FALSE(GateController::rotateTowards(leaf->transform(), -90));
    EXPECT_FALSE(GateController::rotateTowards(leaf->transform(), 90));
    auto& gate = world.createObject("Gate")->addComponent<GateController>();
    gate.doorLeft = world.createObject("L");
    gate.doorRight = world.createObject("R");
    gate.openAndCloseAfterDelay();
    EXPECT_EQ(gate.state, GateState::Opening);
    frames(100);  // 2 s: the timer runs out before the leaves are open
    EXPECT_EQ(gate.state, GateState::Opening);
    frames(60);
    EXPECT_EQ(gate.state, GateState::Open);
    frames(200);
    EXPECT_EQ(gate.state, GateState::Open);  // stays open until somebody comes again
    gate.openAndCloseAfterDelay();
    frames(105);
    EXPECT_EQ(gate.state, GateState::Closing);
    frames(160);
    EXPECT_EQ(gate.state, GateState::Closed);
}

TEST_F(BreakTest, BoltsStickInWallsAndHurtCharactersRocketsExplode) {
    ViewWeapon& boltTpl = *wm->getWeaponPrefabByType(ItemType::Ammo_Bolt);
    boltTpl.sceneObject().addComponent<host::BoxCollider>().setSize({0.05f, 0.05f, 0.5f});
    box("Wall", {0, 0, 10.5f}, {4, 4, 1});  // its face at z = 10
    auto fire = [&](ItemType kind, Vector3 from, AI_Target* owner) {
        ViewWeapon* w = wm->instantiateWeaponByType(kind);
        w->sceneObject().setActive(true);
        w->disableAllColliders();
        w->removeSelfFromInstancesList();
        w->transform().setPosition(from);
        w->transform().setRight({0, 0, -1});  // flies along its negative right axis
        auto& p = w->sceneObject().addComponent<Projectile>();
        p.projectileType = kind;
        p.owner = owner;
        p.vw = w;
        return &p;
    };
    Projectile* bolt = fire(ItemType::Ammo_Bolt, {0, 0, 0}, nullptr);
    host::Ref<ViewWeapon> boltItem = bolt->vw;
    frames(40);
    ASSERT_EQ(bolt->state, ProjectileState::Hit);
    EXPECT_NEAR(bolt->transform().position().z, 9.5f, 0.01f);  // half its length short of the face
    EXPECT_TRUE(boltItem);
    bool listed = false;
    for (const auto& r : ViewWeapon::instances) listed |= r.get() == boltItem.get();
    EXPECT_TRUE(listed);  // a loose item again, to be picked up and saved

    RecordingZombie& z = character<RecordingZombie>("Zombie", {3, 0, 5}, AI_Team::Zombies);
    Projectile* second = fire(ItemType::Ammo_Bolt, {3, 0, 0}, nullptr);
    host::Ref<Projectile> secondRef = second;
    frames(30);
    ASSERT_EQ(z.taken.size(), 1u);
    EXPECT_EQ(z.taken[0].type, DamageType::Arrow);
    EXPECT_GE(z.taken[0].amount, 25);
    EXPECT_LE(z.taken[0].amount, 49);
    EXPECT_FALSE(secondRef);  // gone with the hit

    // A bolt into the open sky does not fly for ever.
    Projectile* lost = fire(ItemType::Ammo_Bolt, {0, 50, 0}, nullptr);
    lost->transform().setRight({0, -1, 0});  // straight up
    host::Ref<Projectile> lostRef = lost;
    frames(static_cast<int>(Projectile::kMaxFlightTime / kDt) - 10);
    EXPECT_TRUE(lostRef);
    frames(20);
    EXPECT_FALSE(lostRef);

    // A rocket into the wall explodes there and damages what stands next to it.
    addTemplate(ItemType::Ammo_Rocket, WPAnimGroup::SMG, 1, 1, 1, 1, "Rocket");
    DestroyableBase& crateByWall = crate("CrateByWall", {-1.5f, 0, 9.5f}, 100);
    frames(1);
    Projectile* rocket = fire(ItemType::Ammo_Rocket, {-1.5f, 1.5f, 0}, nullptr);
    rocket->bExplodeOnHit = true;
    rocket->pfb_explosion = rocket->vw->pfb_explosion = explosionFx();
    frames(50);  // it hits, explodes over four frames and is removed
    EXPECT_LT(crateByWall.health, 100);
    EXPECT_EQ(count("fx_explosion"), 1u);
}

TEST_F(BreakTest, GrenadesExplodeAfterTheirFuseAndSmokeStays) {
    box("Floor", {0, -0.5f, 0}, {50, 1, 50});
    DestroyableBase& near = crate("Near", {1, 0.25f, 0}, 100);
    ViewWeapon* g = wm->instantiateWeaponByType(ItemType::Grenade_Pineapple);
    g->pfb_explosion = explosionFx();
    g->sceneObject().setActive(true);
    g->transform().setPosition({0, 0.2f, 0});
    g->setupGrenade();
    frames(140);  // 2.8 s
    EXPECT_EQ(near.health, 100);
    frames(20);
    EXPECT_EQ(near.health, 60);

    ViewWeapon* smoke = wm->instantiateWeaponByType(ItemType::Grenade_Pineapple);
    smoke->pfb_explosion = effect("SmokeCloud");
    smoke->sceneObject().setActive(true);
    smoke->transform().setPosition({1.5f, 0.2f, 0});
    smoke->setupGrenade();
    host::Ref<ViewWeapon> smokeRef = smoke;
    auto* gp = smoke->getComponent<GrenadePhysics>();
    ASSERT_NE(gp, nullptr);
    EXPECT_TRUE(gp->isSmokeGrenade());
    frames(200);
    EXPECT_EQ(near.health, 60);  // smoke hurts nobody
    EXPECT_TRUE(smokeRef);
    EXPECT_FALSE(gp->enabled());
}

}  // namespace
