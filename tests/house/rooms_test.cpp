/*
 * Follows a painted grid through the build of its rooms: cells are grouped into rectangles,
 * rectangles become brushes, and brushes of one flood become a room. BuiltHouse runs these stages
 * in the order they depend on each other. Its second stage then finds doors, windows and stairs,
 * gives the rooms their portals and picks out those that lead outside. Other tests cover markers
 * that give a flood its room type, the walls and corners of a single room, its furniture, and the
 * lookup of cells by position. Results can be traced by hand from the painted rows, where the
 * column is x and the row is y.
 */
#include <gtest/gtest.h>

#include "HouseFixtures.h"
#include "host/core/Log.h"
#include "host/render/DebugDraw.h"

using namespace house;
using namespace house_test;
using geom::dVec3;

namespace {

// Decomposes the grid and makes one box brush per rectangle into the house's room and hole
// lists, then registers the rooms, as the house build does before the BSP.
struct BuiltHouse : HouseScene {
    std::vector<NodeGroup> groups;
    explicit BuiltHouse(HGridData g) : HouseScene(std::move(g)) {}
    // Expects the markers to be in place already. Each room brush first looks for a marker of its
    // own, then markers spread along the flood, and only then are the brushes registered as rooms,
    // so that registration sees the final definitions. The last pass evens out brushes of one room
    // that still differ. Wall rectangles go into none of the lists.
    void build() {
        groups = hg.decomposeGrid();
        for (const NodeGroup& ng : groups) {
            geom::BrushPtr b = brushFor(ng);
            if (ng.kind == GridCellType::Empty) hg.rooms.push_back(b);
            if (ng.kind == GridCellType::Door) hg.doors.push_back(b);
            if (ng.kind == GridCellType::Window) hg.windows.push_back(b);
            if (ng.kind == GridCellType::StairsUp) hg.stairsUps.push_back(b);
        }
        for (auto& b : hg.rooms) hg.getRoomDef(*b);
        hg.propagateRoomDefsAlongFloods();
        for (auto& b : hg.rooms) hg.registerRoom(b);
        hg.makeSureThatHRoomsHasTheSameRoomDefs();
    }
    // The order matters: portals are made from the holes found first, and the outside ones are
    // picked from the finished portals. The rooms must already be registered by build().
    void holesAndPortals() {
        hg.floodFindDoorsAndWindows();
        hg.generatePortalsFromFoundHoles();
        hg.findOutsidePortals();
    }
    // Goes from the cell to its flood and from there to the room, so any cell of a room gives the
    // same index. A flood that is not a room, such as a wall, gives -1.
    int roomAt(int x, int y, int f = 0) const {
        HouseGridRoom* r = hg.findHouseGridRoomForFlood(hg.gridFloods->get(x, y, f));
        return r ? r->roomIndex : -1;
    }
    // The position is local to the house. The marker is only added to the list, so it affects the
    // rooms only if it is made before build().
    RoomDef& marker(RoomType t, host::Vector3 local) {
        host::SceneObject* o = world.createObject("RoomDef");
        o->transform().setParent(&obj->transform());
        o->transform().setLocalPosition(local);
        RoomDef& d = o->addComponent<RoomDef>();
        d.type = t;
        hg.roomDefs.emplace_back(&d);
        return d;
    }
};

// Checks that the winding lies in one plane of constant x and returns that x. An empty winding
// throws at the first access instead of passing unnoticed.
float allX(const HouseGridPortal& p) {
    float x = p.bsWindingAsArray.at(0).x;
    for (auto v : p.bsWindingAsArray) EXPECT_FLOAT_EQ(v.x, x);
    return x;
}

TEST(HolesAndPortals, DoorBetweenTwoRoomsGivesEachRoomItsOwnPortal) {
    BuiltHouse h(paint({{
        "#######",
        "#..#..#",
        "#..D..#",
        "#######",
    }}));
    h.build();
    h.holesAndPortals();
    ASSERT_EQ(h.hg.hRooms.size(), 2u);
    ASSERT_EQ(h.hg.doorInfos.size(), 1u);
    const HouseHoleInfo& door = h.hg.doorInfos[0];
    const int left = h.roomAt(1, 1), right = h.roomAt(4, 1);
    EXPECT_EQ(door.type, HoleType::Door);
    EXPECT_EQ(door.roomA, left);  // diagonal (-1, -1) comes before (+1, -1)
    EXPECT_EQ(door.roomB, right);
    // The door is at cell (3, 2), so its two lower diagonals are (2, 1) and (4, 1). The diagonals
    // at y = 3 fall into the wall row and find no room.
    EXPECT_EQ((std::array{door.roomAX, door.roomAY, door.roomBX, door.roomBY}), (std::array{2, 1, 4, 1}));
    EXPECT_EQ(door.getOtherRoom(left), right);
    EXPECT_EQ(door.getOtherRoom(right), left);
    EXPECT_EQ(h.hg.hRooms[left]->holes, std::vector<int>{0});
    EXPECT_EQ(h.hg.hRooms[right]->holes, std::vector<int>{0});
    ASSERT_EQ(h.hg.portals.size(), 2u);
    EXPECT_EQ(h.hg.hRooms[left]->portals, std::vector<int>{door.portalA});
    EXPECT_EQ(h.hg.hRooms[right]->portals, std::vector<int>{door.portalB});
    // Each room looks through the door's far face, whose plane points back at it.
    const HouseGridPortal& pa = h.hg.portals[door.portalA];
    const HouseGridPortal& pb = h.hg.portals[door.portalB];
    // Cells are 0.2 wide, so the door in column 3 spans x 0.6 to 0.8. The left room gets the face
    // at 0.8 and the right room the one at 0.6.
    EXPECT_NEAR(allX(pa), 0.8f, 1e-6);
    EXPECT_NEAR(allX(pb), 0.6f, 1e-6);
    EXPECT_NEAR(pa.bs->plane.normal.x, -1, 1e-9);
    EXPECT_NEAR(pb.bs->plane.normal.x, 1, 1e-9);
    EXPECT_EQ(pa.doorInfoIndex, 0);
    EXPECT_NEAR(pa.bb.mins.x, 0.8f, 1e-6);
    EXPECT_NEAR(pa.bb.maxs.y, 2.8f, 1e-5);
    // Both sides of the door have a room, so neither portal leads outside.
    EXPECT_TRUE(h.hg.outsidePortals.empty());
}

TEST(HolesAndPortals, WindowInAnOuterWallIsAnOutsidePortalFacingIn) {
    // The blank columns count as outside. They have to reach far enough to the right for the check
    // three cells beyond the window, at column 4 + 3 = 7.
    BuiltHouse h(paint({{
        "#####     ",
        "#...#     ",
        "#...W     ",
        "#####     ",
    }}));
    h.build();
    h.holesAndPortals();
    ASSERT_EQ(h.hg.doorInfos.size(), 1u);
    const HouseHoleInfo& win = h.hg.doorInfos[0];
    EXPECT_EQ(win.type, HoleType::Window);
    EXPECT_EQ(win.roomA, 0);
    // There is no room beyond the window, so the second side keeps -1 and gets no portal either.
    EXPECT_EQ(win.roomB, -1);
    EXPECT_EQ((std::array{win.roomAX, win.roomAY}), (std::array{3, 1}));
    EXPECT_EQ((std::array{win.roomBX, win.roomBY}), (std::array{-100000, -100000}));  // both below 4
    EXPECT_EQ(h.hg.outsidePortals, std::vector<int>{0});
    EXPECT_EQ(win.portalB, -1);
    // +X first (3 is not below -100000), then flipped: three cells along +X is Outside.
    const HouseGridPortal& p = h.hg.portals[win.portalA];
    // The window is in column 4, so its far face is at 5 * 0.2 = 1.0.
    EXPECT_NEAR(allX(p), 1.0f, 1e-6);
    EXPECT_NEAR(p.bs->plane.normal.x, -1, 1e-9);
}

TEST(HolesAndPortals, OpeningTouchingFourRoomsJoinsTheFirstTwoInScanOrder) {
    // A hole has places for two rooms only, so the order in which the diagonals are tried decides
    // which of the four are joined.
    BuiltHouse h(paint({{
        "#######",
        "#..#..#",
        "###D###",
        "#..#..#",
        "#######",
    }}));
    h.build();
    h.holesAndPortals();
    ASSERT_EQ(h.hg.hRooms.size(), 4u);
    const HouseHoleInfo& door = h.hg.doorInfos[0];
    EXPECT_EQ(door.roomA, h.roomAt(2, 3));  // (-1, +1) first
    EXPECT_EQ(door.roomB, h.roomAt(2, 1));  // then (-1, -1)
    // The two rooms on the +x side are left out altogether: they do not list the door among their
    // holes.
    EXPECT_TRUE(h.hg.hRooms[h.roomAt(4, 1)]->holes.empty());
    EXPECT_TRUE(h.hg.hRooms[h.roomAt(4, 3)]->holes.empty());
    // Long axis X (1 wide, 1 deep: Z wins ties), rooms compared on x: both at x = 2.
    EXPECT_EQ(h.hg.portals.size(), 2u);
}

TEST(HolesAndPortals, StairsJoinTheRoomBelowToTheRoomAboveThroughTheirTopFace) {
    BuiltHouse h(paint({{
                            "######",
                            "#.SS.#",
                            "#....#",
                            "######",
                        },
                        {
                            "######",
                            "#....#",
                            "#....#",
                            "######",
                        }}));
    h.build();
    ASSERT_EQ(h.hg.stairsUps.size(), 1u);
    // build() does not link the stairs to a room, so the test does it before the holes are
    // searched. The lower room found there must be the one linked here.
    EXPECT_TRUE(h.hg.tryToLinkRoomAt(*h.hg.stairsUps[0], 1, 1));
    EXPECT_EQ(h.hg.stairsUps[0]->roomIndex, h.roomAt(1, 1));
    EXPECT_FALSE(h.hg.tryToLinkRoomAt(*h.hg.stairsUps[0], 0, 0));  // a wall
    h.holesAndPortals();
    ASSERT_EQ(h.hg.doorInfos.size(), 1u);
    const HouseHoleInfo& st = h.hg.doorInfos[0];
    EXPECT_EQ(st.type, HoleType::Stairs);
    EXPECT_EQ(st.roomA, h.roomAt(1, 1, 0));
    EXPECT_EQ(st.roomB, h.roomAt(1, 1, 1));
    // The position is the first stairs cell, (2, 1), and the same cell one storey up belongs to
    // the upper room.
    EXPECT_EQ((std::array{st.roomAX, st.roomAY, st.roomAFloor, st.roomBFloor}), (std::array{2, 1, 0, 1}));
    const HouseGridPortal& below = h.hg.portals[st.portalA];
    const HouseGridPortal& above = h.hg.portals[st.portalB];
    // As with doors, each plane points back at the room that looks through it: down for the lower
    // room and up for the upper one.
    EXPECT_NEAR(below.bs->plane.normal.y, -1, 1e-9);
    EXPECT_NEAR(above.bs->plane.normal.y, 1, 1e-9);
    ASSERT_EQ(below.bsWindingAsArray.size(), above.bsWindingAsArray.size());
    const size_t n = below.bsWindingAsArray.size();
    for (size_t i = 0; i < n; ++i) {
        EXPECT_FLOAT_EQ(below.bsWindingAsArray[i].y, 2.8f);
        // Both portals use the same face at the top of the stairs. Because they face opposite
        // ways, one lists the points in reverse, so point i matches point n - 1 - i.
        EXPECT_EQ(below.bsWindingAsArray[i], above.bsWindingAsArray[n - 1 - i]);
    }
}

TEST(RoomMarkers, MarkerInOneRectangleReachesTheWholeFloodAndGivesTheRoomIndex) {
    BuiltHouse h(paint({{
        "########",
        "#....#.#",
        "#....#.#",
        "#..###.#",
        "#..#...#",
        "########",
    }}));
    // In the lower arm of the L room (cells x 1..2, y 3..4): the second rectangle found.
    RoomDef& kitchen = h.marker(RoomType::Kitchen, {0.25f, 0, 0.75f});
    host::LogCapture log;
    h.build();
    ASSERT_EQ(h.hg.hRooms.size(), 2u);
    const HouseGridRoom& l = *h.hg.hRooms[h.roomAt(1, 1)];
    // The L is split into the wide part, x 1 to 4 and y 1 to 2, and the lower arm.
    ASSERT_EQ(l.brushes.size(), 2u);
    EXPECT_EQ(l.roomDefs.size(), 1u);
    EXPECT_EQ(l.getFirstRoomDef(), &kitchen);
    EXPECT_EQ(l.getFirstRoomType(), RoomType::Kitchen);
    for (const auto& b : l.brushes) {
        EXPECT_EQ(b->roomDef, &kitchen);
        EXPECT_EQ(b->roomIndex, l.roomIndex);
    }
    // The marker lies in the second rectangle, so brush 0 can only have got its definition through
    // the shared flood.
    EXPECT_TRUE(
        log.contains(host::LogLevel::Info,
                     "RoomDef flood " + std::to_string(l.brushes[0]->floodIndex) + " propagated to brush 0"));
    // The other room has no marker: its brushes keep room index -1.
    const HouseGridRoom& other = *h.hg.hRooms[h.roomAt(6, 1)];
    EXPECT_EQ(other.getFirstRoomType(), RoomType::Default);
    for (const auto& b : other.brushes) EXPECT_EQ(b->roomIndex, -1);
    EXPECT_EQ(h.hg.findRDforFlood(l.brushes[0]->floodIndex), &kitchen);
    // Bounds include their limits.
    EXPECT_EQ(h.hg.findRoomDefForBounds(geom::dBounds(dVec3(0.25, 0, 0.75), dVec3(1, 1, 1))), &kitchen);
    // The lower limit is now 0.26, just past the marker at 0.25.
    EXPECT_EQ(h.hg.findRoomDefForBounds(geom::dBounds(dVec3(0.26, 0, 0.75), dVec3(1, 1, 1))), nullptr);
}

TEST(RoomMarkers, BrushWithoutMarkerInAMarkedRoomIsFixedWithAWarning) {
    BuiltHouse h(paint({{"#####", "#...#", "#####"}}));
    h.build();
    // Added after build(), so the normal spreading has not seen it. The test can then give the
    // definition to one brush only and leave the other without.
    RoomDef& d = h.marker(RoomType::Bathroom, {0, 0, 0});
    auto extra = brushFor(group(GridCellType::Empty, 1, 1, 1, 1));
    // Brush and node group each hold a flood index, and both are set so that the extra brush is
    // registered into the same room.
    extra->floodIndex = house::nodeGroupOf(*extra)->flood = h.hg.rooms[0]->floodIndex;
    h.hg.rooms[0]->roomDef = &d;
    // build() has already registered the first brush, so the room list is started afresh to hold
    // just these two.
    h.hg.hRooms.clear();
    h.hg.registerRoom(h.hg.rooms[0]);
    h.hg.registerRoom(extra);
    host::LogCapture log;
    h.hg.makeSureThatHRoomsHasTheSameRoomDefs();
    EXPECT_EQ(extra->roomDef, &d);
    EXPECT_EQ(extra->roomIndex, 0);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning,
                             "WARNING - extra fix fixed missing roomdef of one of hr brushes"));
}

TEST(RoomSurfaces, WallsFloorCeilingAndCorners) {
    HouseGridRoom room;
    auto box = geom::Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(2, 2.8, 1));
    room.brushes.push_back(box);
    // The room works on the same side objects as the brush, not on copies of them.
    room.geometry = box->sides;
    host::LogCapture log;
    room.detectWallsFloorAndCeiling();
    EXPECT_EQ(room.gWalls.size(), 4u);
    EXPECT_EQ(room.gFloor.size(), 1u);
    EXPECT_EQ(room.gCeiling.size(), 1u);
    ASSERT_EQ(room.corners.size(), 4u);  // found again from the brush's walls: merged
    for (const auto& c : room.corners) EXPECT_EQ(c.y, 0);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Room 0 Found 4 corners!"));
    EXPECT_EQ(log.count(host::LogLevel::Info), 5u);

    // The distance is measured in the plane: 0.2 squared twice is 0.08, below 0.1, so the point
    // merges with the corner at (0, 0) despite its height of 5.
    room.registerCorner(dVec3(0.2, 5, 0.2));  // within sqrt(0.1) of (0, 0)
    EXPECT_EQ(room.corners.size(), 4u);
    // The nearest corners are 1.25 away in squared distance, so this one is new.
    room.registerCorner(dVec3(1, 0, 0.5));
    EXPECT_EQ(room.corners.size(), 5u);

    // Two corners are connected when one wall runs between them. The pairs along z = 0 and x = 2
    // are; the diagonal of the box is not.
    EXPECT_TRUE(room.isConnectedByStraightWall(dVec3(0, 0, 0), dVec3(2, 0, 0)));
    EXPECT_TRUE(room.isConnectedByStraightWall(dVec3(2, 0, 1), dVec3(2, 0, 0)));
    EXPECT_FALSE(room.isConnectedByStraightWall(dVec3(0, 0, 0), dVec3(2, 0, 1)));

    auto m = geom::makeNamedMaterial("tiles");
    room.setWallSidesMaterial(m);
    for (const auto& s : room.gWalls) EXPECT_EQ(s->material, m);
    // Starts from empty bounds, so the result comes from the winding points alone.
    geom::dBounds bb = geom::dBounds::empty();
    room.addBrushWindingPointsToBounds(bb);
    EXPECT_EQ(bb.maxs.x, 2);

    room.registerHole(3);
    // Registering the same hole twice must leave a single entry.
    room.registerHole(3);
    EXPECT_EQ(room.holes, std::vector<int>{3});
}

TEST(RoomSurfaces, SideWithoutWindingIsReported) {
    HouseGridRoom room;
    auto box = geom::Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    auto walls = box->getWallSides();
    // Only one wall loses its winding. It is reported and skipped, and the others still supply
    // corners.
    walls[1]->winding.reset();
    host::LogCapture log;
    room.detectCornersForList(walls);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "detectCornersForList: Side 1 has null winding."));
    EXPECT_FALSE(room.corners.empty());
}

TEST(RoomFurniture, TaggedWithTheRoomAndShownOrHiddenTogether) {
    host::World world;
    HouseGridRoom room;
    // Set before the chair is added, because the tag on the furniture takes over the room's index.
    room.roomIndex = 4;
    host::SceneObject* chair = world.createObject("chair");
    room.addToFurnitureList(*chair);
    ASSERT_NE(chair->getComponent<FurnitureRoomIndex>(), nullptr);
    EXPECT_EQ(chair->getComponent<FurnitureRoomIndex>()->hRoomIndex, 4);
    room.setFurnitureVisibility(false);
    EXPECT_FALSE(chair->activeSelf());
    // The room's list still has an entry for the chair, so the next call has to notice that the
    // object is gone.
    world.destroyNow(chair);
    room.setFurnitureVisibility(true);  // a destroyed piece is skipped
}

TEST(GridSampling, CellsRoundHalfToEvenAndStoreysStartBelowTheFloor) {
    HouseScene s(paint({{"#.#.", "...."}, {"####", "####"}}));
    s.hg.step = 0.25f;  // exact in binary, so the halves are exact
    struct Case {
        // Positions outside the grid must give Forbidden: -0.2 / 0.25 rounds to cell -1, and 1e30
        // is far too large for an integer index. In height the storey changes between 2.94 and
        // 2.96, since (2.96 + 0.25) / 3.2 just exceeds 1.
        dVec3 pos;
        GridCellType want;
    } cases[] = {
        {dVec3(0.125, 0, 0), GridCellType::Wall},  // 0.5 cells rounds to 0
        {dVec3(0.375, 0, 0), GridCellType::Wall},  // 1.5 rounds to 2
        {dVec3(0.625, 0, 0), GridCellType::Wall},  // 2.5 rounds to 2
        {dVec3(0.25, 0, 0), GridCellType::Empty},     {dVec3(0.8, 0, 0), GridCellType::Empty},
        {dVec3(0, 2.94, 0), GridCellType::Wall},     // (2.94 + 0.25) / 3.2 rounds down to 0
        {dVec3(0.25, 2.96, 0), GridCellType::Wall},  // storey 1
        {dVec3(-0.2, 0, 0), GridCellType::Forbidden}, {dVec3(1e30, 0, 0), GridCellType::Forbidden},
    };
    for (const Case& c : cases) EXPECT_EQ(s.hg.sampleGridType(c.pos), c.want) << c.pos.ToString();
    // Flood indices can be read only after this call.
    s.hg.generateGridFloods();
    // The grid is four cells wide and two deep, so x = 4 here and y = 2 below are each one past
    // the end.
    EXPECT_EQ(s.hg.getCellTypeSafe(4, 0, 0), GridCellType::Forbidden);
    EXPECT_EQ(s.hg.getFloodIndexSafe(0, 2, 0), -1);
    // Walls get a flood index too: this cell is a wall and holds index 0.
    EXPECT_EQ(s.hg.getFloodIndexSafe(0, 0, 0), 0);
}

}  // namespace

TEST(HolesAndPortals, EachPortalSideIsOutlinedInItsRoomsColour) {
    BuiltHouse h(paint({{
        "#######",
        "#..#..#",
        "#..D..#",
        "#######",
    }}));
    h.build();
    // The recorder is shared, so lines from before this point are dropped to make the count below
    // exact.
    host::DebugDraw::clear();
    h.holesAndPortals();
    const int left = h.roomAt(1, 1), right = h.roomAt(4, 1);
    auto ls = host::DebugDraw::lines();
    ASSERT_EQ(ls.size(), 8u);  // one quad per room, rooms in order
    const int first = std::min(left, right), second = std::max(left, right);
    // Colours are taken by room index and repeat after four.
    EXPECT_EQ(ls[0].color, HouseGrid::g_colors[first % 4]);
    EXPECT_EQ(ls[7].color, HouseGrid::g_colors[second % 4]);
    EXPECT_NE(ls[0].color, ls[7].color);
    const HouseGridPortal& pa = h.hg.portals[h.hg.doorInfos[0].portalA];
    EXPECT_EQ(ls[first == left ? 0 : 4].start, pa.bsWindingAsArray[0]);
    host::DebugDraw::clear();
}
