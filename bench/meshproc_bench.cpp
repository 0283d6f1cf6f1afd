// Progressive mesh reduced to a quarter of its vertices, beside meshoptimizer's simplifier on the same
// mesh (the anchor): a 20,000-vertex bumpy grid and a 50,000-vertex sphere. Ours builds the whole
// progressive mesh (every level at once) and then reads the 25% level; the anchor makes one level.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <cmath>
#include <vector>

#include "meshproc/ProgressiveMesh.h"

namespace {

using host::Vector3;

struct Soup {
    std::vector<Vector3> positions;
    std::vector<int32_t> indices;
    void quad(int a, int b, int c, int d) { indices.insert(indices.end(), {a, b, c, c, d, a}); }
};

// 200 x 100 = 20,000 vertices of rolling ground.
const Soup& gridMesh() {
    static const Soup s = [] {
        Soup g;
        const int w = 200, h = 100;
        for (int z = 0; z < h; ++z)
            for (int x = 0; x < w; ++x)
                g.positions.emplace_back(float(x), 0.8f * std::sin(x * 0.7f) * std::cos(z * 0.45f), float(z));
        for (int z = 0; z + 1 < h; ++z)
            for (int x = 0; x + 1 < w; ++x) g.quad(z * w + x, (z + 1) * w + x, (z + 1) * w + x + 1, z * w + x + 1);
        return g;
    }();
    return s;
}

// A globe of 200 rings of 250 vertices between two poles: 50,002 vertices.
const Soup& sphereMesh() {
    static const Soup s = [] {
        Soup g;
        const int rings = 200, seg = 250;
        const float radius = 10.0f;
        g.positions.emplace_back(0.0f, radius, 0.0f);
        for (int r = 1; r <= rings; ++r) {
            float th = 3.14159265f * r / (rings + 1);
            for (int k = 0; k < seg; ++k) {
                float ph = 6.2831853f * k / seg;
                g.positions.emplace_back(radius * std::sin(th) * std::cos(ph), radius * std::cos(th),
                                         radius * std::sin(th) * std::sin(ph));
            }
        }
        g.positions.emplace_back(0.0f, -radius, 0.0f);
        const int south = int(g.positions.size()) - 1;
        auto at = [&](int r, int k) { return 1 + (r - 1) * seg + k % seg; };
        for (int k = 0; k < seg; ++k) g.indices.insert(g.indices.end(), {0, at(1, k + 1), at(1, k)});
        for (int r = 1; r < rings; ++r)
            for (int k = 0; k < seg; ++k) g.quad(at(r, k), at(r, k + 1), at(r + 1, k + 1), at(r + 1, k));
        for (int k = 0; k < seg; ++k) g.indices.insert(g.indices.end(), {south, at(rings, k), at(rings, k + 1)});
        return g;
    }();
    return s;
}

void progressiveQuarter(benchmark::State& state, const Soup& s) {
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

void meshoptQuarter(benchmark::State& state, const Soup& s) {
    std::vector<unsigned> in(s.indices.begin(), s.indices.end()), out(in.size());
    size_t kept = 0;
    for (auto _ : state) {
        size_t n = meshopt_simplify(out.data(), in.data(), in.size(), &s.positions[0].x, s.positions.size(),
                                    sizeof(Vector3), in.size() / 4, 1.0f, 0, nullptr);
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
