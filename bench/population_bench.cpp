// Thirty minutes of play at fixed 0.02 s steps with the world population on: the player walks a
// wide loop around the demo map, whose zombie spawn points (the map's own and a grid of 40 m over
// the terrain) fill the surroundings and the population manager removes what is left behind.
// Reported: the most characters alive against the cap the spawn points and camp places allow
// (a breach is an error), the process's peak resident memory and its growth from the fifth minute
// to the end, and the frame cost per living character: the whole frame against two minutes of the
// same walk with spawning off and nobody left, divided by the mean number alive.
#include <benchmark/benchmark.h>

#include "DemoMapBench.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "ai/AI_Base.h"
#include "ai/CampArea.h"
#include "ai/DevTools.h"
#include "ai/WorldAIManager.h"
#include "ai/ZombieSpawnPoint.h"
#include "characters/TestVMAnim.h"
#include "host/physics/Collider.h"
#include "host/terrain/Terrain.h"

namespace {

using demobench::cpuSeconds;

constexpr float kStep = 0.02f;
constexpr int kMinutes = 30;
constexpr int kFramesPerMinute = int(60.0f / kStep);
constexpr float kLoopRadius = 120.0f;  // [Units: m]
constexpr float kWalkSpeed = 6.0f;     // [Units: m/s]
constexpr float kGrid = 40.0f;         // [Units: m]

double residentMB() {
    long pages = 0, resident = 0;
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
    return double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int addSpawnGrid(host::World& world) {
    std::vector<host::Terrain*> terrains = host::Terrain::activeTerrains();
    int layer = host::LayerMask::nameToLayer("SpawnZone"), n = 0;
    for (float x = -200; x <= 200; x += kGrid)
        for (float z = -200; z <= 200; z += kGrid) {
            float y = terrains.empty() ? 0.0f : terrains[0]->sampleHeight({x, 0, z});
            host::SceneObject* o = world.createObject("BenchSpawn");
            o->setLayer(layer);
            o->transform().setPosition({x, y + 1, z});
            auto& b = o->addComponent<host::BoxCollider>();
            b.setSize({2, 2, 2});
            b.setTrigger(true);
            o->addComponent<ZombieSpawnPoint>();
            ++n;
        }
    return n;
}

// One frame of the loop walk: the player moves on along the circle, over the ground; the step's
// CPU time is returned.
double walkStep(host::World& world, TestVMAnim* player, float& angle) {
    angle += kWalkSpeed * kStep / kLoopRadius;
    host::Vector3 at{kLoopRadius * std::cos(angle), 0, kLoopRadius * std::sin(angle)};
    if (auto ts = host::Terrain::activeTerrains(); !ts.empty()) at.y = ts[0]->sampleHeight(at) + 0.1f;
    player->setPosition(at);
    double t0 = cpuSeconds();
    world.step(kStep);
    return cpuSeconds() - t0;
}

int aliveAIs() {
    int n = 0;
    for (const auto& r : AI_Target::ai_targets)
        if (AI_Target* t = r.get(); t && !t->isPlayer() && t->bIsAlive) ++n;
    return n;
}

void BM_ThirtyMinutesOfPopulatedPlay(benchmark::State& state) {
    host::World world;
    TestVMAnim* player = demobench::startWithPlayer(world, state, kStep);
    if (!player) return;
    if (!WorldAIManager::Singleton) {
        state.SkipWithError("no world population in the demo map");
        return;
    }
    addSpawnGrid(world);
    world.step(kStep);
    // Each spawn point holds at most one character between re-arms, plus a staged corpse; each camp
    // place one soldier, and an attacked camp at most four reinforcements out.
    int points = 0;
    for (const auto& p : ZombieSpawnPoint::spawns) points += p ? 1 : 0;
    int campPlaces = 0;
    for (const auto& c : CampArea::campAreas)
        if (c) campPlaces += c->getMaxCampHumanCount() + int(c->traderSpawns.size()) + CampArea::kMaxAliveReinforcements + 1;
    const int cap = 2 * points + campPlaces;

    double stepCpu = 0, characterFrames = 0;
    int most = 0;
    double peak = residentMB(), atMinute5 = 0, last = 0;
    float angle = 0;
    for (auto _ : state) {
        for (int minute = 0; minute < kMinutes; ++minute) {
            for (int f = 0; f < kFramesPerMinute; ++f) {
                stepCpu += walkStep(world, player, angle);
                int alive = aliveAIs();
                characterFrames += alive;
                most = std::max(most, alive);
            }
            last = residentMB();
            peak = std::max(peak, last);
            if (minute == 4) atMinute5 = last;
        }
    }
    // The same walk with nobody about: what the rest of the frame costs.
    DebugTools::removeAndDisableAllAIs();
    world.step(kStep);
    double baseCpu = 0;
    const int baseFrames = 2 * kFramesPerMinute;
    for (int f = 0; f < baseFrames; ++f) baseCpu += walkStep(world, player, angle);
    DebugTools::bDisabledAISpawn = false;
    if (most > cap) state.SkipWithError("more characters alive than the spawn points and camps allow");
    const double frames = double(kMinutes) * kFramesPerMinute;
    state.counters["alive_max"] = benchmark::Counter(most);
    state.counters["alive_cap"] = benchmark::Counter(cap);
    state.counters["alive_mean"] = benchmark::Counter(characterFrames / frames);
    state.counters["peak_rss_MB"] = benchmark::Counter(peak);
    state.counters["rss_growth_MB_5_to_30min"] = benchmark::Counter(last - atMinute5);
    state.counters["frame_ms"] = benchmark::Counter(stepCpu * 1e3 / frames);
    const double meanAlive = characterFrames / frames;
    const double baseMs = baseCpu * 1e3 / baseFrames;
    state.counters["frame_ms_nobody"] = benchmark::Counter(baseMs);
    state.counters["us_per_character_frame"] =
        benchmark::Counter(meanAlive > 0 ? (stepCpu * 1e3 / frames - baseMs) * 1e3 / meanAlive : 0);
    host::Paths::setStreamingAssetsFolder("");
}
BENCHMARK(BM_ThirtyMinutesOfPopulatedPlay)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
