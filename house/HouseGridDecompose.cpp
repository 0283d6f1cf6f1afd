// Cutting the painted grid into rectangles of equal cells, and labelling connected regions.
#include <algorithm>
#include <string>

#include "host/core/Log.h"
#include "house/HouseGrid.h"

namespace house {

namespace {

constexpr int NO_FLOOR = -999;  // the best rectangle of a sweep before one is found

bool acceptNotForbidden(GridCellType t) {
    return t != GridCellType::Forbidden;
}
bool acceptStairs(GridCellType t) {
    return t == GridCellType::StairsUp;
}
bool acceptFootprint(GridCellType t) {
    return t != GridCellType::Outside && t != GridCellType::Forbidden;
}

// Sweeps of one floor, each giving the same rectangle as growing every seed afresh would.
// A seed's rectangle depends only on cells at or beyond it, and a sweep only ever turns cells of
// its rectangle into Forbidden, a kind no seed grows over. So a cached seed rectangle stays
// right until a marked rectangle overlaps it, and only those are grown again. Growth reads
// `run`, the count of equal cells from each cell along +x, so a rectangle grows in O(height).
class FloorSweeper {
public:
    FloorSweeper(HGridData& g, int floor)
        : m_g(g), m_floor(floor), m_run(size_t(g.w) * g.h), m_cache(m_run.size()) {
        for (int y = 0; y < g.h; ++y) updateRunRow(y, g.w);
    }

    // Finds the best accepted rectangle in seed order (x outer, y inner); strictly larger wins.
    // Each column keeps its own best seed, found again only after a mark touched the column; the
    // columns are then compared in order, which picks the same seed as one pass over every cell.
    // A sweeper is used with one `accept` throughout.
    bool findBest(bool (*accept)(GridCellType), NodeGroup& best) {
        int bestArea = 0;  // an accepted seed always covers at least its own cell
        for (int x = 0; x < m_g.w; ++x) {
            Column& col = m_columns[size_t(x)];
            if (col.stale) {
                col = {};
                for (int y = 0; y < m_g.h; ++y) {
                    GridCellType kind = m_g.get(x, y, m_floor);
                    if (!accept(kind)) continue;
                    Cached& c = m_cache[cell(x, y)];
                    if (!c.valid) grow(x, y, kind, c);
                    if (c.w * c.h <= col.area) continue;
                    col.area = c.w * c.h;
                    col.y = y;
                    col.kind = kind;
                }
                col.stale = false;
            }
            if (col.area <= bestArea) continue;
            const Cached& c = m_cache[cell(x, col.y)];
            bestArea = col.area;
            best.x = x;
            best.y = col.y;
            best.w = c.w;
            best.h = c.h;
            best.kind = col.kind;
        }
        return bestArea > 0;
    }

    // After `m` was marked: drops cached rectangles it overlaps and refreshes the runs of its rows.
    void marked(const NodeGroup& m) {
        for (int y = m.y; y < m.endY(); ++y) updateRunRow(y, m.endX());
        for (int x = 0; x < m.endX(); ++x) {
            bool touched = x >= m.x;  // its cells turned Forbidden
            for (int y = 0; y < m.endY(); ++y) {
                Cached& c = m_cache[cell(x, y)];
                if (c.valid && x + c.w > m.x && y + c.h > m.y) {
                    c.valid = false;
                    touched = true;
                }
            }
            if (touched) m_columns[size_t(x)].stale = true;
        }
    }

private:
    struct Cached {
        int w = 0, h = 0;
        bool valid = false;
    };
    struct Column {  // the column's best seed: the first of the largest area, none when area is 0
        int area = 0, y = 0;
        GridCellType kind = GridCellType::Empty;
        bool stale = true;
    };
    size_t cell(int x, int y) const { return size_t(x) + size_t(m_g.w) * y; }

    void grow(int x, int y, GridCellType kind, Cached& c) {
        int width = m_run[cell(x, y)];
        int height = 1;
        while (y + height < m_g.h && m_g.get(x, y + height, m_floor) == kind &&
               m_run[cell(x, y + height)] >= width)
            ++height;
        c = {width, height, true};
    }

    // Recomputes the runs of row y left of `endX` (cells right of it are unchanged).
    void updateRunRow(int y, int endX) {
        for (int x = endX - 1; x >= 0; --x) {
            GridCellType k = m_g.get(x, y, m_floor);
            bool joins = x + 1 < m_g.w && m_g.get(x + 1, y, m_floor) == k;
            m_run[cell(x, y)] = joins ? m_run[cell(x + 1, y)] + 1 : 1;
        }
    }

    HGridData& m_g;
    int m_floor;
    std::vector<int> m_run;
    std::vector<Cached> m_cache;
    std::vector<Column> m_columns = std::vector<Column>(size_t(m_g.w));
};

}  // namespace

void HouseGrid::fitGroup(int pX, int pY, int floor, NodeGroup& g) const {
    GridCellType kind = grid->get(pX, pY, floor);
    g.kind = kind;
    g.x = pX;
    g.y = pY;
    int width = 0;
    while (pX + width < grid->w && grid->get(pX + width, pY, floor) == kind) ++width;
    int height = 0;
    for (int y = pY; y < grid->h; ++y) {
        bool same = true;
        for (int x = pX; x < pX + width && same; ++x) same = grid->get(x, y, floor) == kind;
        if (!same) break;
        ++height;
    }
    g.w = width;
    g.h = height;
}

void HouseGrid::markArea(const NodeGroup& g, GridCellType t) {
    grid->fill(g, t);
}

bool HouseGrid::isConnectedToBorder(const NodeGroup& g) const {
    return gridFloods && gridFloods->isOnAnyBorder(g.flood);
}

bool HouseGrid::isConnectedToOutside(const NodeGroup& g) const {
    return grid && grid->isConnectedToOutside(g);
}

void HouseGrid::runPass(bool (*accept)(GridCellType), SweepCheck check, bool stairsCount,
                        std::vector<NodeGroup>& out, host::BuildContext& ctx) {
    const int cells = grid->w * grid->h;
    for (int f = 0; f < grid->floorCount(); ++f) {
        int remaining = stairsCount ? grid->countFloor(GridCellType::StairsUp, f) : cells;
        FloorSweeper sweeper(*grid, f);
        // A sweep that finds nothing leaves the grid as it was, so every later one would too.
        for (int sweep = 0; sweep < cells; ++sweep) {
            if (check != SweepCheck::None) {
                for (int x = 0; x < grid->w; ++x)
                    for (int y = 0; y < grid->h; ++y) {
                        GridCellType k = grid->get(x, y, f);
                        if (!accept(k)) continue;
                        if (check == SweepCheck::OnlyStairs && k != GridCellType::StairsUp)
                            ctx.error("This pass should only have stairs");
                        else if (check == SweepCheck::OnlyFootprint && k != GridCellType::SpecialNotOutside)
                            ctx.error("This pass should only have stairs (found type " + host::enumName(k) + "!");
                    }
            }
            NodeGroup best;
            best.floor = NO_FLOOR;
            if (!sweeper.findBest(accept, best)) break;
            best.floor = f;
            best.flood = gridFloods ? gridFloods->get(best.x, best.y, f) : -1;
            markArea(best, GridCellType::Forbidden);
            sweeper.marked(best);
            remaining -= best.getArea();
            out.push_back(best);
            if (remaining < 1) break;
        }
    }
}

void HouseGrid::replaceStairs(const std::vector<NodeGroup>& stairs, host::BuildContext& ctx) {
    for (const NodeGroup& s : stairs) {
        bool hasEmpty = false, hasOutside = false;
        auto see = [&](int x, int y) {
            GridCellType k = grid->get(x, y, s.floor);
            hasEmpty |= k == GridCellType::Empty;
            hasOutside |= k == GridCellType::Outside;
        };
        for (int i = 0; i < s.w; ++i) {
            see(s.x + i, s.y + s.h);
            see(s.x + i, s.y - 1);
        }
        for (int j = 0; j < s.h; ++j) {
            see(s.x + s.w, s.y + j);
            see(s.x - 1, s.y + j);
        }
        std::string at = std::to_string(s.x) + ", " + std::to_string(s.y);
        if (hasEmpty && hasOutside)
            ctx.warning("WARNING: stairs at " + at + " has both ROOM and OUTSIDE neighbours.");
        GridCellType fillWith = GridCellType::Empty;
        if (!hasEmpty && hasOutside) fillWith = GridCellType::Outside;
        if (!hasEmpty && !hasOutside)
            ctx.warning("WARNING: stairs at " + at + " has no inside/outside neighbours.");
        grid->fill(s, fillWith);
    }
}

std::vector<NodeGroup> HouseGrid::decomposeGrid(host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    host::ScopedBuildTimer timer(ctx.get(), "House decompose");
    std::vector<NodeGroup> groups;
    if (!grid) {
        ctx->error("HouseGrid: no grid to decompose");
        return groups;
    }
    const HGridData painted = *grid;

    grid = painted;
    std::vector<NodeGroup> stairs;
    runPass(acceptStairs, SweepCheck::None, true, stairs, *ctx);

    grid = painted;
    replaceStairs(stairs, *ctx);
    gridWithStairsReplaced = *grid;
    generateGridFloods(ctx.get());

    runPass(acceptNotForbidden, SweepCheck::None, false, groups, *ctx);

    grid = painted;
    grid->setEverythingExcept(GridCellType::Forbidden, GridCellType::StairsUp);
    runPass(acceptNotForbidden, SweepCheck::OnlyStairs, false, groups, *ctx);

    grid = painted;
    grid->setEverythingExcept(GridCellType::SpecialNotOutside, GridCellType::Outside);
    runPass(acceptFootprint, SweepCheck::OnlyFootprint, false, groups, *ctx);

    grid = painted;
    return groups;
}

void HouseGrid::generateGridFloods(host::BuildContext* given) {
    host::BuildContextOrLog ctx(given);
    host::ScopedBuildTimer timer(ctx.get(), "House floods");
    insideRoomFloods.clear();
    if (!grid) return;
    gridFloods = HGridIntegers(grid->w, grid->h, grid->floorCount());
    std::fill(gridFloods->data.begin(), gridFloods->data.end(), -1);
    int index = 0;
    for (int f = 0; f < grid->floorCount(); ++f)
        for (int x = 0; x < grid->w; ++x)
            for (int y = 0; y < grid->h; ++y) {
                if (gridFloods->get(x, y, f) != -1) continue;
                GridCellType kind = grid->get(x, y, f);
                int count = floodGrid_r(kind, index, x, y, f);
                if (kind == GridCellType::Empty) insideRoomFloods.push_back(index);
                ctx->info("Flood " + std::to_string(index) + " cells " + std::to_string(count) + " type " +
                          host::enumName(kind));
                ++index;
            }
}

int HouseGrid::floodGrid_r(GridCellType baseType, int curFloodIndex, int starti, int startj, int fi) {
    std::vector<CellXY> stack{{starti, startj}};
    int count = 0;
    while (!stack.empty()) {
        CellXY c = stack.back();
        stack.pop_back();
        if (c.x < 0 || c.y < 0 || c.x >= grid->w || c.y >= grid->h) continue;
        if (grid->get(c.x, c.y, fi) != baseType || gridFloods->get(c.x, c.y, fi) != -1) continue;
        gridFloods->set(c.x, c.y, fi, curFloodIndex);
        ++count;
        stack.push_back({c.x - 1, c.y});
        stack.push_back({c.x + 1, c.y});
        stack.push_back({c.x, c.y - 1});
        stack.push_back({c.x, c.y + 1});
    }
    return count;
}

}  // namespace house
