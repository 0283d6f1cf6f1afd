// The player's experience and level, and the values derived from them for the level bar and the
// level window. Only what the interface reads is here so far; experience gains, level-ups and
// the kill counters come with the player's own work.
#pragma once

#include <cstdint>

#include "host/core/Object.h"

class PlayerSkills : public host::Component {
    HOST_COMPONENT(PlayerSkills, host::Component)
public:
    static inline host::Ref<PlayerSkills> Singleton;  // the player's record

    int32_t experience = 0;
    int32_t level = 0;
    int32_t expForNext = 0;  // derived by calcDerivedStuff
    int32_t remForNext = 0;
    int32_t expForNext_delta = 0;
    float frac = 0.0f;  // share of the current level still to earn
    int32_t percent = 0;

    void calcDerivedStuff();
    void awake() override { Singleton = this; }
    static void describe(host::TypeBuilder<PlayerSkills>& t);
};
