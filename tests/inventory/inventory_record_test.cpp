/*
 * Builds player inventory records byte by byte or by saving a grid, reads them into a fresh grid
 * and checks items, log lines and leftover bytes. A record is a little-endian int16 count followed
 * by entries of fixed size, so damaged or hostile-looking counts can be made by hand. Items
 * created by a read are checked in the grid's object list and, when they land elsewhere, in the
 * shared list of live weapons. Log capture has to start before the read whose messages a test
 * expects.
 */
#include <gtest/gtest.h>

#include <limits>

#include "inventory/grid_fixture.h"

namespace {

using RecordTest = GridWorld;
using Bytes = std::vector<uint8_t>;

// Takes the bytes out of a writer of its own, so two calls on the same grid can be compared
// without one affecting the other.
Bytes record(const UIGridInventory& g) {
    host::BinaryWriter bw;
    g.writePlayerInventory(bw);
    return bw.take();
}

// One 12-byte entry: weapon slot flag, cell, kind, count.
void entry(host::BinaryWriter& bw, uint16_t slot, int16_t x, int16_t y, uint16_t kind, int32_t count) {
    // The order and widths of these writes are the format: 2 + 2 + 2 + 2 + 4 = 12 bytes. Changing
    // one of them shifts the fields after it and breaks the byte offsets used in the tests.
    bw.writeUInt16(slot);
    bw.writeInt16(x);
    bw.writeInt16(y);
    bw.writeUInt16(kind);
    bw.writeInt32(count);
}

TEST_F(RecordTest, RoundTripIsByteForByte) {
    UIGridInventory& g = makeGrid(8, 5);
    // The item in the weapon slot is written first with flag 1. The others follow in the order
    // they were added, which fixes the expected bytes: 2 + 3 * 12 = 38.
    g.setCurWeapon(make(ItemType::WP_AK47, 12));
    ASSERT_TRUE(g.addItem(make(ItemType::Medical_Bandage, 3), false));
    ASSERT_TRUE(g.addItem(make(ItemType::WP_M4A1, 30), false));
    const Bytes expected = {
        0x03, 0x00,                                                               // 3 entries
        0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x0C, 0x00, 0x00, 0x00,   // AK47 in the slot
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x03, 0x00, 0x00, 0x00,   // bandages at (0, 0)
        0x00, 0x00, 0x02, 0x00, 0x02, 0x00, 0x18, 0x00, 0x1E, 0x00, 0x00, 0x00};  // M4 at (2, 2)
    EXPECT_EQ(record(g), expected);

    // The second grid must have the same size as the first. Reading places items afresh, so equal
    // bytes come back because the same items in the same order find the same cells.
    UIGridInventory& back = makeGrid(8, 5);
    host::BinaryReader br(expected);
    ASSERT_TRUE(back.readPlayerInventory(br));
    EXPECT_TRUE(br.atEnd());
    EXPECT_EQ(record(back), expected);
    ViewWeapon* rifle = back.getWeapon();
    ASSERT_NE(rifle, nullptr);
    EXPECT_EQ(rifle->curClipSize, 12);
    EXPECT_FALSE(rifle->sceneObject().activeSelf());  // items in a grid are hidden
    // Reading also hands the weapon to the player: its owner is the player's object, not the
    // grid's.
    EXPECT_EQ(rifle->owner.get(), &player->sceneObject());
}

TEST_F(RecordTest, ReadIgnoresSavedCellsAndPlacesItemsAnew) {
    UIGridInventory& g = makeGrid(8, 5);
    g.setCurWeapon(make(ItemType::WP_AK47, 30));
    ViewWeapon* bandages = make(ItemType::Medical_Bandage, 3);
    ASSERT_TRUE(g.addItem(bandages, false));
    // Moves the bandages away from the cell that automatic placement gave them, so the saved cell
    // differs from the one a read will choose.
    ASSERT_EQ(g.placeItemOnGrid(g.findSlotByGridPos(4, 2), tileOf(bandages)), PlaceOnGridResult::Placed);
    Bytes saved = record(g);
    ASSERT_EQ(saved.size(), 2 + 2 * UIGridInventory::RecordEntryBytes);
    // The count takes bytes 0-1 and the AK47 entry bytes 2-13, so the second entry starts at 14.
    // After its two-byte slot flag, x lies at 16 and y at 18.
    EXPECT_EQ(saved[16], 4);  // gridX of the bandages' entry
    EXPECT_EQ(saved[18], 2);

    UIGridInventory& back = makeGrid(8, 5);
    host::BinaryReader br(saved);
    ASSERT_TRUE(back.readPlayerInventory(br));
    ASSERT_NE(back.getWeapon(), nullptr);
    EXPECT_EQ(back.getWeapon()->itemType, ItemType::WP_AK47);
    // The bandages turn up at (0, 0) although the record says (4, 2).
    UIGridObject* t = back.findObjectForslot(0, 0, nullptr);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->weapon->itemType, ItemType::Medical_Bandage);
    EXPECT_EQ(t->weapon->curClipSize, 3);
}

TEST_F(RecordTest, EmptyOrNegativeCountsConsumeOnlyTheCount) {
    // Covers zero, the nearest negative and the lowest int16. Taken as unsigned, -1 would be 65535
    // entries.
    for (int16_t n : {int16_t(0), int16_t(-1), int16_t(-32768)}) {
        host::BinaryWriter bw;
        bw.writeInt16(n);
        // A complete entry follows the count, so a reader that went on regardless would move past
        // position 2 and leave an item in the grid.
        entry(bw, 0, 0, 0, 5, 3);
        Bytes bytes = bw.take();
        UIGridInventory& g = makeGrid(2, 2);
        host::BinaryReader br(bytes);
        EXPECT_TRUE(g.readPlayerInventory(br));
        EXPECT_EQ(br.position(), 2u);
        EXPECT_TRUE(g.objects.empty());
    }
}

// Five entries need 60 bytes but 12 follow. The count is checked against the remaining bytes
// before the first entry is used, so even the one complete entry yields no item.
TEST_F(RecordTest, ACountLargerThanTheRecordReadsNothing) {
    host::BinaryWriter bw;
    bw.writeInt16(5);
    entry(bw, 0, 0, 0, static_cast<uint16_t>(ItemType::Medical_Bandage), 3);
    Bytes bytes = bw.take();
    UIGridInventory& g = makeGrid(4, 4);
    // Counted after the grid is made and just before the read, so a difference could come only
    // from the read itself.
    size_t liveBefore = ViewWeapon::instances.size();
    host::LogCapture log;
    host::BinaryReader br(bytes);
    EXPECT_FALSE(g.readPlayerInventory(br));
    EXPECT_TRUE(br.failed());
    EXPECT_TRUE(g.objects.empty());
    EXPECT_EQ(ViewWeapon::instances.size(), liveBefore);  // no item was made
    EXPECT_TRUE(log.contains(host::LogLevel::Error,
                             "UIGridInventory::readPlayerInventory: 5 entries do not fit in the record"));

    Bytes cut = {0x01};  // not even the count
    host::BinaryReader br2(cut);
    EXPECT_FALSE(g.readPlayerInventory(br2));
}

// A bad kind costs its own entry, not the record: its 12 bytes are still consumed, the next entry
// stays aligned and the read succeeds. Of six entries, four become objects.
TEST_F(RecordTest, UnknownKindsAreSkippedAndCountsClamped) {
    host::BinaryWriter bw;
    bw.writeInt16(6);
    entry(bw, 0, 0, 0, 200, 1);                                           // no such kind
    entry(bw, 0, 0, 0, static_cast<uint16_t>(ItemType::WP_SciFiGun), 1);  // no template
    entry(bw, 1, 0, 0, static_cast<uint16_t>(ItemType::WP_AK47), 999);    // more than the clip
    // The lower limit depends on the item: a weapon may be empty, so -3 becomes 0, while a stack
    // of ammo holds at least one, so -5 becomes 1.
    entry(bw, 0, 0, 0, static_cast<uint16_t>(ItemType::WP_Colt), -3);
    entry(bw, 0, 0, 0, static_cast<uint16_t>(ItemType::Ammo_SMG), -5);
    entry(bw, 0, 0, 0, static_cast<uint16_t>(ItemType::Medical_Bandage), 4);
    Bytes bytes = bw.take();
    UIGridInventory& g = makeGrid(4, 2);
    host::LogCapture log;
    host::BinaryReader br(bytes);
    EXPECT_TRUE(g.readPlayerInventory(br));
    EXPECT_TRUE(br.atEnd());
    // Comparing the whole list proves that the clamped counts raise no error. A value outside the
    // enum is logged as a number, a known kind by its name.
    EXPECT_EQ(log.texts(host::LogLevel::Error),
              (std::vector<std::string>{"Failed to instantiate 200", "Failed to instantiate WP_SciFiGun"}));
    // The object list includes the weapon in the slot and keeps record order, so index 0 is the
    // AK47 and 1 to 3 are the Colt, the ammo and the bandages.
    ASSERT_EQ(g.objects.size(), 4u);
    EXPECT_EQ(g.getWeapon()->curClipSize, 30);
    EXPECT_EQ(g.objects[1]->weapon->curClipSize, 0);
    EXPECT_EQ(g.objects[2]->weapon->curClipSize, 1);
    EXPECT_EQ(g.objects[3]->weapon->curClipSize, 4);
}

TEST_F(RecordTest, HugeStacksAreCutAndTheirSumsStayInRange) {
    // Two stacks at the top of the int32 range: merged or counted as read, they overflow.
    host::BinaryWriter bw;
    bw.writeInt16(3);
    for (int i = 0; i < 3; ++i)
        entry(bw, 0, 0, 0, static_cast<uint16_t>(ItemType::Ammo_SMG), std::numeric_limits<int32_t>::max());
    Bytes bytes = bw.take();
    UIGridInventory& g = makeGrid(4, 4);
    host::LogCapture log;
    host::BinaryReader br(bytes);
    EXPECT_TRUE(g.readPlayerInventory(br));
    EXPECT_TRUE(
        log.containsPart(host::LogLevel::Warning, "a stack of 2147483647 Ammo_SMG is cut to 1000000"));
    int total = g.countAmmo(ItemType::Ammo_SMG);
    // Each stack is cut before anything is added up: 3 * 1000000 = 3000000, which fits an int
    // whether or not the stacks were merged.
    EXPECT_EQ(total, 3 * UIGridInventory::kMaxStackCount);  // nothing lost below the cap
    EXPECT_EQ(g.countItemOfType({ItemType::Ammo_SMG}), total);
    EXPECT_TRUE(g.hasItemOfType(ItemType::Ammo_SMG, total));
    // Asking for the largest int must compare cleanly with the total and fail, since 3000000 is
    // far below it.
    EXPECT_FALSE(g.hasItemOfType(ItemType::Ammo_SMG, std::numeric_limits<int>::max()));
}

TEST_F(RecordTest, AnItemThatFindsNoRoomIsPutBesideThePlayer) {
    host::BinaryWriter bw;
    bw.writeInt16(2);
    // The two Colts differ in their clip, 7 and 5, so the one that stayed out can be told from the
    // one that took the single cell.
    entry(bw, 0, 0, 0, static_cast<uint16_t>(ItemType::WP_Colt), 7);
    entry(bw, 0, 0, 0, static_cast<uint16_t>(ItemType::WP_Colt), 5);
    Bytes bytes = bw.take();
    UIGridInventory& g = makeGrid(1, 1);
    // Away from the origin, the expected drop point (9, 1, 0) can be reached only relative to the
    // player: one unit back along x and one up.
    player->transform().setPosition({10, 0, 0});
    host::LogCapture log;
    host::BinaryReader br(bytes);
    EXPECT_TRUE(g.readPlayerInventory(br));
    ASSERT_EQ(g.objects.size(), 1u);
    EXPECT_TRUE(
        log.contains(host::LogLevel::Warning, "UIGridInventory::readPlayerInventory: no room for WP_Colt"));
    ViewWeapon* loose = nullptr;
    // The item left out is in no grid, so it is looked up among all live weapons, skipping empty
    // references.
    for (const auto& r : ViewWeapon::instances)
        if (r && r->itemType == ItemType::WP_Colt && r->curClipSize == 5) loose = r.get();
    ASSERT_NE(loose, nullptr);
    // Unlike an item in a grid, the dropped one is visible and has no owner, so it lies in the
    // world as loose loot.
    EXPECT_TRUE(loose->sceneObject().activeSelf());
    EXPECT_EQ(loose->owner.get(), nullptr);
    EXPECT_EQ(loose->transform().position(), host::Vector3(9, 1, 0));
}

}  // namespace
