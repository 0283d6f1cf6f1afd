// Building a 60,000-vertex mesh with smoothed normals: a rolling terrain of 15,000 quads through the
// mesh builder, then the 60-degree normal solver, which welds the 4 corners that meet at each grid point.
#include <benchmark/benchmark.h>

#include <cmath>

#include "host/render/Mesh.h"
#include "procmesh/MeshData.h"

namespace {

constexpr int kCellsX = 150, kCellsZ = 100;  // 15,000 quads, 60,000 points

float heightAt(int x, int z) {
    return std::sin(x * 0.21f) * 1.5f + std::cos(z * 0.17f) * 1.2f;
}

void fillTerrain(procmesh::MeshData& m) {
    using host::Vector3;
    m.points.reserve(size_t(kCellsX) * kCellsZ * 4);
    m.uvs.reserve(m.points.capacity());
    m.ids.reserve(size_t(kCellsX) * kCellsZ * 6);
    for (int z = 0; z < kCellsZ; ++z)
        for (int x = 0; x < kCellsX; ++x) {
            auto p = [](int i, int k) { return Vector3(float(i), heightAt(i, k), float(k)); };
            m.addQuad(p(x, z), p(x, z + 1), p(x + 1, z + 1), p(x + 1, z));
        }
}

void BM_BuildSmoothedMesh60k(benchmark::State& state) {
    procmesh::MeshData m;
    for (auto _ : state) {
        fillTerrain(m);
        auto mesh = m.generateVelderMesh("terrain");
        benchmark::DoNotOptimize(mesh->normals().data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kCellsX) * kCellsZ * 4);
}
BENCHMARK(BM_BuildSmoothedMesh60k)->Unit(benchmark::kMillisecond);

void BM_SmoothNormalsOnly60k(benchmark::State& state) {
    procmesh::MeshData m;
    fillTerrain(m);
    for (auto _ : state) {
        auto n = host::smoothNormals(m.points, m.ids, 60.0f);
        benchmark::DoNotOptimize(n.data());
    }
    state.SetItemsProcessed(state.iterations() * int64_t(m.points.size()));
}
BENCHMARK(BM_SmoothNormalsOnly60k)->Unit(benchmark::kMillisecond);

}  // namespace
