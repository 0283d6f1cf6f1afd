// The demo map's roads as the game loads them: traffic starts around the player, the cars drive
// on the ground, and the parked car by the start can be driven.
#include "../ui/DemoMapFixture.h"
#include "ai/TrafficSystem.h"
#include "ai/VehicleAI.h"
#include "ai/VehicleCar.h"
#include "characters/CharacterMotorC.h"
#include "characters/PlayerVehicleInput.h"
#include "characters/TestVMAnim.h"
#include "foundation/CanvasLoadingScreen.h"
#include "house/PolylineRoad.h"

namespace {

using DemoTraffic = DemoMapFixture;

TEST_F(DemoTraffic, CarsDriveTheDemoRoadsAndTheParkedCarCanBeDriven) {
    host::LogCapture log;
    ASSERT_TRUE(world.loadSceneNow("Ashgrove_Demo", host::LoadSceneMode::Single));
    frames(2);
    TrafficSystem* ts = TrafficSystem::Singleton.get();
    ASSERT_TRUE(ts);
    EXPECT_EQ(ts->roads.size(), 8u);
    EXPECT_EQ(ts->prefabs.size(), 2u);
    for (const auto& r : ts->roads) {
        ASSERT_TRUE(r);
        // Every lane meets the crossroads at one of its ends.
        EXPECT_TRUE(r->start || r->end) << r->sceneObject().name();
    }
    // The player starts at the map's origin, within reach of the northern arm.
    EXPECT_GE(ts->cars.size(), 1u);
    EXPECT_LE(ts->cars.size(), 5u);

    frames(400);
    for (const auto& c : ts->cars) {
        if (!c) continue;
        const host::Transform& t = c->transform();
        EXPECT_GT(t.up().y, 0.9f) << c->sceneObject().name();  // upright on its wheels
        EXPECT_GT(t.position().y, -0.5f);
        EXPECT_LT(t.position().y, 2.0f);
    }
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);

    host::SceneObject* parked = world.find("Car_Parked");
    ASSERT_TRUE(parked);
    VehicleCar* car = parked->getComponent<VehicleCar>();
    ASSERT_TRUE(car);
    EXPECT_EQ(car->wheels.size(), 4u);
    const host::Vector3 start = parked->transform().position();
    car->attachPlayer();
    ASSERT_TRUE(PlayerVehicleInput::isActiveVehicleInput());
    host::Input::injectKey(host::KeyCode::W, true);
    frames(150);
    host::Input::injectKey(host::KeyCode::W, false);
    EXPECT_GT((parked->transform().position() - start).magnitude(), 2.0f);
    car->detachPlayer();
    EXPECT_FALSE(PlayerVehicleInput::isActiveVehicleInput());
    EXPECT_TRUE(TestVMAnim::Singleton->ch->sceneObject().activeInHierarchy());
}

}  // namespace
