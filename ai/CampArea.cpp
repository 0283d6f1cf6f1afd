#include "ai/CampArea.h"

#include "ai/AI_Base.h"

HOST_REGISTER(CampArea)

void CampArea::setMyEnemyForAllMembers(AI_Target* enemy) {
    for (const auto& m : members)
        if (auto* body = dynamic_cast<AI_Base*>(m.get()); body && body->bIsAlive) body->setMyEnemy(enemy, true);
}

void CampArea::describe(host::TypeBuilder<CampArea>& t) {
    t.field("team", &CampArea::team).field("members", &CampArea::members);
}
