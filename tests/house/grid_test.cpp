/*
 * Checks the cell grid behind a house, the editing operations on it and its text dump. Cells are
 * addressed by x, y and floor; reads outside the grid give a fixed answer and writes there are
 * dropped, so edits need no bounds checks of their own. Edits that add cells on the low sides also
 * move the scene object, which keeps the existing cells where they were in the world. The editing
 * tests share a fixture with the default grid, while the dump tests compare complete strings, so a
 * change of format shows at once.
 */
#include <gtest/gtest.h>

#include "HouseFixtures.h"
#include "host/core/Log.h"
#include "host/ui/Clipboard.h"

using namespace house;
using namespace house_test;

namespace {

TEST(GridData, ReadsOutsideTheGridAnswerForbiddenOrMinusOne) {
    HGridData g(3, 2, 2);
    HGridIntegers n(3, 2, 2);
    const int outside[][3] = {{-1, 0, 0}, {3, 0, 0}, {0, -1, 0}, {0, 2, 0}, {0, 0, 2}, {0, 0, -1}};
    for (auto& c : outside) {
        EXPECT_EQ(g.get(c[0], c[1], c[2]), GridCellType::Forbidden);
        EXPECT_EQ(n.get(c[0], c[1], c[2]), -1);
    }
    EXPECT_EQ(g.get(2, 1, 1), GridCellType::Outside);
    EXPECT_EQ(n.get(2, 1, 1), 0);
    EXPECT_EQ(HGridIntegers().get(0, 0, 0), -1);  // no data
    g.set(5, 5, 0, GridCellType::Wall);           // out-of-grid writes change nothing
    EXPECT_EQ(g.countFloor(GridCellType::Wall, 0), 0);
    // An index other than 0 or 1 gives the number of floors, so 7 answers the same as 2.
    EXPECT_EQ((std::array{g.GetLength(0), g.GetLength(1), g.GetLength(2), g.GetLength(7)}),
              (std::array{3, 2, 2, 2}));
}

TEST(GridData, StoredZeroFloorsReadAsOneAndAreRepaired) {
    HGridData g(2, 2, 1);
    g.set(1, 1, 0, GridCellType::Wall);
    g.floors = 0;
    // The read has to come first: it is what sets the stored floor count back to 1.
    EXPECT_EQ(g.get(1, 1, 0), GridCellType::Wall);
    EXPECT_EQ(g.floors, 1);
    HGridData z(2, 2, 0);  // made with no floors: still one readable floor
    EXPECT_EQ(z.get(1, 1, 0), GridCellType::Outside);
    EXPECT_EQ(z.floors, 1);
}

TEST(GridData, ConnectedToOutsideIgnoresCellsBeyondTheEdge) {
    // The cell in the middle touches the open cell in the last row. Painting that cell as a wall,
    // as in the second grid, cuts the connection.
    HGridData g = paint({{"###", "#.#", "# #"}});
    EXPECT_TRUE(g.isConnectedToOutside(group(GridCellType::Empty, 1, 1, 1, 1)));
    EXPECT_FALSE(
        g.isConnectedToOutside(group(GridCellType::Wall, 0, 0, 3, 1)));  // the ring above is off-grid
    HGridData walled = paint({{"###", "#.#", "###"}});
    EXPECT_FALSE(walled.isConnectedToOutside(group(GridCellType::Empty, 1, 1, 1, 1)));
}

TEST(GridData, OnAnyBorderFindsAValueInTheLastColumnOfTheSecondFloor) {
    HGridIntegers n(4, 4, 2);
    n.set(1, 1, 0, 7);
    EXPECT_FALSE(n.isOnAnyBorder(7));
    // x = 3 is the last of four columns, and the value is on floor 1, so a search of floor 0 alone
    // would miss it.
    n.set(3, 2, 1, 9);
    EXPECT_TRUE(n.isOnAnyBorder(9));
    n.replaceValue(9, 11);
    EXPECT_FALSE(n.isOnAnyBorder(9));
    EXPECT_TRUE(n.isOnAnyBorder(11));
}

TEST(GridData, BulkEdits) {
    HGridData g = paint({{"#.", " S"}, {"..", "##"}});
    g.replace(GridCellType::Empty, GridCellType::Door);
    EXPECT_EQ(g.countFloor(GridCellType::Door, 1), 2);
    // The second argument is the type that is kept. On floor 0 only the stairs cell at (1, 1)
    // survives, and the other 3 of its 4 cells become Forbidden.
    g.setEverythingExcept(GridCellType::Forbidden, GridCellType::StairsUp);
    EXPECT_EQ(g.countFloor(GridCellType::Forbidden, 0), 3);
    EXPECT_EQ(g.get(1, 1, 0), GridCellType::StairsUp);
    g.fill(group(GridCellType::Wall, 0, 0, 2, 1, 1), GridCellType::Window);
    EXPECT_EQ(g.countFloor(GridCellType::Window, 1), 2);
}

// Allocates the default grid before each test, since the edits below work on hg.grid directly.
struct Editing : ::testing::Test {
    HouseScene s;
    HouseGrid& hg = s.hg;
    Editing() { hg.allocGridIfNeeded(); }
};

TEST_F(Editing, DefaultGridIsAWalledTenByTen) {
    EXPECT_EQ(hg.grid->w, 10);
    // The ring of a 10 x 10 square is 4 x 10 - 4 = 36 cells and the inside 8 x 8 = 64.
    EXPECT_EQ(hg.grid->countFloor(GridCellType::Wall, 0), 36);
    EXPECT_EQ(hg.grid->countFloor(GridCellType::Empty, 0), 64);
}

TEST_F(Editing, ExtendLeftShiftsCellsAndMovesTheObject) {
    hg.grid->set(0, 3, 0, GridCellType::Door);
    // Five new columns of 0.2 m push the old cells 1 m to the right inside the house, so the
    // object moves 1 m to the left to compensate. Extending down does the same in z: 10 rows are 2
    // m, and the door's row goes from 3 to 13. Right and up add cells at the far end and shift
    // nothing.
    hg.extendLeft(5);
    EXPECT_EQ(hg.grid->w, 15);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(hg.grid->get(i, 3, 0), GridCellType::Outside);
    EXPECT_EQ(hg.grid->get(5, 3, 0), GridCellType::Door);
    EXPECT_NEAR(s.obj->transform().position().x, -1.0f, 1e-6);

    hg.extendDown(10);
    EXPECT_EQ(hg.grid->h, 20);
    EXPECT_EQ(hg.grid->get(5, 13, 0), GridCellType::Door);
    EXPECT_NEAR(s.obj->transform().position().z, -2.0f, 1e-6);
    hg.extendRight(5);
    hg.extendUp(5);
    EXPECT_EQ(hg.grid->w, 20);
    EXPECT_EQ(hg.grid->h, 25);
    EXPECT_EQ(hg.grid->get(5, 13, 0), GridCellType::Door);
}

TEST_F(Editing, ShrinkRightKeepsAtLeastOneColumn) {
    hg.grid = paint({{"#. S"}});
    // Taking 5 from a width of 4 stops at 1, and the column that remains is the first.
    hg.shrinkRight(5);
    EXPECT_EQ(hg.grid->w, 1);
    EXPECT_EQ(hg.grid->get(0, 0, 0), GridCellType::Wall);
}

TEST_F(Editing, FloorsAddCopyAndRemove) {
    hg.addNextFloor(true);
    EXPECT_EQ(hg.getTotalFloors(), 2);
    EXPECT_EQ(hg.currentFloor, 1);
    EXPECT_EQ(hg.grid->countFloor(GridCellType::Wall, 1), 36);
    hg.addNextFloor(false);
    EXPECT_EQ(hg.grid->countFloor(GridCellType::Outside, 2), 100);
    hg.removeLastFloor();
    hg.removeLastFloor();
    EXPECT_EQ(hg.getTotalFloors(), 1);
    host::LogCapture log;
    const auto before = hg.grid->data;
    hg.removeLastFloor();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Can't remove, house has only one floor"));
    EXPECT_EQ(hg.grid->data, before);
}

TEST_F(Editing, TogglePaintsFlipsAndIgnoresCellsOffTheGrid) {
    hg.toggle(1, 1, GridCellType::Forbidden);  // not paintable: flips instead
    EXPECT_EQ(hg.grid->get(1, 1, 0), GridCellType::Wall);
    hg.toggle(1, 1, GridCellType::SpecialNotOutside);
    EXPECT_EQ(hg.grid->get(1, 1, 0), GridCellType::Empty);
    hg.toggle(2, 2, GridCellType::Window);
    EXPECT_EQ(hg.grid->get(2, 2, 0), GridCellType::Window);
    hg.toggle(0, 0);
    EXPECT_EQ(hg.grid->get(0, 0, 0), GridCellType::Empty);

    const auto before = hg.grid->data;
    // Cell 10 is just past the last column of ten; both calls must leave the data as it was.
    hg.toggle(10, 3, GridCellType::Door);
    hg.toggle(-1, 3);
    EXPECT_EQ(hg.grid->data, before);
    // A current floor past the top (the top floor was removed) paints the top floor.
    hg.addNextFloor(false);
    hg.removeLastFloor();
    EXPECT_EQ(hg.currentFloor, 1);
    hg.toggle(4, 4, GridCellType::Door);
    EXPECT_EQ(hg.grid->get(4, 4, 0), GridCellType::Door);
    hg.viewFloor(7);
    EXPECT_EQ(hg.currentFloor, 0);
}

TEST_F(Editing, ButtonsRunOnceAndLogTheirName) {
    hg.bExtend_Rightx10 = true;
    hg.bAddNextFloor_CopyLast = true;
    host::LogCapture log;
    // The flags act as buttons: validate runs the action for each one that is set and clears it,
    // so the second call finds nothing to do and the width stays 20.
    hg.validate();
    EXPECT_FALSE(hg.bExtend_Rightx10);
    EXPECT_EQ(hg.grid->w, 20);
    EXPECT_EQ(hg.getTotalFloors(), 2);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Extend_Rightx10"));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "AddNextFloor_CopyLast"));
    hg.validate();
    EXPECT_EQ(hg.grid->w, 20);
    hg.bResetAll = true;
    hg.validate();
    EXPECT_EQ(hg.grid->w, 10);
    // A width of zero counts as a broken grid and is replaced by an empty one of 20 x 20 = 400
    // Outside cells, not by the walled default that the reset gives.
    hg.grid->w = 0;
    hg.validate();
    EXPECT_EQ(hg.grid->w, 20);
    EXPECT_EQ(hg.grid->countFloor(GridCellType::Outside, 0), 400);
}

TEST_F(Editing, ClearBuildRemovesGeneratedChildrenOnly) {
    host::SceneObject* marker = s.world.createObject("marker");
    marker->addComponent<RoomDef>();
    marker->transform().setParent(&s.obj->transform());
    host::SceneObject* mesh = s.world.createObject("lod0");
    mesh->transform().setParent(&s.obj->transform());
    EXPECT_TRUE(hg.isInstantiated());
    // Put in by hand, so that the test also sees the room list emptied. The marker survives
    // because it carries a RoomDef, while the plain child counts as generated.
    hg.hRooms.push_back(std::make_shared<HouseGridRoom>());
    hg.clearBuild();
    EXPECT_FALSE(hg.isInstantiated());
    EXPECT_EQ(s.obj->transform().childCount(), 1);
    EXPECT_TRUE(hg.hRooms.empty());
}

TEST(TextDump, SmallGridByteForByte) {
    HouseScene s;
    HGridData g(2, 3, 1);
    const GridCellType rows[2][3] = {{GridCellType::Wall, GridCellType::Wall, GridCellType::Wall},
                                     {GridCellType::Wall, GridCellType::Empty, GridCellType::Wall}};
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 3; ++j) g.set(i, j, 0, rows[i][j]);
    s.hg.grid = g;
    HouseGrid::HouseGridWriteText w;
    s.hg.writeToStream(w);
    // Each data line holds one x with its cells along y, so a 2 x 3 grid prints two lines of three
    // numbers. The text ends without a line break.
    EXPECT_EQ(w.s,
              "// levels\n1\n// sizeX\n2\n// sizeY\n3\n// data\n// floor 0\n2 2 2\n2 0 2\n// rooms\n// "
              "roomCount\n0");
}

TEST(TextDump, TwoFloorsAndRoomMarkersThroughTheClipboard) {
    HouseScene s(paint({{"#."}, {"S#"}}));
    s.obj->transform().setPosition({10, 0, 0});
    host::SceneObject* m = s.world.createObject("room");
    m->addComponent<RoomDef>().type = RoomType::Kitchen;
    m->transform().setParent(&s.obj->transform());
    m->transform().setLocalPosition({0.5f, 1.25f, -2});
    host::SceneObject* off = s.world.createObject("inactive room");
    off->addComponent<RoomDef>();
    off->transform().setParent(&s.obj->transform());
    off->setActive(false);
    // The room line holds the type and then the world position, x being 10 + 0.5 = 10.5. The
    // inactive marker is left out of both the list and the count.
    s.hg.copyToClipboard();
    EXPECT_EQ(host::Clipboard::text(),
              "// levels\n2\n// sizeX\n2\n// sizeY\n1\n// data\n// floor 0\n2\n0\n// floor 1\n6\n2\n"
              "// rooms\n// roomCount\n1\n// room 0\n7 10.5 1.25 -2");
}

}  // namespace
