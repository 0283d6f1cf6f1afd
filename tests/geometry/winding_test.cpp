/*
 * Exercises polygons lying in a plane: chopping, splitting, classifying, merging and cleaning
 * them. Most tests start from a unit square at y = 0 and a plane whose signed distance to each
 * corner is easy to see, then check point counts, areas and sides. Splitting fills two optional
 * results, front and back, and chopping keeps just the front, so the two must agree on points that
 * lie on the plane. Merging also leaves texture coordinates in a static member, which is read
 * straight after the call.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "geometry/dWinding.h"
#include "host/core/Log.h"

using geom::dPlane;
using geom::dVec3;
using geom::dWinding;

namespace {

dWinding unitSquare() {
    return dWinding({0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1});
}

dWinding regularPolygon(int n, double r) {
    dWinding w;
    for (int i = 0; i < n; ++i) {
        double a = 2 * M_PI * i / n;
        // The minus sign makes the points run the other way round than in unitSquare. The test
        // that uses this polygon compares areas and distances, so its facing does not matter.
        w.p.push_back({r * std::cos(a), 0, -r * std::sin(a)});
    }
    return w;
}

bool hasDuplicatePoints(const dWinding& w) {
    // The modulo also compares the last point with the first. The limit is squared, so points
    // closer than 1e-6 count as the same.
    for (size_t i = 0; i < w.size(); ++i)
        if (w.p[i].distanceSq(w.p[(i + 1) % w.size()]) < 1e-12) return true;
    return false;
}

}  // namespace

TEST(dWindingTest, ChopKeepsOnlyTheFront) {
    struct Case {
        dPlane plane;
        size_t pointsLeft;
    };
    // Distance is dot product minus dist, so normal (0,-1,0) with dist -1 puts y = 0 at 0 - (-1) =
    // 1, in front.
    const Case cases[] = {
        {{{0, 1, 0}, 0}, 0},    // every point on the plane, none in front
        {{{0, -1, 0}, -1}, 4},  // every point 1 in front
        {{{0, 1, 0}, 1}, 0},    // all behind
        {{{1, 0, 0}, 0.5}, 4},  // half of it
    };
    for (const Case& c : cases) {
        dWinding w = unitSquare();
        w.chopWindingInPlace(c.plane, 0);
        EXPECT_EQ(w.size(), c.pointsLeft);
    }
    // An epsilon of 0 is raised to the floor, so a point 1e-9 off counts as on the plane.
    dWinding w({0, 1e-9, 0}, {1, 1e-9, 0}, {1, 1e-9, 1}, {0, 1e-9, 1});
    // With a true zero epsilon the four points would be in front and the square would survive.
    w.chopWindingInPlace({{0, 1, 0}, 0}, 0);
    EXPECT_TRUE(w.isEmpty());
}

TEST(dWindingTest, SplitSnapsAxialCrossingsAndKeepsArea) {
    std::optional<dWinding> f, b;
    unitSquare().splitWinding({{1, 0, 0}, 0.5}, 0.01, f, b);
    ASSERT_TRUE(f && b);
    EXPECT_EQ(f->size(), 4u);
    EXPECT_EQ(b->size(), 4u);
    int onCut = 0;
    // Exact equality works because crossings with an axis-aligned plane get the plane's own dist
    // as their coordinate.
    for (const dVec3& v : f->p) onCut += v.x == 0.5;
    EXPECT_EQ(onCut, 2);
    for (const dVec3& v : b->p) EXPECT_LE(v.x, 0.5);

    // A slanted cut of a many-sided polygon: the pieces sum to the original area.
    dWinding poly = regularPolygon(200, 3);
    // 0.36 + 0.64 = 1, so the normal has unit length and distanceTo gives real distances.
    dPlane slant({0.6, 0, 0.8}, 0.7);
    poly.splitWinding(slant, 0.01, f, b);
    ASSERT_TRUE(f && b);
    // The scratch space is shared by all windings, so it may already be larger from an earlier
    // call. For 200 points it must hold at least twice as many.
    EXPECT_GE(dWinding::scratchSize(), 400u);
    EXPECT_NEAR(f->getArea() + b->getArea(), poly.getArea(), 1e-9);
    // Points within the epsilon of 0.01 count as on the plane, so either part may reach that far
    // across.
    for (const dVec3& v : f->p) EXPECT_GE(slant.distanceTo(v), -0.01);
    for (const dVec3& v : b->p) EXPECT_LE(slant.distanceTo(v), 0.01);
}

TEST(dWindingTest, SplitOnPlaneAndPointsOnThePlane) {
    std::optional<dWinding> f, b;
    unitSquare().splitWinding({{0, 1, 0}, 0}, 0.01, f, b);
    // A winding lying in the plane goes to the back alone, which matches chopping, where it
    // disappears.
    EXPECT_FALSE(f);
    ASSERT_TRUE(b);
    EXPECT_EQ(b->size(), 4u);

    // A diagonal through two corners: the corners go to both parts and no crossing is made at them.
    dPlane diag({M_SQRT1_2, 0, -M_SQRT1_2}, 0);
    unitSquare().splitWinding(diag, 0.01, f, b);
    ASSERT_TRUE(f && b);
    // Two shared corners on the diagonal plus one corner of its own make three points.
    EXPECT_EQ(f->size(), 3u);
    EXPECT_EQ(b->size(), 3u);
    EXPECT_FALSE(hasDuplicatePoints(*f));
    EXPECT_FALSE(hasDuplicatePoints(*b));

    dWinding w = unitSquare();
    w.chopWindingInPlace(diag, 0.01);
    // Chopping with the same plane must give the same count as the front part above.
    EXPECT_EQ(w.size(), 3u);
    EXPECT_FALSE(hasDuplicatePoints(w));
}

TEST(dWindingTest, OnPlaneSide) {
    dPlane pl({0, 1, 0}, 0);
    EXPECT_EQ(dWinding({0, 1, 0}, {1, -1, 0}, {1, 0, 1}, {0, 0, 1}).onPlaneSide(pl, 0.01),
              dWinding::SIDE_CROSS);
    EXPECT_EQ(dWinding({0, 0.001, 0}, {1, -0.001, 0}, {1, 0, 1}, {0, 0, 1}).onPlaneSide(pl, 0.01),
              dWinding::SIDE_ON);
    EXPECT_EQ(dWinding().onPlaneSide(pl, 0.01), dWinding::SIDE_ON);
    // One point in front and the rest on the plane is enough for the front side; a crossing needs
    // points on both sides.
    EXPECT_EQ(dWinding({0, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}).onPlaneSide(pl, 0.01),
              dWinding::SIDE_FRONT);
}

TEST(dWindingTest, BaseWindingForPlane) {
    dPlane pl({0, 1, 0}, 2);
    dWinding w = dWinding::baseWindingForPlane(pl);
    ASSERT_EQ(w.size(), 4u);
    for (const dVec3& v : w.p) {
        // The square is centred on normal * dist = (0,2,0) and reaches 262144 each way along x and
        // z.
        EXPECT_EQ(std::abs(v.x), 262144);
        EXPECT_EQ(v.y, 2);
        EXPECT_EQ(std::abs(v.z), 262144);
    }
    EXPECT_TRUE(w.isHuge());
    // The square's own plane is the input plane, for every dominant axis.
    for (dVec3 n :
         {dVec3(1, 0, 0), dVec3(0, -1, 0), dVec3(0, 0, 1), dVec3(0.6, 0, -0.8), dVec3(-0.3, 0.5, 0.81)}) {
        n.normalize();
        dPlane in(n, 3);
        dPlane out = dWinding::baseWindingForPlane(in).getPlane();
        EXPECT_NEAR((out.normal - n).len(), 0, 1e-9);
        // dist gets a looser limit than the normal because the corners lie so far out that
        // rounding grows with them.
        EXPECT_NEAR(out.dist, 3, 1e-6);
    }
    host::LogCapture log;
    // A unit vector has a component of at least about 0.577 in size, so three times 0.5 shows that
    // the normal was not normalized.
    dWinding::baseWindingForPlane({{0.5, 0.5, 0.5}, 0});
    EXPECT_TRUE(log.contains(host::LogLevel::Error,
                             "BaseWindingForPlaneAccu: no dominant axis found because normal is too short"));
}

TEST(dWindingTest, MergeRules) {
    dWinding a = unitSquare();
    dWinding b({1, 0, 0}, {2, 0, 0}, {2, 0, 1}, {1, 0, 1});
    dPlane pl = a.getPlane();
    auto m = a.tryToMergeWith(b, pl, nullptr, nullptr);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->size(), 4u);
    // The squares share the edge x = 1. Its two corners become straight points in the union and
    // are dropped, leaving 4 of the 8.
    EXPECT_NEAR(m->getArea(), 2, 1e-12);
    // Without coordinate arrays the static result is empty, so nothing is left over from an
    // earlier merge.
    EXPECT_FALSE(dWinding::nTexCoords);

    dWinding corner({1, 0, 1}, {2, 0, 1}, {2, 0, 2}, {1, 0, 2});
    // They touch at the single point (1,0,1), and a merge needs a whole shared edge.
    EXPECT_FALSE(a.tryToMergeWith(corner, pl, nullptr, nullptr));

    // Shares an edge, but the union is an L-like shape: not convex.
    dWinding tall({1, 0, 0}, {2, 0, 0}, {2, 0, 3}, {1, 0, 1});
    EXPECT_FALSE(a.tryToMergeWith(tall, pl, nullptr, nullptr));

    // Coordinates follow the points; a short array gives (0, 0) for the missing ones.
    geom::TexCoords ta = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    geom::TexCoords tb = {{5, 5}};
    m = a.tryToMergeWith(b, pl, &ta, &tb);
    ASSERT_TRUE(m && dWinding::nTexCoords);
    // Equal sizes let index i pair a point with its coordinate.
    ASSERT_EQ(dWinding::nTexCoords->size(), m->size());
    bool sawZero = false;
    for (const auto& t : *dWinding::nTexCoords) sawZero |= (t.x == 0 && t.y == 0);
    EXPECT_TRUE(sawZero);
}

TEST(dWindingTest, PlaneCenterBoundsAndDoubles) {
    dWinding w({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {0, 0, 1});  // first triple collinear
    EXPECT_EQ(w.getPlane().normal, dVec3(0, 1, 0));
    host::LogCapture log;
    // With all points on one line no triple works, so the result is the zero plane and an error in
    // the log.
    EXPECT_TRUE(dWinding({0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}).getPlane().isZero());
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "failed to make plane for winding"));

    // Away from the origin on purpose: bounds that started at zero would report a minimum of 0,
    // not 100.
    dWinding far({100, 5, 100}, {101, 5, 100}, {101, 5, 101}, {100, 5, 101});
    host::Bounds box = far.calcBounds();
    EXPECT_EQ(box.min().x, 100);
    EXPECT_EQ(box.max().z, 101);
    EXPECT_EQ(far.getCenter(), dVec3(100.5, 5, 100.5));

    dWinding tri(std::vector<dVec3>{{0, 0, 0}, {0, 0, 0}, {1, 0, 0}});
    EXPECT_EQ(tri.removeDoubles(1e-6), 1);
    EXPECT_EQ(tri.size(), 2u);
    dWinding dot(std::vector<dVec3>{{0, 0, 0}, {0, 0, 0}});
    dot.removeDoubles(1e-6);
    EXPECT_TRUE(dot.isEmpty());  // never a lone point
}

TEST(dWindingTest, FindVertexAndMove) {
    dWinding w = unitSquare();
    dVec3 res;
    // The point is 3 above the corner (0,0,0) and still matches it, and the result has the
    // corner's height.
    EXPECT_TRUE(w.findVertexAndMove({0, 3, 0}, {1, 0, 0}, res));
    EXPECT_EQ(res, dVec3(1, 0, 0));
    EXPECT_FALSE(w.findVertexAndMove({0.5, 0, 0}, {1, 0, 0}, res));
    // A miss overwrites the earlier result with zero.
    EXPECT_EQ(res, dVec3::zero);
}
