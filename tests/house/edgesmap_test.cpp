/*
 * Checks the map that turns loose wall edges into closed outlines. Points given to it are
 * registered as shared vertices, edges link those vertices, and the clean-up passes then split or
 * join edges before polygons are read off. The tests look vertices up again through
 * registerVertex, which returns the existing one for a known position but adds one for a new
 * position.
 */
#include "house/SimpleEdgesMap.h"

#include <gtest/gtest.h>

#include "host/core/Log.h"

using geom::dVec3;
using house::SimpleEdgesMap;
using host::LogLevel;

namespace {

// The index wraps, so the fourth edge returns to the first corner and closes the loop.
void addSquare(SimpleEdgesMap& m, double x, double size) {
    const dVec3 p[4] = {{x, 0, 0}, {x + size, 0, 0}, {x + size, 0, size}, {x, 0, size}};
    for (int i = 0; i < 4; ++i) m.addEdge(p[i], p[(i + 1) % 4]);
}

}  // namespace

TEST(SimpleEdgesMap, VerticesMergeWithinATenthOfAMillimetre) {
    SimpleEdgesMap m;
    auto* v = m.registerVertex({1, 0, 0});
    EXPECT_EQ(m.registerVertex({1 + 5e-5, 0, 0}), v);
    EXPECT_NE(m.registerVertex({1 + 2e-4, 0, 0}), v);
    EXPECT_EQ(m.points.size(), 2u);
    m.addEdge({0, 0, 0}, {1, 0, 0});
    m.addEdge({1, 0, 0}, {0, 0, 0});  // the same pair once
    EXPECT_EQ(m.edges.size(), 1u);
}

TEST(SimpleEdgesMap, TJunctionSplitsTheEdgeThroughTheVertex) {
    SimpleEdgesMap m;
    m.addEdge({0, 0, 0}, {2, 0, 0});
    m.addEdge({1, 0, 0}, {1, 0, 1});
    host::LogCapture log;
    m.removeTJunctions(0);
    EXPECT_TRUE(log.contains(LogLevel::Info, "SimpleEdgesMap: Fixed 1 tjunctions!"));
    // The long edge becomes two, 0 to 1 and 1 to 2, and the crossing edge stays: 3 in total.
    ASSERT_EQ(m.edges.size(), 3u);
    auto* mid = m.registerVertex({1, 0, 0});
    EXPECT_TRUE(mid->isConnectedTo(m.registerVertex({0, 0, 0})));
    EXPECT_TRUE(mid->isConnectedTo(m.registerVertex({2, 0, 0})));
    EXPECT_FALSE(m.registerVertex({0, 0, 0})->isConnectedTo(m.registerVertex({2, 0, 0})));

    // A corner one cell beside a long wall is within a few degrees of it, but not on it.
    SimpleEdgesMap wall;
    wall.addEdge({0, 0, 0}, {0, 0, 12});
    // Seen from the wall's end the offset is only 0.2 over 6, about 2 degrees, so an angle test
    // alone would take it for a junction.
    wall.addEdge({0.2, 0, 6}, {0.2, 0, 7});
    wall.removeTJunctions(0);
    EXPECT_EQ(wall.edges.size(), 2u);
}

TEST(SimpleEdgesMap, StraightVerticesDissolveCornersStay) {
    SimpleEdgesMap m;
    m.addEdge({-1, 0, 0}, {0, 0, 0});
    m.addEdge({0, 0, 0}, {1, 0, 0});
    m.addEdge({1, 0, 0}, {1, 0, 1});  // a right angle at (1, 0, 0)
    m.removeNotNeededVertices();
    ASSERT_EQ(m.points.size(), 3u);
    EXPECT_TRUE(m.registerVertex({-1, 0, 0})->isConnectedTo(m.registerVertex({1, 0, 0})));
    // Looking up a dissolved vertex would have added it again and raised the count.
    EXPECT_EQ(m.points.size(), 3u);  // (1, 0, 0) was still there
}

TEST(SimpleEdgesMap, TwoDisjointSquaresAreTwoPolygons) {
    SimpleEdgesMap m;
    addSquare(m, 0, 1);
    addSquare(m, 5, 2);
    const auto polys = m.getPolys();
    ASSERT_EQ(polys.size(), 2u);
    EXPECT_EQ(polys[0].size(), 4u);
    EXPECT_EQ(polys[1].size(), 4u);
    // An open chain is no polygon.
    SimpleEdgesMap open;
    open.addEdge({0, 0, 0}, {1, 0, 0});
    open.addEdge({1, 0, 0}, {1, 0, 1});
    EXPECT_TRUE(open.getPolys().empty());
    // Nor is one walked from its middle.
    SimpleEdgesMap fromMiddle;
    fromMiddle.addEdge({1, 0, 0}, {0, 0, 0});
    fromMiddle.addEdge({1, 0, 0}, {2, 0, 0});
    fromMiddle.addEdge({2, 0, 0}, {3, 0, 0});
    EXPECT_TRUE(fromMiddle.getPolys().empty());
    EXPECT_EQ(fromMiddle.points[0]->point.x, 1) << "vertices register in the order of the edge's ends";
}
