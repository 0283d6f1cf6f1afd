// Small meshes built by hand for the mesh processing tests and benchmarks.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/render/Mesh.h"

namespace fixtures {

using host::Vector2;
using host::Vector3;

// A bare triangle list: three indices per triangle, with corners shared through the index. It has
// no normals or uv; meshOf adds those.
struct Soup {
    std::vector<Vector3> positions;
    std::vector<int32_t> indices;
};

// A grid of (nx + 1) x (nz + 1) vertices on y = 0 (plus an optional bump), faces up.
inline Soup grid(int nx, int nz, float step = 1.0f, float bump = 0.0f) {
    Soup s;
    // Vertices are written along x first, then row by row in z, and the index formula below relies
    // on this order.
    for (int z = 0; z <= nz; ++z)
        for (int x = 0; x <= nx; ++x)
            s.positions.emplace_back(x * step, bump * std::sin(x * 0.7f) * std::cos(z * 0.45f), z * step);
    auto at = [&](int x, int z) { return z * (nx + 1) + x; };
    for (int z = 0; z < nz; ++z)
        for (int x = 0; x < nx; ++x) {
            // For nx = 2 the first cell has a = 0, b = 3, c = 4, d = 1, giving triangles 0 3 4 and
            // 4 1 0. Going to +z before +x is what turns the faces up.
            int a = at(x, z), b = at(x, z + 1), c = at(x + 1, z + 1), d = at(x + 1, z);
            s.indices.insert(s.indices.end(), {a, b, c, c, d, a});
        }
    return s;
}

// A closed sphere of (rings - 1) x segments + 2 vertices, faces out.
inline Soup sphere(int rings, int segments, float radius = 1.0f) {
    // Needs at least 2 rings and 3 segments. With 1 ring there are no vertices between the poles
    // and the fans would index past the end.
    Soup s;
    s.positions.emplace_back(0, radius, 0);
    for (int r = 1; r < rings; ++r) {
        float th = 3.14159265f * r / rings;
        for (int k = 0; k < segments; ++k) {
            float ph = 6.2831853f * k / segments;
            s.positions.emplace_back(radius * std::sin(th) * std::cos(ph), radius * std::cos(th),
                                     radius * std::sin(th) * std::sin(ph));
        }
    }
    s.positions.emplace_back(0, -radius, 0);
    const int bottom = static_cast<int>(s.positions.size()) - 1;
    // The remainder closes the seam without duplicate vertices: with 8 segments, ring(1, 8) is
    // vertex 1 again.
    auto ring = [&](int r, int k) { return 1 + (r - 1) * segments + (k % segments); };
    for (int k = 0; k < segments; ++k) s.indices.insert(s.indices.end(), {0, ring(1, k + 1), ring(1, k)});
    for (int r = 1; r < rings - 1; ++r)
        for (int k = 0; k < segments; ++k) {
            int a = ring(r, k), b = ring(r, k + 1), c = ring(r + 1, k + 1), d = ring(r + 1, k);
            s.indices.insert(s.indices.end(), {a, b, c, c, d, a});
        }
    // The order around the ring is the reverse of the top fan, because this pole is seen from
    // below.
    for (int k = 0; k < segments; ++k)
        s.indices.insert(s.indices.end(), {bottom, ring(rings - 1, k), ring(rings - 1, k + 1)});
    return s;
}

// The unit cube without its top face, welded: 8 vertices, 10 triangles, faces out.
inline Soup openBox() {
    Soup s;
    // Corner i + 4 lies above corner i. The edges between corners 4 to 7 belong to one triangle
    // each and form the open border.
    s.positions = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    auto quad = [&](int a, int b, int c, int d) { s.indices.insert(s.indices.end(), {a, b, c, c, d, a}); };
    quad(0, 1, 2, 3);  // bottom, facing down
    quad(0, 4, 5, 1);  // z = 0
    quad(1, 5, 6, 2);  // x = 1
    quad(2, 6, 7, 3);  // z = 1
    quad(3, 7, 4, 0);  // x = 0
    return s;
}

// The unit cube with 4 own vertices per face (24), uv and normals: what an exporter writes.
inline std::shared_ptr<host::Mesh> splitCube() {
    std::vector<Vector3> p, n;
    std::vector<Vector2> uv;
    std::vector<int32_t> ids;
    const Vector3 c[8] = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}, {0, 1, 1}};
    const int faces[6][4] = {{0, 1, 2, 3}, {4, 7, 6, 5}, {0, 4, 5, 1}, {1, 5, 6, 2}, {2, 6, 7, 3}, {3, 7, 4, 0}};
    for (const auto& f : faces) {
        int base = static_cast<int>(p.size());
        // The cross product of two edges gives the outward direction, so the corner order in the
        // face table decides winding and normal together.
        Vector3 normal = Vector3::cross(c[f[1]] - c[f[0]], c[f[2]] - c[f[0]]).normalized();
        for (int k = 0; k < 4; ++k) {
            // Each cube corner is stored three times, once per adjoining face, so that every face
            // keeps its own flat normal and uv.
            p.push_back(c[f[k]]);
            n.push_back(normal);
            uv.emplace_back(k == 1 || k == 2 ? 1.0f : 0.0f, k >= 2 ? 1.0f : 0.0f);
        }
        ids.insert(ids.end(), {base, base + 1, base + 2, base + 2, base + 3, base});
    }
    auto m = host::Mesh::create("cube");
    m->setVertices(p);
    m->setUV(0, uv);
    m->setNormals(n);
    m->setTriangles(ids);
    return m;
}

inline std::shared_ptr<host::Mesh> meshOf(const Soup& s, const char* name = "soup") {
    auto m = host::Mesh::create(name);
    m->setVertices(s.positions);
    m->setTriangles(s.indices);
    std::vector<Vector2> uv;
    // The uv is a projection straight down, so points above each other share it, such as corners 0
    // and 4 of the open box.
    for (const Vector3& q : s.positions) uv.emplace_back(q.x, q.z);
    m->setUV(0, uv);
    // Normals are computed from the triangles, so those must be set before.
    m->recalculateNormals(60.0f);
    return m;
}

}  // namespace fixtures
