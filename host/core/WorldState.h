#pragma once
// State a subsystem keeps per world: made on first use in the current world and owned by the
// hook it adds, so a new world starts afresh.

#include <memory>

#include "host/core/World.h"

namespace host {

template <class State, class Tick>
std::shared_ptr<State> worldState(std::weak_ptr<State>& slot, Phase phase, Tick tick) {
    World* w = World::current();
    if (!w) return nullptr;
    auto s = slot.lock();
    if (s && s->world == w) return s;
    s = std::make_shared<State>();
    s->world = w;
    slot = s;
    w->addHook(phase, [s, tick] { tick(*s); });
    return s;
}

}  // namespace host
