// 100 zombies chasing the player across the demo map: the zombies' own update per frame (their
// senses, behaviour controller and body step), beside the navigation step (paths and the crowd),
// the animation step (their animators and the skinning it triggers) and the physics step (their
// kinematic bones pushed into the world, one simulation step and its contacts). Target: the
// zombies' own update within 2 ms a frame.
//
// Marker components made just before and just after the zombies bracket their update callbacks;
// hooks at the end of the contacts, navigation and animation phases split the rest of the frame.
#include <benchmark/benchmark.h>

#include "DemoMapBench.h"

#include <time.h>

#include <string>
#include <vector>

#include "ai/AI_Zombie.h"
#include "ai/DevTools.h"
#include "ai/ZombieAIController.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/nav/NavMeshAgent.h"
#include "host/ui/Input.h"

namespace {

using demobench::cpuSeconds;

constexpr int kZombies = 100;
constexpr float kStep = 0.02f;  // one physics step a frame

struct Marks {
    double fixed, contacts, zombiesStart, zombiesEnd, update, navigation, animation;
} g;

class ZombiesStart : public host::Component {
    HOST_COMPONENT(ZombiesStart, host::Component)
public:
    void fixedUpdate() override { g.fixed = cpuSeconds(); }
    void update() override { g.zombiesStart = cpuSeconds(); }
};
HOST_REGISTER(ZombiesStart)

class ZombiesEnd : public host::Component {
    HOST_COMPONENT(ZombiesEnd, host::Component)
public:
    void update() override { g.zombiesEnd = cpuSeconds(); }
};
HOST_REGISTER(ZombiesEnd)

// `count` zombies from the zombie module in rows of `columns` in front of the player.
std::vector<AI_Zombie*> spawnZombies(int count, int columns, float dx, float dz) {
    std::vector<AI_Zombie*> zombies;
    for (int i = 0; i < count; ++i) {
        host::Vector3 at{-25.0f + dx * float(i % columns), 0, 3.0f + dz * float(i / columns)};
        if (auto* z = dynamic_cast<AI_Zombie*>(DevTools::spawnGeneric(SharedPrefabCode::Zombie, at))) zombies.push_back(z);
    }
    return zombies;
}

// Sets every zombie after the player and lets the chase settle; false, with the benchmark
// skipped, when not all `wanted` zombies came.
bool setChasing(host::World& world, benchmark::State& state, const std::vector<AI_Zombie*>& zombies, int wanted,
                TestVMAnim* player) {
    if (zombies.size() != size_t(wanted)) {
        state.SkipWithError("zombies could not be spawned from the zombie module");
        return false;
    }
    world.step(kStep);
    for (AI_Zombie* z : zombies) {
        z->setMyEnemy(player, true);
        static_cast<ZombieAIController_Simple*>(z->ai.get())->setZombieState_GoingToEnemy();
    }
    for (int i = 0; i < 50; ++i) world.step(kStep);
    return true;
}

void BM_HundredZombiesChasingThePlayer(benchmark::State& state) {
    host::World world;
    TestVMAnim* player = demobench::startWithPlayer(world, state, kStep);
    if (!player) return;
    world.createObject("ZombiesStart")->addComponent<ZombiesStart>();
    std::vector<AI_Zombie*> zombies = spawnZombies(kZombies, 10, 4.5f, 4.0f);
    world.createObject("ZombiesEnd")->addComponent<ZombiesEnd>();
    if (!setChasing(world, state, zombies, kZombies, player)) return;

    std::vector<int> hooks;
    hooks.push_back(world.addHook(host::Phase::Contacts, [] { g.contacts = cpuSeconds(); }));
    hooks.push_back(world.addHook(host::Phase::Navigation, [] { g.navigation = cpuSeconds(); }));
    hooks.push_back(world.addHook(host::Phase::Animation, [] { g.animation = cpuSeconds(); }));
    double own = 0, nav = 0, anim = 0, physics = 0;
    host::Input::injectKey(host::KeyCode::W, true);
    int frame = 0;
    for (auto _ : state) {
        player->camYaw += 0.5f;  // the player walks a wide circle; the crowd follows
        world.step(kStep);
        own += g.zombiesEnd - g.zombiesStart;
        physics += g.contacts - g.fixed;
        anim += g.animation - g.navigation;
        nav += g.navigation - g.zombiesEnd;  // the other updates, routines and delayed calls are small
        ++frame;
    }
    host::Input::injectKey(host::KeyCode::W, false);
    for (int h : hooks) world.removeHook(h);
    int chasing = 0;
    for (AI_Zombie* z : zombies) chasing += z->nma && z->nma->isOnNavMesh() ? 1 : 0;
    state.counters["zombies_update_us"] = benchmark::Counter(own * 1e6 / frame);
    state.counters["navigation_us"] = benchmark::Counter(nav * 1e6 / frame);
    state.counters["animation_us"] = benchmark::Counter(anim * 1e6 / frame);
    state.counters["physics_us"] = benchmark::Counter(physics * 1e6 / frame);
    state.counters["zombies_on_mesh"] = benchmark::Counter(chasing);
    host::Paths::setStreamingAssetsFolder("");
}
BENCHMARK(BM_HundredZombiesChasingThePlayer)->Unit(benchmark::kMicrosecond)->Iterations(500);

// A whole headless frame of the demo map with N zombies chasing the player, for N = 0, 10, 50, 100
// and 200: how a frame's cost grows with the zombies in it. Target: 200 zombies under 12 ms a frame.
void BM_FrameWithZombiesChasing(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    host::World world;
    TestVMAnim* player = demobench::startWithPlayer(world, state, kStep);
    if (!player) return;
    const double spawnStart = cpuSeconds();
    std::vector<AI_Zombie*> zombies = spawnZombies(count, 20, 2.5f, 3.0f);
    const double spawned = cpuSeconds() - spawnStart;
    if (!setChasing(world, state, zombies, count, player)) return;
    host::Input::injectKey(host::KeyCode::W, true);
    double spent = 0;
    int frames = 0;
    for (auto _ : state) {
        player->camYaw += 0.5f;
        const double t0 = cpuSeconds();
        world.step(kStep);
        spent += cpuSeconds() - t0;
        ++frames;
    }
    host::Input::injectKey(host::KeyCode::W, false);
    int chasing = 0;
    for (AI_Zombie* z : zombies) chasing += z->nma && z->nma->isOnNavMesh() ? 1 : 0;
    state.counters["frame_ms"] = benchmark::Counter(spent * 1e3 / frames);
    state.counters["spawn_s"] = benchmark::Counter(spawned);
    state.counters["zombies_on_mesh"] = benchmark::Counter(chasing);
    host::Paths::setStreamingAssetsFolder("");
}
BENCHMARK(BM_FrameWithZombiesChasing)->Arg(0)->Arg(10)->Arg(50)->Arg(100)->Arg(200)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace
