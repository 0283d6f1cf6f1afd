// The caps on script texts: a source too long is not parsed, and a text value that would grow
// past its cap stops the thread that builds it, naming the function.
#include <gtest/gtest.h>

#include <string>

#include "host/core/Log.h"
#include "script/ScriptParser.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"

namespace {

// One parser serves the whole test, while runMain makes a new thread on each call. The trace flag
// is global to the script engine, so it is switched on again afterwards for whichever test comes
// next.
class Limits : public ::testing::Test {
protected:
    void SetUp() override { SVM::setTraceEnabled(false); }
    void TearDown() override { SVM::setTraceEnabled(true); }

    // Steps a thread on main until it ends (or 1000 steps).
    std::shared_ptr<SVM::ScriptFile> runMain(const std::string& script) {
        // A text that does not parse gives null before a thread is made, so callers check the file
        // before they touch thread.
        auto file = parser.parseText(script, "limits");
        if (!file) return nullptr;
        thread = std::make_unique<SVM::ScriptThread>();
        // Both calls go on one thread's stack. Grow is pushed last and runs first, with main's
        // frame waiting below it to set g_n to -1 once Grow returns.
        thread->addFunctionCall(file->findFunction("main"), nullptr);
        thread->addFunctionCall(file->findFunction("Grow"), nullptr);
        // One update runs a limited number of blocks, so a script may need several; the bound ends
        // the test if the thread never finishes.
        for (int i = 0; i < 1000 && !thread->isFinished(); ++i) thread->updateThread(0.1f);
        return file;
    }

    SVM::ScriptParser parser;
    std::unique_ptr<SVM::ScriptThread> thread;
};

const std::string STOPPED = "Script text longer than 1048576 characters in Grow, the thread stops";

}  // namespace

TEST_F(Limits, ATextDoubledFortyTimesStopsItsThread) {
    struct Case {
        const char* name;
        const char* statement;
    };
    // "ab" doubled 19 times is 1 MiB, the longest text allowed: the 20th doubling is refused.
    const Case cases[] = {
        {"s = s + s", "s = s + s;"}, {"s += s", "s += s;"}, {"s += s + \"\"", "s += s + \"\";"}};
    for (const Case& c : cases) {
        host::LogCapture log;
        auto file =
            runMain(std::string("static_var g_n = 0;\nvoid main(){\ng_n = -1;\n}\nvoid Grow(){\ns = \"ab\";\n"
                                "for(i = 0; i < 40; i += 1){\n") +
                    c.statement + "\ng_n += 1;\n}\n}\n");
        ASSERT_NE(file, nullptr) << c.name;
        EXPECT_TRUE(thread->isFinished()) << c.name;
        EXPECT_TRUE(log.contains(host::LogLevel::Error, STOPPED)) << c.name;
        // Each turn counts after its doubling. 2 * 2^19 is 1048576, so turn 20 stops at the
        // doubling, before its own count, and g_n stays at 19.
        EXPECT_TRUE(file->assertStaticVariable("g_n", 19.0f)) << c.name;
        EXPECT_EQ(file->staticVars.findVariable("g_n")->value->getStringValue(), "19")
            << c.name << ": the stop ends main's frame too, which never sets -1";
    }
}

TEST_F(Limits, TextsUpToTheCapAreBuiltAndOtherThreadsGoOn) {
    host::LogCapture log;
    // One character doubled 20 times is 2^20 = 1048576, exactly the cap.
    auto file = parser.parseText(
        "static_var g_len = 0;\nvoid Build(){\ns = \"x\";\nfor(i = 0; i < 20; i += 1){\ns += s;\n}\n"
        "g_len = strlen(s);\n}\nvoid Other(){\ng_len += 1;\n}\n",
        "limits");
    ASSERT_NE(file, nullptr);
    SVM::ScriptThread build, other;
    build.addFunctionCall(file->findFunction("Build"), nullptr);
    for (int i = 0; i < 100 && !build.isFinished(); ++i) build.updateThread(0.1f);
    EXPECT_TRUE(build.isFinished());
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u) << "2^20 characters is the cap itself: allowed";
    // A separate thread on the same file still runs to its end after the large text has been
    // built.
    other.addFunctionCall(file->findFunction("Other"), nullptr);
    other.updateThread(0.1f);
    EXPECT_TRUE(other.isFinished());
}

TEST_F(Limits, ASourceTooLongIsNotParsed) {
    host::LogCapture log;
    std::string text = "void f(){\n}\n";
    // Pads the 12 characters of the function with spaces to 1048577, so the size alone decides and
    // not the syntax.
    text += std::string(SVM::ScriptParser::MAX_TEXT_BYTES + 1 - text.size(), ' ');
    EXPECT_EQ(parser.parseText(text, "huge.txt"), nullptr);
    EXPECT_EQ(parser.lastParseResult, SVM::ParseResult::GenericError);
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error,
                     "ScriptParser: huge.txt is 1048577 bytes, more than the 1048576 a script may have; "
                     "not parsed"));
    // One space less is exactly 1048576. The same parser now accepts the text, so a refusal leaves
    // nothing behind that blocks the next parse.
    text.pop_back();
    EXPECT_NE(parser.parseText(text, "big.txt"), nullptr) << "the cap itself is allowed";
}
