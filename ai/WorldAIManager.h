// Keeps the world around the main camera populated. At start it mans the nearest camp and lets the
// zombie spawn points close by spawn; then, every 0.5 s and only once the camera has moved 1 m, it
// removes characters that are too far, mans camps that have come near, sends squads out of the
// camp the camera stands in and lets the spawn points near the camera spawn. Every frame it re-arms
// a few far spawn points. It owns no characters.
#pragma once

#include <memory>
#include <vector>

#include "ai/CampArea.h"
#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/nav/NavMesh.h"
#include "host/physics/Physics.h"

namespace host {
class Camera;
}
class AI_Soldier;
class AI_Zombie;
class CampArea;

class WorldAIManager : public host::Component {
    HOST_COMPONENT(WorldAIManager, host::Component)
public:
    enum class ZombieSpawnMode : int32_t { NearButOutsideFov = 0, FarBehindFog = 1, NearIgnoreFov = 2 };

    static inline host::Ref<WorldAIManager> Singleton;
    static inline std::unique_ptr<host::NavMeshPath> testPath;  // one path for every reachability test, made on first use

    host::RaycastHit rh;
    host::NavMeshHit nmh;
    host::Ray r;
    host::Ref<CampArea> prevCamp;  // weak
    float updateDelayLeft = 1.0f;  // [Units: s]
    float updateDelay = 0.5f;      // [Units: s]
    host::Vector3 lastPos;
    host::Ref<host::Camera> cam;   // weak
    float despawnDist = 0.0f;      // [Units: m]
    float spawnDist = 0.0f;        // [Units: m]
    host::Vector3 camPos;

    static constexpr float kMaxRange = 120.0f;        // [Units: m]
    static constexpr float kZombieRadius = 50.0f;     // [Units: m]
    static constexpr int kZombieChance = 75;
    static constexpr float kYoungAge = 10.0f;         // [Units: s] the despawn walk stops at a living one younger
    static constexpr float kSquadEvery = 3600.0f;     // [Units: s]
    static constexpr int kSquadSize = 3;
    static constexpr int kRearmPerFrame = 5;

    void callSetupWorldAI();
    void setupWorldAI_AroundPlayer();
    void updateCampStayOrChange();
    void updateUnspawnFarAIs();
    void spawnNearbyCamp();
    void onCampStay(CampArea* camp);
    void sendGroupOutIfPossible(CampArea* camp);
    void startWanderingGroup(const std::vector<AI_Soldier*>& group);
    void onCameraCampChange(CampArea* cameraCamp) { prevCamp = cameraCamp; }
    void spawnRoamers() {}
    static bool isReachable(host::Vector3 a, host::Vector3 b);
    bool canCameraSeePoint(host::Vector3 p) const;
    bool canPlayerSeePointArea(host::Vector3 p) const;
    void startZombiesAttackOnPlayerCamp();
    void startZombiesAttackOnPlayerCampFrom(host::Vector3 pos, CampArea* cmp, int numZombies);
    AI_Zombie* spawnUnseenZombieNearPlayer(ZombieSpawnMode mode, int maxTries);
    static void debugLinesCircle(host::Vector3 p, host::Color co, float time);

    void awake() override;
    void start() override { callSetupWorldAI(); }
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<WorldAIManager>& t);
};
