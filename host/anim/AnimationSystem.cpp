#include "host/anim/AnimationSystem.h"

#include <memory>
#include <vector>

#include "host/core/Held.h"
#include "host/core/World.h"
#include "host/core/WorldState.h"

namespace host {

namespace {

struct Entry {
    Held<Component> component;
    AnimationSystem::StepFn step;
};

struct State {
    World* world = nullptr;
    std::vector<Entry> entries;
};

// Owned by the world's hook, so a new world starts with an empty list.
std::weak_ptr<State> g_state;

std::shared_ptr<State> ensure() {
    return worldState(g_state, Phase::Animation, [](State&) { AnimationSystem::stepAll(Time::deltaTime()); });
}

}  // namespace

void AnimationSystem::add(Component& c, StepFn step) {
    auto s = ensure();
    if (!s) return;
    for (const Entry& e : s->entries)
        if (e.component.get() == &c) return;
    s->entries.push_back({&c, step});
}

void AnimationSystem::stepAll(float dt) {
    auto s = g_state.lock();
    if (!s || s->world != World::current()) return;
    // Steps may add components (a clip event could instantiate); walk a snapshot by index.
    size_t n = s->entries.size();
    size_t kept = 0;
    for (size_t i = 0; i < n; ++i) {
        Entry e = s->entries[i];
        Component* c = e.component.get();
        if (!c) continue;
        if (c->isActiveAndEnabled() && !c->isPendingDestroy()) e.step(*c, dt);
        s->entries[kept++] = e;
    }
    // Entries added during the walk sit after n.
    for (size_t i = n; i < s->entries.size(); ++i) s->entries[kept++] = s->entries[i];
    s->entries.resize(kept);
}

}  // namespace host
