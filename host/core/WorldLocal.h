// State that belongs to the current world: made fresh for each world on first use and gone with it.
// Without a current world one shared fallback instance answers.
#pragma once

#include <memory>

#include "host/core/World.h"

namespace host {

template <typename T>
T& worldLocal() {
    static std::weak_ptr<T> s_state;
    static World* s_world = nullptr;
    World* w = World::current();
    if (!w) {
        static T fallback;
        return fallback;
    }
    std::shared_ptr<T> s = s_state.lock();
    if (!s || s_world != w) {
        s = std::make_shared<T>();
        s_state = s;
        s_world = w;
        // The world's hook list owns the state, so it dies with the world (a later world at the same
        // address finds the weak pointer expired).
        w->addHook(Phase::EndOfFrame, [s] {});
    }
    return *s;
}

}  // namespace host
