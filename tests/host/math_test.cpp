/*
 * Checks the maths types against hand-worked values and fixes their conventions: y is up, z is
 * forward, and a product applies its right-hand factor first. Much of it is edge cases, such as
 * zero directions, opposite vectors, singular matrices, angles that wrap and values past the ends
 * of a range. Number formatting, curves and noise are covered at the end.
 */
#include "host/math/Math.h"

#include <gtest/gtest.h>

#include "host/core/Text.h"

using namespace host;

static void expectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(Quaternion, HamiltonConventions) {
    expectNear(Quaternion::angleAxis(90, Vector3::up()) * Vector3::forward(), Vector3::right());
    expectNear(Quaternion::angleAxis(90, Vector3::forward()) * Vector3::right(), Vector3::up());
    // a * b applies b first
    Quaternion a = Quaternion::angleAxis(90, Vector3::up()), b = Quaternion::angleAxis(90, Vector3::right());
    expectNear((a * b) * Vector3::forward(), a * (b * Vector3::forward()));
}

TEST(Quaternion, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::euler(30, 40, 50);
    Vector3 v{0.3f, -0.2f, 0.9f};
    // Built from single-axis turns, innermost first: 50 about z, then 30 about x, then 40 about y.
    Vector3 manual =
        Quaternion::angleAxis(40, Vector3::up()) *
        (Quaternion::angleAxis(30, Vector3::right()) * (Quaternion::angleAxis(50, Vector3::forward()) * v));
    expectNear(q * v, manual);
}

TEST(Quaternion, EulerRoundTripsIntoZeroTo360) {
    struct Case {
        Vector3 in, out;
    };
    // Angles come back wrapped into 0 to 360: -10 gives 350, and 717.375 less 360 gives 357.375.
    const Case cases[] = {
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{0, 717.375f, 0}, {0, 357.375f, 0}},
        {{0, 0, 0}, {0, 0, 0}},
        {{89, 45, 0}, {89, 45, 0}},
        {{120, 0, 0}, {60, 180, 180}},  // x beyond 90 comes back mirrored
    };
    for (const auto& c : cases) {
        Vector3 e = Quaternion::euler(c.in).eulerAngles();
        SCOPED_TRACE(text::formatVector(c.in));
        expectNear(e, c.out, 2e-3f);
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            // 360 itself is excluded, so a full turn has to read as 0.
            EXPECT_LT(e[i], 360.0f);
        }
    }
}

TEST(Quaternion, LookRotationAndFromTo) {
    expectNear(Quaternion::lookRotation({1, 0, 0}) * Vector3::forward(), {1, 0, 0});
    // A zero direction has no heading; forward then stays where it is.
    expectNear(Quaternion::lookRotation({0, 0, 0}) * Vector3::forward(), Vector3::forward());
    // forward parallel to up falls back to the shortest arc from +z
    expectNear(Quaternion::lookRotation({0, 1, 0}) * Vector3::forward(), {0, 1, 0});
    // Opposite vectors have a zero cross product and so give no axis; one must still be found that
    // turns forward right round.
    expectNear(Quaternion::fromToRotation({0, 0, 1}, {0, 0, -1}) * Vector3::forward(), {0, 0, -1});
    EXPECT_NEAR(Quaternion::angle(Quaternion::identity(), Quaternion::angleAxis(70, {0, 1, 0})), 70, 1e-2);
}

TEST(Matrix4x4, TrsAndInverse) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::euler(0, 90, 0), {2, 2, 2});
    // Scale gives (0,0,2), the quarter turn about y makes it (2,0,0), and the translation ends at
    // (3,2,3).
    expectNear(m.multiplyPoint3x4({0, 0, 1}), {3, 2, 3});
    expectNear(m.inverse().multiplyPoint3x4(m.multiplyPoint3x4({0.5f, -1, 4})), {0.5f, -1, 4});
    Matrix4x4 singular = Matrix4x4::scale({0, 1, 1});
    // A zero scale on x has no inverse; this entry must read 0, not infinity.
    EXPECT_EQ(singular.inverse().at(0, 0), 0.0f);
}

TEST(Mathf, ScalarHelpers) {
    EXPECT_FLOAT_EQ(mathf::deltaAngle(350, 10), 20);
    EXPECT_FLOAT_EQ(mathf::deltaAngle(10, 350), -20);
    EXPECT_FLOAT_EQ(mathf::moveTowards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(mathf::moveTowards(9, 10, 3), 10);
    // The short way from 350 is up through 360, yet the answer is the target as given, 10 and not
    // 370.
    EXPECT_FLOAT_EQ(mathf::moveTowardsAngle(350, 10, 100), 10);
    // (5-2)/(4-2) is 1.5, clamped to 1; lerp below clamps -1 to 0 in the same way.
    EXPECT_FLOAT_EQ(mathf::inverseLerp(2, 4, 5), 1);
    EXPECT_FLOAT_EQ(mathf::lerp(2, 4, -1), 2);
    EXPECT_EQ(mathf::roundToInt(2.5f), 2);  // half to even
    EXPECT_EQ(mathf::roundToInt(3.5f), 4);
    // The value climbs to 2 and turns back, so 3 lands on 1.
    EXPECT_FLOAT_EQ(mathf::pingPong(3, 2), 1);
    float vel = 0;
    float x = 0;
    // vel is carried from one call to the next; 200 steps of 0.02 s make 4 s, long enough to
    // settle at a smoothing time of 0.3 s.
    for (int i = 0; i < 200; ++i) x = mathf::smoothDamp(x, 10, vel, 0.3f, 0.02f);
    EXPECT_NEAR(x, 10, 1e-2);
}

TEST(Vector3, NormalizeGivesZeroForTinyVectors) {
    EXPECT_EQ(Vector3(1e-6f, 0, 0).normalized(), Vector3::zero());
    expectNear(Vector3(0, 3, 4).normalized(), {0, 0.6f, 0.8f});
}

TEST(Bounds, InclusiveContainsAndEncapsulate) {
    // The second argument is the full size, so the box reaches 1 each way from its centre.
    Bounds b({0, 0, 0}, {2, 2, 2});
    EXPECT_TRUE(b.contains({1, 1, 1}));
    EXPECT_FALSE(b.contains({1.01f, 0, 0}));
    b.encapsulate(Vector3{3, 0, 0});
    expectNear(b.max(), {3, 1, 1});
    expectNear(b.min(), {-1, -1, -1});
}

TEST(TextForms, FloatsVectorsBooleans) {
    EXPECT_EQ(text::formatFloat(1.0f), "1");
    EXPECT_EQ(text::formatFloat(0.1f), "0.1");
    EXPECT_EQ(text::formatFloat(1234567.0f), "1234567");
    // Seven significant digits are kept, so an eight-digit number is rounded and written with an
    // exponent.
    EXPECT_EQ(text::formatFloat(12345678.0f), "1.234568e+07");
    // -0.04 rounds to zero and loses its sign; 2.25 is an exact tie and goes to the even digit,
    // 2.2.
    EXPECT_EQ(text::formatVector(Vector3{1, -0.04f, 2.25f}), "(1.0, 0.0, 2.2)");
    EXPECT_STREQ(text::formatBool(true), "True");
    EXPECT_EQ(text::parseFloat("1.5"), 1.5f);
    EXPECT_FALSE(text::parseFloat("1,5").has_value());
}

#include "host/math/Curve.h"
#include "host/math/Noise.h"

TEST(Curve, PiecewiseLinearAndFlatBeyondTheEnds) {
    // The keys are given out of order on purpose: evaluation must treat them as sorted by time.
    LinearCurve c({{1, 10}, {0, 0}, {2, 0}});
    EXPECT_FLOAT_EQ(c.evaluate(-5), 0);
    EXPECT_FLOAT_EQ(c.evaluate(0.5f), 5);
    EXPECT_FLOAT_EQ(c.evaluate(1.5f), 5);
    EXPECT_FLOAT_EQ(c.evaluate(9), 0);
    EXPECT_FLOAT_EQ(LinearCurve().evaluate(1), 0);
}

TEST(Noise, PerlinStaysInUnitRangeAndHashIsFnv1a) {
    for (int i = 0; i < 200; ++i) {
        float v = perlinNoise(i * 0.37f, i * 0.11f);
        EXPECT_GE(v, 0.0f);
        EXPECT_LE(v, 1.0f);
    }
    EXPECT_FLOAT_EQ(perlinNoise(0, 0), 0.5f);   // lattice points are zero crossings
    // The hash of no bytes is the FNV offset basis, and static_assert needs the function to work
    // at compile time.
    static_assert(fnv1a("") == 2166136261u);
    EXPECT_EQ(fnv1a("a"), 0xe40c292cu);
}
