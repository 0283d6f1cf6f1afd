// The factions whose checkpoints the player may pass: filled when a guard is bribed, asked by the
// territory triggers. Not saved: a loaded game starts without passes.
#pragma once

#include <vector>

#include "characters/TeamRelations.h"
#include "host/core/Object.h"

class CheckpointPass : public host::Component {
    HOST_COMPONENT(CheckpointPass, host::Component)
public:
    static inline host::Ref<CheckpointPass> Singleton;
    std::vector<AI_Team> passTeams;  // without duplicates

    static bool hasPlayerCheckpointPassFor(AI_Team t);  // false without the component
    void givePlayerPassForTeam(AI_Team t);
    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
