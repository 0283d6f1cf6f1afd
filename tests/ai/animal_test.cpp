// The wild animals: their templates in the animal modules, the damage the player deals (tripled),
// the harvest of a corpse by the player's melee, the bite, and what each kind notices.
#include "ZombieFixture.h"
#include "ai/AI_Animal.h"
#include "characters/PlayerSettings.h"
#include "characters/PlayerSkills.h"
#include "host/anim/Animator.h"

using host::Vector3;

namespace {

// Spawns animals around a player at the origin and compares health, experience and loose items
// before and after each action. The fixture loads the animal modules first, because animal()
// spawns by kind from what they register. hit() calls applyDamage with no collider or ray, so
// results do not depend on aim or on the body part struck. Items dropped earlier in a test stay in
// the world, which is why the loot checks work with differences.
struct Animals : ZombieWorld {
    Animals() {
        for (const char* m : {"Module_Animal_Wolf", "Module_Animal_Rabbit", "Module_Animal_Spider", "Module_Animal_Tiger"})
            loadModule(m);
        // The three kinds of item the harvest test counts.
        addTemplate(ItemType::Bone, WPAnimGroup::SMG, 1, 30);
        addTemplate(ItemType::Meat_Raw, WPAnimGroup::SMG, 1, 30);
        addTemplate(ItemType::SpiderFang, WPAnimGroup::SMG, 1, 30);
        makePlayer({0, 0, 0});
        frames(2);
    }
    AI_Animal* animal(SharedPrefabCode kind, Vector3 at) {
        AI_Base* b = DevTools::spawnGeneric(kind, at);
        frames(1);
        // A failed spawn or a body of another class both come out as null.
        return dynamic_cast<AI_Animal*>(b);
    }
    bool hit(AI_Animal* a, DamageType dt, int dmg, AI_Target* by) {
        return a->applyDamage(dt, by, dmg, host::Ray{}, host::RaycastHit{}, nullptr, nullptr);
    }
    // Items given to the player of a kind: with no inventory open they land loose beside him.
    int held(ItemType t) const {
        int n = 0;
        for (const auto& r : ViewWeapon::instances)
            if (ViewWeapon* w = r.get(); w && w->itemType == t && w->sceneObject().activeInHierarchy() && !w->owner)
                n += w->curClipSize;
        return n;
    }
};

TEST_F(Animals, EachModuleRegistersItsKind) {
    struct Row {
        SharedPrefabCode kind;
        bool attacks;
        float range;
        int harvests;
    } rows[] = {{SharedPrefabCode::Animal_Wolf, true, 3, 3},
                {SharedPrefabCode::Animal_Rabbit, false, 3, 3},
                {SharedPrefabCode::Animal_SpiderPB, true, 3, 3},
                {SharedPrefabCode::Animal_Tiger, true, 4, 8}};
    for (const Row& r : rows) {
        SCOPED_TRACE(host::enumName(r.kind));
        AI_Animal* a = animal(r.kind, {5, 0, 5});
        ASSERT_TRUE(a);
        EXPECT_EQ(a->soldierType, r.kind);
        EXPECT_EQ(a->team, AI_Team::Animals);
        EXPECT_TRUE(a->isAnimal());
        EXPECT_EQ(a->bCanAttack, r.attacks);
        EXPECT_EQ(a->getAttackRange(), r.range);
        EXPECT_EQ(a->getTotalHarvestHitsPossible(), r.harvests);
        EXPECT_TRUE(a->an) << "the stand-in body plays the animal controller";
        EXPECT_TRUE(a->getComponent<host::Collider>()) << "shots need something to hit";
    }
}

// The two rows fix a fresh wolf's health at 25: 9 x 3 = 27 leaves -2, so health is not clamped at
// zero, and 8 x 3 = 24 leaves 1.
TEST_F(Animals, ThePlayersHitsCountThreeTimes) {
    struct Row {
        const char* name;
        int damage;
        bool dies;
        int healthLeft;
    } rows[] = {{"9 x 3 = 27 kills a fresh wolf", 9, true, -2}, {"8 x 3 = 24 leaves 1", 8, false, 1}};
    for (const Row& r : rows) {
        AI_Animal* wolf = animal(SharedPrefabCode::Animal_Wolf, {6, 0, 0});
        EXPECT_EQ(hit(wolf, DamageType::Bullet, r.damage, player), r.dies) << r.name;
        EXPECT_EQ(wolf->health, r.healthLeft) << r.name;
        EXPECT_EQ(wolf->bIsAlive, !r.dies) << r.name;
        // For the killed wolf the enemy is compared with itself, so this checks only the survivor.
        EXPECT_EQ(wolf->myEnemy.get(), r.dies ? wolf->myEnemy.get() : player) << r.name << ": the attacker becomes its enemy";
    }
    AI_Animal* wolf = animal(SharedPrefabCode::Animal_Wolf, {8, 0, 0});
    AI_Zombie* z = spawn({9, 0, 0});
    EXPECT_FALSE(hit(wolf, DamageType::Bullet, 9, z)) << "anyone else's hit counts once";
    // 25 - 9 = 16: the zombie's damage is not tripled, yet it still becomes the wolf's enemy and
    // the hit is still counted.
    EXPECT_EQ(wolf->health, 16);
    EXPECT_EQ(wolf->myEnemy.get(), z);
    EXPECT_EQ(wolf->hitsTaken, 1);
}

// A corpse takes one hit more than the harvest count its kind reports: a wolf with 3 goes at the
// 4th, a tiger with 8 at the 9th. Each hit gives one item, except on the spider, which gives 2
// over its 4 hits.
TEST_F(Animals, ACorpseYieldsItsHarvestAndGoes) {
    struct Row {
        SharedPrefabCode kind;
        int hitsUntilGone;
        int items;           // items given over those hits
        bool fangsOnly;
    } rows[] = {{SharedPrefabCode::Animal_Wolf, 4, 4, false},
                {SharedPrefabCode::Animal_Rabbit, 4, 4, false},
                {SharedPrefabCode::Animal_SpiderPB, 4, 2, true},
                {SharedPrefabCode::Animal_Tiger, 9, 9, false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(host::enumName(r.kind));
        AI_Animal* a = animal(r.kind, {4, 0, 4});
        ASSERT_TRUE(hit(a, DamageType::Bullet, 1000, player));
        // The reference turns null once the animal is destroyed, which the raw pointer cannot
        // show. The loop checks it before each use of `a`.
        host::Ref<AI_Animal> ref = a;
        EXPECT_FALSE(hit(a, DamageType::Bullet, 50, player)) << "a bullet on a corpse does nothing";
        EXPECT_EQ(a->harvestHitsTaken, 0);
        EXPECT_FALSE(hit(a, DamageType::Melee, 50, nullptr)) << "only the player harvests";
        EXPECT_EQ(a->harvestHitsTaken, 0);
        // Loot from the earlier rows is still lying about, so only the increase from here on is
        // compared.
        int before = held(ItemType::Bone) + held(ItemType::Meat_Raw) + held(ItemType::SpiderFang);
        int fangsBefore = held(ItemType::SpiderFang);
        for (int i = 0; i < r.hitsUntilGone; ++i) {
            ASSERT_TRUE(ref) << "gone too early at hit " << i;
            hit(a, DamageType::Melee, 10, player);
            // A frame passes after each hit so that a removal takes effect before the reference is
            // checked again.
            frames(1);
        }
        EXPECT_FALSE(ref) << "the last harvest hit removes the corpse";
        int given = held(ItemType::Bone) + held(ItemType::Meat_Raw) + held(ItemType::SpiderFang) - before;
        EXPECT_EQ(given, r.items);
        if (r.fangsOnly) {
            EXPECT_EQ(held(ItemType::SpiderFang) - fangsBefore, 2);
        }
    }
}

TEST_F(Animals, AKillByThePlayerGivesExperienceByKind) {
    struct Row {
        SharedPrefabCode kind;
        int exp;
    } rows[] = {{SharedPrefabCode::Animal_Wolf, 10},
                {SharedPrefabCode::Animal_SpiderPB, 10},
                {SharedPrefabCode::Animal_Rabbit, 2},
                {SharedPrefabCode::Animal_Tiger, 20}};
    for (const Row& r : rows) {
        // The first kill of a kind may complete a mission task; the second shows the kill alone.
        hit(animal(r.kind, {4, 0, -4}), DamageType::Bullet, 1000, player);
        AI_Animal* a = animal(r.kind, {4, 0, -6});
        // Read after the first kill, so that any mission reward from it stays out of the
        // difference.
        int before = player->skills.experience;
        hit(a, DamageType::Bullet, 1000, player);
        EXPECT_EQ(player->skills.experience - before, r.exp) << host::enumName(r.kind);
    }
}

TEST_F(Animals, AnUnhurtWolfNoticesOnlyWhatIsCloseAndBites) {
    body->transform().setPosition({0, 0, 0});
    AI_Animal* wolf = animal(SharedPrefabCode::Animal_Wolf, {10, 0, 0});
    // Without this sense distance the wolf cannot notice the player regardless of where it looks,
    // which leaves its other ways of noticing to be tested at 10 m.
    wolf->enemySenseDistanceWithoutFOV = 0;
    wolf->randomRoamDelay = 1e6f;  // standing where it was put
    // 200 frames of 0.02 s are 4 s, long enough for several searches to have had their chance.
    frames(200);
    EXPECT_FALSE(wolf->myEnemy) << "10 m away and never hit";
    // 2.5 m is inside the wolf's attack range of 3 m. The player's current position is used, as he
    // may have moved from the origin.
    wolf->setPosition({player->transform().position().x + 2.5f, 0, player->transform().position().z});
    int health0 = health->curHealth;
    // Stepping stops at the first loss of health, so the difference measured below is that of a
    // single bite.
    bool bit = stepUntil([&] { return health->curHealth < health0; }, 600);
    EXPECT_EQ(wolf->myEnemy.get(), player);
    EXPECT_TRUE(bit) << "within its range the wolf bites";
    if (bit) {
        // The player takes the bite damage after scaling by difficulty, so the expected value goes
        // through the same function instead of a fixed number.
        EXPECT_EQ(health0 - health->curHealth,
                  PlayerHealth::damageForDifficulty(AI_Animal::kBiteDamage, PlayerSettings::cached_difficulty));
    }
}

TEST_F(Animals, ARabbitFleesInsteadOfBiting) {
    AI_Animal* rabbit = animal(SharedPrefabCode::Animal_Rabbit, {3, 0, 0});
    // The light hit makes the player its enemy and leaves the rabbit alive to run.
    hit(rabbit, DamageType::Bullet, 1, player);
    Vector3 start = rabbit->transform().position();
    float d0 = (start - player->transform().position()).magnitude();
    int health0 = health->curHealth;
    frames(150);
    float d1 = (rabbit->transform().position() - player->transform().position()).magnitude();
    // In 150 frames, or 3 s, it must gain more than 3 m on the distance it had right after the
    // hit.
    EXPECT_GT(d1, d0 + 3) << "it runs away from its enemy";
    EXPECT_EQ(health->curHealth, health0);
    EXPECT_FALSE(rabbit->bPlayOnce);
}

}  // namespace
