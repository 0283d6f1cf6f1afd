// Small painted grids and helpers shared by the house tests.
#pragma once

#include <string>
#include <vector>

#include "host/core/World.h"
#include "house/HouseGrid.h"

namespace house_test {

using house::GridCellType;
using house::HGridData;
using house::NodeGroup;

// Rows of characters, one string per grid row y (index is y), one character per x:
// '#' Wall, '.' Empty, 'D' Door, 'W' Window, ' ' Outside, 'S' StairsUp, 'l' LowWall, 'h' HighWall, 'n'
// EmptyNoCeiling.
inline GridCellType cellOf(char c) {
    switch (c) {
        case '#':
            return GridCellType::Wall;
        case '.':
            return GridCellType::Empty;
        case 'D':
            return GridCellType::Door;
        case 'W':
            return GridCellType::Window;
        case 'S':
            return GridCellType::StairsUp;
        case 'l':
            return GridCellType::LowWall;
        case 'h':
            return GridCellType::HighWall;
        case 'n':
            return GridCellType::EmptyNoCeiling;
        default:
            return GridCellType::Outside;
    }
}

// One entry of `floors` per storey, all the same size.
inline HGridData paint(const std::vector<std::vector<std::string>>& floors) {
    const int h = static_cast<int>(floors[0].size());
    const int w = static_cast<int>(floors[0][0].size());
    HGridData g(w, h, static_cast<int>(floors.size()));
    for (int f = 0; f < static_cast<int>(floors.size()); ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) g.set(x, y, f, cellOf(floors[f][y][x]));
    return g;
}

inline NodeGroup group(GridCellType kind, int x, int y, int w, int h, int floor = 0) {
    NodeGroup g;
    g.kind = kind;
    g.x = x;
    g.y = y;
    g.w = w;
    g.h = h;
    g.floor = floor;
    return g;
}

// A box brush over the rectangle (room height), carrying its flood, floor and rectangle, as the
// house build makes room and hole brushes.
inline geom::BrushPtr brushFor(const NodeGroup& g, double step = 0.2) {
    const double y0 = g.floor * 3.2;
    auto b = geom::Brush::brushFromBounds(geom::dVec3(g.x * step, y0, g.y * step),
                                          geom::dVec3(g.endX() * step, y0 + 2.8, g.endY() * step));
    b->floodIndex = g.flood;
    b->floorIndex = g.floor;
    b->nodeGroup = std::make_shared<NodeGroup>(g);
    return b;
}

// A world with one house object holding `grid`.
struct HouseScene {
    host::World world;
    host::SceneObject* obj = world.createObject("House");
    house::HouseGrid& hg = obj->addComponent<house::HouseGrid>();
    explicit HouseScene(HGridData grid) { hg.grid = std::move(grid); }
    HouseScene() = default;
};

}  // namespace house_test
