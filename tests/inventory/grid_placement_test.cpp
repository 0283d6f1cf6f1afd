/*
 * Checks where items land in a grid, how stacks fill, and how the links between item, tile,
 * container and owner are kept. A tile is anchored at its bottom-right cell and spreads left and
 * up, so a place is given by that cell plus width and height. The search goes row by row from the
 * top-left and takes the first cell whose whole footprint is inside and free. Bare tiles without
 * an item block cells for the geometry tests; real items from make() are used where stacks, owners
 * or destruction matter.
 */
#include <gtest/gtest.h>

#include "inventory/grid_fixture.h"

namespace {

using PlacementTest = GridWorld;

// {2, 0, 3, 1} covers columns 0 to 2 of row 0, since the footprint extends left and up from the
// named cell.
struct Box {
    int x, y, w, h;  // the bottom-right cell and the footprint
};

TEST_F(PlacementTest, CellsAreNumberedRowByRowFromTheTopLeft) {
    UIGridInventory& g = makeGrid(3, 2);
    // Six is 3 x 2: the weapon slot's cell is not part of this list.
    ASSERT_EQ(g.slots.size(), 6u);
    // Index 4 is row 1, column 1, because 4 = 1 * 3 + 1.
    EXPECT_EQ(g.slots[4]->gridX, 1);
    EXPECT_EQ(g.slots[4]->gridY, 1);
    EXPECT_EQ(g.slots[4]->myInv.get(), &g);
    EXPECT_TRUE(g.weaponSlotCell()->isWeaponSlot);
    EXPECT_EQ(g.findSlotByGridPos(2, 1), g.slots[5].get());
    EXPECT_EQ(g.findSlotByGridPos(3, 0), nullptr);
}

TEST_F(PlacementTest, RoomTestAndFirstFreePlaceOnSmallGrids) {
    struct Row {
        const char* name;
        int gw, gh;
        std::vector<Box> taken;
        int w, h;
        bool found;
        int x, y;
    };
    // In the bottom-right row, the 3x2 tile fills rows 0 and 1 and the 1x1 tile takes (0, 2),
    // leaving columns 1 and 2 of the last row, so a 2x1 item anchors at (2, 2). In the narrow gap
    // row, cells 1 and 3 are free but not adjacent, so a 2x1 item finds no place.
    const std::vector<Row> rows = {
        {"2x3 on an empty 8x5 lands top-left", 8, 5, {}, 2, 3, true, 1, 2},
        {"1x1 on an empty grid", 3, 3, {}, 1, 1, true, 0, 0},
        {"taken first cell pushes right", 3, 3, {{0, 0, 1, 1}}, 1, 1, true, 1, 0},
        {"full top row: next row first", 3, 2, {{2, 0, 3, 1}}, 2, 1, true, 1, 1},
        {"fits only at the bottom-right edge", 3, 3, {{2, 1, 3, 2}, {0, 2, 1, 1}}, 2, 1, true, 2, 2},
        {"a gap too narrow is skipped", 4, 1, {{0, 0, 1, 1}, {2, 0, 1, 1}}, 2, 1, false, 0, 0},
        {"wider than the grid", 2, 2, {}, 3, 1, false, 0, 0},
        {"taller than the grid", 2, 2, {}, 1, 3, false, 0, 0},
        {"full grid", 2, 2, {{1, 1, 2, 2}}, 1, 1, false, 0, 0},
        {"exact fit of the whole grid", 3, 2, {}, 3, 2, true, 2, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Grids of earlier rows stay in the world, but each new one has its own cells, so rows do
        // not affect each other.
        UIGridInventory& g = makeGrid(r.gw, r.gh);
        for (Box b : r.taken) ASSERT_NE(g.addItem(b.x, b.y, b.w, b.h, nullptr), nullptr);
        // Starting at -1 shows that a failed search also writes its outputs, leaving 0, 0.
        int x = -1, y = -1;
        EXPECT_EQ(g.findSlotFor(x, y, r.w, r.h, nullptr), r.found);
        EXPECT_EQ(x, r.x);
        EXPECT_EQ(y, r.y);
    }
}

TEST_F(PlacementTest, FootprintsMayNotLeaveTheGridLeftOrUpAndTilesBlockTheirWholeFootprint) {
    UIGridInventory& g = makeGrid(8, 5);
    // A 2x1 tile anchored at column 0 would need column -1.
    EXPECT_FALSE(g.canPlaceAt(0, 0, 2, 1, nullptr));
    EXPECT_TRUE(g.canPlaceAt(1, 0, 2, 1, nullptr));
    // Three cells high and anchored at row 1, the tile would need row -1.
    EXPECT_FALSE(g.canPlaceAt(1, 1, 1, 3, nullptr));
    UIGridObject* t = g.addItem(3, 2, 2, 3, nullptr);  // covers columns 2-3, rows 0-2
    for (int x = 0; x < 8; ++x)
        for (int y = 0; y < 5; ++y) {
            bool covered = x >= 2 && x <= 3 && y <= 2;
            // Every covered cell leads to the tile, not just its anchor, and those same cells are
            // the gray ones.
            EXPECT_EQ(g.findObjectForslot(x, y, nullptr), covered ? t : nullptr) << x << "," << y;
            EXPECT_EQ(g.findSlotByGridPos(x, y)->color() == host::Color::gray(), covered) << x << "," << y;
        }
    // The footprint is columns 2 to 4, which meets the tile in columns 2 and 3. Passing the tile
    // as the last argument leaves it out of the test, so it can be moved to a place overlapping
    // its own.
    EXPECT_FALSE(g.canPlaceAt(4, 0, 3, 1, nullptr));
    EXPECT_TRUE(g.canPlaceAt(4, 0, 3, 1, t));  // a tile never blocks itself
    EXPECT_EQ(g.findObjectForslot(2, 0, t), nullptr);
}

TEST_F(PlacementTest, AddedItemsTakeTheFirstFreePlaceAndWeaponsNeverStack) {
    UIGridInventory& g = makeGrid(8, 5);
    ViewWeapon* m4 = make(ItemType::WP_M4A1, 30);
    ASSERT_TRUE(g.addItem(m4, false));
    UIGridObject* t = tileOf(m4);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(cellX(t), 1);
    EXPECT_EQ(cellY(t), 2);
    EXPECT_EQ(t->weapon.get(), m4);
    EXPECT_EQ(t->sceneObject().name(), "_for_pfb_WP_M4A1(Clone)");
    EXPECT_EQ(m4->owner.get(), &player->sceneObject());
    ViewWeapon* a = make(ItemType::WP_AK47, 30);
    ViewWeapon* b = make(ItemType::WP_AK47, 30);
    ASSERT_TRUE(g.addItem(a, false));
    ASSERT_TRUE(g.addItem(b, false));
    EXPECT_EQ(g.objects.size(), 3u);
    EXPECT_NE(tileOf(a), tileOf(b));
    // The 2x3 M4 fills columns 0 and 1, so the first 3x1 rifle covers columns 2 to 4 of the top
    // row and the second columns 5 to 7.
    EXPECT_EQ(cellX(tileOf(a)), 4);
    EXPECT_EQ(cellX(tileOf(b)), 7);
    host::LogCapture log;
    EXPECT_FALSE(g.addItem(nullptr, false));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "UIGridInventory::addItem: NULL item given!"));
}

TEST_F(PlacementTest, StacksFillToTheirLimitAndTheOverflowTakesANewTile) {
    UIGridInventory& g = makeGrid(3, 1);
    ViewWeapon* s1 = make(ItemType::Ammo_SMG, 60);
    ViewWeapon* s2 = make(ItemType::Ammo_SMG, 55);
    ASSERT_TRUE(g.addItem(s1, false));
    ASSERT_TRUE(g.addItem(s2, false));  // no room in the full stack: a tile of its own
    ASSERT_EQ(g.objects.size(), 2u);
    // Lowered after both adds, so the next item meets two partly filled stacks.
    s1->curClipSize = 50;
    ViewWeapon* more = make(ItemType::Ammo_SMG, 30);
    ASSERT_TRUE(g.addItem(more, false));
    EXPECT_EQ(s1->curClipSize, 60);
    EXPECT_EQ(s2->curClipSize, 60);
    // Of the 30 rounds, 10 fill the first stack and 5 the second; the remaining 15 take the third
    // and last cell.
    EXPECT_EQ(more->curClipSize, 15);
    EXPECT_EQ(tileOf(more)->weapon.get(), more);
    EXPECT_EQ(g.countAmmo(ItemType::Ammo_SMG), 135);

    // The grid is full now: the overflow stays in the item, the filled stacks stay filled.
    ViewWeapon* last = make(ItemType::Ammo_SMG, 50);
    EXPECT_FALSE(g.addItem(last, false));
    EXPECT_EQ(more->curClipSize, 60);
    // 45 rounds fill the stack of 15 and 5 stay behind. A false result therefore does not mean
    // that nothing changed: callers must keep the item with what is left in it.
    EXPECT_EQ(last->curClipSize, 5);
    EXPECT_EQ(g.countAmmo(ItemType::Ammo_SMG) + last->curClipSize, 185);  // nothing lost

    // A count that fits whole goes into the stack and the item that brought it is destroyed.
    UIGridInventory& g2 = makeGrid(2, 1);
    ViewWeapon* base = make(ItemType::Ammo_Pistol_9mm, 40);
    ViewWeapon* fits = make(ItemType::Ammo_Pistol_9mm, 20);
    host::Ref<ViewWeapon> fitsRef(fits);
    ASSERT_TRUE(g2.addItem(base, false));
    ASSERT_TRUE(g2.addItem(fits, false));
    EXPECT_EQ(base->curClipSize, 60);
    // 40 + 20 reaches the limit exactly, so no second tile is made.
    EXPECT_EQ(g2.objects.size(), 1u);
    EXPECT_TRUE(fits->sceneObject().isPendingDestroy());
    world.step();
    EXPECT_FALSE(fitsRef);
    EXPECT_EQ(g2.countAmmo(ItemType::Ammo_Pistol_9mm), 60);
}

TEST_F(PlacementTest, AnItemMovedFromAContainerLeavesItsListAndTile) {
    UIGridInventory& mine = makeGrid(4, 2);
    UIGridInventory& other = makeGrid(4, 2, false);
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    ViewWeapon* ammo = make(ItemType::Ammo_SMG, 10);
    MiniInventory& crate = makeContainer({colt, ammo});
    other.showItemsFrom(&crate);
    EXPECT_EQ(other.currentContainer.get(), &crate);
    ASSERT_EQ(other.objects.size(), 2u);
    // Kept before the move, since the item's link points to its new tile afterwards.
    UIGridObject* oldTile = tileOf(colt);
    host::LogCapture taken;
    ASSERT_TRUE(mine.addItem(colt, false));
    EXPECT_TRUE(taken.contains(host::LogLevel::Info, "Item taken out: pfb_WP_Colt(Clone)"));
    EXPECT_EQ(other.objects.size(), 1u);
    EXPECT_TRUE(oldTile->sceneObject().isPendingDestroy());
    // The move updates the shown grid and the container's own list alike; an entry left in the
    // crate would have the item in two places.
    ASSERT_EQ(crate.items.size(), 1u);
    EXPECT_EQ(crate.items[0].get(), ammo);
    EXPECT_EQ(colt->owner.get(), &player->sceneObject());
    EXPECT_EQ(tileOf(colt)->grid(), &mine);
    host::LogCapture log;
    world.step();  // the per-frame owner check finds every link right
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
}

TEST_F(PlacementTest, OwnerCheckReportsWrongLinksEveryFrameWithoutRepairing) {
    UIGridInventory& g = makeGrid(2, 2);
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    g.setCurWeapon(colt);
    // Breaks just the owner link; the item stays in the weapon slot, which is why the messages say
    // bWeapon True.
    colt->setOwner(nullptr);
    host::LogCapture log;
    // Two frames give two identical messages, so the check neither repairs the link nor remembers
    // that it has reported it.
    world.stepFrames(2);
    EXPECT_EQ(log.texts(host::LogLevel::Error),
              (std::vector<std::string>{"UIGRidInventory[player] missing owner link - bWeapon True",
                                        "UIGRidInventory[player] missing owner link - bWeapon True"}));
    EXPECT_EQ(colt->owner.get(), nullptr);
}

TEST_F(PlacementTest, DestroyingAnItemRemovesItsTile) {
    UIGridInventory& g = makeGrid(2, 2);
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    ASSERT_TRUE(g.addItem(colt, false));
    EXPECT_TRUE(colt->hasAwoken());
    EXPECT_EQ(colt->linkedUISlot.get(), g.objects[0].get());
    host::destroy(&colt->sceneObject());
    // destroy() takes effect during the step; the grid then drops the tile and frees its cell.
    world.step();
    EXPECT_TRUE(g.objects.empty());
    EXPECT_EQ(g.findSlotByGridPos(0, 0)->color(), host::Color::white());
    EXPECT_FALSE(g.hasItemOfType(ItemType::WP_Colt));
}

}  // namespace
