/*
 * Checks the plane geometry used for placing things in a house, with small shapes whose answers
 * can be worked out by hand. The first test runs segments and closed loops against a rectangle,
 * the second takes normals and lengths from polygon edges, and the third snaps a direction to an
 * axis and reads the matching face of a box. The functions are static and share no state, so the
 * tests can run in any order.
 */
#include <gtest/gtest.h>

#include "house/HouseGrid.h"
#include "house/SegmentVSBounds2D.h"

using namespace house;
using host::Vector3;

namespace {

TEST(SegmentVsRectangle, EdgesCornersAndCrossings) {
    host::Bounds bb;
    bb.setMinMax({0, -1, 0}, {2, 1, 1});  // XZ rectangle 0..2 by 0..1
    // Touching counts as a hit: x = 0 hits and x = -0.001 misses. The segment beside the corner
    // has its ends in different outside zones, so only clipping can reject it: at x = 0 it is
    // already near z = -0.5.
    struct Case {
        Vector3 a, b;
        bool hits;
    } cases[] = {
        {{0, 0, -1}, {0, 0, 2}, true},  // along the left edge
        {{-0.001f, 0, -1}, {-0.001f, 0, 2}, false},
        {{-1, 0, 0.5f}, {3, 0, 0.5f}, true},         // both ends outside, opposite sides
        {{-1, 0, 0.5f}, {0.5f, 0, -1.001f}, false},  // passes beside the corner (0, 0)
        {{0.5f, 0, 0.5f}, {0.6f, 0, 0.6f}, true},    // wholly inside
        {{3, 0, 3}, {4, 0, 4}, false},
        {{3, 0, -1}, {-1, 0, 3}, true},  // diagonal through
    };
    for (const Case& c : cases)
        EXPECT_EQ(SegmentVSBounds2D::checkFor2DCollisionBoundsVsLineXZ(bb, c.a, c.b), c.hits)
            << c.a.x << "," << c.a.z << " - " << c.b.x << "," << c.b.z;
    EXPECT_EQ(SegmentVSBounds2D::ComputeOutCode(-1, 5, 0, 0, 1, 1),
              SegmentVSBounds2D::LEFT | SegmentVSBounds2D::TOP);
    // The point (1, 0) is a corner of the rectangle, and the limits belong to the inside.
    EXPECT_EQ(SegmentVSBounds2D::ComputeOutCode(1, 0, 0, 0, 1, 1), SegmentVSBounds2D::INSIDE);
    // The first edge runs below the rectangle at z = -1; the second, at x = 1, crosses it.
    EXPECT_TRUE(
        SegmentVSBounds2D::checkFor2DCollisionBoundsVsLineLoopXZ(bb, {{-1, 0, -1}, {1, 0, -1}, {1, 0, 3}}));
    EXPECT_FALSE(
        SegmentVSBounds2D::checkFor2DCollisionBoundsVsLineLoopXZ(bb, {{5, 0, 5}, {6, 0, 5}, {6, 0, 6}}));
}

TEST(PolygonEdges, NormalsAndLengthsOfASquare) {
    std::vector<Vector3> sq = {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}};
    std::vector<Vector3> n = HouseGrid::calcNormalsForPolyXZ(sq);
    // Edge i runs from node i to the next, and the last one closes the loop. With this winding an
    // edge (dx, dz) has the normal (dz, -dx), which points out of the square.
    std::vector<Vector3> want = {{0, 0, -1}, {1, 0, 0}, {0, 0, 1}, {-1, 0, 0}};
    ASSERT_EQ(n.size(), 4u);
    for (size_t i = 0; i < 4; ++i) EXPECT_TRUE(Vector3::approximately(n[i], want[i])) << i;
    EXPECT_EQ(HouseGrid::calcEdgeLensPolyXZ(sq), (std::vector<float>{1, 1, 1, 1}));
    // Height differences play no part; a repeated point gives a zero normal.
    std::vector<Vector3> stepped = {{0, 0, 0}, {0, 5, 0}, {2, 0, 0}};
    EXPECT_EQ(HouseGrid::calcNormalsForPolyXZ(stepped)[0], Vector3(0, 0, 0));
    EXPECT_FLOAT_EQ(HouseGrid::calcEdgeLensPolyXZ(stepped)[1], 2);
}

TEST(AxisSnap, DirectionToAxisAndOffset) {
    // Axes are numbered 0 for X, 1 for Y and 2 for Z. A direction close to X or Z snaps to it,
    // while the 45-degree one falls back to Y.
    struct Case {
        Vector3 v;
        int axis;
        bool neg;
    } cases[] = {{{-1, 0, 0}, 0, true},
                 {{0.95f, 0, 0.3f}, 0, false},
                 {{0, 0, -0.91f}, 2, true},
                 {{0.7f, 0, 0.7f}, 1, false},
                 {{0, -1, 0}, 1, true}};
    host::Bounds bb;
    // The half sizes 1, 2 and 3 equal axis + 1, so the expected face follows from the axis: Z with
    // the negative flag gives -3.
    bb.setMinMax({-1, -2, -3}, {1, 2, 3});
    for (const Case& c : cases) {
        int axis = -1;
        bool neg = false;
        HouseGrid::determineAxisAndDirection(c.v, axis, neg);
        EXPECT_EQ(axis, c.axis);
        EXPECT_EQ(neg, c.neg);
        EXPECT_FLOAT_EQ(HouseGrid::findOfs(bb, axis, neg), (neg ? -1.0f : 1.0f) * (axis + 1));
    }
}

}  // namespace
