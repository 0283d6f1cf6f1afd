#include <gtest/gtest.h>

#include <cmath>

#include "geometry/dBSPSimple.h"
#include "host/core/Log.h"

using geom::AddSurfaceMode;
using geom::Brush;
using geom::BrushList;
using geom::dBSPSimple;
using geom::dVec3;

namespace {

geom::BrushPtr box(dVec3 a, dVec3 b) {
    return Brush::brushFromBounds(a, b);
}

double area(const geom::SideList& sides) {
    double a = 0;
    for (const auto& s : sides) a += s->winding->getArea();
    return a;
}

}  // namespace

TEST(BspTest, UnionSurfaceAreas) {
    struct Case {
        const char* name;
        BrushList brushes;
        double area;
    };
    const Case cases[] = {
        {"one box", {box({0, 0, 0}, {1, 2, 3})}, 22},
        {"two touching", {box({0, 0, 0}, {1, 1, 1}), box({1, 0, 0}, {2, 1, 1})}, 10},
        {"L of three", {box({0, 0, 0}, {1, 1, 1}), box({1, 0, 0}, {2, 1, 1}), box({0, 0, 1}, {1, 1, 2})}, 14},
        // The wider box's face at x = 1 lies on the first box's face, which faces the other way;
        // its uncovered half (1 x 1) must stay visible.
        {"touching a wider face", {box({0, 0, 0}, {1, 1, 1}), box({1, 0, 0}, {2, 1, 2})}, 14},
        {"touching a wider face, wider first", {box({1, 0, 0}, {2, 1, 2}), box({0, 0, 0}, {1, 1, 1})}, 14},
        {"box in a box", {box({0, 0, 0}, {3, 3, 3}), box({1, 1, 1}, {2, 2, 2})}, 54},
        // Coplanar overlapping faces of two brushes both survive: the 1 x 2 overlaps on the top,
        // bottom and both z faces count twice (32 + 4 x 2).
        {"overlap along x", {box({0, 0, 0}, {2, 2, 2}), box({1, 0, 0}, {3, 2, 2})}, 40},
        {"corner overlap", {box({0, 0, 0}, {2, 2, 2}), box({1, 1, 1}, {3, 3, 3})}, 42},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto tree = dBSPSimple::buildBSP(c.brushes, true);
        geom::SideList visible = tree->getAllGeometry();
        EXPECT_NEAR(area(visible), c.area, 1e-6);
        // Nothing visible lies inside a solid: a point just outside each surface is outside all brushes.
        for (const auto& s : visible) {
            dVec3 out = s->winding->getCenter() - s->plane.normal * 0.01;
            EXPECT_FALSE(Brush::isInsideAnyOf(c.brushes, out, 0)) << out.ToString();
            EXPECT_FALSE(tree->isInSolid(out));
        }
    }
}

TEST(BspTest, EmptyAndSingleBox) {
    host::LogCapture log;
    auto empty = dBSPSimple::buildBSP({}, false);
    EXPECT_EQ(empty->getNodesCount(), 0);
    EXPECT_EQ(empty->getLeafCount(), 1);
    EXPECT_TRUE(empty->getAllGeometry().empty());
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "buildBSP: 0 nodes, 1 leafs"));

    BrushList one = {box({0, 0, 0}, {1, 1, 1})};
    auto tree = dBSPSimple::buildBSP(one, false);
    EXPECT_EQ(tree->getNodesCount(), 6);
    EXPECT_EQ(tree->getLeafCount(), 7);
    EXPECT_EQ(tree->root->plane, one[0]->sides[0]->plane);  // ties keep the first face
    geom::SideList g = tree->getAllGeometry();
    ASSERT_EQ(g.size(), 6u);
    for (const auto& s : one[0]->sides) {
        EXPECT_EQ(std::count(g.begin(), g.end(), s), 1);  // the faces themselves, once each
        EXPECT_FALSE(s->ownerNode.expired());
    }
    EXPECT_TRUE(tree->isInSolid({0.5, 0.5, 0.5}));
    EXPECT_FALSE(tree->isInSolid({1.5, 0.5, 0.5}));
    EXPECT_FALSE(
        log.contains(host::LogLevel::Error, "buildBSP: somehow there is nodes/leafs/all count mismatch"));
}

TEST(BspTest, PointOnASplitterGoesFront) {
    auto tree = dBSPSimple::buildBSP({box({0, 0, 0}, {1, 1, 1})}, false);
    auto leaf = tree->pointInLeaf({0, 0.5, 0.5});  // on the root plane x = 0
    ASSERT_TRUE(leaf);
    EXPECT_NE(leaf, tree->pointInLeaf({-0.5, 0.5, 0.5}));
    EXPECT_EQ(tree->pointInLeaf({-0.5, 0.5, 0.5}).get(), tree->root->back);
}

TEST(BspTest, CoplanarFaceWithoutSplitIsFiledOnBothSides) {
    // Two boxes side by side share the top plane; without splitting, a face on a node plane goes
    // down both sides and is reported once per open leaf it reaches.
    BrushList brushes = {box({0, 0, 0}, {1, 1, 1}), box({2, 0, 0}, {3, 1, 1})};
    auto split = dBSPSimple::buildBSP(brushes, true);
    auto plain = dBSPSimple::buildBSP(brushes, false);
    EXPECT_NEAR(area(split->getAllGeometry()), 12, 1e-6);
    EXPECT_GE(plain->getAllGeometry().size(), 12u);
}

TEST(BspTest, CollapsedWindingIsLeftOut) {
    auto tree = dBSPSimple::buildBSP({box({0, 0, 0}, {1, 1, 1})}, true);
    auto thin = std::make_shared<geom::BrushSide>(
        geom::dWinding(std::vector<dVec3>{{5, 5, 5}, {5, 5, 5}, {6, 5, 5}, {6, 5, 5}}));
    thin->plane = geom::dPlane({0, 1, 0}, 5);
    host::LogCapture log;
    EXPECT_EQ(tree->addSurface(thin, AddSurfaceMode::AddToGeometry), 0);
    EXPECT_TRUE(log.contains(host::LogLevel::Info,
                             "dBSPSimple::addSurface: removed 2 doubles points in winding, 2 points left."));
}

TEST(BspTest, RoomsAndMaterials) {
    auto room = std::make_shared<geom::BrushRoom>();
    room->brushes = {box({0, 0, 0}, {2, 2, 2})};
    auto window = box({2, 0.5, 0.5}, {2.5, 1.5, 1.5});
    window->setWindowFlag();
    BrushList all = {room->brushes[0], window};
    auto tree = dBSPSimple::buildBSP(all, true);

    auto paint = box({0, 0, 0}, {2, 2, 2});
    auto red = geom::makeNamedMaterial("red");
    paint->sides[1]->material = red;  // the bottom face, plane y = 0
    tree->paintMaterialsFrom({paint});
    for (const auto& s : tree->getAllGeometry()) {
        bool bottom = std::abs(s->winding->getCenter().y) < 1e-9 && s->plane.normal.y > 0.5;
        EXPECT_EQ(s->material == red, bottom);
    }

    tree->filterRooms({room});
    EXPECT_FALSE(room->geometry.empty());
    for (const auto& s : room->geometry) EXPECT_FALSE(s->bWindowPart);
    for (const auto& s : room->brushes[0]->sides) EXPECT_EQ(s->roomRef.lock(), room);
}

TEST(BspTest, ChainOfAThousandSidesBuildsWithoutRecursion) {
    // A prism over a 1000-sided outline: every candidate scores 0, so each node keeps all the other
    // faces in front and the tree is one chain of a thousand nodes.
    std::vector<host::Vector3> ring;
    for (int i = 0; i < 1000; ++i) {
        double a = 2 * M_PI * i / 1000;
        ring.push_back({static_cast<float>(100 * std::cos(a)), 0, static_cast<float>(-100 * std::sin(a))});
    }
    auto prism = Brush::fromPathConvex(ring, 1, -1);
    ASSERT_EQ(prism->sides.size(), 1002u);
    double prismArea = 0;
    for (const auto& s : prism->sides) prismArea += s->winding->getArea();
    auto tree = dBSPSimple::buildBSP({prism}, true);
    EXPECT_EQ(tree->getNodesCount(), 1002);
    EXPECT_EQ(tree->getLeafCount(), 1003);
    geom::SideList visible = tree->getAllGeometry();
    EXPECT_EQ(visible.size(), 1002u);
    EXPECT_NEAR(area(visible), prismArea, 1e-6);
    EXPECT_TRUE(tree->isInSolid({0, 0, 0}));
}
