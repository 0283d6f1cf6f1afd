// House grid decomposition and floods on a large three-storey house.
#include <benchmark/benchmark.h>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "house/HouseGrid.h"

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
