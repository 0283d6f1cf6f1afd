// Frames, panes, door leaves, doorsteps, furniture, lamps, sockets and wires of built houses.
#include <gtest/gtest.h>

#include <cmath>

#include "HouseFixtures.h"
#include "host/core/Log.h"
#include "host/core/Random.h"
#include "host/physics/Joint.h"
#include "host/render/LODGroup.h"
#include "host/render/MeshFilter.h"
#include "host/render/Renderer.h"
#include "procmesh/MeshData.h"
#include "house/FurnitureList.h"
#include "house/SegmentVSBounds2D.h"

using namespace house;
using namespace house_test;
using host::Vector3;

namespace {

// Matches the whole object name, so a search for "wallSocket" does not also return the
// "wallSocketWire" objects. The result is empty when nothing matches, so a caller has to assert
// the size before it indexes the first element.
std::vector<host::SceneObject*> named(host::SceneObject& root, const std::string& name) {
    std::vector<host::SceneObject*> out;
    for (host::Transform* t : root.getComponentsInChildren<host::Transform>(true))
        if (t->sceneObject().name() == name) out.push_back(&t->sceneObject());
    return out;
}

// A walled rectangle of w x h cells (Empty inside) on `floors` storeys.
std::vector<std::string> walledRows(int w, int h) {
    // Rows are indexed y first, then x. Both w and h have to be at least 1, because the first and
    // last row and column are written unchecked. Callers overwrite single wall characters
    // afterwards to cut doors and windows.
    std::vector<std::string> rows(h, std::string(w, '.'));
    for (int y = 0; y < h; ++y) rows[y][0] = rows[y][w - 1] = '#';
    for (int x = 0; x < w; ++x) rows[0][x] = rows[h - 1][x] = '#';
    return rows;
}

// A 2.6 m square room with a 1 m window (five cells, long axis Z) in its right wall.
HGridData windowRoom() {
    // A cell is 0.2 m, so the 13 cells between the walls give 2.6 m. Rows 5 to 9 of the last
    // column become the window, which leaves five rows on either side and so centres the hole in
    // its wall.
    std::vector<std::string> rows = walledRows(15, 15);
    for (int y = 5; y < 10; ++y) rows[y][14] = 'W';
    return paint({rows});
}

// Two 3.8 x 3.8 m rooms joined by a 1 m inner door, with a 1 m door out below the left room; the
// same on every storey (an upper storey's door out opens to nothing).
HGridData twoRoomsWithDoors(int floors = 1) {
    // The dividing wall in column 20 leaves columns 1 to 19 and 21 to 39, two rooms of 19 x 0.2 =
    // 3.8 m. The door cells have to be painted after the walls, as they overwrite them. In local
    // metres the left room spans x 0.2 to 4.0 and the right one 4.2 to 8.0, which the marker
    // positions in later tests rely on.
    std::vector<std::string> rows = walledRows(41, 21);
    for (int y = 0; y < 21; ++y) rows[y][20] = '#';
    for (int y = 8; y < 13; ++y) rows[y][20] = 'D';
    for (int x = 5; x < 10; ++x) rows[20][x] = 'D';
    return paint(std::vector<std::vector<std::string>>(floors, rows));
}

// The base class is constructed before the members, so obj already exists when the settings
// component is added to it. Tests change the styles through this reference before they call
// createHouse.
struct DressedHouse : HouseScene {
    HouseGridSettings& settings = obj->addComponent<HouseGridSettings>();
    explicit DressedHouse(HGridData g) : HouseScene(std::move(g)) {}
    // Doorstep brushes sit in the same windowBrushes list without the flag, so the size of the
    // list alone would count too much.
    size_t windowParts() const {
        size_t n = 0;
        for (const auto& b : hg.windowBrushes) n += b->bWindowPart ? 1 : 0;
        return n;
    }
};

// Builds a fresh house for each row, so no brushes or objects carry over from the style before.
// The one window is then checked in one of two ways: as brushes in Brush mode, or as named mesh
// objects in Mesh mode, where the flagged brush count has to be 0.
TEST(WindowFrames, EachStyleGivesItsBarsSillFillAndGlass) {
    struct Row {
        const char* name;
        WindowType type;
        WindowFillType fill;
        bool glass;
        WindowGenMode mode;
        size_t brushes;     // window-part brushes
        size_t panes;       // "GlassBrush" objects
        double bottom;      // lowest frame point below the hole's bottom
        const char* object; // frame object in Mesh mode
    };
    // The brush counts add up from the frame and its fill. A plain frame has 4 parts, leaving out
    // the lower one gives 3, and a sill brings it back to 4. A cross adds 2 bars (4 + 2 = 6) and a
    // single line adds 1 (4 + 1 = 5).
    const Row rows[] = {
        {"simplest", WindowType::SimplestFrame, WindowFillType::None, false, WindowGenMode::Brush, 4, 0, 0, nullptr},
        {"except down", WindowType::FrameExceptDown, WindowFillType::None, false, WindowGenMode::Brush, 3, 0, 0.1,
         nullptr},
        {"with sill", WindowType::FrameExceptDownAndWindowsil, WindowFillType::None, false, WindowGenMode::Brush, 4,
         0, 0.1, nullptr},
        {"cross and glass", WindowType::SimplestFrame, WindowFillType::Cross_Half, true, WindowGenMode::Brush, 6, 4, 0,
         nullptr},
        {"upper cross", WindowType::SimplestFrame, WindowFillType::Cross_UpperHalf, false, WindowGenMode::Brush, 6, 0,
         0, nullptr},
        {"one line", WindowType::SimplestFrame, WindowFillType::OnlyHorizontalLine, true, WindowGenMode::Brush, 5, 4,
         0, nullptr},
        {"glass needs a fill", WindowType::SimplestFrame, WindowFillType::None, true, WindowGenMode::Brush, 4, 0, 0,
         nullptr},
        {"mesh frame", WindowType::FrameExceptDown, WindowFillType::Cross_Half, false, WindowGenMode::Mesh, 0, 0, 0.1,
         "FrameExceptDown"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DressedHouse h(windowRoom());
        h.hg.windowGenMode = r.mode;
        h.settings.defaultStyleWindows.baseType = r.type;
        h.settings.defaultStyleWindows.fillType = r.fill;
        h.settings.defaultStyleWindows.bAddGlass = r.glass;
        h.hg.createHouse();
        ASSERT_EQ(h.hg.windows.size(), 1u);
        const geom::dBounds hole = h.hg.windows[0]->getBounds();
        EXPECT_EQ(h.windowParts(), r.brushes);
        EXPECT_EQ(named(*h.obj, "GlassBrush").size(), r.panes);
        if (r.mode == WindowGenMode::Brush) {
            // Starts far above the house so that the first brush replaces it; the loop then leaves
            // the lowest point of the brushes.
            double lowest = 1e9;
            for (const auto& b : h.hg.windowBrushes) {
                const geom::dBounds bb = b->getBounds();
                lowest = std::min(lowest, bb.mins.y);
                EXPECT_EQ(b->sides.size(), 6u) << "an axis-aligned box";
                EXPECT_LE(bb.maxs.y, hole.maxs.y + 1e-6);
            }
            // Positive when the frame reaches below the hole. A row with bottom 0.1 wants the
            // lowest brush 0.1 m under the hole's lower edge, and 0 wants it flush with that edge.
            EXPECT_NEAR(hole.mins.y - lowest, r.bottom, 1e-5);
        } else {
            // Has to stop the test on a wrong count, because the first match is dereferenced just
            // below.
            ASSERT_EQ(named(*h.obj, r.object).size(), 1u);
            EXPECT_EQ(named(*h.obj, "Cross_Half").size(), 1u);
            const auto* f = named(*h.obj, r.object)[0]->getComponent<host::MeshFilter>();
            // The mesh bounds are compared with the hole without any transform, so this also
            // requires the frame's vertices to be in the same coordinates as the hole.
            EXPECT_NEAR(hole.mins.y - f->sharedMesh()->bounds().min().y, r.bottom, 1e-5);
        }
    }
}

TEST(DoorLeaves, HangOnTheirHingeWithTheStyleLimitsAndStepsOnlyOutsideOnTheGround) {
    struct Row {
        const char* name;
        WindowType type;
        int floors;
        size_t leaves;
        float limit;
        bool steps;  // a doorstep below the door out on storey 0
    };
    // Each storey has two openings, the inner door and the door out, hence 2 leaves for one storey
    // and 4 for two. The two-storey house still expects steps, because its door out on storey 0
    // stands on the ground. The style without a leaf expects no steps either, and its limit is not
    // read as there is no leaf to check.
    const Row rows[] = {
        {"small door", WindowType::FrameExceptDown_Door, 1, 2, 110, true},
        {"large door", WindowType::FrameExceptDown_Large_Door, 1, 2, 89, true},
        {"no leaf style", WindowType::FrameExceptDown, 1, 0, 0, false},
        {"upper storey", WindowType::FrameExceptDown_Door, 2, 4, 110, true},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        DressedHouse h(twoRoomsWithDoors(r.floors));
        h.settings.defaultStyleDoors.baseType = r.type;
        h.hg.createHouse();
        // Leaf objects carry the style in their name, for example "Door_FrameExceptDown_Door". For
        // the style without a leaf the name matches nothing and the checks per leaf are skipped.
        const std::string leafName = "Door_" + host::enumName(r.type);
        const auto leaves = named(*h.obj, leafName);
        EXPECT_EQ(leaves.size(), r.leaves);
        // Step brushes join the window brushes without the window-part flag; all of them lie
        // between the ground floor and the foot of the foundation.
        size_t steps = 0;
        for (const auto& b : h.hg.windowBrushes) {
            if (b->bWindowPart) continue;
            ++steps;
            EXPECT_LE(b->getBounds().maxs.y, 1e-6);
            EXPECT_GE(b->getBounds().mins.y, -(h.hg.foundationHeight + 0.1) - 1e-6);
        }
        EXPECT_EQ(steps > 0, r.steps);
        for (host::SceneObject* leaf : leaves) {
            auto* hinge = leaf->getComponent<host::HingeJoint>();
            ASSERT_TRUE(hinge);
            // The limits are symmetric about the closed position, so a leaf can swing to both
            // sides of the wall.
            EXPECT_FLOAT_EQ(hinge->limits.min, -r.limit);
            EXPECT_FLOAT_EQ(hinge->limits.max, r.limit);
            EXPECT_TRUE(hinge->useLimits && hinge->useSpring && !hinge->useMotor);
            EXPECT_EQ(hinge->axis(), Vector3(0, 1, 0));
            EXPECT_EQ(hinge->connectedBody(), h.obj->getComponent<host::Rigidbody>());
            ASSERT_TRUE(leaf->getComponent<Door>());
            // The origin is on the hinge line at mid-height of the opening, on the side with the
            // larger coordinate along the wall.
            const HouseHoleInfo* hole = h.hg.findHoleForFloor(leaf->getComponent<Door>()->floodIndex);
            ASSERT_TRUE(hole);
            const geom::dBounds bb = hole->brush->getBounds();
            // Picks the wall's direction as the longer horizontal side of the opening: a 1 m door
            // is longer than the wall is thick. The inner door runs along z (axis 2) and the door
            // out along x (axis 0).
            const int along = bb.getSizes().x > bb.getSizes().z ? 0 : 2;
            const Vector3 o = leaf->transform().localPosition();
            EXPECT_NEAR(o[along], bb.maxs[along] - 0.07, 1e-5);
            // The mean of the leaf's top, 0.07 below the opening's upper edge, and its foot, 0.1 -
            // 0.07 = 0.03 below the lower edge. For an opening from 0 to 2 m that is (1.93 - 0.03)
            // / 2 = 0.95.
            EXPECT_NEAR(o.y, (bb.maxs.y - 0.07 + bb.mins.y - 0.1 + 0.07) / 2, 1e-5);
            EXPECT_EQ(hole->doorRef.get(), leaf->getComponent<Door>()) << "matched by doorIndex";
        }
    }
}

TEST(HouseLOD, TheGroupIsMeasuredByTheHouseItDraws) {
    DressedHouse h(twoRoomsWithDoors(2));
    // Moved away from the origin before the build, so that a size or reference point taken in
    // world coordinates by mistake would fail the checks below.
    h.obj->transform().setPosition({50, 0, -20});
    h.hg.createHouse();
    const auto* group = h.obj->getComponent<host::LODGroup>();
    ASSERT_TRUE(group);
    // The longest side is 41 cells x 0.2 m = 8.2 m, and the local reference point lies at half of
    // it, 4.1. The tolerance leaves room for the parts that stick out of the walls.
    EXPECT_NEAR(group->size(), 8.2f, 0.3f) << "the house's longest side, doorstep and bands included";
    EXPECT_NEAR(group->localReferencePoint().x, 4.1f, 0.05f);
    // Ten metres from its front the house is still drawn in full.
    EXPECT_EQ(group->levelForHeight(group->relativeHeight({54, 1.6f, -6}, 60)), 0);
}

TEST(DoorLeaves, AnOpeningWithoutAnUprightSideGetsNoLeaf) {
    host::LogCapture log;
    DressedHouse h(twoRoomsWithDoors());
    h.hg.createHouse();
    // Counted after the normal build, so the test does not depend on how many leaves that build
    // made, only on the direct call adding none.
    const size_t before = named(*h.obj, "Door_FrameExceptDown_Door").size();
    // A level opening: no side rises, so there is no hinge line and no width or height.
    const std::array<Vector3, 4> flat = {Vector3(1, 1, 1), Vector3(2, 1, 1), Vector3(2, 1, 2), Vector3(1, 1, 2)};
    // Uses a real door of the built house, so the flat outline is what makes the call give up. It
    // has to do so with a warning and without leaving a half-made leaf object behind.
    h.hg.generateDoors(*h.hg.doors[0], flat, Vector3(0, 0, 1), WindowType::FrameExceptDown_Door, true);
    EXPECT_EQ(named(*h.obj, "Door_FrameExceptDown_Door").size(), before);
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "no upright side to hinge on"));
}

// A scene catalogue whose every list holds one box of the given footprint.
struct BoxCatalogue {
    host::SceneObject* root;
    FurnitureList* list;
    // Puts the same template in each list and single slot, so the piece a room picks has a known
    // footprint whatever the random choice. Both tests that use it create it after their
    // HouseScene and before createHouse, so that it is in place when the rooms are furnished.
    explicit BoxCatalogue(Vector3 size) {
        root = host::createObject("Catalogue");
        list = &root->addComponent<FurnitureList>();
        host::SceneObject* t = host::createObject("Crate");
        // The template is only a source for copies; being inactive keeps it from counting as an
        // object of the scene itself.
        t->setActive(false);
        procmesh::MeshData m;
        // Centres the box on the origin in x and z. The arguments go x, z and then height, so
        // size.y comes last: a size of (0.4, 1, 0.4) covers -0.2 to 0.2 both ways and is 1 m high.
        m.addRect3D(-size.x / 2, -size.z / 2, size.x, size.z, size.y);
        auto& f = t->addComponent<host::MeshFilter>();
        f.setSharedMesh(m.generateVelderMesh("Crate"));
        t->addComponent<host::MeshRenderer>();
        for (auto* l : {&list->bathroomToiletPrefabs, &list->bathroomSinkPrefabs, &list->fridges,
                        &list->washingMachines, &list->lockers, &list->cabinets, &list->tvSetupPrefabs})
            l->emplace_back(t);
        list->bathtub = list->industrialSink = list->desk = list->bed = list->sofa = t;
    }
};

// Every piece stays inside its room (touching a wall at most) and apart from every other piece.
void expectNoOverlap(const HouseGrid& hg) {
    for (const auto& room : hg.hRooms) {
        std::vector<Vector3> poly;
        for (const auto& c : room->corners) poly.push_back(c.toVector3());
        std::vector<host::Bounds> boxes;
        for (const auto& f : room->furniture) {
            host::Bounds b = hg.furnitureBox(*f);
            // Shrinks the box slightly, so that a piece flush against a wall or a neighbour does
            // not count as overlapping it.
            b.expand(Vector3(-0.02f, -0.02f, -0.02f));
            // These are the four corners of the footprint; the height plays no part in the polygon
            // test.
            for (const Vector3& p : {b.min(), b.max(), Vector3(b.min().x, 0, b.max().z), Vector3(b.max().x, 0, b.min().z)})
                EXPECT_TRUE(HouseGrid::isPointInsidePolyXZ(poly, p)) << f->name() << " pokes out of room " << room->roomIndex;
            // Corners inside the polygon are not enough in a room that is not convex, where a wall
            // corner can poke into the box between them. Testing the box against the polygon's
            // edges catches that.
            EXPECT_FALSE(SegmentVSBounds2D::checkFor2DCollisionBoundsVsLineLoopXZ(b, poly)) << f->name();
            // Compares with the boxes gathered so far and adds this one afterwards, so each pair
            // is tested once and no box is tested against itself.
            for (const host::Bounds& o : boxes) EXPECT_FALSE(o.intersects(b)) << f->name() << " overlaps a piece";
            boxes.push_back(b);
        }
    }
}

TEST(Furnishing, SeededRoomsGetPiecesThatNeverOverlapWallsOrEachOther) {
    for (uint64_t seed : {1u, 7u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        // Seeded before anything is built, so a failing seed, named by the trace, gives the same
        // house again.
        host::Random::seed(seed);
        HouseScene h(twoRoomsWithDoors());
        StandInFurniture::fill(h.world.createObject("Furniture")->addComponent<FurnitureList>());
        // One marker per room: x = 2 lies in the left room and x = 6 in the right one, both at z =
        // 2. The position is set after the parent because it is meant in the house's own
        // coordinates.
        for (auto [type, x] : {std::pair{RoomType::Kitchen, 2.0f}, std::pair{RoomType::Bathroom, 6.0f}}) {
            host::SceneObject* m = h.world.createObject("Marker");
            m->transform().setParent(&h.obj->transform());
            m->transform().setLocalPosition({x, 0.5f, 2.0f});
            m->addComponent<RoomDef>().type = type;
        }
        h.hg.createHouse();
        ASSERT_EQ(h.hg.hRooms.size(), 2u);
        EXPECT_EQ(h.hg.stat_rooms_kitchen, 1);
        EXPECT_EQ(h.hg.stat_rooms_bathroom, 1);
        size_t pieces = 0;
        for (const auto& r : h.hg.hRooms) pieces += r->furniture.size();
        // Guards the overlap check below, which would pass on a house without furniture.
        EXPECT_GE(pieces, 3u) << "lamps and some pieces";
        expectNoOverlap(h.hg);
    }
}

// Thin rods (lamp cords, handles) drop no triangle as too small, and every coloured part of every
// piece has its material.
TEST(Furnishing, TheStandInPiecesBuildWholeWithAMaterialForEachPart) {
    host::World world;
    // Has to exist before the pieces are filled in, since the warnings logged during that call are
    // what the test turns into failures.
    host::LogCapture log;
    StandInFurniture::fill(world.createObject("Furniture")->addComponent<FurnitureList>());
    for (const std::string& w : log.texts(host::LogLevel::Warning)) ADD_FAILURE() << w;
    host::SceneObject* templates = nullptr;  // kept inactive, out of the queries for active objects
    // Asks for inactive objects as well; without that the hidden template parent would not be
    // found.
    for (host::SceneObject* o : world.allObjects(true))
        if (o->name() == "FurnitureTemplates") templates = o;
    ASSERT_TRUE(templates);
    ASSERT_GE(templates->transform().childCount(), 20);
    for (host::Transform* t : templates->transform().children()) {
        auto* mf = t->sceneObject().getComponent<host::MeshFilter>();
        auto* mr = t->sceneObject().getComponent<host::MeshRenderer>();
        ASSERT_TRUE(mf && mf->sharedMesh() && mr) << t->sceneObject().name();
        const auto& mats = mr->sharedMaterials();
        // One material slot per submesh: fewer would leave a part without a material, more would
        // mean that a part was dropped from the mesh.
        EXPECT_EQ(static_cast<int>(mats.size()), mf->sharedMesh()->subMeshCount()) << t->sceneObject().name();
        for (const auto& m : mats) EXPECT_TRUE(m) << t->sceneObject().name();
    }
}

// The interior is 3 x 2 cells, 0.6 x 0.4 m, so a box 1 m wide cannot fit either way round. The
// marker at (0.4, 0.4) lies inside it and makes it a bathroom, a type that asks for pieces.
TEST(Furnishing, RoomTooSmallForAnyPieceStaysEmpty) {
    HouseScene h(paint({{
        "#####",
        "#...#",
        "#...#",
        "#####",
    }}));
    BoxCatalogue cat(Vector3(1.0f, 1.0f, 1.0f));
    host::SceneObject* m = h.world.createObject("Marker");
    m->transform().setParent(&h.obj->transform());
    m->transform().setLocalPosition({0.4f, 0.5f, 0.4f});
    m->addComponent<RoomDef>().type = RoomType::Bathroom;
    h.hg.createHouse();
    ASSERT_EQ(h.hg.hRooms.size(), 1u);
    EXPECT_TRUE(h.hg.hRooms[0]->furniture.empty());
}

TEST(Furnishing, PieceSlidesPastADoorsClearanceAndStopsAtTheEndOfItsWall) {
    HouseScene h(twoRoomsWithDoors());
    BoxCatalogue cat(Vector3(0.4f, 1.0f, 0.4f));
    h.hg.createHouse();
    HouseGridRoom& left = *h.hg.hRooms[0];
    std::vector<Vector3> poly;
    for (const auto& c : left.corners) poly.push_back(c.toVector3());
    // Brings the polygon to the winding that the placement call is given here. The sign comes from
    // the room's own corners, which stay as they are; only the copy is reversed.
    if (HouseGrid::calculateOrderSum(left.corners) > 0) std::reverse(poly.begin(), poly.end());
    host::SceneObject* crate = cat.list->desk.get();
    // Every corner in turn: the pieces fill the room without touching the doors' clearances.
    int placed = 0;
    // Forty tries are more than the walls can hold: a 3.8 m wall takes at most 9 boxes of 0.4 m,
    // so four walls take 36 even without doors. Some calls must therefore return no piece, and
    // that must leave the earlier ones valid.
    for (int i = 0; i < 40; ++i) placed += h.hg.spawnSingleFurniture(left, poly, crate, i % 4) ? 1 : 0;
    EXPECT_GT(placed, 0);
    EXPECT_LT(placed, 40) << "walls run out";
    for (const auto& f : left.furniture) {
        const host::Bounds b = h.hg.furnitureBox(*f);
        for (const auto& d : h.hg.doors) {
            // Works on a copy, because the extension changes the box in place. The shorter
            // horizontal side of a door's box points through the wall, so the box grows over the
            // floor in front of the door.
            geom::dBounds clear = d->myBB;
            clear.extendSmallerDimensionsXZ(1.0);
            EXPECT_FALSE(clear.toVelderBounds().intersects(b)) << "in front of a door";
        }
    }
    expectNoOverlap(h.hg);
    EXPECT_FALSE(h.hg.spawnSingleFurniture(left, {}, crate, 0)) << "empty polygon";
    EXPECT_FALSE(h.hg.spawnSingleFurniture(left, poly, nullptr, 0)) << "no template";
}

TEST(LampsAndSockets, RoomsGetLampsUnderACeilingAndAtMostTwoSocketsWithWires) {
    host::Random::seed(3);
    host::LogCapture log;
    HouseScene h(twoRoomsWithDoors(2));
    StandInFurniture::fill(h.world.createObject("Furniture")->addComponent<FurnitureList>());
    h.hg.createHouse();
    ASSERT_EQ(h.hg.hRooms.size(), 4u);
    for (const auto& r : h.hg.hRooms) {
        int lamps = 0;
        for (const auto& f : r->furniture)
            if (f->name().find("CeilingLamp") != std::string::npos) {
                ++lamps;
                // Storeys are 3.2 m apart and the lamp hangs at 2.8 m above its own floor line, so
                // a room on storey 1 has it at 3.2 + 2.8 = 6.0.
                EXPECT_NEAR(f->transform().localPosition().y, r->floorIndex * 3.2f + 2.8f, 1e-4);
            }
        EXPECT_EQ(lamps, 1) << "room " << r->roomIndex;
    }
    const auto sockets = named(*h.obj, "wallSocket");
    const auto wires = named(*h.obj, "wallSocketWire");
    // Four rooms with one or two sockets each give 4 to 8.
    EXPECT_GE(sockets.size(), 4u);
    EXPECT_LE(sockets.size(), 8u);
    EXPECT_EQ(wires.size(), sockets.size()) << "every socket here has a free wall above or below";
    for (host::SceneObject* s : sockets) {
        const float y = s->getComponent<host::MeshFilter>()->sharedMesh()->bounds().center.y;
        // The remainder removes the storey: a socket on storey 1 has its centre at 3.65, and 3.65
        // - 3.2 = 0.45 again.
        EXPECT_NEAR(std::fmod(y, 3.2f), 0.45f, 1e-3);
    }
    EXPECT_TRUE(log.containsPart(host::LogLevel::Info, "[House] Room 0 spawned"));
}

TEST(LampsAndSockets, WiresAndHeights) {
    // A point already on a storey line stays there instead of moving up another 3.2 m.
    EXPECT_EQ(HouseGrid::moveToCeiling({1, 3.2f, 2}), Vector3(1, 3.2f, 2)) << "on a storey line";
    EXPECT_EQ(HouseGrid::moveToCeiling({1, 0.45f, 2}), Vector3(1, 3.2f, 2));
    EXPECT_EQ(HouseGrid::moveToFloor({1, 3.65f, 2}), Vector3(1, 3.2f, 2));
    // A wire of no length is one strip sample, not a division by zero.
    HouseScene h(windowRoom());
    h.hg.createHouse();
    EXPECT_TRUE(h.hg.addWire({1, 0, 0}, {0.2f, 0.45f, 0.5f}, {0.2f, 0.45f, 0.5f}));
    // Through the window hole: refused.
    const geom::dBounds w = h.hg.windows[0]->getBounds();
    // A point under the middle of the window at socket height. The way up to 3.2 crosses the hole
    // and must be refused, while the way down to 0 runs over solid wall and is accepted.
    const Vector3 below(static_cast<float>(w.maxs.x), 0.45f, static_cast<float>(w.getCenter().z));
    EXPECT_FALSE(h.hg.addWire({-1, 0, 0}, below, HouseGrid::moveToCeiling(below)));
    EXPECT_TRUE(h.hg.addWire({-1, 0, 0}, below, HouseGrid::moveToFloor(below)));
}

}  // namespace
