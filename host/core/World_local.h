// What the world's sources share and nobody else sees: the bookkeeping records of routines and
// delayed calls, and the current world's clocks.
#pragma once

#include <string>

#include "host/core/World.h"

namespace host {

struct World::RoutineEntry {
    RoutineId id = 0;
    Handle owner;
    Routine::HandleType handle;
    bool running = false;
    bool finished = false;
};

struct World::InvokeEntry {
    Handle owner;
    std::string method;
    double due = 0;
    float period = 0;
    bool repeating = false;
    uint64_t seq = 0;
    uint64_t scheduledFrame = 0;
    bool removed = false;
};

// The current world's clocks; zero clocks without a world.
inline const World::Clock& currentClock() {
    static const World::Clock none;
    World* w = World::current();
    return w ? w->clock() : none;
}

}  // namespace host
