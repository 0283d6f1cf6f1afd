#include "ai/AI_Animal.h"
#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "characters/PlayerExpSkillsEvents.h"
#include "characters/TestVMAnim.h"

HOST_REGISTER(AI_Zombie)
HOST_REGISTER(AI_Animal)
HOST_REGISTER(AI_Soldier)

void AI_Soldier::setLeaderToPlayerAndStartFollowing() {
    leader = TestVMAnim::Singleton.get();
}

void AI_Zombie::makeZombieDead(AI_Target* atker, DamageType dt) {
    if (bIsAlive) {
        TestVMAnim* player = TestVMAnim::Singleton.get();
        if (atker && atker->isPlayer() && player) PlayerExpSkillsEvents::onPlayerKilledZombie(player, this, dt);
        bIsAlive = false;
    }
}
