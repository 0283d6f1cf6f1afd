// The one check every population source makes before it puts a character down: the spot must be
// above the terrain and clear of walls. A blocked spot is retried on the navigation mesh close by
// and around it; when nothing near is clear the character is skipped, with a debug line.
#pragma once

#include "host/math/Math.h"

class SpawnPlacement {
public:
    static constexpr float kBodyRadius = 0.3f;   // [Units: m]
    static constexpr float kBodyBottom = 0.4f;   // [Units: m] above the feet: the floor is no wall
    static constexpr float kBodyTop = 1.7f;      // [Units: m]
    static constexpr float kRetryReach = 4.0f;   // [Units: m] how far from the wanted spot a retry may go

    static bool isClear(host::Vector3 feet);
    // True with `out` the wanted spot or a clear one near it; false, logged under `who`, when
    // there is none.
    static bool findClearSpot(host::Vector3 wanted, host::Vector3& out, const char* who);
};
