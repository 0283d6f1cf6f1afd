#include "ai/CampArea.h"

#include "ai/AI_Base.h"
#include "ai/AI_Soldier.h"
#include "ai/PatrolNode.h"

HOST_REGISTER(CampArea)

void CampArea::setMyEnemyForAllMembers(AI_Target* enemy) {
    for (const auto& m : members)
        if (auto* body = dynamic_cast<AI_Base*>(m.get()); body && body->bIsAlive) body->setMyEnemy(enemy, true);
}

void CampArea::sendAllGuardsAndPatrollersToPlayer(AI_Soldier* skip) {
    std::vector<host::Ref<AI_Soldier>> occupants;
    for (const auto& p : areaCampPositions)
        if (HintCampPosition* h = p.get()) occupants.push_back(h->currentUser);
    for (const auto& g : patrolGroups)
        if (g) occupants.push_back(g->currentUser);
    for (const auto& r : occupants)
        if (AI_Soldier* s = r.get(); s && s != skip) s->alertAboutPlayer();
}

void CampArea::describe(host::TypeBuilder<CampArea>& t) {
    t.field("team", &CampArea::team)
        .field("members", &CampArea::members)
        .field("areaType", &CampArea::areaType)
        .field("areaCampPositions", &CampArea::areaCampPositions)
        .field("bAttackedByPlayer", &CampArea::bAttackedByPlayer);
}
