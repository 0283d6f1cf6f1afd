/*
 * Runs polygon partitioning on small hand-made shapes, combs and star outlines, and checks the
 * pieces by geometry instead of against fixed lists of vertices. Most tests build an outline, pass
 * it to the recursive or the ray-cut partition, and hand outline and pieces to expectExactCover,
 * which compares areas and tests that points lie inside. The recursive partition must also give
 * convex pieces, so the ray-cut calls pass false for that check. Other tests cover clean-up of
 * vertices, 3D projection and the segment helpers.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/BayazitDecomposer.h"
#include "host/core/Log.h"

using geom::BayazitDecomposer;
using geom::Poly2;
using host::Vector2;

namespace {

// Dropping the sign lets clockwise outlines be compared with counter-clockwise pieces.
double absArea(const Poly2& p) {
    return std::abs(BayazitDecomposer::GetSignedArea(p));
}

bool isConvexCcw(const Poly2& p) {
    // The first round asks At for index -1 and the last for size(), so this relies on At wrapping
    // at both ends. The small negative limit lets straight corners and float rounding pass as
    // convex.
    for (int i = 0; i < static_cast<int>(p.size()); ++i)
        if (BayazitDecomposer::Area(BayazitDecomposer::At(i - 1, p), BayazitDecomposer::At(i, p),
                                    BayazitDecomposer::At(i + 1, p)) < -1e-4f)
            return false;
    return true;
}

// Even-odd test, with points within 1e-3 of an edge counting as inside.
bool insideOrOn(const Poly2& poly, Vector2 q) {
    bool in = false;
    // j trails i by one and starts at the last vertex, so the closing edge is tested too.
    for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
        Vector2 a = poly[i], b = poly[j];
        Vector2 ab = b - a;
        // Clamping t measures to the segment, not to its endless line. With a = (0,0), b = (2,0)
        // and q = (3,0), t is 1.5, becomes 1, and the distance is 1, so q is not on the edge.
        float t = std::clamp(Vector2::dot(q - a, ab) / Vector2::dot(ab, ab), 0.0f, 1.0f);
        if ((a + ab * t - q).magnitude() < 1e-3f) return true;
        // The first comparison is false for a horizontal edge, which keeps b.y - a.y from being
        // zero in the division.
        if ((a.y > q.y) != (b.y > q.y) && q.x < (b.x - a.x) * (q.y - a.y) / (b.y - a.y) + a.x) in = !in;
    }
    return in;
}

// The pieces tile the polygon: their areas add up to its area and every piece lies inside it.
// The ray-cut partition promises no more; Bayazit's pieces are convex too.
void expectExactCover(const Poly2& poly, const std::vector<Poly2>& pieces, bool convex = true) {
    double sum = 0;
    for (const Poly2& piece : pieces) {
        // A failed ASSERT returns from this helper alone; the calling test carries on.
        ASSERT_GE(piece.size(), 3u);
        if (convex) {
            EXPECT_TRUE(isConvexCcw(piece));
        }
        sum += absArea(piece);
        Vector2 c(0, 0);
        for (const Vector2& v : piece) {
            EXPECT_TRUE(insideOrOn(poly, v)) << v.x << " " << v.y;
            c = c + v;
        }
        // Vertices on the outline are not enough: a piece filling the notch of the U, (1,1),
        // (2,1), (2,3), (1,3), has all four there, yet its mean (1.5, 2) is outside. The mean is
        // certain to lie in the piece only if the piece is convex, hence the condition.
        if (convex) {
            EXPECT_TRUE(insideOrOn(poly, c * (1.0f / piece.size())));
        }
    }
    EXPECT_NEAR(sum, absArea(poly), 1e-3 * absArea(poly));
}

Poly2 reversed(Poly2 p) {
    std::reverse(p.begin(), p.end());
    return p;
}

Poly2 comb(int teeth) {
    Poly2 p = {{0, 0}, {static_cast<float>(2 * teeth), 0}};
    // Teeth are added from right to left to keep the outline counter-clockwise. Each adds four
    // points to the two of the base, so comb(80) has 2 + 4 * 80 = 322.
    for (int t = teeth - 1; t >= 0; --t) {
        float x = 2.0f * t;
        p.push_back({x + 2, 3});
        p.push_back({x + 1, 3});
        p.push_back({x + 1, 1});
        p.push_back({x, 1});
    }
    p.back() = {0, 3};  // the last tooth's outer edge runs straight up
    return p;
}

}  // namespace

TEST(DecompositionTest, ShapesAreCoveredByConvexPiecesInside) {
    struct Case {
        const char* name;
        Poly2 poly;
        // A lower bound, not an exact count: a convex piece inside the comb cannot reach into two
        // teeth, so five teeth need at least five pieces.
        size_t minPieces;
    };
    const Poly2 L = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const Poly2 U = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    // The outline of L with two extra vertices, (1,0) and (0,1), in the middle of straight edges.
    const Poly2 collinear = {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 1}};
    const Case cases[] = {
        {"L", L, 2},          {"L clockwise", reversed(L), 2},
        {"U", U, 2},          {"U clockwise", reversed(U), 2},
        {"comb", comb(5), 5}, {"collinear points", collinear, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Poly2 before = c.poly;
        std::vector<Poly2> pieces = BayazitDecomposer::ConvexPartition_R(c.poly, 0);
        EXPECT_GE(pieces.size(), c.minPieces);
        expectExactCover(c.poly, pieces);
        EXPECT_EQ(c.poly, before);
    }
}

TEST(DecompositionTest, ConvexInputComesBackCleanAndCounterClockwise) {
    // Three of the seven points can go: two on or almost on a straight edge, and one of the pair
    // 0.01 apart. That leaves the four corners.
    Poly2 quad = {{0, 0}, {0, 2}, {1, 2.00001f}, {2, 2}, {2, 0}, {1, 0}, {1.01f, 0}};  // clockwise
    std::vector<Poly2> pieces = BayazitDecomposer::ConvexPartition_R(quad, 0);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(pieces[0].size(), 4u);
    EXPECT_TRUE(BayazitDecomposer::IsCounterClockWise(pieces[0]));
    EXPECT_EQ(quad.size(), 7u);
    // If the input had been reversed in place, index 1 would now hold (1,0).
    EXPECT_EQ(quad[1], Vector2(0, 2));

    // Two points give no piece at all, while three on a line give one piece with two points left
    // in it.
    EXPECT_TRUE(BayazitDecomposer::ConvexPartition_R({{0, 0}, {1, 1}}, 0).empty());
    std::vector<Poly2> straight = BayazitDecomposer::ConvexPartition_R({{0, 0}, {1, 0}, {2, 0}}, 0);
    ASSERT_EQ(straight.size(), 1u);
    EXPECT_EQ(straight[0].size(), 2u);

    host::LogCapture log;
    // The second argument is the recursion depth; at 101 the call gives up with an empty result
    // and a warning.
    EXPECT_TRUE(BayazitDecomposer::ConvexPartition_R(quad, 101).empty());
    EXPECT_TRUE(log.contains(host::LogLevel::Warning,
                             "BayazitDecomposer::ConvexPartition: depth is 101, suspecting stack overflow!"));
}

TEST(DecompositionTest, CleaningStopsAtThreePoints) {
    Poly2 dots = {{0, 0}, {0.01f, 0}, {0, 0.01f}};
    BayazitDecomposer::ClearBadVertices(dots);  // one removal, then too few points to go on
    EXPECT_EQ(dots.size(), 2u);
    Poly2 close = {{0, 0}, {0.03f, 0}, {4, 0}, {4, 4}, {0, 4}};  // 0.03 apart: squared 0.0009
    BayazitDecomposer::ClearBadVertices(close);
    EXPECT_EQ(close.size(), 4u);
}

TEST(DecompositionTest, SkipAxisProjectsAndLifts) {
    geom::Poly3 ground = {{0, 5, 0}, {2, 5, 0}, {2, 5, 1}, {1, 5, 1}, {1, 5, 2}, {0, 5, 2}};
    // Axis 1 drops y, so the L is cut in x and z. The height 5 is not restored: lifted points get
    // y = 0.
    auto pieces = BayazitDecomposer::ConvexPartition2DSkipAxis(ground, 1);
    ASSERT_GE(pieces.size(), 2u);
    for (const auto& piece : pieces)
        for (const auto& v : piece) EXPECT_EQ(v.y, 0);
    for (const auto& piece : BayazitDecomposer::ConvexPartition2DSkipAxis(ground, 7))
        EXPECT_TRUE(piece.empty());
    EXPECT_EQ(BayazitDecomposer::calcCenter({}), host::Vector3::zero());
    EXPECT_EQ(BayazitDecomposer::calcCenter(ground).y, 5);
    host::Bounds b = BayazitDecomposer::calcPolyBounds(ground);
    EXPECT_EQ(b.min(), host::Vector3(0, 5, 0));
    EXPECT_EQ(b.max(), host::Vector3(2, 5, 2));
}

TEST(DecompositionTest, RayCutPartition) {
    const Poly2 L = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
    const Poly2 square = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    struct Case {
        const char* name;
        Poly2 poly;
        // Zero means the count is not checked, only the cover. The other counts are one more than
        // the number of reflex corners.
        size_t pieces;
    };
    const Case cases[] = {
        {"square", square, 1},  // no reflex corner: nothing is cut, nothing leaves the polygon
        {"L", L, 2},
        {"L clockwise", reversed(L), 2},
        {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 3},
        {"comb", comb(3), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Poly2> pieces = BayazitDecomposer::ConvexPartition2(c.poly);
        if (c.pieces) {
            EXPECT_EQ(pieces.size(), c.pieces);
        }
        expectExactCover(c.poly, pieces, false);
    }
    // Every starting vertex, so that some cuts wrap past the end of the list.
    Poly2 u = {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
    for (size_t r = 0; r < u.size(); ++r) {
        SCOPED_TRACE(r);
        // Rotating before the checks means the eighth round tests the original order, so all eight
        // starts are covered.
        std::rotate(u.begin(), u.begin() + 1, u.end());
        expectExactCover(u, BayazitDecomposer::ConvexPartition2(u), false);
        expectExactCover(u, BayazitDecomposer::ConvexPartition_R(u, 0));
    }
    // Unlike ConvexPartition_R, which returns nothing for two points, this hands them back as one
    // piece.
    std::vector<Poly2> two = BayazitDecomposer::ConvexPartition2(Poly2{{0, 0}, {1, 1}});
    ASSERT_EQ(two.size(), 1u);
    EXPECT_EQ(two[0].size(), 2u);
}

TEST(DecompositionTest, RayCutPartitionBeyond256Vertices) {
    Poly2 big = comb(80);  // 322 vertices
    ASSERT_GT(big.size(), 256u);
    expectExactCover(big, BayazitDecomposer::ConvexPartition2(big), false);
}

TEST(DecompositionTest, StarOutlines) {
    // Star-shaped outlines: many reflex corners at once.
    for (int n : {12, 60, 500}) {
        SCOPED_TRACE(n);
        Poly2 star;
        for (int i = 0; i < n; ++i) {
            double a = 2 * M_PI * i / n;
            // The radius stays between 9 and 31, so the outline goes once round the centre without
            // crossing itself.
            double r = 20 + 8 * std::sin(5 * a) + 3 * std::cos(13 * a);
            star.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a))});
        }
        // Both first drop nearly straight corners; the pieces tile what is left.
        Poly2 cleaned = star;
        BayazitDecomposer::ForceCounterClockWise(cleaned);
        BayazitDecomposer::ClearBadVertices(cleaned);
        host::LogCapture log;
        {
            SCOPED_TRACE("bayazit");
            expectExactCover(cleaned, BayazitDecomposer::ConvexPartition_R(star, 0));
        }
        {
            SCOPED_TRACE("ray cut");
            expectExactCover(cleaned, BayazitDecomposer::ConvexPartition2(star), false);
        }
        // No warning also means that the recursion limit was not hit, even with 500 points.
        EXPECT_EQ(log.count(host::LogLevel::Warning), 0u);
    }
}

TEST(DecompositionTest, SegmentHelpers) {
    Vector2 hit;
    EXPECT_TRUE(BayazitDecomposer::LineIntersect2({0, 0}, {2, 2}, {0, 2}, {2, 0}, hit));
    EXPECT_EQ(hit, Vector2(1, 1));
    EXPECT_FALSE(BayazitDecomposer::LineIntersect2({0, 0}, {2, 2}, {2, 2}, {3, 0}, hit));  // shared end
    EXPECT_EQ(hit, Vector2(0, 0));
    EXPECT_EQ(BayazitDecomposer::LineIntersect({0, 0}, {1, 0}, {0, 1}, {1, 1}), Vector2(0, 0));  // parallel
    EXPECT_TRUE(BayazitDecomposer::RayToLineSegment({0, 0}, {1, 0}, {2, -1}, {2, 1}, hit));
    EXPECT_EQ(hit, Vector2(2, 0));
    // The line through the ray still meets the segment, but behind the start.
    EXPECT_FALSE(BayazitDecomposer::RayToLineSegment({0, 0}, {-1, 0}, {2, -1}, {2, 1}, hit));
    EXPECT_FALSE(BayazitDecomposer::RayToLineSegment({0, 0}, {0, 1}, {2, -1}, {2, 1}, hit));  // parallel
    // The copy includes both ends and wraps: indexes 4, 0 and 1.
    EXPECT_EQ(BayazitDecomposer::Copy(4, 1, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}).size(), 3u);
    Poly2 simplified = BayazitDecomposer::CollinearSimplify({{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 0.001f);
    EXPECT_EQ(simplified.size(), 4u);
}
