// A camp of one faction. So far the least its territory trigger needs: the faction and the members
// that go after the player; manning, reinforcements and the outline come with the camps.
#pragma once

#include <memory>
#include <vector>

#include "ai/CampPlaces.h"
#include "characters/TeamRelations.h"
#include "host/core/Object.h"

class AI_Soldier;
class AI_Target;
class PatrolNodesGroup;

class CampArea : public host::Component {
    HOST_COMPONENT(CampArea, host::Component)
public:
    AI_Team team = AI_Team::Reds;
    std::vector<host::Ref<AI_Target>> members;  // weak

    void setMyEnemyForAllMembers(AI_Target* enemy);  // every living member takes enemy, alerted

    // ---- what its soldiers ask of it ----
    CampAreaType areaType = CampAreaType::Normal;
    std::vector<host::Ref<HintCampPosition>> areaCampPositions;       // weak
    std::vector<std::shared_ptr<PatrolNodesGroup>> patrolGroups;      // shared with the route list
    bool bAttackedByPlayer = false;                                   // set at the player's first attack

    // Every occupant of a camp position or route other than skip is alerted about the player.
    void sendAllGuardsAndPatrollersToPlayer(AI_Soldier* skip);
    void onAttackedByPlayer() { bAttackedByPlayer = true; }
    void onPlayerBecameEnemy(AI_Soldier*) { onAttackedByPlayer(); }
    void onSoldierDamagedByPlayer(AI_Soldier*) { onAttackedByPlayer(); }
    static void describe(host::TypeBuilder<CampArea>& t);
};
