// Our stand-in for the rain particle rig of the rain weather: a box of thin falling streaks round
// its object (the weather manager keeps the object above the player), built once and scrolled down
// every frame, wrapping at the box's height.
#pragma once

#include "host/core/Object.h"

class RainStreaks : public host::Component {
    HOST_COMPONENT(RainStreaks, host::Component)
public:
    int32_t streaks = 600;
    float radius = 18;      // [Units: m] of the box round the object, each way
    float height = 24;      // [Units: m] the streaks fall through, from 10 above the player to below it
    float fallSpeed = 14;   // [Units: m/s]
    float length = 0.7f;    // [Units: m] of a streak
    float offset = 0;       // [Units: m] the current fall, 0..height

    void awake() override;
    void update() override;
    static void describe(host::TypeBuilder<RainStreaks>& t);

private:
    host::Ref<host::SceneObject> m_sheet;  // the child holding the streak mesh
};
