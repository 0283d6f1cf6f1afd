// A faction's camp: an outline drawn as a closed polyline with places inside where soldiers sit or
// stand, trader places, areas reinforcements come from, objects that go once the camp is manned and
// the triggers that turn the faction hostile. The population manager mans it when the player starts
// near or comes close and sends squads out of it; once the player attacks it, it sends
// reinforcements towards the player every 10 s.
#pragma once

#include <memory>
#include <vector>

#include "ai/CampPlaces.h"
#include "characters/TeamRelations.h"
#include "host/core/Object.h"
#include "host/math/Math.h"
#include "items/ItemType.h"
#include "items/SharedPrefabCode.h"

namespace host {
class BoxCollider;
}
namespace house {
class Polyline;
}
class AI_Soldier;
class AI_Target;
class PatrolNode;
class PatrolNodesGroup;
class TriggerAttackPlayer;
class ZombieSpawnPoint;

#define SPAWN_CAMP_MODE_LIST(X) X(NotSet, 0) X(OnPlayerSpawn, 1) X(OnPlayerApproaching, 2)
HOST_ENUM(SpawnCampMode, int32_t, SPAWN_CAMP_MODE_LIST)

#define SEND_ALERT_SOLDIER_MODE_LIST(X) X(Nearest, 0) X(SecondNearest, 1) X(Random, 2)
HOST_ENUM(SendAlertSoldierMode, int32_t, SEND_ALERT_SOLDIER_MODE_LIST)

// A marker where a reinforcement appears.
class CampAlertSpawn : public host::Component {
    HOST_COMPONENT(CampAlertSpawn, host::Component)
public:
    static void describe(host::TypeBuilder<CampAlertSpawn>& t) { t.scriptVisible(); }
    void onDrawGizmos() override;
};

// A marker: the object goes when its camp is manned.
class CampAreaObjectsToDeleteOnSpawn : public host::Component {
    HOST_COMPONENT(CampAreaObjectsToDeleteOnSpawn, host::Component)
};

// A box volume under a camp whose markers send reinforcements, none while the player is inside.
class CampAlertSpawnArea : public host::Component {
    HOST_COMPONENT(CampAlertSpawnArea, host::Component)
public:
    std::vector<host::Ref<CampAlertSpawn>> spawns;  // weak
    bool bTouchingPlayer = false;
    host::Ref<host::BoxCollider> bc;                // weak
    float sortValue = 0.0f;                         // squared distance to the player
    host::Vector3 centerWorld;
    int32_t spawnedCount = 0;
    int32_t maxSpawnCount = 6;

    void cacheSpawns();
    CampAlertSpawn* getRandomSpawn();
    bool hasReachedMaxSpawnCount() const { return spawnedCount >= maxSpawnCount; }
    void onTriggerEnter(host::Component& other) override;
    void onTriggerExit(host::Component& other) override;
    static void describe(host::TypeBuilder<CampAlertSpawnArea>& t);
};

class CampArea : public host::Component {
    HOST_COMPONENT(CampArea, host::Component)
public:
    // ---- fields ----
    AI_Team team = AI_Team::Reds;
    host::Vector3 center;                      // the outline's centre at the camp positions' mean height
    float timeSinceLastGroupLeft = 9999.0f;    // [Units: s]
    CampAreaType areaType = CampAreaType::Normal;
    host::Ref<house::Polyline> pl;             // weak: the outline
    std::vector<host::Ref<PatrolNode>> areaPatrolNodes;  // weak
    bool bCanSendSquads = true;
    std::vector<host::Ref<AI_Soldier>> alertSoldiersSent;  // weak
    std::vector<host::Ref<HintCampPosition>> areaCampPositions;  // weak
    std::vector<std::shared_ptr<PatrolNodesGroup>> patrolGroups;
    std::vector<host::Ref<TriggerAttackPlayer>> attackTriggers;   // weak
    std::vector<host::Ref<ZombieSpawnPoint>> zombieSpawnsToDisable;  // weak
    std::vector<host::Ref<CampAlertSpawnArea>> campAlertAreas;    // weak
    std::vector<host::Ref<TraderSpawn>> traderSpawns;             // weak
    std::vector<host::Ref<host::SceneObject>> destroyItWhenCampIsActive;  // weak
    std::vector<host::Ref<CampAreaObjectsToDeleteOnSpawn>> deleteOnSpawn;  // weak
    bool bALLCacheLocalObjects = false;        // editor buttons
    bool bCacheLocalObjects = false;
    float sortValue = 0.0f;                    // squared distance written by findNearestCampsByCenter
    float timer_every10Seconds = 0.0f;         // [Units: s]
    bool bAttackedByPlayer = false;

    static inline std::vector<host::Ref<CampArea>> campAreas;  // weak, in creation order
    static const std::vector<ItemType> wpns_mudEaters, wpns_monks, wpns_combats, wpns_milits;

    static constexpr float kSoldierSight = 100.0f;   // [Units: m]
    static constexpr int kMaxAliveReinforcements = 3;  // more than this alive: none is sent

    // ---- queries ----
    static CampArea* findAreaContainingPointXZ(host::Vector3 position);
    static CampArea* findNearestCampByCenter(host::Vector3 position, float minDist);  // negative: no limit
    static std::vector<CampArea*> findNearestCampsByCenter(host::Vector3 position, float minDist);
    bool isCampEmpty();
    bool wasAttackedByPlayer() const { return bAttackedByPlayer; }
    bool isCheckpointOrShop() const { return areaType == CampAreaType::Checkpoint || areaType == CampAreaType::Shop; }
    int getMaxCampHumanCount() const;
    int countActivePatrollingSoldiers() const;
    int countActiveCampIdleSoldiers() const;
    std::shared_ptr<PatrolNodesGroup> getRandomFreePatrolPath();
    HintCampPosition* getRandomFreeCampPosition();
    HintCampPosition* getNearestFreeCampPosition(host::Vector3 p);
    AI_Soldier* getRandomCampSoldier();
    AI_Soldier* getRandomCampSoldier_campingOnly();
    std::vector<AI_Soldier*> getNearestSoldiers(AI_Soldier* target, int count);
    std::vector<AI_Soldier*> selectNearSoldiersGroup(int count);
    static SharedPrefabCode getCodeForTeam(AI_Team t);
    static int getHealthForTeam(AI_Team t);
    static const std::vector<ItemType>& getWeaponsForTeam(AI_Team t);

    // ---- actions ----
    void spawnCamp(SpawnCampMode spawnMode);
    AI_Soldier* internalSpawnSoldier();
    void setMyEnemyForAllMembers(AI_Target* tg);
    void sendAllGuardsAndPatrollersToPlayer(AI_Soldier* skip);
    void onAttackedByPlayer();
    void onPlayerBecameEnemy(AI_Soldier*) { onAttackedByPlayer(); }
    void onSoldierDamagedByPlayer(AI_Soldier*) { onAttackedByPlayer(); }
    bool sendAnotherAlertSoldier(SendAlertSoldierMode mode);
    void removeDeadAlertSoldiersFromList();
    void onEvery10Seconds();
    void CacheLocalObjects();
    void allCacheLocalObjects();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<CampArea>& t);

private:
    bool m_warnedEmptyRoute = false;
    void collectRoutes();  // the routes of areaPatrolNodes, each once, their nodes sorted
    std::vector<AI_Soldier*> occupants() const;  // of camp positions and patrol routes
    static AI_Soldier* routeUser(const std::shared_ptr<PatrolNodesGroup>& g);
};

// Runs the scene spawners under it for a camp.
class CampStartEvent : public host::Component {
    HOST_COMPONENT(CampStartEvent, host::Component)
public:
    void spawnCampEvent(CampArea* campArea, SpawnCampMode spawnMode);
};
