// What the benchmarks that play the demo map share: thread CPU time and the map loaded the way a
// new game at the debug spawn point loads it.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <string>

#include "characters/SpawnRole.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/ui/Input.h"

namespace demobench {

inline double cpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

inline std::string contentFolder() {
    std::string here = __FILE__;
    return here.substr(0, here.rfind('/')) + "/../content";
}

// Quiet log, memory-only settings, a fixed seed, then the demo map; false when it did not load.
inline bool loadDemoMap(host::World& world) {
    host::Log::setLevel(host::LogLevel::Error);
    host::Prefs::useMemoryOnly();
    host::Screen::setSize(1280, 720);
    host::Input::reset();
    host::Random::seed(1);
    host::Paths::setStreamingAssetsFolder(contentFolder());
    world.addSceneFolder(contentFolder() + "/scenes");
    world.addSceneFolder(contentFolder() + "/world/bundles/demo_map/scenes");
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
    CanvasLoadingScreen::chosenSpawnRole = SpawnRole::Civilian;
    return world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single);
}

// The demo map loaded and stepped a few frames: its player, or none with the benchmark skipped.
inline TestVMAnim* startWithPlayer(host::World& world, benchmark::State& state, float step) {
    if (!loadDemoMap(world)) {
        state.SkipWithError("the demo map did not load");
        return nullptr;
    }
    for (int i = 0; i < 5; ++i) world.step(step);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    if (!player) state.SkipWithError("no player in the demo map");
    return player;
}

}  // namespace demobench
