// The BSP and CSG stages log and time themselves through the context they are given.
#include <gtest/gtest.h>

#include "RecordingBuildContext.h"
#include "geometry/Brush.h"
#include "geometry/dBSPSimple.h"
#include "host/core/Log.h"

using geom::Brush;
using geom::BrushList;
using geom::dVec3;
using host::LogLevel;

namespace {

// Two 2 x 2 x 2 boxes that overlap from x = 1 to x = 2, twelve faces in all. Each call makes new
// brushes, so one build never works on sides that another has used.
BrushList twoBoxes() {
    return {Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(2, 2, 2)),
            Brush::brushFromBounds(dVec3(1, 0, 0), dVec3(3, 2, 2))};
}

}  // namespace

TEST(BuildStages, BspLogsAndTimesThroughItsContext) {
    host::LogCapture log;
    RecordingBuildContext ctx;
    auto tree = geom::dBSPSimple::buildBSP(twoBoxes(), true, &ctx);
    ASSERT_TRUE(tree);
    // The expected text is built from the tree's own counts, so the test does not depend on how
    // many nodes the splitting makes.
    const std::string counts = "buildBSP: " + std::to_string(tree->getNodesCount()) + " nodes, " +
                               std::to_string(tree->getLeafCount()) + " leafs";
    EXPECT_TRUE(ctx.has(LogLevel::Info, counts));
    ASSERT_FALSE(ctx.lines.empty());
    // rfind with position 0 equals 0 only when the line starts with the text. The number that
    // follows is left open.
    EXPECT_EQ(ctx.lines[0].text.rfind("12 added as ", 0), 0u) << ctx.lines[0].text;  // the twelve faces filed
    EXPECT_GT(ctx.accumulatedTime("BSP").count(), 0);

    auto room = std::make_shared<geom::BrushRoom>();
    room->brushes = {Brush::brushFromBounds(dVec3(0.5, 0.5, 0.5), dVec3(1.5, 1.5, 1.5))};
    tree->filterRooms({room}, &ctx);
    tree->paintMaterialsFrom(twoBoxes(), &ctx);
    EXPECT_EQ(ctx.timedStages(), (std::vector<std::string>{"BSP", "BSP rooms", "BSP paint"}));
    EXPECT_TRUE(log.lines().empty()) << "nothing reaches the host log past the context";

    // Without a context the same lines go to the host log, as before.
    auto plain = geom::dBSPSimple::buildBSP(twoBoxes(), true);
    // The capture from the top of the test is still active, and equal boxes give equal counts, so
    // the same string is expected.
    EXPECT_TRUE(log.contains(LogLevel::Info, counts));
}

TEST(BuildStages, CsgLogsAndTimesThroughItsContext) {
    host::LogCapture log;
    RecordingBuildContext ctx;
    BrushList walls = {Brush::brushFromBounds(dVec3(0, 0, 0), dVec3(4, 2, 2))};
    // The cutter covers x = 1 to 2 and sticks out of the wall in y and z, so it cuts right through
    // and leaves two pieces, x = 0 to 1 and x = 2 to 4.
    BrushList cut = geom::cutBrushListFromBrushList(walls, {Brush::brushFromBounds(dVec3(1, -1, -1), dVec3(2, 3, 3))}, &ctx);
    EXPECT_EQ(cut.size(), 2u);
    geom::SideList sides = Brush::getAllSides(cut);
    Brush::mergeBrushSides(sides, &ctx);
    EXPECT_EQ(ctx.timedStages(), (std::vector<std::string>{"CSG", "CSG merge"}));
    // The single line comes from the merge, so the cut itself logs nothing here.
    ASSERT_EQ(ctx.lines.size(), 1u);
    EXPECT_EQ(ctx.lines[0].text.rfind("Merged ", 0), 0u) << ctx.lines[0].text;
    EXPECT_TRUE(log.lines().empty());
}
