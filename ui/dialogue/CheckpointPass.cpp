/*
 * Keeps the list of passes by linear search: the query goes through the singleton, while granting
 * works on the component itself and skips duplicates.
 */
#include "ui/dialogue/CheckpointPass.h"

#include <algorithm>

HOST_REGISTER(CheckpointPass)

bool CheckpointPass::hasPlayerCheckpointPassFor(AI_Team t) {
    CheckpointPass* c = Singleton.get();
    return c && std::find(c->passTeams.begin(), c->passTeams.end(), t) != c->passTeams.end();
}

void CheckpointPass::givePlayerPassForTeam(AI_Team t) {
    if (std::find(passTeams.begin(), passTeams.end(), t) == passTeams.end()) passTeams.push_back(t);
}
