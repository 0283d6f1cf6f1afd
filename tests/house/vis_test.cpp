// Room and portal visibility: which rooms and houses a camera sees through open and shut doors.
#include <gtest/gtest.h>

#include <set>

#include "HouseFixtures.h"
#include "host/core/Log.h"
#include "host/render/Camera.h"
#include "host/ui/Input.h"
#include "house/FurnitureList.h"
#include "house/HouseVisManager.h"

using namespace house;
using namespace house_test;
using host::Vector3;

namespace {

// Two 3.8 m rooms side by side along X joined by a 1 m door at x 4.0..4.2, z 1.6..2.6, and a 1 m
// door out of the left room at z 4.0..4.2, x 1.0..2.0. Every door carries a leaf.
HGridData twoRooms() {
    // A cell is 0.2 m. The walls in columns 0, 20 and 40 leave 19 cells between them, which makes
    // each room 3.8 m wide.
    std::vector<std::string> rows(21, std::string(41, '.'));
    for (int y = 0; y < 21; ++y) rows[y][0] = rows[y][40] = rows[y][20] = '#';
    for (int x = 0; x < 41; ++x) rows[0][x] = rows[20][x] = '#';
    // Painted after the walls because it overwrites wall cells: rows 8 to 12 are five cells, so 1
    // m, from z 1.6 to 2.6.
    for (int y = 8; y < 13; ++y) rows[y][20] = 'D';
    for (int x = 5; x < 10; ++x) rows[20][x] = 'D';
    return paint({rows});
}

// A world with a camera, a visibility manager and a furniture list, which is filled in the
// constructor and so before the first house is built. Tests add houses, call start(), place the
// camera with look() and then call vis.runFor() themselves. Members depend on those above them:
// cam needs camObj, and both need world.
struct Town {
    host::World world;
    host::SceneObject* camObj = world.createObject("Camera");
    host::Camera& cam = camObj->addComponent<host::Camera>();
    HouseVisManager& vis = world.createObject("Vis")->addComponent<HouseVisManager>();
    std::vector<HouseGrid*> houses;
    Town() { StandInFurniture::fill(world.createObject("Furniture")->addComponent<FurnitureList>()); }

    HouseGrid& addHouse(Vector3 at) {
        host::SceneObject* o = world.createObject("House" + std::to_string(houses.size()));
        o->transform().setPosition(at);
        auto& hg = o->addComponent<HouseGrid>();
        // The grid and the door style have to be set before createHouse, which builds the rooms
        // and doors from them.
        hg.grid = twoRooms();
        o->addComponent<HouseGridSettings>().defaultStyleDoors.baseType = WindowType::FrameExceptDown_Door;
        hg.createHouse();
        houses.push_back(&hg);
        return hg;
    }
    // Call it after the last addHouse and before the first runFor, or the manager does not know
    // the houses.
    void start() { world.step(); }  // houses join the registry
    // Just moves the camera; what is visible changes with the next runFor.
    void look(Vector3 from, Vector3 dir) {
        camObj->transform().setPosition(from);
        camObj->transform().setRotation(host::Quaternion::lookRotation(dir));
    }
    // Rooms (by index) the last pass reached.
    static std::set<int> seen(const HouseGrid& hg) {
        // A pass stamps the rooms it reaches with the house's current visFlood. Rooms from earlier
        // passes keep an older stamp, so they drop out without being cleared.
        std::set<int> out;
        for (const auto& r : hg.hRooms)
            if (r->visFlood == hg.visFlood) out.insert(r->roomIndex);
        return out;
    }
    static int roomAtX(const HouseGrid& hg, float x) {
        // Tests the first brush of each room with both bounds included, and gives -1 when x falls
        // in no room.
        for (const auto& r : hg.hRooms)
            if (r->brushes[0]->getBounds().mins.x <= x && x <= r->brushes[0]->getBounds().maxs.x) return r->roomIndex;
        return -1;
    }
    // The leaf hung in the hole nearest p (house space), turned to `degrees` about its hinge.
    static void swing(HouseGrid& hg, Vector3 p, float degrees) {
        HouseHoleInfo* best = nullptr;
        float bestD = 1e9f;
        for (HouseHoleInfo& h : hg.doorInfos) {
            const float d = Vector3::distance(h.brush->getBounds().getCenter().toVector3(), p);
            // Holes without a leaf are passed over even when they are nearer, since there is
            // nothing to turn.
            if (h.doorRef && d < bestD) best = &h, bestD = d;
        }
        // A failed ASSERT leaves this helper but not the calling test, which then goes on with the
        // door unturned.
        ASSERT_TRUE(best);
        // Sets the angle rather than adding to it, so rows in a table do not depend on the ones
        // before.
        best->doorRef->transform().setLocalRotation(host::Quaternion::euler(0, degrees, 0));
    }
};

// Middles of the two doors in plan: x 4.0..4.2 and z 1.6..2.6 for the inner one, x 1.0..2.0 and z
// 4.0..4.2 for the outer one.
const Vector3 kInnerDoor(4.1f, 1.0f, 2.1f), kOuterDoor(1.5f, 1.0f, 4.1f);

TEST(HouseVis, InnerDoorAngleOpensAndShutsThePortal) {
    Town t;
    HouseGrid& hg = t.addHouse({0, 0, 0});
    t.start();
    t.vis.visType = VisType::OnlyCurrentHouse;
    const int left = Town::roomAtX(hg, 1), right = Town::roomAtX(hg, 6);
    // Stands in the left room at z 2.0 and looks along +x, so the inner door is straight ahead and
    // its angle alone decides the result.
    t.look({1.0f, 1.5f, 2.0f}, {1, 0, 0});
    struct Row {
        const char* name;
        float degrees;
        std::set<int> rooms;
    };
    // A small gap still counts as shut, as 2.5 degrees shows. Angles are read from 0 to 360, so
    // -90 comes back as 270.
    const Row rows[] = {
        {"shut", 0, {left}},
        {"almost shut", 2.5f, {left}},
        {"open", 90, {left, right}},
        {"open the other way", -90, {left, right}},
        {"one degree back reads 359 and counts as open", -1, {left, right}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        Town::swing(hg, kInnerDoor, r.degrees);
        t.vis.runFor(t.cam);
        EXPECT_EQ(t.vis.camHouse.get(), &hg);
        EXPECT_EQ(Town::seen(hg), r.rooms);
        // Furniture follows the rooms seen.
        for (const auto& room : hg.hRooms)
            for (const auto& f : room->furniture) EXPECT_EQ(f->activeSelf(), r.rooms.count(room->roomIndex) == 1);
    }
}

TEST(HouseVis, FixedCamerasInsideAtTheDoorAndOutside) {
    Town t;
    HouseGrid& hg = t.addHouse({0, 0, 0});
    t.start();
    const int left = Town::roomAtX(hg, 1), right = Town::roomAtX(hg, 6);
    struct Row {
        const char* name;
        Vector3 from, dir;
        bool outerOpen;
        VisType type;
        bool camHouse;
        std::set<int> rooms;
    };
    // At x 4.1 the camera is within the wall's thickness, so both rooms count although the leaf is
    // shut and the view runs along z. The outside rows stand at z 7, 2.8 m beyond the wall, where
    // no house holds the camera.
    const Row rows[] = {
        {"inside, facing away from the door", {3.0f, 1.5f, 2.0f}, {-1, 0, 0}, false, VisType::OnlyCurrentHouse, true,
         {left}},
        {"in the doorway sees both rooms", {4.1f, 1.5f, 2.1f}, {0, 0, 1}, false, VisType::OnlyCurrentHouse, true,
         {left, right}},
        {"on the right, facing the shut door", {7.0f, 1.5f, 2.0f}, {-1, 0, 0}, false, VisType::OnlyCurrentHouse, true,
         {right}},
        {"outside, door out open", {1.5f, 1.5f, 7.0f}, {0, 0, -1}, true, VisType::AllHousesButOnlyBounds, false,
         {left}},
        {"outside, door out shut", {1.5f, 1.5f, 7.0f}, {0, 0, -1}, false, VisType::AllHousesButOnlyBounds, false, {}},
        {"outside, facing away", {1.5f, 1.5f, 7.0f}, {0, 0, 1}, true, VisType::AllHousesButOnlyBounds, false, {}},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        // Set for each row because they share one house. The inner door is not touched and stays
        // shut, so the view from outside ends at the left room.
        Town::swing(hg, kOuterDoor, r.outerOpen ? 80.0f : 0.0f);
        t.vis.visType = r.type;
        t.look(r.from, r.dir);
        t.vis.runFor(t.cam);
        EXPECT_EQ(t.vis.camHouse.get() != nullptr, r.camHouse);
        // The last two rows follow one that reached the left room, so an empty set also shows that
        // old stamps do not count.
        EXPECT_EQ(Town::seen(hg), r.rooms);
    }
}

TEST(HouseVis, OtherHousesShowOnlyThroughOutsideHolesSeenFromInside) {
    Town t;
    HouseGrid& home = t.addHouse({0, 0, 0});
    HouseGrid& across = t.addHouse({0, 0, 12});  // straight out of the door out
    // Lies behind the camera, which looks along +z, so the open door cannot bring it into view.
    HouseGrid& aside = t.addHouse({-30, 0, -30});
    t.start();
    t.look({1.5f, 1.5f, 2.0f}, {0, 0, 1});
    Town::swing(home, kOuterDoor, 0);
    t.vis.visType = VisType::OnlyCurrentHouseAndOthersWhileInside;
    t.vis.runFor(t.cam);
    EXPECT_TRUE(across.sceneObject().activeSelf()) << "never shown, so never hidden either";

    // A pass in None mode shows the houses. After it, the same shut door that left them alone
    // above does hide them.
    t.vis.visType = VisType::None;
    t.vis.runFor(t.cam);
    t.vis.visType = VisType::OnlyCurrentHouseAndOthersWhileInside;
    t.vis.runFor(t.cam);
    EXPECT_EQ(t.vis.camHouse.get(), &home);
    EXPECT_EQ(home.countOutsidePortalsVisible(), 0);
    EXPECT_FALSE(across.sceneObject().activeSelf()) << "a shut house shows nothing outside";
    EXPECT_FALSE(aside.sceneObject().activeSelf());

    Town::swing(home, kOuterDoor, 80);
    t.vis.runFor(t.cam);
    // One is the door out; the door between the rooms does not lead outside.
    EXPECT_EQ(home.countOutsidePortalsVisible(), 1);
    EXPECT_TRUE(home.sceneObject().activeSelf());
    EXPECT_TRUE(across.sceneObject().activeSelf()) << "seen through the open door";
    EXPECT_FALSE(aside.sceneObject().activeSelf()) << "not in the door's frustum";

    // Leaving the mode has to bring back houses it had hidden, here aside.
    t.vis.visType = VisType::None;
    t.vis.runFor(t.cam);
    EXPECT_TRUE(across.sceneObject().activeSelf());
    EXPECT_TRUE(aside.sceneObject().activeSelf());
}

TEST(HouseVis, CameraHouseChoiceAndModeKey) {
    Town t;
    HouseGrid& a = t.addHouse({0, 0, 0});
    HouseGrid& b = t.addHouse({0, 0, 0});  // the same place: the later one wins
    t.start();
    t.vis.visType = VisType::OnlyCurrentHouse;
    t.look({1.0f, 1.5f, 2.0f}, {1, 0, 0});
    t.vis.runFor(t.cam);
    EXPECT_EQ(t.vis.camHouse.get(), &b);
    // Takes b out of the choice, so a, which holds the same spot, is next.
    b.bDisableVis = true;
    t.vis.runFor(t.cam);
    EXPECT_EQ(t.vis.camHouse.get(), &a);
    // One cell from the outer wall's outside: too close to the border.
    t.look({0.2f, 1.5f, 2.0f}, {1, 0, 0});
    t.vis.runFor(t.cam);
    // At 0.2 m a cell, x 0.2 is one cell in. The value is read from a because b is out of the
    // choice.
    EXPECT_EQ(a.lastMinDistToBorder, 1);
    EXPECT_EQ(t.vis.camHouse.get(), nullptr);

    // Key state is static and outlives a test, so it is cleared before and after.
    host::Input::reset();
    const VisType first = t.vis.visType;
    // Each press gets a step down and a step up, so that the next one counts as new. Four presses
    // must come round to the starting mode.
    for (int i = 0; i < 4; ++i) {
        host::Input::injectKey(host::KeyCode::V, true);
        t.world.step();
        host::Input::injectKey(host::KeyCode::V, false);
        t.world.step();
    }
    EXPECT_EQ(t.vis.visType, first);
    host::Input::reset();
}

TEST(HouseVis, OutsidePassTakesThisFramesCameraIntoHousesLeftOutOfTheChoice) {
    Town t;
    HouseGrid& off = t.addHouse({0, 0, 0});
    t.start();
    // Keeps the house from becoming the camera's house, yet the outside pass must still look into
    // it through the open door.
    off.bDisableVis = true;
    Town::swing(off, kOuterDoor, 80);
    t.vis.visType = VisType::AllHousesButOnlyBounds;
    t.look({1.5f, 1.5f, 7.0f}, {0, 0, -1});
    t.vis.runFor(t.cam);
    EXPECT_EQ(Town::seen(off), std::set<int>{Town::roomAtX(off, 1)});
    t.look({1.5f, 1.5f, 7.0f}, {0, 0, 1});
    t.vis.runFor(t.cam);
    // The house stands at the origin unturned, so its local camera equals the world one. It must
    // be updated even when the view faces away.
    EXPECT_EQ(off.cameraLocal, Vector3(1.5f, 1.5f, 7.0f));
    EXPECT_TRUE(Town::seen(off).empty()) << "not the last frame's view";
}

}  // namespace
