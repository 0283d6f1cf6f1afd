// Continuous input as the player reads it: movement and look from the keyboard and mouse axes, or,
// on phones, from the on-screen sticks of the touch controls.
#pragma once

#include "host/math/Math.h"

class InputWrapper {
public:
    static inline host::Vector3 directionVector;  // x sideways, y 0, z forward; each in -1..1
    static inline float mx = 0.0f;               // horizontal look input of this frame
    static inline float my = 0.0f;               // vertical look input of this frame

    static void fetchMoveInput();  // zero while the player's input gate is closed
    static void fetchLookInput();  // no gate: the player reads it only while input is enabled
};
