// The player's body driven through injected keys over fixed frame times: walking, the jump grace
// time, a ladder, water and a moving platform.
#include <cmath>
#include <string>

#include "PlayerFixture.h"
#include "foundation/StandInShape.h"
#include "host/physics/Rigidbody.h"
#include "items/TriggerBase.h"

using host::KeyCode;
using host::Vector3;

namespace {

class CountingTrigger : public TriggerBase {
    HOST_COMPONENT(CountingTrigger, TriggerBase)
public:
    int entered = 0;
    void onPlayerEnteredTrigger(CharacterMotorC* m) override { entered += m != nullptr; }
};

struct MotorTest : PlayerWorld {
    MotorTest() {
        box("Ground", {0, -0.5f, 0}, {60, 1, 60});
        makePlayer({0, 0.05f, 0});
        frames(10);  // start-up and settling on the ground
    }
    ~MotorTest() override { host::Input::reset(); }

    Vector3 feet() const { return body->transform().position(); }

    // Frames from a teleport to `height` until the motor is grounded again.
    int dropFrom(float height) {
        player->setPosition({0, height, 0});
        int n = 0;
        do {
            frames(1);
            ++n;
        } while (!motor->grounded && n < 500);
        return n;
    }
};

TEST_F(MotorTest, WalkingForwardReachesAPointAtTheRunSpeedAndNoFaster) {
    ASSERT_TRUE(motor->grounded);
    holdKey(KeyCode::W, true);
    float fastest = 0;
    int n = 0;
    for (; n < 200 && feet().z < 6.0f; ++n) {
        frames(1);
        fastest = std::max(fastest, motor->movement.velocity.magnitude());
    }
    holdKey(KeyCode::W, false);
    EXPECT_GE(feet().z, 6.0f);
    // 4 m/s after 0.13 s of acceleration at 30 m/s²: about 1.6 s for 6 m.
    EXPECT_LT(n, 90);
    EXPECT_LE(fastest, player->moveSpeed_run + 0.05f);
    EXPECT_NEAR(feet().x, 0.0f, 0.05f);
    frames(20);
    EXPECT_LT(motor->movement.velocity.magnitude(), 0.01f);  // stops once the key is up
}

TEST_F(MotorTest, SprintAndCrouchSetTheSpeedLimit) {
    struct Case {
        const char* name;
        bool shift, crouch, aim;
        float limit;
    } cases[] = {{"run", false, false, false, 4}, {"sprint", true, false, false, 9},
                 {"crouch beats sprint", true, true, false, 2}, {"aim beats sprint", true, false, true, 2}};
    for (const Case& c : cases) {
        holdKey(KeyCode::LeftShift, c.shift);
        player->setMoveStance(c.crouch ? MoveStance::Crouch : MoveStance::Stand);
        player->bAim = c.aim;
        frames(1);
        EXPECT_EQ(motor->movement.maxForwardSpeed, c.limit) << c.name;
        EXPECT_EQ(motor->movement.maxSidewaysSpeed, c.limit) << c.name;
    }
}

TEST_F(MotorTest, AJumpPressCountsOnlyWithinTheGraceTimeBeforeLanding) {
    const int fall = dropFrom(3.0f);
    ASSERT_GT(fall, 20);
    frames(10);
    const float rest = feet().y;
    struct Case {
        const char* name;
        int framesBeforeLanding;  // the button goes down this many frames before the landing frame
        bool jumps;
    } cases[] = {{"0.06 s early", 3, true}, {"0.16 s early", 8, true}, {"0.3 s early", 15, false}};
    for (const Case& c : cases) {
        player->setPosition({0, 3.0f, 0});
        for (int i = 0; i < fall - c.framesBeforeLanding; ++i) frames(1);
        holdKey(KeyCode::Space, true);
        float highest = 0;
        for (int i = 0; i < c.framesBeforeLanding + 40; ++i) {
            frames(1);
            if (i > c.framesBeforeLanding + 2) highest = std::max(highest, feet().y);
        }
        holdKey(KeyCode::Space, false);
        if (c.jumps)
            EXPECT_GT(highest, rest + 0.5f) << c.name;
        else
            EXPECT_LT(highest, rest + 0.01f) << c.name;
        frames(250);  // a held jump rises for up to 0.92 s
        ASSERT_TRUE(motor->grounded) << c.name;
    }
}

TEST_F(MotorTest, FallingNeverExceedsTheFallSpeed) {
    player->setPosition({0, 60.0f, 0});
    frames(1);
    float fastest = 0;
    for (int i = 0; i < 200 && !motor->grounded; ++i) {
        frames(1);
        fastest = std::max(fastest, -motor->movement.velocity.y);
    }
    EXPECT_GT(fastest, 19.0f);
    EXPECT_LE(fastest, motor->movement.maxFallSpeed + 0.01f);
}

TEST_F(MotorTest, FacingALadderForwardInputClimbsFiveCentimetresAStep) {
    host::SceneObject* ladder = box("Ladder", {0, 2.0f, 0.6f}, {1, 4, 0.4f}, true);
    ladder->setTag("Ladder");
    ladder->addComponent<StandInShape>();
    ladder->transform().setLocalScale({1, 1, 1});
    ladder->transform().setRight({0, 0, 1});  // its right axis along the player's forward
    frames(2);
    ASSERT_TRUE(motor->isLadder(*ladder));
    float y0 = feet().y;
    holdKey(KeyCode::W, true);
    frames(20);
    EXPECT_NEAR(feet().y - y0, 20 * CharacterMotorC::kLadderStep, 0.06f);
    EXPECT_EQ(motor->movement.velocity, Vector3::zero());  // cleared after every ladder move
    holdKey(KeyCode::W, false);
    frames(20);
    EXPECT_NEAR(feet().y - y0, 20 * CharacterMotorC::kLadderStep, 0.06f);  // hangs on without input
    // Pulling back climbs down, and once grounded at the foot walks off it.
    holdKey(KeyCode::S, true);
    frames(80);
    holdKey(KeyCode::S, false);
    EXPECT_NEAR(feet().y, y0, 0.05f);
    EXPECT_LT(feet().z, -0.5f);
}

TEST_F(MotorTest, InWaterTheBodySwimsAlongTheViewWithoutGravity) {
    host::SceneObject* water = box("Water", {0, 4.0f, 10}, {20, 8, 20}, true);
    water->setLayer(CharacterMotorC::kWaterLayer);
    frames(2);
    ASSERT_TRUE(motor->bWater);
    player->setPosition({0, 4.0f, 5});
    frames(1);
    float y0 = feet().y;
    frames(30);
    EXPECT_NEAR(feet().y, y0, 0.01f);  // no input, no gravity: it floats
    EXPECT_TRUE(motor->isCameraInWater());

    player->camPitch = 45;  // looking down
    holdKey(KeyCode::W, true);
    frames(20);  // full speed after a third of a second, still above the bottom
    holdKey(KeyCode::W, false);
    Vector3 v = motor->movement.velocity;
    EXPECT_NEAR(v.magnitude(), CharacterMotorC::kSwimSpeed, 0.3f);
    EXPECT_LT(v.y, -5.0f);  // down along the view
    EXPECT_GT(v.z, 5.0f);
}

TEST_F(MotorTest, StandingOnAMovingPlatformCarriesTheBody) {
    host::SceneObject* platform = box("Platform", {0, 0.25f, 0}, {4, 0.5f, 4});
    platform->addComponent<host::Rigidbody>().setKinematic(true);
    player->setPosition({0, 0.6f, 0});
    frames(30);
    ASSERT_TRUE(motor->grounded);
    float x0 = feet().x;
    for (int i = 1; i <= 50; ++i) {
        platform->transform().setPosition({0.02f * static_cast<float>(i), 0.25f, 0});  // 1 m/s along x
        frames(1);
    }
    EXPECT_NEAR(feet().x - x0, 1.0f, 0.1f);
    EXPECT_NEAR(feet().z, 0.0f, 0.05f);
}

// A body the player stands on that is warped or pooled away in one step is let go: the player stays
// where it stood instead of being flung after it.
TEST_F(MotorTest, APlatformThatJumpsAwayInOneStepIsLetGo) {
    const Vector3 jumps[] = {{0, 6.25f, 0}, {0, -100, 0}, {30, 0.25f, 0}};
    for (Vector3 to : jumps) {
        SCOPED_TRACE("to " + std::to_string(to.x) + ", " + std::to_string(to.y));
        host::SceneObject* platform = box("Platform", {0, 0.25f, 0}, {4, 0.5f, 4});
        platform->addComponent<host::Rigidbody>().setKinematic(true);
        player->setPosition({0, 0.6f, 0});
        frames(30);
        ASSERT_TRUE(motor->grounded);
        ASSERT_TRUE(motor->movingPlatform.activePlatform);
        const Vector3 stood = feet();
        platform->transform().setPosition(to);
        frames(60);
        EXPECT_LT((feet() - stood).magnitude(), 1.0f);
        EXPECT_LT(motor->movement.velocity.magnitude(), 1.0f);
        host::destroy(platform);
        frames(2);
    }
}

TEST_F(MotorTest, EnteringAPlainTriggerRunsItsTriggerHandler) {
    host::SceneObject* t = box("Trigger", {0, 1, 3}, {2, 2, 2}, true);
    auto& counting = t->addComponent<CountingTrigger>();
    host::LogCapture log;
    holdKey(KeyCode::W, true);
    frames(60);
    holdKey(KeyCode::W, false);
    EXPECT_EQ(counting.entered, 1);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "PLAYER - TriggerEnter: Trigger"));
}

}  // namespace
