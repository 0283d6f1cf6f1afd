// The behaviour controller a zombie body owns and steps once per frame: a state machine that keeps
// the zombie idle (standing or lying), gets it up to chase its enemy on the navigation mesh, attacks,
// detours to break an obstacle that blocks its path, feeds on dead bodies, wanders, and waits out a
// ragdoll fall. It acts only through its body.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {
class NavMeshPath;
}
class AI_Soldier;
class AI_Target;
class AI_Zombie;
class DestroyableBase;
class NewRagdoll;

class ZombieAIController_Base {
public:
    virtual ~ZombieAIController_Base() = default;
    AI_Zombie* zed = nullptr;  // borrowed: the body that owns this controller

    virtual void onRagdollGetUpEntirelyFinished(NewRagdoll*) {}
    virtual void updateBehaviour() {}
    virtual void onAliveRagdollStarted() {}
    virtual void onLostLimb() {}
    virtual void onEnemyKilledByMelee(AI_Target*) {}
    virtual void printDebug() {}
    virtual void beginFeedingOn(AI_Soldier*) {}
};

#define ZOMBIE_STATE_LIST(X)                                                                                    \
    X(NotSet, 0) X(IdleStanding, 1) X(IdleLying, 2) X(IdleLying_GettingUp, 3) X(GoingAfterEnemy, 4)            \
        X(Ragdolled, 5) X(Ragdolled_GettingUp, 6) X(DoingMeleeAttack, 7) X(FreeRoam, 8) X(GoingToFeedOn, 9)   \
            X(BeginFeeding, 10) X(FeedingLoop, 11) X(FeedingStop, 12) X(GoingToDestroyFurniture, 13)
HOST_ENUM(ZombieState, int32_t, ZOMBIE_STATE_LIST)

class ZombieAIController_Simple : public ZombieAIController_Base {
public:
    ZombieAIController_Simple();
    ~ZombieAIController_Simple() override;

    static constexpr float ZOMBIE_SIGHT_ASLEEP = 5;
    static constexpr float ZOMBIE_SIGHT_ALERT = 200;
    static constexpr float ZOMBIE_SIGHT_FEEDING = 10;
    static constexpr float ZOMBIE_FOV_FEEDING = 45;
    static constexpr float ZOMBIE_FOV_ALERT = 180;
    static constexpr float ZOMBIE_FOV_ASLEEP = 90;
    static constexpr float ZOMBIE_ENEMYSENSE_DEFAULT = 4;
    static constexpr float ZOMBIE_ENEMYSENSE_FEEDING = 2.5f;

    ZombieState zombieState = ZombieState::NotSet;
    host::Vector3 lastGoToEnemyTargetPosition;
    float ragdollTime = 0.0f;                               // [Units: s] in Ragdolled
    host::Ref<host::SceneObject> meleeTg;                   // weak: what the current attack aims at
    float freeRoamDelayUntilNextPathfind = 0.0f;            // [Units: s]
    host::Ref<AI_Target> feedingTarget;                     // weak: the dead body it goes to or feeds on
    std::unique_ptr<host::NavMeshPath> testPath;            // owned: reused for reachability tests
    float timeUntilNextFakeMelee = 0.0f;                    // [Units: s]
    std::vector<host::Ref<DestroyableBase>> ignoreList;     // weak: breakables found unreachable
    int chosenDestroyableSide = 0;

    // ---- hooks ----
    void onRagdollGetUpEntirelyFinished(NewRagdoll* rag) override;
    void updateBehaviour() override;
    void onAliveRagdollStarted() override;
    void onLostLimb() override;
    void onEnemyKilledByMelee(AI_Target*) override {}
    void printDebug() override;
    void beginFeedingOn(AI_Soldier* sol) override;

    // ---- transitions ----
    void setZombieStateInternal(ZombieState zs);
    void setZombieState_Idle_Stand();
    void setZombieState_Idle_Lying();
    void setZombieState_Idle_Any();
    void setZombieState_GettingUpFromIdle();
    void setInternalGoToEnemyPos(host::Vector3 p);
    void setZombieState_GoingToEnemy();
    void setZombieState_FreeRoam() { zombieState = ZombieState::FreeRoam; }
    void setZombieState_goToFeedingTarget(AI_Target* tg);
    void abandonFeedingTarget();
    bool tryToStartFeedingOnMyEnemyIfHeIsDead();
    bool hasAliveEnemy() const;
    void setZombieState_MeleeAttackTowards(host::SceneObject* obj);
    void setZombieState_GoingToDestroyable(DestroyableBase* db);
    void setAnimForMovement();
    void doFakeMeleeIfPossible();
    bool isReachable(DestroyableBase* db, int checkSide);

private:
    void setSensesFor(ZombieState zs);  // sight, sense distance and field of view of that state
    bool stepGoingAfterEnemy();  // false when the frame ends at once
    bool tryDestroyableDetour(); // true when a detour started
    void wander();
};
