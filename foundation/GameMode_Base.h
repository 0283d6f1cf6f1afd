// The optional game-mode component of a map: when present it places the player and hears of the
// deaths of characters. The base places nobody and ignores deaths; modes replace both.
#pragma once

#include "host/core/Object.h"

class AI_Target;
class TestVMAnim;

class GameMode_Base : public host::Component {
    HOST_COMPONENT(GameMode_Base, host::Component)
public:
    static inline host::Ref<GameMode_Base> Singleton;  // the map's mode, or none

    virtual void handlePlayerSpawn(TestVMAnim* player);  // nothing
    virtual void onAITargetDeath(AI_Target* t);          // nothing

    void awake() override { Singleton = this; }
    void onDestroy() override {
        if (Singleton == this) Singleton.reset();
    }
};
