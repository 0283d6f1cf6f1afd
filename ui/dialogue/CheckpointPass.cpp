#include "ui/dialogue/CheckpointPass.h"

#include <algorithm>

HOST_REGISTER(CheckpointPass)

bool CheckpointPass::hasPlayerCheckpointPassFor(AI_Team t) {
    CheckpointPass* c = Singleton.get();
    return c && std::find(c->passes.begin(), c->passes.end(), t) != c->passes.end();
}
