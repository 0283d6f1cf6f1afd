#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "HouseFixtures.h"
#include "RecordingBuildContext.h"
#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/render/LODGroup.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "house/UBrush.h"

using namespace house;
using namespace house_test;
using geom::dVec3;
using host::LogLevel;

namespace {

double wallVolume(const geom::BrushList& walls) {
    double v = 0;
    for (const auto& b : walls) v += b->getVolume();
    return v;
}

double sidesArea(const geom::SideList& sides) {
    double a = 0;
    for (const auto& s : sides)
        if (s->winding) a += s->winding->getArea();
    return a;
}

size_t distinctSides(const geom::SideList& sides) {
    std::set<const geom::BrushSide*> seen;
    for (const auto& s : sides) seen.insert(s.get());
    return seen.size();
}

host::SceneObject* childNamed(host::SceneObject& root, const std::string& name) {
    for (host::Transform* t : root.getComponentsInChildren<host::Transform>(true))
        if (t->sceneObject().name() == name) return &t->sceneObject();
    return nullptr;
}

double meshArea(const host::Mesh& m) {
    double a = 0;
    const auto& p = m.vertices();
    for (int s = 0; s < m.subMeshCount(); ++s) {
        const auto& ids = m.submeshTriangles(s);
        for (size_t t = 0; t + 2 < ids.size(); t += 3)
            a += 0.5 * host::Vector3::cross(p[ids[t + 1]] - p[ids[t]], p[ids[t + 2]] - p[ids[t]]).magnitude();
    }
    return a;
}

// A house of 1 m cells: fewer digits to check by hand.
struct MetreHouse : HouseScene {
    explicit MetreHouse(HGridData g) : HouseScene(std::move(g)) { hg.step = 1.0f; }
    host::SceneObject* part(const std::string& name) { return childNamed(*obj, name); }
};

}  // namespace

TEST(HouseBuild, OneRoomHouseVolumesAreasAndItsDoor) {
    // A 2 x 2 room inside a one-cell wall, a door in the wall at y = 0. No palette: the
    // foundation reaches 0.25 below ground as part of the block.
    MetreHouse h(paint({{
        "#D##",
        "#..#",
        "#..#",
        "####",
    }}));
    host::LogCapture log;
    h.hg.createHouse();

    // Block 4 x 3.45 x 4, minus the room 2 x 2.8 x 2 and the door 1 x 2 x 1.
    EXPECT_NEAR(wallVolume(h.hg.walls), 4 * 4 * 3.45 - 2 * 2 * 2.8 - 1 * 2 * 1, 1e-6);
    ASSERT_EQ(h.hg.hRooms.size(), 1u);
    const HouseGridRoom& room = *h.hg.hRooms[0];
    // The room's surfaces repeat once per room-brush face reaching their leaf: one floor, six times.
    ASSERT_EQ(room.gFloor.size(), 6u);
    EXPECT_EQ(distinctSides(room.gFloor), 1u);
    EXPECT_NEAR(sidesArea(room.gFloor) / 6, 4.0, 1e-6);

    ASSERT_EQ(h.hg.doorInfos.size(), 1u);
    const HouseHoleInfo& door = h.hg.doorInfos[0];
    EXPECT_EQ(door.type, HoleType::Door);
    EXPECT_EQ(door.roomA, 0);
    EXPECT_EQ(door.roomB, -1);
    EXPECT_EQ(h.hg.outsidePortals, std::vector<int>{0});

    // The visible surface: the outside less the doorway, the room less the doorway, the door's
    // two sides, top and floor.
    host::SceneObject* main = h.part("MainHouse");
    ASSERT_TRUE(main);
    const double outside = 2 * 16 + 4 * 4 * 3.45 - 2;
    const double inside = 2 * 4 + 4 * 2 * 2.8 - 2;
    const double doorway = 2 * 2 + 1 + 1;
    EXPECT_NEAR(meshArea(*main->getComponent<host::MeshFilter>()->sharedMesh()), outside + inside + doorway, 1e-4);
    EXPECT_TRUE(main->getComponent<host::MeshCollider>());
    EXPECT_TRUE(main->isStatic());
    EXPECT_FALSE(log.contains(LogLevel::Error, "failed to make plane for winding"));
}

