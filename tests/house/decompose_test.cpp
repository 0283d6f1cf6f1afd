/*
 * Checks how a painted grid is split into rectangles and floods, and which of them become rooms.
 * Most tests paint a small grid, run decomposeGrid and compare the returned groups, whose order
 * matters: first the rectangles of the grid with its stairs replaced, then the painted stairs,
 * then the footprint. LiteralDecomposer is a slower second way to find the same rectangles, and
 * one test requires both to agree on random grids. Rooms appear only once registerRoom has been
 * called for the Empty rectangles, so those tests decompose first and register after.
 */
#include <gtest/gtest.h>

#include <random>

#include "HouseFixtures.h"
#include "RecordingBuildContext.h"
#include "host/core/Log.h"

using namespace house;
using namespace house_test;

namespace {

// The decomposition grown literally: every sweep grows every accepted seed afresh.
struct LiteralDecomposer {
    // Held by value because pass overwrites the cells it has taken; the grid it was copied from
    // stays as it was.
    HGridData g;
    const HGridIntegers* floods;

    // Takes the largest rectangle of accepted cells, floor by floor, until none is left. It
    // appends to out without clearing it, so passes called one after another give one list in pass
    // order. It uses up g, so the next pass needs a fresh copy.
    void pass(bool (*accept)(GridCellType), bool stairsCount, std::vector<NodeGroup>& out) {
        for (int f = 0; f < g.floorCount(); ++f) {
            // Cells still to take on this floor. In the footprint pass Outside cells are never
            // taken, so on a floor that has some the count stays above zero and the leftover
            // sweeps simply find no seed.
            int remaining = stairsCount ? g.countFloor(GridCellType::StairsUp, f) : g.w * g.h;
            // A sweep that finds a seed takes at least one cell, so w * h sweeps are enough: a 3 x
            // 2 grid needs at most 6.
            for (int sweep = 0; sweep < g.w * g.h; ++sweep) {
                NodeGroup best;
                // Marks that no seed has been found; a sweep with nothing left to accept keeps
                // this value and adds no group.
                best.floor = -999;
                for (int x = 0; x < g.w; ++x)
                    for (int y = 0; y < g.h; ++y) {
                        if (!accept(g.get(x, y, f))) continue;
                        NodeGroup s;
                        s.floor = f;
                        // The label is read at the seed alone. A footprint rectangle can span
                        // several floods, and it then carries the one at its lowest x and y.
                        s.flood = floods ? floods->get(x, y, f) : -1;
                        grow(x, y, f, s);
                        // Strictly larger, so on equal areas the seed met first wins: lower x,
                        // then lower y. With >= the last one would win and the order of the groups
                        // would change.
                        if (s.getArea() > best.getArea()) best = s;
                    }
                if (best.floor != -999) {
                    // Both accept functions refuse Forbidden, and it stops other rectangles from
                    // growing over these cells, so no cell is taken twice in a pass.
                    g.fill(best, GridCellType::Forbidden);
                    remaining -= best.getArea();
                    out.push_back(best);
                }
                if (remaining < 1) break;
            }
        }
    }
    // Grows along x first, then row by row along y, and never gives up width to gain height. With
    // the rows "..." and ".##", the seed (0, 0) gets width 3, row 1 fails at (1, 1), and the
    // result is 3 x 1.
    void grow(int px, int py, int f, NodeGroup& s) const {
        GridCellType k = g.get(px, py, f);
        s.kind = k;
        s.x = px;
        s.y = py;
        int w = 0;
        while (px + w < g.w && g.get(px + w, py, f) == k) ++w;
        int h = 0;
        // Starts at the seed's own row, which matches by the way w was measured, so h ends up at
        // least 1.
        for (int y = py; y < g.h; ++y) {
            bool same = true;
            for (int x = px; x < px + w; ++x) same = same && g.get(x, y, f) == k;
            if (!same) break;
            ++h;
        }
        s.w = w;
        s.h = h;
    }
};

// Lets Outside cells through as well, so the first pass covers the whole grid and not just the
// house.
bool notForbidden(GridCellType t) {
    return t != GridCellType::Forbidden;
}
// Forbidden has to be refused here too: taken rectangles are marked with it, and the next sweep
// would otherwise find them again.
bool footprint(GridCellType t) {
    return t != GridCellType::Outside && t != GridCellType::Forbidden;
}

// After the first row is taken, the wall has area 2 and the room cell at (0, 1) area 1, so the
// wall comes out first although its seed has the higher x.
TEST(Decomposition, SmallGridTakesTheLargestRectangleEachSweep) {
    // Row y = 0 all room; (0, 1) room, (1, 1) and (2, 1) wall.
    HouseScene s(paint({{"...", ".##"}}));
    std::vector<NodeGroup> groups = s.hg.decomposeGrid();
    ASSERT_GE(groups.size(), 3u);
    EXPECT_EQ(groups[0], group(GridCellType::Empty, 0, 0, 3, 1));
    EXPECT_EQ(groups[1].kind, GridCellType::Wall);
    EXPECT_EQ((std::array{groups[1].x, groups[1].y, groups[1].w, groups[1].h}), (std::array{1, 1, 2, 1}));
    EXPECT_EQ((std::array{groups[2].x, groups[2].y, groups[2].w, groups[2].h}), (std::array{0, 1, 1, 1}));
    // Pass C: the whole footprint as one rectangle.
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[3].kind, GridCellType::SpecialNotOutside);
    EXPECT_EQ(groups[3].getArea(), 6);
}

TEST(Decomposition, EqualAreasGoToTheFirstSeedInScanOrder) {
    // Two 2x1 walls: the one at smaller x comes first.
    HouseScene s(paint({{"## ", "  #", "  #"}}));
    std::vector<NodeGroup> groups = s.hg.decomposeGrid();
    ASSERT_GE(groups.size(), 2u);
    // Outside 2x2 at (0, 1) is the largest, then the walls: (0, 0) 2x1 before (2, 1) 1x2.
    EXPECT_EQ(groups[0].kind, GridCellType::Outside);
    EXPECT_EQ(groups[0].getArea(), 4);
    EXPECT_EQ(groups[1].kind, GridCellType::Wall);
    EXPECT_EQ(groups[1].x, 0);
    EXPECT_EQ(groups[2].kind, GridCellType::Wall);
    EXPECT_EQ(groups[2].x, 2);
    EXPECT_EQ(groups[2].y, 1);
}

TEST(Decomposition, LShapedRoomIsOneFloodAndOneRoom) {
    HouseScene s(paint({{
        "######",
        "#....#",
        "#....#",
        "#..###",
        "#..#  ",
        "####  ",
    }}));
    std::vector<NodeGroup> groups = s.hg.decomposeGrid();
    std::vector<NodeGroup> empties;
    for (const auto& g : groups)
        if (g.kind == GridCellType::Empty) empties.push_back(g);
    // The scan is x outer: seed (1, 1) grows 4 wide over rows 1..2 (8 cells) before the 2x4 column.
    ASSERT_EQ(empties.size(), 2u);
    EXPECT_EQ((std::array{empties[0].x, empties[0].y, empties[0].w, empties[0].h}), (std::array{1, 1, 4, 2}));
    EXPECT_EQ((std::array{empties[1].x, empties[1].y, empties[1].w, empties[1].h}), (std::array{1, 3, 2, 2}));
    EXPECT_EQ(empties[0].flood, empties[1].flood);

    // Both rectangles carry the same flood, so the second call adds its brush to the room that the
    // first one made.
    for (const auto& g : groups)
        if (g.kind == GridCellType::Empty) s.hg.registerRoom(brushFor(g));
    ASSERT_EQ(s.hg.hRooms.size(), 1u);
    EXPECT_EQ(s.hg.hRooms[0]->brushes.size(), 2u);
    EXPECT_EQ(s.hg.hRooms[0]->roomIndex, 0);
    EXPECT_EQ(s.hg.insideRoomFloods, std::vector<int>{empties[0].flood});
}

TEST(Decomposition, TwoRoomsWithADoorBetweenGetTheirOwnFloods) {
    HouseScene s(paint({{
        "#######",
        "#..#..#",
        "#..D..#",
        "#######",
    }}));
    std::vector<NodeGroup> groups = s.hg.decomposeGrid();
    std::vector<NodeGroup> empties, doors;
    for (const auto& g : groups) {
        if (g.kind == GridCellType::Empty) empties.push_back(g);
        if (g.kind == GridCellType::Door) doors.push_back(g);
    }
    ASSERT_EQ(empties.size(), 2u);
    ASSERT_EQ(doors.size(), 1u);
    EXPECT_NE(empties[0].flood, empties[1].flood);
    EXPECT_NE(doors[0].flood, empties[0].flood);
    // Floods are numbered in scan order: wall (0, 0) first, then the left room, the door, the right room.
    EXPECT_EQ(s.hg.gridFloods->get(0, 0, 0), 0);
    EXPECT_EQ(s.hg.gridFloods->get(1, 1, 0), 1);
    // Columns are scanned one after another, so the door at (3, 2) is met before the room at (4,
    // 1). Scanned row by row, the right room would get 2 and the door 3.
    EXPECT_EQ(s.hg.gridFloods->get(3, 2, 0), 2);
    EXPECT_EQ(s.hg.gridFloods->get(4, 1, 0), 3);
    // Just the Empty floods are listed; the wall and the door have labels too but are not rooms.
    EXPECT_EQ(s.hg.insideRoomFloods, (std::vector<int>{1, 3}));
    for (const auto& g : empties) s.hg.registerRoom(brushFor(g));
    EXPECT_EQ(s.hg.hRooms.size(), 2u);
}

// Floor 0's room is 3 x 2 with stairs on two of its cells. Replaced by Empty, they join its flood,
// so the log reports 6 cells and not 4. The wall is flood 0 and the room 1, so floor 1 starts at
// 2.
TEST(Decomposition, StairsAreReplacedByTheRoomAroundThemAndCutAgainInTheirOwnPass) {
    HouseScene s(paint({{
                            "#####",
                            "#.SS#",
                            "#...#",
                            "#####",
                        },
                        {
                            "#####",
                            "#...#",
                            "#...#",
                            "#####",
                        }}));
    host::LogCapture log;
    std::vector<NodeGroup> groups = s.hg.decomposeGrid();
    ASSERT_TRUE(s.hg.gridWithStairsReplaced);
    EXPECT_EQ(s.hg.gridWithStairsReplaced->get(2, 1, 0), GridCellType::Empty);
    EXPECT_EQ(s.hg.grid->get(2, 1, 0), GridCellType::StairsUp);  // the painted grid is back
    std::vector<NodeGroup> stairs;
    for (const auto& g : groups)
        if (g.kind == GridCellType::StairsUp) stairs.push_back(g);
    ASSERT_EQ(stairs.size(), 1u);
    EXPECT_EQ((std::array{stairs[0].x, stairs[0].y, stairs[0].w, stairs[0].h}), (std::array{2, 1, 2, 1}));
    // The stairs rectangle carries the flood of the room it stands in.
    EXPECT_EQ(stairs[0].flood, s.hg.gridFloods->get(1, 1, 0));
    // Floor 1 numbering continues after floor 0's last flood.
    EXPECT_EQ(s.hg.gridFloods->get(0, 0, 1), s.hg.gridFloods->get(1, 1, 0) + 1);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Flood 1 cells 6 type Empty"));
    EXPECT_EQ(log.count(host::LogLevel::Warning), 0u);
}

// The middle cell is the stairs, and its neighbours decide what replaces it. Walls alone fall back
// to Empty, a room wins over Outside, and Outside gives Outside when no room touches the stairs.
TEST(Decomposition, StairsNeighbourWarnings) {
    struct Case {
        std::vector<std::string> rows;
        GridCellType filled;
        const char* warning;
    } cases[] = {
        {{"###", "#S#", "###"},
         GridCellType::Empty,
         "WARNING: stairs at 1, 1 has no inside/outside neighbours."},
        {{"# #", "#S#", "#.#"},
         GridCellType::Empty,
         "WARNING: stairs at 1, 1 has both ROOM and OUTSIDE neighbours."},
        {{"# #", "#S#", "###"}, GridCellType::Outside, nullptr},
    };
    for (const Case& c : cases) {
        HouseScene s(paint({c.rows}));
        host::LogCapture log;
        s.hg.decomposeGrid();
        EXPECT_EQ(s.hg.gridWithStairsReplaced->get(1, 1, 0), c.filled);
        // A null warning means the case must log no warning at all.
        if (c.warning)
            EXPECT_TRUE(log.contains(host::LogLevel::Warning, c.warning)) << c.warning;
        else
            EXPECT_EQ(log.count(host::LogLevel::Warning), 0u);
    }
}

TEST(Decomposition, OneFloorWithoutStairsCoversEveryCellAndTheFootprint) {
    HouseScene s(paint({{"  ### ", " #..# ", " #### "}}));
    const HGridData painted = *s.hg.grid;
    std::vector<NodeGroup> groups = s.hg.decomposeGrid();
    EXPECT_EQ(s.hg.gridWithStairsReplaced->data, painted.data);
    int covered = 0, footprint = 0;
    for (const auto& g : groups) {
        EXPECT_NE(g.kind, GridCellType::StairsUp);
        (g.kind == GridCellType::SpecialNotOutside ? footprint : covered) += g.getArea();
    }
    // The first pass covers the full 6 x 3 grid, Outside included. The footprint leaves the
    // Outside cells out: 3 + 4 + 4 = 11.
    EXPECT_EQ(covered, 18);
    EXPECT_EQ(footprint, 11);
}

// The room splits into 3 x 1 at (1, 1) and 1 x 2 at (2, 2). The first rectangle does not touch the
// border itself and is still not registered, so the whole flood counts, not the single rectangle.
TEST(Decomposition, RoomsTouchingTheBorderAreNotRegistered) {
    HouseScene s(paint({{
        "#####",
        "#...#",
        "##.##",  // the room reaches the last row through (2, 3)
        "##.##",
    }}));
    for (const auto& g : s.hg.decomposeGrid())
        if (g.kind == GridCellType::Empty) s.hg.registerRoom(brushFor(g));
    EXPECT_TRUE(s.hg.hRooms.empty());
}

TEST(Decomposition, MatchesTheLiteralSweepsOnRandomGrids) {
    // A fixed seed, so a round that fails will fail again with the same grid on the next run.
    std::mt19937 rng(7);
    const GridCellType kinds[] = {GridCellType::Empty, GridCellType::Wall, GridCellType::Outside,
                                  GridCellType::Door, GridCellType::StairsUp};
    for (int round = 0; round < 40; ++round) {
        const int w = 1 + rng() % 9, h = 1 + rng() % 9, floors = 1 + rng() % 2;
        HGridData g(w, h, floors);
        // Few kinds so that large rectangles and ties are common.
        for (auto& c : g.data) c = kinds[rng() % (round % 2 ? 2 : 5)];
        HouseScene s(g);
        std::vector<NodeGroup> got = s.hg.decomposeGrid();

        // The literal passes, on the same stairs-replaced grid and floods.
        std::vector<NodeGroup> want;
        // The floods are borrowed from the scene under test, so this compares the rectangles and
        // their order; wrongly numbered floods would not show up here.
        LiteralDecomposer a{*s.hg.gridWithStairsReplaced, &*s.hg.gridFloods};
        a.pass(notForbidden, false, want);
        LiteralDecomposer b{g, &*s.hg.gridFloods};
        // Leaves just the painted stairs; all other cells are Forbidden from the start, so they
        // neither seed nor extend a rectangle.
        b.g.setEverythingExcept(GridCellType::Forbidden, GridCellType::StairsUp);
        b.pass(notForbidden, false, want);
        LiteralDecomposer c{g, &*s.hg.gridFloods};
        // Starts from the painted grid, so a stairs cell belongs to the footprint even where the
        // first pass saw it replaced by Outside. Walls, rooms and doors become one kind and can
        // merge into the same rectangle.
        c.g.setEverythingExcept(GridCellType::SpecialNotOutside, GridCellType::Outside);
        c.pass(footprint, false, want);
        ASSERT_EQ(got, want) << "round " << round;
        EXPECT_EQ(s.hg.grid->data, g.data);
    }
}

TEST(Floods, FourConnectedPerFloorAndEveryCellLabelled) {
    HouseScene s(paint({{".#.", "#.#", ".#."}}));
    s.hg.generateGridFloods();
    // Diagonal cells are not connected: nine cells, nine floods.
    std::vector<int> seen;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) seen.push_back(s.hg.gridFloods->get(x, y, 0));
    // Sorted because the labels must be 0 to 8 without gap or repeat, whichever cell has which.
    std::sort(seen.begin(), seen.end());
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    // The four corners and the centre are room cells. The corners lie on the border and are
    // counted all the same, so after generateGridFloods this list does not yet tell which floods
    // become rooms.
    EXPECT_EQ(s.hg.insideRoomFloods.size(), 5u);
}

}  // namespace

// With a context passed in, messages and stage times go to it and the host log stays empty.
// Without one, as in the tests above, the messages go to the host log.
TEST(Decomposition, LogsAndTimesThroughTheBuildContext) {
    HouseScene s(paint({{"# #", "#S#", "#.#"}}));
    host::LogCapture log;
    RecordingBuildContext ctx;
    s.hg.decomposeGrid(&ctx);
    EXPECT_TRUE(ctx.has(host::LogLevel::Warning, "WARNING: stairs at 1, 1 has both ROOM and OUTSIDE neighbours."));
    // The left and right columns are separate floods because no wall joins them in any row. The
    // left one is met first and has 3 cells.
    EXPECT_TRUE(ctx.has(host::LogLevel::Info, "Flood 0 cells 3 type Wall"));
    EXPECT_EQ(ctx.timedStages(), (std::vector<std::string>{"House decompose", "House floods"}));
    EXPECT_GT(ctx.accumulatedTime("House decompose"), ctx.accumulatedTime("House floods"));
    EXPECT_TRUE(log.lines().empty());
}
