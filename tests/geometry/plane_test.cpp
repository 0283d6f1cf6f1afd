/*
 * Checks planes, 2D lines, bounds and ray hits with inputs whose results can be worked out by
 * hand. A plane holds the points whose dot product with the normal equals dist, and the tests on
 * distance, inversion and centre point rest on that. Much of the rest pins edge cases: values on a
 * threshold, touching boxes, indexes out of range, and what output arguments hold after a refused
 * call.
 */
#include <gtest/gtest.h>

#include "geometry/dBounds.h"
#include "geometry/dPlane.h"
#include "host/core/Log.h"

using geom::dBounds;
using geom::dPlane;
using geom::dPlane2D;
using geom::dRaycastHit;
using geom::dVec2;
using geom::dVec3;

TEST(dPlaneTest, FromThreePointsOrientation) {
    dPlane p;
    // The normal is (c - a) x (b - a), here (0,0,1) x (1,0,0) = (0,1,0). Swapping the last two
    // points flips it.
    EXPECT_TRUE(p.fromThreePoints({0, 0, 0}, {1, 0, 0}, {0, 0, 1}));
    EXPECT_EQ(p.normal, dVec3(0, 1, 0));
    EXPECT_EQ(p.dist, 0);
    EXPECT_TRUE(p.fromThreePoints({0, 0, 0}, {0, 0, 1}, {1, 0, 0}));
    EXPECT_EQ(p.normal, dVec3(0, -1, 0));

    dPlane q({0, 5, 0}, 7);
    // Collinear points still overwrite the normal with a near-zero vector while dist is kept, so
    // callers must look at the return value before using the plane.
    EXPECT_FALSE(q.fromThreePoints({0, 0, 0}, {1, 0, 0}, {2, 0, 0}));
    EXPECT_LT(q.normal.len(), 1e-5);
    EXPECT_EQ(q.dist, 7);  // the old dist stays
}

TEST(dPlaneTest, FromArrayFindsALaterTriple) {
    dPlane p;
    // The first three points lie on the x axis, so a usable triple has to include the fourth.
    EXPECT_TRUE(p.fromArray({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1}}));
    EXPECT_EQ(p.normal, dVec3(0, 1, 0));
    // Fewer than three points: no plane, the zero plane, no reads past the end.
    EXPECT_FALSE(p.fromArray({{0, 0, 0}, {1, 0, 0}}));
    EXPECT_TRUE(p.isZero());
    EXPECT_TRUE(dPlane(std::vector<dVec3>{{1, 1, 1}}).isZero());
}

TEST(dPlaneTest, Classifications) {
    struct Case {
        double ny;
        bool wall, down, up;
    };
    // The wall test uses the size of ny and is strict at 0.0001. A limit of 0.9 is not enough for
    // up or down, and a positive ny counts as down.
    const Case cases[] = {
        {0.00009, true, false, false}, {0.0001, false, false, false}, {0.9, false, false, false},
        {0.95, false, true, false},    {-0.9, false, false, false},   {-0.95, false, false, true},
    };
    for (const Case& c : cases) {
        dPlane p({0, c.ny, 0}, 0);
        EXPECT_EQ(p.isWallPlane(), c.wall) << c.ny;
        EXPECT_EQ(p.isDownFacing(), c.down) << c.ny;
        EXPECT_EQ(p.isUpFacing(), c.up) << c.ny;
    }
    // Subtracting 1e-12 keeps the difference in dist just under 0.01, out of reach of rounding.
    EXPECT_TRUE(dPlane({1, 0, 0}, 2).comparePlaneTo(dPlane({1, 0, 0}, 2.01 - 1e-12)));
    EXPECT_FALSE(dPlane({1, 0, 0}, 2).comparePlaneTo(dPlane({1, 0, 0}, 2.02)));
    EXPECT_FALSE(dPlane({1, 0, 0}, 2).comparePlaneTo(dPlane({0.98, 0.2, 0}, 2)));
    EXPECT_EQ(dPlane({0, 1, 0}, 3).getInversed(), dPlane({0, -1, 0}, -3));
    EXPECT_EQ(dPlane({0, 1, 0}, 3).getCenterPoint(), dVec3(0, 3, 0));
    // Dot product minus dist: 1 - 3 = -2, negative behind the plane.
    EXPECT_EQ(dPlane({0, 1, 0}, 3).distanceTo({5, 1, 5}), -2);
}

TEST(dPlane2DTest, LinesAndIntersections) {
    dPlane2D l = dPlane2D::fromTwoPoints({0, 0}, {0, 2});  // d = (0,-1) -> normal (-1, 0)
    EXPECT_EQ(l.normal, dVec2(-1, 0));
    EXPECT_EQ(l.dist, 0);
    dVec2 hit(5, 5);
    EXPECT_TRUE(l.intersectLineSegment({-1, 1}, {1, 1}, hit));
    EXPECT_NEAR(hit.x, 0, 1e-12);
    EXPECT_NEAR(hit.y, 1, 1e-12);
    EXPECT_FALSE(l.intersectLineSegment({0, 1}, {1, 1}, hit));  // passes exactly through `from`
    EXPECT_FALSE(l.intersectLineSegment({1, 0}, {1, 3}, hit));  // parallel
    // After the refused calls hit is zero, not the (0,1) found earlier.
    EXPECT_EQ(hit, dVec2(0, 0));
    EXPECT_FALSE(l.intersectLineSegment({1, 1}, {2, 1}, hit));  // hit outside the segment

    host::LogCapture log;
    dVec2 a, b;
    // The length 4 is split around the point (0,2), 2 to each side.
    dPlane2D({0, 1}, 2).getLineOnPlane(a, b, 4);
    EXPECT_EQ(a, dVec2(2, 2));
    EXPECT_EQ(b, dVec2(-2, 2));
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
}

TEST(dBoundsTest, ResetAddAndQueries) {
    dBounds b = dBounds::empty();
    EXPECT_EQ(b.mins, dVec3(99999, 999999, 99999));
    b.addPoint({1, 2, 3});
    EXPECT_EQ(b.mins, dVec3(1, 2, 3));
    EXPECT_EQ(b.maxs, dVec3(1, 2, 3));

    dBounds a({0, 0, 0}, {1, 1, 1});
    dBounds c({1, 0, 0}, {2, 1, 1});
    // The boxes share the face x = 1, and a shared face counts as overlap; a gap of 0.01 does not.
    EXPECT_TRUE(a.intersect(c));
    EXPECT_TRUE(a.isInside({1, 0.5, 0.5}));
    EXPECT_TRUE(c.isInside({1, 0.5, 0.5}));
    EXPECT_FALSE(a.intersect(dBounds({1.01, 0, 0}, {2, 1, 1})));

    dBounds box({1, 2, 3}, {4, 5, 6});
    EXPECT_EQ(box.getCorner(0), dVec3(1, 2, 3));
    // The index works as three bits, one for each axis: 5 is binary 101, which takes the maximum
    // of x and z and the minimum of y.
    EXPECT_EQ(box.getCorner(5), dVec3(4, 2, 6));
    EXPECT_EQ(box.getCorner(7), dVec3(4, 5, 6));
    EXPECT_EQ(box.getCorner(8), dVec3::zero);
    EXPECT_EQ(box.getCorner(-1), dVec3::zero);
    dBounds same = box;
    same.extendAxis(3, 1);
    EXPECT_EQ(same, box);
    dBounds sq({0, 0, 0}, {2, 1, 2});
    // x and z are both 2 wide, and the tie goes to z, which grows by 1 on each side. The smaller y
    // is ignored.
    sq.extendSmallerDimensionsXZ(1);
    EXPECT_EQ(sq.mins, dVec3(0, 0, -1));
    EXPECT_EQ(sq.maxs, dVec3(2, 1, 3));
    EXPECT_TRUE(dBounds({0, 0, 0}, {1, 0.005, 1}).hasBoundsSizeSmallerThan(0.01));
    host::Bounds hb = box.toVelderBounds();
    EXPECT_EQ(dBounds(hb), box);
}

TEST(dRaycastHitTest, FractionOnlyShrinks) {
    dRaycastHit h;
    EXPECT_EQ(h.fraction, 1);
    h.setFractionIfSmaller(0.5);
    h.setFractionIfSmaller(0.7);
    EXPECT_EQ(h.fraction, 0.5);
    h.from = {0, 0, 0};
    h.to = {2, 0, 0};
    // from + (to - from) * fraction = 0 + 2 * 0.5.
    EXPECT_EQ(h.calcHitPos().x, 1.0f);
}
