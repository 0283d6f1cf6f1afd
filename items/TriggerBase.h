// Trigger volumes that react to the player: the character motor calls onPlayerEnteredTrigger when
// the player walks into one that is neither water nor a ladder. TriggerAttackPlayer is a camp's
// territory boundary: crossing it turns the camp's faction hostile and sets its members on the player.
#pragma once

#include "host/core/Object.h"

class CampArea;
class CharacterMotorC;

class TriggerBase : public host::Component {
    HOST_COMPONENT(TriggerBase, host::Component)
public:
    virtual void onPlayerEnteredTrigger(CharacterMotorC* motor);  // nothing
};

class TriggerAttackPlayer : public TriggerBase {
    HOST_COMPONENT(TriggerAttackPlayer, TriggerBase)
public:
    host::Ref<CampArea> area;  // weak: the camp whose territory this is
    void onPlayerEnteredTrigger(CharacterMotorC* motor) override;
    static void describe(host::TypeBuilder<TriggerAttackPlayer>& t);
};
