/*
 * Pins the arithmetic of the double-precision vectors, above all where a choice has to be made:
 * ties between axes, lengths near zero, indexes out of range and the order of rotations. Results
 * that are exact in floating point are compared with ==, while those that go through roots or
 * trigonometry use expectNear.
 */
#include <gtest/gtest.h>

#include "geometry/dVec.h"
#include "host/core/Log.h"

using geom::dVec2;
using geom::dVec3;

namespace {

void expectNear(const dVec3& a, const dVec3& b, double eps = 1e-12) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST(dVec3Test, NormalizeLeavesTinyVectorsAlone) {
    dVec3 z(0, 0, 0);
    z.normalize();
    EXPECT_EQ(z, dVec3(0, 0, 0));
    // Below the limit the vector keeps its value and is not scaled up to unit length, so callers
    // can still get a vector that is not of length 1.
    dVec3 tiny(5e-10, 0, 0);
    tiny.normalize();
    EXPECT_EQ(tiny, dVec3(5e-10, 0, 0));
    dVec3 edge(1e-9, 0, 0);  // the test is strictly below 1e-9
    edge.normalize();
    EXPECT_DOUBLE_EQ(edge.x, 1.0);
}

TEST(dVec3Test, AxisQueriesFollowTheTieRules) {
    struct Case {
        dVec3 v;
        int largest, smallest;
    };
    // Sizes are compared without sign, so -3 is the largest in the last case. A tie that includes
    // z goes to z, in both queries; for the largest axis a tie of x and y above z goes to x.
    const Case cases[] = {
        {{1, 1, 1}, 2, 2}, {{1, 2, 1}, 1, 2}, {{2, 2, 1}, 0, 2}, {{2, 2, 2}, 2, 2},
        {{2, 3, 1}, 1, 2}, {{0, 0, 0}, 2, 2}, {{1, 0, 1}, 2, 1}, {{-3, 1, 2}, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.v.getLargestAxis(), c.largest) << c.v.ToString();
        EXPECT_EQ(c.v.getSmallestAxis(), c.smallest) << c.v.ToString();
    }
}

TEST(dVec3Test, Perpendiculars) {
    expectNear(dVec3(0, 1, 0).getPerpendicular(), {1, 0, 0});
    expectNear(dVec3(1, 0, 0).getPerpendicular(), {0, 1, 0});
    expectNear(dVec3(0, 0, 1).getPerpendicular(), {1, 0, 0});
    expectNear(dVec3(0, 1, 0).getPerpendicularXZ(), {1, 0, 0});
    // The plain version answers (0,1,0) for this input; the XZ one has to stay horizontal.
    expectNear(dVec3(1, 0, 0).getPerpendicularXZ(), {0, 0, 1});
    dVec3 d = dVec3(0.3, 0.8, -0.5).normalized();
    dVec3 p = d.getPerpendicular();
    // For a slanted vector many perpendiculars are valid, so only the right angle and the unit
    // length are checked.
    EXPECT_NEAR(p.dotProduct(d), 0, 1e-12);
    EXPECT_NEAR(p.len(), 1, 1e-12);
}

TEST(dVec3Test, RotateAppliesXThenYThenZ) {
    expectNear(dVec3(1, 0, 0).rotate({0, 90, 0}), {0, 0, -1});
    dVec3 v(0.1, 0.2, 0.3);
    EXPECT_EQ(v.rotate({0, 0, 0}), v);  // exact: every zero angle is skipped
    // x first: (0,1,0) about x by 90 -> (0,0,1), then about y by 90 -> (1,0,0).
    expectNear(dVec3(0, 1, 0).rotate({90, 90, 0}), {1, 0, 0});
    // The other order would give a different answer: about y first leaves (0,1,0), then x -> (0,0,1).
    expectNear(dVec3(1, 0, 0).rotate({0, 0, 90}), {0, 1, 0});
    dVec3 c(3, -2, 7);
    // A point turned around itself has a zero offset, so no angle may move it.
    expectNear(c.rotateAround(c, {10, 20, 30}), c);
}

TEST(dVec3Test, IndexerAndHelpers) {
    dVec3 v(1, 2, 3);
    EXPECT_EQ(v[0], 1);
    EXPECT_EQ(v[2], 3);
    EXPECT_EQ(v[3], 0);
    v.set(3, 9);
    // Axis 3 does not exist: reading it gives 0 and writing it changes nothing.
    EXPECT_EQ(v, dVec3(1, 2, 3));
    v.set(1, 5);
    EXPECT_EQ(v.y, 5);
    EXPECT_EQ(dVec3::pointCenter({}), dVec3::zero);
    EXPECT_EQ(dVec3::pointCenter({{0, 0, 0}, {2, 4, 6}}), dVec3(1, 2, 3));
    EXPECT_EQ(dVec3(1, 0, 0).crossProduct({0, 1, 0}), dVec3(0, 0, 1));
    EXPECT_EQ(dVec3(1, 0.5, -2).ToString(), "1 0.5 -2");
    // Only x and z count: 3 * 3 + 4 * 4 = 25, whatever the 98 between the y values.
    EXPECT_EQ(dVec3(1, 2, 3).distanceXZSq({4, 100, 7}), 25);
    // The sign is ignored and the comparison is strict, so 1 is not larger than 1.
    EXPECT_TRUE(dVec3(0, -5, 0).hasCoordLargenThan(4.9));
    EXPECT_FALSE(dVec3(1, 1, 1).hasCoordLargenThan(1));
    expectNear(dVec3::getProjected({1, 1, 1}, {0, 1, 0}), {1, 0, 1});
    dVec3 h = dVec3(3, 7, 4).setYTo0AndGetNormalized();
    // y is cleared before the length is taken: (3, 0, 4) has length 5.
    expectNear(h, {0.6, 0, 0.8});
    host::Vector3 f = static_cast<host::Vector3>(dVec3(0.1, 0.2, 0.3));
    EXPECT_EQ(f.x, 0.1f);
}

TEST(dVec2Test, PerpendicularAndSelfTest) {
    EXPECT_EQ(dVec2(1, 0).getPerpendicular(), dVec2(0, -1));
    EXPECT_EQ(dVec2(1, 2)[2], 0);
    EXPECT_EQ(dVec2(3, -4).len(), 5);
    EXPECT_EQ(dVec2(1, 5).getLargestAxis(), 1);
    EXPECT_EQ(dVec2(5, 5).getLargestAxis(), 0);
    // The 2D vector takes x and y, not x and z.
    EXPECT_EQ(dVec2(host::Vector3(1, 2, 3)), dVec2(1, 2));
    host::LogCapture log;
    dVec2::testPerpendiculars();
    // testPerpendiculars reports through the log, so the capture has to exist before the call.
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "All 2D perpendicular tests done!"));
}
