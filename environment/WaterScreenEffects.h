// The underwater screen effect of the player's camera. For now its quality levels, which the
// player's settings answer, and the on/off state the character motor tells it every step.
#pragma once

#include "host/core/Object.h"

enum class UnderwaterQuality { None = 0, Fast = 1, Normal = 2, Best = 3 };

class WaterScreenEffects : public host::Component {
    HOST_COMPONENT(WaterScreenEffects, host::Component)
public:
    static inline host::Ref<WaterScreenEffects> Singleton;
    bool bUnderWater = false;  // the effect is on

    // Switches the effect on or off; the drawing comes with the environment's screen effects.
    void refreshSettings(bool underWater, bool bForcedRefresh) {
        (void)bForcedRefresh;
        bUnderWater = underWater;
    }
    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
