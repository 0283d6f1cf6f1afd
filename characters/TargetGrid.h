#pragma once
// A uniform grid over the ground plane (x and z) of numbered points, so that a sphere query looks
// only at the cells the sphere covers instead of at every point. Built whole from a list of points;
// a query answers the indices of that list, ascending, exactly as a walk over the list would.
#include <cstdint>
#include <utility>
#include <vector>

#include "host/math/Vector.h"

class TargetGrid {
public:
    explicit TargetGrid(float cellSize = 8.0f) : m_cell(cellSize) {}

    void build(const std::vector<host::Vector3>& points);
    void clear();
    size_t size() const { return m_points.size(); }

    // Every point at most `radius` from `center` (squared distances compared, as the plain walk
    // does), in ascending index order.
    void query(host::Vector3 center, float radius, std::vector<uint32_t>& out) const;

private:
    using Key = std::pair<int32_t, int32_t>;
    Key cellOf(float x, float z) const;

    float m_cell;
    std::vector<host::Vector3> m_points;
    std::vector<std::pair<Key, uint32_t>> m_sorted;  // by cell, then index
    std::vector<uint32_t> m_unplaced;                // points with a coordinate that is not finite
};
