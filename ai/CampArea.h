// A camp of one faction. So far the least its territory trigger needs: the faction and the members
// that go after the player; manning, reinforcements and the outline come with the camps.
#pragma once

#include <vector>

#include "characters/TeamRelations.h"
#include "host/core/Object.h"

class AI_Target;

class CampArea : public host::Component {
    HOST_COMPONENT(CampArea, host::Component)
public:
    AI_Team team = AI_Team::Reds;
    std::vector<host::Ref<AI_Target>> members;  // weak

    void setMyEnemyForAllMembers(AI_Target* enemy);  // every living member takes enemy, alerted
    static void describe(host::TypeBuilder<CampArea>& t);
};
