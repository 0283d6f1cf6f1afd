// The demo map's houses, streets and forest, loaded from the scene file and started.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/LODGroup.h"
#include "host/render/MeshFilter.h"
#include "house/HouseGrid.h"
#include "house/HouseVisManager.h"
#include "house/PolylineRoad.h"

using namespace house;
using host::LogLevel;

namespace {

// Searches the whole world and returns the first object with this name, or null. It suits names
// that occur once on the map; parts such as MainHouse exist in both houses and need childNamed.
host::SceneObject* find(host::World& w, const std::string& name) {
    for (host::Transform* t : w.findObjectsOfType<host::Transform>(true))
        if (t->sceneObject().name() == name) return &t->sceneObject();
    return nullptr;
}

host::SceneObject* childNamed(host::SceneObject& root, const std::string& name) {
    for (host::Transform* t : root.getComponentsInChildren<host::Transform>(true))
        if (t->sceneObject().name() == name) return &t->sceneObject();
    return nullptr;
}

// gtest makes a new fixture for each test, so each one loads and starts its own map and sees no
// changes made by another. As a member, log is already listening when SetUp loads the scene, so
// messages from loading and from the first step are in it.
struct DemoMap : ::testing::Test {
    host::World world;
    host::LogCapture log;
    void SetUp() override {
        // Has to come before loading and stepping, or the draws would go on from whatever state an
        // earlier test left behind.
        host::Random::seed(20261226);  // furnishing draws from the global stream: the same rooms every run
        std::ifstream in(std::string(ASHGROVE_SOURCE_DIR) + "/content/world/bundles/demo_map/scenes/Ashgrove_Demo.json");
        std::stringstream text;
        text << in.rdbuf();
        // A failed ASSERT in SetUp makes gtest skip the test body, so the tests need not check the
        // load again.
        ASSERT_TRUE(world.buildFromSceneText(text.str(), "Ashgrove_Demo"));
        world.step();
    }
};

}  // namespace

TEST_F(DemoMap, TwoHousesOfDifferentShapesAndStoreysStandBuilt) {
    for (const char* name : {"Cottage", "TownHouse"}) {
        SCOPED_TRACE(name);
        host::SceneObject* h = find(world, name);
        ASSERT_TRUE(h);
        HouseGrid* hg = h->getComponent<HouseGrid>();
        ASSERT_TRUE(hg);
        host::SceneObject* main = childNamed(*h, "MainHouse");
        ASSERT_TRUE(main);
        EXPECT_TRUE(main->getComponent<host::MeshCollider>());
        // A lower bound that tells a built house from an empty or box-like mesh without fixing its
        // exact geometry.
        EXPECT_GT(main->getComponent<host::MeshFilter>()->sharedMesh()->vertices().size(), 100u);
        ASSERT_TRUE(h->getComponent<host::LODGroup>());
        EXPECT_EQ(h->getComponent<host::LODGroup>()->getLODs().size(), 3u);
        EXPECT_GE(hg->hRooms.size(), 2u);
        EXPECT_FALSE(hg->outsidePortals.empty()) << "a door out";
    }
    // find cannot return null here: a missing house would have ended the test at the ASSERT in the
    // loop.
    const HouseGrid& cottage = *find(world, "Cottage")->getComponent<HouseGrid>();
    EXPECT_EQ(cottage.roofs.size(), 2u) << "a gable roof";
    const HouseGrid& town = *find(world, "TownHouse")->getComponent<HouseGrid>();
    EXPECT_EQ(town.getTotalFloors(), 2);
    EXPECT_EQ(town.stairsUps.size(), 1u);
    EXPECT_EQ(town.stairExits.size(), 1u);
    std::set<int> floors;
    // Floods do not cross storeys, so a room's first brush is enough to tell its floor. The set
    // then shows that both storeys have at least one room.
    for (const auto& r : town.hRooms) floors.insert(r->brushes.at(0)->floorIndex);
    EXPECT_EQ(floors, (std::set<int>{0, 1}));
    // Other warnings are let through; only one about a solid that is not closed fails the test.
    for (const std::string& line : log.texts(LogLevel::Warning))
        EXPECT_EQ(line.find("not a closed solid"), std::string::npos) << line;
    // Components of the rest of the map live above the house library; nothing else may fail.
    for (const std::string& line : log.texts(LogLevel::Error))
        EXPECT_NE(line.find("unknown component type"), std::string::npos) << line;
}

TEST_F(DemoMap, StreetsMeetAtTheCrossroadAndTheForestStandsInsideItsOutline) {
    auto* cross = find(world, "Crossroad")->getComponent<PolylineCrossroad>();
    ASSERT_TRUE(cross);
    auto road = [&](const char* n) { return find(world, n)->getComponent<PolylineRoad>(); };
    std::set<std::string> exits;
    // The street asked about is left out of its own exits, so three streets at the crossing give
    // two names.
    for (const PolylineRoad* r : cross->findExitsFor(road("StreetWest"))) exits.insert(r->sceneObject().name());
    EXPECT_EQ(exits, (std::set<std::string>{"StreetEast", "StreetNorth"}));
    EXPECT_EQ(road("StreetWest")->getCrossroadFor(1), cross);
    EXPECT_EQ(road("StreetNorth")->getCrossroadFor(0), cross);

    host::SceneObject* forest = find(world, "Forest");
    const Polyline* outline = forest->getComponent<Polyline>();
    // The loop below proves nothing if there are no children, so their number is first compared
    // with the generator's own setting.
    ASSERT_EQ(forest->transform().childCount(), forest->getComponent<PolylineForestGen>()->treesCount);
    for (host::Transform* t : forest->transform().children())
        EXPECT_TRUE(outline->isInsideXZ(t->position())) << t->sceneObject().name();
    // Street surfaces and trunks are solid brushes: two streets and one trunk per tree.
    int brushes = 0;
    // Counts over the whole world, so another object of this name with a mesh collider, placed
    // anywhere on the map, would change the result. With 10 trees the count must be 12.
    for (host::MeshCollider* c : world.findObjectsOfType<host::MeshCollider>())
        if (c->sceneObject().name() == "DebugBrush") ++brushes;
    EXPECT_EQ(brushes, 2 + forest->transform().childCount());
}

TEST_F(DemoMap, HousesAreFurnishedWithHungDoorsAndGlazedWindows) {
    for (const char* name : {"Cottage", "TownHouse"}) {
        SCOPED_TRACE(name);
        host::SceneObject* h = find(world, name);
        const HouseGrid& hg = *h->getComponent<HouseGrid>();
        // Pieces are drawn at random; the rooms with many tries (kitchen, bathroom, office) always
        // get some, so each house has at least one room with more than its lamp.
        size_t furnished = 0;
        // Counts the rooms with at least two pieces, since a single piece may be just the lamp:
        // sizes 1, 4 and 1 add 0 + 1 + 0.
        for (const auto& r : hg.hRooms) furnished += r->furniture.size() > 1 ? 1 : 0;
        EXPECT_GE(furnished, 1u);
        EXPECT_FALSE(h->getComponentsInChildren<Door>().empty());
        EXPECT_TRUE(childNamed(*h, "GlassBrush"));
        EXPECT_TRUE(childNamed(*h, "wallSocket"));
    }
    // Looked up in the world and not under a house, so one manager is enough for both.
    EXPECT_TRUE(world.findObjectOfType<HouseVisManager>());
}
