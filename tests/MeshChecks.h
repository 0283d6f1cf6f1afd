// Measures of a built mesh for the tests: its surface area, and how many triangles use each edge
// (by position, to the millimetre), which shows cracks and T-junctions.
#pragma once

#include <cmath>
#include <map>
#include <tuple>
#include <utility>

#include "host/render/Mesh.h"

namespace meshchecks {

inline double area(const host::Mesh& m) {
    double a = 0;
    const auto& p = m.vertices();
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& ids = m.submeshTriangles(s);
        for (size_t t = 0; t + 2 < ids.size(); t += 3)
            a += 0.5 * host::Vector3::cross(p[ids[t + 1]] - p[ids[t]], p[ids[t + 2]] - p[ids[t]]).magnitude();
    }
    return a;
}

using Point = std::tuple<int, int, int>;

inline std::map<std::pair<Point, Point>, int> edgeUse(const host::Mesh& m) {
    auto key = [](host::Vector3 v) {
        return std::make_tuple(int(std::lround(v.x * 1000)), int(std::lround(v.y * 1000)), int(std::lround(v.z * 1000)));
    };
    std::map<std::pair<Point, Point>, int> use;
    const auto& p = m.vertices();
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& ids = m.submeshTriangles(s);
        for (size_t t = 0; t + 2 < ids.size(); t += 3)
            for (int e = 0; e < 3; ++e) {
                auto a = key(p[ids[t + e]]), b = key(p[ids[t + (e + 1) % 3]]);
                ++use[a < b ? std::make_pair(a, b) : std::make_pair(b, a)];
            }
    }
    return use;
}

// Every edge shared by exactly two triangles: a closed surface without cracks.
inline bool everyEdgePaired(const host::Mesh& m) {
    for (const auto& [edge, n] : edgeUse(m))
        if (n != 2) return false;
    return true;
}

}  // namespace meshchecks
