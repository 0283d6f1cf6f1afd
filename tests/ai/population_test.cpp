// The world population around the camera: ticks every 0.5 s once the camera has moved, zombies
// spawned at the points near it and removed once far, the despawn walk's stop at young characters,
// the caps at any frame rate, and placements that never end inside a wall or under the ground.
#include "ZombieFixture.h"
#include "ai/AI_Animal.h"
#include "ai/CampArea.h"
#include "ai/SpawnPlacement.h"
#include "ai/WorldAIManager.h"
#include "host/core/Log.h"
#include "host/terrain/Terrain.h"
#include "house/Polyline.h"

using host::Vector3;

namespace {

struct Population : ZombieWorld {
    std::vector<ZombieSpawnPoint*> points;
    WorldAIManager* mgr = nullptr;

    Population() {
        box("Strip", {0, -0.55f, 300}, {60, 1, 700})->setStatic(true);
        frames(1);
        host::NavMesh::rebuild();
        ZombieSpawnPoint::currentFlavour = WorldAnimalsFlavour::OnlyZombies;  // animals have no template here
    }
    // Points every 25 m along the strip, on both sides of the road.
    void pointsAlongStrip() {
        for (float z = 0; z <= 600; z += 25)
            for (float x : {-12.0f, 12.0f}) points.push_back(spawnPoint({x, 0, z}));
    }
    void startWithManager(Vector3 at = {0, 0, -20}) {
        makePlayer(at);
        mgr = &world.createObject("WorldAI")->addComponent<WorldAIManager>();
        frames(2);
    }
    // The camera stands where the body is; the test moves both.
    void moveTo(Vector3 p) {
        player->setPosition(p);
        cam->transform().setPosition(p + Vector3::up() * 1.6f);
    }
    static std::vector<AI_Target*> aliveAIs() {
        std::vector<AI_Target*> out;
        for (const auto& r : AI_Target::ai_targets)
            if (AI_Target* t = r.get(); t && !t->isPlayer() && t->bIsAlive) out.push_back(t);
        return out;
    }
};

TEST_F(Population, AMovingCameraFillsItsSurroundingsAndLeavesNothingOldFarBehind) {
    host::Random::seed(42);
    pointsAlongStrip();
    startWithManager();
    const float speed = 10.0f;  // [Units: m/s]
    int ticks = 0, spawnedNear = 0;
    size_t seen = AI_Target::ai_targets.size();
    Vector3 p{0, 0, -20};
    for (int f = 0; f < int(50.0f / kDt); ++f) {
        p.z += speed * kDt;
        moveTo(p);
        Vector3 before = mgr->lastPos;
        frames(1);
        for (size_t i = seen; i < AI_Target::ai_targets.size(); ++i)
            if (AI_Target* t = AI_Target::ai_targets[i].get(); t && !t->isPlayer()) {
                float d = (t->transform().position() - mgr->camPos).magnitude();
                EXPECT_LT(d, WorldAIManager::kZombieRadius + 2) << "spawned away from the camera";
                ++spawnedNear;
            }
        seen = AI_Target::ai_targets.size();
        if (mgr->lastPos == before) continue;
        ++ticks;
        for (AI_Target* t : aliveAIs())
            if (t->timeSinceSpawn >= WorldAIManager::kYoungAge + 0.5f) {
                EXPECT_LE((t->transform().position() - mgr->lastPos).magnitude(), mgr->despawnDist + 1)
                    << t->sceneObject().name() << " left far behind";
            }
    }
    EXPECT_NEAR(ticks, 50 / 0.5f, 3) << "one tick every 0.5 s while moving";
    EXPECT_GT(spawnedNear, 10) << "the points along the way spawned";
    EXPECT_EQ(mgr->despawnDist, 144.0f);
    EXPECT_EQ(mgr->spawnDist, 108.0f);
    // Standing still: no ticks, nothing spawned or removed; the re-arm sweep still runs.
    int count = int(aliveAIs().size());
    int32_t idx = ZombieSpawnPoint::curIndex;
    frames(3);
    EXPECT_EQ(int(aliveAIs().size()), count);
    EXPECT_NE(ZombieSpawnPoint::curIndex, idx);
}

TEST_F(Population, TheRangeFollowsTheFarClip) {
    startWithManager();
    struct Row {
        float farClip, spawn, despawn;
    } rows[] = {{80, 72, 96}, {120, 108, 144}, {500, 108, 144}};
    Vector3 p{0, 0, 0};
    frames(int(1.0f / kDt));  // the first tick waits a second
    for (const Row& r : rows) {
        cam->setFarClipPlane(r.farClip);
        p.z += 5;
        moveTo(p);
        frames(int(0.6f / kDt));
        EXPECT_FLOAT_EQ(mgr->spawnDist, r.spawn) << r.farClip;
        EXPECT_FLOAT_EQ(mgr->despawnDist, r.despawn) << r.farClip;
    }
}

TEST_F(Population, TheDespawnWalkStopsAtTheFirstYoungLivingCharacter) {
    startWithManager({0, 0, 0});
    auto make = [&](const char* name, Vector3 at, float age, bool alive) {
        auto* z = spawn(at);
        z->sceneObject().setName(name);
        z->timeSinceSpawn = age;
        z->bIsAlive = alive;
        return host::Ref<AI_Target>(z);
    };
    auto& deadWolf = world.createObject("deadWolf")->addComponent<AI_Animal>();
    deadWolf.timeSinceSpawn = 2;
    deadWolf.bIsAlive = false;  // a corpse never ages
    host::Ref<AI_Target> farOld = make("farOld", {0, 0, 300}, 50, true);
    host::Ref<AI_Target> farOffAhead = make("farOffAhead", {0, 0, 310}, 50, true);
    farOffAhead->sceneObject().setActive(false);  // switched off, as a driven body is
    host::Ref<AI_Target> young = make("young", {0, 0, 5}, 1, true);
    host::Ref<AI_Target> farBehindYoung = make("farBehindYoung", {0, 0, 320}, 50, true);
    mgr->camPos = {0, 0, 0};
    mgr->despawnDist = 144;
    mgr->updateUnspawnFarAIs();
    frames(1);
    EXPECT_TRUE(player) << "the player is never removed";
    EXPECT_FALSE(farOld) << "a young corpse ahead of it does not stop the walk";
    EXPECT_TRUE(farOffAhead) << "a switched-off character is passed over";
    EXPECT_TRUE(young);
    EXPECT_TRUE(farBehindYoung) << "behind a young living character nothing is looked at";
    // The player's body left far behind (in a car) stays.
    cam->transform().setPosition({0, 0, 500});
    mgr->camPos = {0, 0, 500};
    young->timeSinceSpawn = 20;
    mgr->updateUnspawnFarAIs();
    frames(1);
    EXPECT_TRUE(player);
    EXPECT_FALSE(farBehindYoung);
}

TEST_F(Population, CapsHoldAtAnyFrameRate) {
    struct Row {
        const char* name;
        float dt;
    } rows[] = {{"fast frames", 0.01f}, {"normal", 0.033f}, {"slow", 0.25f}, {"stalls", 1.5f}};
    pointsAlongStrip();
    startWithManager();
    const size_t cap = points.size();
    for (const Row& r : rows) {
        host::Random::seed(5);
        Vector3 p{0, 0, -20};
        size_t most = 0;
        int frameCount = int(20.0f / r.dt), ticks = 0;
        for (int f = 0; f < frameCount; ++f) {
            p.z = -20 + std::fmod(float(f) * r.dt * 15.0f, 600.0f);
            moveTo(p);
            Vector3 before = mgr->lastPos;
            world.step(r.dt);
            ticks += mgr->lastPos == before ? 0 : 1;
            most = std::max(most, aliveAIs().size());
        }
        EXPECT_LE(most, cap) << r.name << ": one character a point between re-arms";
        EXPECT_LE(ticks, frameCount) << r.name;
        EXPECT_LE(float(ticks), 20.0f / 0.5f + 2) << r.name << ": at most one tick every 0.5 s";
        AI_Target::removeAllAIsExceptPlayer();
        for (ZombieSpawnPoint* zp : points) zp->useCount = 0;
        frames(1);
    }
}

TEST_F(Population, NobodyIsPutInsideAWallOrUnderTheGround) {
    host::Log::setDebugEnabled(true);
    host::LogCapture log;
    makePlayer({0, 0, -30});
    frames(2);
    cam->transform().setEulerAngles({0, 180, 0});  // looking away from the points
    // A pillar right on one point: the zombie comes out beside it.
    ZombieSpawnPoint* pillared = spawnPoint({5, 0, 10});
    box("Pillar", {5, 1, 10}, {1.2f, 2, 1.2f})->setStatic(true);
    // A point sunk in a solid block: nowhere near is clear.
    ZombieSpawnPoint* buried = spawnPoint({-15, 0, 10});
    box("Block", {-15, 1, 10}, {14, 6, 14})->setStatic(true);
    frames(1);
    host::Random::seed(11);
    for (int i = 0; i < 30 && (!pillared->useCount || !buried->useCount); ++i)
        ZombieSpawnPoint::spawnZombiesInArea({0, 0, 10}, 40, 100);
    ASSERT_EQ(pillared->useCount, 1);
    ASSERT_EQ(buried->useCount, 1);
    AI_Base* beside = pillared->lastSpawnedByMe.get();
    ASSERT_TRUE(beside);
    EXPECT_TRUE(SpawnPlacement::isClear(beside->transform().position()));
    EXPECT_GT((beside->transform().position() - Vector3(5, 0, 10)).magnitude(), 0.9f);
    EXPECT_FALSE(buried->lastSpawnedByMe) << "skipped";
    EXPECT_TRUE(log.containsPart(host::LogLevel::Debug, "no clear place near (-15, 0, 10)"));
    // Under a terrain 5 m up: no; on it: yes.
    auto& ter = world.createObject("Terrain")->addComponent<host::Terrain>();
    ter.transform().setPosition({100, 5, 100});
    auto d = std::make_shared<host::TerrainData>();
    d->setHeightmapResolution(11);
    d->setSize({10, 10, 10});
    ter.setTerrainData(d);
    EXPECT_FALSE(SpawnPlacement::isClear({105, 2, 105}));
    EXPECT_TRUE(SpawnPlacement::isClear({105, 5.05f, 105}));
    EXPECT_TRUE(SpawnPlacement::isClear({50, 2, 50})) << "beside the terrain";
    host::Log::setDebugEnabled(false);
}

TEST_F(Population, ZombiesOnDemandComeUnseenOrAtTheCampFromAfar) {
    startWithManager({0, 0, 200});
    moveTo({0, 0, 200});
    cam->transform().setEulerAngles({0, 0, 0});  // looking north along the strip
    frames(int(1.2f / kDt));
    using Mode = WorldAIManager::ZombieSpawnMode;
    EXPECT_EQ(mgr->spawnUnseenZombieNearPlayer(Mode::NearButOutsideFov, 0), nullptr) << "no tries";
    for (int i = 0; i < 6; ++i) {
        AI_Zombie* z = mgr->spawnUnseenZombieNearPlayer(Mode::NearButOutsideFov, 50);
        if (!z) continue;  // a point inside the saved area around the player ends the tries
        Vector3 at = z->transform().position();
        float d = (at - mgr->camPos).magnitude();
        EXPECT_GE(d, 14.0f);
        EXPECT_LE(d, 102.0f);
        // Judged where it was drawn, at the camera's height, before it was put down on the mesh.
        if (std::abs(at.x) < 28) {
            EXPECT_FALSE(mgr->canPlayerSeePointArea({at.x, mgr->camPos.y, at.z})) << "out of view";
        }
    }
    AI_Zombie* far = nullptr;
    for (int i = 0; i < 10 && !far; ++i) far = mgr->spawnUnseenZombieNearPlayer(Mode::FarBehindFog, 20);
    ASSERT_TRUE(far);
    EXPECT_GT((far->transform().position() - mgr->camPos).magnitude(), 98.0f);

    // A camp around the camera: twelve zombies gather about 100 m out and head in.
    host::SceneObject* c = world.createObject("Camp");
    c->transform().setPosition({0, 0, 200});
    c->addComponent<house::Polyline>().nodes = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    auto& camp = c->addComponent<CampArea>();
    host::SceneObject* pos = world.createObject("CampPos");
    pos->transform().setPosition({0, 0, 200});
    pos->addComponent<HintCampPosition>().type = CampPositionType::Sit;
    camp.CacheLocalObjects();
    AI_Target::removeAllAIsExceptPlayer();
    frames(1);
    int before = AI_Base::countZombieAIs();
    mgr->startZombiesAttackOnPlayerCamp();
    EXPECT_EQ(AI_Base::countZombieAIs(), before + 12);
    for (const auto& r : AI_Target::ai_targets)
        if (auto* z = dynamic_cast<AI_Zombie*>(r.get())) {
            float d = (z->transform().position() - Vector3(0, 0, 200)).magnitude();
            EXPECT_GT(d, 85.0f);
            EXPECT_LT(d, 115.0f);
        }
}

}  // namespace
