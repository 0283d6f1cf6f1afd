/*
 * Hooks the interface into the current world's phases and ticks fading graphics until they settle,
 * keeping only a weak link to the state its hooks own.
 */
#include "host/ui/UiRuntime.h"

#include <memory>

#include "host/core/World.h"
#include "host/ui/Canvas.h"
#include "host/ui/EventSystem.h"
#include "host/ui/Graphic.h"
#include "host/ui/Input.h"

namespace host {

namespace {

struct RuntimeState {
    World* world = nullptr;
    std::vector<Ref<Graphic>> fading;
};

// Owned by the world's hooks, so it dies with the world; a fresh world starts a fresh state.
std::weak_ptr<RuntimeState> g_state;

void renderPhase(RuntimeState& s) {
    std::vector<Ref<Graphic>> fading;
    // Emptied before ticking, so a fade added meanwhile goes into the new list and does not
    // disturb this loop.
    fading.swap(s.fading);
    for (auto& r : fading)
        if (Graphic* g = r.get())
            if (g->tickFade(Time::deltaTime(), Time::unscaledDeltaTime())) s.fading.push_back(r);
    Canvas::forceUpdateCanvases();
}

}  // namespace

void UiRuntime::ensure() {
    World* w = World::current();
    if (!w) return;
    if (auto s = g_state.lock(); s && s->world == w) return;
    auto state = std::make_shared<RuntimeState>();
    state->world = w;
    g_state = state;
    // Input and pointer state from an earlier world must not carry over into this one.
    Input::reset();
    EventSystem::reset();
    w->addHook(Phase::Input, [state] {
        Input::beginFrame();
        EventSystem::processFrame();
    });
    w->addHook(Phase::Physics, [state] { Input::endFixedStep(); });
    w->addHook(Phase::Render, [state] { renderPhase(*state); });
}

void UiRuntime::addFading(Graphic& g) {
    ensure();
    if (auto s = g_state.lock()) {
        // A graphic listed twice would be ticked twice a frame and fade too fast.
        for (auto& r : s->fading)
            if (r.get() == &g) return;
        s->fading.emplace_back(&g);
    }
}

}  // namespace host
