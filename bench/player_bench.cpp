// A frame of the demo map with the player walking and 200 items lying about: the game's own time
// per frame (every component callback, the player, its motor, the HUD) beside the physics step's
// (the simulation and its contact dispatch). The target is a game update no longer than the step.
//
// Two marker components, made first and last, bracket the fixed-update callbacks, so the time from
// the last one to the contacts hook is the physics alone; everything else in the frame is the game's.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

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

constexpr int kItems = 200;
constexpr float kStep = 0.02f;  // one physics step a frame

double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double g_afterFixed = 0;  // when the last fixed-update callback of the step ran

class FixedStepMark : public host::Component {
    HOST_COMPONENT(FixedStepMark, host::Component)
public:
    void fixedUpdate() override { g_afterFixed = cpuSeconds(); }
};
HOST_REGISTER(FixedStepMark)

std::string contentFolder() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../content";
}

void BM_DemoMapFrameWithPlayerAnd200Items(benchmark::State& state) {
    host::Log::setLevel(host::LogLevel::Error);
    host::Prefs::useMemoryOnly();
    host::Screen::setSize(1280, 720);
    host::Input::reset();
    host::Random::seed(1);
    host::Paths::setStreamingAssetsFolder(contentFolder());
    host::World world;
    world.addSceneFolder(contentFolder() + "/scenes");
    world.addSceneFolder(contentFolder() + "/world/bundles/demo_map/scenes");
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
    CanvasLoadingScreen::chosenSpawnRole = SpawnRole::Civilian;
    if (!world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single)) {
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
    world.createObject("FixedStepMark")->addComponent<FixedStepMark>();
    for (int i = 0; i < 100; ++i) world.step(kStep);

    double physics = 0, total = 0, afterContacts = 0;
    int hook = world.addHook(host::Phase::Contacts, [&] { afterContacts = cpuSeconds(); });
    TestVMAnim* player = TestVMAnim::Singleton.get();
    host::Input::injectKey(host::KeyCode::W, true);
    int frame = 0;
    for (auto _ : state) {
        player->camYaw += 1.0f;  // walking in a wide circle among the items
        double t0 = cpuSeconds();
        world.step(kStep);
        double t1 = cpuSeconds();
        total += t1 - t0;
        physics += afterContacts - g_afterFixed;
        ++frame;
    }
    host::Input::injectKey(host::KeyCode::W, false);
    world.removeHook(hook);
    double game = total - physics;
    state.counters["game_us"] = benchmark::Counter(game * 1e6 / frame);
    state.counters["physics_us"] = benchmark::Counter(physics * 1e6 / frame);
    state.counters["game_per_physics"] = benchmark::Counter(physics > 0 ? game / physics : 0);
    host::Paths::setStreamingAssetsFolder("");
}
BENCHMARK(BM_DemoMapFrameWithPlayerAnd200Items)->Unit(benchmark::kMicrosecond)->Iterations(600);

}  // namespace
