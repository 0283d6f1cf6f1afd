// The demo map's containers, corpse, trees and campfire as the game loads them: they stand on
// the ground, open with their loot once, the trees fall stage by stage for wood, and the fire cooks.
#include <gtest/gtest.h>

#include "../ui/DemoMapFixture.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/LoadableObject.h"
#include "host/core/Random.h"
#include "host/physics/Collider.h"
#include "host/terrain/Terrain.h"
#include "items/CampFire.h"
#include "items/MiniInventory.h"
#include "items/StorageInventory.h"
#include "items/Tree.h"
#include "ui/inventory/UICanvasGridInventories.h"

namespace {

// Loads the demo map once and walks through its interactive objects in a single test, so each step
// runs on the world the earlier ones left. Every direct child of the camp's root is first measured
// against the terrain; then the storage boxes and the corpse are opened through the inventory
// screen, three trees are chopped down, and raw meat is put on the fire. The wood and meat checks
// read counts from the same player inventory. The helper answers a huge height when a collider or
// a terrain is absent, so such an object fails the upper limit instead of passing unnoticed.
struct DemoWorldObjects : DemoMapFixture {
    // The lowest point of the object's collider above the ground under it.
    float aboveGround(host::SceneObject& o) {
        auto* col = o.getComponent<host::Collider>();
        auto terrains = host::Terrain::activeTerrains();
        if (!col || terrains.empty()) return 1e9f;
        host::Terrain* t = terrains[0];
        host::Bounds b = col->bounds();
        // The ground is sampled under the centre of the bounds, so on a slope a wide object can
        // read somewhat below or above zero though it rests properly.
        return b.min().y - t->sampleHeight(b.center);
    }
};

}  // namespace

TEST_F(DemoWorldObjects, ContainersCorpseAndTrees) {
    // Set before the load, so the choice is already in place when the scene starts.
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(10);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_NE(player, nullptr);
    host::SceneObject* root = world.find("LootAndCamp");
    ASSERT_NE(root, nullptr);
    // The band lets an object sink up to 0.35 but hardly float: a bottom at 2.0 over ground at 2.2
    // gives -0.2 and passes, while one at 2.4 gives 0.2 and fails.
    for (host::Transform* c : root->transform().children()) {
        float h = aboveGround(c->sceneObject());
        EXPECT_GT(h, -0.35f) << c->sceneObject().name();
        EXPECT_LT(h, 0.1f) << c->sceneObject().name();
    }

    struct Box {
        const char* name;
        StorageInventoryKind kind;
        const char* label;
    } boxes[] = {{"Crate_Loot", StorageInventoryKind::WoodenCrate, "Wooden Crate"},
                 {"Cupboard_Loot", StorageInventoryKind::OldCabinet, "Old Cabinet"}};
    ASSERT_NE(UICanvasGridInventories::Singleton.get(), nullptr);
    // A fixed seed keeps the random draws the same from run to run.
    host::Random::seed(21);
    for (const Box& b : boxes) {
        host::SceneObject* o = world.find(b.name);
        ASSERT_NE(o, nullptr) << b.name;
        StorageInventory* si = o->getComponent<StorageInventory>();
        ASSERT_NE(si, nullptr) << b.name;
        EXPECT_EQ(si->type, b.kind);
        EXPECT_EQ(si->getLabel(), b.label);
        EXPECT_EQ(o->getComponent<LoadableObject>()->type, StorageInventoriesCreator::findPrefabForStorage(b.kind));
        EXPECT_EQ(o->getComponent<MiniInventory>(), nullptr) << b.name;  // no loot until opened
        UICanvasGridInventories::beginExamineSafe(si);
        MiniInventory* list = o->getComponent<MiniInventory>();
        ASSERT_NE(list, nullptr) << b.name;
        // A copy of the contents, not a reference, so the second opening is compared with what the
        // first one gave.
        auto first = list->items;
        UICanvasGridInventories::Singleton->close();
        UICanvasGridInventories::beginExamineSafe(si);
        EXPECT_EQ(list->items, first) << b.name;
        UICanvasGridInventories::Singleton->close();
    }
    host::SceneObject* corpse = world.find("Corpse_Traveller");
    ASSERT_NE(corpse, nullptr);
    AI_Target* body = corpse->getComponent<AI_Target>();
    ASSERT_NE(body, nullptr);
    EXPECT_FALSE(body->bIsAlive);
    UICanvasGridInventories::beginExamineSafe(body);
    EXPECT_NE(corpse->getComponent<MiniInventory>(), nullptr);
    UICanvasGridInventories::Singleton->close();

    // Every tree falls in 15 axe hits, for wood (and fibres while it has leaves).
    const int woodBefore = UICanvasGridInventories::safeCountAmmo(ItemType::Wood);
    const char* trees[] = {"ChopTree_Baum", "ChopTree_BaumMed", "ChopTree_Pine"};
    for (const char* name : trees) {
        host::SceneObject* o = world.find(name);
        ASSERT_NE(o, nullptr) << name;
        // Taken once up front: the position, not the object found by name, is what identifies the
        // tree through all its stages.
        const host::Vector3 at = o->transform().position();
        for (int hit = 0; hit < 15; ++hit) {
            // Looked up afresh for each hit, since a stage that falls may leave a different object
            // at the spot; one with no health left is passed over.
            Tree* tree = nullptr;
            for (LoadableObject* lo : LoadableObject::getWithinRadius(at, 0.1f))
                if (Tree* t = lo->getComponent<Tree>(); t && t->health > 0) tree = t;
            ASSERT_NE(tree, nullptr) << name << " hit " << hit;
            // True only on the blow that fells a stage: hits 0 and 1 answer false, hit 2 true, so
            // 15 hits bring down five stages.
            EXPECT_EQ(tree->applyDamage(ItemType::WP_Fire_Axe, player, 30, DamageType::Melee), hit % 3 == 2);
            frames(1);
        }
        EXPECT_TRUE(LoadableObject::getWithinRadius(at, 0.1f).empty()) << name;
    }
    // Three trees of five stages each count as 3, not 15: the skill counts whole trees.
    EXPECT_EQ(player->skills.cutDown_trees, 3);
    // A lower bound over all three trees, averaging 12 wood a tree.
    EXPECT_GE(UICanvasGridInventories::safeCountAmmo(ItemType::Wood) - woodBefore, 36);

    // The campfire takes one of the two raw meats lying beside it from the hand.
    host::SceneObject* fireObject = world.find("Campfire");
    ASSERT_NE(fireObject, nullptr);
    CampFire* fire = fireObject->getComponent<CampFire>();
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(fire->getLabel(), "Campfire");
    ASSERT_TRUE(fire->fire);
    EXPECT_FALSE(fire->fire->activeSelf());
    host::SceneObject* meatObject = world.find("Meat_Raw");
    ASSERT_NE(meatObject, nullptr);
    ViewWeapon* meat = meatObject->getComponent<ViewWeapon>();
    UICanvasGridInventories::tryToPickupWeaponSafe(meat);
    // Put straight into the hand without the raising animation, so no frames need to pass before
    // the interaction.
    player->wpn = meat;
    fire->onPlayerInteraction(player);
    EXPECT_EQ(fire->baseSlot.state, CookingState::Cooking);
    EXPECT_TRUE(fire->fire->activeSelf());
    EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(ItemType::Meat_Raw), 1);
}
