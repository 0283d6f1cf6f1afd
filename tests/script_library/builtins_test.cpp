#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "host/core/App.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/ui/Input.h"
#include "script/ParseAST.h"
#include "script/ScriptParser.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"
#include "script_library/builtins/FunctionAccessors.h"

using SVM::FunctionAccessors;
using SVM::ValuePtr;

namespace {

struct Builtins : ::testing::Test {
    Builtins() { SVM::setTraceEnabled(false); }
    ~Builtins() override { SVM::setTraceEnabled(true); }

    ValuePtr eval(const std::string& text) {
        auto ast = SVM::ParseAST::parseAST(text, nullptr);
        return ast ? ctx.resolveVariable(ast->evaluateAST(ctx)) : nullptr;
    }

    host::World world;
    SVM::ASTInput_Basic ctx;
};

}  // namespace

TEST_F(Builtins, TheTableHoldsEveryNameOnceInOrder) {
    const auto& list = FunctionAccessors::list();
    ASSERT_EQ(list.size(), FunctionAccessors::NAME_COUNT);
    EXPECT_EQ(list[0].name, "delay_frames");
    EXPECT_EQ(list[3].name, "delay_seconds");
    EXPECT_EQ(list[252].name, "giveGold");
    std::set<std::string> names;
    for (const auto& f : list) EXPECT_TRUE(names.insert(f.name).second) << f.name;

    host::LogCapture log;
    EXPECT_EQ(eval("contains(\"abc\", \"b\")")->valueFloat, 1);
    EXPECT_EQ(eval("strContains(\"abc\", \"B\")")->valueFloat, 0);
    EXPECT_EQ(eval("Contains(\"abc\", \"b\")"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Function Contains not found!"))
        << "names are case-sensitive";
    log.clear();
    EXPECT_EQ(eval("showInfoBox()"), nullptr);
    EXPECT_EQ(log.count(host::LogLevel::Warning), 0u) << "checked, and no effect here";
}

TEST_F(Builtins, NumbersAndTexts) {
    struct Case {
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {"abs(-2.5)", 2.5f},
        {"sqrt(16)", 4},
        {"sin(0)", 0},
        {"cos(0)", 1},
        {"atan2(1, 0)", 1.5707964f},
        {"deg2rad(180)", 3.1415927f},
        {"rad2deg(1)", 57.29578f},
        {"strlen(12.5)", 4},
        {"strlen(\"h\xC3\xA9llo\")", 5},
        {"containsIgnoreCase(\"Hello\", \"ELL\")", 1},
        {"startWith(\"Hello\", \"He\")", 1},
        {"randomRangeInteger(0, 1)", 0},
        {"randomRange(2, 2)", 2},
    };
    for (const Case& c : cases) EXPECT_NEAR(eval(c.text)->valueFloat, c.expected, 1e-5) << c.text;
    EXPECT_TRUE(std::isnan(eval("sqrt(-1)")->valueFloat));
    EXPECT_EQ(eval("toUpper(\"abc\")")->getStringValue(), "ABC");
    EXPECT_EQ(eval("makeVec3(1, 2, 3)")->vec3, host::Vector3(1, 2, 3));
    for (int i = 0; i < 20; ++i) {
        float r = eval("randomRangeInteger(3.7, 0.9)")->valueFloat;
        EXPECT_TRUE(r == 0 || r == 1 || r == 2) << "reversed bounds are swapped: " << r;
        float f = eval("randomRange(5, 1)")->valueFloat;
        EXPECT_TRUE(f >= 1 && f <= 5) << f;
    }
    host::LogCapture log;
    EXPECT_EQ(eval("randomRange(1)"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Function_randomRange: requires two arguments"));
    EXPECT_EQ(eval("randomRange(1, missing)"), nullptr);
    EXPECT_TRUE(
        log.contains(host::LogLevel::Warning, "Function_randomRange: requires two NON-null arguments"));
    EXPECT_EQ(eval("randomRange(1, 0/0)"), nullptr) << "NaN bounds give no value";
    EXPECT_EQ(eval("chooseRandomly()"), nullptr);
    EXPECT_EQ(eval("toUpper()"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Function_toUpper: requires one argument"));
    log.clear();
    eval("printf(1, \"a\")");
    EXPECT_EQ(log.texts(host::LogLevel::Info), (std::vector<std::string>{"[SVM]: 1", "[SVM]: a"}));
    eval("printf()");
}

TEST_F(Builtins, Arrays) {
    host::LogCapture log;
    eval("a = makeArray(10, 20, 30)");
    EXPECT_EQ(eval("getArrayElement(a, 1)")->valueFloat, 20);
    eval("setArrayElement(a, 1, 5)");
    eval("addToArrayEnd(a, 40)");
    eval("addToArrayFront(a, 0)");
    eval("insertToArray(a, 5, 50)");
    EXPECT_EQ(ctx.getVariable("a")->getArraySize(), 6);
    EXPECT_EQ(eval("getArrayElement(a, 2)")->valueFloat, 5);
    EXPECT_EQ(eval("getArrayElement(a, 5)")->valueFloat, 50);
    EXPECT_EQ(eval("shuffleArray(a)"), ctx.getVariable("a")) << "the same array value comes back";
    EXPECT_EQ(eval("getArrayElement(makeArray(), 0)"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error,
                             "getArrayElement: SVM array index out of range (0) while size is 0"));
    eval("getArrayElement(missing, 0)");
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Function_getArrayElement: first argument is NULL"));
    eval("getArrayElement(3, 0)");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error, "Function_getArrayElement: first argument should be an array"));
    eval("randomizeArrayOrder()");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error, "Function_radomizeArrayOrder - first argument is required"));
    eval("randomizeArrayOrder(3)");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error, "Function_radomizeArrayOrder - first argument is not an array"));
}

TEST_F(Builtins, WaitsSetTheThreadAndNeedOne) {
    eval("delay_ms(250)");
    eval("delay_s(1)");
    EXPECT_NEAR(ctx.curDelaySeconds, 1.25f, 1e-6);
    eval("delay_s(-5)");
    eval("delay_s(0/0)");
    EXPECT_NEAR(ctx.curDelaySeconds, 1.25f, 1e-6) << "non-positive and NaN durations add nothing";
    eval("delay_frames(3)");
    eval("delay_frames(2)");
    EXPECT_EQ(ctx.curDelayFrames, 2) << "a frame count replaces the pending one";
    eval("waitForGameReady()");
    EXPECT_EQ(ctx.waitingFor, SVM::EventForThreadToWait::WaitForGameReady);

    host::LogCapture log;
    SVM::ScriptParser parser;
    auto file = parser.parseText(
        "static_var g_a = delay_frames(3);\nstatic_var g_b = makeArray(2020, 10, 30);\n", "p");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Compile time function call to delay_frames"));
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "delay_frames requires a running script thread"));
    EXPECT_EQ(file->staticVars.findVariable("g_b")->value->getArraySize(), 3);
}

TEST_F(Builtins, KeyWaitsEndWhenTheKeyGoesDown) {
    host::Input::reset();
    SVM::ScriptParser parser;
    auto file = parser.parseText(
        "static_var g_a = 0;\nvoid k(){\nwaitForKeyDownEvent(\"SPACE\");\ng_a = getKeyHold(\"space\");\n"
        "waitForKeyDownEvent(\"NoSuchKey\");\ng_a += 1;\n}\n",
        "keys");
    ASSERT_NE(file, nullptr);
    SVM::ScriptThread t;
    t.addFunctionCall(file->findFunction("k"), nullptr);
    t.updateThread(0.1f);
    t.updateThread(0.1f);
    EXPECT_TRUE(file->assertStaticVariable("g_a", 0.0f));
    host::LogCapture log;
    host::Input::injectKey(host::KeyCode::Space, true);
    host::Input::beginFrame();
    t.updateThread(0.1f);
    EXPECT_TRUE(file->assertStaticVariable("g_a", 2.0f)) << "held, then an unknown key does not wait";
    EXPECT_TRUE(log.contains(host::LogLevel::Warning,
                             "Function_waitForKeyDownEvent: unknown key NoSuchKey, not waiting"));
    EXPECT_TRUE(t.isFinished());
    host::Input::reset();
}

TEST_F(Builtins, BinaryStreams) {
    host::LogCapture log;
    eval("s = createBinaryStream()");
    eval("writeInt(s, 1)");
    EXPECT_EQ(eval("getSize(s)")->valueFloat, 4);
    eval("seek(s, 0)");
    EXPECT_EQ(eval("readInt(s)")->valueFloat, 1);
    eval("writeByte(s, 200)");
    eval("writeByte(s, 300)");
    eval("writeStr(s, 12.5)");
    eval("seek(s, 4)");
    EXPECT_EQ(eval("readByte(s)")->valueFloat, 200);
    EXPECT_EQ(eval("readByte(s)")->valueFloat, 44) << "the low 8 bits of 300";
    EXPECT_EQ(eval("readStr(s)")->getStringValue(), "12.5");
    EXPECT_EQ(eval("getPosition(s)")->valueFloat, 11);
    EXPECT_EQ(eval("readByte(s)")->valueFloat, 0) << "past the end reads 0";
    EXPECT_EQ(eval("getSize(makeArray(1, 2, 3))")->valueFloat, 3);
    log.clear();
    EXPECT_EQ(eval("getSize(5)"), nullptr);
    EXPECT_TRUE(log.lines().empty());
    eval("writeInt(s)");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Warning, "Function_writeInt: requires two arguments (stream and va)"));
    eval("readStr(s, 1)");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Function_readStr: requires argument (stream)"));
    eval("getPosition()");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning,
                             "Function_getPosition: requires one argument (stream or transform)"));
}

TEST_F(Builtins, HostFacts) {
    EXPECT_EQ(eval("isReleaseBuild()")->valueFloat, 1);
    EXPECT_EQ(eval("isDebugBuild()")->valueFloat, 0);
    EXPECT_EQ(eval("getBuildNumber()")->getStringValue(), "1");
    EXPECT_EQ(eval("getProductName()")->getStringValue(), host::App::productName());
    EXPECT_EQ(eval("getPlatform()")->getStringValue(), host::App::platformName());
    host::LogCapture log;
    eval("centerPrint()");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Center print requires argument"));
    eval("closeApplication()");
    EXPECT_TRUE(host::App::quitRequested());
    host::App::clearQuitRequest();
}
