/*
 * Moves tiles between cells and the weapon slot, then counts, spends and destroys the items behind
 * them, checking grid, item and player along the way. Each test builds a grid in its own
 * GridWorld, fills it through addItem or setCurWeapon, and finds an item's tile with tileOf, which
 * follows the item's own link. Used-up items go in two stages: the grid stops counting them at
 * once, while references to them clear after world.step(). Some stacks are created full and
 * lowered afterwards, because addItem would merge them if the first had room.
 */
#include <gtest/gtest.h>

#include "inventory/grid_fixture.h"

namespace {

using MovesTest = GridWorld;

// Both items cover one cell, so the row-by-row search of addItem puts the colt at (0, 0) and the
// ammo at (1, 0).
TEST_F(MovesTest, DropOnAFreeCellMovesTheTileAndSendsItLast) {
    UIGridInventory& g = makeGrid(4, 2);
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    ViewWeapon* ammo = make(ItemType::Ammo_SMG, 10);
    ASSERT_TRUE(g.addItem(colt, false));
    ASSERT_TRUE(g.addItem(ammo, false));
    UIGridObject* t = tileOf(colt);
    EXPECT_EQ(g.placeItemOnGrid(g.findSlotByGridPos(3, 1), t), PlaceOnGridResult::Placed);
    EXPECT_EQ(cellX(t), 3);
    EXPECT_EQ(cellY(t), 1);
    // The colt was added first, so it is last now because placing a tile moves it to the end of
    // the list.
    EXPECT_EQ(g.objects.back().get(), t);
    // Cell colour follows occupancy: the cell left behind turns white again and the newly covered
    // one gray.
    EXPECT_EQ(g.findSlotByGridPos(0, 0)->color(), host::Color::white());
    EXPECT_EQ(g.findSlotByGridPos(3, 1)->color(), host::Color::gray());
    EXPECT_EQ(t->transform().parent(), &g.findSlotByGridPos(3, 1)->transform());
    EXPECT_TRUE(player->bAmmoGuiDirty);
    // Onto the other tile: different kinds never merge.
    EXPECT_EQ(g.placeItemOnGrid(g.findSlotByGridPos(1, 0), t), PlaceOnGridResult::Failed);
    // A refused drop leaves the tile on the cell it had before.
    EXPECT_EQ(cellX(t), 3);
}

// The stack limit here is 60. Unlike addItem, which tops up a stack and keeps the rest, a drop
// merges all or nothing.
TEST_F(MovesTest, DropOnAStackMergesOnlyWhenTheWholeCountFits) {
    UIGridInventory& g = makeGrid(4, 1);
    ViewWeapon* a = make(ItemType::Ammo_SMG, 60);
    ViewWeapon* b = make(ItemType::Ammo_SMG, 25);
    ASSERT_TRUE(g.addItem(a, false));
    ASSERT_TRUE(g.addItem(b, false));
    a->curClipSize = 40;
    // 40 + 25 = 65 is over 60, so no round moves. With b lowered to 20 the sum is exactly 60 and
    // the drop is accepted.
    EXPECT_EQ(g.placeItemOnGrid(g.findSlotByGridPos(0, 0), tileOf(b)), PlaceOnGridResult::Failed);
    EXPECT_EQ(a->curClipSize, 40);
    EXPECT_EQ(b->curClipSize, 25);
    b->curClipSize = 20;
    host::Ref<ViewWeapon> bRef(b);
    EXPECT_EQ(g.placeItemOnGrid(g.findSlotByGridPos(0, 0), tileOf(b)), PlaceOnGridResult::AddedToStack);
    EXPECT_EQ(a->curClipSize, 60);
    EXPECT_EQ(g.objects.size(), 1u);
    // Destruction is deferred: the merged item's tile is already off the list, but the reference
    // to the item clears after a step.
    world.step();
    EXPECT_FALSE(bRef);
    EXPECT_EQ(g.countAmmo(ItemType::Ammo_SMG), 60);
}

TEST_F(MovesTest, WeaponSlotArmsAndDisarmsThePlayer) {
    UIGridInventory& g = makeGrid(4, 2);
    ViewWeapon* rifle = make(ItemType::WP_AK47, 30);
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    // With the slot empty, setCurWeapon puts the rifle's tile straight into it.
    g.setCurWeapon(rifle);
    EXPECT_EQ(g.getWeapon(), rifle);
    EXPECT_TRUE(tileOf(rifle)->isInWeaponSlot());
    ASSERT_TRUE(g.addItem(colt, false));

    // Grid tile onto the occupied slot: the rifle goes into the grid column by column, the colt is held.
    host::LogCapture log;
    // The slot's tile has to find room in the grid first. The colt still holds (0, 0), so the 3x1
    // rifle is blocked at (2, 0) and lands at (2, 1). The row-by-row search of addItem would have
    // chosen (3, 0).
    ASSERT_TRUE(g.placeItemOnCurrentWeaponSlot(weaponSlotPoint(g), tileOf(colt)));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "[0] OnItemEquipped: weapon is pfb_WP_Colt(Clone)!"));
    EXPECT_EQ(g.getWeapon(), colt);
    EXPECT_EQ(player->targetActivateWeapon.get(), colt);
    EXPECT_FALSE(tileOf(rifle)->isInWeaponSlot());
    EXPECT_EQ(cellX(tileOf(rifle)), 2);  // the colt's old place still blocks the top row
    EXPECT_EQ(cellY(tileOf(rifle)), 1);

    // The slot's tile dragged onto a free cell leaves the player unarmed.
    EXPECT_EQ(g.placeItemOnGrid(g.findSlotByGridPos(0, 0), tileOf(colt)), PlaceOnGridResult::Placed);
    // The slot's weapon and the player's target weapon are cleared together; leaving either set
    // would keep a weapon in hand that lies in the grid.
    EXPECT_EQ(g.getWeapon(), nullptr);
    EXPECT_EQ(player->targetActivateWeapon.get(), nullptr);
}

TEST_F(MovesTest, OccupiedWeaponSlotWithNoRoomForItsTileMovesNothing) {
    UIGridInventory& g = makeGrid(3, 1);
    ViewWeapon* rifle = make(ItemType::WP_AK47, 30);  // 3x1
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    g.setCurWeapon(rifle);
    ASSERT_TRUE(g.addItem(colt, false));
    // The rifle needs all three cells and the colt's own cell counts as taken, so the swap is
    // refused before either tile moves.
    EXPECT_FALSE(g.placeItemOnCurrentWeaponSlot(weaponSlotPoint(g), tileOf(colt)));
    EXPECT_EQ(g.getWeapon(), rifle);
    EXPECT_EQ(cellX(tileOf(colt)), 0);
    EXPECT_EQ(g.objects.size(), 2u);
}

TEST_F(MovesTest, AddingToAnOccupiedWeaponSlotPutsTheItemInTheGrid) {
    UIGridInventory& g = makeGrid(4, 2);
    ViewWeapon* rifle = make(ItemType::WP_AK47, 30);
    ViewWeapon* colt = make(ItemType::WP_Colt, 7);
    g.setCurWeapon(rifle);
    g.setCurWeapon(colt);
    EXPECT_EQ(g.getWeapon(), rifle);
    ASSERT_NE(tileOf(colt), nullptr);
    EXPECT_FALSE(tileOf(colt)->isInWeaponSlot());
    // The slot's cell still holds one child, the rifle's tile, so the refused colt left nothing
    // behind there.
    EXPECT_EQ(g.weaponSlotCell()->transform().childCount(), 1);
    // A one-cell item at the slot's own coordinates stays in the slot: no second drop after adding.
    UIGridInventory& h = makeGrid(2, 2);
    ViewWeapon* colt2 = make(ItemType::WP_Colt, 7);
    h.setCurWeapon(colt2);
    EXPECT_EQ(h.getWeapon(), colt2);
    EXPECT_EQ(player->targetActivateWeapon.get(), nullptr);  // adding never equips
}

TEST_F(MovesTest, QueriesCountWeaponsAsOneAndStacksByTheirCount) {
    UIGridInventory& g = makeGrid(4, 2);
    ViewWeapon* c1 = make(ItemType::WP_Colt, 7);
    ASSERT_TRUE(g.addItem(c1, false));
    EXPECT_FALSE(g.hasItemOfType(ItemType::WP_Colt, 2));
    ASSERT_TRUE(g.addItem(make(ItemType::WP_Colt, 0), false));
    EXPECT_TRUE(g.hasItemOfType(ItemType::WP_Colt, 2));
    // Asking for zero still needs one item of the kind to be present, as the missing AK47 on the
    // next line shows.
    EXPECT_TRUE(g.hasItemOfType(ItemType::WP_Colt, 0));
    EXPECT_FALSE(g.hasItemOfType(ItemType::WP_AK47, 0));
    ViewWeapon* full = make(ItemType::Ammo_Pistol_9mm, 60);
    ASSERT_TRUE(g.addItem(full, false));
    ASSERT_TRUE(g.addItem(make(ItemType::Ammo_Pistol_9mm, 12), false));
    // Lowered after both adds so that the two stacks stay apart: 30 + 12 = 42.
    full->curClipSize = 30;
    EXPECT_EQ(g.countAmmo(ItemType::Ammo_Pistol_9mm), 42);
    EXPECT_EQ(g.countAmmo(ItemType::WP_Colt), 2);
    // This sum takes weapons by their clip, not as one each: 7 + 0 for the colts and 42 for the
    // ammo give 49. countAmmo gives 2 for the same colts.
    EXPECT_EQ(g.countItemOfType({ItemType::WP_Colt, ItemType::Ammo_Pistol_9mm}), 49);
    EXPECT_TRUE(g.hasAmmoOfType(ItemType::Ammo_Pistol_9mm));
    EXPECT_FALSE(g.hasAmmoOfType(ItemType::WP_Colt));
    EXPECT_TRUE(g.hasItemOfType({ItemType::Stone, ItemType::WP_Colt}));
    // A tile without an item is reported in the log and adds nothing to the count.
    UIGridObject* bare = g.addItem(3, 1, 1, 1, nullptr);
    bare->sceneObject().setName("bare");
    host::LogCapture log;
    EXPECT_EQ(g.countAmmo(ItemType::Ammo_Pistol_9mm), 42);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Grid object bare has NULL weapon ref"));
}

TEST_F(MovesTest, TakingAmmoEmptiesStacksInOrderAndDestroysWhatItEmptied) {
    UIGridInventory& g = makeGrid(4, 2);
    g.addItem(3, 1, 1, 1, nullptr);  // a tile without an item is passed over
    ViewWeapon* s12 = make(ItemType::Ammo_Pistol_9mm, 60);
    ViewWeapon* s30 = make(ItemType::Ammo_Pistol_9mm, 30);
    ASSERT_TRUE(g.addItem(s12, false));
    ASSERT_TRUE(g.addItem(s30, false));
    // Created with 60 so that the second stack could not merge into it, then lowered to 12.
    s12->curClipSize = 12;
    host::Ref<ViewWeapon> first(s12);
    // The first stack gives its 12 and is used up; the second gives the other 28 and keeps 2.
    EXPECT_EQ(g.takeAmmo(ItemType::Ammo_Pistol_9mm, 40), 40);
    EXPECT_EQ(s30->curClipSize, 2);
    EXPECT_EQ(g.objects.size(), 2u);  // the bare tile and the 2 left
    EXPECT_EQ(g.countAmmo(ItemType::Ammo_Pistol_9mm), 2);
    EXPECT_TRUE(first->sceneObject().isPendingDestroy());
    world.step();
    EXPECT_FALSE(first);
    // More than there is: what there is.
    EXPECT_EQ(g.takeAmmo(ItemType::Ammo_Pistol_9mm, 10), 2);
    EXPECT_FALSE(g.hasItemOfType(ItemType::Ammo_Pistol_9mm));
    EXPECT_EQ(g.takeAmmo(ItemType::Ammo_Pistol_9mm, 10), 0);
}

TEST_F(MovesTest, TakingAWeaponDestroysItAndItLeavesTheGridAtOnce) {
    UIGridInventory& g = makeGrid(4, 2);
    ViewWeapon* bat1 = make(ItemType::WP_BaseballBat_Simple, 1);
    ViewWeapon* bat2 = make(ItemType::WP_BaseballBat_Simple, 1);
    g.setCurWeapon(bat1);
    ASSERT_TRUE(g.addItem(bat2, false));
    // Set by hand because setCurWeapon leaves the player unarmed; without it the null check below
    // would prove nothing.
    player->targetActivateWeapon = bat1;
    // A weapon counts as one whatever its clip holds. The bat in the slot goes first, which must
    // also empty the slot and the player's hand.
    EXPECT_EQ(g.takeAmmo(ItemType::WP_BaseballBat_Simple, 1), 1);
    EXPECT_TRUE(bat1->sceneObject().isPendingDestroy());
    EXPECT_EQ(g.getWeapon(), nullptr);
    EXPECT_EQ(player->targetActivateWeapon.get(), nullptr);
    EXPECT_TRUE(g.hasItemOfType(ItemType::WP_BaseballBat_Simple, 1));
    EXPECT_FALSE(g.hasItemOfType(ItemType::WP_BaseballBat_Simple, 2));
    world.step();
    EXPECT_EQ(g.objects.size(), 1u);
}

TEST_F(MovesTest, EatingAndHealingUseOneChargeOfTheFirstMatchingTile) {
    UIGridInventory& g = makeGrid(4, 2);
    EXPECT_FALSE(g.useEatableItem());
    ViewWeapon* stew = make(ItemType::Food_CanBeefStew, 2);
    ASSERT_TRUE(g.addItem(stew, false));
    health->curFood = 50;
    health->curHealth = 97;
    EXPECT_EQ(g.countItemOfType(UIGridInventory::eatableKinds()), 2);
    EXPECT_TRUE(g.useEatableItem());
    // One charge of stew gives 10 food here, and also health, capped: 97 becomes 100.
    EXPECT_EQ(health->curFood, 60);
    EXPECT_EQ(health->curHealth, 100);  // not over the maximum
    EXPECT_EQ(stew->curClipSize, 1);
    // Stew raises health but is not a healing item, so this finds nothing to use.
    EXPECT_FALSE(g.useHealableItem());
    EXPECT_TRUE(g.useEatableItem());
    // The last charge takes the tile off the list in the same call, before any frame runs.
    EXPECT_TRUE(g.objects.empty());
    EXPECT_TRUE(stew->sceneObject().isPendingDestroy());
    EXPECT_FALSE(g.useEatableItem());
    player->bIsAlive = false;
    ASSERT_TRUE(g.addItem(make(ItemType::Medical_Bandage, 1), false));
    health->curHealth = 50;
    EXPECT_TRUE(g.useHealableItem());  // the charge is spent, a dead player gains nothing
    EXPECT_EQ(health->curHealth, 50);
}

}  // namespace
