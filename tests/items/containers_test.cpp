// Loot containers: the kind table (names, carrying, placing offsets, codes), the scene conversion
// by object names, and containers made by the loader.
#include <gtest/gtest.h>

#include "foundation/LoadableObject.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/nav/NavMeshObstacle.h"
#include "host/physics/Collider.h"
#include "items/DestroyableBase.h"
#include "items/MiniInventory.h"
#include "items/StorageInventory.h"
#include "items/item_fixture.h"

using K = StorageInventoryKind;
using SPC = SharedPrefabCode;
using host::Vector3;

namespace {

struct ContainerTest : ItemWorld {
    // The kind is assigned after the component is added, and the name is a marker: where "Own
    // name" survives, nothing has renamed the container.
    StorageInventory& container(K kind, const char* name = "Box") {
        StorageInventory& si = world.createObject(name)->addComponent<StorageInventory>();
        si.uiName = "Own name";
        si.type = kind;
        return si;
    }
};

}  // namespace

// Each row drives one container through naming, carrying, placing offset and both directions of
// the code lookup. A new kind that has a prefab code needs a row here and a new map size further
// down.
TEST_F(ContainerTest, KindTable) {
    struct Row {
        K kind;
        const char* uiName;  // "Own name" where the object's name stays
        bool carryable;
        // Expected offset at a vertical scale of 2. The offset grows with the scale: a crate has
        // 0.4 per unit, so 0.8 here, and a cardboard box 0.3, so 0.6.
        float offsetAtScale2;
        SPC code;
    };
    // The last row casts a bare 40 to the kind and expects the fallbacks: name untouched, not
    // carryable, no offset, code Bad.
    const Row rows[] = {
        {K::NotSet, "Own name", false, 0, SPC::Bad},
        {K::RustyCar, "Old car", false, 0, SPC::RustyCar},
        {K::RustyPickup, "Old truck", false, 0, SPC::RustyPickup},
        {K::Boxes, "Boxes", false, 0, SPC::Bad},
        {K::Well, "Old well", false, 0, SPC::Well},
        {K::WoodenBarrel_TexDry, "Wooden Barrel", true, 0, SPC::WoodenBarrel_TexDry},
        {K::WoodenCrate, "Wooden Crate", true, 0.8f, SPC::WoodenCrate},
        {K::CardboardBox, "Cardboard Box", true, 0.6f, SPC::CardboardBox},
        {K::BigBox, "Big Box", false, 0, SPC::BigBox},
        {K::OldCabinet, "Old Cabinet", false, 0, SPC::OldCabinet},
        {K::Backpack_Medical, "Medical Backpack", true, 0, SPC::Bad},
        {K::Bag, "Own name", true, 0, SPC::Bad},
        {K::Backpack_Traveler, "Own name", true, 0, SPC::Bad},
        {K::Trash, "Own name", true, 0, SPC::Bad},
        {K::RustyCarCrushed, "Old car", false, 0, SPC::RustyCarCrushed},
        {K::Boxes_GarbageHeap3, "Boxes", false, 0, SPC::Boxes_GarbageHeap3},
        {K::WoodenCrateLong, "Wooden Crate", true, 0.8f, SPC::WoodenCrateLong},
        {K::Box_FragileSign, "Wooden Crate", true, 0.8f, SPC::Box_FragileSign},
        {K::WoodenBarrel_TexClean, "Wooden Barrel", true, 0, SPC::WoodenBarrel_TexClean},
        {K::WoodenBarrel_TexFresh, "Wooden Barrel", true, 0, SPC::WoodenBarrel_TexFresh},
        {K::WoodenBarrel_TexAged, "Wooden Barrel", true, 0, SPC::WoodenBarrel_TexAged},
        {K::RustyBarrel_HeavyWorn, "Rusty Barrel", true, 0, SPC::RustyBarrel_HeavyWorn},
        {K::RustyBarrel_Blue, "Rusty Barrel", true, 0, SPC::RustyBarrel_Blue},
        {K::Barrel1_Red, "Barrel", false, 0, SPC::Barrel1_Red},
        {K::BuildableBox, "Own name", true, 0.8f, SPC::Buildable_Box},
        {static_cast<K>(40), "Own name", false, 0, SPC::Bad},
    };
    for (const Row& r : rows) {
        const std::string n = host::enumName(r.kind);
        StorageInventory& si = container(r.kind);
        si.setupUINameForType();
        EXPECT_EQ(si.uiName, r.uiName) << n;
        EXPECT_EQ(si.getLabel(), r.uiName) << n;
        EXPECT_EQ(si.getHint(), "Press USE to open") << n;
        EXPECT_EQ(si.isCarryable(), r.carryable) << n;
        EXPECT_TRUE(si.isStorageInventory()) << n;
        // Height differs from width and depth so that a wrong axis shows up: a crate measured
        // along x would give 0.4 * 5 = 2 instead of 0.8.
        si.transform().setLocalScale({5, 2, 5});
        EXPECT_NEAR(si.getPlacingOffset(), r.offsetAtScale2, 1e-6f) << n;
        EXPECT_EQ(StorageInventoriesCreator::findPrefabForStorage(r.kind), r.code) << n;
        // Several kinds share Bad, so it cannot be turned back into one kind; the way back is
        // checked only for real codes.
        if (r.code != SPC::Bad) {
            EXPECT_EQ(StorageInventoriesCreator::findStorageForPrefab(r.code), r.kind) << n;
        }
    }
    // Bags and every code that is no container answer NotSet.
    for (int c = 0; c < 64; ++c) {
        auto code = static_cast<SPC>(c);
        // Whether a code belongs to a container is read from the map itself, so this loop needs no
        // change when a pair is added.
        bool paired = false;
        for (const auto& p : StorageInventoriesCreator::map) paired |= p.code == code;
        if (!paired) {
            EXPECT_EQ(StorageInventoriesCreator::findStorageForPrefab(code), K::NotSet) << c;
        }
    }
    // 19 is also the number of rows above with a code other than Bad. The two checks after it pin
    // the first and last entries, so reordering the map at its ends fails here.
    EXPECT_EQ(StorageInventoriesCreator::map.size(), 19u);
    EXPECT_EQ(StorageInventoriesCreator::map[0].kind, K::Well);
    EXPECT_EQ(StorageInventoriesCreator::map[18].code, SPC::Buildable_Box);

    // A scale-1 crate sits 0.4 up; a well never does.
    StorageInventory& crate = container(K::WoodenCrate);
    EXPECT_NEAR(crate.getPlacingOffset(), 0.4f, 1e-6f);
    StorageInventory& well = container(K::Well);
    // With the crate's factor a height of 7 would give 2.8, so a zero shows that the scale plays
    // no part for a well.
    well.transform().setLocalScale({1, 7, 1});
    EXPECT_EQ(well.getPlacingOffset(), 0.0f);
}

TEST_F(ContainerTest, SceneConversionByNames) {
    struct Row {
        const char* name;
        K kind;  // NotSet: not converted
    };
    // Some names begin with another one: pfb_lod_RustyCar_Crushed starts with pfb_lod_RustyCar,
    // and pfb_lod_wooden_boxSquare with pfb_lod_wooden_box. A prefix match that tried the short
    // name first would pick the wrong kind. Endings such as " (2)" must not matter. Of the 19
    // rows, 18 convert; the fence is the control.
    const Row rows[] = {
        {"pfb_lod_RustyCar_Crushed (2)", K::RustyCarCrushed},
        {"pfb_lod_RustyCar (1)", K::RustyCar},
        {"pfb_lod_RustyPickupTruck", K::RustyPickup},
        {"pfb_lod_static_paletteBox1Fixed", K::Box_FragileSign},
        {"pfb_GarbageHeap3", K::Boxes_GarbageHeap3},
        {"pfb_lod_static_rustyBarrel_heavyWorn", K::RustyBarrel_HeavyWorn},
        {"pfb_lod_static_rustyBarrel_blue", K::RustyBarrel_Blue},
        {"pfb_lod_well", K::Well},
        {"pfb_static_lod_barrel_wooden_texAged", K::WoodenBarrel_TexAged},
        {"pfb_static_lod_barrel_wooden_texClean", K::WoodenBarrel_TexClean},
        {"pfb_static_lod_barrel_wooden_texDry", K::WoodenBarrel_TexDry},
        {"pfb_static_lod_barrel_wooden_texFresh", K::WoodenBarrel_TexFresh},
        {"pfb_lod_wooden_boxSquare (4)", K::WoodenCrate},
        {"pfb_lod_wooden_box", K::WoodenCrateLong},
        {"pfb_lod_static_cardboardBox", K::CardboardBox},
        {"pfb_lod_static_boxFixed", K::BigBox},
        {"pfb_lod_oldCabinet", K::OldCabinet},
        {"pfb_barrel-1", K::Barrel1_Red},
        {"Fence", K::NotSet},
    };
    for (const Row& r : rows) {
        host::SceneObject* o = world.createObject(r.name);
        o->setStatic(true);
        host::SceneObject* child = world.createObject("Part");
        child->transform().setParent(&o->transform(), false);
        // Parent and child both start static, so the checks below can tell whether the conversion
        // clears the flag on the whole hierarchy or just on the root.
        child->setStatic(true);
        // Three different edges, so an obstacle size copied from this collider can be recognised,
        // swapped axes included.
        o->addComponent<host::BoxCollider>().setSize({2, 1, 3});
    }
    auto& tool = world.createObject("Tool")->addComponent<StorageInventoriesCreator>();
    // The second round runs over objects already converted. It must report the same 18 and add no
    // second container.
    for (int round = 0; round < 2; ++round) {
        host::LogCapture log;
        // The flag works like a button: set it, let onValidate do the work, and find it cleared
        // again.
        tool.DoScriptedCreation = true;
        tool.onValidate();
        EXPECT_FALSE(tool.DoScriptedCreation);
        // Fatal on purpose, because back() on an empty list is undefined. The capture is new in
        // each round, so one line is expected both times.
        ASSERT_EQ(log.lines().size(), 1u);
        EXPECT_EQ(log.lines().back().text, "DoScriptedCreation - set 18 objects.");
    }
    for (const Row& r : rows) {
        host::SceneObject* o = world.find(r.name);
        ASSERT_NE(o, nullptr) << r.name;
        auto all = o->getComponents<StorageInventory>();
        if (r.kind == K::NotSet) {
            EXPECT_TRUE(all.empty()) << r.name;
            // An unconverted object has no container to look at, and all[0] below would read past
            // the end.
            continue;
        }
        ASSERT_EQ(all.size(), 1u) << r.name;  // the second run reused it
        StorageInventory& si = *all[0];
        EXPECT_EQ(si.type, r.kind) << r.name;
        LoadableObject* lo = o->getComponent<LoadableObject>();
        ASSERT_NE(lo, nullptr) << r.name;
        EXPECT_EQ(lo->type, StorageInventoriesCreator::findPrefabForStorage(r.kind)) << r.name;
        const bool wreck = StorageInventory::isCarWreck(r.kind);
        auto* scrap = o->getComponent<DestroyableScrapSource>();
        EXPECT_EQ(scrap != nullptr, wreck) << r.name;
        if (scrap) {
            EXPECT_EQ(scrap->harvestableType, HarvestableType::Car);
        }
        auto* obstacle = o->getComponent<host::NavMeshObstacle>();
        // Things that can be carried off or are wrecks must not stay baked into the scene: they
        // lose the static flag and get an obstacle that carves the navigation mesh. Everything
        // else keeps its flag and gets no obstacle.
        if (si.isCarryable() || wreck) {
            ASSERT_NE(obstacle, nullptr) << r.name;
            EXPECT_TRUE(obstacle->carving()) << r.name;
            EXPECT_FALSE(o->isStatic()) << r.name;
            EXPECT_FALSE(o->transform().child(0)->sceneObject().isStatic()) << r.name;
            // A wreck gets a fixed size and ignores its collider; a carryable container takes over
            // the 2 x 1 x 3 of the box collider added above.
            EXPECT_EQ(obstacle->size(), (wreck ? Vector3{1.72f, 1.326f, 4.12f} : Vector3{2, 1, 3})) << r.name;
        } else {
            EXPECT_EQ(obstacle, nullptr) << r.name;
            EXPECT_TRUE(o->isStatic()) << r.name;
        }
    }
}

TEST_F(ContainerTest, RegistryAndLoadedContainers) {
    // The registry is static, so the test compares with the count at the start instead of assuming
    // that it is empty.
    const size_t before = StorageInventory::storages.size();
    StorageInventory& a = container(K::Well);
    EXPECT_EQ(StorageInventory::storages.size(), before + 1);
    // Destroys at once, without a world step, so the registry must shrink within this call. The
    // reference a is dangling from here on.
    host::destroyNow(&a.sceneObject());
    EXPECT_EQ(StorageInventory::storages.size(), before);

    // A saved crate read into an object that has no container yet becomes one of its kind.
    LoadableObject& src = world.createObject("Crate")->addComponent<LoadableObject>();
    // The source never gets a StorageInventory of its own, so the kind found on the loaded object
    // has to follow from the prefab code.
    src.type = SPC::CardboardBox;
    MiniInventory& inv = src.sceneObject().addComponent<MiniInventory>();
    inv.addItem(make(ItemType::Medical_Bandage, 3), -999);
    host::BinaryWriter bw;
    src.saveTo(bw);
    LoadableObject& dst = world.createObject("Loaded")->addComponent<LoadableObject>();
    dst.type = SPC::CardboardBox;
    host::BinaryReader br(bw.bytes());
    // saveTo puts one byte in front of what readFrom expects. Without this read every later field
    // would be taken from one byte too early.
    br.readUInt8();
    ASSERT_TRUE(dst.readFrom(br));
    StorageInventory* si = dst.getComponent<StorageInventory>();
    // The object had no container before the read, so this pointer is non-null only if readFrom
    // added one; the checks below dereference it.
    ASSERT_NE(si, nullptr);
    EXPECT_EQ(si->type, K::CardboardBox);
    EXPECT_EQ(si->uiName, "Cardboard Box");
    EXPECT_NE(dst.getComponent<host::NavMeshObstacle>(), nullptr);
    ASSERT_EQ(dst.getComponent<MiniInventory>()->items.size(), 1u);
    // The 3 given to make() comes back as the clip size, so the contents survive the round trip
    // along with the container.
    EXPECT_EQ(dst.getComponent<MiniInventory>()->items[0]->curClipSize, 3);
}
