// Geometry kernel benchmarks: brush subtraction and brush meshes.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "geometry/Brush.h"
#include "host/core/Log.h"

namespace {

// A small fixed generator so every run cuts the same boxes.
struct Lcg {
    uint64_t s = 12345;
    double next() {  // [0, 1)
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    }
    double range(double a, double b) { return a + (b - a) * next(); }
};

geom::BrushList randomCutters(int count) {
    Lcg rng;
    geom::BrushList cutters;
    for (int i = 0; i < count; ++i) {
        geom::dVec3 c(rng.range(0, 10), rng.range(0, 3), rng.range(0, 10));
        geom::dVec3 h(rng.range(0.2, 1.0), rng.range(0.2, 1.0), rng.range(0.2, 1.0));
        auto b = geom::Brush::brushFromBounds(c - h, c + h);
        b->setAllSidesMaterial(geom::makeNamedMaterial(i % 2 ? "plaster" : "brick"));
        cutters.push_back(b);
    }
    return cutters;
}

geom::BrushList block() {
    auto b = geom::Brush::brushFromBounds(geom::dVec3(0, 0, 0), geom::dVec3(10, 3, 10));
    b->setAllSidesMaterial(geom::makeNamedMaterial("concrete"));
    return {b};
}

void BM_Subtract50RandomBoxes(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    const geom::BrushList cutters = randomCutters(50);
    size_t pieces = 0;
    for (auto _ : state) {
        geom::BrushList result = geom::cutBrushListFromBrushList(block(), cutters);
        pieces = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_Subtract50RandomBoxes)->Unit(benchmark::kMillisecond);

void BM_BrushMeshOfSubtraction(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    const geom::BrushList result = geom::cutBrushListFromBrushList(block(), randomCutters(50));
    size_t triangles = 0;
    for (auto _ : state) {
        geom::SideList sides = geom::Brush::getAllSides(result);
        std::vector<geom::MaterialPtr> mats;
        geom::MeshArrays mesh = geom::Brush::convertBrushSidesToMesh(sides, mats);
        triangles = mesh.triangleCount();
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BrushMeshOfSubtraction)->Unit(benchmark::kMillisecond);

}  // namespace
