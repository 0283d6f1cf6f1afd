/*
 * Stores one value per cell for every floor of a house, as a cell kind or as an integer, in a flat
 * array sized once by the constructor. Edits and queries go through bounds-checked get and set, so
 * rectangles may hang over the edge. Whole-grid replacements walk the array directly.
 */
#include "house/HouseGridData.h"

#include <algorithm>

namespace house {

namespace {
size_t cellCount(int nx, int ny, int f) {
    // A stored floor count of 0 reads as one floor, so room for one is kept.
    return static_cast<size_t>(std::max(nx, 0)) * static_cast<size_t>(std::max(ny, 0)) *
           static_cast<size_t>(std::max(f, 1));
}
}  // namespace

// The floor count is stored as given: 10 x 10 x 0 allocates 100 cells and keeps floors at 0 until
// a reader repairs it.
HGridData::HGridData(int nx, int ny, int f)
    : data(cellCount(nx, ny, f), GridCellType::Outside), w(nx), h(ny), floors(f) {}

void HGridData::set(int x, int y, int f, GridCellType t) {
    if (contains(x, y, f)) data[index(x, y, f)] = t;
}

int HGridData::GetLength(int i) const {
    if (i == 0) return w;
    if (i == 1) return h;
    return floorCount();
}

// Tests the four strips beside the rectangle, not the diagonal corners. Beyond the grid get
// answers Forbidden, so touching the border alone does not count.
bool HGridData::isConnectedToOutside(const NodeGroup& g) const {
    for (int i = 0; i < g.w; ++i)
        if (get(g.x + i, g.y - 1, g.floor) == GridCellType::Outside ||
            get(g.x + i, g.y + g.h, g.floor) == GridCellType::Outside)
            return true;
    for (int j = 0; j < g.h; ++j)
        if (get(g.x - 1, g.y + j, g.floor) == GridCellType::Outside ||
            get(g.x + g.w, g.y + j, g.floor) == GridCellType::Outside)
            return true;
    return false;
}

void HGridData::replace(GridCellType oldType, GridCellType newType) {
    // Called only for its side effect of storing 1 over a floor count of 0.
    floorCount();
    for (auto& c : data)
        if (c == oldType) c = newType;
}

void HGridData::setEverythingExcept(GridCellType nval, GridCellType excep) {
    floorCount();
    for (auto& c : data)
        if (c != excep) c = nval;
}

// On a floor that does not exist every read is Forbidden, so counting Forbidden there gives w·h.
int HGridData::countFloor(GridCellType t, int f) const {
    int n = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) n += get(x, y, f) == t;
    return n;
}

void HGridData::fill(const NodeGroup& g, GridCellType t) {
    for (int y = g.y; y < g.endY(); ++y)
        for (int x = g.x; x < g.endX(); ++x) set(x, y, g.floor, t);
}

HGridIntegers::HGridIntegers(int nx, int ny, int f)
    : data(cellCount(nx, ny, f), 0), w(nx), h(ny), floors(f) {}

void HGridIntegers::set(int x, int y, int f, int v) {
    if (contains(x, y, f)) data[index(x, y, f)] = v;
}

void HGridIntegers::replaceValue(int oldValue, int nn) {
    std::replace(data.begin(), data.end(), oldValue, nn);
}

bool HGridIntegers::isOnAnyBorder(int v) const {
    for (int f = 0; f < floorCount(); ++f) {
        for (int x = 0; x < w; ++x)
            if (get(x, 0, f) == v || get(x, h - 1, f) == v) return true;
        for (int y = 0; y < h; ++y)
            if (get(0, y, f) == v || get(w - 1, y, f) == v) return true;
    }
    return false;
}

bool HGridData::isConsistent() const {
    // Must precede the product, where two negative sizes would cancel out.
    if (w < 0 || h < 0 || floors < 0) return false;
    // Widened first: 65536 x 65536 would wrap to 0 in 32 bits and match empty data.
    const int64_t cells = int64_t(w) * h * std::max<int64_t>(floors, 1);
    if (cells != static_cast<int64_t>(data.size())) return false;
    // Relies on kinds being contiguous from 0 with EmptyNoCeiling last; a kind appended after it
    // must replace it here.
    for (GridCellType t : data)
        if (static_cast<int32_t>(t) < 0 || static_cast<int32_t>(t) > static_cast<int32_t>(GridCellType::EmptyNoCeiling))
            return false;
    return true;
}

void HGridData::describe(host::StructBuilder<HGridData>& s) {
    s.field("w", &HGridData::w).field("h", &HGridData::h).field("floors", &HGridData::floors).field("data", &HGridData::data);
}

}  // namespace house
