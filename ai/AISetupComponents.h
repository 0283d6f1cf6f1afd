// Small components that level designers put on soldier templates or scene soldiers to set them up
// when they appear (a weapon, a leader, a health value, a fixed aim target, taking the weapons
// away), placeholders that only look their soldier up so that templates carrying them still load,
// and the pool of random display names every soldier takes when it is created.
#pragma once

#include <string>
#include <vector>

#include "ai/AI_Soldier.h"
#include "ai/SoldierAIController.h"
#include "host/core/Object.h"
#include "items/ItemType.h"

class RandomNames {
public:
    static const std::vector<std::string> names;
    static const std::vector<std::string> surnames;
    static const std::string& randomStr(const std::vector<std::string>& array);  // uniform; "" for none
    static std::string getRandomName();  // first name, a blank, surname; the first name drawn first
};

// Gives the soldier on its object a weapon once the weapon registry exists, then disables itself.
class SetAIWeapon : public host::Component {
    HOST_COMPONENT(SetAIWeapon, host::Component)
public:
    ItemType wpnType = ItemType::None;
    void update() override;
    static void describe(host::TypeBuilder<SetAIWeapon>& t);
};

// The soldier stands, aims at `target` and fires.
class SetAISimpleAimAt : public host::Component {
    HOST_COMPONENT(SetAISimpleAimAt, host::Component)
public:
    host::Ref<host::SceneObject> target;  // weak
    void awake() override;
    static void describe(host::TypeBuilder<SetAISimpleAimAt>& t);
};

class AutoSetAILeaderToAI : public host::Component {
    HOST_COMPONENT(AutoSetAILeaderToAI, host::Component)
public:
    host::Ref<AI_Target> newLeader;  // weak
    void awake() override;           // removes itself once a soldier took the leader
    static void describe(host::TypeBuilder<AutoSetAILeaderToAI>& t);
};

// Makes the soldier follow the player, retrying every 0.25 s until the player exists.
class AutoSetAILeaderToPlayer : public host::Component {
    HOST_COMPONENT(AutoSetAILeaderToPlayer, host::Component)
public:
    static constexpr float kRetry = 0.25f;  // [Units: s]
    void awake() override { setLeaderToPlayer(); }
    void setLeaderToPlayer();
    static void describe(host::TypeBuilder<AutoSetAILeaderToPlayer>& t);
};

class AutoSetHealthToWithDelay : public host::Component {
    HOST_COMPONENT(AutoSetHealthToWithDelay, host::Component)
public:
    float delay = 0.25f;       // [Units: s]
    int32_t healthToSet = 100;
    void update() override;    // sets the health once the delay drops below 0, then removes itself
    static void describe(host::TypeBuilder<AutoSetHealthToWithDelay>& t);
};

class AutoTakeAllWeaponsWithDelay : public host::Component {
    HOST_COMPONENT(AutoTakeAllWeaponsWithDelay, host::Component)
public:
    float delay = 1.0f;  // [Units: s]
    void awake() override;
    void takeAllWeapons();
    static void describe(host::TypeBuilder<AutoTakeAllWeaponsWithDelay>& t);
};

// Placeholders: they look their soldier up and do nothing else.
class AutoStartVillainTakesHostageSequence : public host::Component {
    HOST_COMPONENT(AutoStartVillainTakesHostageSequence, host::Component)
public:
    host::Ref<AI_Soldier> hostage;  // weak; only checked
    host::Ref<AI_Soldier> sol;      // weak: looked up when created
    void awake() override;
    static void describe(host::TypeBuilder<AutoStartVillainTakesHostageSequence>& t);
};

class AutoBeginPatrolBehaviour : public host::Component {
    HOST_COMPONENT(AutoBeginPatrolBehaviour, host::Component)
public:
    std::vector<host::Ref<host::SceneObject>> nodes;  // weak; unused
    bool bCloseLoop = false;                          // unused
    MoveStyle prefMoveStyle = MoveStyle::Walk;        // unused
    host::Ref<AI_Soldier> sol;                        // weak: looked up when created
    void awake() override;                            // then removes itself
    static void describe(host::TypeBuilder<AutoBeginPatrolBehaviour>& t);
};

class AutoAddRandomWanderBehaviour : public host::Component {
    HOST_COMPONENT(AutoAddRandomWanderBehaviour, host::Component)
public:
    host::Ref<AI_Soldier> sol;  // weak: looked up when created
    void awake() override;
};

class AutoForceIdle : public host::Component {
    HOST_COMPONENT(AutoForceIdle, host::Component)
public:
    LegsAnim idleType = LegsAnim::None;  // unused
    host::Ref<AI_Soldier> sol;           // weak: looked up when created
    void awake() override;
    static void describe(host::TypeBuilder<AutoForceIdle>& t);
};
