// The frame's animation step: every animator and legacy clip player that has woken, in the order
// they woke, advanced by the frame time and writing its bones. It plugs into the current world's
// animation phase on first use and dies with that world.
#pragma once

#include "host/core/Object.h"

namespace host {

class AnimationSystem {
public:
    using StepFn = void (*)(Component& c, float dt);
    // Joins the step (once per component); skipped while the component is not active and enabled.
    static void add(Component& c, StepFn step);
    static void stepAll(float dt);  // one animation step of the current world
};

}  // namespace host
