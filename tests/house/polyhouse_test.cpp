// The polyline house: shells extruded into solids, rooms and door markers cut out of them.
#include <gtest/gtest.h>

#include "host/core/World.h"
#include "house/HouseDefs.h"
#include "house/Polyline.h"
#include "house/PolylineHouse.h"

using namespace house;
using geom::dVec3;
using host::Vector3;

namespace {

// A world with one House whose parts are child objects. The members are initialised in the order
// they are declared, so world must stay ahead of obj, and obj ahead of house.
struct PolyHouse {
    host::World world;
    host::SceneObject* obj = world.createObject("PolyHouse");
    House& house = obj->addComponent<House>();

    // Makes a child that carries just the polyline. The caller adds the component that says what
    // the outline is for, and must do so before world.step(), after which the tests find the
    // brushes built.
    host::SceneObject* outline(const char* name, std::vector<Vector3> nodes) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setParent(&obj->transform());
        o->addComponent<Polyline>().nodes = std::move(nodes);
        return o;
    }
    // Counts direct children only, not deeper descendants.
    int children(const std::string& name) const {
        int n = 0;
        for (host::Transform* c : obj->transform().children()) n += c->sceneObject().name() == name ? 1 : 0;
        return n;
    }
    bool solid(Vector3 p) const { return geom::Brush::isInsideAnyOf(house.brushes, dVec3(p), 0); }
};

TEST(PolylineHouse, ShellsWithoutCuttersStandAsTheyAre) {
    PolyHouse h;
    // The stray 6.01 is there for the snapping: 6.01 / 0.05 = 120.2 rounds to 120, which gives
    // 6.0.
    h.outline("Shell", {{0, 0, 0}, {6.01f, 0, 0}, {6, 0, 4}, {0, 0, 4}})->addComponent<HouseShell>();
    h.world.step();
    ASSERT_EQ(h.house.brushes.size(), 1u);
    const geom::dBounds bb = h.house.brushes[0]->getBounds();
    EXPECT_NEAR(bb.maxs.x, 6.0, 1e-6) << "snapped to 0.05";
    EXPECT_NEAR(bb.mins.y, 0.0, 1e-6);
    EXPECT_NEAR(bb.maxs.y, 3.0, 1e-6);
    EXPECT_EQ(h.children("DebugBrush"), 1);
}

TEST(PolylineHouse, RoomsAndDoorMarkersCutOpeningsAndTheBspReplacesTheDebugBrushes) {
    PolyHouse h;
    h.outline("Shell", {{0, 0, 0}, {6, 0, 0}, {6, 0, 4}, {0, 0, 4}})->addComponent<HouseShell>();
    // The room lies 0.2 inside the shell on each side, which leaves walls 0.2 thick.
    h.outline("Room", {{0.2f, 0, 0.2f}, {5.8f, 0, 0.2f}, {5.8f, 0, 3.8f}, {0.2f, 0, 3.8f}})->addComponent<HouseRoom>();
    host::SceneObject* door = h.world.createObject("Door");
    door->transform().setParent(&h.obj->transform());
    // z = 0.1 is the middle of the wall that spans z 0 to 0.2.
    door->transform().setLocalPosition({3, 0, 0.1f});
    HouseDoor& marker = door->addComponent<HouseDoor>();  // no nodes: a unit square
    h.world.step();
    EXPECT_EQ(marker.nodes.size(), 4u);
    // One convex brush cannot hold a cavity, so the cut shell has to end up as several.
    EXPECT_GT(h.house.brushes.size(), 1u);
    // The next three probes climb the same spot of the wall: solid at 0.1, open at 1.0 and solid
    // again at 2.4.
    EXPECT_TRUE(h.solid({3, 0.1f, 0.1f})) << "the sill below the door stays";
    EXPECT_FALSE(h.solid({3, 1.0f, 0.1f})) << "the door opening";
    EXPECT_TRUE(h.solid({3, 2.4f, 0.1f})) << "the wall above the door";
    EXPECT_TRUE(h.solid({1, 1.0f, 0.1f})) << "the wall beside it";
    EXPECT_FALSE(h.solid({3, 1.0f, 2.0f})) << "inside the room";
    EXPECT_TRUE(h.solid({3, 0.1f, 2.0f})) << "the floor under the room";
    EXPECT_EQ(h.children("DebugBrush"), static_cast<int>(h.house.brushes.size()));

    // The BSP is a separate call, not part of the step, and it swaps the debug children for a
    // single sides object.
    h.house.buildBSP();
    EXPECT_EQ(h.children("DebugBrush"), 0);
    EXPECT_EQ(h.children("SidesObject"), 1);
}

}  // namespace
