/*
 * Sorts points by grid cell so that a query reads a few runs of one array. build puts finite
 * points into m_sorted and the others into m_unplaced; query takes candidates from the covered
 * cells, and the distance test alone decides which are answered.
 */
#include "characters/TargetGrid.h"

#include <algorithm>
#include <cmath>

using host::Vector3;

namespace {

bool finite(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// A cell coordinate, kept inside the range of int32 so far points share the border cells.
int32_t cellCoord(double v) {
    // Rounded down rather than cut off, so the cells beside zero are as wide as the others: -0.5
    // gives -1 and 0.5 gives 0.
    const double f = std::floor(v);
    if (f < -2.0e9) return -2000000000;
    if (f > 2.0e9) return 2000000000;
    return static_cast<int32_t>(f);
}

}  // namespace

TargetGrid::Key TargetGrid::cellOf(float x, float z) const {
    return {cellCoord(double(x) / m_cell), cellCoord(double(z) / m_cell)};
}

void TargetGrid::clear() {
    m_points.clear();
    m_sorted.clear();
    m_unplaced.clear();
}

void TargetGrid::build(const std::vector<Vector3>& points) {
    clear();
    m_points = points;
    m_sorted.reserve(points.size());
    for (uint32_t i = 0; i < points.size(); ++i) {
        if (finite(points[i]))
            m_sorted.push_back({cellOf(points[i].x, points[i].z), i});
        else
            m_unplaced.push_back(i);
    }
    // Orders by x, then z, then index, which makes each x column one run with rising z, as the
    // binary search in query needs.
    std::sort(m_sorted.begin(), m_sorted.end());
}

void TargetGrid::query(Vector3 center, float radius, std::vector<uint32_t>& out) const {
    out.clear();
    const float r2 = radius * radius;
    auto test = [&](uint32_t i) {
        if ((m_points[i] - center).sqrMagnitude() <= r2) out.push_back(i);
    };
    // Rounding of the bounds must never drop a point the plain walk would answer: widen them a little.
    const double reach = std::fabs(double(radius)) * (1.0 + 1e-5) + 1e-3;
    // Upper bound of cells per side. With 8 m cells and a radius of 20 it is just over 7, so about
    // 49 cells, and a list of 49 points or fewer is walked whole.
    const double cells = 2.0 * reach / m_cell + 2.0;
    if (!finite(center) || !std::isfinite(radius) || cells * cells > double(m_points.size())) {
        for (uint32_t i = 0; i < m_points.size(); ++i) test(i);
        return;
    }
    const int32_t x0 = cellCoord((double(center.x) - reach) / m_cell), x1 = cellCoord((double(center.x) + reach) / m_cell);
    const int32_t z0 = cellCoord((double(center.z) - reach) / m_cell), z1 = cellCoord((double(center.z) + reach) / m_cell);
    for (int32_t x = x0; x <= x1; ++x) {
        auto from = std::lower_bound(m_sorted.begin(), m_sorted.end(), std::pair<Key, uint32_t>{{x, z0}, 0});
        for (auto it = from; it != m_sorted.end() && it->first.first == x && it->first.second <= z1; ++it) test(it->second);
    }
    for (uint32_t i : m_unplaced) test(i);
    // The columns deliver indices in cell order; this restores the ascending order.
    std::sort(out.begin(), out.end());
}
