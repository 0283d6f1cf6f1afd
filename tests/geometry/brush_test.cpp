/*
 * Checks brushes, which are solids bounded by planes whose normals point inward, so a face with
 * normal +y is the bottom one. Builders supply the planes and createBrushWindings cuts a polygon
 * for each plane that touches the solid; volume and bounds are then checked on the result. The
 * brushcheck helpers test that planes face inward and that the surface is closed. Several tests
 * address sides by index and so depend on the order in which brushFromBounds adds them: 1 and 4
 * are the y pair, 3 lies at the high x end and 5 faces -z.
 */
#include "geometry/Brush.h"

#include <gtest/gtest.h>

#include <cmath>

#include "BrushFixtures.h"
#include "host/core/Log.h"

using geom::Brush;
using geom::BrushPtr;
using geom::dPlane;
using geom::dVec3;

TEST(BrushTest, BoxFromBounds) {
    BrushPtr b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 2, 3));
    ASSERT_EQ(b->sides.size(), 6u);
    for (const auto& s : b->sides) {
        ASSERT_TRUE(s->winding);
        EXPECT_EQ(s->winding->size(), 4u);
    }
    EXPECT_NEAR(b->getVolume(), 6, 1e-9);
    brushcheck::expectPlanesFaceInward(*b);
    brushcheck::expectClosedSurface(*b);
    // The second argument is the distance a point must exceed on each plane. The point at x = 0
    // has distance 0 to that face, so it fails against 0 and passes against -0.001.
    EXPECT_TRUE(b->isInside({0.5, 1, 1.5}, 0));
    EXPECT_FALSE(b->isInside({0, 1, 1.5}, 0));
    EXPECT_TRUE(b->isInside({0, 1, 1.5}, -0.001));
    EXPECT_TRUE(b->isValidBrush());

    // Corners given in the wrong order yield the same planes at the same indices, so callers need
    // not sort them first.
    BrushPtr swapped = Brush::brushFromBounds(dVec3(1, 2, 3), dVec3(0, 0, 0));
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(swapped->sides[i]->plane, b->sides[i]->plane);

    geom::dBounds bb = b->getBounds();
    EXPECT_EQ(bb.mins, dVec3(0, 0, 0));
    EXPECT_EQ(bb.maxs, dVec3(1, 2, 3));
}

TEST(BrushTest, FlatAndRedundantPlanes) {
    host::LogCapture log;
    // A box without thickness is still returned, with a log message; the failure shows only in its
    // count of 0 polygons.
    BrushPtr flat = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(0, 1, 1));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "brushFromBounds: size.x is almost zero!"));
    EXPECT_EQ(flat->createBrushWindings(), 0);
    // With no polygon to pull them in, the mins stay at huge values, so bounds of an empty brush
    // must not be used as a real box.
    EXPECT_EQ(flat->getBounds().mins, dVec3(99999, 999999, 99999));

    BrushPtr b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    b->addSide(dVec3(1, 0, 0), -5);  // x >= -5: outside the box, redundant
    // The count covers sides that got a polygon. The redundant side stays in the list with a null
    // winding, so code walking the sides has to test for it.
    EXPECT_EQ(b->createBrushWindings(), 6);
    EXPECT_FALSE(b->sides.back()->winding);

    // Two ways to be invalid: a box only 0.005 thick, and three planes, which cannot enclose a
    // volume.
    EXPECT_FALSE(Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 0.005, 1))->isValidBrush());
    Brush three;
    three.addSide(dVec3(1, 0, 0), 0);
    three.addSide(dVec3(0, 1, 0), 0);
    three.addSide(dVec3(0, 0, 1), 0);
    EXPECT_FALSE(three.isValidBrush());
}

TEST(BrushTest, BuildersMakeClosedInwardSolids) {
    // Builder results in one table. A face count of 0 means the count is not checked, as for the
    // sphere.
    struct Case {
        const char* name;
        BrushPtr brush;
        size_t faces;
        double volume;  // < 0: not checked exactly
    };
    std::vector<dVec3> cube;
    // The three low bits of i are x, y and z, so i = 5 gives the corner (1, 0, 1).
    for (int i = 0; i < 8; ++i) cube.push_back({double(i & 1), double((i >> 1) & 1), double((i >> 2) & 1)});
    // The same outline in both directions must give an inward-facing solid. Its area of 4 times
    // the height of 2 between -1 and 1 makes the volume of 8.
    std::vector<host::Vector3> squareCw = {{0, 0, 0}, {0, 0, 2}, {2, 0, 2}, {2, 0, 0}};
    std::vector<host::Vector3> squareCcw(squareCw.rbegin(), squareCw.rend());
    std::vector<dVec3> frameA = {{0, 0, 0}, {2, 0, 0}, {2, 0, 2}, {0, 0, 2}};
    std::vector<dVec3> frameB;
    // The second frame is the first one raised by 3, so the solid between them has volume 2 * 2 *
    // 3 = 12.
    for (const dVec3& p : frameA) frameB.push_back(p + dVec3(0, 3, 0));
    const Case cases[] = {
        {"sizes", Brush::brushFromSizes(2, 4, 6), 6, 48},
        {"pyramid", Brush::brushPyramidFromBounds(dVec3(0, 0, 0), dVec3(2, 2, 2)), 8, 8.0 / 3.0},
        {"sphere", Brush::createBrushSphere(1, 8), 0, -1},
        {"hull", Brush::fromPoints(cube), 6, 1},
        {"path cw", Brush::fromPathConvex(squareCw, 1, -1), 6, 8},
        {"path ccw", Brush::fromPathConvex(squareCcw, 1, -1), 6, 8},
        {"frames", Brush::fromTwoFrames(frameA, frameB), 6, 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Sides are counted before removeEmptyFaces, which may shorten the list. That call has to
        // precede the closed-surface check, because the check demands a polygon on every side.
        if (c.faces) {
            EXPECT_EQ(c.brush->sides.size(), c.faces);
        }
        c.brush->removeEmptyFaces();
        brushcheck::expectPlanesFaceInward(*c.brush);
        brushcheck::expectClosedSurface(*c.brush);
        if (c.volume >= 0) {
            EXPECT_NEAR(c.brush->getVolume(), c.volume, 1e-4);
        }
    }
    BrushPtr sphere = Brush::createBrushSphere(1, 8);
    EXPECT_TRUE(sphere->isInside({0, 0, 0}, 0));
    EXPECT_FALSE(sphere->isInside({1.01, 0, 0}, 0));
    // Zero subdivisions give a brush without sides instead of a failure.
    EXPECT_TRUE(Brush::createBrushSphere(1, 0)->sides.empty());
}

TEST(BrushTest, ShortOutlinesAndFramesGiveEmptyBrushes) {
    host::LogCapture log;
    EXPECT_TRUE(Brush::fromPathConvex({{0, 0, 0}, {1, 0, 0}}, 1, -1)->sides.empty());
    EXPECT_TRUE(
        Brush::fromTwoFrames({{0, 0, 0}, {1, 0, 0}, {1, 0, 1}}, {{0, 1, 0}, {1, 1, 0}})->sides.empty());
    EXPECT_TRUE(Brush::fromTwoFrames({}, {})->sides.empty());
    // One warning for each rejected input: an outline of two points, frames of unequal length, and
    // two empty frames.
    EXPECT_EQ(log.count(host::LogLevel::Warning), 3u);
}

TEST(BrushTest, InternalCast) {
    BrushPtr b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    geom::dRaycastHit inside;
    inside.from = {0.5, 0.5, 0.5};
    inside.to = {5, 0.5, 0.5};
    // A cast that starts inside the solid counts as a hit at once, with fraction 0.
    EXPECT_TRUE(b->internalCast(inside));
    EXPECT_EQ(inside.fraction, 0);

    geom::dRaycastHit miss;
    miss.from = {-1, 5, 0.5};
    miss.to = {2, 5, 0.5};
    EXPECT_FALSE(b->internalCast(miss));
    EXPECT_EQ(miss.fraction, 1);

    geom::dRaycastHit hit;  // reaches the face x = 0 at 40 % of its length
    hit.from = {-2, 0.5, 0.5};
    hit.to = {3, 0.5, 0.5};
    EXPECT_TRUE(b->internalCast(hit));
    EXPECT_LT(hit.fraction, 0.4);
    // The segment is 5 long and meets the face after 2, which gives 0.4. The hit is pulled back by
    // 1e-6 units, or 1e-6 / 5 as a fraction, so the end point stays just in front of the face.
    EXPECT_NEAR(hit.fraction, 0.4 - 1e-6 / 5, 1e-12);

    geom::dRaycastHit sphere = hit;  // a sphere of radius 0.5 touches earlier
    // The copy carries the fraction of the previous cast, so it is set back to the full length
    // first. The sphere touches after 2 - 0.5 = 1.5 units, and 1.5 / 5 = 0.3.
    sphere.fraction = 1;
    sphere.radius = 0.5;
    EXPECT_TRUE(b->internalCast(sphere));
    EXPECT_NEAR(sphere.fraction, 0.3, 1e-6);
}

TEST(BrushTest, ListQueries) {
    geom::BrushList l = {Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1))};
    // A null list is allowed and contains nothing. In the next check the corner (0.5, 0.5, 0.5)
    // alone lies in the unit box, and one corner is enough.
    EXPECT_FALSE(Brush::listContainsAnyBBCorner(nullptr, geom::dBounds({0, 0, 0}, {1, 1, 1})));
    EXPECT_TRUE(Brush::listContainsAnyBBCorner(&l, geom::dBounds({0.5, 0.5, 0.5}, {3, 3, 3})));
    EXPECT_FALSE(Brush::listContainsAnyBBCorner(&l, geom::dBounds({2, 2, 2}, {3, 3, 3})));
    EXPECT_FALSE(Brush::listContainsPoint(nullptr, {0.5, 0.5, 0.5}));
    EXPECT_TRUE(Brush().isInside({1e6, 0, 0}, 0));  // no faces: every point is inside
    EXPECT_EQ(l[0]->findFirstSideWithNormal({0, -1, 0}), l[0]->sides[4]);
    // Walls are the sides left over once the top and bottom faces are taken away.
    EXPECT_EQ(l[0]->getWallSides().size(), 4u);
}

TEST(BrushTest, MaterialsByOrientation) {
    BrushPtr b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    auto hostMat = [](const char* name) {
        auto m = host::Material::create("Standard");
        m->setName(name);
        return m;
    };
    auto defH = hostMat("def"), wallH = hostMat("wall"), topH = hostMat("top"), bottomH = hostMat("bottom");
    geom::MaterialPtr def = geom::wrapMaterial(defH), wall = geom::wrapMaterial(wallH);
    geom::MaterialPtr top = geom::wrapMaterial(topH), bottom = geom::wrapMaterial(bottomH);
    // Wrapping the same render material again returns the same object, so face materials can be
    // compared by pointer.
    EXPECT_EQ(geom::wrapMaterial(defH), def);  // one face material per render material
    EXPECT_EQ(def->materialName(), "def");
    EXPECT_EQ(geom::toHostMaterial(def), defH);
    // A material made from a name alone has no render material behind it, so callers must expect
    // null.
    EXPECT_EQ(geom::toHostMaterial(geom::makeNamedMaterial("x")), nullptr);

    b->setAllSidesMaterial(def);
    for (const auto& s : b->sides) EXPECT_EQ(s->material, def);
    b->setUpFacingSidesMat(top);
    b->setDownFacingSidesMat(bottom);
    // Setting the walls last shows that this call leaves the top and bottom materials alone.
    b->setWallSidesMaterial(wall);
    EXPECT_EQ(b->sides[1]->material, bottom);  // normal +y: the bottom face
    EXPECT_EQ(b->sides[4]->material, top);     // normal -y: the top face
    for (int i : {0, 2, 3, 5}) EXPECT_EQ(b->sides[i]->material, wall);

    b->setFacingSidesMaterial({0.5, 0.5, 5}, def);  // a viewer beyond z = 1 sees the -z face
    EXPECT_EQ(b->sides[5]->material, def);
    EXPECT_EQ(b->sides[2]->material, wall);

    b->sides[0]->bWindowPart = true;
    b->sides[0]->externalTexCoords = geom::TexCoords{{1, 1}};
    auto c = b->sides[0]->cloneSide();
    // A clone keeps the material but drops the window mark and the external texture coordinates.
    EXPECT_FALSE(c->bWindowPart);
    EXPECT_FALSE(c->externalTexCoords);
    EXPECT_EQ(c->material, b->sides[0]->material);
}

TEST(BrushTest, TransformsKeepTheSolid) {
    BrushPtr b = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    // Moving one face outward by 1 stretches the box from 1 to 2 along x, and its neighbours must
    // grow along for the volume to reach 2.
    ASSERT_TRUE(b->translateSide(*b->sides[3], {1, 0, 0}));  // the face at x = 1
    geom::dBounds bb = b->getBounds();
    EXPECT_NEAR(bb.maxs.x, 2, 1e-9);
    EXPECT_NEAR(b->getVolume(), 2, 1e-9);

    b->translate(3, 0, 0);
    EXPECT_NEAR(b->getBounds().mins.x, 3, 1e-9);
    // A quarter turn about y swaps the x and z extents, so the length of 2 moves from x to z.
    b->rotateAroundBBoxCenter(0, 90, 0);
    bb = b->getBounds();
    EXPECT_NEAR(bb.getSizes().z, 2, 1e-9);
    EXPECT_NEAR(bb.getSizes().x, 1, 1e-9);
    brushcheck::expectPlanesFaceInward(*b);

    // The scale applies first, then the move: y = 0 stays 0 and ends at 10. The other order would
    // put it at 20.
    host::Matrix4x4 m = host::Matrix4x4::translate({0, 10, 0}) * host::Matrix4x4::scale({2, 2, 2});
    BrushPtr t = Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(1, 1, 1));
    t->transformBrush(m);
    EXPECT_NEAR(t->getVolume(), 8, 1e-5);
    EXPECT_NEAR(t->getBounds().mins.y, 10, 1e-5);
    brushcheck::expectPlanesFaceInward(*t);
    // The inverse takes the same matrix and undoes it, bringing the volume from 8 back to 1 with
    // all six faces kept.
    EXPECT_EQ(t->transformBrushInverse(m), 6);
    EXPECT_NEAR(t->getVolume(), 1, 1e-5);

    host::LogCapture log;
    // A side built from a plane alone has no polygon until a brush computes one, and moving it in
    // that state is reported as an error in the log.
    geom::BrushSide bare(dPlane({1, 0, 0}, 0));
    bare.translate({1, 0, 0});
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Tried to translate side without winding!"));
}
