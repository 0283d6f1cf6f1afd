#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <tuple>

#include "HouseFixtures.h"
#include "MeshChecks.h"
#include "RecordingBuildContext.h"
#include "host/core/Log.h"
#include "host/physics/Collider.h"
#include "host/physics/Rigidbody.h"
#include "host/render/LODGroup.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "house/UBrush.h"
#include "procmesh/ProceduralGeneratorLibrary.h"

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
    h.hg.windowGenMode = WindowGenMode::Mesh;  // the door frame is its own object, not part of the block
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
    EXPECT_NEAR(meshchecks::area(*main->getComponent<host::MeshFilter>()->sharedMesh()), outside + inside + doorway, 1e-4);
    EXPECT_TRUE(main->getComponent<host::MeshCollider>());
    EXPECT_TRUE(main->isStatic());
    EXPECT_FALSE(log.contains(LogLevel::Error, "failed to make plane for winding"));
}


TEST(HouseBuild, TwoRoomHouseGraphLevelsAndRebuild) {
    // Two rooms joined by an inner door, the left one with a door out.
    MetreHouse h(paint({{
        "#D#####",
        "#..#..#",
        "#..D..#",
        "#######",
    }}));
    h.hg.createHouse();
    ASSERT_EQ(h.hg.hRooms.size(), 2u);
    ASSERT_EQ(h.hg.doorInfos.size(), 2u);
    int inner = -1, outer = -1;
    for (size_t i = 0; i < h.hg.doorInfos.size(); ++i)
        (h.hg.doorInfos[i].roomB == -1 ? outer : inner) = static_cast<int>(i);
    ASSERT_GE(inner, 0);
    ASSERT_GE(outer, 0);
    const HouseHoleInfo& d = h.hg.doorInfos[inner];
    EXPECT_NE(d.roomA, d.roomB);
    EXPECT_EQ(d.getOtherRoom(d.roomA), d.roomB);
    EXPECT_EQ(h.hg.outsidePortals, std::vector<int>{outer});
    // Each room sees its own portals: the left room two (inner and outer door), the right one.
    const int left = h.hg.doorInfos[outer].roomA;
    const int right = d.getOtherRoom(left);
    EXPECT_EQ(h.hg.hRooms[left]->portals.size(), 2u);
    EXPECT_EQ(h.hg.hRooms[right]->portals.size(), 1u);
    EXPECT_EQ(h.hg.portals.size(), 3u);

    // Three levels: near, middle without bands, far shell.
    const auto* lod = h.obj->getComponent<host::LODGroup>();
    ASSERT_TRUE(lod);
    ASSERT_EQ(lod->getLODs().size(), 3u);
    EXPECT_FLOAT_EQ(lod->getLODs()[0].screenRelativeTransitionHeight, 0.25f);
    EXPECT_FLOAT_EQ(lod->getLODs()[1].screenRelativeTransitionHeight, 0.15f);
    EXPECT_FLOAT_EQ(lod->getLODs()[2].screenRelativeTransitionHeight, 0.01f);
    auto names = [](const host::LOD& l) {
        std::vector<std::string> n;
        for (const auto& r : l.renderers) n.push_back(r->sceneObject().name());
        return n;
    };
    EXPECT_EQ(names(lod->getLODs()[0]), (std::vector<std::string>{"MainHouse", "OutlineObj"}));
    EXPECT_EQ(names(lod->getLODs()[1]), std::vector<std::string>{"MainHouse"});
    EXPECT_EQ(names(lod->getLODs()[2]), std::vector<std::string>{"MainHouseLOD1"});
    EXPECT_TRUE(h.part("House_LOD0"));
    EXPECT_FALSE(h.part("MainHouseLOD1")->getComponent<host::MeshCollider>());
    EXPECT_TRUE(h.part("MainHouseLOD1")->isStatic());

    // A rebuild replaces everything it made: the same objects, one body, one group.
    const size_t before = h.obj->getComponentsInChildren<host::Transform>(true).size();
    h.hg.createHouse();
    EXPECT_EQ(h.obj->getComponentsInChildren<host::Transform>(true).size(), before);
    EXPECT_EQ(h.obj->getComponents<host::Rigidbody>().size(), 1u);
    EXPECT_EQ(h.obj->getComponents<host::LODGroup>().size(), 1u);
    EXPECT_EQ(h.hg.hRooms.size(), 2u);
    EXPECT_EQ(h.hg.doorInfos.size(), 2u);
}

TEST(HouseBuild, GridWithoutSolidCellsBuildsNothing) {
    MetreHouse h(paint({{"   ", "   "}}));
    host::LogCapture log;
    h.hg.createHouse();
    EXPECT_TRUE(log.contains(LogLevel::Warning, "HouseGrid House: the grid has no solid cells; nothing is built"));
    EXPECT_TRUE(h.hg.walls.empty());
    EXPECT_EQ(h.obj->transform().childCount(), 0);
}

TEST(HouseBuild, StartComponentBuildsTheHouseAndItsBand) {
    // One storey, a 3 x 3 room: the band runs around the outside between 3.0 and 3.3.
    MetreHouse h(paint({{
        "#####",
        "#...#",
        "#...#",
        "#...#",
        "#####",
    }}));
    h.obj->addComponent<BuildHouseGridOnStart>();
    h.world.step();
    ASSERT_TRUE(h.part("MainHouse"));
    ASSERT_FALSE(h.hg.outlineBrushes.empty());
    geom::dBounds all = h.hg.outlineBrushes[0]->getBounds();
    for (const auto& b : h.hg.outlineBrushes) {
        all.addPoint(b->getBounds().mins);
        all.addPoint(b->getBounds().maxs);
    }
    EXPECT_NEAR(all.mins.y, 3.0, 1e-4);
    EXPECT_NEAR(all.maxs.y, 3.3, 1e-4);
    // Around the 5 x 5 block; the corners move 0.15 out along the corner's mean normal.
    EXPECT_NEAR(all.mins.x, -0.15 / std::sqrt(2.0), 1e-4);
    EXPECT_NEAR(all.maxs.z, 5 + 0.15 / std::sqrt(2.0), 1e-4);
    EXPECT_TRUE(h.part("OutlineObj"));
}

TEST(HouseRoof, SlabsAndCuttersPerStyle) {
    struct Case {
        const char* name;
        RoofType type;
        size_t slabs;
    };
    const Case cases[] = {
        {"none", RoofType::None, 0},          {"gable", RoofType::ShapeV, 2},
        {"half right", RoofType::ShapeVOnlyRight, 1}, {"half left", RoofType::ShapeVOnlyLeft, 1},
        {"lean-to right", RoofType::ShapeRight, 1},   {"lean-to left high", RoofType::ShapeLeftHigh, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MetreHouse h(HGridData(2, 1, 2));
        h.hg.lastFloorRoofType = c.type;
        // The top-floor footprint: 2 m along x, 1 m along z.
        geom::BrushPtr fp = geom::Brush::brushFromBounds(0.0f, 3.2f, 0.0f, 2.0f, 6.4f, 1.0f);
        fp->floorIndex = 1;
        h.hg.nonOutsides.push_back(fp);
        h.hg.generateRoof();
        EXPECT_EQ(h.hg.roofs.size(), c.slabs);
        EXPECT_EQ(h.hg.roofCutters.size(), c.slabs);
        if (c.type != RoofType::ShapeV) continue;
        // The ridge along x at z = 0.5, y = 6.4, past both gables by 0.35; eaves at 3.2 before the extension.
        const geom::dBounds cut = h.hg.roofCutters[0]->getBounds();
        EXPECT_NEAR(cut.mins.x, -0.35, 1e-6);
        EXPECT_NEAR(cut.maxs.x, 2.35, 1e-6);
        EXPECT_NEAR(cut.mins.y, 3.2, 1e-5);
        EXPECT_NEAR(cut.mins.z, 0.5, 1e-6);
        EXPECT_NEAR(cut.maxs.z, 1.0, 1e-6);
        const geom::dBounds slab = h.hg.roofs[0]->getBounds();
        // Slab B: 0.2 thick, its eave 0.5 further down the slope (rise 3.2 over 0.5).
        const double slope = std::sqrt(3.2 * 3.2 + 0.5 * 0.5);
        EXPECT_NEAR(slab.maxs.y, 6.6, 1e-5);
        EXPECT_NEAR(slab.mins.y, 3.2 - 0.5 * 3.2 / slope, 1e-5);
        EXPECT_NEAR(slab.maxs.z, 1.0 + 0.5 * 0.5 / slope, 1e-5);
    }
}

TEST(HouseStairs, FlightStepsRisesTreadsAndExit) {
    // 15 x 4 cells on floor 0, replaced by Empty: 16 steps of 0.2 over a run of 1.5.
    HouseScene h(HGridData(20, 10, 2));
    h.hg.gridWithStairsReplaced = HGridData(20, 10, 2);
    h.hg.gridWithStairsReplaced->setEverythingExcept(GridCellType::Empty, GridCellType::Forbidden);
    NodeGroup g = group(GridCellType::StairsUp, 0, 0, 15, 4);
    geom::BrushPtr br = geom::Brush::brushFromBounds(0.0f, 0.0f, 0.0f, 3.0f, 3.2f, 0.8f);
    br->nodeGroup = std::make_shared<NodeGroup>(g);
    br->floorIndex = 0;
    h.hg.stairsUps.push_back(br);
    host::LogCapture log;
    h.hg.generateStairsList(h.hg.stairsUps);
    EXPECT_TRUE(log.contains(LogLevel::Info, "Stairs will have 16 steps"));
    ASSERT_EQ(h.hg.windowBrushes.size(), 16u);
    for (size_t k = 0; k < 16; ++k) {
        SCOPED_TRACE(k);
        const geom::dBounds b = h.hg.windowBrushes[k]->getBounds();
        EXPECT_NEAR(b.mins.y, 0.0, 1e-6);               // every block stands on the floor
        EXPECT_NEAR(b.maxs.y, 0.2 * (k + 1), 1e-6);     // and rises one step more
        EXPECT_NEAR(b.maxs.x - b.mins.x, 0.09375, 1e-6);
        EXPECT_NEAR(b.maxs.z - b.mins.z, 0.8, 1e-6);
        EXPECT_TRUE(h.hg.windowBrushes[k]->bNeverCopyMaterialFromCutter);
    }
    // Leaving 1.5 of free floor at the far end; the flight climbs towards x = 0.
    EXPECT_NEAR(h.hg.windowBrushes[0]->getBounds().maxs.x, 1.5, 1e-6);
    ASSERT_EQ(h.hg.stairExits.size(), 1u);
    EXPECT_NEAR(h.hg.stairExits[0].mins.y, 2.45, 1e-6);
    EXPECT_NEAR(h.hg.stairExits[0].maxs.y, 3.95, 1e-6);
    EXPECT_TRUE(h.hg.isInAnyStairExit(dVec3(0, 3.2, 0.4)));
    EXPECT_FALSE(h.hg.isInAnyStairExit(dVec3(1.0, 3.2, 0.4)));

    // Reversed, the top edge is at the max side; a ladder builds a mesh object instead.
    h.hg.windowBrushes.clear();
    h.hg.generateStairs(br->getBounds(), StairStyle::SimpleStairs, true, 1.5, 0, 0.2);
    EXPECT_NEAR(h.hg.windowBrushes.back().get()->getBounds().mins.x, 3.0 - 0.09375, 1e-6);
    EXPECT_NEAR(h.hg.windowBrushes.back().get()->getBounds().maxs.y, 3.2, 1e-6);
    EXPECT_NEAR(h.hg.stairExits.back().maxs.x, 3.5, 1e-6);
}

TEST(HouseStairs, StepHeightOfZeroIsRefused) {
    HouseScene h(HGridData(4, 4, 1));
    host::LogCapture log;
    h.hg.generateStairs(geom::dBounds(dVec3(0, 0, 0), dVec3(3, 3.2, 1)), StairStyle::SimpleStairs, false, 1.5, 0, 0);
    EXPECT_TRUE(h.hg.windowBrushes.empty());
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(HouseRoof, RoofStoreyAloneBuildsWithoutBands) {
    // The only storey is the roof space: the slab cut lies under the slopes, so there is no band.
    MetreHouse h(paint({{
        "####",
        "#..#",
        "####",
    }}));
    h.hg.bLastFloorIsRoof = true;
    host::LogCapture log;
    h.hg.createHouse();
    EXPECT_EQ(h.hg.roofs.size(), 2u);
    EXPECT_TRUE(h.part("MainHouse"));
    EXPECT_FALSE(h.part("OutlineObj"));
    EXPECT_EQ(log.count(LogLevel::Error), 0u);
    ASSERT_EQ(h.obj->getComponent<host::LODGroup>()->getLODs().size(), 3u);
}

TEST(HouseBuild, SceneDataGridMustFitItsSizes) {
    host::World world;
    host::LogCapture log;
    ASSERT_TRUE(world.buildFromSceneText(R"({"objects": [
        {"id": 1, "name": "Good", "components": [{"type": "HouseGrid", "fields": {"grid": {"w": 2, "h": 1, "floors": 1, "data": [2, 0]}}}]},
        {"id": 2, "name": "Short", "components": [{"type": "HouseGrid", "fields": {"grid": {"w": 2, "h": 2, "floors": 1, "data": [2, 0, 2]}}}]},
        {"id": 3, "name": "Unknown", "components": [{"type": "HouseGrid", "fields": {"grid": {"w": 1, "h": 1, "floors": 1, "data": [42]}}}]}
    ]})", "Grids"));
    auto grid = [&](const char* name) -> const std::optional<HGridData>& {
        for (HouseGrid* g : world.findObjectsOfType<HouseGrid>())
            if (g->sceneObject().name() == name) return g->grid;
        static const std::optional<HGridData> none;
        return none;
    };
    ASSERT_TRUE(grid("Good"));
    EXPECT_EQ(grid("Good")->get(0, 0, 0), GridCellType::Wall);
    EXPECT_EQ(grid("Good")->get(1, 0, 0), GridCellType::Empty);
    EXPECT_FALSE(grid("Short"));
    EXPECT_FALSE(grid("Unknown"));
}

TEST(HouseStairs, LadderRailsAndRungs) {
    // 3.2 m high: rungs over the 2.8 m left between 0.2 at each end, four a metre: 11.
    HouseScene h(HGridData(4, 4, 1));
    host::SceneObject* lod0 = h.world.createObject("House_LOD0");
    lod0->transform().setParent(&h.obj->transform(), false);
    h.hg.lod0 = lod0;
    h.hg.generateStairs(geom::dBounds(dVec3(0, 0, 0), dVec3(3, 3.2, 0.8)), StairStyle::Ladder, false, 1.5, 0, 0.2);
    host::SceneObject* ladder = childNamed(*lod0, "ladder");
    ASSERT_TRUE(ladder);
    EXPECT_TRUE(ladder->getComponent<host::MeshCollider>());
    procmesh::ProceduralGeneratorLibrary rail, rung;
    rail.addBeamFromTo(dVec3(0, 0, 0), dVec3(0, 1, 0), 4, 0.05f, true);
    rung.addBeamFromTo(dVec3(0, 0, 0), dVec3(1, 0, 0), 4, 0.02f, false);
    const auto mesh = ladder->getComponent<host::MeshFilter>()->sharedMesh();
    EXPECT_EQ(mesh->vertices().size(), 2 * rail.points.size() + 11 * rung.points.size());
    // Rails 0.2 in from the ends of the box's z extent.
    float minY = 1e9f, maxY = -1e9f, minZ = 1e9f, maxZ = -1e9f;
    for (const host::Vector3& p : mesh->vertices()) {
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    EXPECT_NEAR(maxY - minY, 3.2, 1e-4);
    EXPECT_NEAR((minZ + maxZ) / 2, 0.4, 1e-4);  // rails at 0.2 and 0.6, 0.05 thick
    EXPECT_GT(maxZ - minZ, 0.4f);
    EXPECT_LE(maxZ - minZ, 0.5f + 1e-4f);
    EXPECT_NEAR(ladder->transform().position().x, 0, 1e-6);
    h.hg.bUseBrushesForLadders = true;
    h.hg.generateLadder(geom::dBounds(dVec3(0, 0, 0), dVec3(1, 3.2, 1)), 0, true);
    EXPECT_EQ(lod0->transform().childCount(), 1) << "with brushes for ladders, no ladder object";
}
