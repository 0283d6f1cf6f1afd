// A human soldier's body. So far the least the player and the camps need of it: following a
// leader, belonging to a camp, and the behaviours a camp hands out by place.
#pragma once

#include <memory>
#include <vector>

#include "ai/AI_Base.h"
#include "ai/CampPlaces.h"

class CampArea;
class PatrolNodesGroup;

class AI_Soldier : public AI_Base {
    HOST_COMPONENT(AI_Soldier, AI_Base)
public:
    host::Ref<AI_Target> leader;     // weak: the character it follows, or none
    host::Ref<CampArea> ownerArea;   // weak: set by the camp that spawned the soldier
    float health = 100.0f;
    float sortValue = 0.0f;          // written by camps ordering their soldiers
    host::Ref<HintCampPosition> campPlace;  // weak: the camp position it was given
    host::Ref<TraderSpawn> traderPlace;     // weak: the trader place it was given
    ItemType weapon = ItemType::None;

    AI_Soldier() { bISAiSoldier = true; }
    void setLeaderToPlayerAndStartFollowing();  // the player becomes its leader
    void setLeaderAndStartFollowing(AI_Target*) {}  // wandering groups call it; nothing happens
    bool isLeader(AI_Target* l) override { return l && leader == l; }
    bool hasAILeader() override { return leader && !leader->isPlayer(); }
    bool isLeaderAlive() override { return leader && leader->bIsAlive; }
    void setHealth(int32_t newHealth) override { health = float(newHealth); }

    // The camp behaviours take the place they are given.
    void setAI_Advanced_Camp(HintCampPosition* camp);
    void setAI_Advanced_Patrol(std::shared_ptr<PatrolNodesGroup> gr);
    void setAI_Advanced_Trader(TraderSpawn* ts);
    void setWeapon(const std::vector<ItemType>& wp);  // a uniformly drawn entry
    void alertAboutPlayer();

    static void describe(host::TypeBuilder<AI_Soldier>& t) { t.field("leader", &AI_Soldier::leader); }
};
