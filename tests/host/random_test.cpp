/*
 * Tests random ranges, seeding and geometric sampling. The public calls turn raw 32-bit words from
 * nextBits into results, so a scripted source that feeds the lowest or highest word pins down the
 * exact ends of a range. Seeded generators cover repeatability and distribution, and their draw
 * counter shows which calls consume randomness. Integer ranges exclude the upper bound, while
 * float ranges include both ends.
 */
#include "host/core/Random.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <set>
#include <vector>

using namespace host;

namespace {
// Answers the given 32-bit words in turn, then repeats the last one.
class ScriptedBits : public RandomSource {
public:
    // The list needs at least one word, because the clamp in nextBits uses size() - 1.
    explicit ScriptedBits(std::vector<uint32_t> words) : m_words(std::move(words)) {}

protected:
    uint32_t nextBits() override {
        uint32_t w = m_words[std::min(m_next, m_words.size() - 1)];
        ++m_next;
        return w;
    }

private:
    std::vector<uint32_t> m_words;
    size_t m_next = 0;
};

// A scripted source that answers integer ranges directly, out of range on purpose.
class WildRange : public ScriptedBits {
public:
    WildRange() : ScriptedBits({0}) {}

protected:
    // Replaces the integer draw itself: for range(2, 9) it answers 14, which range must reject and
    // turn into 2.
    int drawRange(int, int b) override { return b + 5; }
};
}  // namespace

TEST(RandomIntRange, EmptyAndReversedRangesAnswerLowerBoundWithoutDrawing) {
    RandomGenerator g(7);
    struct Case {
        int a, b;
    };
    // Whenever b <= a the answer is a. The pairs at the int limits would overflow if b - a were
    // computed as an int first.
    const Case cases[] = {{5, 5}, {5, 4}, {0, INT_MIN}, {INT_MAX, INT_MAX}, {INT_MAX, INT_MIN}, {-3, -10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(g.range(c.a, c.b), c.a);
    }
    EXPECT_EQ(g.draws(), 0u);
}

TEST(RandomIntRange, TopIsExcludedAtTheExtremes) {
    ScriptedBits lowest({0}), highest({0xFFFFFFFFu});
    struct Case {
        int a, b;
    };
    // The span from INT_MIN to INT_MAX is 4294967295, too wide for an int. A plain remainder would
    // also fail here: 4294967295 % 100 is 95, but the highest word must give 99.
    const Case cases[] = {
        {0, 1}, {0, 100}, {-5, 5}, {INT_MIN, INT_MAX}, {INT_MAX - 1, INT_MAX}, {INT_MIN, INT_MIN + 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(lowest.range(c.a, c.b), c.a);
        EXPECT_EQ(highest.range(c.a, c.b), c.b - 1);
    }
}

TEST(RandomIntRange, CoversEveryValueOfASmallRange) {
    RandomGenerator g(42);
    std::set<int> seen;
    for (int i = 0; i < 1000; ++i) {
        int v = g.range(-2, 3);
        ASSERT_GE(v, -2);
        ASSERT_LT(v, 3);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 5u);
}

TEST(RandomIntRange, ScriptedAnswerOutsideTheRangeFallsBackToLowerBound) {
    WildRange w;
    EXPECT_EQ(w.range(2, 9), 2);
}

TEST(RandomFloatRange, BothEndsAreReachedExactly) {
    ScriptedBits lowest({0}), highest({0xFFFFFFFFu});
    struct Case {
        float a, b;
    };
    // Reversed ends are allowed, so the lowest word still gives a and the highest gives b. For the
    // last pair b - a overflows to infinity, so scaling by that difference cannot work.
    const Case cases[] = {{0.1f, 0.7f}, {-3.3f, 1e-7f}, {1e30f, -1e30f}, {2.5f, 2.5f}, {-FLT_MAX, FLT_MAX}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + ", " + std::to_string(c.b));
        EXPECT_EQ(lowest.range(c.a, c.b), c.a);
        EXPECT_EQ(highest.range(c.a, c.b), c.b);
    }
    EXPECT_EQ(lowest.value(), 0.0f);
    EXPECT_EQ(highest.value(), 1.0f);
}

TEST(RandomFloatRange, StaysWithinReversedRangesAndRefusesNonFiniteEnds) {
    RandomGenerator g(3);
    for (int i = 0; i < 1000; ++i) {
        float v = g.range(4.0f, -2.0f);
        ASSERT_GE(v, -2.0f);
        ASSERT_LE(v, 4.0f);
    }
    uint64_t before = g.draws();
    // A non-finite end answers the first argument without drawing, so the stream stays where it
    // was.
    EXPECT_EQ(g.range(1.0f, INFINITY), 1.0f);
    EXPECT_EQ(g.range(-INFINITY, INFINITY), -INFINITY);
    EXPECT_TRUE(std::isnan(g.range(NAN, 1.0f)));
    EXPECT_EQ(g.draws(), before);
}

TEST(RandomGenerator, SameSeedSameStream) {
    RandomGenerator a(12345), b(12345), c(12346);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        int va = a.range(0, 1000000);
        EXPECT_EQ(va, b.range(0, 1000000));
        differs |= va != c.range(0, 1000000);
        EXPECT_EQ(a.value(), b.value());
        // Keeps c in step with a, so that the seeds alone account for a difference.
        c.value();
    }
    EXPECT_TRUE(differs);
    a.seed(12345);
    b.seed(12345);
    EXPECT_EQ(a.insideUnitSphere(), b.insideUnitSphere());
}

TEST(RandomGlobal, SeedRepeatsAndDrawsAreCounted) {
    Random::seed(99);
    std::vector<int> first;
    for (int i = 0; i < 10; ++i) first.push_back(Random::range(0, 100));
    Random::seed(99);
    Random::resetDraws();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::range(0, 100), first[i]);
    Random::range(3, 3);  // empty: no draw
    Random::value();
    Random::onUnitSphere();
    // Ten ranges, one value and one onUnitSphere: a sphere point counts as a single draw.
    EXPECT_EQ(Random::draws(), 12u);
    EXPECT_EQ(&Random::source(), &Random::source());
}

TEST(RandomGeometry, PointsLieInTheirShapes) {
    RandomGenerator g(5);
    for (int i = 0; i < 2000; ++i) {
        EXPECT_LE(g.insideUnitSphere().magnitude(), 1.0f + 1e-6f);
        EXPECT_NEAR(g.onUnitSphere().magnitude(), 1.0f, 1e-5f);
        EXPECT_LE(g.insideUnitCircle().magnitude(), 1.0f + 1e-6f);
    }
    // A constant source gives fixed points rather than looping.
    ScriptedBits zeros({0}), ones({0xFFFFFFFFu});
    EXPECT_NEAR(zeros.onUnitSphere().magnitude(), 1.0f, 1e-5f);
    EXPECT_NEAR(ones.onUnitSphere().magnitude(), 1.0f, 1e-5f);
    // Zero bits give the exact centre here, while onUnitSphere above must still return a vector of
    // length one.
    EXPECT_EQ(zeros.insideUnitSphere(), Vector3::zero());
    EXPECT_EQ(zeros.insideUnitCircle(), Vector2::zero());
}

TEST(RandomGeometry, SphereSamplesAreNotBunched) {
    RandomGenerator g(11);
    Vector3 mean;
    int upper = 0;
    const int n = 20000;
    for (int i = 0; i < n; ++i) {
        Vector3 p = g.onUnitSphere();
        mean += p;
        upper += p.y > 0.5f;  // the cap above y = 0.5 holds a quarter of the sphere's area
    }
    mean = mean / static_cast<float>(n);
    // For even samples the mean is typically about 1/sqrt(20000) = 0.007 long, so 0.03 leaves room
    // for chance. Choosing the angle from the y axis evenly would put a third of the points in the
    // cap, since 60 of 180 degrees lie there, and fail the next check.
    EXPECT_LT(mean.magnitude(), 0.03f);
    EXPECT_NEAR(upper / static_cast<float>(n), 0.25f, 0.02f);
}
