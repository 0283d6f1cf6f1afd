#include "ai/AI_Base.h"

#include <vector>

HOST_REGISTER(AI_Base)

void AI_Base::setMyEnemy(AI_Target* e, bool bForceAlert) {
    myEnemy = e;
    bForcedAlert = bForceAlert;
}

void AI_Base::broadcastSoundEvent(AI_Target* owner, host::Vector3 position, float maxDist, SoundEvent type) {
    // A snapshot: a listener may spawn or remove characters while it reacts.
    std::vector<host::Ref<AI_Target>> listeners = AI_Target::ai_targets;
    for (const host::Ref<AI_Target>& ref : listeners) {
        AI_Target* t = ref.get();
        if (!t || t == owner) continue;
        if (owner && !TeamRelations::isEnemy(t->team, owner->team)) continue;
        float d2 = (t->transform().position() - position).sqrMagnitude();
        if (d2 > maxDist * maxDist) continue;
        if (!t->isZombie() && d2 > t->sightDistance * t->sightDistance) continue;
        t->onSoundEvent(owner, position, type);
    }
}

void AI_Base::describe(host::TypeBuilder<AI_Base>& t) {
    t.field("soldierType", &AI_Base::soldierType).field("myEnemy", &AI_Base::myEnemy);
}
