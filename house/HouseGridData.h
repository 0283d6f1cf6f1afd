// The painted house grid: cell kinds, one kind per cell of every floor, one integer per cell, and
// the rectangle record the decomposition produces. Cell (x, y, f) is at index x + w·(y + f·h).
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/Reflection.h"

namespace house {

struct NodeGroup;

#define HOUSE_GRID_CELL_TYPE(X) \
    X(Empty, 0)                 \
    X(Forbidden, 1)             \
    X(Wall, 2)                  \
    X(Door, 3)                  \
    X(Window, 4)                \
    X(Outside, 5)               \
    X(StairsUp, 6)              \
    X(SpecialNotOutside, 7)     \
    X(LowWall, 8)               \
    X(HighWall, 9)              \
    X(EmptyNoCeiling, 10)
HOST_ENUM(GridCellType, int32_t, HOUSE_GRID_CELL_TYPE)

// One cell kind per cell. Reads outside the grid answer Forbidden; a floor count stored as 0 is
// repaired to 1 by the first reader.
class HGridData {
public:
    HOST_STRUCT(HGridData)
    std::vector<GridCellType> data;  // w·h·floors cells
    int32_t w = 0;                   // cells along grid x (house local X)
    int32_t h = 0;                   // cells along grid y (house local Z)
    mutable int32_t floors = 1;      // 0 is read as 1 (and stored so)

    HGridData() = default;
    HGridData(int nx, int ny, int f);  // every cell Outside

    int floorCount() const {  // floors, 0 repaired to 1
        if (floors == 0) floors = 1;
        return floors;
    }
    bool contains(int x, int y, int f) const {  // cell lies inside the grid (and its data)
        return x >= 0 && y >= 0 && x < w && y < h && f >= 0 && f < floorCount() &&
               index(x, y, f) < data.size();
    }
    GridCellType get(int x, int y, int f) const {  // Forbidden outside the grid
        return contains(x, y, f) ? data[index(x, y, f)] : GridCellType::Forbidden;
    }
    void set(int x, int y, int f, GridCellType t);  // out-of-grid writes are ignored
    int GetLength(int i) const;                     // 0: w, 1: h, else floors

    bool isConnectedToOutside(const NodeGroup& g) const;       // ring just outside g holds Outside
    void replace(GridCellType oldType, GridCellType newType);  // every floor
    void setEverythingExcept(GridCellType nval, GridCellType excep);
    int countFloor(GridCellType t, int f) const;
    void fill(const NodeGroup& g, GridCellType t);  // rectangle g on g.floor
    // Sizes not negative, w·h·floors cells (a floor count of 0 holding one floor) and every
    // kind a known one: what scene data must give.
    bool isConsistent() const;
    static void describe(host::StructBuilder<HGridData>& s);

private:
    size_t index(int x, int y, int f) const {
        return static_cast<size_t>(x) +
               static_cast<size_t>(w) * (static_cast<size_t>(y) + static_cast<size_t>(f) * h);
    }
};

// One 32-bit integer per cell (the flood index of the decomposition). Reads outside the grid, or
// of a grid without data, answer -1.
class HGridIntegers {
public:
    std::vector<int32_t> data;
    int32_t w = 0;
    int32_t h = 0;
    mutable int32_t floors = 1;

    HGridIntegers() = default;
    HGridIntegers(int nx, int ny, int f);  // every value 0

    int floorCount() const {
        if (floors == 0) floors = 1;
        return floors;
    }
    int get(int x, int y, int f) const {  // -1 outside the grid or without data
        return contains(x, y, f) ? data[index(x, y, f)] : -1;
    }
    void set(int x, int y, int f, int v);  // out-of-grid writes are ignored
    void replaceValue(int oldValue, int nn);
    bool isOnAnyBorder(int v) const;  // v in the first/last row or column of any floor

    bool contains(int x, int y, int f) const {
        return x >= 0 && y >= 0 && x < w && y < h && f >= 0 && f < floors && index(x, y, f) < data.size();
    }

private:
    size_t index(int x, int y, int f) const {
        return static_cast<size_t>(x) +
               static_cast<size_t>(w) * (static_cast<size_t>(y) + static_cast<size_t>(f) * h);
    }
};

// An axis-aligned rectangle of equal cells found by the decomposition.
struct NodeGroup {
    int32_t floor = 0;     // -999 while a sweep has found nothing
    int32_t flood = 0;     // flood index of the seed cell
    int32_t x = 0, y = 0;  // first cell
    int32_t w = 0, h = 0;  // size in cells
    GridCellType kind = GridCellType::Empty;

    int getArea() const { return w * h; }
    int endX() const { return x + w; }  // one past the last cell
    int endY() const { return y + h; }
    bool operator==(const NodeGroup&) const = default;
};

}  // namespace house
