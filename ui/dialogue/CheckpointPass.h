// The passes the player bought at checkpoints. So far only the question the territory triggers ask.
#pragma once

#include <vector>

#include "characters/TeamRelations.h"
#include "host/core/Object.h"

class CheckpointPass : public host::Component {
    HOST_COMPONENT(CheckpointPass, host::Component)
public:
    static inline host::Ref<CheckpointPass> Singleton;
    std::vector<AI_Team> passes;  // the factions the player holds a pass for

    static bool hasPlayerCheckpointPassFor(AI_Team t);  // false without the component
    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
