// Zombie spawn points arming by distance and view, the flavour table, the severed-part pool and
// the developer spawn tools.
#include "ZombieFixture.h"

#include "ai/ZombieSpawnPoint.h"
#include "host/render/Camera.h"

using host::Vector3;

struct ZombieSpawns : ZombieWorld {
    ZombieSpawnPoint* point(Vector3 at) { return spawnPoint(at); }
    // The camera turns only about the vertical axis: yaw 0 looks along +Z and yaw 180 along -Z.
    // The tests keep the returned pointer and turn it to bring a place into or out of view without
    // changing any distance.
    host::Camera* camera(Vector3 at, float yaw) {
        host::SceneObject* o = world.createObject("Cam");
        o->setTag("MainCamera");
        o->transform().setPosition(at);
        o->transform().setEulerAngles({0, yaw, 0});
        return &o->addComponent<host::Camera>();
    }
};

TEST_F(ZombieSpawns, APointSpawnsOnceOutOfViewAndRearmsBeyond150Metres) {
    ZombieSpawnPoint::currentFlavour = WorldAnimalsFlavour::OnlyZombies;
    host::Random::seed(11);  // the first draws spawn a zombie, no staged corpse
    host::Camera* cam = camera({0, 1, -10}, 0);
    ZombieSpawnPoint* p = point({0, 0, 10});
    frames(1);
    ZombieSpawnPoint::spawnZombiesInArea({0, 0, 0}, 50, 100);
    EXPECT_EQ(p->useCount, 0) << "in the camera's view";
    cam->transform().setEulerAngles({0, 180, 0});
    // Counted before the spawn, so the check below measures the one zombie added and not how many
    // the world already held.
    int before = AI_Base::countZombieAIs();
    // A single call may leave the point unused, so up to twenty are made. The loop stops at the
    // first use, which keeps the expected count at exactly 1.
    for (int tries = 0; tries < 20 && p->useCount == 0; ++tries) ZombieSpawnPoint::spawnZombiesInArea({0, 0, 0}, 50, 100);
    EXPECT_EQ(p->useCount, 1);
    ASSERT_TRUE(p->lastSpawnedByMe) << "OnlyZombies with a zombie template: 85 in 100 are zombies, the rest have no template";
    EXPECT_EQ(AI_Base::countZombieAIs(), before + 1);
    p->removeLastSpawnedByMe();
    frames(1);
    // The camera still faces away here, so a refusal can come only from the point being used, not
    // from the view.
    ZombieSpawnPoint::spawnZombiesInArea({0, 0, 0}, 50, 100);
    EXPECT_EQ(p->useCount, 1) << "used until re-armed, even with its zombie gone";
    // The point lies at z = 10, so z = 140 is 130 m from it and z = 170 is 160 m, one on each side
    // of the 150 m limit. The second argument is the same in both calls, so distance alone makes
    // the difference.
    ZombieSpawnPoint::stepFarSpawnsReset({0, 0, 140}, 5);
    EXPECT_EQ(p->useCount, 1) << "130 m away";
    ZombieSpawnPoint::stepFarSpawnsReset({0, 0, 170}, 5);
    EXPECT_EQ(p->useCount, 0) << "160 m away";
}

TEST_F(ZombieSpawns, FindsPointsBetweenTwoRadii) {
    ZombieSpawnPoint* nearP = point({3, 0, 0});
    ZombieSpawnPoint* midP = point({20, 0, 0});
    point({80, 0, 0});
    frames(1);
    // The points lie 3, 20 and 80 m from the centre, so only the middle one falls between 10 and
    // 40. The search also leaves the plain distance in sortValue: 20, not its square 400.
    std::vector<ZombieSpawnPoint*> got = ZombieSpawnPoint::findSpawnsBetweenRadiuses({0, 0, 0}, 10, 40);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0], midP);
    EXPECT_NEAR(midP->sortValue, 20, 0.01f);
    (void)nearP;
}

TEST(ZombieSpawnFlavour, TablesGiveTheirShares) {
    struct Row {
        WorldAnimalsFlavour f;
        SharedPrefabCode code;
        int percent;
    } rows[] = {
        {WorldAnimalsFlavour::DefaultAll, SharedPrefabCode::Zombie, 65},
        {WorldAnimalsFlavour::DefaultAll, SharedPrefabCode::Animal_Tiger, 5},
        {WorldAnimalsFlavour::DefaultAll, SharedPrefabCode::Animal_Rabbit, 10},
        {WorldAnimalsFlavour::OnlyZombies, SharedPrefabCode::Zombie, 85},
        {WorldAnimalsFlavour::OnlyZombies, SharedPrefabCode::Animal_Rabbit, 0},
        {WorldAnimalsFlavour::SpidersPlague, SharedPrefabCode::Animal_SpiderPB, 75},
        {WorldAnimalsFlavour::WolvesPlague, SharedPrefabCode::Animal_Wolf, 75},
        {WorldAnimalsFlavour::TigerPlague, SharedPrefabCode::Animal_Tiger, 80},
        {WorldAnimalsFlavour::TigerPlague, SharedPrefabCode::Animal_Wolf, 0},
    };
    // Each row reseeds, so its result doesn't depend on the rows before it. With 20000 draws, n /
    // 200.0 is a percentage: 13000 zombies give 65. Chance moves such a share by about a third of
    // a point, so the tolerance of 1.5 absorbs the noise yet tells the shares of the table apart.
    for (const Row& r : rows) {
        ZombieSpawnPoint::currentFlavour = r.f;
        host::Random::seed(5);
        int n = 0;
        for (int i = 0; i < 20000; ++i) n += ZombieSpawnPoint::chooseSpawnMonsterType() == r.code ? 1 : 0;
        EXPECT_NEAR(n / 200.0, r.percent, 1.5) << host::enumName(r.f) << " " << host::enumName(r.code);
    }
    // The flavour is static and outlives this test, so it is put back for whichever test runs
    // next.
    ZombieSpawnPoint::currentFlavour = WorldAnimalsFlavour::DefaultAll;
}

TEST_F(ZombieSpawns, PoolReusesReturnedPartsAndNeverGrowsPastItsCap) {
    ZombieManager* zm = ZombieManager::Singleton.get();
    ASSERT_TRUE(zm);
    // The template itself is the key under which the pool counts its idle and total instances.
    host::SceneObject* pfb = zm->Part_Hand_R.get();
    EXPECT_EQ(zm->idleCount(pfb), ZombieManager::kPreload);
    BodyState bs;
    host::SceneObject* a = zm->instantiatePart(HitZone::Hand_R, bs);
    ASSERT_TRUE(a);
    // A part handed out goes on the removal list, and returning it must take it off again.
    EXPECT_EQ(zm->spawnedPartsToRemoveSoon.size(), 1u);
    zm->despawnInternal(a);
    EXPECT_FALSE(a->activeSelf());
    EXPECT_TRUE(zm->spawnedPartsToRemoveSoon.empty()) << "a part back in the pool is no longer counted";
    // A second return of the same part must not put it in the pool twice, or two later requests
    // could receive one object.
    zm->despawnInternal(a);
    EXPECT_EQ(zm->idleCount(pfb), ZombieManager::kPreload) << "returned twice, pooled once";
    host::SceneObject* b = zm->instantiatePart(HitZone::Hand_R, bs);
    EXPECT_EQ(a, b) << "the returned instance is handed out again";
    std::vector<host::SceneObject*> out{b};
    // The list already holds b, so counting from 1 brings the parts out to exactly the cap, with b
    // the oldest.
    for (int i = 1; i < ZombieManager::kMaxPerTemplate; ++i) out.push_back(zm->instantiatePart(HitZone::Hand_R, bs));
    EXPECT_EQ(zm->totalCount(pfb), ZombieManager::kMaxPerTemplate);
    // Capturing starts only after the pool is full, so the single warning belongs to the request
    // beyond the cap.
    host::LogCapture log;
    host::SceneObject* again = zm->instantiatePart(HitZone::Hand_R, bs);
    EXPECT_EQ(again, out.front()) << "the oldest part out is reused";
    EXPECT_EQ(zm->totalCount(pfb), ZombieManager::kMaxPerTemplate);
    EXPECT_EQ(log.count(host::LogLevel::Warning), 1u);
    // The reused part was already on the list, so the list stays at the cap and doesn't gain a
    // second entry for it.
    EXPECT_EQ(zm->spawnedPartsToRemoveSoon.size(), size_t(ZombieManager::kMaxPerTemplate));
    EXPECT_FALSE(zm->instantiatePart(HitZone::Torso, bs));
}

TEST_F(ZombieSpawns, PartsOutOfViewFarAwayGoBackAfterFifteenSeconds) {
    // At z = -30 and yaw 180 the camera looks away from the origin, where the part is put.
    host::Camera* cam = camera({0, 1, -30}, 180);
    ZombieManager* zm = ZombieManager::Singleton.get();
    host::SceneObject* far = zm->instantiatePart(HitZone::Head, BodyState());
    far->transform().setPosition({0, 0, 0});
    frames(int(14.5f / kDt));
    EXPECT_TRUE(far->activeSelf());
    frames(int(1.0f / kDt));
    EXPECT_FALSE(far->activeSelf()) << "15 s old, out of view, 30 m away";
    // Turned round on the spot, the camera now sees the origin from the same 30 m, so only the
    // view differs from the first half. The 20 s that follow are well past the 15 s limit and far
    // short of 360 s.
    cam->transform().setEulerAngles({0, 0, 0});
    host::SceneObject* seen = zm->instantiatePart(HitZone::Head, BodyState());
    seen->transform().setPosition({0, 0, 0});
    frames(int(20.0f / kDt));
    EXPECT_TRUE(seen->activeSelf()) << "in view it stays for 360 s";
}

TEST_F(ZombieSpawns, SpawnToolsNameCopiesAndStopWhenDisabled) {
    AI_Zombie* a = DevTools::spawnZombie();
    AI_Zombie* b = DevTools::spawnZombie();
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->sceneObject().name(), "pfb_Zombie_idx1");
    EXPECT_EQ(b->sceneObject().name(), "pfb_Zombie_idx2");
    EXPECT_EQ(a->team, AI_Team::Zombies);
    host::SceneObject* plain = world.createObject("Plain");
    DevTools::setIndexedName(plain);
    // The index is one running count for every kind of object: the two zombies took 1 and 2, so
    // this one gets 3.
    EXPECT_EQ(plain->name(), "Plain_idx3");
    EXPECT_FALSE(DevTools::spawnAnimal(AI_Team::Animals, SharedPrefabCode::Animal_Wolf)) << "no wolf template";
    size_t objects = world.allObjects(true).size();
    // A template of another kind is not an animal: the copy is destroyed, not left behind.
    EXPECT_FALSE(DevTools::spawnAnimal(AI_Team::Animals, SharedPrefabCode::Zombie));
    // The refused copy is gone only after a frame has run, so the objects are counted after it.
    frames(1);
    EXPECT_EQ(world.allObjects(true).size(), objects);
    DebugTools::removeAndDisableAllAIs();
    frames(1);
    EXPECT_EQ(AI_Base::countZombieAIs(), 0);
    EXPECT_FALSE(DevTools::spawnZombie());
    EXPECT_FALSE(DevTools::spawnGeneric(SharedPrefabCode::Zombie, {0, 0, 0}));
    // The flag is static and would keep later tests from spawning, so it is cleared here.
    DebugTools::bDisabledAISpawn = false;
}
