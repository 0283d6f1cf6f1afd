/*
 * Draws lines, gizmos, labels and textures through DebugDraw's static calls, moves time on with
 * world.step, and reads back what is left. Lines live by their duration in scaled time, while
 * gizmos, labels and textures are gone after the next step. The store is shared by the whole
 * process, so the fixture clears it before and after each test.
 */
#include <gtest/gtest.h>

#include "host/core/World.h"
#include "host/render/DebugDraw.h"
#include "host/render/Texture2D.h"

using host::Color;
using host::DebugDraw;
using host::Vector3;

namespace {

struct DebugDrawTest : ::testing::Test {
    host::World world;
    void SetUp() override { DebugDraw::clear(); }
    void TearDown() override { DebugDraw::clear(); }
};

}  // namespace

TEST_F(DebugDrawTest, LinesAndRaysKeepColourAndEnds) {
    DebugDraw::line({0, 0, 0}, {1, 0, 0}, Color::red());
    DebugDraw::ray({1, 2, 3}, {0, 1, 0}, Color::green(), 2.0f, false);
    auto ls = DebugDraw::lines();
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(ls[0].color, Color::red());
    EXPECT_EQ(ls[0].end, Vector3(1, 0, 0));
    EXPECT_EQ(ls[1].color, Color::green());
    EXPECT_EQ(ls[1].start, Vector3(1, 2, 3));
    // A ray is given by a start and a direction and is stored as a line, so its end is (1, 2, 3) +
    // (0, 1, 0).
    EXPECT_EQ(ls[1].end, Vector3(1, 3, 3));
    EXPECT_FALSE(ls[1].depthTest);
}

TEST_F(DebugDrawTest, ZeroDurationLastsOneFrameLongerOnesExpireInScaledTime) {
    DebugDraw::line({}, {1, 0, 0}, Color::white(), 0.0f);
    DebugDraw::line({}, {0, 1, 0}, Color::white(), -3.0f);  // counts as one frame
    DebugDraw::line({}, {0, 0, 1}, Color::yellow(), 0.5f);
    EXPECT_EQ(DebugDraw::lineCount(), 3u);
    world.step(0.1f);
    ASSERT_EQ(DebugDraw::lineCount(), 1u);
    EXPECT_EQ(DebugDraw::lines()[0].color, Color::yellow());
    // The checks fall at 0.4 and 0.6 s, on either side of the 0.5 s limit, so rounding in the
    // summed steps cannot tip them.
    world.stepFrames(3, 0.1f);  // 0.4 s in
    EXPECT_EQ(DebugDraw::lineCount(), 1u);
    world.stepFrames(2, 0.1f);  // 0.6 s in
    EXPECT_EQ(DebugDraw::lineCount(), 0u);
}

TEST_F(DebugDrawTest, DurationFollowsTimeScale) {
    host::Time::setTimeScale(0.5f);
    DebugDraw::line({}, {1, 0, 0}, Color::white(), 0.2f);
    // At half speed a step of 0.1 s uses up 0.05 s of a line's life, so the 0.2 s line outlives
    // three steps but not five.
    world.stepFrames(3, 0.1f);  // 0.15 s scaled
    EXPECT_EQ(DebugDraw::lineCount(), 1u);
    world.stepFrames(2, 0.1f);  // 0.25 s scaled
    EXPECT_EQ(DebugDraw::lineCount(), 0u);
}

TEST_F(DebugDrawTest, GizmosOnlyInGizmoModeWithColourAndMatrix) {
    // Outside gizmo mode the call leaves nothing behind.
    DebugDraw::drawWireCube({}, {1, 1, 1});
    EXPECT_TRUE(DebugDraw::gizmos().empty());

    DebugDraw::setGizmoMode(true);
    // Colour and matrix are state: each is set once and then stored with the gizmos drawn after
    // it.
    DebugDraw::setGizmoColor(Color::cyan());
    auto m = host::Matrix4x4::translate({5, 0, 0});
    DebugDraw::setGizmoMatrix(m);
    DebugDraw::drawCube({}, {2, 2, 2});
    DebugDraw::drawWireCube({}, {1, 1, 1});
    DebugDraw::drawLine({}, {0, 1, 0});
    DebugDraw::drawSphere({}, 0.5f);
    DebugDraw::drawIcon({1, 1, 1}, "spawn");
    auto gs = DebugDraw::gizmos();
    ASSERT_EQ(gs.size(), 5u);
    EXPECT_EQ(gs[0].kind, host::GizmoKind::Cube);
    // A sphere keeps its radius in all three parts of b.
    EXPECT_EQ(gs[3].b, Vector3(0.5f, 0.5f, 0.5f));
    EXPECT_EQ(gs[4].icon, "spawn");
    EXPECT_EQ(gs[2].color, Color::cyan());
    EXPECT_EQ(gs[2].matrix, m);
    EXPECT_TRUE(DebugDraw::lines().empty());  // gizmos are not debug lines

    world.step();
    EXPECT_TRUE(DebugDraw::gizmos().empty());
}

TEST_F(DebugDrawTest, LabelsAndTexturesLiveForTheirFrame) {
    DebugDraw::label({10, 20, 100, 30}, "Hello");
    DebugDraw::label({0, 0, 5, 5}, "Second");
    auto tex = host::Texture2D::create(1, 1, "pixel");
    DebugDraw::texture({1, 2, 3, 4}, tex);
    auto ls = DebugDraw::labels();
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(ls[0].text, "Hello");
    EXPECT_EQ(ls[0].rect, host::Rect(10, 20, 100, 30));
    ASSERT_EQ(DebugDraw::textures().size(), 1u);
    EXPECT_EQ(DebugDraw::textures()[0].texture, tex);
    EXPECT_EQ(DebugDraw::textures()[0].rect, host::Rect(1, 2, 3, 4));
    world.step();
    EXPECT_TRUE(DebugDraw::labels().empty());
    EXPECT_TRUE(DebugDraw::textures().empty());
    DebugDraw::label({}, "Next");
    EXPECT_EQ(DebugDraw::labels().size(), 1u);
}

TEST_F(DebugDrawTest, UnreadLinesDoNotPileUpAcrossFrames) {
    DebugDraw::line({}, {1, 0, 0}, Color::white(), 10.0f);
    // Nothing reads the lines inside this loop, so dropping the old ones must not depend on a
    // reader. What stays is the 10 s line and the one drawn last.
    for (int i = 0; i < 100; ++i) {
        DebugDraw::line({}, {0, 1, 0});
        world.step();
    }
    DebugDraw::line({}, {0, 0, 1});  // the first line of a frame drops the stale ones
    EXPECT_EQ(DebugDraw::storedLineCount(), 2u);
}
