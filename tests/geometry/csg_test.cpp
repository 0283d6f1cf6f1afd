#include <gtest/gtest.h>

#include "BrushFixtures.h"
#include "geometry/Brush.h"
#include "host/core/Log.h"

using geom::Brush;
using geom::BrushList;
using geom::BrushPtr;
using geom::dPlane;
using geom::dVec3;

namespace {

BrushPtr box(dVec3 a, dVec3 b, const char* mat = nullptr) {
    BrushPtr br = Brush::brushFromBounds(a, b);
    if (mat) br->setAllSidesMaterial(geom::makeNamedMaterial(mat));
    return br;
}

void expectSoundPieces(const BrushList& pieces) {
    for (const BrushPtr& p : pieces) {
        EXPECT_TRUE(p->isValidBrush());
        EXPECT_FALSE(p->hasBoundsSizeSmallerThan(0.01));
        brushcheck::expectPlanesFaceInward(*p);
        brushcheck::expectClosedSurface(*p);
    }
}

}  // namespace

TEST(CsgTest, NotchFromABox) {
    BrushPtr block = box({0, 0, 0}, {3, 3, 3}, "block");
    BrushPtr notch = box({1, 2, 1}, {2, 4, 2}, "notch");  // 1 x 1 x 1 inside the top face
    BrushList pieces = geom::subtractBrush(block, *notch);
    ASSERT_FALSE(pieces.empty());
    EXPECT_NEAR(brushcheck::totalVolume(pieces), 27 - 1, 1e-9);
    expectSoundPieces(pieces);
    // No point of the notch is inside a piece; points of the block beside it are.
    EXPECT_FALSE(Brush::listContainsPoint(&pieces, {1.5, 2.5, 1.5}));
    EXPECT_TRUE(Brush::listContainsPoint(&pieces, {0.5, 2.5, 0.5}));
    EXPECT_TRUE(Brush::listContainsPoint(&pieces, {1.5, 1.5, 1.5}));
    // The notch's floor (the top face of the piece below it) carries the cutter's material.
    bool floorFound = false;
    for (const BrushPtr& p : pieces)
        for (const auto& s : p->sides)
            if (s->winding && s->plane.isUpFacing() && std::abs(s->plane.dist + 2) < 1e-9 &&
                geom::dBounds(s->winding->calcBounds()).isInside({1.5, 2, 1.5})) {
                floorFound = true;
                EXPECT_EQ(s->getMatName(), "notch");
            }
    EXPECT_TRUE(floorFound);
}

TEST(CsgTest, SubtractionEdgeCases) {
    BrushPtr block = box({0, 0, 0}, {3, 3, 3});
    BrushList apart = geom::subtractBrush(block, *box({5, 5, 5}, {6, 6, 6}));
    ASSERT_EQ(apart.size(), 1u);
    EXPECT_EQ(apart[0], block);  // the same object, unsplit

    EXPECT_TRUE(geom::subtractBrush(block, *box({-1, -1, -1}, {4, 4, 4})).empty());

    BrushList graze = geom::subtractBrush(block, *box({2.995, 0, 0}, {4, 3, 3}));  // 0.005 overlap
    ASSERT_EQ(graze.size(), 1u);
    EXPECT_EQ(graze[0], block);

    EXPECT_TRUE(geom::subtractBrush(block, Brush()).empty());  // a faceless cutter holds everything

    BrushList walls = {block};
    EXPECT_EQ(geom::cutBrushListFromBrushList(walls, {}), walls);
    BrushList twice =
        geom::cutBrushListFromBrushList(walls, {box({-1, 1, 1}, {1, 2, 2}), box({2, 1, 1}, {4, 2, 2})});
    EXPECT_NEAR(brushcheck::totalVolume(twice), 27 - 2, 1e-9);
    expectSoundPieces(twice);
}

TEST(CsgTest, FiftyRandomCuttersKeepTheVolume) {
    // Disjoint cutters on a grid inside a 10 x 10 x 3 block: the result's volume is exact.
    BrushList walls = {box({0, 0, 0}, {10, 3, 10})};
    BrushList cutters;
    double removed = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 5; ++j) {
            double x = 0.5 + 2 * i, z = 0.5 + 2 * j, w = 0.3 + 0.1 * ((i + j) % 4);
            cutters.push_back(box({x, 0.5, z}, {x + w, 2.5, z + 1}));
            removed += w * 2;
        }
    BrushList result = geom::cutBrushListFromBrushList(walls, cutters);
    EXPECT_NEAR(brushcheck::totalVolume(result), 300 - removed, 1e-6);
    expectSoundPieces(result);
}

TEST(CsgTest, SplitBrush) {
    BrushPtr b = box({0, 0, 0}, {2, 2, 2});
    auto m = geom::makeNamedMaterial("cut");
    BrushPtr f, bk;
    b->splitBrush(dPlane({1, 0, 0}, 1), m, f, bk);
    ASSERT_TRUE(f && bk);
    EXPECT_NEAR(f->getVolume(), 4, 1e-9);
    EXPECT_NEAR(bk->getVolume(), 4, 1e-9);
    EXPECT_GT(f->getBounds().mins.x, 0.99);
    int cutFaces = 0;
    for (const auto& s : f->sides) cutFaces += s->material == m;
    EXPECT_EQ(cutFaces, 1);

    b->splitBrush(dPlane({1, 0, 0}, 5), m, f, bk);  // outside the box: all of it behind
    EXPECT_FALSE(f);
    ASSERT_TRUE(bk);
    EXPECT_NEAR(bk->getVolume(), 8, 1e-9);

    auto own = geom::makeNamedMaterial("own");
    b->setAllSidesMaterial(own);
    b->bNeverCopyMaterialFromCutter = true;
    b->splitBrush(dPlane({1, 0, 0}, 1), m, f, bk);
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->bNeverCopyMaterialFromCutter);
    for (const auto& s : f->sides) EXPECT_EQ(s->material, own);
}

TEST(CsgTest, CutFacesByBrushes) {
    auto wallMat = geom::makeNamedMaterial("wall");
    // A 4 x 3 wall face at z = 0 facing -z (the wall's solid lies behind it), and a door through it.
    auto face = std::make_shared<geom::BrushSide>(geom::dWinding({0, 0, 0}, {0, 3, 0}, {4, 3, 0}, {4, 0, 0}),
                                                  wallMat);
    BrushPtr door = box({1, -1, -1}, {2, 2, 1});
    geom::SideList pieces = Brush::cutBrushFromSide(face, *door);
    double area = 0;
    for (const auto& p : pieces) {
        area += p->winding->getArea();
        EXPECT_EQ(p->material, wallMat);
        EXPECT_FALSE(door->isInside(p->winding->getCenter(), 0.001));
    }
    EXPECT_NEAR(area, 12 - 2, 1e-9);

    geom::SideList untouched = Brush::cutBrushFromSide(face, *box({10, 0, -1}, {11, 1, 1}));
    ASSERT_EQ(untouched.size(), 1u);
    EXPECT_EQ(untouched[0], face);
    EXPECT_TRUE(Brush::cutBrushFromSide(face, Brush()).empty());
    auto bare = std::make_shared<geom::BrushSide>(dPlane({0, 1, 0}, 0));
    EXPECT_EQ(Brush::cutBrushFromSide(bare, *door), geom::SideList{bare});

    geom::SideList two = Brush::cutBrushesFromSide(face, {door, box({3, -1, -1}, {3.5, 1, 1})});
    area = 0;
    for (const auto& p : two) area += p->winding->getArea();
    EXPECT_NEAR(area, 12 - 2 - 0.5, 1e-9);
}

TEST(CsgTest, MergeCoplanarFaces) {
    auto mat = geom::makeNamedMaterial("m");
    auto rect =
        std::make_shared<geom::BrushSide>(geom::dWinding({0, 0, 0}, {0, 0, 1}, {2, 0, 1}, {2, 0, 0}), mat);
    geom::BrushSidePtr b, f;
    rect->splitBrushSide(dPlane({1, 0, 0}, 1), 0.01, b, f);
    ASSERT_TRUE(b && f);
    geom::SideList halves = {b, f};
    host::LogCapture log;
    Brush::mergeBrushSides(halves);
    ASSERT_EQ(halves.size(), 1u);
    EXPECT_EQ(halves[0]->winding->size(), 4u);
    EXPECT_NEAR(halves[0]->winding->getArea(), 2, 1e-12);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Merged 1 windings!"));

    log.clear();
    auto corner =
        std::make_shared<geom::BrushSide>(geom::dWinding({2, 0, 1}, {2, 0, 2}, {3, 0, 2}, {3, 0, 1}), mat);
    geom::SideList apart = {rect, corner};
    Brush::mergeBrushSides(apart);
    EXPECT_EQ(apart.size(), 2u);
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "Merged 0 windings!"));
}

TEST(CsgTest, MergeKeepsMaterialsAndCoordinatesSound) {
    auto a = geom::makeNamedMaterial("a"), c = geom::makeNamedMaterial("c");
    auto left =
        std::make_shared<geom::BrushSide>(geom::dWinding({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}), a);
    auto right =
        std::make_shared<geom::BrushSide>(geom::dWinding({1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}), c);
    auto empty = std::make_shared<geom::BrushSide>(left->plane, a);
    geom::SideList l = {left, empty, right};
    Brush::mergeBrushSides(l);  // different materials stay apart; the empty face is skipped
    EXPECT_EQ(l.size(), 3u);

    // Same material, coordinates only on one face: the merged face falls back to automatic mapping.
    right->material = a;
    left->externalTexCoords = geom::TexCoords{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    geom::SideList m = {left, right};
    Brush::mergeBrushSides(m);
    ASSERT_EQ(m.size(), 1u);
    EXPECT_FALSE(m[0]->externalTexCoords);

    // With both sets, the merged coordinates follow the merged points.
    auto l2 =
        std::make_shared<geom::BrushSide>(geom::dWinding({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}), a);
    auto r2 =
        std::make_shared<geom::BrushSide>(geom::dWinding({1, 0, 0}, {1, 0, 1}, {2, 0, 1}, {2, 0, 0}), a);
    l2->externalTexCoords = geom::TexCoords{{0, 0}, {0, 1}, {1, 1}, {1, 0}};
    r2->externalTexCoords = geom::TexCoords{{1, 0}, {1, 1}, {2, 1}, {2, 0}};
    geom::SideList m2 = {l2, r2};
    Brush::mergeBrushSides(m2);
    ASSERT_EQ(m2.size(), 1u);
    ASSERT_TRUE(m2[0]->externalTexCoords);
    ASSERT_EQ(m2[0]->externalTexCoords->size(), m2[0]->winding->size());
    for (size_t i = 0; i < m2[0]->winding->size(); ++i)
        EXPECT_FLOAT_EQ((*m2[0]->externalTexCoords)[i].x, static_cast<float>(m2[0]->winding->p[i].x));
}

TEST(CsgTest, SliverFragmentsKeepTheParentPlane) {
    // A piece a few microns wide has no plane of its own; it keeps its parent's.
    auto face = std::make_shared<geom::BrushSide>(geom::dWinding({0, 0, 0}, {0, 0, 1}, {1, 0, 1}, {1, 0, 0}));
    geom::dWinding sliver({0, 0, 0}, {0, 0, 1}, {1e-7, 0, 1}, {1e-7, 0, 0});
    host::LogCapture log;
    geom::BrushSidePtr piece = geom::BrushSide::fragment(sliver, *face, nullptr);
    EXPECT_EQ(piece->plane, face->plane);
    EXPECT_FALSE(piece->plane.isZero());
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
}

namespace {

// Merging as first written: after every merge the scan starts over from the first face.
void mergeByRescanning(geom::SideList& sides) {
    bool merged = true;
    while (merged) {
        merged = false;
        for (size_t i = 0; i < sides.size() && !merged; ++i)
            for (size_t j = i + 1; j < sides.size() && !merged; ++j) {
                geom::BrushSide& a = *sides[i];
                if (a.material != sides[j]->material || !a.plane.comparePlaneTo(sides[j]->plane)) continue;
                auto w = a.winding->tryToMergeWith(*sides[j]->winding, a.plane, nullptr, nullptr);
                if (!w) continue;
                a.winding = std::move(*w);
                sides.erase(sides.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
    }
}

}  // namespace

TEST(CsgTest, MergeGivesTheFacesOfRescanningFromTheStart) {
    // A floor of unit tiles in two materials, in a scrambled order: which tiles join first decides
    // the faces, so both ways must meet the same pairs in the same order. With a lift, every third
    // tile lies a little higher, on a plane of other values that still counts as the same.
    auto a = geom::makeNamedMaterial("a"), c = geom::makeNamedMaterial("c");
    for (const double lift : {0.0, 0.0005})
        for (uint32_t seed : {1u, 7u, 31u}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << ", lift " << lift);
            geom::SideList tiles;
            for (uint32_t xi = 0; xi < 7; ++xi)
                for (uint32_t zi = 0; zi < 5; ++zi) {
                    const double x = xi, z = zi, y = (xi + zi) % 3 == 0 ? lift : 0.0;
                    tiles.push_back(std::make_shared<geom::BrushSide>(
                        geom::dWinding({x, y, z}, {x, y, z + 1}, {x + 1, y, z + 1}, {x + 1, y, z}),
                        (xi * 3 + zi * seed) % 4 == 0 ? c : a));
                }
            uint32_t r = seed;
            for (size_t i = tiles.size(); i-- > 1;) {
                r = r * 1664525u + 1013904223u;
                std::swap(tiles[i], tiles[r % (i + 1)]);
            }
            geom::SideList slow;
            for (const auto& t : tiles) slow.push_back(std::make_shared<geom::BrushSide>(*t));
            Brush::mergeBrushSides(tiles);
            mergeByRescanning(slow);
            ASSERT_EQ(tiles.size(), slow.size());
            EXPECT_LT(tiles.size(), 35u);
            for (size_t i = 0; i < tiles.size(); ++i) {
                EXPECT_EQ(tiles[i]->material, slow[i]->material);
                EXPECT_EQ(tiles[i]->winding->p, slow[i]->winding->p) << "face " << i;
            }
        }
}
