// Loose loot around the player: the ground spawner's ring of stones and the marker boxes that drop a
// bag once when the player comes near.
#include <cmath>

#include "PlayerFixture.h"
#include "foundation/SleepingBag.h"
#include "host/core/Random.h"
#include "items/GroundItemsSpawner.h"
#include "items/StorageInventory.h"

using host::Vector3;

namespace {

// Fixture with a wide floor whose top is at y = 0, a stone template to copy and a spawner that
// starts with the player at the origin. A frame is 0.02 s, so 50 frames are one second in the
// counts below.
struct GroundItems : PlayerWorld {
    GroundItemsSpawner* spawner = nullptr;

    GroundItems() {
        // A fixed seed makes the random choices the same on each run.
        host::Random::seed(11);
        box("Ground", {0, -0.5f, 0}, {400, 1, 400});
        addTemplate(ItemType::Stone, WPAnimGroup::SMG, 1, 10);
        makePlayer({0, 0, 0});
        spawner = &world.createObject("GroundItemsSpawner")->addComponent<GroundItemsSpawner>();
        frames(1);
    }
    // Distance on the ground plane; height is left out so that it does not stretch the ring's
    // radius.
    static float flat(Vector3 a, Vector3 b) { return Vector3{a.x - b.x, 0, a.z - b.z}.magnitude(); }
    Vector3 feet() const { return body->transform().position(); }
};

TEST_F(GroundItems, StandingStillFillsSixStonesOutOfSightEachInANewDirection) {
    player->camPitch = -80;  // at the sky: no point of the ring is in view
    size_t seen = 0;
    float lastAngle = spawner->nextAngleToSpawn;
    int lastFrame = 0;
    // 20 s in all, enough for six stones at 2 s each with time left to show that no seventh comes.
    for (int f = 1; f <= 1000; ++f) {
        frames(1);
        if (spawner->spawned.size() == seen) continue;
        ASSERT_EQ(spawner->spawned.size(), seen + 1) << "one at a time";
        ViewWeapon* stone = spawner->spawned.back().get();
        ASSERT_NE(stone, nullptr);
        EXPECT_EQ(stone->itemType, ItemType::Stone);
        EXPECT_EQ(stone->spawner.get(), spawner);
        EXPECT_EQ(&stone->transform().parent()->sceneObject(), &spawner->sceneObject());
        float r = flat(stone->transform().position(), feet());
        EXPECT_GE(r, 9.99f);
        EXPECT_LE(r, 20.01f);
        EXPECT_NEAR(stone->transform().position().y, 0, 1e-3f);
        EXPECT_FALSE(TestVMAnim::canCameraSeePoint(stone->transform().position()));
        // Taken without wrapping at 360, so the angle must keep growing. Multiples of 45 are exact
        // in a float, which is why == is good enough.
        float turn = spawner->nextAngleToSpawn - lastAngle;
        EXPECT_TRUE(turn == 45 || turn == 90 || turn == 135) << turn;
        for (const auto& w : ViewWeapon::instances) EXPECT_NE(w.get(), stone) << "a spawned stone is never saved";
        if (seen > 0) {
            // Half a second for the step and 1.5 s of pause make 100 frames; one frame is allowed
            // for rounding.
            EXPECT_GE(f - lastFrame, 99) << "the next one comes 2 s later";
        }
        lastAngle = spawner->nextAngleToSpawn;
        lastFrame = f;
        ++seen;
    }
    EXPECT_EQ(spawner->spawned.size(), 6u);  // a target of 5 keeps six

    // A taken stone is forgotten and the ring refills.
    ViewWeapon* taken = spawner->spawned.front().get();
    taken->disconnectFromGroundItemSpawner();
    // Checked before any frame runs: the stone leaves the list in the call itself.
    EXPECT_EQ(spawner->spawned.size(), 5u);
    frames(150);
    EXPECT_EQ(spawner->spawned.size(), 6u);
}

TEST_F(GroundItems, ADirectionInViewWaitsUntilThePlayerLooksAway) {
    frames(200);
    EXPECT_TRUE(spawner->spawned.empty());
    // The angle has not moved on, so a direction in view is tried again and not skipped.
    EXPECT_EQ(spawner->nextAngleToSpawn, 0.0f);
    player->camYaw = 180;
    // 0.6 s, just over one step of half a second.
    frames(30);
    ASSERT_EQ(spawner->spawned.size(), 1u);
    EXPECT_GT(spawner->spawned[0]->transform().position().z, 9.9f);  // the same direction, now behind
}

TEST_F(GroundItems, StonesLeftMoreThan40mBehindGoOnePerStep) {
    player->camPitch = -80;
    // 14 s, since six stones need about 12.
    frames(700);
    ASSERT_EQ(spawner->spawned.size(), 6u);
    player->setPosition({150, 0, 150});
    // Sets the countdown so that the step falls at a known time: 0.5 s is 25 frames, and 26 leave
    // one to spare.
    spawner->timeUntilNextUpdate = 0.5f;
    frames(26);  // one step
    EXPECT_EQ(spawner->spawned.size(), 5u);
    frames(26);
    EXPECT_EQ(spawner->spawned.size(), 4u);
    EXPECT_EQ(spawner->countItemsWithingRing({0, 5, 0}, 40), 4);
    // A step that removes a stone does not also place one. Even with the count down at 5, where
    // the ring would otherwise refill, the next step removes another and none appears by the
    // player.
    EXPECT_EQ(spawner->countItemsWithingRing({150, 0, 150}, 40), 0);
}

TEST_F(GroundItems, WithoutATemplateTheStepEndsAndTheDirectionStays) {
    spawner->toSpawn = {ItemType::Wood};  // no template for wood
    player->camPitch = -80;
    // 6 s, so the attempt fails many times over and not just once.
    frames(300);
    EXPECT_TRUE(spawner->spawned.empty());
    EXPECT_EQ(spawner->nextAngleToSpawn, 0.0f);
    EXPECT_LE(spawner->timeUntilNextUpdate, 0.5f);  // no 1.5 s pause after a failed attempt
}

// Adds the area manager and its boxes to the same world. The stone spawner is switched off, so
// that the bags are the only loot to appear.
struct SpawnAreas : GroundItems {
    ItemSpawnAreasManager* mgr = nullptr;

    SpawnAreas() {
        spawner->setEnabled(false);
        PrefabCachingSystem::makeSureItExists();
        for (SharedPrefabCode code : {SharedPrefabCode::Backpack, SharedPrefabCode::Backpack_Traveler,
                                      SharedPrefabCode::Backpack_Medical, SharedPrefabCode::Trashbag}) {
            host::SceneObject* bag = world.createObject("Bag_" + host::enumName(code));
            bag->addComponent<StorageInventory>();
            PrefabCachingSystem::makeSurePrefabIsCached_bySceneObject(bag, code);
            // The cache keeps what it needs, and the source object must go or bags() would count
            // it.
            host::destroy(bag);
        }
    }
    // The manager with one box per position (2 m high), made before it wakes.
    void areasAt(std::vector<Vector3> at) {
        host::SceneObject* root = world.createObject("ItemSpawnAreas");
        // Kept inactive while the boxes are added, so the manager wakes at setActive(true) with
        // all of them in place.
        root->setActive(false);
        for (Vector3 p : at) {
            host::SceneObject* o = world.createObject("Area");
            o->transform().setParent(&root->transform(), false);
            o->transform().setPosition(p);
            // A default box of one metre scaled by 2: with its centre at y = 1 it reaches from 0
            // to 2.
            o->transform().setLocalScale({2, 2, 2});
            o->addComponent<host::BoxCollider>();
        }
        mgr = &root->addComponent<ItemSpawnAreasManager>();
        root->setActive(true);
    }
    std::vector<StorageInventory*> bags() const { return world.findObjectsOfType<StorageInventory>(); }
    // The index follows the order of the positions given to areasAt.
    ItemSpawnAreaState state(int i) const { return mgr->areas[static_cast<size_t>(i)]->state; }
};

TEST_F(SpawnAreas, ABoxNearThePlayerDropsOneBagAtItsBottomOnce) {
    areasAt({{0, 1, 100}, {0, 1, 300}});
    ASSERT_EQ(mgr->areas.size(), 2u);
    EXPECT_FALSE(mgr->areas[0]->getComponent<host::BoxCollider>()->enabled());  // markers only
    frames(5);
    EXPECT_TRUE(bags().empty());
    EXPECT_EQ(state(0), ItemSpawnAreaState::Inactive);

    player->setPosition({0, 0, 70});  // 30 m from the first box
    frames(5);
    EXPECT_EQ(state(0), ItemSpawnAreaState::Spawned);
    EXPECT_EQ(state(1), ItemSpawnAreaState::Inactive);
    ASSERT_EQ(bags().size(), 1u);
    Vector3 p = bags()[0]->transform().position();
    EXPECT_NEAR(p.x, 0, 1e-4f);
    // The box's centre is at y = 1 and it is 2 m high, so its bottom is at 0.
    EXPECT_NEAR(p.y, 0, 1e-4f);
    EXPECT_NEAR(p.z, 100, 1e-4f);

    // Through the box and out again, in moves long enough to be rechecked, so only its Spawned
    // state prevents a second bag.
    player->setPosition({0, 0, 105});
    frames(5);
    player->setPosition({0, 0, 60});
    frames(5);
    EXPECT_EQ(bags().size(), 1u) << "each box yields one bag";
}

TEST_F(SpawnAreas, ShortMovesDoNotRecheckAndBoxesByTheBagAreIgnoredForGood) {
    areasAt({{0, 1, 44}, {60, 1, 0}});
    // Put the bag's saved area over the second box.
    host::SceneObject* bagObj = world.createObject("SleepingBag");
    bagObj->transform().setPosition({60, 0, 0});
    SleepingBedAreaTracker::onSleepingBedPlaced(&bagObj->addComponent<SleepingBag>());

    player->setPosition({0, 0, 3});  // 41 m from the first box
    frames(3);
    EXPECT_EQ(state(0), ItemSpawnAreaState::Inactive);
    player->setPosition({0, 0, 5});  // 2 m on: too short to recheck, though now within 40 m
    frames(3);
    EXPECT_EQ(state(0), ItemSpawnAreaState::Inactive);
    // The distance counts from z = 3, the last check, and not from z = 5: a short move does not
    // shift the reference. The box is now 37 m away.
    player->setPosition({0, 0, 7});  // 4 m from the last check
    frames(3);
    EXPECT_EQ(state(0), ItemSpawnAreaState::Spawned);

    // 30 m from the second box, near enough to drop a bag if the sleeping bag were not there.
    player->setPosition({30, 0, 0});
    frames(5);
    EXPECT_EQ(state(1), ItemSpawnAreaState::Ignored);
    host::destroy(bagObj);
    frames(1);
    // Far enough for a new check and only 20 m from the box, with the sleeping bag gone: the state
    // still holds.
    player->setPosition({40, 0, 0});
    frames(5);
    EXPECT_EQ(state(1), ItemSpawnAreaState::Ignored);
    EXPECT_EQ(bags().size(), 1u);
}

}  // namespace
