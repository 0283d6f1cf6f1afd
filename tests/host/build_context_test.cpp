/*
 * Checks where a build context's lines and stage timings end up. The recording context keeps its
 * lines in a list of its own and runs on a clock that moves 1 ms per read, so a measured time is
 * really a count of clock reads. A LogCapture beside it shows what does and does not reach the
 * host log, also when a stage is handed a null context.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "RecordingBuildContext.h"
#include "host/core/BuildContext.h"
#include "host/core/Log.h"

using host::LogLevel;
using std::chrono::milliseconds;

TEST(BuildContextTest, LinesGoWhereTheContextSendsThem) {
    host::LogCapture log;
    RecordingBuildContext ctx;
    ctx.info("a");
    ctx.warning("b");
    ctx.error("c");
    ASSERT_EQ(ctx.lines.size(), 3u);
    EXPECT_EQ(ctx.lines[1].level, LogLevel::Warning);
    EXPECT_EQ(ctx.lines[2].text, "c");
    EXPECT_TRUE(log.lines().empty()) << "a derived context keeps its lines off the host log";

    ctx.enableLog(false);
    ctx.info("dropped");
    EXPECT_EQ(ctx.lines.size(), 3u);

    host::BuildContext plain;  // the base context writes to the host log
    plain.warning("to the host");
    EXPECT_TRUE(log.contains(LogLevel::Warning, "to the host"));
}

TEST(BuildContextTest, TimersAddUpPerStage) {
    RecordingBuildContext ctx;  // each clock read moves 1 ms
    ctx.startTimer("BSP");
    ctx.startTimer("BSP");  // already running: ignored
    ctx.stopTimer("BSP");   // 1 ms
    ctx.stopTimer("BSP");   // not running: ignored
    ctx.stopTimer("CSG");   // never started: ignored
    {
        // With CSG started at t, BSP starts at t+1. Destructors run in reverse order, so BSP stops
        // at t+2 and CSG at t+3: BSP gains 1 ms on its earlier 1, and CSG gets 3.
        host::ScopedBuildTimer t(&ctx, "CSG");
        host::ScopedBuildTimer again(&ctx, "BSP");  // 1 ms more, nested inside CSG's 3
    }
    EXPECT_EQ(ctx.accumulatedTime("BSP"), milliseconds(2));
    EXPECT_EQ(ctx.accumulatedTime("CSG"), milliseconds(3));
    // Asking for a stage that was never timed gives a zero duration, not a failure.
    EXPECT_EQ(ctx.accumulatedTime("never"), host::BuildContext::Clock::duration{});
    EXPECT_EQ(ctx.timedStages(), (std::vector<std::string>{"BSP", "CSG"}));

    ctx.logTimings();
    ASSERT_EQ(ctx.lines.size(), 2u);
    EXPECT_EQ(ctx.lines[0].text, "BSP: 2.000 ms");
    EXPECT_EQ(ctx.lines[1].text, "CSG: 3.000 ms");

    ctx.resetTimers();
    EXPECT_TRUE(ctx.timedStages().empty());
    ctx.enableTimers(false);
    // With timers off the start leaves no trace, so no stage is listed after the stop.
    ctx.startTimer("BSP");
    ctx.stopTimer("BSP");
    EXPECT_TRUE(ctx.timedStages().empty());
    host::ScopedBuildTimer none(nullptr, "nothing");  // a null context times nothing and is safe
}

TEST(BuildContextTest, AStageWithoutAContextLogsToTheHostUntimed) {
    host::LogCapture log;
    {
        host::BuildContextOrLog ctx(nullptr);
        ctx->info("fallback line");
        ctx->startTimer("S");
        ctx->stopTimer("S");
        EXPECT_TRUE(ctx->timedStages().empty());
    }
    EXPECT_TRUE(log.contains(LogLevel::Info, "fallback line"));

    RecordingBuildContext mine;
    host::BuildContextOrLog given(&mine);
    given->info("mine");
    // The caller's context is used itself, not a copy, so its lines can be read back from mine.
    EXPECT_EQ(given.get(), &mine);
    EXPECT_TRUE(mine.has(LogLevel::Info, "mine"));
    EXPECT_FALSE(log.contains(LogLevel::Info, "mine"));
}
