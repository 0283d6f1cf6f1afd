// Invariants of generated triangle soups, keyed by position so that quads with their own corners still
// count as one surface.
#pragma once

#include <cmath>
#include <cstdint>
#include <map>
#include <tuple>
#include <vector>

#include "host/math/Math.h"

namespace meshcheck {

using host::Vector3;

// Volume enclosed by the triangles; positive when every face's (b - a) x (c - a) points out.
inline double signedVolume(const std::vector<Vector3>& p, const std::vector<int32_t>& ids) {
    double v = 0;
    for (size_t t = 0; t + 2 < ids.size(); t += 3) {
        const Vector3 &a = p[ids[t]], &b = p[ids[t + 1]], &c = p[ids[t + 2]];
        double cx = double(b.y) * c.z - double(b.z) * c.y;
        double cy = double(b.z) * c.x - double(b.x) * c.z;
        double cz = double(b.x) * c.y - double(b.y) * c.x;
        v += (a.x * cx + a.y * cy + a.z * cz) / 6.0;
    }
    return v;
}

// Every directed edge is met by the same edge the other way round, as many times: a closed, consistently
// wound surface.
inline bool isClosed(const std::vector<Vector3>& p, const std::vector<int32_t>& ids) {
    using Key = std::tuple<long, long, long>;
    auto key = [&](int32_t i) {
        return Key{std::lround(p[i].x * 10000.0), std::lround(p[i].y * 10000.0),
                   std::lround(p[i].z * 10000.0)};
    };
    std::map<std::pair<Key, Key>, int> edges;
    for (size_t t = 0; t + 2 < ids.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            Key a = key(ids[t + k]), b = key(ids[t + (k + 1) % 3]);
            ++edges[{a, b}];
            --edges[{b, a}];
        }
    for (const auto& [e, n] : edges)
        if (n != 0) return false;
    return true;
}

// Every face's normal points away from `inside` (a point inside a convex solid).
inline bool facesPointAwayFrom(const std::vector<Vector3>& p, const std::vector<int32_t>& ids,
                               Vector3 inside) {
    for (size_t t = 0; t + 2 < ids.size(); t += 3) {
        const Vector3 &a = p[ids[t]], &b = p[ids[t + 1]], &c = p[ids[t + 2]];
        Vector3 n = Vector3::cross(b - a, c - a);
        Vector3 centre = (a + b + c) / 3.0f;
        if (Vector3::dot(n, centre - inside) <= 0) return false;
    }
    return true;
}

}  // namespace meshcheck
