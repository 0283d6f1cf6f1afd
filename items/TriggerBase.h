// Trigger volumes that react to the player: the character motor calls onPlayerEnteredTrigger when
// the player walks into one that is neither water nor a ladder. TriggerAttackPlayer is a camp's
// territory boundary: crossing it turns the camp's faction hostile and sets its members on the player.
// TriggerSaveGameIcon is the save point above a placed sleeping bag: entering it offers to save.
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

class TriggerSaveGameIcon : public TriggerBase {
    HOST_COMPONENT(TriggerSaveGameIcon, TriggerBase)
public:
    float lastCloseTime = 0.0f;  // [Units: s] game time the question was last answered

    // Asks "Save Game?" unless the player spawned under 5 s ago or it was answered within 5 s.
    void onPlayerEnteredTrigger(CharacterMotorC* motor) override;
    void msgbox_yes();  // saves, then says whether it worked
    void msgbox_no();

    static void describe(host::TypeBuilder<TriggerSaveGameIcon>& t);
};
