// The world environment's per-frame work. Grass cells round a camera moving at 10 m/s on a circle
// over the demo valley's terrain (the grass generator's default settings), one 60 Hz frame of the
// world per iteration after the opening view is built; and the billboard manager's frame over
// 5,000 trees, the camera on the same kind of path (it turns, so billboards are turned too).
#include <benchmark/benchmark.h>

#include <cmath>

#include "environment/GrassGeneratorForMeshWorld.h"
#include "environment/TreeBillboard.h"
#include "environment/TreeStandIns.h"
#include "host/core/Log.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "tools/DemoTerrain.h"

using namespace host;

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr float kSpeed = 10.0f;    // [Units: m/s]
constexpr float kRadius = 120.0f;  // [Units: m] of the camera's circle

struct Circle {
    float angle = 0;
    Vector3 next() {
        angle += kSpeed * kDt / kRadius;
        return {kRadius * std::cos(angle), 0, kRadius * std::sin(angle)};
    }
    Vector3 heading() const { return {-std::sin(angle), 0, std::cos(angle)}; }
};

void BM_GrassAroundAMovingCamera(benchmark::State& state) {
    Log::setLevel(LogLevel::Warning);
    Prefs::useMemoryOnly();
    Random::seed(5);
    World world;
    Terrain& terrain = demoterrain::make(world);
    demoterrain::build(terrain);
    SceneObject* camObj = world.createObject("Main Camera");
    camObj->setTag("MainCamera");
    camObj->addComponent<Camera>();
    auto& gen = world.createObject("GrassGenerator")->addComponent<GrassGeneratorForMeshWorld>();
    gen.bRealtimeGeneration = true;
    gen.grassTypes = {GrassTypeDef{}, GrassTypeDef{}};
    gen.uvRects = {UVRect{}, UVRect{}};
    gen.savedChances = {1, 0.5f};
    world.step(kDt);
    GrassGeneratorForMeshWorld::onGrassDrawSettingChanged(1);
    gen.onGameReady();
    Circle path;
    auto place = [&] {
        Vector3 p = path.next();
        p.y = terrain.sampleHeight(p) + 1.7f;
        camObj->transform().setPosition(p);
        camObj->transform().setForward(path.heading());
    };
    for (int i = 0; i < 180; ++i) {  // the opening view: its instant cells are not the per-frame cost
        place();
        world.step(kDt);
    }
    size_t cellsBefore = gen.cells.size();
    for (auto _ : state) {
        place();
        world.step(kDt);
    }
    size_t tufts = 0;
    for (const auto& c : gen.cells)
        if (c) tufts += c->grass.size();
    state.counters["cells_made"] = double(gen.cells.size() - cellsBefore);
    state.counters["tufts"] = double(tufts);
    state.counters["metres"] = double(state.iterations()) * kSpeed * kDt;
}
BENCHMARK(BM_GrassAroundAMovingCamera)->Unit(benchmark::kMillisecond)->Iterations(3000);

void BM_BillboardUpdates5000Trees(benchmark::State& state) {
    Log::setLevel(LogLevel::Warning);
    World world;
    TreeBillboard::treeBillbs.clear();
    BillboardManager::forceReset();
    SceneObject* camObj = world.createObject("Main Camera");
    camObj->setTag("MainCamera");
    camObj->addComponent<Camera>().setFarClipPlane(600);
    auto& mgr = world.createObject("BillboardManager")->addComponent<BillboardManager>();
    RandomGenerator rng(11);
    for (int i = 0; i < 5000; ++i) {
        SceneObject* t = world.createObject("Tree");
        t->transform().setPosition({rng.range(-500.0f, 500.0f), 0, rng.range(-500.0f, 500.0f)});
        auto type = static_cast<TreeType>(3 + i % 3);
        t->addComponent<TreeStandInShape>().treeType = type;
        t->addComponent<TreeBillboard>().treeType = type;
    }
    world.step(kDt);
    BillboardManager::doForcedUpdateFramesSafe(1000);
    Circle path;
    for (auto _ : state) {
        camObj->transform().setPosition(path.next() + Vector3{0, 1.7f, 0});
        camObj->transform().setForward(path.heading());
        mgr.updateFrame();
    }
    int shown = 0;
    for (const auto& g : mgr.groups) shown += g->activeCount();
    state.counters["billboards"] = shown;
}
BENCHMARK(BM_BillboardUpdates5000Trees)->Unit(benchmark::kMillisecond)->Iterations(3000);

}  // namespace
