// The behaviour controllers of a soldier body: plain objects the body owns and steps once per frame.
// The base holds the hooks the body calls; the simple layer adds the leg, torso, aiming and firing
// building blocks every controller uses; the aim-at controller stands and fires at one object; the
// camp controller guards, idles, patrols, trades, follows, goes where it is sent and attacks.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ai/AI_Soldier.h"
#include "host/core/Object.h"
#include "host/math/Math.h"

class HintCampPosition;
class NewRagdoll;
class PatrolNodesGroup;
class TraderSpawn;

#define MOVE_STYLE_LIST(X) X(Walk, 0) X(Run, 1) X(CrouchRun, 2) X(CrouchWalk, 3)
HOST_ENUM(MoveStyle, int32_t, MOVE_STYLE_LIST)

// One entry of an idle set: a leg animation and a weight that the pick ignores.
struct RandomAnimDef {
    LegsAnim type = LegsAnim::None;
    float weight = 1.0f;
};

class SoldierAIController_Base {
public:
    virtual ~SoldierAIController_Base() = default;
    AI_Soldier* sol = nullptr;  // borrowed: the body that owns this controller

    virtual TraderSpawn* getMyTraderSpawn() { return nullptr; }
    virtual void onRagdolStart() {}
    virtual DialogueType determineDialogueType() { return DialogueType::None; }
    virtual void runUpdate() {}
    virtual void printDebug() {}
    virtual void setLeaderToPlayerAndStartFollowing() {}
    virtual void sendAlertTowards(host::Vector3) {}
    virtual void onPlayerBecameEnemy() {}
};

class SoldierAIController_Simple : public SoldierAIController_Base {
public:
    SoldierAIController_Simple();

    bool bDoingTorsoReload = false;  // a reload plays on the torso; no aiming or firing until it ends
    std::vector<RandomAnimDef> sitting2Anims;
    std::vector<RandomAnimDef> drunkAnims;
    std::vector<RandomAnimDef> allStandingAnims;  // the calm ones and the drunk ones
    std::vector<RandomAnimDef> standingCalm1Anims;

    static constexpr float kAimSpeed = 180.0f;  // [Units: degrees/s]

    void onRagdolStart() override { bDoingTorsoReload = false; }

    static float getSpeedForMoveStyle(MoveStyle ms);  // [Units: m/s]
    void runLegsMovement(MoveStyle style);
    void setRandomLegs(const std::vector<RandomAnimDef>& set);  // a playing one of the set goes on
    bool runTorsoReloadIfNeeded();  // true while a reload runs, and on the frame it fills the clip
    void runSimpleTorso(bool bFireHeld);
    void runSimpleTorsoAimAndShoot(host::Vector3 pos, bool bFireHeld, float aimSpeed);
    void runSimpleTorsoAimAndShootAtMyEnemy();
};

class SoldierAIController_Simple_AimAt : public SoldierAIController_Simple {
public:
    SoldierAIController_Simple_AimAt(AI_Soldier* soldier, host::SceneObject* target);
    host::Ref<host::SceneObject> tg;  // weak: what it aims and fires at
    void runUpdate() override;        // stands, aims at tg and fires
};

#define CAMP_AI_STATE_LIST(X)                                                                         \
    X(None, 0) X(Patrolling, 1) X(Idling, 2) X(Trader, 3) X(Guarding, 4) X(FollowingLeader, 5) \
        X(GoingAlertTowards, 6) X(GenericAttack, 7)
HOST_ENUM(CampAIState, int32_t, CAMP_AI_STATE_LIST)

#define ATTACK_SUBSTATE_LIST(X) X(None_StartApproaching, 0) X(GointToNenemy, 1) X(StandAndFire, 2)
HOST_ENUM(AttackSubstate, int32_t, ATTACK_SUBSTATE_LIST)

class SoldierAIController_Advanced_CampGame : public SoldierAIController_Simple {
public:
    explicit SoldierAIController_Advanced_CampGame(AI_Soldier* soldier);  // state None
    SoldierAIController_Advanced_CampGame(AI_Soldier* soldier, HintCampPosition* camp);
    SoldierAIController_Advanced_CampGame(AI_Soldier* soldier, std::shared_ptr<PatrolNodesGroup> gr);
    SoldierAIController_Advanced_CampGame(AI_Soldier* soldier, TraderSpawn* ts);

    CampAIState state = CampAIState::None;
    host::Ref<HintCampPosition> myCampNode;        // weak: the camp position it occupies
    std::shared_ptr<PatrolNodesGroup> myPatrolPath;  // shared with the route list: the route it walks
    int curNode = -1;                              // the patrol node walked to; -1 before the first
    host::Ref<TraderSpawn> myTraderSpawn;          // weak: the trader place it serves
    bool bAlert = false;                           // has fought or been alerted
    host::Vector3 towardsTarget;                   // the point it was last sent towards
    host::Vector3 lastGoToLeaderPos;               // the leader position last given to the agent
    AttackSubstate attackSubstate = AttackSubstate::None_StartApproaching;
    bool bPreferCrouchNow = false;
    float timeSpentWithoutAliveEnemy = 999.0f;     // [Units: s]

    static constexpr float kEngageRange = 100.0f;  // [Units: m] guards, idlers and patrollers fire this far

    TraderSpawn* getMyTraderSpawn() override;
    DialogueType determineDialogueType() override;
    void runUpdate() override;
    void printDebug() override;
    void setLeaderToPlayerAndStartFollowing() override;
    void sendAlertTowards(host::Vector3 position) override;
    void onPlayerBecameEnemy() override;

    bool isFriendlyToPlayer() const;
    void runSimpleStandAndShootAtEnemy();
    void keepFollowingLeader();
    void runLookAround_Target(host::Vector3 target);
    void runLookAround_GuardingDirection();
    void runLookAround_Auto();
    void runLookAroundAfterFight();

private:
    void runPatrolling();
    void runIdling();
    void runTrader();
    void runGuarding();
    void runGenericAttack();
    bool m_warnedEmptyRoute = false;  // an empty route is told once
};
