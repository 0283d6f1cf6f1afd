// Distant trees drawn as flat quads. So far the least the player's start needs of it: the one
// manager and its forced update frames, which sort the opening view at once; the pass over the
// trees and the billboard pools come with the tree billboards.
#pragma once

#include <cstdint>

#include "host/core/Object.h"

class BillboardManager : public host::Component {
    HOST_COMPONENT(BillboardManager, host::Component)
public:
    static inline host::Ref<BillboardManager> Singleton;

    static void doForcedUpdateFramesSafe(int32_t cnt);
    void doForcedUpdateFrames(int32_t cnt);

    void awake() override { Singleton = this; }
    void update() override {}  // one frame's share of the pass over the trees
};
