/*
 * Drives a character controller through small moves against ground, steps, walls, ceilings, ramps
 * and triggers, then checks where it ends up and which collision flags come back. The fixture
 * settles a player on the ground before each test, so a test starts from contact at x = 0. Moves
 * change the transform at once, while trigger messages are awaited across physics steps. Tests
 * that build one scene after another remove the old pieces first, since the player carries its
 * position over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace {

using namespace physicstest;

struct ControllerTest : PhysicsTest {
    SceneObject* player = nullptr;
    CharacterController* cc = nullptr;

    // A 2 m capsule standing on the ground at x = 0 (centre at y = 1 + skin).
    void SetUp() override {
        ground();
        player = world.createObject("Player");
        player->transform().setPosition({0, 1.1f, 0});
        cc = &player->addComponent<CharacterController>();
        settle();
    }
    // Five moves can cover 2.5 m, so the 0.1 m drop from a start at y = 1.1 is used up in the
    // first and the rest press on the ground. Call it after a teleport, so that walking starts
    // from contact.
    void settle() {
        for (int i = 0; i < 5; ++i) cc->move({0, -0.5f, 0});
    }
    // Walks along +x in steps of 0.05 m with a little gravity, as a motor would.
    void walk(float distance) {
        for (float d = 0; d < distance; d += 0.05f) cc->move({0.05f, -0.05f, 0});
    }
    float feet() const { return player->transform().position().y - 1.0f; }
};

TEST_F(ControllerTest, StandsOnTheGroundWithItsSkinAndIsGrounded) {
    EXPECT_NEAR(feet(), cc->skinWidth(), 0.02f);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_EQ(cc->move({0, -0.1f, 0}), CollisionBelow);
    player->transform().setPosition({0, 5, 0});   // a teleport
    EXPECT_EQ(cc->move({0, -0.1f, 0}), CollisionNone);
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_NEAR(player->transform().position().y, 4.9f, 1e-4f);
}

TEST_F(ControllerTest, ClimbsAStepWithinTheOffsetAndRefusesAHigherOne) {
    struct Case {
        const char* name;
        float height;
        bool climbs;
    };
    const Case cases[] = {{"0.2 m step, offset 0.3", 0.2f, true}, {"0.5 m step, offset 0.3", 0.5f, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->transform().setPosition({0, 1.1f, 0});
        settle();
        // Centred at half its height, the box stands on y = 0 with its near face at x = 2.5 - 1 =
        // 1.5. The 2.5 m walk therefore gets past x = 2 only if the step was climbed.
        SceneObject* step = staticBox("Step", {2.5f, c.height / 2, 0}, {2, c.height, 4});
        walk(2.5f);
        if (c.climbs) {
            EXPECT_NEAR(feet(), c.height + cc->skinWidth(), 0.03f);
            EXPECT_GT(player->transform().position().x, 2.0f);
        } else {
            EXPECT_NEAR(feet(), cc->skinWidth(), 0.03f);
            // The round bottom meets the step's top edge 0.08 below its centre.
            float x = player->transform().position().x;
            EXPECT_GT(x, 0.85f);
            EXPECT_LT(x, 1.01f);
            EXPECT_EQ(cc->collisionFlags(), CollisionBelow | CollisionSides);
        }
        destroyNow(step);
    }
}

TEST_F(ControllerTest, SlidesAlongAWallAndReportsTheSide) {
    staticBox("Wall", {0, 1, 2}, {20, 2, 1});   // its face at z = 1.5
    // Unhindered, forty moves would bring the centre to x = 2 and z = 2. The wall must stop the z
    // part alone, so x keeps nearly all of its 2 m.
    for (int i = 0; i < 40; ++i) cc->move({0.05f, -0.05f, 0.05f});
    Vector3 p = player->transform().position();
    EXPECT_NEAR(p.z, 1.5f - cc->radius() - cc->skinWidth(), 0.03f) << "held off the wall";
    EXPECT_GT(p.x, 1.8f) << "slid along it";
    uint32_t flags = cc->move({0.05f, -0.05f, 0.05f});
    EXPECT_TRUE(flags & CollisionSides);
    EXPECT_TRUE(flags & CollisionBelow);
    EXPECT_NEAR(cc->velocity().x, 0.05f / Time::deltaTime(), 0.2f / Time::deltaTime());
}

TEST_F(ControllerTest, ACeilingIsAboveAndSteepSlopesAreWalls) {
    staticBox("Ceiling", {0, 2.5f, 0}, {4, 0.2f, 4});   // underside at 2.4
    // The head starts near y = 2.1, so only about 0.3 m of the 1 m rise is free.
    EXPECT_TRUE(cc->move({0, 1, 0}) & CollisionAbove);
    EXPECT_LT(player->transform().position().y + 1, 2.4f);
    destroyNow(world.find("Ceiling"));
    settle();
    // A 60-degree ramp rising along +x, steeper than the 45-degree limit.
    SceneObject* ramp = staticBox("Ramp", {3, 0, 0}, {4, 0.2f, 4});
    ramp->transform().setRotation(Quaternion::euler(0, 0, 60));
    float startY = player->transform().position().y;
    walk(4.5f);
    EXPECT_LT(player->transform().position().y - startY, 0.35f) << "no further up than a step";
    ramp->transform().setRotation(Quaternion::euler(0, 0, 20));
    player->transform().setPosition({0, 1.1f, 0});
    settle();
    // At x = 4.5 the 20-degree ramp's top is about 1.5 * tan 20 + 0.1 / cos 20 = 0.65 above the
    // ground, more than a single 0.3 m step could give.
    walk(4.5f);
    EXPECT_GT(player->transform().position().y - startY, 0.4f) << "a gentle ramp is climbed";
}

TEST_F(ControllerTest, EveryTouchIsReportedDuringTheMoveAndTriggersSeeIt) {
    std::vector<std::string> lines;
    auto& log = player->addComponent<ContactLog>();
    log.lines = &lines;
    SceneObject* wall = staticBox("Wall", {1.5f, 1, 0}, {1, 2, 4});
    cc->move({1, 0, 0});
    ASSERT_FALSE(log.hits.empty());
    const ControllerColliderHit& h = log.hits.back();
    EXPECT_EQ(h.gameObject(), wall);
    EXPECT_EQ(h.controller, cc);
    EXPECT_NEAR(h.normal.x, -1, 1e-3f);
    EXPECT_NEAR(h.moveDirection.x, 1, 1e-4f);
    EXPECT_GT(h.moveLength, 0);
    EXPECT_EQ(h.rigidbody(), nullptr);
    destroyNow(wall);

    SceneObject* water = staticBox("Water", {3, 1, 0}, {2, 2, 2});
    water->getComponent<BoxCollider>()->setTrigger(true);
    water->setLayer(4);
    lines.clear();
    // Sixty moves of 0.1 m carry the player through the water, which spans x = 2 to 4, and out
    // beyond it. The step after each move lets enter and exit be reported.
    for (int i = 0; i < 60; ++i) {
        cc->move({0.1f, -0.05f, 0});
        steps(1);
    }
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front(), "Player trigger enter Water");
    EXPECT_EQ(lines.back(), "Player trigger exit Water");

    // Casts see the controller like any collider.
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(player->transform().position() + Vector3(0, 5, 0), {0, -1, 0}, &hit));
    EXPECT_EQ(hit.collider.get(), cc);
}

TEST_F(ControllerTest, ItLeavesTheWorldWithItsObject) {
    player->setActive(false);
    // From y = 5 a reach of 3.5 ends at y = 1.5, below the capsule's top near 2.1 but above the
    // ground, so the ground cannot be what is hit.
    EXPECT_FALSE(Physics::raycast({0, 5, 0}, {0, -1, 0}, nullptr, 3.5f));
    LogCapture log;
    player->setActive(true);
    EXPECT_TRUE(Physics::raycast({0, 5, 0}, {0, -1, 0}, nullptr, 3.5f));
    cc->move({NAN, 0, 0});
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

}  // namespace
