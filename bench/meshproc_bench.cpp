// Progressive mesh reduced to a quarter of its vertices, beside meshoptimizer's simplifier on the same
// mesh (the anchor): a 20,000-vertex bumpy grid and a 50,000-vertex sphere. Ours builds the whole
// progressive mesh (every level at once) and then reads the 25% level; the anchor makes one level.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <vector>

#include "meshproc/ProgressiveMesh.h"
#include "tests/meshproc/MeshFixtures.h"

namespace {

const fixtures::Soup& gridMesh() {
    static const fixtures::Soup s = fixtures::grid(199, 99, 1.0f, 0.8f);  // 200 x 100 = 20,000 vertices
    return s;
}

const fixtures::Soup& sphereMesh() {
    static const fixtures::Soup s = fixtures::sphere(201, 250, 10.0f);  // 200 x 250 + 2 = 50,002 vertices
    return s;
}

void progressiveQuarter(benchmark::State& state, const fixtures::Soup& s) {
    size_t kept = 0;
    for (auto _ : state) {
        std::vector<int32_t> map, perm;
        int32_t minRes = 0;
        meshproc::LODGen3().ProgressiveMesh(s.positions, s.indices, map, perm, minRes);
        std::vector<int32_t> permuted = s.indices;
        for (int32_t& i : permuted) i = perm[i];
        auto level = meshproc::reduceTriangles(map, permuted, meshproc::levelVertexLimit(map.size(), 0.25f, minRes));
        kept = level.size() / 3;
        benchmark::DoNotOptimize(level.data());
    }
    state.counters["vertices"] = double(s.positions.size());
    state.counters["triangles_kept"] = double(kept);
}

void meshoptQuarter(benchmark::State& state, const fixtures::Soup& s) {
    std::vector<unsigned> in(s.indices.begin(), s.indices.end()), out(in.size());
    size_t kept = 0;
    for (auto _ : state) {
        size_t n = meshopt_simplify(out.data(), in.data(), in.size(), &s.positions[0].x, s.positions.size(),
                                    sizeof(host::Vector3), in.size() / 4, 1.0f, 0, nullptr);
        kept = n / 3;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["vertices"] = double(s.positions.size());
    state.counters["triangles_kept"] = double(kept);
}

void BM_ProgressiveMeshGrid20k(benchmark::State& state) { progressiveQuarter(state, gridMesh()); }
void BM_MeshoptSimplifyGrid20k(benchmark::State& state) { meshoptQuarter(state, gridMesh()); }
void BM_ProgressiveMeshSphere50k(benchmark::State& state) { progressiveQuarter(state, sphereMesh()); }
void BM_MeshoptSimplifySphere50k(benchmark::State& state) { meshoptQuarter(state, sphereMesh()); }

BENCHMARK(BM_ProgressiveMeshGrid20k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptSimplifyGrid20k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressiveMeshSphere50k)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptSimplifySphere50k)->Unit(benchmark::kMillisecond);

}  // namespace
