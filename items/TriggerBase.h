// Trigger volumes that react to the player: the character motor calls onPlayerEnteredTrigger when
// the player walks into one that is neither water nor a ladder. TriggerAttackPlayer is a camp's
// territory boundary: crossing it turns the camp's faction hostile and sets its members on the player.
// TriggerSaveGameIcon is the save point above a placed sleeping bag: entering it offers to save.
// TriggerHurt (a glass-shard trap) and TurnZombieToRagdol work on any character, not only the player.
#pragma once

#include "host/core/Object.h"
#include "host/physics/Physics.h"

class AI_Target;
class CampArea;
class CharacterMotorC;
namespace host {
class Collider;
}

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

#define TRIGGER_HURT_TYPE_LIST(X) X(None, 0) X(GlassShardTrap, 1)
HOST_ENUM(TriggerHurtType, int32_t, TRIGGER_HURT_TYPE_LIST)

// A trap whose visible object is the trigger's parent: the first character that steps in is hurt
// (a zombie in the legs, anyone else 10 points), then the trap shatters and is gone.
class TriggerHurt : public host::Component {
    HOST_COMPONENT(TriggerHurt, host::Component)
public:
    TriggerHurtType type = TriggerHurtType::None;
    static inline const host::Ray emptyRay{};          // passed where the damage call wants a ray
    static inline const host::RaycastHit emptyHit{};

    void onTriggerEnter(host::Component& other) override;
    void onTriggerEnteredByZombie(AI_Target* z, host::Collider* c);  // nothing unless a glass-shard trap
    bool isUsed() const { return m_used; }                           // it has had its victim

    static void describe(host::TypeBuilder<TriggerHurt>& t);

private:
    bool m_used = false;  // several colliders can enter in one step; only the first counts
};

// Drops the zombie it sits on into ragdoll mode 0.1 s after it starts.
class TurnZombieToRagdol : public host::Component {
    HOST_COMPONENT(TurnZombieToRagdol, host::Component)
public:
    void start() override;
    void turnZombieToRagdol();  // nothing on anything but a zombie
    static void describe(host::TypeBuilder<TurnZombieToRagdol>& t);
};
