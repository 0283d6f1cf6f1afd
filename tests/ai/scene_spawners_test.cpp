// The named start places, the faction spawn zones and the scene spawners that place one character.
#include "ZombieFixture.h"
#include "ai/AI_Animal.h"
#include "ai/SpawnPoint.h"
#include "ai/SpawnScene.h"
#include "foundation/SleepingBag.h"

using host::Vector3;

namespace {

// The helpers build spawn points and zones at given places; templates for animals are loaded by
// the tests that need them.
struct Spawners : ZombieWorld {
    host::SceneObject* at(const char* name, Vector3 p) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setPosition(p);
        return o;
    }
    SpawnPoint* named(SpawnLocation l, Vector3 p) {
        auto& s = at("SpawnPoint", p)->addComponent<SpawnPoint>();
        // The place is set after the component exists and no frame runs before the lookups, so
        // they must go by the field's present value.
        s.location = l;
        return &s;
    }
    SpawnZone* zone(Vector3 p, Vector3 size) {
        host::SceneObject* o = at("Zone", p);
        // The box goes on before the SpawnZone, so the zone finds its extent already there. As a
        // trigger it marks the area without being solid.
        auto& b = o->addComponent<host::BoxCollider>();
        b.setSize(size);
        b.setTrigger(true);
        return &o->addComponent<SpawnZone>();
    }
};

TEST_F(Spawners, NamedPlacesAreLookedUpAnonymousOnesOnlyDrawn) {
    SpawnPoint* anon = named(SpawnLocation::NotSet, {0, 0, 0});
    SpawnPoint* church = named(SpawnLocation::Church, {30, 0, 0});
    SpawnPoint* mine = named(SpawnLocation::OldCoalMine, {-30, 0, 0});
    EXPECT_EQ(SpawnPoint::findSpawnByLocation(SpawnLocation::Church), church);
    EXPECT_EQ(SpawnPoint::findSpawnByLocation(SpawnLocation::Lighthouse), nullptr);
    // From x = 1 the anonymous point is 1 m away, the church 29 m and the mine 31 m.
    EXPECT_EQ(SpawnPoint::findNearestWithLocation({1, 0, 0}), church) << "the anonymous point is nearer but unnamed";
    EXPECT_EQ(SpawnPoint::getSpawnPointsWithLocation(), (std::vector<SpawnPoint*>{church, mine}));
    std::set<SpawnPoint*> drawn;
    // With three points equally likely, 60 draws would miss the anonymous one with a chance of
    // (2/3)^60, about 3 in 10^11.
    for (int i = 0; i < 60; ++i) drawn.insert(SpawnPoint::getRandomSpawn());
    EXPECT_TRUE(drawn.count(anon)) << "a random start may be anonymous";
    // destroyNow acts at once, so the lookup on the next line must already miss the church with no
    // frame between.
    host::destroyNow(&church->sceneObject());
    EXPECT_EQ(SpawnPoint::findSpawnByLocation(SpawnLocation::Church), nullptr);
}

TEST_F(Spawners, AZonesSpawnPositionIsTheOneFarthestFromTheLiving) {
    SpawnZone* z = zone({0, 1, 0}, {20, 2, 20});
    for (int i = 0; i < 20; ++i) {
        Vector3 p = z->getRandomPointInsideZoneWorld();
        EXPECT_LE(std::abs(p.x), 10.0f);
        EXPECT_LE(std::abs(p.z), 10.0f);
    }
    // The zombie stands near one corner. The opposite corner, (10, 10), is about 26.9 m from it,
    // which bounds what a position can score.
    spawn({-9, 0, -9});
    std::vector<float> far;
    // Position and distance are taken over ten calls and averaged, so one poor set of random tries
    // does not decide the test.
    for (int i = 0; i < 10; ++i) far.push_back(AI_Target::calcDistanceToNearestAliveAI(z->getRandomSpawnPosFarFromAIs()));
    float mean = 0;
    for (float d : far) mean += d / 10;
    EXPECT_GT(mean, 14.0f) << "ten tries keep the point farthest from the zombie in the corner";
    // Out of the navigation mesh's reach the first random box point is kept.
    SpawnZone* lost = zone({0, 500, 0}, {4, 2, 4});
    Vector3 p = lost->getRandomSpawnPosFarFromAIs();
    // The box is 2 m high around y = 500, so its points lie between 499 and 501. A result above
    // 498 shows that the position was not pulled down to the ground.
    EXPECT_GT(p.y, 498.0f);
}

TEST_F(Spawners, AnAnimalSpawnerTriesUntilItCanAndThenGoes) {
    host::SceneObject* o = at("AnimalHere", {4, 0, 4});
    auto& s = o->addComponent<SpawnAnimalHereOnRoundStart>();
    s.code = SharedPrefabCode::Animal_Wolf;
    // The Ref turns null once the object is destroyed, which is how the test sees the spawner
    // remove itself; a raw pointer would dangle.
    host::Ref<host::SceneObject> ref = o;
    frames(5);
    EXPECT_TRUE(ref) << "no wolf template yet: it waits";
    loadModule("Module_Animal_Wolf");
    frames(2);
    EXPECT_FALSE(ref) << "made its wolf and removed itself";
    int wolves = 0;
    for (const auto& t : AI_Target::ai_targets)
        if (auto* a = dynamic_cast<AI_Animal*>(t.get()); a && a->soldierType == SharedPrefabCode::Animal_Wolf) {
            ++wolves;
            EXPECT_EQ(a->team, AI_Team::Animals);
            EXPECT_LT((a->transform().position() - Vector3(4, 0, 4)).magnitude(), 0.5f);
        }
    // The spawner has tried on several frames, yet there is one wolf: the first success also ends
    // the spawner.
    EXPECT_EQ(wolves, 1);
}

TEST_F(Spawners, AZombieSpawnerWaitsHalfASecond) {
    host::SceneObject* o = at("ZombieHere", {-4, 0, 4});
    // The distance is set before the first frame and handed to the zombie as its proximityTrigger
    // when it is made.
    o->addComponent<SpawnZombieHereOnRoundStart>().proximityDist = 7;
    host::Ref<host::SceneObject> ref = o;
    int before = AI_Base::countZombieAIs();
    frames(20);
    EXPECT_EQ(AI_Base::countZombieAIs(), before);
    // The half second runs out between frame 20 and frame 30, so the two counts bracket the delay.
    frames(10);
    EXPECT_EQ(AI_Base::countZombieAIs(), before + 1);
    EXPECT_FALSE(ref);
    for (const auto& t : AI_Target::ai_targets)
        if (auto* z = dynamic_cast<AI_Zombie*>(t.get())) {
            EXPECT_EQ(z->proximityTrigger, 7.0f);
        }
}

TEST_F(Spawners, AStartEventSpawnerStaysQuietInsideTheSavedArea) {
    makePlayer({0, 0, 0});
    frames(2);
    host::SceneObject* near = at("EventNear", {10, 0, 0});  // inside the 21 m of level 1
    auto& a = near->addComponent<StartEventSpawn>();
    // At 30 m this one lies outside the 21 m around the player, while the first, at 10 m, lies
    // inside and makes nobody.
    host::SceneObject* far = at("EventFar", {0, 0, 30});
    far->transform().setEulerAngles({0, 90, 0});
    auto& b = far->addComponent<StartEventSpawn>();
    b.goToTarget = at("Target", {0, 0, 0});
    int before = AI_Base::countZombieAIs();
    a.doSpawn(nullptr, SpawnCampMode::NotSet);
    EXPECT_EQ(AI_Base::countZombieAIs(), before);
    b.doSpawn(nullptr, SpawnCampMode::OnPlayerApproaching);
    EXPECT_EQ(AI_Base::countZombieAIs(), before + 1);
}

TEST_F(Spawners, TheMultiSpawnerAndTheSimpleSpawnerMakeWhatTheyAreGiven) {
    loadModule("Module_Animal_Tiger");
    auto& m = at("Multi", {2, 0, -6})->addComponent<MultiEnemySpawner>();
    m.code = SharedPrefabCode::Animal_Tiger;
    m.doTheSpawnNow();
    // The code is read at each call, so one spawner can make a tiger and then a zombie.
    m.code = SharedPrefabCode::Zombie;
    m.doTheSpawnNow();
    int tigers = 0, zombies = 0;
    for (const auto& t : AI_Target::ai_targets) {
        if (auto* a = dynamic_cast<AI_Animal*>(t.get()); a && a->team == AI_Team::Animals) ++tigers;
        if (dynamic_cast<AI_Zombie*>(t.get())) ++zombies;
    }
    EXPECT_EQ(tigers, 1);
    EXPECT_EQ(zombies, 1);

    auto& simple = at("Simple", {0, 0, 0})->addComponent<AISpawner_Simple>();
    EXPECT_EQ(simple.spawnAIForTeam(AI_Team::Reds), nullptr) << "no template";
    simple.pfb = PrefabCachingSystem::findPrefabForCode(SharedPrefabCode::Zombie);
    // The team passed in ends up on the character, whatever kind the template is.
    AI_Base* b = simple.spawnAIForTeam(AI_Team::AutoTeam2);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->team, AI_Team::AutoTeam2);
    EXPECT_TRUE(b->sceneObject().activeSelf());
    AISpawner_Base base;
    // The base class makes nobody; a spawner has to override the method to produce a character.
    EXPECT_EQ(base.spawnAIForTeam(AI_Team::Reds), nullptr);
}

TEST_F(Spawners, TheSmartSpawnersHelpersJudgeWhatTheCameraSees) {
    EXPECT_FALSE(SmartZombieSpawner::canCameraSeePoint({0, 0, 10})) << "no camera";
    host::SceneObject* c = at("Cam", {0, 1, 0});
    // The helpers find the camera by this tag. It keeps its default rotation, so it looks along +z
    // and the wall is behind it.
    c->setTag("MainCamera");
    c->addComponent<host::Camera>();
    box("Wall", {0, 1, -10}, {10, 4, 1})->setStatic(true);
    // The wall has to be in the physics world before the rays are cast.
    frames(1);
    struct Row {
        const char* name;
        Vector3 p;
        // sees is whether the point is in the camera's view, line whether a ray reaches it
        // unblocked, and ok requires both to be false. At z = -5 the point is out of view but the
        // ray reaches it, so it is refused; at z = -14 the wall, from -9.5 to -10.5, blocks the
        // ray.
        bool sees, line, ok;
    } rows[] = {{"ahead in the open", {0, 1, 10}, true, true, false},
                {"behind, in the open", {0, 1, -5}, false, true, false},
                {"behind the wall", {0, 1, -14}, false, false, true}};
    for (const Row& r : rows) {
        EXPECT_EQ(SmartZombieSpawner::canCameraSeePoint(r.p), r.sees) << r.name;
        EXPECT_EQ(SmartZombieSpawner::canCameraRaycastToPoint(r.p), r.line) << r.name;
        EXPECT_EQ(SmartZombieSpawner::isSpawnPosOk(r.p), r.ok) << r.name;
    }
}

}  // namespace
