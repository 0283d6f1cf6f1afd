// Building with the hammer: the preview snaps to standing walls at exact poses, stays red where it
// may not stand, and placing takes what it costs or, when that is missing, nothing at all.
#include "BuildFixture.h"
#include "characters/AI_Target.h"
#include "items/Workbench.h"
#include "ui/common/UIMessageBox.h"

using host::Vector3;

namespace {

// Checks building on a live player with the hammer in hand, by aiming at a point and reading what
// became of the preview. aimAt brings the preview up to date, so the snap result, the placing
// flag, the pose and the tint can be read right after it. The table tests share one world across
// their rows: each row puts up its own pieces and destroys them before the next. The Colorizer
// test at the end needs no world and works on bare materials.
struct Building : BuildWorld {
    Building() { takeHammer(); }
    // Passes when the two points are less than a millimetre apart. Directions go through it too,
    // as unit vectors; the message gives the row and the value found, since a table test reports
    // the same line for each row.
    static void expectNear(Vector3 got, Vector3 want, const char* name, const char* what) {
        EXPECT_LT((got - want).magnitude(), 1e-3f) << name << ": " << what << " (" << got.x << ", " << got.y << ", "
                                                  << got.z << ")";
    }
};

TEST_F(Building, TheHammerStartsAndEndsBuildingMode) {
    EXPECT_TRUE(player->bBuilding);
    EXPECT_EQ(player->animSpeed, 2.0f);
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(preview()->code, SharedPrefabCode::Buildable_WoodenWall);
    EXPECT_TRUE(UIBuilding::Singleton->sceneObject().activeSelf());
    // Placing is the step that puts the object into this list; the cost test below looks for it
    // there.
    for (const auto& lo : LoadableObject::actives) EXPECT_NE(lo.get(), preview()->lo.get()) << "a preview is never saved";
    EXPECT_FALSE(allCollidersOn(preview()->sceneObject()));
    // Taken while the preview is alive, so that its destruction can be seen later. A null
    // preview() alone would only show that the player has let go of it.
    host::Ref<host::SceneObject> previewObj(&preview()->sceneObject());

    player->activateWeapon(nullptr);
    frames(2);
    EXPECT_FALSE(player->bBuilding);
    EXPECT_EQ(player->animSpeed, 1.0f);
    EXPECT_EQ(preview(), nullptr);
    EXPECT_FALSE(previewObj);
    EXPECT_FALSE(UIBuilding::Singleton->sceneObject().activeSelf());
}

// There are three templates: wall 0, floor 1, ladder 2. One step back from 0 gives 2, and four
// steps on from 0 give 4, which wraps to 1.
TEST_F(Building, ScrollingWrapsBothWaysAndDoesNothingWithoutTemplates) {
    player->scrollBuilds(-1);
    EXPECT_EQ(player->curBuildable, 2);
    EXPECT_EQ(preview()->code, SharedPrefabCode::Buildable_WoodenLadder);
    player->scrollBuilds(+1);
    EXPECT_EQ(player->curBuildable, 0);
    EXPECT_EQ(preview()->code, SharedPrefabCode::Buildable_WoodenWall);
    player->scrollBuilds(+4);
    EXPECT_EQ(player->curBuildable, 1);

    // With an empty list there is no count to wrap by, so the index has to stay at 1 for steps in
    // either direction.
    Buildable::prefabs.clear();
    player->scrollBuilds(+1);
    player->scrollBuilds(-7);
    EXPECT_EQ(player->curBuildable, 1);
}

TEST_F(Building, AWallAimedAtAStandingWallSnapsToIt) {
    struct Case {
        const char* name;
        float wallYaw;  // of the standing wall at (0, 0, 2)
        PlaceModeRotExtra side;
        Vector3 aim;  // on the wall's face towards the player
        Vector3 pos;
        // Relative to the standing wall, so the expected world yaw is wallYaw + yaw.
        float yaw;
    };
    // Walls are 2 m wide and 2 m high, with the origin at the middle of the base. Aiming at x 0.5
    // picks the right end, so a wall beside it stands at x 2, while one set on its side starts
    // from that end, x 1, and has its centre 1 m further along z, at 3. In the last row the wall
    // is turned by 180 degrees: the aim is at its own x -0.5, and its own -2 is again 2 in the
    // world.
    const Case cases[] = {
        {"beside, on the right", 0, PlaceModeRotExtra::Default, {0.5f, 1.0f, 1.9f}, {2, 0, 2}, 0},
        {"beside, on the left", 0, PlaceModeRotExtra::Default, {-0.5f, 0.6f, 1.9f}, {-2, 0, 2}, 0},
        {"stacked on top", 0, PlaceModeRotExtra::Default, {0.2f, 1.8f, 1.9f}, {0, 2, 2}, 0},
        {"on side, right end", 0, PlaceModeRotExtra::OnSide, {0.5f, 1.0f, 1.9f}, {1, 0, 3}, 90},
        {"on side, left end", 0, PlaceModeRotExtra::OnSide, {-0.5f, 1.0f, 1.9f}, {-1, 0, 1}, 90},
        {"opposite side", 0, PlaceModeRotExtra::OppositeSide, {0.5f, 1.0f, 1.9f}, {1, 0, 1}, -90},
        {"beside a turned wall, by its own axes", 180, PlaceModeRotExtra::Default, {0.5f, 1.0f, 1.9f}, {2, 0, 2}, 0},
    };
    for (const Case& c : cases) {
        Buildable* standing = placed(SharedPrefabCode::Buildable_WoodenWall, {0, 0, 2}, c.wallYaw);
        player->placeRotSide = c.side;
        aimAt(c.aim);
        ASSERT_NE(preview(), nullptr);
        host::Transform& t = preview()->transform();
        EXPECT_EQ(player->lastPlaceResult, CanPlaceOnResult::Snap_WallToWall) << c.name;
        EXPECT_TRUE(player->bPlaceOnGroundOkPos) << c.name;
        expectNear(t.position(), c.pos, c.name, "position");
        // Forward and up together fix the whole rotation, so a preview that is tilted or rolled
        // fails as well as one with a wrong yaw.
        host::Quaternion want = host::Quaternion::euler(0, c.wallYaw + c.yaw, 0);
        expectNear(t.forward(), want * Vector3::forward(), c.name, "forward");
        expectNear(t.up(), Vector3::up(), c.name, "up");
        EXPECT_TRUE(isTinted(preview()->sceneObject(), host::Color::green())) << c.name;
        // Without this the next row would have two walls in the same place, and the aim could land
        // on the old one.
        host::destroy(&standing->sceneObject());
        frames(1);
    }
}

TEST_F(Building, OnFlatGroundThePreviewStandsUprightAndASlopeLeavesItRed) {
    // On open ground the yaw comes from this angle alone: 30 degrees gives a forward of about
    // (0.5, 0, 0.87).
    player->currentPlacingRotation = 30;
    aimAt({0.3f, 0, 2.2f});
    ASSERT_NE(preview(), nullptr);
    EXPECT_EQ(player->lastPlaceResult, CanPlaceOnResult::Ok);
    EXPECT_TRUE(player->bPlaceOnGroundOkPos);
    // Kept for the slope check below: a refused spot must leave the preview at its last accepted
    // position.
    Vector3 at = preview()->transform().position();
    EXPECT_NEAR(at.y, 0, 1e-3f);
    expectNear(preview()->transform().forward(), host::Quaternion::euler(0, 30, 0) * Vector3::forward(), "flat", "yaw");

    host::SceneObject* ramp = box("Ramp", {0, 0.5f, 2.5f}, {3, 0.2f, 3});
    // The tilt of 40 degrees is what makes the spot invalid; the preview is neither moved onto the
    // ramp nor hidden, only marked.
    ramp->transform().setEulerAngles({-40, 0, 0});
    aimAt({0, 0.5f, 2.4f});
    EXPECT_FALSE(player->bPlaceOnGroundOkPos);
    expectNear(preview()->transform().position(), at, "slope", "the preview stays where it was");
    EXPECT_TRUE(isTinted(preview()->sceneObject(), host::Color::red()));
}

TEST_F(Building, PlacingTakesTheCostOrNothingAtAll) {
    aimAt({0, 0, 2.2f});
    ASSERT_TRUE(player->bPlaceOnGroundOkPos);
    // The same object is followed through the whole test: a refused attempt leaves it as the
    // preview, and a paid one turns this very object into the building.
    Buildable* first = preview();

    // One piece of wood of four: nothing taken, nothing placed, what is missing is said.
    giveWood(1);
    // A wall costs 4 wood, so with 1 held the message must name the missing 3 and not the full
    // price.
    host::LogCapture log;
    player->tryToPlaceCreatingObjectOnGround();
    std::vector<std::string> lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "You do not have enough items to build it.");
    EXPECT_EQ(lines.back(), "You need Wood (3)");
    EXPECT_EQ(woodHeld(), 1);
    EXPECT_EQ(preview(), first);
    EXPECT_FALSE(allCollidersOn(first->sceneObject()));
    // Being short of material also opens an offer. Refusing it starts the wait, and as no frame
    // passes before the next attempt, that attempt must not open it again.
    ASSERT_TRUE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_EQ(UIMessageBox::Singleton->txtLabel->text(), "Free bonus!");
    UIMessageBox::Singleton->onClicked_no();
    EXPECT_FALSE(UIMessageBox::isMessageBoxVisibleSafe());
    player->tryToPlaceCreatingObjectOnGround();
    EXPECT_FALSE(UIMessageBox::isMessageBoxVisibleSafe()) << "asked again only after 30 s";

    // Enough wood: the building stands, untinted, solid and saved; the cost is gone.
    giveWood(9);
    // The 1 wood left from the refused attempt plus 9 makes 10, and 10 - 4 leaves 6. Had the
    // refusal taken anything, this would come out lower.
    player->tryToPlaceCreatingObjectOnGround();
    EXPECT_EQ(woodHeld(), 6);
    // The player has no preview straight after placing; the next one appears only when frames run,
    // as checked below.
    EXPECT_EQ(preview(), nullptr);
    host::SceneObject& built = first->sceneObject();
    EXPECT_TRUE(allCollidersOn(built));
    // Compared by pointer: the renderer must hold the shared wood material itself again, not a
    // tinted one of the same look.
    EXPECT_EQ(built.getComponent<host::MeshRenderer>()->sharedMaterial(), wood);
    bool saved = false;
    for (const auto& lo : LoadableObject::actives) saved |= lo.get() == first->lo.get();
    EXPECT_TRUE(saved);
    EXPECT_EQ(first->lo->type, SharedPrefabCode::Buildable_WoodenWall);
    frames(2);
    ASSERT_NE(preview(), nullptr);
    EXPECT_NE(preview(), first) << "a new preview of the same kind";
    EXPECT_EQ(preview()->code, SharedPrefabCode::Buildable_WoodenWall);
}

TEST_F(Building, CharactersNearTheSpotBlockBuilding) {
    struct Case {
        const char* name;
        AI_Team team;
        float distance;  // [Units: m] from the aimed point
        bool blocked;
    };
    // The limit lies somewhere between 3.5 m and 4.5 m, measured here along x from the aimed
    // point.
    const Case cases[] = {
        {"a zombie 0.9 m away", AI_Team::Zombies, 0.9f, true},
        {"a zombie 3.5 m away", AI_Team::Zombies, 3.5f, true},
        {"a zombie 4.5 m away", AI_Team::Zombies, 4.5f, false},
    };
    // Far more than one wall costs, so a refusal in a blocked row can only come from the zombie
    // and not from missing wood.
    giveWood(20);
    const Vector3 aim{0, 0, 2.2f};
    for (const Case& c : cases) {
        host::SceneObject* o = world.createObject("Someone");
        o->transform().setPosition(aim + Vector3{c.distance, 0, 0});
        AI_Target& t = o->addComponent<AI_Target>();
        t.team = c.team;
        t.awakeAITarget();
        aimAt(aim);
        EXPECT_EQ(player->bBuildingBlockedByEnemyProximity, c.blocked) << c.name;
        // The ground itself is fine in each row, so the placing flag must be the exact opposite of
        // the blocking flag.
        EXPECT_EQ(player->bPlaceOnGroundOkPos, !c.blocked) << c.name;
        if (c.blocked) {
            EXPECT_TRUE(isTinted(preview()->sceneObject(), host::Color::red())) << c.name;
            player->tryToPlaceCreatingObjectOnGround();
            EXPECT_EQ(logLines().back(), "You can't build when enemy is so near.") << c.name;
            EXPECT_EQ(woodHeld(), 20) << c.name;
        }
        host::destroy(o);
        frames(1);
    }
}

TEST_F(Building, FloorsAndWallsSnapToAStandingFloor) {
    struct Case {
        const char* name;
        // Steps given to scrollBuilds after the index is set to 0, so 0 keeps the wall.
        int scroll;       // from the wall: +1 is the floor
        float floorYaw;   // of the standing floor at (0, floorY, 2)
        float floorY;
        Vector3 aim;
        CanPlaceOnResult result;
        Vector3 pos;
        float yaw;
    };
    // A floor tile is 2 m square, and the side is chosen by the larger offset from its centre.
    // Aiming at (0.7, 2.2) is 0.7 off in x and 0.2 in z, so the new tile goes to x 2; (0.1, 2.6)
    // is 0.6 off in z, so it goes to z 4. Walls stand on the edge instead, 1 m from the centre.
    // Under a floor at height 2.5 the wall's base is one wall height lower, at 0.5.
    const Case cases[] = {
        {"a floor, the tile on the right", 1, 0, 0, {0.7f, 0.2f, 2.2f}, CanPlaceOnResult::Snap_FloorToFloor, {2, 0, 2}, 0},
        {"a floor, the tile on the left", 1, 0, 0, {-0.7f, 0.2f, 2.1f}, CanPlaceOnResult::Snap_FloorToFloor, {-2, 0, 2}, 0},
        {"a floor, the tile beyond", 1, 0, 0, {0.1f, 0.2f, 2.6f}, CanPlaceOnResult::Snap_FloorToFloor, {0, 0, 4}, 0},
        {"a floor, the tile on this side", 1, 0, 0, {0.1f, 0.2f, 1.3f}, CanPlaceOnResult::Snap_FloorToFloor, {0, 0, 0}, 0},
        {"a floor beside a turned floor, by its own axes", 1, 90, 0, {0.7f, 0.2f, 2.2f},
         CanPlaceOnResult::Snap_FloorToFloor, {2, 0, 2}, 0},
        {"a wall on the far edge", 0, 0, 0, {0.1f, 0.2f, 2.6f}, CanPlaceOnResult::Snap_WallToFloor, {0, 0, 3}, 0},
        {"a wall on the right edge, turned along it", 0, 0, 0, {0.8f, 0.2f, 2.1f}, CanPlaceOnResult::Snap_WallToFloor,
         {1, 0, 2}, 90},
        {"a wall under a floor seen from below hangs from it", 0, 0, 2.5f, {0.2f, 2.5f, 2.7f},
         CanPlaceOnResult::Snap_WallToFloor, {0, 0.5f, 3}, 0},
    };
    for (const Case& c : cases) {
        // Makes each row count from the wall. Scrolling by 1 from the floor left by the row before
        // would give the ladder.
        player->curBuildable = 0;
        player->scrollBuilds(c.scroll);
        Buildable* standing = placed(SharedPrefabCode::Buildable_WoodenFloor, {0, c.floorY, 2}, c.floorYaw);
        aimAt(c.aim);
        ASSERT_NE(preview(), nullptr) << c.name;
        host::Transform& t = preview()->transform();
        EXPECT_EQ(player->lastPlaceResult, c.result) << c.name;
        EXPECT_TRUE(player->bPlaceOnGroundOkPos) << c.name;
        expectNear(t.position(), c.pos, c.name, "position");
        expectNear(t.forward(), host::Quaternion::euler(0, c.floorYaw + c.yaw, 0) * Vector3::forward(), c.name, "forward");
        host::destroy(&standing->sceneObject());
        frames(1);
    }
}

// A wall hanging under a floor at (0, 2.5, 2) stands at (0, 0.5, 3); what else is in its space.
TEST_F(Building, WhatStandsInTheWayOfAWall) {
    struct Case {
        const char* name;
        // Takes precedence over bench, which is read only when this is false.
        bool floor;     // else a plain box or a workbench
        bool bench;
        Vector3 at;
        bool free;
    };
    // The wall fills the heights 0.5 to 2.5. A floor at 0.5 only meets its base and is allowed,
    // while one at 1.2 cuts through it. The plain box at 1.5 is inside the wall and still ignored,
    // so overlap alone does not block; what the object is counts too. The first row's box lies far
    // below at -5.
    const Case cases[] = {
        {"nothing", false, false, {0, -5, 0}, true},
        {"a floor at its base", true, false, {0, 0.5f, 3.5f}, true},
        {"a floor across its middle", true, false, {0, 1.2f, 3.5f}, false},
        {"a box that is no building", false, false, {0, 1.5f, 3}, true},
        {"a workbench", false, true, {0.5f, 1.5f, 3}, false},
    };
    for (const Case& c : cases) {
        Buildable* ceiling = placed(SharedPrefabCode::Buildable_WoodenFloor, {0, 2.5f, 2});
        // Set in both branches below, so there is always an object to destroy at the end of the
        // row.
        host::SceneObject* other = nullptr;
        if (c.floor) {
            other = &placed(SharedPrefabCode::Buildable_WoodenFloor, c.at)->sceneObject();
        } else {
            other = box("Other", c.at, {0.3f, 0.3f, 0.3f});
            if (c.bench) other->addComponent<Workbench>();
        }
        aimAt({0.2f, 2.5f, 2.7f});
        ASSERT_NE(preview(), nullptr) << c.name;
        // Snap result and position are the same in all rows: an obstacle changes only whether the
        // wall may be placed there, not where it snaps.
        EXPECT_EQ(player->lastPlaceResult, CanPlaceOnResult::Snap_WallToFloor) << c.name;
        expectNear(preview()->transform().position(), {0, 0.5f, 3}, c.name, "position");
        EXPECT_EQ(player->bPlaceOnGroundOkPos, c.free) << c.name;
        EXPECT_TRUE(isTinted(preview()->sceneObject(), c.free ? host::Color::green() : host::Color::red())) << c.name;
        host::destroy(&ceiling->sceneObject());
        host::destroy(other);
        frames(1);
    }
}

TEST(Colorizer, ATintIsMadeOncePerMaterialAndColourAndNeverOfATint) {
    auto wood = host::Material::create("Mobile/Diffuse");
    auto stone = host::Material::create("Mobile/Bumped Diffuse");
    // The table is static and may already hold tints from earlier tests, so only its growth is
    // checked.
    const size_t before = Colorizer::coloredMats.size();

    auto green = Colorizer::registerColoredMat(wood, host::Color::green());
    ASSERT_NE(green, nullptr);
    EXPECT_NE(green, wood);
    EXPECT_EQ(green->color(), host::Color::green());
    EXPECT_NE(wood->color(), host::Color::green()) << "the original keeps its colour";
    // The tint gets another shader than its original, chosen by the original's: the plain one
    // here, the bumped one for the stone below.
    EXPECT_EQ(green->shader()->name(), "Legacy Shaders/Diffuse Fast");
    EXPECT_EQ(Colorizer::registerColoredMat(wood, host::Color::green()), green) << "made once";
    EXPECT_EQ(Colorizer::registerColoredMat(green, host::Color::green()), green) << "a tint of a tint is the tint";

    // This is the preview's path from a good spot to a bad one. The green tint is traced back to
    // the wood first, so that taking off the red later gives the wood and not the green.
    auto red = Colorizer::registerColoredMat(green, host::Color::red());
    EXPECT_EQ(Colorizer::decolorizeMat(red), wood) << "red is a tint of the wood, not of the green";
    EXPECT_EQ(Colorizer::decolorizeMat(green), wood);
    EXPECT_EQ(Colorizer::decolorizeMat(wood), wood);
    EXPECT_EQ(Colorizer::registerColoredMat(stone, host::Color::red())->shader()->name(), "Legacy Shaders/Bumped Diffuse");
    // Green wood, red wood and red stone; the repeated requests add nothing.
    EXPECT_EQ(Colorizer::coloredMats.size(), before + 3);

    // A missing material passes through both calls as null.
    EXPECT_EQ(Colorizer::registerColoredMat(nullptr, host::Color::red()), nullptr);
    EXPECT_EQ(Colorizer::decolorizeMat(nullptr), nullptr);
}

}  // namespace
