// The demo map as the game loads it: the player spawns at the chosen location with the role's kit,
// over the ground, and walks; its ladder, pond, platform and trigger are where the motor finds them.
#include "../ui/DemoMapFixture.h"
#include "characters/CharacterMotorC.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "host/anim/Animation.h"
#include "host/render/Camera.h"
#include "ai/AI_Zombie.h"
#include "ai/CampArea.h"
#include "host/render/MeshFilter.h"
#include "host/nav/NavMesh.h"
#include "host/physics/Collider.h"
#include "items/Buildable.h"
#include "items/GroundItemsSpawner.h"
#include "items/InventoryEventsListener.h"
#include "items/TriggerBase.h"
#include "items/ViewWeapon.h"
#include "items/Workbench.h"
#include "items/WeaponManager.h"
#include "ui/inventory/UICanvasGridInventories.h"
#include "ui/inventory/UIGridObject.h"

namespace {

using DemoMap = DemoMapFixture;

TEST_F(DemoMap, ThePlayerSpawnsAtTheChosenLocationWithItsKitAndWalks) {
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Farmhouse;
    CanvasLoadingScreen::chosenSpawnRole = SpawnRole::Builder;
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(30);
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "New game; spawnPoint Farmhouse, role Builder"));
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);
    ASSERT_NE(WeaponManager::Singleton.get(), nullptr);
    EXPECT_GE(WeaponManager::Singleton->weapons.size(), 30u);

    CharacterMotorC* motor = player->ch.get();
    ASSERT_NE(motor, nullptr);
    host::Vector3 at = motor->transform().position();
    EXPECT_NEAR(at.x, 20, 0.1f);
    EXPECT_NEAR(at.z, -20, 0.1f);
    EXPECT_TRUE(motor->grounded);
    EXPECT_NE(player->an.get(), nullptr);       // the stand-in hands' clip player
    EXPECT_NE(player->bone_eyes_fixed.get(), nullptr);
    EXPECT_EQ(host::Camera::main(), player->cam.get());
    EXPECT_NEAR(player->cam->transform().position().y, at.y + TestVMAnim::kStandRigHeight, 0.3f);
    // The hands sit so that their eye point is the rig's origin, frame after frame.
    host::Vector3 eyes = player->bone_eyes_fixed->position();
    host::Vector3 rig = player->cameraContainer->transform().position();
    EXPECT_LT((eyes - rig).magnitude(), 0.01f);

    // The kit: the bag, the hammer and the wood, among others, in the inventory. The map's module
    // scenes, the inventory among them, come in the frame after the player starts; the kit waits.
    for (auto [kind, n] : {std::pair{ItemType::Wood, 355}, {ItemType::WP_Hammer, 1}, {ItemType::SleepingBag, 1},
                           {ItemType::WP_Fire_Axe, 1}, {ItemType::Stone, 45}})
        EXPECT_EQ(UICanvasGridInventories::safeCountAmmo(kind), n) << host::enumName(kind);
    for (const auto& r : ViewWeapon::instances) {
        ViewWeapon* w = r.get();
        if (w && !w->owner && w->sceneObject().activeInHierarchy()) {
            EXPECT_GT((w->transform().position() - at).magnitude(), 3.0f) << host::enumName(w->itemType) << " lies by the player";
        }
    }
    // The inventory module brings the bridge to the player: what the grid takes in is the player's,
    // and what goes into its weapon slot comes into the hands.
    ASSERT_NE(InventoryEventsListener::Singleton.get(), nullptr);
    for (const auto& r : ViewWeapon::instances) {
        ViewWeapon* w = r.get();
        if (w && w->linkedUISlot) {
            EXPECT_EQ(w->owner.get(), &player->sceneObject()) << host::enumName(w->itemType);
        }
    }

    host::Input::injectKey(host::KeyCode::W, true);
    frames(50);
    host::Input::injectKey(host::KeyCode::W, false);
    EXPECT_GT(motor->transform().position().z, at.z + 2.0f);
    EXPECT_LT((player->bone_eyes_fixed->position() - player->cameraContainer->transform().position()).magnitude(), 0.01f);
}

TEST_F(DemoMap, TheLadderPondPlatformAndTriggerAreMadeForTheMotor) {
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(5);
    host::SceneObject* ladder = world.find("Ladder");
    host::SceneObject* pond = world.find("PondWater");
    host::SceneObject* platform = world.find("MovingPlatform");
    host::SceneObject* trigger = world.find("StartTrigger");
    ASSERT_TRUE(ladder && pond && platform && trigger);
    EXPECT_EQ(ladder->tag(), "Ladder");
    EXPECT_GT(host::Vector3::dot(ladder->transform().right(), host::Vector3::forward()), 0.9f);  // faced from the south
    EXPECT_EQ(pond->layer(), CharacterMotorC::kWaterLayer);
    host::Vector3 p0 = platform->transform().position();
    frames(100);
    EXPECT_GT((platform->transform().position() - p0).magnitude(), 0.5f);  // it moves
}

TEST_F(DemoMap, BuildingPiecesBenchLootAreasAndTriggersAreInPlace) {
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(20);
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << firstError(log);
    std::erase_if(Buildable::prefabs, [](const host::Ref<Buildable>& b) { return !b; });  // earlier maps' templates
    std::vector<SharedPrefabCode> kinds;
    for (const auto& b : Buildable::prefabs) kinds.push_back(b->code);
    EXPECT_EQ(kinds, (std::vector<SharedPrefabCode>{SharedPrefabCode::Buildable_WoodenWall, SharedPrefabCode::Buildable_WoodenFloor}));
    for (const auto& b : Buildable::prefabs) {
        ASSERT_TRUE(b);
        EXPECT_FALSE(b->reqs.empty());
        EXPECT_EQ(b->sceneObject().layer(), host::LayerMask::nameToLayer("Buildable"));
    }
    host::SceneObject* bench = world.find("Workbench");
    ASSERT_NE(bench, nullptr);
    EXPECT_EQ(bench->getComponent<Workbench>()->type, WorkbenchType::Workbench_Creating);
    ASSERT_NE(ItemSpawnAreasManager::Singleton.get(), nullptr);
    EXPECT_EQ(ItemSpawnAreasManager::Singleton->areas.size(), 2u);
    EXPECT_NE(world.findObjectOfType<GroundItemsSpawner>(), nullptr);
    host::SceneObject* trap = world.find("GlassShardsTrigger");
    ASSERT_NE(trap, nullptr);
    EXPECT_EQ(trap->getComponent<TriggerHurt>()->type, TriggerHurtType::GlassShardTrap);
    EXPECT_NE(world.find("SaveGameTrigger")->getComponent<TriggerSaveGameIcon>(), nullptr);
    EXPECT_TRUE(world.find("CampTerritoryTrigger")->getComponent<TriggerAttackPlayer>()->area);
    host::SceneObject* fallen = world.find("Zombie_Ragdolled");
    ASSERT_NE(fallen, nullptr);
    EXPECT_EQ(fallen->getComponent<AI_Zombie>()->ani, ZombieAnim::Ragdoll);

    // A wall's preview is built of planks by the mesh builder.
    host::SceneObject* wall = host::instantiate(Buildable::prefabs[0]->sceneObject());
    wall->setActive(true);
    auto* mf = wall->getComponent<host::MeshFilter>();
    ASSERT_TRUE(mf && mf->sharedMesh());
    EXPECT_EQ(mf->sharedMesh()->vertexCount(), 6 * 24);
    host::Vector3 size = wall->getComponent<Buildable>()->originalSize;
    EXPECT_NEAR(size.x, 2, 1e-4f);
    EXPECT_NEAR(size.y, 2, 1e-4f);
}

// The map ships its navigation mesh: loading it builds nothing while its geometry is the one baked,
// and a change to its static geometry has the mesh built anew from the scene.
TEST_F(DemoMap, TheShippedNavigationBakeIsUsedUntilTheGeometryChanges) {
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(10);
    ASSERT_TRUE(host::NavMesh::isBuilt());
    EXPECT_TRUE(host::NavMesh::lastBuildStats().fromBake)
        << "the bake no longer matches the map: run ashgrove-navbake (make navbake)";
    EXPECT_GT(host::NavMesh::lastBuildStats().polygons, 0);
    EXPECT_FALSE(log.containsPart(host::LogLevel::Info, "is out of date")) << "a stage of the load does not match the bake";

    host::SceneObject* moved = nullptr;
    for (host::SceneObject* o : world.allObjects(false))
        if (o->isStatic() && o->getComponent<host::Collider>()) {
            moved = o;
            break;
        }
    ASSERT_NE(moved, nullptr);
    moved->transform().setPosition(moved->transform().position() + host::Vector3(3, 0, 3));
    host::LogCapture after;
    EXPECT_TRUE(host::NavMesh::rebuild());
    EXPECT_FALSE(host::NavMesh::lastBuildStats().fromBake);
    EXPECT_TRUE(after.contains(host::LogLevel::Info,
                               "Navigation: the baked mesh of NavMeshBake is out of date (the scene's geometry changed "
                               "since it was baked); building anew"));
}

}  // namespace
