#include "ai/AI_Animal.h"
#include "ai/AI_Soldier.h"
#include "characters/TestVMAnim.h"
#include "host/core/Random.h"

HOST_REGISTER(AI_Animal)
HOST_REGISTER(AI_Soldier)

void AI_Soldier::setLeaderToPlayerAndStartFollowing() {
    leader = TestVMAnim::Singleton.get();
}

void AI_Soldier::setAI_Advanced_Camp(HintCampPosition* camp) {
    campPlace = camp;
    if (camp) camp->currentUser = this;
}

void AI_Soldier::setAI_Advanced_Patrol(std::shared_ptr<PatrolNodesGroup>) {}

void AI_Soldier::setAI_Advanced_Trader(TraderSpawn* ts) {
    traderPlace = ts;
    if (ts) ts->currentUser = this;
}

void AI_Soldier::setWeapon(const std::vector<ItemType>& wp) {
    if (!wp.empty()) weapon = wp[size_t(host::Random::range(0, int(wp.size())))];
}

void AI_Soldier::alertAboutPlayer() {
    if (TestVMAnim* p = TestVMAnim::Singleton.get()) setMyEnemy(p, true);
}
