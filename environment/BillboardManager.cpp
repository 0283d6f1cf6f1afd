/*
 * Runs update() cnt times within one call; without a manager, or with cnt at zero or below,
 * nothing happens.
 */
#include "environment/BillboardManager.h"

HOST_REGISTER(BillboardManager)

void BillboardManager::doForcedUpdateFramesSafe(int32_t cnt) {
    if (BillboardManager* m = Singleton.get()) m->doForcedUpdateFrames(cnt);
}

void BillboardManager::doForcedUpdateFrames(int32_t cnt) {
    for (int32_t i = 0; i < cnt; ++i) update();
}
