// The log's file: every kept line whole as it comes, the file of the run before kept beside it,
// and a last line when the program dies of a crash signal.
#include <gtest/gtest.h>

#include <csignal>

#include "TempFolder.h"
#include "host/core/Files.h"
#include "host/core/Log.h"

using namespace host;

namespace {

struct LogFile : ::testing::Test {
    TempFolder tmp;
    std::string path = tmp / "game.log";
    ~LogFile() override {
        Log::closeFile();
        Log::setLevel(LogLevel::Info);
        Log::setEchoLevel(LogLevel::Debug);
    }
    std::string text(const std::string& p) const { return Files::readText(p).value_or("<none>"); }
};

TEST_F(LogFile, HoldsEveryKeptLineAndKeepsTheRunBefore) {
    ASSERT_TRUE(Log::openFile(path));
    EXPECT_EQ(Log::filePath(), path);
    Log::setEchoLevel(LogLevel::Error);  // what the console shows does not change the file
    Log::debug("dropped: below the kept level");
    Log::info("one");
    {
        LogCapture capture;  // a test's capture does not keep lines from the file either
        Log::warning("two");
    }
    // Each line is in the file as soon as it is logged, with nothing held back.
    EXPECT_EQ(text(path), "[Info] one\n[Warning] two\n");
    Log::error("three");
    EXPECT_EQ(text(path), "[Info] one\n[Warning] two\n[Error] three\n");

    ASSERT_TRUE(Log::openFile(path));
    Log::info("next run");
    EXPECT_EQ(text(path), "[Info] next run\n");
    EXPECT_EQ(text(path + ".1"), "[Info] one\n[Warning] two\n[Error] three\n");
    ASSERT_TRUE(Log::openFile(path));
    EXPECT_EQ(text(path + ".1"), "[Info] next run\n") << "only the one run before is kept";

    Log::closeFile();
    EXPECT_EQ(Log::filePath(), "");
    Log::info("after closing");
    EXPECT_EQ(text(path), "");
    EXPECT_FALSE(Log::openFile(tmp / "no/such/folder/game.log"));
    EXPECT_EQ(Log::filePath(), "");
}

TEST_F(LogFile, ACrashSignalLeavesItsLastLine) {
    // The child is forked: it writes to this test's file.
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_DEATH(
        {
            Log::openFile(path);
            Log::noteCrashSignals();
            Log::error("about to fall");
            std::raise(SIGABRT);
        },
        "");
    EXPECT_EQ(text(path), "[Error] about to fall\n[Error] Crash: abort\n");
}

}  // namespace
