/*
 * Gives the base game mode its empty spawn and death handlers.
 */
#include "foundation/GameMode_Base.h"

HOST_REGISTER(GameMode_Base)

void GameMode_Base::handlePlayerSpawn(TestVMAnim*) {}
void GameMode_Base::onAITargetDeath(AI_Target*) {}
