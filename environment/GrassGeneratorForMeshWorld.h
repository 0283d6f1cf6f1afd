// The mesh-world grass generator. For now only what the map and the player's start need: the
// grass setting and the game-ready mark.
#pragma once

#include <cstdint>

#include "host/core/World.h"

class GrassGeneratorForMeshWorld : public host::Component {
    HOST_COMPONENT(GrassGeneratorForMeshWorld, host::Component)
public:
    int32_t grassSetting = 0;
    bool bForceRebuild = false;  // the next check rebuilds the grass around the camera
    bool bGameReady = false;     // grass cells show around the camera once the game is ready

    static GrassGeneratorForMeshWorld* Singleton() { return s_singleton.get(); }
    // Stores the setting and forces a rebuild when the generator exists; nothing otherwise.
    static void onGrassDrawSettingChanged(int value) {
        if (GrassGeneratorForMeshWorld* g = Singleton()) {
            g->grassSetting = value;
            g->bForceRebuild = true;
        }
    }
    void onGameReady() { bGameReady = true; }  // the player has started
    // Cuts the tuft nearest to `hit` within 0.49 m; the generator holds no grass cells yet, so
    // there is never one: false, with index -1.
    bool cutNearestGrass(host::Vector3 hit, int32_t& cutGrassTypeIndex) {
        (void)hit;
        cutGrassTypeIndex = -1;
        return false;
    }
    void awake() override { s_singleton = this; }

private:
    static inline host::Ref<GrassGeneratorForMeshWorld> s_singleton;
};
