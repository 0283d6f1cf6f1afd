// One level of detail made from a mesh, ours beside meshoptimizer's simplifier on the same mesh (the
// anchor): a 20,000-vertex bumpy grid and a 50,000-vertex sphere, each at 50 %, 25 % and 10 %. Ours
// runs the progressive mesh down to the level's vertex count (and no further) and reads the level;
// the anchor makes the level at that share of the triangles. Beside the time, each gives the
// Hausdorff distance between the level and the full mesh (sampled at the vertices and triangle
// centres of both), in metres and as a share of the mesh's box diagonal.
#include <benchmark/benchmark.h>
#include <meshoptimizer.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// ---- distance between two surfaces ----

// Closest point of triangle abc to p (the region test of Ericson's Real-Time Collision Detection).
Vector3 closestOnTriangle(const Vector3& p, const Vector3& a, const Vector3& b, const Vector3& c) {
    const Vector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = Vector3::dot(ab, ap), d2 = Vector3::dot(ac, ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const Vector3 bp = p - b;
    const float d3 = Vector3::dot(ab, bp), d4 = Vector3::dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const Vector3 cp = p - c;
    const float d5 = Vector3::dot(ab, cp), d6 = Vector3::dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = 1.0f / (va + vb + vc);
    return a + ab * (vb * denom) + ac * (vc * denom);
}

// Triangles binned in a uniform grid of cubes, for nearest-surface queries.
class SurfaceGrid {
public:
    SurfaceGrid(const std::vector<Vector3>& pos, const std::vector<int32_t>& tris, float cell)
        : m_pos(pos), m_tris(tris), m_cell(cell) {
        m_min = Vector3(std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                        std::numeric_limits<float>::max());
        Vector3 hi = m_min * -1.0f;
        for (const Vector3& p : pos) m_min = Vector3::min(m_min, p), hi = Vector3::max(hi, p);
        for (int a = 0; a < 3; ++a) m_n[a] = std::max(1, int((hi[a] - m_min[a]) / cell) + 1);
        m_cells.resize(size_t(m_n[0]) * m_n[1] * m_n[2]);
        for (size_t t = 0; t + 2 < tris.size(); t += 3) {
            Vector3 lo = pos[tris[t]], up = lo;
            for (int k = 1; k < 3; ++k) lo = Vector3::min(lo, pos[tris[t + k]]), up = Vector3::max(up, pos[tris[t + k]]);
            int l[3], u[3];
            cellOf(lo, l);
            cellOf(up, u);
            for (int x = l[0]; x <= u[0]; ++x)
                for (int y = l[1]; y <= u[1]; ++y)
                    for (int z = l[2]; z <= u[2]; ++z) m_cells[index(x, y, z)].push_back(uint32_t(t));
        }
    }

    // Distance from p to the nearest triangle: rings of cells outward until none can hold a nearer one.
    float distance(const Vector3& p) const {
        int c[3];
        cellOf(p, c);
        float best = std::numeric_limits<float>::max();
        const int reach = std::max({m_n[0], m_n[1], m_n[2]});
        for (int r = 0; r <= reach; ++r) {
            for (int x = c[0] - r; x <= c[0] + r; ++x)
                for (int y = c[1] - r; y <= c[1] + r; ++y)
                    for (int z = c[2] - r; z <= c[2] + r; ++z) {
                        if (std::max({std::abs(x - c[0]), std::abs(y - c[1]), std::abs(z - c[2])}) != r) continue;
                        if (x < 0 || y < 0 || z < 0 || x >= m_n[0] || y >= m_n[1] || z >= m_n[2]) continue;
                        for (uint32_t t : m_cells[index(x, y, z)]) {
                            const Vector3 q = closestOnTriangle(p, m_pos[m_tris[t]], m_pos[m_tris[t + 1]], m_pos[m_tris[t + 2]]);
                            best = std::min(best, (q - p).magnitude());
                        }
                    }
            if (best <= float(r) * m_cell) break;
        }
        return best;
    }

private:
    void cellOf(const Vector3& p, int* out) const {
        for (int a = 0; a < 3; ++a) out[a] = std::clamp(int((p[a] - m_min[a]) / m_cell), 0, m_n[a] - 1);
    }
    size_t index(int x, int y, int z) const { return (size_t(z) * m_n[1] + y) * m_n[0] + x; }

    const std::vector<Vector3>& m_pos;
    const std::vector<int32_t>& m_tris;
    float m_cell;
    Vector3 m_min;
    int m_n[3] = {1, 1, 1};
    std::vector<std::vector<uint32_t>> m_cells;
};

// The largest distance from the samples of one surface (vertices used and triangle centres) to the other.
float oneSided(const std::vector<Vector3>& pos, const std::vector<int32_t>& tris, const SurfaceGrid& other) {
    float worst = 0;
    std::vector<bool> used(pos.size());
    for (size_t t = 0; t + 2 < tris.size(); t += 3) {
        const Vector3 centre = (pos[tris[t]] + pos[tris[t + 1]] + pos[tris[t + 2]]) * (1.0f / 3.0f);
        worst = std::max(worst, other.distance(centre));
        for (int k = 0; k < 3; ++k)
            if (!used[tris[t + k]]) {
                used[tris[t + k]] = true;
                worst = std::max(worst, other.distance(pos[tris[t + k]]));
            }
    }
    return worst;
}

// Symmetric Hausdorff distance between a mesh and its level (the level may use other positions).
void reportError(benchmark::State& state, const Soup& full, const std::vector<Vector3>& levelPos,
                 const std::vector<int32_t>& levelTris) {
    Vector3 lo = full.positions[0], hi = lo;
    for (const Vector3& p : full.positions) lo = Vector3::min(lo, p), hi = Vector3::max(hi, p);
    const float diagonal = (hi - lo).magnitude();
    const float cell = diagonal / 100.0f;
    SurfaceGrid fullGrid(full.positions, full.indices, cell), levelGrid(levelPos, levelTris, cell);
    const float h = std::max(oneSided(levelPos, levelTris, fullGrid), oneSided(full.positions, full.indices, levelGrid));
    state.counters["hausdorff_m"] = h;
    state.counters["hausdorff_of_diagonal"] = h / diagonal;
    state.counters["triangles_kept"] = double(levelTris.size() / 3);
    state.counters["vertices"] = double(full.positions.size());
}

void progressiveLevel(benchmark::State& state, const Soup& s) {
    const float frac = float(state.range(0)) / 100.0f;
    std::vector<int32_t> map, perm, level;
    for (auto _ : state) {
        int32_t minRes = 0;
        const int32_t target = meshproc::levelVertexLimit(s.positions.size(), frac, 0);
        meshproc::LODGen3().ProgressiveMesh(s.positions, s.indices, map, perm, minRes, target);
        std::vector<int32_t> permuted = s.indices;
        for (int32_t& i : permuted) i = perm[i];
        level = meshproc::reduceTriangles(map, permuted, meshproc::levelVertexLimit(map.size(), frac, minRes));
        benchmark::DoNotOptimize(level.data());
    }
    std::vector<Vector3> permutedPos(s.positions.size());
    for (size_t i = 0; i < perm.size(); ++i) permutedPos[perm[i]] = s.positions[i];
    reportError(state, s, permutedPos, level);
}

void meshoptLevel(benchmark::State& state, const Soup& s) {
    const float frac = float(state.range(0)) / 100.0f;
    std::vector<unsigned> in(s.indices.begin(), s.indices.end()), out(in.size());
    size_t n = 0;
    for (auto _ : state) {
        const size_t target = size_t(float(in.size() / 3) * frac) * 3;
        n = meshopt_simplify(out.data(), in.data(), in.size(), &s.positions[0].x, s.positions.size(), sizeof(Vector3),
                             target, 1.0f, 0, nullptr);
        benchmark::DoNotOptimize(out.data());
    }
    reportError(state, s, s.positions, std::vector<int32_t>(out.begin(), out.begin() + std::ptrdiff_t(n)));
}

void BM_ProgressiveMeshGrid20k(benchmark::State& state) { progressiveLevel(state, gridMesh()); }
void BM_MeshoptSimplifyGrid20k(benchmark::State& state) { meshoptLevel(state, gridMesh()); }
void BM_ProgressiveMeshSphere50k(benchmark::State& state) { progressiveLevel(state, sphereMesh()); }
void BM_MeshoptSimplifySphere50k(benchmark::State& state) { meshoptLevel(state, sphereMesh()); }

// Ours and the anchor side by side at each share, so that both see the same load.
BENCHMARK(BM_ProgressiveMeshGrid20k)->Arg(50)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptSimplifyGrid20k)->Arg(50)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgressiveMeshSphere50k)->Arg(50)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MeshoptSimplifySphere50k)->Arg(50)->Arg(25)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
