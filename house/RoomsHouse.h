// A plain walled house of rooms painted on a grid: the stand-in house the house tests pin and the
// benchmarks time, so both build the very same layout.
#pragma once

#include "house/HouseGridData.h"

namespace house {

// A walled house of w x h cells on `floors` floors: rooms of `room` cells behind inner walls, a door
// in the middle of each inner wall, windows along the outside every fifth cell, a door out on floor
// 0 and a stairs block of `stairsWidth` x 3 cells on every floor but the top.
inline HGridData roomsHouse(int w, int h, int floors, int room, int stairsWidth) {
    HGridData g(w, h, floors);
    for (int f = 0; f < floors; ++f)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                GridCellType t = GridCellType::Empty;
                if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
                    t = (x % 5 == 2 || y % 5 == 2) ? GridCellType::Window : GridCellType::Wall;
                else if (x % room == 0 || y % room == 0)
                    t = (x % room == room / 2 || y % room == room / 2) ? GridCellType::Door : GridCellType::Wall;
                g.set(x, y, f, t);
            }
    g.set(w / 2, 0, 0, GridCellType::Door);
    for (int f = 0; f + 1 < floors; ++f)
        for (int y = 2; y < 5; ++y)
            for (int x = 2; x < 2 + stairsWidth; ++x) g.set(x, y, f, GridCellType::StairsUp);
    return g;
}

}  // namespace house
