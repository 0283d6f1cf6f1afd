// The save file: its exact bytes, a round trip of a rich game, the saved area, loadable world
// objects, the bounded reader on broken files, the atomic write cut at every byte, and the list of
// saves.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "environment/TimeOfDay.h"
#include "foundation/LoadableObject.h"
#include "foundation/SaveLoad.h"
#include "foundation/SleepingBag.h"
#include "host/core/Files.h"
#include "host/core/Paths.h"
#include "items/DestroyableBase.h"
#include "inventory/grid_fixture.h"
#include "items/StorageInventory.h"
#include "items/TriggerBase.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/missions/MissionManager.h"

namespace {

using host::Vector3;
using Bytes = std::vector<uint8_t>;
using K = SharedPrefabCode;

// The world of the save tests: a grid inventory on a screen, templates for bread and a sleeping
// bag, and a data folder of its own. The folder matters to the tests that count or list its files,
// since they must see only what they wrote themselves.
struct SaveWorld : GridWorld {
    std::string folder;
    UIGridInventory* grid = nullptr;

    SaveWorld() {
        // An array and not a literal, because mkdtemp writes the name it chose into these
        // characters.
        char tmpl[] = "/tmp/ashgrove-save-XXXXXX";
        folder = mkdtemp(tmpl);
        host::Paths::setDataFolder(folder);
        grid = &makeGrid(6, 4);
        host::SceneObject* so = world.createObject("InventoryScreen");
        // The object is off while the component is added, so the grid is already in place when the
        // screen is switched on.
        so->setActive(false);
        so->addComponent<UICanvasGridInventories>().inv = grid;
        so->setActive(true);
        addTemplate(ItemType::Food_Bread, WPAnimGroup::SMG, 1, 10, 1, 1, "Bread");
        host::SceneObject* o = world.createObject("pfb_SleepingBag");
        o->transform().setParent(&templates->transform(), false);
        auto& bag = o->addComponent<SleepingBag>();
        bag.itemType = ItemType::SleepingBag;
        bag.animGroup = WPAnimGroup::PlaceOnGround;
        bag.curClipSize = bag.maxClipSize = 1;
        wm->cacheWeapon(&bag);
        world.step();  // the player starts
    }
    ~SaveWorld() override {
        host::Paths::setDataFolder("");
        std::filesystem::remove_all(folder);
    }

    // A world-object template of `kind` with the named children (a '/' names a grandchild).
    void objectTemplate(K kind, std::vector<std::string> children = {}) {
        // The name is cut at the first slash and the parent is looked up among the children made
        // so far, so a parent has to stand in the list before its grandchildren.
        host::SceneObject* go = world.createObject("pfb_" + host::enumName(kind));
        go->transform().setParent(&templates->transform(), false);
        go->addComponent<LoadableObject>().type = kind;
        for (const std::string& c : children) {
            host::Transform* parent = &go->transform();
            std::string name = c;
            if (auto slash = c.find('/'); slash != std::string::npos) {
                parent = parent->find(c.substr(0, slash));
                name = c.substr(slash + 1);
            }
            host::SceneObject* child = world.createObject(name);
            child->transform().setParent(parent, false);
        }
        PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(go, kind);
    }
    // Makes a copy of the cached template, so objectTemplate must have been called for this kind
    // first. The copy is switched on only once it stands at its place.
    LoadableObject* place(K kind, Vector3 at) {
        host::SceneObject* go = PrefabCachingSystem::instantiate(kind);
        go->transform().setPosition(at);
        go->setActive(true);
        return go->getComponent<LoadableObject>();
    }
    // The count goes into curClipSize, which holds the stack size of bread or bandages as well as
    // the rounds of a weapon. The rotation is the identity, so the saved bytes can be foretold.
    ViewWeapon* drop(ItemType kind, Vector3 at, int count = 1) {
        ViewWeapon* w = wm->instantiateWeaponByType(kind);
        w->transform().setPositionAndRotation(at, host::Quaternion::identity());
        w->curClipSize = count;
        return w;
    }
    void playerAt(Vector3 p) { player->transform().setPositionAndRotation(p, host::Quaternion::identity()); }

    static Bytes save() {
        host::BinaryWriter bw;
        SaveLoad::saveGame(bw);
        return bw.take();
    }
    // Loads a save into this same map, as the player's start would.
    void load(const Bytes& b) {
        // Loading has two steps: loadGame reads and checks the bytes and keeps them, and
        // continueLoadingGame applies them to the world. A failed ASSERT leaves only this helper,
        // and the calling test goes on.
        ASSERT_TRUE(SaveLoad::loadGame(b));
        ASSERT_EQ(SaveLoad::continueLoadingGame(), LoadingGameError::NoError);
        world.step();  // what the load destroyed at the end of the frame is gone
    }
    std::vector<std::pair<ItemType, Vector3>> looseItems() const {
        std::vector<std::pair<ItemType, Vector3>> out;
        // The registry may still hold references to destroyed items, which give null. Switched-off
        // templates and items with an owner, such as those in the inventory, are left out.
        for (const auto& r : ViewWeapon::instances)
            if (ViewWeapon* w = r.get(); w && w->sceneObject().activeInHierarchy() && !w->owner)
                out.emplace_back(w->itemType, w->transform().position());
        // Sorted by x, because the order of the registry says nothing about places; the tests put
        // their things at different x values.
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second.x < b.second.x; });
        return out;
    }
    static std::vector<std::pair<K, Vector3>> objects() {
        std::vector<std::pair<K, Vector3>> out;
        // The radius is large enough to take in the whole test world, and inactive objects such as
        // the templates are dropped.
        for (LoadableObject* lo : LoadableObject::getWithinRadius({}, 1e6f))
            if (lo->sceneObject().activeInHierarchy()) out.emplace_back(lo->type, lo->transform().position());
        std::sort(out.begin(), out.end(), [](auto& a, auto& b) { return a.second.x < b.second.x; });
        return out;
    }
};

using SaveTest = SaveWorld;

// Position, the identity rotation and a scale of 1: ten floats, the 40 bytes that the offsets
// further down count for each object.
void placement(host::BinaryWriter& bw, Vector3 p) {
    for (float f : {p.x, p.y, p.z, 0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f}) bw.writeFloat(f);
}

TEST_F(SaveTest, ASmallSaveHasItsExactBytes) {
    objectTemplate(K::Buildable_WoodenWall);
    playerAt({1, 2, 3});
    drop(ItemType::Food_Bread, {1, 0, 3}, 2);
    place(K::Buildable_WoodenWall, {2, 2, 3});
    // The distance is exactly 21 along z, and exactly 21 along y for the wall below: the border is
    // outside, and height counts as much as the ground plan.
    drop(ItemType::Food_Bread, {1, 2, 3 + 21});        // exactly at the radius: not saved
    place(K::Buildable_WoodenWall, {1, 2 + 21, 3});       // nor this
    host::LogCapture log;
    Bytes b = save();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "SaveGame: LoadableObjects count: 1"));

    host::BinaryWriter want;
    want.writeInt32(1);
    want.writeString("Untitled");
    // These 8 bytes start at 13, after a 4-byte number, the length byte and the 8 letters of
    // "Untitled". They are set to zero in the real save too before the whole is compared.
    want.writeInt64(0);  // the time, checked apart
    for (float f : {1.0f, 2.0f, 3.0f, 21.0f}) want.writeFloat(f);  // no bag: the area is the player's, level 1
    // The player's part is 28 bytes of position and rotation, a 2-byte count of inventory tiles
    // and ten 4-byte numbers, 70 bytes in all with no tiles.
    for (float f : {1.0f, 2.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) want.writeFloat(f);
    want.writeInt16(0);
    for (int32_t v : {0, 1, 0, 0, 0, 0, 0, 0, 0, 0}) want.writeInt32(v);
    want.writeInt32(0);      // no missions
    want.writeFloat(12.0f);  // no clock in the map
    want.writeInt32(1);
    // A loose item takes 34 bytes: 2 for the kind, 28 for the place and 4 for the count.
    want.writeUInt16(static_cast<uint16_t>(ItemType::Food_Bread));
    for (float f : {1.0f, 0.0f, 3.0f, 0.0f, 0.0f, 0.0f, 1.0f}) want.writeFloat(f);
    want.writeInt32(2);
    want.writeInt32(1);
    // The kind is a plain number here, so renumbering the enum fails this test instead of quietly
    // changing what old saves mean.
    want.writeUInt8(60);
    placement(want, {2, 2, 3});
    // The end marker is two 16-bit numbers, low byte first: -1 is FF FF and 12345 is 39 30, as
    // checked below.
    want.writeInt16(-1);
    want.writeInt16(12345);

    // The size is asserted first, because the lines after it reach into the bytes by position.
    ASSERT_EQ(b.size(), want.size());
    EXPECT_EQ((Bytes{b.begin(), b.begin() + 5}), (Bytes{0x01, 0x00, 0x00, 0x00, 0x08}));
    EXPECT_EQ((Bytes{b.end() - 4, b.end()}), (Bytes{0xFF, 0xFF, 0x39, 0x30}));
    int64_t when;
    std::memcpy(&when, &b[13], 8);
    EXPECT_LT(when, 0);  // bit 63: a local time
    int64_t ticks = host::Dates::ticksOfBinary(when);
    // The stored time is turned into ticks and may differ from now by at most a minute, since the
    // clock runs on during the test.
    EXPECT_LE(std::llabs(ticks - host::Dates::utcNowTicks()), 60 * host::Dates::kTicksPerSecond);
    std::memset(&b[13], 0, 8);
    EXPECT_EQ(b, want.bytes());
}

TEST_F(SaveTest, ARichGameComesBackWhole) {
    objectTemplate(K::AtlasDoorsAndTwoPartPlanks, {"door", "plankfrag1a", "plankfrag2a", "plankfrag3a"});
    std::vector<std::string> window = {"sw_glass_full", "sw_fragments"};
    for (const std::string& f : LoadableObject::fragNames_sw) window.push_back("sw_fragments/" + f);
    objectTemplate(K::SingleWindow, window);
    objectTemplate(K::WoodenCrate);
    objectTemplate(K::RustyCar);
    objectTemplate(K::Baum_Pine);
    objectTemplate(K::Buildable_CampFire);
    auto& tod = world.createObject("TimeOfDay")->addComponent<TimeOfDayManager>();
    // Stops the clock, so the hour stays exactly 17.5 until the save is taken.
    tod.test_noUpdate = true;
    tod.timeline = 17.5f;
    MissionManager* missions = MissionManager::Singleton();
    missions->completeTask(MissionTask::PlaceSleepingBagOnGround, 1);
    missions->completeTask(MissionTask::FindTree, 3);

    playerAt({10, 0, 0});
    player->skills.experience = 450;
    player->skills.level = 4;  // radius 24
    player->skills.killed_zombies = 7;
    grid->setCurWeapon(make(ItemType::WP_AK47, 12));
    ASSERT_TRUE(grid->addItem(make(ItemType::Medical_Bandage, 3), false));

    // The placed bag becomes the centre of the saved area, so the area is 24 around the origin and
    // not around the player at x = 10.
    ViewWeapon* bag = drop(ItemType::SleepingBag, {0, 0, 0});
    bag->onPlacedOnGround();
    drop(ItemType::Food_Bread, {5, 0, 0}, 4);
    // At a distance of 30 it is neither saved nor removed by the load, so it must still lie there
    // at the end.
    drop(ItemType::Ammo_SMG, {-30, 0, 0}, 9);  // outside the area
    LoadableObject* door = place(K::AtlasDoorsAndTwoPartPlanks, {1, 0, 0});
    // Destroyed at once and not at the end of the frame, so the save no longer finds these
    // children.
    for (const char* p : {"plankfrag1a", "plankfrag2a", "plankfrag3a"})
        host::destroyNow(&door->transform().find(p)->sceneObject());
    door->transform().find("door")->setPositionAndRotation({1, 0, 0.5f}, host::Quaternion::euler({0, 90, 0}));
    LoadableObject* win = place(K::SingleWindow, {2, 0, 0});
    host::destroyNow(&win->transform().find("sw_glass_full")->sceneObject());
    // Two of the glass pieces stay; the record keeps one bit for each piece that is left.
    for (const std::string& f : LoadableObject::fragNames_sw)
        if (f != "sw_glass_frag_003" && f != "sw_glass_frag_010")
            host::destroyNow(&win->transform().find("sw_fragments")->find(f)->sceneObject());
    LoadableObject* crate = place(K::WoodenCrate, {3, 0, 0});
    MiniInventory& loot = crate->sceneObject().addComponent<MiniInventory>();
    loot.addItem(make(ItemType::WP_Colt, 5), -999);
    loot.addItem(make(ItemType::Ammo_Pistol_9mm, 40), -999);
    auto& scrap = place(K::RustyCar, {4, 0, 0})->sceneObject().addComponent<DestroyableScrapSource>();
    scrap.startHealth = 20;
    scrap.health = 5;
    LoadableObject* tree = place(K::Baum_Pine, {6, 0, 0});
    tree->transform().setLocalScale({2, 3, 2});
    place(K::Buildable_CampFire, {7, 0, 0});
    place(K::Buildable_CampFire, {40, 0, 0});  // outside the area

    Bytes saved = save();
    {
        // The parts of the records the loadable objects own, at their places.
        host::BinaryWriter bw;
        door->saveTo(bw);
        EXPECT_EQ(bw.bytes()[0], 6);
        EXPECT_EQ(bw.bytes()[1], 0x01);  // the door only: its planks are broken
        // One byte for the kind, one for the parts present, 40 for the placement and 28 for the
        // door's own position and rotation.
        EXPECT_EQ(bw.size(), 1 + 1 + 40 + 28u);
        host::BinaryWriter ww;
        win->saveTo(ww);
        int32_t mask;
        // The window's mask comes after the kind byte and the 40 bytes of placement. Its value is
        // 130 = 128 + 2, two bits for the two pieces left.
        std::memcpy(&mask, &ww.bytes()[41], 4);
        EXPECT_EQ(mask, 130);
        host::BinaryWriter tw;
        tree->saveTo(tw);
        // A tree has no extra part: its scale is already in the placement, so 1 + 40 bytes are
        // all.
        EXPECT_EQ(tw.size(), 41u);
    }

    // Play on: everything changes, then the save is loaded into the same map.
    playerAt({50, 50, 50});
    player->skills = PlayerSkills{};
    tod.timeline = 3;
    // From here on the crate and tree pointers are dead; the checks after the load must look the
    // new objects up again.
    host::destroyNow(&crate->sceneObject());
    host::destroyNow(&tree->sceneObject());
    drop(ItemType::Food_Bread, {8, 0, 0});  // a new loose item in the area: the load removes it
    place(K::SingleWindow, {9, 0, 0});      // a new object in the area: removed too
    player->skills.level = 1;               // the saved radius (24) decides, not today's (21)
    // At 23 it lies between today's radius of 21 and the saved one of 24, so it disappears only if
    // the load goes by the saved radius.
    place(K::SingleWindow, {0, 0, 23});
    world.step();
    // The tracker, the inventory and the missions are emptied, so whatever they hold later can
    // only come from the save.
    SleepingBedAreaTracker::Singleton->curBed.reset();
    grid->clearInventoryObjectsButDontRemoveFromWorld();
    missions->complete.clear();

    load(saved);
    EXPECT_EQ(player->transform().position(), Vector3(10, 0, 0));
    EXPECT_EQ(player->skills.experience, 450);
    EXPECT_EQ(player->skills.level, 4);
    EXPECT_EQ(player->skills.killed_zombies, 7);
    ASSERT_NE(grid->getWeapon(), nullptr);
    EXPECT_EQ(grid->getWeapon()->itemType, ItemType::WP_AK47);
    EXPECT_EQ(grid->getWeapon()->curClipSize, 12);
    EXPECT_TRUE(grid->hasItemOfType(ItemType::Medical_Bandage, 3));
    EXPECT_EQ(tod.timeline, 8.0f);  // the loaded game starts in the morning
    EXPECT_EQ(missions->valueOf(MissionTask::PlaceSleepingBagOnGround), 1);
    EXPECT_EQ(missions->valueOf(MissionTask::FindTree), 3);

    auto items = looseItems();
    std::vector<ItemType> kinds;
    for (auto& [k, p] : items) kinds.push_back(k);
    // By x: the ammunition at -30, the bag at 0 and the bread at 5. The bread dropped at 8 is
    // gone, and the rifle and bandages are missing because they have an owner.
    EXPECT_EQ(kinds, (std::vector<ItemType>{ItemType::Ammo_SMG, ItemType::SleepingBag, ItemType::Food_Bread}));
    ASSERT_NE(SleepingBedAreaTracker::getCurBagSafe(), nullptr);  // the loaded bag registered itself
    EXPECT_EQ(SleepingBedAreaTracker::getSleepingPos(), Vector3(0, 0, 0));
    EXPECT_NE(SleepingBedAreaTracker::getCurBagSafe()->inst_floppy.get(), nullptr);

    auto objs = objects();
    std::vector<K> okinds;
    for (auto& [k, p] : objs) okinds.push_back(k);
    // The windows added at x = 9 and z = 23 are gone. The second campfire is the one at 40, which
    // the load did not touch.
    EXPECT_EQ(okinds, (std::vector<K>{K::AtlasDoorsAndTwoPartPlanks, K::SingleWindow, K::WoodenCrate, K::RustyCar,
                                      K::Baum_Pine, K::Buildable_CampFire, K::Buildable_CampFire}));
    // Searches within 24, so the campfire at 40 is out of reach. The cast on the null gives both
    // returns the same type, which the lambda needs.
    auto find = [](K kind) {
        for (LoadableObject* lo : LoadableObject::getWithinRadius({}, 24))
            if (lo->type == kind && lo->sceneObject().activeInHierarchy()) return lo;
        return static_cast<LoadableObject*>(nullptr);
    };
    LoadableObject* door2 = find(K::AtlasDoorsAndTwoPartPlanks);
    ASSERT_NE(door2, nullptr);
    EXPECT_EQ(door2->transform().childCount(), 1);  // the planks went at once
    EXPECT_NEAR(door2->transform().find("door")->position().z, 0.5f, 1e-5f);
    LoadableObject* win2 = find(K::SingleWindow);
    ASSERT_NE(win2, nullptr);
    EXPECT_EQ(win2->transform().find("sw_glass_full"), nullptr);
    EXPECT_EQ(win2->transform().find("sw_fragments")->childCount(), 2);
    LoadableObject* crate2 = find(K::WoodenCrate);
    ASSERT_NE(crate2, nullptr);
    MiniInventory* loot2 = crate2->getComponent<MiniInventory>();
    ASSERT_NE(loot2, nullptr);
    ASSERT_EQ(loot2->items.size(), 2u);
    EXPECT_EQ(loot2->items[1]->itemType, ItemType::Ammo_Pistol_9mm);
    EXPECT_EQ(loot2->items[1]->curClipSize, 40);
    // Neither the template nor the test gave this crate a StorageInventory; it comes with the
    // loaded contents.
    EXPECT_NE(crate2->getComponent<StorageInventory>(), nullptr);
    LoadableObject* car2 = find(K::RustyCar);
    ASSERT_NE(car2, nullptr);
    // The template of the car has no such component, so the load must add it before it can set the
    // two health values.
    ASSERT_NE(car2->getComponent<DestroyableScrapSource>(), nullptr);
    EXPECT_EQ(car2->getComponent<DestroyableScrapSource>()->startHealth, 20);
    EXPECT_EQ(car2->getComponent<DestroyableScrapSource>()->health, 5);
    LoadableObject* tree2 = find(K::Baum_Pine);
    ASSERT_NE(tree2, nullptr);
    EXPECT_NEAR(tree2->transform().localScale().y, 3.0f, 1e-5f);

    // Saving the loaded game again gives the same body, but for the time and the hour, which a
    // loaded game sets to 8.
    Bytes again = save();
    // Must be an ASSERT: the comparison below takes no end for the second save and would read past
    // it if that one were shorter.
    ASSERT_EQ(again.size(), saved.size());
    // Header 21, area 16, player 28 + 2 + 2 tiles of 12 + 40, missions 4 + 2 of 8: 21 + 16 + 94 +
    // 20 = 151. Another item in the grid or another mission above would move it.
    const size_t hourAt = 21 + 16 + (28 + 2 + 2 * 12 + 40) + (4 + 2 * 8);
    float h;
    std::memcpy(&h, &again[hourAt], 4);
    EXPECT_EQ(h, 8.0f);
    std::memcpy(&h, &saved[hourAt], 4);
    EXPECT_EQ(h, 17.5f);
    // The one expected difference is evened out. The comparison then starts at 21 and so skips the
    // header, where the time stands.
    std::copy_n(saved.begin() + hourAt, 4, again.begin() + hourAt);
    auto diff = std::mismatch(again.begin() + 21, again.end(), saved.begin() + 21);
    EXPECT_EQ(diff.first, again.end()) << "first difference at byte " << (diff.first - again.begin());
}

TEST_F(SaveTest, TheSavedAreaFollowsTheBagAndTheLevel) {
    struct Row {
        const char* name;
        int level;
        float margin, dist;
        bool within;
    } rows[] = {{"level 1", 1, 0, 20.99f, true},       {"level 1 at the radius", 1, 0, 21, false},
                {"level 10", 10, 0, 29.9f, true},      {"level 10 at the radius", 10, 0, 30, false},
                {"margin 5 at level 1", 1, 5, 25.9f, true}, {"margin 5 beyond", 1, 5, 26.1f, false}};
    playerAt({0, 0, 0});
    for (const Row& r : rows) {
        player->skills.level = r.level;
        // The radius is the level plus 20, and a margin is added to it: level 1 with margin 5
        // reaches to 26, so 25.9 is in and 26.1 is out.
        EXPECT_EQ(SleepingBedAreaTracker::getSleepingSaveRadius(), static_cast<float>(r.level + 20)) << r.name;
        EXPECT_EQ(SleepingBedAreaTracker::isWithinBedArea({r.dist, 0, 0}, r.margin), r.within) << r.name;
    }
    // Back to level 1, since the sphere's size below is checked against a radius of 21.
    player->skills.level = 1;

    host::SceneObject* shown = world.createObject("SafeArea");
    host::SceneObject* visual = world.createObject("Sphere");
    visual->transform().setParent(&shown->transform(), false);
    // Off while the sphere is assigned; switching it on starts the component, which then hides the
    // object because no bag is placed.
    shown->setActive(false);
    shown->addComponent<SafeAreaSphere>().sphere = &visual->transform();
    shown->setActive(true);
    EXPECT_FALSE(shown->activeSelf());  // hidden until a bag is placed

    auto* first = static_cast<SleepingBag*>(drop(ItemType::SleepingBag, {100, 0, 0}));
    first->onPlacedOnGround();
    // The bag placed last is the current one, and the area and the sphere move to it.
    auto* second = static_cast<SleepingBag*>(drop(ItemType::SleepingBag, {200, 0, 0}));
    second->onPlacedOnGround();
    EXPECT_EQ(SleepingBedAreaTracker::getCurBagSafe(), second);
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_EQ(shown->transform().position(), Vector3(200, 0, 0));
    EXPECT_EQ(visual->transform().localScale(), Vector3(21, 21, 21));
    EXPECT_NE(first->inst_floppy.get(), nullptr);  // the first keeps its save icon
    host::SceneObject* icon = second->inst_floppy.get();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->transform().position(), Vector3(200, 1, 0));
    EXPECT_NE(icon->getComponent<TriggerSaveGameIcon>(), nullptr);
    // The first point is 10 from the bag. The second is only 5 from the player but 195 from the
    // bag, so the player's place no longer counts.
    EXPECT_TRUE(SleepingBedAreaTracker::isWithinBedArea({210, 0, 0}, 0));
    EXPECT_FALSE(SleepingBedAreaTracker::isWithinBedArea({5, 0, 0}, 0));

    second->onPickedUp();
    // The icon goes at the end of the frame, so a step is needed before it can be checked.
    world.step();
    EXPECT_EQ(second->inst_floppy.get(), nullptr);
    // The first bag still lies on the ground but does not take over; without a current bag the
    // area follows the player.
    EXPECT_FALSE(SleepingBedAreaTracker::hasSleepingBagPlacedSafe());
    EXPECT_EQ(SleepingBedAreaTracker::getSleepingPos(), Vector3(0, 0, 0));  // the player again

    first->onPlacedOnGround();
    host::destroyNow(&first->sceneObject());
    EXPECT_FALSE(SleepingBedAreaTracker::hasSleepingBagPlacedSafe());  // a destroyed bag is none
}

// Each row damages one field of a good save, or cuts the save short at one place. A refused save
// must give one error, leave no read waiting and leave the world as it was.
TEST_F(SaveTest, BrokenSavesAreRefusedAndChangeNothing) {
    objectTemplate(K::WoodenCrate);
    playerAt({0, 0, 0});
    drop(ItemType::Food_Bread, {1, 0, 0});
    LoadableObject* crate = place(K::WoodenCrate, {2, 0, 0});
    crate->sceneObject().addComponent<MiniInventory>().addItem(make(ItemType::WP_Colt, 5), -999);
    const Bytes good = save();
    // Offsets in this save: header 21, area 16, player 70, missions 4, hour 4, items 4 + 34,
    // objects 4 + (1 + 40 + 4 + 34), end 4.
    const size_t area = 21, pose = 37, tiles = 65, missions = 107, items = 115, objects = 153, container = 198;
    // Takes the bytes by value, so each row gets its own damaged copy and the good save stays as
    // it is.
    auto put32 = [](Bytes b, size_t at, uint32_t v) {
        std::memcpy(&b[at], &v, 4);
        return b;
    };
    auto putNaN = [](Bytes b, size_t at) {
        float nan = std::nanf("");
        std::memcpy(&b[at], &nan, 4);
        return b;
    };
    Bytes badKind = good;
    badKind[objects + 4] = 64;
    Bytes tileCount = good;
    // Low byte first, FF 7F is 32767, the largest count that the signed 16-bit field can hold.
    tileCount[tiles] = 0xFF;
    tileCount[tiles + 1] = 0x7F;
    struct Row {
        const char* name;
        Bytes bytes;
    } rows[] = {
        {"empty", {}},
        {"cut in the header", Bytes(good.begin(), good.begin() + 10)},
        {"cut in the player", Bytes(good.begin(), good.begin() + pose + 30)},
        {"cut in the items", Bytes(good.begin(), good.begin() + items + 20)},
        {"cut in the container", Bytes(good.begin(), good.begin() + container + 10)},
        {"cut before the end marker", Bytes(good.begin(), good.end() - 2)},
        {"NaN area", putNaN(good, area)},
        {"NaN player", putNaN(good, pose + 4)},
        {"absurd tile count", tileCount},
        {"absurd mission count", put32(good, missions, 0x10000000)},
        {"negative item count", put32(good, items, 0xFFFFFFFF)},
        {"absurd item count", put32(good, items, 100000)},
        {"absurd object count", put32(good, objects, 0x7FFFFFFF)},
        {"unknown object kind", badKind},
        {"absurd container count", put32(good, container, 1000000)},
    };
    // Guards the offsets: 198 + 4 + 34 + 4 = 240. If the format grew, the rows would damage other
    // fields than their names say.
    ASSERT_EQ(good.size(), container + 4 + 34 + 4);
    ASSERT_EQ(good[objects + 4], 19);
    // Away from the saved place at the origin, so a save applied even in part would show in the
    // player's position.
    playerAt({7, 7, 7});
    for (const Row& r : rows) {
        host::LogCapture log;
        EXPECT_FALSE(SaveLoad::loadGame(r.bytes)) << r.name;
        EXPECT_EQ(log.count(host::LogLevel::Error), 1u) << r.name;
        EXPECT_FALSE(SaveLoad::isDuringGameRead()) << r.name;
        // NullReader means that no read is waiting: the refusal came from loadGame, before
        // anything was applied.
        EXPECT_EQ(SaveLoad::continueLoadingGame(), LoadingGameError::NullReader) << r.name;
        EXPECT_EQ(player->transform().position(), Vector3(7, 7, 7)) << r.name;
    }
    // A step lets removals due at the end of a frame happen, so a wrongly removed item or crate
    // would be missing from the counts below.
    world.step();
    EXPECT_EQ(looseItems().size(), 1u);
    EXPECT_EQ(SaveWorld::objects().size(), 1u);

    // A wrong end marker after a whole body is logged, and the game loads all the same.
    Bytes marker = good;
    marker.back() = 0;
    host::LogCapture log;
    load(marker);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "MAGIC_CHECK_AFTER_LOADABLEOBJECTS check failed!"));
    EXPECT_EQ(player->transform().position(), Vector3(0, 0, 0));
}

TEST_F(SaveTest, AnObjectWithoutATemplateIsSkippedAndTheRestStaysInStep) {
    objectTemplate(K::WoodenCrate);
    objectTemplate(K::Buildable_WoodenWall);
    playerAt({0, 0, 0});
    LoadableObject* crate = place(K::WoodenCrate, {1, 0, 0});
    crate->sceneObject().addComponent<MiniInventory>().addItem(make(ItemType::WP_Colt, 5), -999);
    place(K::Buildable_WoodenWall, {2, 0, 0});
    LoadableObject* odd = place(K::Buildable_WoodenWall, {3, 0, 0});
    // Changed only after the copy was made, so the save writes a kind that cannot be made again
    // when loading.
    odd->type = K::Baum;  // a kind with no template here
    Bytes saved = save();
    world.step();
    host::LogCapture log;
    load(saved);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "no template for the world object kind Baum"));
    // The end marker is found only if the reader took exactly the bytes of the skipped record, so
    // its absence from the log shows that the reading stayed in step.
    EXPECT_FALSE(log.contains(host::LogLevel::Error, "MAGIC_CHECK_AFTER_LOADABLEOBJECTS check failed!"));
    auto objs = objects();
    ASSERT_EQ(objs.size(), 2u);
    EXPECT_EQ(objs[0].first, K::WoodenCrate);
    EXPECT_EQ(objs[1].second, Vector3(2, 0, 0));
}

// The old save must survive a write that breaks off after any number of bytes, from none to all
// but the last. After each failure the file still holds the old bytes and is alone in the folder.
TEST_F(SaveTest, AWriteCutAtEveryByteLeavesTheOldSaveWhole) {
    playerAt({1, 0, 0});
    drop(ItemType::Food_Bread, {2, 0, 0});
    SaveLoad::setGameName("slot1");
    ASSERT_TRUE(SaveLoad::saveGameToCurrent());
    const std::string path = SaveLoad::saveName2SavePath("slot1");
    const Bytes oldSave = *host::Files::readBytes(path);

    playerAt({5, 0, 0});
    player->skills.experience = 900;
    drop(ItemType::Medical_Bandage, {3, 0, 0});
    // Taken only for its size, which sets the number of cuts. The bytes are not compared with the
    // file later, because the time in the header can differ.
    const Bytes next = save();
    ASSERT_GT(next.size(), oldSave.size());
    for (size_t cut = 0; cut < next.size(); ++cut) {
        host::Files::failNextWriteAfter(cut);
        host::LogCapture log;
        ASSERT_FALSE(SaveLoad::saveGameToCurrent()) << "cut at " << cut;
        ASSERT_EQ(*host::Files::readBytes(path), oldSave) << "cut at " << cut;
        // Counts the files in the test's own folder; slot1.sav must be the only one.
        auto entries = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
        ASSERT_EQ(entries, 1) << "a temporary was left at " << cut;
    }
    // No failure is set for this write, so it goes through and replaces the old save.
    ASSERT_TRUE(SaveLoad::saveGameToCurrent());
    Bytes written = *host::Files::readBytes(path);
    ASSERT_EQ(written.size(), next.size());
    std::string why;
    EXPECT_TRUE(SaveLoad::checkSave(written, why)) << why;

    // And the file loads: the new game.
    playerAt({9, 9, 9});
    ASSERT_TRUE(SaveLoad::loadGame("slot1"));
    ASSERT_EQ(SaveLoad::continueLoadingGame(), LoadingGameError::NoError);
    EXPECT_EQ(player->transform().position(), Vector3(5, 0, 0));
    EXPECT_EQ(player->skills.experience, 900);
}

TEST_F(SaveTest, SaveNamesTheListAndThePendingRead) {
    // Letters, digits, a space, a hyphen and an underscore pass. Empty and overlong names, a
    // leading dot and anything with a slash are refused.
    struct Name {
        const char* name;
        bool ok;
    } names[] = {{"Slot 1", true}, {"my-base_2", true}, {"", false}, {"../x", false},
                 {"/etc/passwd", false}, {".hidden", false}, {"a/b", false},
                 {"12345678901234567890123456789012345678901234567890123456789012345", false}};
    for (const Name& n : names) {
        host::LogCapture log;
        std::string path = SaveLoad::saveName2SavePath(n.name);
        // A refused name gives an empty path, so a caller has to test for that before it opens
        // anything.
        EXPECT_EQ(!path.empty(), n.ok) << n.name;
        if (n.ok) {
            EXPECT_EQ(path, host::Files::join(folder, std::string(n.name) + ".sav")) << n.name;
        }
    }

    std::string map = "x";
    host::DateTime when;
    when.year = 2000;
    // The result is true when the header could not be read and false when it could, as with
    // "alpha" further down. On failure the outputs are cleared, so the "x" and the year 2000 must
    // not remain.
    EXPECT_TRUE(SaveLoad::readSaveGameHeader(host::Files::join(folder, "none.sav"), map, when));
    EXPECT_EQ(map, "");
    EXPECT_EQ(when.year, 1);
    EXPECT_FALSE(SaveLoad::saveFileExists("none"));
    EXPECT_FALSE(SaveLoad::shortSaveNameAlreadyUsed("none"));

    for (const char* n : {"beta", "alpha", "Gamma"}) {
        SaveLoad::setGameName(n);
        ASSERT_TRUE(SaveLoad::saveGameToCurrent());
    }
    ASSERT_TRUE(host::Files::writeText(host::Files::join(folder, "notes.txt"), "x"));
    ASSERT_TRUE(host::Files::writeText(host::Files::join(folder, "broken.sav"), "ab"));
    // Capitals sort before small letters, so "Gamma" comes first. The list goes by the ending of
    // the file name alone: the two bytes in broken.sav are enough to be listed, and notes.txt is
    // not.
    EXPECT_EQ(SaveLoad::getSavesListCustom(".sav"), (std::vector<std::string>{"Gamma", "alpha", "beta", "broken"}));
    EXPECT_EQ(SaveLoad::getSavesCount(), 4);
    EXPECT_FALSE(SaveLoad::readSaveGameHeader(SaveLoad::saveName2SavePath("alpha"), map, when));
    EXPECT_EQ(map, "Untitled");
    EXPECT_EQ(when.year, host::Dates::localNow().year);
    EXPECT_TRUE(SaveLoad::saveFileExists("alpha"));
    // This asks for a header that can be read, while the next check is content with a file of that
    // name, so a broken save still keeps its name taken.
    EXPECT_FALSE(SaveLoad::saveFileExists("broken"));  // the level select shows it empty
    EXPECT_TRUE(SaveLoad::shortSaveNameAlreadyUsed("broken"));
    {
        host::LogCapture log;
        EXPECT_FALSE(SaveLoad::loadGame("none"));
        EXPECT_TRUE(log.contains(host::LogLevel::Error,
                                 "beginReadingGame: failed to open " + host::Files::join(folder, "none.sav")));
    }
    // Removes the broken save too, and leaves files with another ending alone.
    SaveLoad::removeAllSaves(".sav");
    EXPECT_EQ(SaveLoad::getSavesCount(), 0);
    EXPECT_TRUE(host::Files::isFile(host::Files::join(folder, "notes.txt")));

    // A read save waits only for its own map, and a new game name drops it.
    EXPECT_EQ(SaveLoad::continueLoadingGame(), LoadingGameError::NullReader);
    Bytes b = save();
    ASSERT_TRUE(SaveLoad::loadGame(b));
    EXPECT_TRUE(SaveLoad::isDuringGameRead());
    // Giving the game a new name drops the save that loadGame had left waiting.
    SaveLoad::setGameName("fresh");
    EXPECT_FALSE(SaveLoad::isDuringGameRead());
    Bytes other = b;
    // Byte 5 is the first letter of the map name, after the 4-byte number and the length byte. The
    // save itself is still whole, so loadGame accepts it, but it does not count as waiting for
    // this map.
    other[5] = 'X';  // "Xntitled": another map
    ASSERT_TRUE(SaveLoad::loadGame(other));
    EXPECT_FALSE(SaveLoad::isDuringGameRead());
    EXPECT_EQ(SaveLoad::continueLoadingGame(), LoadingGameError::NullReader);
}

}  // namespace

namespace {

// The fuzzer's seeds are whole saves, so that it starts from inside the format.
TEST(SaveSeeds, EverySeedIsAWholeSave) {
    for (const char* name : {"minimal", "rich", "no-template-nan-and-bad-marker"}) {
        auto bytes = host::Files::readBytes(std::string(ASHGROVE_SOURCE_DIR "/fuzz/corpus/save_reader_fuzz/") + name);
        // An ASSERT, because the bytes are dereferenced below and a missing file would give none.
        // checkSave itself needs no world, so this test has no fixture.
        ASSERT_TRUE(bytes) << name;
        std::string why;
        EXPECT_TRUE(SaveLoad::checkSave(*bytes, why)) << name << ": " << why;
    }
}

}  // namespace

namespace {

TEST_F(SaveTest, TheTreeMarkerMarksTreesByTheirNames) {
    // What follows the known name, such as " (2)" or " 7", does not matter. The kinds do not
    // follow the words: "hd med" gives Baum and plain "hd" gives Baum_Med.
    struct Row {
        const char* name;
        bool marked;
        K kind;
    } rows[] = {{"pfb_lod_baum hd pine fbx fixed (2)", true, K::Baum_Pine},
                {"pfb_lod_baum hd med fbx fixed", true, K::Baum},
                {"pfb_lod_baum hd fbx fixed 7", true, K::Baum_Med},
                {"Rock", false, K::Bad}};
    for (const Row& r : rows) {
        host::SceneObject* o = world.createObject(r.name);
        host::SceneObject* leaf = world.createObject("leaves");
        leaf->transform().setParent(&o->transform(), false);
        // The child starts away from its parent, so that the move to zero in marked trees can be
        // told from a child left alone.
        leaf->transform().setLocalPosition({1, 2, 3});
    }
    host::LogCapture log;
    world.createObject("Tool")->addComponent<LoadableTreesCreator>().fDoScriptedCreation();
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "DoScriptedCreation - set 3 objects."));
    for (const Row& r : rows) {
        host::SceneObject* o = nullptr;
        // The test kept no pointers, so each object is found again by its full name among the
        // roots of the scene.
        for (host::SceneObject* root : world.activeScene()->roots())
            if (root->name() == r.name) o = root;
        ASSERT_NE(o, nullptr) << r.name;
        LoadableObject* lo = o->getComponent<LoadableObject>();
        EXPECT_EQ(lo != nullptr, r.marked) << r.name;
        if (lo) {
            EXPECT_EQ(lo->type, r.kind) << r.name;
        }
        // One comparison covers both cases: the leaves sit at zero under a marked tree and still
        // at (1, 2, 3) under the rock.
        EXPECT_EQ(o->transform().child(0)->localPosition() == Vector3::zero(), r.marked) << r.name;
    }
}

}  // namespace
