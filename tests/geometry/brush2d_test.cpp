#include "geometry/Brush2D.h"

#include <gtest/gtest.h>

#include <cmath>

#include "host/core/Log.h"

using geom::Brush2D;
using geom::dPlane2D;
using geom::dVec2;

namespace {

void expectPoints(const std::vector<dVec2>& got, const std::vector<dVec2>& want) {
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-6) << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-6) << i;
    }
}

}  // namespace

TEST(Brush2DTest, RegularPolygonWithOutwardEdges) {
    host::LogCapture log;
    Brush2D sq = Brush2D::createPolygon(4, 1);
    expectPoints(sq.points, {{0, 1}, {1, 0}, {0, -1}, {-1, 0}});
    ASSERT_EQ(sq.sides.size(), 4u);
    for (const auto& s : sq.sides) {
        EXPECT_NEAR(s.plane.dist, 1 / std::sqrt(2.0), 1e-6);
        EXPECT_LT(s.plane.distanceTo({0, 0}), 0);  // the inside is behind every edge
    }
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);

    sq.translate({5, 0});
    EXPECT_NEAR(sq.sides[0].plane.distanceTo({5, 0}), -1 / std::sqrt(2.0), 1e-6);
}

TEST(Brush2DTest, SplitByALine) {
    Brush2D sq = Brush2D::createPolygon(4, 1);
    std::optional<Brush2D> f, b;
    sq.splitBrush(dPlane2D({1, 0}, 0), f, b, 0.001);
    ASSERT_TRUE(f && b);
    // The two corners on the line go to both parts, without repeated crossing points.
    expectPoints(f->points, {{0, 1}, {1, 0}, {0, -1}});
    expectPoints(b->points, {{0, 1}, {0, -1}, {-1, 0}});
    EXPECT_TRUE(f->sides.empty());
    EXPECT_TRUE(b->sides.empty());

    // A slanted cut through two edges makes two crossing points, snapped nowhere.
    sq.splitBrush(dPlane2D({0, 1}, 0.5), f, b, 0.001);
    ASSERT_TRUE(f && b);
    EXPECT_EQ(f->points.size(), 3u);
    EXPECT_EQ(b->points.size(), 5u);
    for (const dVec2& p : f->points) EXPECT_GE(p.y, 0.5 - 1e-12);

    sq.splitBrush(dPlane2D({1, 0}, 5), f, b, 0.001);  // misses: all behind
    EXPECT_FALSE(f);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->sides.size(), 4u);

    // A corner touching the line within epsilon, the rest in front: whole to the front.
    sq.splitBrush(dPlane2D({1, 0}, -1.0005), f, b, 0.001);
    EXPECT_TRUE(f);
    EXPECT_FALSE(b);
}

TEST(Brush2DTest, SubtractionBySplittingAlongEdges) {
    // A 2D subtraction: the big square minus the small one, piece by piece along the small
    // one's edges, keeps the area outside.
    Brush2D big = Brush2D::createPolygon(4, 2);
    Brush2D small = Brush2D::createPolygon(4, 1);
    small.translate({1.5, 0});
    std::vector<Brush2D> outside;
    std::optional<Brush2D> inside = big;
    for (const auto& s : small.sides) {
        std::optional<Brush2D> f, b;
        inside->splitBrush(s.plane, f, b, 0.001);
        if (f) outside.push_back(*f);  // edge normals point out: the front is outside the cutter
        inside = b;
        if (!inside) break;
    }
    auto area = [](const Brush2D& br) {
        double a = 0;
        for (size_t i = 0; i < br.points.size(); ++i) {
            const dVec2& p = br.points[i];
            const dVec2& q = br.points[(i + 1) % br.points.size()];
            a += p.x * q.y - q.x * p.y;
        }
        return std::abs(a) / 2;
    };
    double kept = 0;
    for (const Brush2D& p : outside) kept += area(p);
    ASSERT_TRUE(inside);
    EXPECT_NEAR(kept + area(*inside), area(big), 1e-9);
    EXPECT_NEAR(area(*inside), 1.125, 1e-9);  // the overlap of the two diamonds
}
