// Geometry kernel benchmarks: brush subtraction, brush meshes, the BSP and convex decomposition.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>

#include "geometry/BayazitDecomposer.h"
#include "geometry/Brush.h"
#include "geometry/dBSPSimple.h"
#include "host/core/Log.h"

namespace {

// A small fixed generator so every run cuts the same boxes.
struct Lcg {
    // The state starts from a fixed value, so each new Lcg replays one sequence: both benchmarks
    // that call randomCutters(50) work on identical boxes.
    uint64_t s = 12345;
    double next() {  // [0, 1)
        // The unsigned arithmetic wraps modulo 2^64, which the language defines, so the step needs
        // no explicit modulus.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        // Dropping 11 bits leaves 53, as many as a double holds exactly, and the divisor is 2^53.
        // The largest result is therefore 1 - 2^-53, and 1 itself is not reached.
        return static_cast<double>(s >> 11) / 9007199254740992.0;
    }
    double range(double a, double b) { return a + (b - a) * next(); }
};

geom::BrushList randomCutters(int count) {
    Lcg rng;
    geom::BrushList cutters;
    for (int i = 0; i < count; ++i) {
        // Centres fall within the extents of block(), but half sizes go up to 1, so a cutter may
        // stick out: a centre x of 9.8 with a half size of 0.6 spans 9.2 to 10.4.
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
        // block() is called inside the loop, so each iteration cuts a fresh slab rather than the
        // pieces of the last one, and making that slab is part of the measured time.
        geom::BrushList result = geom::cutBrushListFromBrushList(block(), cutters);
        pieces = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_Subtract50RandomBoxes)->Unit(benchmark::kMillisecond);

void BM_BrushMeshOfSubtraction(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    // The subtraction runs once, ahead of the loop, so that only gathering the sides and turning
    // them into a mesh are timed.
    const geom::BrushList result = geom::cutBrushListFromBrushList(block(), randomCutters(50));
    size_t triangles = 0;
    for (auto _ : state) {
        geom::SideList sides = geom::Brush::getAllSides(result);
        // Declared in the loop so that each conversion starts with an empty material list instead
        // of one filled by the previous iteration.
        std::vector<geom::MaterialPtr> mats;
        geom::MeshArrays mesh = geom::Brush::convertBrushSidesToMesh(sides, mats);
        triangles = mesh.triangleCount();
        benchmark::DoNotOptimize(mesh.positions.data());
    }
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_BrushMeshOfSubtraction)->Unit(benchmark::kMillisecond);

// A 10 x 4 x 5 block of touching unit boxes: many coplanar faces, as in a house's walls.
geom::BrushList gridBlock() {
    geom::BrushList l;
    // Corners are small whole numbers, which floating point holds exactly, so the faces of
    // neighbouring boxes lie on precisely the same plane. The count is 10 * 4 * 5 = 200 brushes.
    for (int x = 0; x < 10; ++x)
        for (int y = 0; y < 4; ++y)
            for (int z = 0; z < 5; ++z)
                l.push_back(
                    geom::Brush::brushFromBounds(geom::dVec3(x, y, z), geom::dVec3(x + 1, y + 1, z + 1)));
    return l;
}

void BM_Bsp200BrushBlock(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    const geom::BrushList brushes = gridBlock();
    size_t surfaces = 0;
    int nodes = 0;
    for (auto _ : state) {
        auto tree = geom::dBSPSimple::buildBSP(brushes, true);
        // Collecting the geometry happens inside the loop, so its cost is measured together with
        // the build.
        surfaces = tree->getAllGeometry().size();
        nodes = tree->getNodesCount();
    }
    state.counters["nodes"] = nodes;
    state.counters["surfaces"] = static_cast<double>(surfaces);
}
BENCHMARK(BM_Bsp200BrushBlock)->Unit(benchmark::kMillisecond);

// 200 overlapping random boxes in a 10 x 3 x 10 block.
void BM_Bsp200OverlappingBrushes(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    const geom::BrushList brushes = randomCutters(200);
    size_t surfaces = 0;
    for (auto _ : state) {
        auto tree = geom::dBSPSimple::buildBSP(brushes, true);
        surfaces = tree->getAllGeometry().size();
    }
    state.counters["surfaces"] = static_cast<double>(surfaces);
}
BENCHMARK(BM_Bsp200OverlappingBrushes)->Unit(benchmark::kMillisecond);

// A prism over a 1000-sided outline: the BSP is one chain of a thousand nodes.
void BM_BspChainOf1000Sides(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    std::vector<host::Vector3> ring;
    for (int i = 0; i < 1000; ++i) {
        // Steps of 0.36 degrees on a circle of radius 100 put neighbouring points about 0.63
        // apart. With the sine negated, the ring goes from (100, 0, 0) to about (0, 0, -100) at i
        // = 250; dropping the sign would reverse its winding.
        double a = 2 * 3.141592653589793 * i / 1000;
        ring.emplace_back(static_cast<float>(100 * std::cos(a)), 0.0f,
                          static_cast<float>(-100 * std::sin(a)));
    }
    const geom::BrushList prism = {geom::Brush::fromPathConvex(ring, 1, -1)};
    for (auto _ : state) {
        auto tree = geom::dBSPSimple::buildBSP(prism, true);
        benchmark::DoNotOptimize(tree->nodesCount);
    }
}
BENCHMARK(BM_BspChainOf1000Sides)->Unit(benchmark::kMillisecond);

// A simple star-shaped outline of 500 points with random radii.
geom::Poly2 starPolygon(int n) {
    Lcg rng;
    geom::Poly2 p;
    for (int i = 0; i < n; ++i) {
        double a = 2 * 3.141592653589793 * i / n;
        // The angle grows by a fixed step and the radius stays positive, so edges cannot cross
        // however much the radius jumps. Those jumps make the notches that leave the outline
        // concave and give the decomposer work.
        double r = rng.range(20, 40);
        p.emplace_back(static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)));
    }
    return p;
}

void BM_Decompose500PointPolygon(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    const geom::Poly2 poly = starPolygon(500);
    size_t pieces = 0;
    for (auto _ : state) {
        auto result = geom::BayazitDecomposer::ConvexPartition_R(poly, 0);
        pieces = result.size();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_Decompose500PointPolygon)->Unit(benchmark::kMillisecond);

void BM_RayCutPartition500PointPolygon(benchmark::State& state) {
    host::Log::setEchoToStderr(false);
    // The same outline as in BM_Decompose500PointPolygon, so the times and piece counts of the two
    // partition methods can be compared directly.
    const geom::Poly2 poly = starPolygon(500);
    size_t pieces = 0;
    for (auto _ : state) {
        auto result = geom::BayazitDecomposer::ConvexPartition2(poly);
        pieces = result.size();
    }
    state.counters["pieces"] = static_cast<double>(pieces);
}
BENCHMARK(BM_RayCutPartition500PointPolygon)->Unit(benchmark::kMillisecond);

}  // namespace
