// The common body of every AI character (soldier, zombie, animal). So far the least the character
// base, the player and the weapons need of it: the body's kind code, its current enemy and hearing.
#pragma once

#include "characters/AI_Target.h"
#include "items/SharedPrefabCode.h"

class AI_Base : public AI_Target {
    HOST_COMPONENT(AI_Base, AI_Target)
public:
    SharedPrefabCode soldierType = SharedPrefabCode::SoldierMilitary;  // species or look of the body
    host::Ref<AI_Target> myEnemy;                                      // weak: the character it is after
    bool bForcedAlert = false;                                         // the last enemy came with an alert

    // Takes `e` as the enemy; with bForceAlert the body is alerted at once.
    virtual void setMyEnemy(AI_Target* e, bool bForceAlert);

    // A noise at `position` heard by every enemy of `owner` (everybody without one) within maxDist;
    // characters other than zombies hear no farther than they see. [Units: maxDist m]
    static void broadcastSoundEvent(AI_Target* owner, host::Vector3 position, float maxDist, SoundEvent type);

    void awake() override { awakeAITarget(); }
    static void describe(host::TypeBuilder<AI_Base>& t);
};
