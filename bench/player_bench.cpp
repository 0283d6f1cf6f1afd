// A frame of the demo map with the player walking and 200 items lying about: the game's own update
// time per frame (the fixed-step, per-frame and late callbacks of every component: the player, its
// motor with its capsule moves, the items, the HUD) beside the physics step's (the simulation and
// its contact dispatch). The target is a game update no longer than the step. The host's own frame
// work (input, animation, interface layout and drawing) is reported apart.
//
// A marker component made last runs after every other component in each callback pass; with hooks
// at the end of the input, contacts, animation and render phases it splits the frame into parts.
#include <benchmark/benchmark.h>

#include "DemoMapBench.h"

#include <time.h>

#include <string>
#include <vector>

#include "characters/CharacterMotorC.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/ui/Input.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

namespace {

using demobench::cpuSeconds;

constexpr int kItems = 200;
constexpr float kStep = 0.02f;  // one physics step a frame

// When each pass ended, this frame.
struct Marks {
    double input, fixed, contacts, update, animation, late, render;
} g;

class FrameMark : public host::Component {
    HOST_COMPONENT(FrameMark, host::Component)
public:
    void fixedUpdate() override { g.fixed = cpuSeconds(); }
    void update() override { g.update = cpuSeconds(); }
    void lateUpdate() override { g.late = cpuSeconds(); }
};
HOST_REGISTER(FrameMark)

void BM_DemoMapFrameWithPlayerAnd200Items(benchmark::State& state) {
    host::World world;
    if (!demobench::loadDemoMap(world)) {
        state.SkipWithError("the demo map did not load");
        return;
    }
    for (int i = 0; i < 5; ++i) world.step(kStep);
    WeaponManager* wm = WeaponManager::Singleton.get();
    if (!wm || wm->weapons.empty() || !TestVMAnim::Singleton) {
        state.SkipWithError("no item templates or no player in the demo map");
        return;
    }
    // 200 items scattered around the start, each a body of its own, settled before timing.
    for (int i = 0; i < kItems; ++i) {
        ViewWeapon* w = wm->instantiateWeaponByIndex(i % static_cast<int>(wm->weapons.size()));
        if (!w) continue;
        w->transform().setPosition({host::Random::range(-15.0f, 15.0f), 0.5f + 0.02f * float(i % 10),
                                    host::Random::range(-15.0f, 15.0f)});
        w->ensureHasRigidBody();
        w->enableAllColliders();
        w->sceneObject().setActive(true);
    }
    world.createObject("FrameMark")->addComponent<FrameMark>();
    for (int i = 0; i < 100; ++i) world.step(kStep);

    std::vector<int> hooks;
    hooks.push_back(world.addHook(host::Phase::Input, [] { g.input = cpuSeconds(); }));
    hooks.push_back(world.addHook(host::Phase::Contacts, [] { g.contacts = cpuSeconds(); }));
    hooks.push_back(world.addHook(host::Phase::Animation, [] { g.animation = cpuSeconds(); }));
    hooks.push_back(world.addHook(host::Phase::Render, [] { g.render = cpuSeconds(); }));
    double game = 0, physics = 0, hostWork = 0;
    TestVMAnim* player = TestVMAnim::Singleton.get();
    host::Input::injectKey(host::KeyCode::W, true);
    int frame = 0;
    for (auto _ : state) {
        player->camYaw += 1.0f;  // walking in a wide circle among the items
        double t0 = cpuSeconds();
        world.step(kStep);
        double t1 = cpuSeconds();
        game += (g.fixed - g.input) + (g.update - g.contacts) + (g.late - g.animation);
        physics += g.contacts - g.fixed;
        hostWork += (g.input - t0) + (g.animation - g.update) + (t1 - g.late);
        ++frame;
    }
    host::Input::injectKey(host::KeyCode::W, false);
    for (int h : hooks) world.removeHook(h);
    state.counters["game_us"] = benchmark::Counter(game * 1e6 / frame);
    state.counters["physics_us"] = benchmark::Counter(physics * 1e6 / frame);
    state.counters["host_us"] = benchmark::Counter(hostWork * 1e6 / frame);
    state.counters["game_per_physics"] = benchmark::Counter(physics > 0 ? game / physics : 0);
    host::Paths::setStreamingAssetsFolder("");
}
BENCHMARK(BM_DemoMapFrameWithPlayerAnd200Items)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
