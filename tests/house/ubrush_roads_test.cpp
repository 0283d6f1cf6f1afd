/*
 * Builds small worlds in code and checks what brushes, roads, forests and flat polylines make in
 * them. Each test adds the components, sets their fields, calls the builder itself (CreateMesh,
 * buildRoadNetwork, plantTrees or instantiateAsPoly) and then reads the results from child
 * objects, meshes and log lines. No world step runs, so the results must be there when the call
 * returns. Brush and polyline tests find the mesh on a child named SidesObject and compare its
 * surface area with a sum worked out by hand, which shows whether a hole was cut.
 */
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/MeshFilter.h"
#include "house/PolylineRoad.h"
#include "house/UBrush.h"
#include "meshproc/MeshTJunctionFixer.h"
#include "MeshChecks.h"

using namespace house;
using host::LogLevel;
using host::Vector3;
using meshchecks::everyEdgePaired;

namespace {



// Looks at direct children and returns the first match, or null when there is no mesh child, so
// callers assert on the result before they use it.
host::SceneObject* sidesObject(host::SceneObject& o) {
    for (host::Transform* c : o.transform().children())
        if (c->sceneObject().name() == "SidesObject") return &c->sceneObject();
    return nullptr;
}

}  // namespace

TEST(BrushComponent, BoxWithoutHolesIsItsSixFaces) {
    host::World world;
    host::SceneObject* o = world.createObject("Brush");
    UBrush& ub = o->addComponent<UBrush>();
    ub.CreateBox444();
    host::LogCapture log;
    ub.CreateMesh();
    EXPECT_TRUE(log.contains(LogLevel::Info, "CreateMeshes: base brush has 6 correct windings and 6 sides."));
    EXPECT_TRUE(log.contains(LogLevel::Info, "CreateMeshes: Ther are  0 holes."));
    EXPECT_TRUE(log.contains(LogLevel::Info, "CreateMeshes: 1 brushes."));
    host::SceneObject* s = sidesObject(*o);
    ASSERT_TRUE(s);
    // Six faces of 4 x 4 give 96; one face missing or doubled would be off by 16.
    EXPECT_NEAR(meshchecks::area(*s->getComponent<host::MeshFilter>()->sharedMesh()), 96, 1e-3);
    EXPECT_TRUE(s->getComponent<host::MeshCollider>());
}

TEST(BrushComponent, MarkedChildCutsARecessAndTheMeshIsClosed) {
    host::World world;
    host::SceneObject* o = world.createObject("Brush");
    // With the brush at x 10, the position check below can tell a mesh child placed with its brush
    // from one left at the origin.
    o->transform().setPosition({10, 0, 0});
    UBrush& ub = o->addComponent<UBrush>();
    ub.CreateBox444();
    // A 1 m cube centred on the +x face: a recess 0.5 deep.
    host::SceneObject* hole = world.createObject("Hole");
    hole->transform().setParent(&o->transform(), false);
    // Measured from the brush, whose faces lie 2 from its centre: the cube spans local x 1.5 to
    // 2.5, so half of it sticks out.
    hole->transform().setLocalPosition({2, 0, 0});
    hole->addComponent<UBrush>().CreateBox111();
    hole->addComponent<CutMeFromParent>();
    o->addComponent<CutMeFromParent>();  // on the brush's own object: counted, cuts nothing
    host::LogCapture log;
    ub.CreateMesh();
    EXPECT_TRUE(log.contains(LogLevel::Info, "CreateMeshes: Ther are  2 holes."));
    // The log counts markers, while this list holds the brushes that really cut, hence 2 there and
    // 1 here.
    EXPECT_EQ(ub.debugDrawingCutters.size(), 1u);
    host::SceneObject* s = sidesObject(*o);
    ASSERT_TRUE(s);
    const auto mesh = s->getComponent<host::MeshFilter>()->sharedMesh();
    // The face loses 1 and the recess adds its floor (1) and four walls of 0.5.
    EXPECT_NEAR(meshchecks::area(*mesh), 96 + 2, 1e-3);
    EXPECT_TRUE(everyEdgePaired(*mesh)) << "the T-junctions around the recess are repaired";
    // The mesh must already be closed here, with no component left on the child to do the repair
    // at a later start.
    EXPECT_FALSE(s->getComponent<meshproc::FixMyTJunctionsOnStart>());
    EXPECT_FLOAT_EQ(s->transform().position().x, 10);

    // A rebuild replaces the mesh child and keeps the marked brush child.
    ub.CreateMesh();
    // Two children are the hole and one mesh child; three would mean the first mesh was left
    // behind.
    EXPECT_EQ(o->transform().childCount(), 2);
    ub.DeleteMesh();
    EXPECT_EQ(o->transform().childCount(), 1);
    EXPECT_EQ(o->transform().child(0)->sceneObject().name(), "Hole");
}

TEST(BrushComponent, MissingBrushBuildsNothing) {
    host::World world;
    host::SceneObject* o = world.createObject("Brush");
    host::LogCapture log;
    // No CreateBox call comes first, so the component has no shape to build from.
    o->addComponent<UBrush>().CreateMesh();
    EXPECT_TRUE(log.contains(LogLevel::Info, "Brush dont exist"));
    EXPECT_EQ(o->transform().childCount(), 0);
}

namespace {

// A world with one root object under which lanes and crossroads hang, because buildRoadNetwork is
// handed that root.
struct RoadScene {
    host::World world;
    Polyline& lane(const std::string& name, std::vector<Vector3> nodes) {
        host::SceneObject* o = world.createObject(name);
        o->transform().setParent(&root->transform(), false);
        Polyline& p = o->addComponent<Polyline>();
        p.nodes = std::move(nodes);
        return p;
    }
    PolylineCrossroad& crossroad(Vector3 at) {
        host::SceneObject* o = world.createObject("Crossroad");
        o->transform().setParent(&root->transform(), false);
        o->transform().setPosition(at);
        return o->addComponent<PolylineCrossroad>();
    }
    // Has to stay below world: members are initialised in the order of declaration, and this one
    // calls world.
    host::SceneObject* root = world.createObject("Traffic");
};

// A set of object names makes the comparison independent of the order in which exits are returned.
std::set<std::string> names(const std::vector<PolylineRoad*>& roads) {
    std::set<std::string> r;
    for (const PolylineRoad* p : roads) r.insert(p->sceneObject().name());
    return r;
}

}  // namespace

TEST(Roads, CrossroadJoinsLanesAndOffersTheExits) {
    RoadScene s;
    // A ends at the crossroad, Ab (its twin) leaves from it, C ends there from the side.
    Polyline& a = s.lane("A", {{-50, 0, 0}, {0, 0, 0}});
    Polyline& ab = s.lane("Ab", {{0, 0, 1}, {-50, 0, 1}});
    // The joined end need not lie on the crossroad: Ab starts 1 away from it and C stops 1 short.
    Polyline& c = s.lane("C", {{0, 0, -50}, {0, 0, -1}});
    PolylineCrossroad& x = s.crossroad({0, 0, 0});
    x.connected = {&a, &ab, &c};
    // Matched to connected by index, so A and Ab may be left by and C may not.
    x.types = {CrossRoadType::Exit, CrossRoadType::Exit, CrossRoadType::Entrance};
    buildRoadNetwork(*s.root);

    auto* ra = a.getComponent<PolylineRoad>();
    auto* rab = ab.getComponent<PolylineRoad>();
    auto* rc = c.getComponent<PolylineRoad>();
    ASSERT_TRUE(ra && rab && rc);
    ASSERT_EQ(x.connectedRoads.size(), 3u);
    EXPECT_EQ(ra->end.get(), &x);
    EXPECT_EQ(rab->start.get(), &x);
    EXPECT_EQ(rc->end.get(), &x);
    // Index 1 asks for the lane's end and 0 for its start; A starts at x -50, where no crossroad
    // is.
    EXPECT_EQ(ra->getCrossroadFor(1), &x);
    EXPECT_EQ(rab->getCrossroadFor(0), &x);
    EXPECT_EQ(ra->getCrossroadFor(0), nullptr);

    EXPECT_TRUE(ra->isSecondVersionOf(*rab));
    EXPECT_TRUE(rab->isSecondVersionOf(*ra));
    EXPECT_FALSE(ra->isSecondVersionOf(*rc));
    EXPECT_TRUE(x.findExitsFor(ra).empty()) << "no turning back into the twin";
    EXPECT_EQ(names(x.findExitsFor(rc)), (std::set<std::string>{"A", "Ab"}));
    // A lane the editor gave no type counts as an entrance.
    x.types.resize(1);
    EXPECT_EQ(names(x.findExitsFor(rc)), std::set<std::string>{"A"});

    // The lane's box grows by 75 each side: 70 out along x is inside, 80 is not.
    EXPECT_TRUE(ra->containsPointXZ({70, 5, 0}));
    EXPECT_FALSE(ra->containsPointXZ({80, 5, 0}));
}

TEST(Forest, TreesLandOnTheGroundInsideTheOutline) {
    host::World world;
    host::SceneObject* ground = world.createObject("Ground");
    ground->transform().setLocalScale({200, 1, 200});
    ground->addComponent<host::BoxCollider>();
    host::SceneObject* rock = world.createObject("BigRock");
    // Covers x 10..20 and z 10..20, which is half of the forest's outline, and stands on the
    // ground's top at y 0.5.
    rock->transform().setPosition({15, 1, 15});
    rock->transform().setLocalScale({10, 1, 10});
    rock->addComponent<host::BoxCollider>();
    // Has no collider, so trees already planted cannot stop the rays for later ones.
    host::SceneObject* tree = world.createObject("Tree");

    host::SceneObject* forest = world.createObject("Forest");
    forest->transform().setPosition({10, 0, 10});
    Polyline& outline = forest->addComponent<Polyline>();
    outline.nodes = {{0, 0, 0}, {20, 0, 0}, {20, 0, 10}, {0, 0, 10}};  // world x 10..30, z 10..20
    PolylineForestGen& gen = forest->addComponent<PolylineForestGen>();
    gen.prefabs = {tree};
    gen.treesCount = 12;
    gen.dontPlaceOnObjectsWithRockInName = true;
    gen.plantTrees();
    // The full number is expected although half the outline lies under the rock.
    ASSERT_EQ(forest->transform().childCount(), 12);
    for (host::Transform* t : forest->transform().children()) {
        const Vector3 p = t->position();
        SCOPED_TRACE(std::to_string(p.x) + ", " + std::to_string(p.z));
        EXPECT_TRUE(p.x >= 10 && p.x <= 30 && p.z >= 10 && p.z <= 20);
        EXPECT_NEAR(p.y, 0.5f, 0.01f) << "on the ground's top, never on the rock (rays start 10 km up)";
        // The margin of 0.01 lets a tree on the very edge of the footprint pass.
        EXPECT_FALSE(p.x > 10.01f && p.x < 19.99f && p.z < 19.99f) << "inside the rock's footprint";
    }
    // Far-from-others spots come from the outline too, and a second planting replaces the first.
    const Vector3 far = gen.getRandomPointFarFromOthers(15);
    EXPECT_TRUE(far.x >= 10 && far.x <= 30 && far.z >= 10 && far.z <= 20);
    // With no prefabs nothing new can be planted, so a count of 0 shows that the old 12 were
    // removed.
    gen.prefabs.clear();
    gen.plantTrees();
    EXPECT_EQ(forest->transform().childCount(), 0);
    // Without children the distance is the largest float, so a test for "far enough" passes for
    // the first tree.
    EXPECT_EQ(gen.findDistXZToClosestChild({0, 0, 0}), std::numeric_limits<float>::max());
}

TEST(BrushComponent, MarkedBrushChildCutsAHoleInAFlatPolyline) {
    host::World world;
    host::SceneObject* o = world.createObject("Floor");
    o->transform().setPosition({0, 2, 0});
    Polyline& p = o->addComponent<Polyline>();
    p.nodes = {{0, 0, 0}, {10, 0, 0}, {10, 0, 10}, {0, 0, 10}};
    host::SceneObject* hole = world.createObject("Hole");
    hole->transform().setParent(&o->transform(), false);
    hole->transform().setLocalPosition({5, 0, 5});
    hole->addComponent<UBrush>().CreateBox121();
    hole->addComponent<CutMeFromParent>();
    host::SceneObject* unmarked = world.createObject("NotAHole");  // a brush without the marker cuts nothing
    unmarked->transform().setParent(&o->transform(), false);
    unmarked->transform().setLocalPosition({2, 0, 2});
    unmarked->addComponent<UBrush>().CreateBox111();
    p.instantiateAsPoly(false);
    host::SceneObject* s = sidesObject(*o);
    ASSERT_TRUE(s);
    // A flat sheet gains no walls or floor from the cut, unlike the recess above: 10 x 10 less 1 x
    // 1. Had the unmarked brush cut too, the result would be 98.
    EXPECT_NEAR(meshchecks::area(*s->getComponent<host::MeshFilter>()->sharedMesh()), 100 - 1, 1e-3);
}
