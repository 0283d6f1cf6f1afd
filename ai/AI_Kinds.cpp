#include "ai/AI_Animal.h"
#include "ai/AI_Soldier.h"
#include "characters/TestVMAnim.h"

HOST_REGISTER(AI_Animal)
HOST_REGISTER(AI_Soldier)

void AI_Soldier::setLeaderToPlayerAndStartFollowing() {
    leader = TestVMAnim::Singleton.get();
}

bool AI_Soldier::isPlayerMyLeader() const {
    return leader && leader.get() == TestVMAnim::Singleton.get();
}
