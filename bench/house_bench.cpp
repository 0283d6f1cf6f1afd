// House grid decomposition and floods on a large three-storey house.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/DebugDraw.h"
#include "house/FurnitureList.h"
#include "house/HouseGrid.h"
#include "house/HouseVisManager.h"
#include "house/RoomsHouse.h"

namespace {

using house::GridCellType;

// A walled 100x100 house on three floors: a garden strip, rooms of 12x12 cells behind inner
// walls with a door in each, windows along the outer wall and a stairs block on the lower floors.
house::HGridData bigHouse() {
    const int n = 100, floors = 3;
    house::HGridData g(n, n, floors);
    for (int f = 0; f < floors; ++f)
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x) {
                GridCellType t = GridCellType::Empty;
                if (y >= 90)
                    t = GridCellType::Outside;
                else if (x == 0 || y == 0 || x == n - 1 || y == 89)
                    t = (x % 7 == 3 || y % 7 == 3) ? GridCellType::Window : GridCellType::Wall;
                else if (x % 12 == 0 || y % 12 == 0)
                    t = (x % 12 == 6 || y % 12 == 6) ? GridCellType::Door : GridCellType::Wall;
                g.set(x, y, f, t);
            }
    for (int f = 0; f + 1 < floors; ++f)
        for (int y = 14; y < 17; ++y)
            for (int x = 14; x < 20; ++x) g.set(x, y, f, GridCellType::StairsUp);
    return g;
}

void BM_DecomposeAndFlood(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    host::World world;
    auto& hg = world.createObject("House")->addComponent<house::HouseGrid>();
    const house::HGridData painted = bigHouse();
    size_t groups = 0;
    for (auto _ : state) {
        hg.grid = painted;
        groups = hg.decomposeGrid().size();
        benchmark::DoNotOptimize(groups);
    }
    state.counters["rectangles"] = static_cast<double>(groups);
    host::Log::setEchoToStderr(true);
}
BENCHMARK(BM_DecomposeAndFlood)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

const char* const kStages[] = {"House brushes", "House CSG", "House outlines", "BSP", "BSP paint", "BSP rooms",
                               "House meshes"};

void reportStages(benchmark::State& state, const host::BuildContext& ctx) {
    const double runs = static_cast<double>(state.iterations());
    for (const char* s : kStages)
        state.counters[std::string(s) + " ms"] =
            std::chrono::duration<double, std::milli>(ctx.accumulatedTime(s)).count() / runs;
}

// The 3-storey 60 x 40 house, built as at map start. Target: under 250 ms.
void BM_BuildHouse60x40x3(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    host::World world;
    host::SceneObject* obj = world.createObject("House");
    auto& hg = obj->addComponent<house::HouseGrid>();
    hg.grid = house::roomsHouse(60, 40, 3, 12, 8);
    host::BuildContext ctx(false, true);
    size_t walls = 0;
    for (auto _ : state) {
        hg.createHouse(&ctx);
        walls = hg.walls.size();
    }
    reportStages(state, ctx);
    state.counters["wall brushes"] = static_cast<double>(walls);
    host::Log::setEchoToStderr(true);
}
BENCHMARK(BM_BuildHouse60x40x3)->Unit(benchmark::kMillisecond);

// How a house's cost grows with its size: square two-storey houses of 20, 40 and 80 cells a side,
// rooms of 10 cells. Target: no worse than cells^1.2, so each doubling of the side at most 5.3 times
// the time.
void BM_BuildHouseOfSide(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    host::World world;
    auto& hg = world.createObject("House")->addComponent<house::HouseGrid>();
    const int side = static_cast<int>(state.range(0));
    hg.grid = house::roomsHouse(side, side, 2, 10, 8);
    host::BuildContext ctx(false, true);
    for (auto _ : state) hg.createHouse(&ctx);
    reportStages(state, ctx);
    state.counters["cells"] = static_cast<double>(side * side);
    host::Log::setEchoToStderr(true);
}
BENCHMARK(BM_BuildHouseOfSide)->Arg(20)->Arg(40)->Arg(80)->Unit(benchmark::kMillisecond);

// A map of 20 houses of 1 to 3 storeys and 20 to 40 cells a side. Target: under 5 s.
void BM_BuildMapOf20Houses(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    host::World world;
    std::vector<house::HouseGrid*> houses;
    for (int i = 0; i < 20; ++i) {
        host::SceneObject* obj = world.createObject("House" + std::to_string(i));
        obj->transform().setPosition({static_cast<float>(i % 5) * 20.0f, 0, static_cast<float>(i / 5) * 20.0f});
        auto& hg = obj->addComponent<house::HouseGrid>();
        hg.grid = house::roomsHouse(20 + (i * 7) % 21, 20 + (i * 11) % 21, 1 + i % 3, 8 + i % 5, 8);
        hg.bLastFloorIsRoof = i % 4 == 3;
        houses.push_back(&hg);
    }
    host::BuildContext ctx(false, true);
    for (auto _ : state)
        for (house::HouseGrid* hg : houses) hg->createHouse(&ctx);
    reportStages(state, ctx);
    host::Log::setEchoToStderr(true);
}
BENCHMARK(BM_BuildMapOf20Houses)->Unit(benchmark::kMillisecond);

// The visibility of the 20-house map, furnished and with hinged doors (every other one open),
// for a camera walking through the rows of houses and the streets between them: the time per
// frame of the visibility manager. Target: under 0.3 ms per frame.
constexpr int kWalkFramesPerRow = 3400;  // 102 m

void BM_VisibilityWalkThrough20Houses(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    host::World world;
    house::StandInFurniture::fill(world.createObject("Furniture")->addComponent<house::FurnitureList>());
    std::vector<house::HouseGrid*> houses;
    for (int i = 0; i < 20; ++i) {
        host::SceneObject* obj = world.createObject("House" + std::to_string(i));
        obj->transform().setPosition({static_cast<float>(i % 5) * 20.0f, 0, static_cast<float>(i / 5) * 20.0f});
        obj->addComponent<house::HouseGridSettings>().defaultStyleDoors.baseType =
            house::WindowType::FrameExceptDown_Door;
        auto& hg = obj->addComponent<house::HouseGrid>();
        hg.grid = house::roomsHouse(20 + (i * 7) % 21, 20 + (i * 11) % 21, 1 + i % 3, 8 + i % 5, 8);
        hg.createHouse();
        houses.push_back(&hg);
        int k = 0;
        for (house::Door* d : obj->getComponentsInChildren<house::Door>())
            if (k++ % 2 == 0) d->transform().setLocalRotation(host::Quaternion::euler(0, 80, 0));
    }
    host::SceneObject* camObj = world.createObject("Camera");
    host::Camera& cam = camObj->addComponent<host::Camera>();
    auto& vis = world.createObject("Vis")->addComponent<house::HouseVisManager>();
    vis.visType = static_cast<house::VisType>(state.range(0));
    world.step();  // the houses join the registry
    // Eye height on the ground floor at walking pace (1.8 m/s at 60 frames a second), along each
    // row of houses, swaying across it and turning as it goes; one pass of the path is the run.
    std::vector<std::pair<host::Vector3, host::Quaternion>> path;
    for (int row = 0; row < 4; ++row)
        for (int s = 0; s < kWalkFramesPerRow; ++s) {
            const float t = static_cast<float>(s);
            const float x = -5.0f + 0.03f * t;
            const float z = static_cast<float>(row) * 20.0f + 3.0f + 2.0f * std::sin(0.004f * t);
            path.emplace_back(host::Vector3(x, 1.6f, z), host::Quaternion::euler(0, 90.0f + 40.0f * std::sin(0.003f * t), 0));
        }
    std::vector<bool> shown(houses.size());
    auto snapshot = [&] {
        size_t changes = 0;
        for (size_t i = 0; i < houses.size(); ++i) {
            const bool now = houses[i]->sceneObject().activeSelf();
            changes += now != shown[i] ? 1 : 0;
            shown[i] = now;
        }
        return changes;
    };
    snapshot();
    size_t frame = 0, withCamHouse = 0, changes = 0, steadyFrames = 0;
    double steadyUs = 0;  // frames that show or hide no house
    for (auto _ : state) {
        const auto& [p, r] = path[frame++ % path.size()];
        const auto t0 = std::chrono::steady_clock::now();
        camObj->transform().setPosition(p);
        camObj->transform().setRotation(r);
        vis.runFor(cam);
        withCamHouse += vis.camHouse ? 1 : 0;
        // The clock stands still here, so the debug lines of a frame would never expire.
        host::DebugDraw::clear();
        const double us = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
        state.PauseTiming();
        const size_t c = snapshot();
        changes += c;
        if (c == 0) {
            steadyUs += us;
            ++steadyFrames;
        }
        state.ResumeTiming();
    }
    state.counters["frames inside a house"] = static_cast<double>(withCamHouse) / static_cast<double>(frame);
    state.counters["houses shown or hidden per frame"] = static_cast<double>(changes) / static_cast<double>(frame);
    state.counters["us per frame without a show or hide"] = steadyFrames ? steadyUs / static_cast<double>(steadyFrames) : 0;
    host::Log::setEchoToStderr(true);
}
BENCHMARK(BM_VisibilityWalkThrough20Houses)
    ->Arg(static_cast<int>(house::VisType::OnlyCurrentHouseAndOthersWhileInside))
    ->Arg(static_cast<int>(house::VisType::AllHousesButOnlyBounds))
    ->Iterations(4 * kWalkFramesPerRow)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
