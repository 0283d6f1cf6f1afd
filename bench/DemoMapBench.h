// What the benchmarks on the demo map share: the thread's CPU clock and a world with the demo map
// loaded from the source tree's content, the player started at the test location.
#pragma once

#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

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

// Loads the demo map into `world` and steps it `settle` frames of `step` seconds; false, with the
// benchmark skipped, when it does not load.
inline bool loadDemoMap(host::World& world, benchmark::State& state, float step, int settle) {
    world.addSceneFolder(contentFolder() + "/scenes");
    world.addSceneFolder(contentFolder() + "/world/bundles/demo_map/scenes");
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
    CanvasLoadingScreen::chosenSpawnRole = SpawnRole::Civilian;
    if (!world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single)) {
        state.SkipWithError("the demo map did not load");
        return false;
    }
    for (int i = 0; i < settle; ++i) world.step(step);
    return true;
}

// The process-wide settings every such benchmark starts from; made before the world.
inline void prepareHost() {
    host::Log::setLevel(host::LogLevel::Error);
    host::Prefs::useMemoryOnly();
    host::Screen::setSize(1280, 720);
    host::Input::reset();
    host::Random::seed(1);
    host::Paths::setStreamingAssetsFolder(contentFolder());
}

}  // namespace demobench
