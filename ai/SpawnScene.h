// The small scene components that place characters: faction spawn zones and the per-faction
// character makers a game mode uses, and the spawners that place one character when a map starts
// or when asked (an animal, a zombie, a camp's start-event zombie, a developer's multi-spawner).
// The smart and crowd zombie spawners are kept for their scene data and spawn nothing.
#pragma once

#include <vector>

#include "ai/CampArea.h"
#include "characters/TeamRelations.h"
#include "host/core/Object.h"
#include "host/math/Math.h"
#include "items/SharedPrefabCode.h"

namespace host {
class BoxCollider;
}
class AI_Base;
class AI_Zombie;

class SpawnZone : public host::Component {
    HOST_COMPONENT(SpawnZone, host::Component)
public:
    host::Ref<host::BoxCollider> bc;  // weak: its own box
    AI_Team team = AI_Team::AutoTeam1;

    static constexpr float kNavReach = 50.0f;  // [Units: m]
    static constexpr int kFarTries = 10;

    host::Vector3 getRandomPointInsideZoneWorld() const;
    host::Vector3 getRandomPointInsideZoneLocal() const;
    bool getRandomNavPointInsideZoneWorld(host::Vector3& o) const;
    host::Vector3 getRandomSpawnPosFarFromAIs() const;

    void awake() override;
    static void describe(host::TypeBuilder<SpawnZone>& t);
};

class AISpawner_Base : public host::Component {
    HOST_COMPONENT(AISpawner_Base, host::Component)
public:
    virtual AI_Base* spawnAIForTeam(AI_Team t);  // none
};

class AISpawner_Simple : public AISpawner_Base {
    HOST_COMPONENT(AISpawner_Simple, AISpawner_Base)
public:
    host::Ref<host::SceneObject> pfb;  // weak: the character template (an AI_Base on it)
    AI_Base* spawnAIForTeam(AI_Team t) override;
    static void describe(host::TypeBuilder<AISpawner_Simple>& t);
};

class SpawnAnimalHereOnRoundStart : public host::Component {
    HOST_COMPONENT(SpawnAnimalHereOnRoundStart, host::Component)
public:
    SharedPrefabCode code = SharedPrefabCode::Animal_Wolf;
    void update() override;  // until an animal is made
    void onDrawGizmos() override;
    static void describe(host::TypeBuilder<SpawnAnimalHereOnRoundStart>& t);
};

class SpawnZombieHereOnRoundStart : public host::Component {
    HOST_COMPONENT(SpawnZombieHereOnRoundStart, host::Component)
public:
    float proximityDist = 0.0f;  // [Units: m] given to the zombie's proximityTrigger
    void start() override;       // DoSpawn 0.5 s later
    void DoSpawn();
    void onDrawGizmos() override;
    static void describe(host::TypeBuilder<SpawnZombieHereOnRoundStart>& t);
};

class StartEventSpawn : public host::Component {
    HOST_COMPONENT(StartEventSpawn, host::Component)
public:
    host::Ref<host::SceneObject> goToTarget;  // weak: where the zombie is sent
    void doSpawn(CampArea* campArea, SpawnCampMode spawnMode);
    void onDrawGizmos() override;
    static void describe(host::TypeBuilder<StartEventSpawn>& t);
};

class MultiEnemySpawner : public host::Component {
    HOST_COMPONENT(MultiEnemySpawner, host::Component)
public:
    SharedPrefabCode code = SharedPrefabCode::Zombie;
    bool bdoTheSpawnNow = false;  // editor button
    void doTheSpawnNow() { doTheSpawn(); }
    void doTheSpawn();
    void onDrawGizmos() override;
    static void describe(host::TypeBuilder<MultiEnemySpawner>& t);
};

class SmartZombieSpawner : public host::Component {
    HOST_COMPONENT(SmartZombieSpawner, host::Component)
public:
    std::vector<host::Ref<host::SceneObject>> pfbs;  // weak; not used
    float loginDelay = 0.0f;                         // not used
    void trySpawnZombie() {}
    static bool canCameraSeePoint(host::Vector3 v);
    static bool canCameraRaycastToPoint(host::Vector3 v);
    static bool isSpawnPosOk(host::Vector3 v);
    static void describe(host::TypeBuilder<SmartZombieSpawner>& t);
};

class SpawnerZombieCrowd : public host::Component {
    HOST_COMPONENT(SpawnerZombieCrowd, host::Component)
public:
    std::vector<host::Ref<host::SceneObject>> pfbs;  // weak; not used
    int32_t countToSpawn = 5;
    float spawnRadius = 5.0f;  // [Units: m]
    void start() override {}
    void spawnZombieCrowd() {}
    void spawnNextZombie() {}
    static void describe(host::TypeBuilder<SpawnerZombieCrowd>& t);
};
