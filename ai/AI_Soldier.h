// A human soldier's body. So far the least the player needs of it: following the player as its
// leader.
#pragma once

#include "ai/AI_Base.h"

class AI_Soldier : public AI_Base {
    HOST_COMPONENT(AI_Soldier, AI_Base)
public:
    host::Ref<AI_Target> leader;  // weak: the character it follows, or none

    AI_Soldier() { bISAiSoldier = true; }
    void setLeaderToPlayerAndStartFollowing();  // the player becomes its leader
    bool isPlayerMyLeader() const;              // its leader exists and is the player
    bool isLeader(AI_Target* l) override { return l && leader == l; }
    bool hasAILeader() override { return leader && !leader->isPlayer(); }
    bool isLeaderAlive() override { return leader && leader->bIsAlive; }

    static void describe(host::TypeBuilder<AI_Soldier>& t) { t.field("leader", &AI_Soldier::leader); }
};
