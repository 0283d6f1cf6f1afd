/*
 * Checks the view volumes used to look through portals, together with the float boxes and planes
 * they are built on. A volume starts from an eye and four points, is narrowed by clipping a portal
 * polygon against the current view, and then answers whether points, boxes or windings can be
 * seen. Winding order runs through the whole file: it decides which way the side planes face, so a
 * reversed polygon gives a volume turned inside out. The last tests cover the pool that hands
 * volumes out again after a reset, and the debug lines.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/DebugDraw.h"
#include "house/Frustum2.h"

using namespace house;
using host::Vector3;

namespace {

// A square on z = `z`, half size `r`, in the order that makes the volume seen from the origin positive.
std::vector<Vector3> square(float z, float r, float cx = 0, float cy = 0) {
    return {{cx - r, cy - r, z}, {cx - r, cy + r, z}, {cx + r, cy + r, z}, {cx + r, cy - r, z}};
}

fPlane plane(Vector3 n, float d) {
    return fPlane{n, d};
}

// Fills only the polygon and leaves the side planes alone, so it suits clipping and drawing but
// not visibility questions. The polygon must not be longer than MAX_POINTS, as nothing is checked
// here.
void setPolygon(Frustum2& f, const std::vector<Vector3>& p) {
    for (size_t i = 0; i < p.size(); ++i) f.points[i] = p[i];
    f.numPoints = static_cast<int>(p.size());
}

TEST(Frustum, ViewNarrowsThroughAPortalPolygon) {
    Frustum2 view;
    std::vector<Vector3> corners = square(10, 10);
    view.setupFor4Points({0, 0, 0}, corners.data());
    EXPECT_TRUE(view.isInside({0, 0, 5}));
    EXPECT_FALSE(view.isInside({11, 0, 10}));

    // A portal half outside the view on the right: clipped to x <= 5 at its depth.
    Frustum2 through;
    // The view is 10 wide to each side at z = 10 and so 5 at z = 5. The portal spans x 3 to 8
    // there, which leaves 3 to 5, and that widens to 6 to 10 at z = 10. Hence x = 8 is seen, while
    // 4.5 and 12 are not.
    through.setupClipped(view, square(5, 2.5f, 5.5f), false);
    ASSERT_EQ(through.numPoints, 4);
    float maxX = -1e9f, minX = 1e9f;
    for (int i = 0; i < through.numPoints; ++i) {
        maxX = std::max(maxX, through.points[i].x);
        minX = std::min(minX, through.points[i].x);
    }
    EXPECT_NEAR(maxX, 5, 1e-4);
    EXPECT_NEAR(minX, 3, 1e-4);
    EXPECT_TRUE(through.isInside({8, 0, 10}));
    EXPECT_FALSE(through.isInside({4.5f, 0, 10}));  // beside the portal
    EXPECT_FALSE(through.isInside({12, 0, 10}));    // outside the first view
    EXPECT_TRUE(through.canSeeBounds(fBounds({7, -1, 9}, {9, 1, 11})));
    EXPECT_FALSE(through.canSeeBounds(host::Bounds({0, 0, 10}, {1, 1, 1})));

    // A portal wholly outside the view leaves nothing; reversed order faces the volume inside out.
    Frustum2 none;
    none.setupClipped(view, square(5, 1, 20), false);
    EXPECT_EQ(none.numPoints, 0);
    Frustum2 rev;
    rev.setupClipped(view, square(5, 1), true);
    EXPECT_EQ(rev.numPoints, 4);
    EXPECT_FALSE(rev.isInside({0, 0, 10}));
}

TEST(Frustum, ClipEdgeCases) {
    Frustum2 f;
    // Every point within the epsilon of the plane: no front point, empty.
    setPolygon(f, {{0, 0, 0.0005f}, {1, 0, -0.0005f}, {1, 1, 0}});
    // A point is kept when normal · point + distance is not negative, here z >= 0. The plane stays
    // set for the next case too.
    f.clipPlane = plane({0, 0, 1}, 0);
    f.clipByPlane();
    EXPECT_EQ(f.numPoints, 0);

    // Touching at one vertex, the rest in front: unchanged.
    std::vector<Vector3> tri = {{0, 0, 0}, {1, 0, 1}, {0, 1, 1}};
    setPolygon(f, tri);
    f.clipByPlane();
    ASSERT_EQ(f.numPoints, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(f.points[i], tri[i]);

    // An axis-aligned plane puts crossings exactly on it: keep x >= 0.3.
    setPolygon(f, {{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}});
    f.clipPlane = plane({1, 0, 0}, -0.3f);
    f.clipByPlane();
    ASSERT_EQ(f.numPoints, 4);
    int onPlane = 0;
    for (int i = 0; i < 4; ++i) {
        // Compared without a tolerance: the crossing must take its x from the plane itself,
        // because interpolating along the edge could land just beside 0.3.
        EXPECT_GE(f.points[i].x, 0.3f);
        onPlane += f.points[i].x == 0.3f;
    }
    EXPECT_EQ(onPlane, 2);
    f.clipPlane = plane({-1, 0, 0}, 0.6f);  // keep x <= 0.6
    f.clipByPlane();
    for (int i = 0; i < f.numPoints; ++i) EXPECT_LE(f.points[i].x, 0.6f);
}

TEST(Frustum, AdjustToClipsByThePlanesThroughTheEye) {
    Frustum2 f;
    std::vector<Vector3> big = square(10, 10);
    f.setupFor4Points({0, 0, 0}, big.data());
    // Its planes run p[i] -> p[i+1], the other way round from the side planes: a polygon facing the eye.
    std::vector<Vector3> small = square(10, 2);
    std::reverse(small.begin(), small.end());
    f.adjustTo(small);
    ASSERT_EQ(f.numPoints, 4);
    // Twice as far away as the polygon and still inside, since only the side planes through the
    // eye bound the volume.
    EXPECT_TRUE(f.isInside({0, 0, 20}));
    EXPECT_FALSE(f.isInside({3, 0, 10}));
}

TEST(Frustum, BoxAgainstPlane) {
    fPlane p = plane({0, 1, 0}, -1);  // y >= 1 in front
    struct Case {
        Vector3 lo, hi;
        int side;
    } cases[] = {
        {{0, 2, 0}, {1, 3, 1}, Frustum2::SIDE_FRONT},
        {{0, -3, 0}, {1, 0, 1}, Frustum2::SIDE_BACK},
        {{0, 0, 0}, {1, 2, 1}, Frustum2::SIDE_CROSS},
        {{0, 1, 0}, {1, 2, 1}, Frustum2::SIDE_FRONT},  // on the plane counts as front
    };
    for (const Case& c : cases) {
        // The overloads for both box types and both plane types have to agree on each case.
        EXPECT_EQ(Frustum2::boxOnPlaneSide(fBounds(c.lo, c.hi), p), c.side);
        host::Bounds b;
        b.setMinMax(c.lo, c.hi);
        EXPECT_EQ(Frustum2::boxOnPlaneSide(b, p), c.side);
        EXPECT_EQ(Frustum2::boxOnPlaneSide(b, host::Plane(p.normal, p.distance)), c.side);
        EXPECT_EQ(Frustum2::boxOnPlaneSide(fBounds(c.lo, c.hi), host::Plane(p.normal, p.distance)), c.side);
    }
    // A box straddling a side plane is still seen.
    Frustum2 f;
    std::vector<Vector3> sq = square(10, 10);
    f.setupFor4Points({0, 0, 0}, sq.data());
    EXPECT_TRUE(f.canSeeBounds(fBounds({9, 0, 9}, {12, 1, 11})));
}

TEST(Frustum, TransformMovesTheSidePlanes) {
    host::World world;
    host::SceneObject* o = world.createObject("house");
    o->transform().setPosition({100, 0, 0});
    o->transform().setRotation(host::Quaternion::euler(0, 90, 0));
    Frustum2 f;
    std::vector<Vector3> sq = square(10, 2);
    f.setupFor4Points({0, 0, 0}, sq.data());
    // At z = 8 the volume reaches 2 x 8 / 10 = 1.6 to each side, so 0.5 is inside and 5 is
    // outside.
    const Vector3 in(0.5f, 0, 8), out(5, 0, 8);
    f.transformFrustum(o->transform());
    EXPECT_TRUE(f.isInside(o->transform().transformPoint(in)));
    EXPECT_FALSE(f.isInside(o->transform().transformPoint(out)));
    // Undoes the move in place, so the local points must give their first answers again. The
    // corner points stay local, and getTr moves one to world space on request.
    f.inverseTransformFrustum(o->transform());
    EXPECT_TRUE(f.isInside(in));
    EXPECT_FALSE(f.isInside(out));
    EXPECT_NEAR(f.getTr(0, o->transform()).x, o->transform().transformPoint(sq[0]).x, 1e-4);
}

TEST(Frustum, CanSeeAWindingWhenAnyPointIsInside) {
    Frustum2 f;
    std::vector<Vector3> sq = square(10, 1);
    f.setupFor4Points({0, 0, 0}, sq.data());
    // Only the first point lies in the volume, which is 0.5 wide to each side at this depth. The
    // hidden winding starts at x = 10 instead and has no point inside.
    geom::dWinding seen(geom::dVec3(0, 0, 5), geom::dVec3(30, 0, 5), geom::dVec3(30, 1, 5),
                        geom::dVec3(20, 1, 5));
    geom::dWinding hidden(geom::dVec3(10, 0, 5), geom::dVec3(30, 0, 5), geom::dVec3(30, 1, 5),
                          geom::dVec3(20, 1, 5));
    EXPECT_TRUE(f.canSee(seen));
    EXPECT_FALSE(f.canSee(hidden));
}

TEST(Frustum, OverlongPolygonsAreCappedWithAnError) {
    Frustum2 view;
    std::vector<Vector3> sq = square(10, 10);
    view.setupFor4Points({0, 0, 0}, sq.data());
    std::vector<Vector3> many;
    for (int i = 0; i < 70; ++i) {
        // The negative angle gives the winding that faces the volume the right way. The radius of
        // 1 is well inside the view, so the limit shortens the polygon and not the clipping.
        float a = -i * 6.2831853f / 70;
        many.push_back({std::cos(a), std::sin(a), 5});
    }
    host::LogCapture log;
    Frustum2 f;
    f.setupClipped(view, many, false);
    EXPECT_EQ(f.numPoints, Frustum2::MAX_POINTS);
    EXPECT_EQ(log.count(host::LogLevel::Error), 1u);
}

TEST(FloatBounds, BoxOperations) {
    fBounds a({0, 0, 0}, {1, 1, 1});
    fBounds b({1, 0, 0}, {2, 1, 1});
    EXPECT_TRUE(a.intersect(b));  // sharing a face
    EXPECT_FALSE(a.intersect(fBounds({1.01f, 0, 0}, {2, 1, 1})));
    EXPECT_TRUE(a.isInside({1, 1, 0}));
    EXPECT_FALSE(a.isInside({1, 1.01f, 0}));
    fBounds r;
    r.resetBounds();
    EXPECT_EQ(r.mins, Vector3(99999, 999999, 99999));
    r.addPoints({{1, 2, 3}, {-1, 5, 0}});
    EXPECT_EQ(r.mins, Vector3(-1, 2, 0));
    EXPECT_EQ(r.maxs, Vector3(1, 5, 3));
    fBounds thin({0, 0, 0}, {4, 1, 2});
    // Of the horizontal sizes 4 and 2 the smaller is z, which grows by 0.5 at both ends to 3.
    // Expanding by 1 on each side then gives 4 + 2, 1 + 2 and 3 + 2.
    thin.extendSmallerDimensionsXZ(0.5f);
    EXPECT_EQ(thin.mins, Vector3(0, 0, -0.5f));
    EXPECT_TRUE(thin.hasBoundsSizeSmallerThan(1.5f));
    thin.expand(1);
    EXPECT_EQ(thin.getSizes(), Vector3(6, 3, 5));
    EXPECT_EQ(fBounds(thin.toVelderBounds()).mins, thin.mins);
}

TEST(FloatPlane, SignConventionOppositeTheKernel) {
    fPlane p;
    p.Set3Points({0, 1, 0}, {0, 1, 1}, {1, 1, 0});  // (b-a)x(c-a) = (0,0,1)x(1,0,0) = (0,1,0)
    EXPECT_EQ(p.normal, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(p.distance, -1);
    EXPECT_FLOAT_EQ(p.GetDistanceToPoint({5, 3, 5}), 2);
    // The distance is -(2 x 1) = -2, although the stored normal has length 1; a distance from the
    // normalised normal would be -1.
    p.SetNormalAndPosition({0, 2, 0}, {0, 1, 0});  // distance from the unnormalised normal
    EXPECT_EQ(p.normal, Vector3(0, 1, 0));
    EXPECT_FLOAT_EQ(p.distance, -2);
}

TEST(FrustumPool, GrowsByThirtyTwoAndReusesAfterReset) {
    FrustumAllocator fa;
    EXPECT_EQ(fa.frs.size(), 8u);
    Frustum2* first = &fa.ALLOC_NEXT_FR();
    // One plus six leaves the pool one short of its 8, so it has not grown yet. Taking the 8th
    // adds 32 at once, before a 9th is asked for.
    for (int i = 0; i < 6; ++i) fa.ALLOC_NEXT_FR();
    EXPECT_EQ(fa.frs.size(), 8u);
    fa.RESET_ALLOCATOR();
    EXPECT_EQ(&fa.ALLOC_NEXT_FR(), first);
    for (int i = 0; i < 6; ++i) fa.ALLOC_NEXT_FR();
    EXPECT_EQ(fa.usedFrs, 7);
    fa.ALLOC_NEXT_FR();  // the 8th
    EXPECT_EQ(fa.frs.size(), 40u);
    EXPECT_EQ(fa.usedFrs, 8);
}

}  // namespace

TEST(FrustumDebug, PolyDrawsEachEdgeWithEveryOtherCornerThroughTheTransform) {
    host::World world;
    // The line list is shared by the whole process, so it is emptied before and after to keep the
    // count of 24 exact.
    host::DebugDraw::clear();
    host::SceneObject* o = world.createObject("t");
    o->transform().setPosition({0, 0, 100});
    Frustum2 f;
    setPolygon(f, square(10, 1));
    f.debugDrawPoly(o->transform(), host::Color::magenta(), 3.0f);
    auto ls = host::DebugDraw::lines();
    ASSERT_EQ(ls.size(), 4u * 2u * 3u);            // 4 edges, 2 other corners, 3 lines each
    EXPECT_EQ(ls[0].start, Vector3(-1, -1, 110));  // edge (0, 1), then (0, 2), then (1, 2)
    EXPECT_EQ(ls[0].end, Vector3(-1, 1, 110));
    EXPECT_EQ(ls[1].end, Vector3(1, 1, 110));
    EXPECT_EQ(ls[2].start, Vector3(-1, 1, 110));
    EXPECT_EQ(ls[5].end, Vector3(1, -1, 110));  // j = 3 after j = 2
    EXPECT_EQ(ls[23].color, host::Color::magenta());
    EXPECT_EQ(ls[23].duration, 3.0f);
    host::DebugDraw::clear();
}
