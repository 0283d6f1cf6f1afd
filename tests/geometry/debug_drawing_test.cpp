/*
 * These tests call the drawing methods of windings, brush sides, brushes and 2D brushes, then read
 * back the lines that DebugDraw recorded. DebugDraw's state is static and adds up over calls, so
 * the fixture clears it around each test and later counts within a test include earlier draws.
 * Timed lines and gizmo lines are kept in separate lists, and the gizmo list fills only while
 * gizmo mode is on.
 */
#include <gtest/gtest.h>

#include "geometry/Brush.h"
#include "geometry/Brush2D.h"
#include "geometry/dWinding.h"
#include "host/core/World.h"
#include "host/render/DebugDraw.h"

using host::Color;
using host::DebugDraw;
using host::Vector3;

namespace {

struct DebugDrawingTest : ::testing::Test {
    host::World world;
    void SetUp() override { DebugDraw::clear(); }
    void TearDown() override { DebugDraw::clear(); }
};

const std::vector<Vector3> kTri = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};

}  // namespace

TEST_F(DebugDrawingTest, WindingEdgesAreClosedAndTimed) {
    geom::dWinding w(kTri);
    w.debugDrawEdges(Color::yellow(), 30.0f);
    auto ls = DebugDraw::lines();
    ASSERT_EQ(ls.size(), 3u);
    EXPECT_EQ(ls[2].start, Vector3(0, 0, 1));
    EXPECT_EQ(ls[2].end, Vector3(0, 0, 0));  // closing edge
    EXPECT_EQ(ls[0].color, Color::yellow());
    EXPECT_EQ(ls[0].duration, 30.0f);

    geom::dWinding().debugDrawEdges(Color::red(), 1.0f);  // empty: nothing
    // The count is still the three edges of the first winding.
    EXPECT_EQ(DebugDraw::lineCount(), 3u);
}

TEST_F(DebugDrawingTest, GizmoLinesOnlyInGizmoMode) {
    geom::dWinding w(kTri);
    w.drawGizmoLines();
    EXPECT_TRUE(DebugDraw::gizmos().empty());
    DebugDraw::setGizmoMode(true);
    w.drawGizmoLines();
    // Exactly three, not six: the call made while gizmo mode was off was dropped, not held back
    // for later.
    EXPECT_EQ(DebugDraw::gizmos().size(), 3u);
    EXPECT_TRUE(DebugDraw::lines().empty());
}

TEST_F(DebugDrawingTest, FilledTransformedJoinsEveryOrderedPairInWorldSpace) {
    geom::dWinding w(std::vector<Vector3>{{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}});
    w.drawFilledTransformed(host::Matrix4x4::translate({10, 0, 0}), Color::blue(), 2.0f);
    auto ls = DebugDraw::lines();
    ASSERT_EQ(ls.size(), 12u);  // 4 * 3 ordered pairs
    EXPECT_EQ(ls[0].start, Vector3(10, 0, 0));
    EXPECT_EQ(ls[0].end, Vector3(11, 0, 0));
    EXPECT_EQ(ls[3].start, Vector3(11, 0, 0));  // second point's first pair goes back to the first
    EXPECT_EQ(ls[3].end, Vector3(10, 0, 0));
    EXPECT_EQ(ls[11].color, Color::blue());
}

TEST_F(DebugDrawingTest, FacesAndBrushesDrawTheirWindings) {
    geom::BrushSide side(kTri);
    side.debugDrawEdges(Color::green(), 1.0f);
    EXPECT_EQ(DebugDraw::lineCount(), 3u);
    side.debugDrawEdges(host::Matrix4x4::identity(), Color::green(), 1.0f);
    // The overload with a matrix draws all ordered pairs, 3 x 2 = 6, on top of the three closed
    // edges from the plain overload.
    EXPECT_EQ(DebugDraw::lineCount(), 3u + 6u);

    DebugDraw::clear();
    geom::Brush b;
    b.sides.push_back(std::make_shared<geom::BrushSide>(kTri));
    // It sits between two drawable sides, so the loop has to carry on past it: 3 + 0 + 3 = 6
    // lines.
    b.sides.push_back(std::make_shared<geom::BrushSide>(geom::dPlane()));  // no winding: skipped
    b.sides.push_back(std::make_shared<geom::BrushSide>(kTri));
    b.debugDrawEdges(Color::yellow(), 30.0f);
    EXPECT_EQ(DebugDraw::lineCount(), 6u);
    DebugDraw::setGizmoMode(true);
    b.drawWindingsGizmos();
    EXPECT_EQ(DebugDraw::gizmos().size(), 6u);
}

TEST_F(DebugDrawingTest, Brush2DEdgesLieInTheXYPlane) {
    geom::Brush2D b = geom::Brush2D::createPolygon(4, 1.0);
    b.debugDrawVertsLineXZ(Color::red(), 5.0f);
    auto ls = DebugDraw::lines();
    // Four points give four edges, the last one closing back to the first point. The assertion
    // also guards the access to ls[3] below.
    ASSERT_EQ(ls.size(), 4u);
    EXPECT_EQ(ls[0].start, b.points[0].toVector3XY());
    EXPECT_EQ(ls[3].end, b.points[0].toVector3XY());
    for (const auto& l : ls) {
        EXPECT_EQ(l.start.z, 0.0f);
        EXPECT_EQ(l.color, Color::red());
        EXPECT_EQ(l.duration, 5.0f);
    }
}
