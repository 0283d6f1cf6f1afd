/*
 * Runs script built-ins from the outside: script text goes in, and the returned value, the logged
 * lines or the thread state are compared. Single expressions are evaluated directly in one context
 * that lasts for the whole test, so a variable assigned by one call is there for the next.
 * Built-ins whose effect shows only over several updates are instead put into script texts,
 * started through the manager or a thread object and stepped. Log texts are matched word for word,
 * so a capture has to be open before the call that logs, and rewording a message breaks a test
 * here.
 */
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
#include "tests/script/ScriptFixture.h"

using SVM::FunctionAccessors;
using SVM::ValuePtr;

namespace {

// Trace output is switched off so that it cannot mix with the lines the tests capture. The switch
// lives outside the fixture, so the destructor turns it on again for whatever test runs next.
struct Builtins : ::testing::Test {
    Builtins() { SVM::setTraceEnabled(false); }
    ~Builtins() override { SVM::setTraceEnabled(true); }

    // Parses the text, evaluates the tree in ctx and resolves the result, so that a bare variable
    // name yields the value behind it. Null comes back both for text that does not parse and for a
    // call that gives no value, which is why many null checks are paired with a log check. Checks
    // that dereference the result rely on a value being there.
    ValuePtr eval(const std::string& text) {
        auto ast = SVM::ParseAST::parseAST(text, nullptr);
        return ast ? ctx.resolveVariable(ast->evaluateAST(ctx)) : nullptr;
    }

    // Declared before ctx, so it is built first and destroyed last.
    host::World world;
    // Keeps script variables and pending waits between eval calls. The test framework builds a new
    // fixture for every test, so nothing carries over to the next one.
    SVM::ASTInput_Basic ctx;
};

}  // namespace

// Pins the table by position as well as by name: inserting or moving an entry ahead of index 252
// fails here even if every name is still present.
TEST_F(Builtins, TheTableHoldsEveryNameOnceInOrder) {
    const auto& list = FunctionAccessors::list();
    // An assertion that stops the test, because the fixed indexes below must not be read from a
    // list of the wrong length.
    ASSERT_EQ(list.size(), FunctionAccessors::NAME_COUNT);
    EXPECT_EQ(list[0].name, "delay_frames");
    EXPECT_EQ(list[3].name, "delay_seconds");
    EXPECT_EQ(list[252].name, "giveGold");
    std::set<std::string> names;
    // insert reports false in second when the name is already in the set, so a duplicate fails and
    // is printed by name.
    for (const auto& f : list) EXPECT_TRUE(names.insert(f.name).second) << f.name;

    // The same word in two spellings: contains is found, Contains is not, and the failed lookup
    // yields null plus an error instead of a near match.
    host::LogCapture log;
    EXPECT_EQ(eval("contains(\"abc\", \"b\")")->valueFloat, 1);
    EXPECT_EQ(eval("strContains(\"abc\", \"B\")")->valueFloat, 0);
    EXPECT_EQ(eval("Contains(\"abc\", \"b\")"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Function Contains not found!"))
        << "names are case-sensitive";
    // Drops the error from the lookup above, so the count of warnings belongs to showInfoBox
    // alone.
    log.clear();
    EXPECT_EQ(eval("showInfoBox()"), nullptr);
    EXPECT_EQ(log.count(host::LogLevel::Warning), 0u) << "checked, and no effect here";
}

TEST_F(Builtins, NumbersAndTexts) {
    struct Case {
        const char* text;
        float expected;
    };
    // strlen turns a number into text first, so 12.5 has 4 characters, and it counts characters,
    // not bytes: the accented word is 6 bytes long but gives 5. randomRangeInteger leaves out its
    // upper bound, so (0, 1) can only give 0, while randomRange with equal bounds gives that
    // bound.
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
    // NaN compares unequal to everything, itself included, so this case cannot sit in the table
    // above.
    EXPECT_TRUE(std::isnan(eval("sqrt(-1)")->valueFloat));
    EXPECT_EQ(eval("toUpper(\"abc\")")->getStringValue(), "ABC");
    EXPECT_EQ(eval("makeVec3(1, 2, 3)")->vec3, host::Vector3(1, 2, 3));
    // Repeated because the results are random. The bounds 3.7 and 0.9 act like the whole numbers 3
    // and 0, swapped to 0 and 3; with the upper one left out, 0, 1 and 2 remain. The float version
    // keeps to 1 through 5 after its own swap.
    for (int i = 0; i < 20; ++i) {
        float r = eval("randomRangeInteger(3.7, 0.9)")->valueFloat;
        EXPECT_TRUE(r == 0 || r == 1 || r == 2) << "reversed bounds are swapped: " << r;
        float f = eval("randomRange(5, 1)")->valueFloat;
        EXPECT_TRUE(f >= 1 && f <= 5) << f;
    }
    host::LogCapture log;
    // Too few arguments and an argument without a value are told apart: an unset variable counts
    // as present but null, so it gets the second message.
    EXPECT_EQ(eval("randomRange(1)"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Function_randomRange: requires two arguments"));
    EXPECT_EQ(eval("randomRange(1, missing)"), nullptr);
    EXPECT_TRUE(
        log.contains(host::LogLevel::Warning, "Function_randomRange: requires two NON-null arguments"));
    // 0/0 evaluates to NaN, which is a real value and gets past both argument checks, so it has to
    // be refused separately.
    EXPECT_EQ(eval("randomRange(1, 0/0)"), nullptr) << "NaN bounds give no value";
    EXPECT_EQ(eval("chooseRandomly()"), nullptr);
    EXPECT_EQ(eval("toUpper()"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Function_toUpper: requires one argument"));
    // The next check compares the complete list of info lines, so it starts from an empty capture.
    log.clear();
    eval("printf(1, \"a\")");
    EXPECT_EQ(log.texts(host::LogLevel::Info), (std::vector<std::string>{"[SVM]: 1", "[SVM]: a"}));
    // Nothing is asserted about the empty call here; the threaded printf case further down shows
    // that it adds no line.
    eval("printf()");
}

// Computing in double and rounding to float at the end gives the expected constants to the last
// bit. Switching a built-in to the float overload of its function would break this test, though
// NumbersAndTexts would still pass.
TEST_F(Builtins, AngleFunctionsRoundOnceFromDoublePrecision) {
    // Arguments where the single-precision library functions land one unit off.
    struct Case {
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {"sin(0.095)", 0.0948571637f}, {"cos(0.821)", 0.681489706f},  {"asin(0.025)", 0.0250026044f},
        {"acos(0.019)", 1.55179513f},  {"atan(0.171)", 0.169361919f}, {"atan2(0.001, 1.7)", 0.000588235212f},
        {"atan2(0, 1)", 0.0f},         {"atan2(1, 0)", 1.57079637f},
    };
    // Exact comparison on purpose: near 0.0949 neighbouring floats lie about 7.5e-9 apart, far
    // below the 1e-5 tolerance used in the other table.
    for (const Case& c : cases) EXPECT_EQ(eval(c.text)->valueFloat, c.expected) << c.text;
}

// Case mapping has to work on whole UTF-8 characters beyond ASCII, where upper and lower case
// differ in the second byte of a pair.
TEST_F(Builtins, TextsCoverEveryLetter) {
    // Written as bytes, so the test does not depend on the encoding the compiler assumes for the
    // source.
    const std::string e = "\xC3\xA9", E = "\xC3\x89";          // é, É
    const std::string alpha = "\xCE\xB1", ALPHA = "\xCE\x91";  // α, Α
    const std::string A_grave = "\xC3\x80", a_grave = "\xC3\xA0";
    // The byte 0xFF occurs nowhere in valid UTF-8. Joining it at run time also keeps the letter b
    // that follows from being read as another hex digit of the escape.
    const std::string notUtf8 = "\xFF";
    struct Case {
        std::string text;
        std::string expected;
    };
    // Results are compared as text, so yes and no appear as "1" and "0". The accented pair matches
    // only when case is ignored. An empty search text counts as contained, and a search text
    // longer than the subject does not match.
    const Case cases[] = {
        {"toUpper(\"caf" + e + " " + alpha + "\")", "CAF" + E + " " + ALPHA},
        {"toLower(\"" + A_grave + "B\")", a_grave + "b"},
        {"toUpper(\"a" + notUtf8 + "b\")", "A" + notUtf8 + "B"},  // a byte that is no UTF-8 stays
        {"toLower(12.5)", "12.5"},
        {"containsIgnoreCase(\"CAF" + E + "\", \"f" + e + "\")", "1"},
        {"strContains(\"CAF" + E + "\", \"F" + e + "\")", "0"},
        {"strContainsIgnoreCase(\"Hello\", \"\")", "1"},
        {"strContainsIgnoreCase(\"he\", \"hello\")", "0"},
    };
    for (const Case& c : cases) EXPECT_EQ(eval(c.text)->getStringValue(), c.expected) << c.text;
}

// Follows one array through the editing functions, then checks that refused calls report exactly
// one error and leave it alone.
TEST_F(Builtins, Arrays) {
    host::LogCapture log;
    // The array grows from 10, 20, 30 to 10, 5, 30 by the set, then 10, 5, 30, 40 and 0, 10, 5,
    // 30, 40. The insert at index 5 equals the size at that moment, which is allowed and appends
    // 50. That makes 6 entries, with 5 at index 2 and 50 at index 5.
    eval("a = makeArray(10, 20, 30)");
    EXPECT_EQ(eval("getArrayElement(a, 1)")->valueFloat, 20);
    eval("setArrayElement(a, 1, 5)");
    eval("addToArrayEnd(a, 40)");
    eval("addToArrayFront(a, 0)");
    eval("insertToArray(a, 5, 50)");
    EXPECT_EQ(ctx.getVariable("a")->getArraySize(), 6);
    EXPECT_EQ(eval("getArrayElement(a, 2)")->valueFloat, 5);
    EXPECT_EQ(eval("getArrayElement(a, 5)")->valueFloat, 50);
    // Compares the value pointers, not the contents: the shuffle works in place. From here on the
    // order of the entries is unknown, so later checks use only the size.
    EXPECT_EQ(eval("shuffleArray(a)"), ctx.getVariable("a")) << "the same array value comes back";
    // With a single argument the choice can only fall on that argument; the array is not opened up
    // to pick one of its elements.
    EXPECT_EQ(eval("chooseRandomly(a)"), ctx.getVariable("a")) << "an argument itself, not a copy";
    struct Case {
        const char* line;
        const char* error;
    };
    // Index 6 is refused for setting because the last entry is 5, but inserting there would
    // append, so the insert case needs 7 to fail. An unset variable gets the same message as a
    // number from setArrayElement.
    const Case refused[] = {
        {"setArrayElement(3, 0, 1)", "Function_setArrayElement: first argument should be an array"},
        {"setArrayElement(missing, 0, 1)", "Function_setArrayElement: first argument should be an array"},
        {"addToArrayEnd(3, 1)", "Function_addToArrayEnd: first argument should be an array"},
        {"addToArrayFront(\"a\", 1)", "Function_addToArrayFront: first argument should be an array"},
        {"insertToArray(makeVec3(1, 2, 3), 0, 1)",
         "Function_insertToArray: first argument should be an array"},
        {"randomizeArrayOrder(missing)", "Function_radomizeArrayOrder - first argument is NULL"},
        {"setArrayElement(a, 6, 1)", "setArrayElement: SVM array index out of range (6) while size is 6"},
        {"insertToArray(a, 7, 1)", "insertToArray: SVM array index out of range (7) while size is 6"},
        {"insertToArray(a, -1, 1)", "insertToArray: SVM array index out of range (-1) while size is 6"},
    };
    for (const Case& c : refused) {
        // A capture of its own for each case, so the comparison with a one-element list also fails
        // on an extra error.
        host::LogCapture one;
        eval(c.line);
        EXPECT_EQ(one.texts(host::LogLevel::Error), std::vector<std::string>{c.error}) << c.line;
        EXPECT_EQ(ctx.getVariable("a")->getArraySize(), 6) << c.line << ": nothing changes";
    }
    // An empty array has no valid index, not even 0; reading from it gives null and an error.
    EXPECT_EQ(eval("getArrayElement(makeArray(), 0)"), nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Error,
                             "getArrayElement: SVM array index out of range (0) while size is 0"));
    // Unlike setArrayElement, getArrayElement has separate messages for a null first argument and
    // for one that is not an array.
    eval("getArrayElement(missing, 0)");
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "Function_getArrayElement: first argument is NULL"));
    eval("getArrayElement(3, 0)");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error, "Function_getArrayElement: first argument should be an array"));
    // A missing argument and one of the wrong type have different messages; the null case is in
    // the table above.
    eval("randomizeArrayOrder()");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error, "Function_radomizeArrayOrder - first argument is required"));
    eval("randomizeArrayOrder(3)");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Error, "Function_radomizeArrayOrder - first argument is not an array"));
}

// Outside a thread object the waits are recorded in ctx, so the pending amounts can be read
// directly.
TEST_F(Builtins, WaitsSetTheThreadAndNeedOne) {
    // Durations add up in seconds: 250 ms and 1 s make 1.25.
    eval("delay_ms(250)");
    eval("delay_s(1)");
    EXPECT_NEAR(ctx.curDelaySeconds, 1.25f, 1e-6);
    eval("delay_s(-5)");
    eval("delay_s(0/0)");
    EXPECT_NEAR(ctx.curDelaySeconds, 1.25f, 1e-6) << "non-positive and NaN durations add nothing";
    eval("delay_frames(3)");
    eval("delay_frames(2)");
    EXPECT_EQ(ctx.curDelayFrames, 2) << "a frame count replaces the pending one";
    eval("delay_frames(-1)");
    EXPECT_EQ(ctx.curDelayFrames, 0) << "zero or less clears it";
    eval("waitForGameReady()");
    EXPECT_EQ(ctx.waitingFor, SVM::EventForThreadToWait::WaitForGameReady);

    host::LogCapture log;
    // Initialisers of static variables are evaluated while the text is parsed, when no thread
    // exists that could wait. The delay then only produces warnings, and parsing still returns a
    // file.
    SVM::ScriptParser parser;
    auto file = parser.parseText(
        "static_var g_a = delay_frames(3);\nstatic_var g_b = makeArray(2020, 10, 30);\n", "p");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Compile time function call to delay_frames"));
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "delay_frames requires a running script thread"));
    // The initialiser after the refused one still ran, so one bad call does not stop the rest.
    EXPECT_EQ(file->staticVars.findVariable("g_b")->value->getArraySize(), 3);
}

// Drives a thread by hand against injected input, to show that it stays blocked over updates and
// resumes in the frame of the key press.
TEST_F(Builtins, KeyWaitsEndWhenTheKeyGoesDown) {
    // Input state is global, so it is cleared before the test and again at its end; a key left
    // down would end the first wait early.
    host::Input::reset();
    SVM::ScriptParser parser;
    // g_a records progress: the hold query stores 1 while the key is down, and the last line adds
    // 1 only if the wait on an unknown key falls through. The key is spelled in two cases, and
    // both have to find it.
    auto file = parser.parseText(
        "static_var g_a = 0;\nvoid k(){\nwaitForKeyDownEvent(\"SPACE\");\ng_a = getKeyHold(\"space\");\n"
        "waitForKeyDownEvent(\"NoSuchKey\");\ng_a += 1;\n}\n",
        "keys");
    ASSERT_NE(file, nullptr);
    SVM::ScriptThread t;
    t.addFunctionCall(file->findFunction("k"), nullptr);
    // Two updates without the key: had the wait ended early, the final increment would have
    // changed g_a from 0.
    t.updateThread(0.1f);
    t.updateThread(0.1f);
    EXPECT_TRUE(file->assertStaticVariable("g_a", 0.0f));
    host::LogCapture log;
    // The order matters: the key is injected, the frame begins, and only then does the thread
    // update and look for the press.
    host::Input::injectKey(host::KeyCode::Space, true);
    host::Input::beginFrame();
    t.updateThread(0.1f);
    // 1 from the hold query plus 1 from the last line, all within a single update.
    EXPECT_TRUE(file->assertStaticVariable("g_a", 2.0f)) << "held, then an unknown key does not wait";
    EXPECT_TRUE(log.contains(host::LogLevel::Warning,
                             "Function_waitForKeyDownEvent: unknown key NoSuchKey, not waiting"));
    EXPECT_TRUE(t.isFinished());
    host::Input::reset();
}

// Reading and writing share one position, so the test has to seek back before it can read what it
// wrote.
TEST_F(Builtins, BinaryStreams) {
    host::LogCapture log;
    eval("s = createBinaryStream()");
    eval("writeInt(s, 1)");
    EXPECT_EQ(eval("getSize(s)")->valueFloat, 4);
    eval("seek(s, 0)");
    EXPECT_EQ(eval("readInt(s)")->valueFloat, 1);
    // readInt has left the position at 4, so these writes append after the integer.
    eval("writeByte(s, 200)");
    eval("writeByte(s, 300)");
    eval("writeStr(s, 12.5)");
    eval("seek(s, 4)");
    // Bytes come back unsigned, so 200 does not turn negative.
    EXPECT_EQ(eval("readByte(s)")->valueFloat, 200);
    EXPECT_EQ(eval("readByte(s)")->valueFloat, 44) << "the low 8 bits of 300";
    EXPECT_EQ(eval("readStr(s)")->getStringValue(), "12.5");
    // 4 bytes for the integer, 1 for each of the two bytes and 5 for the string, which takes one
    // more than its 4 characters.
    EXPECT_EQ(eval("getPosition(s)")->valueFloat, 11);
    EXPECT_EQ(eval("readByte(s)")->valueFloat, 0) << "past the end reads 0";
    EXPECT_EQ(eval("getSize(makeArray(1, 2, 3))")->valueFloat, 3);
    log.clear();
    // A value that is neither a stream nor an array gives null silently, unlike the wrong argument
    // counts below.
    EXPECT_EQ(eval("getSize(5)"), nullptr);
    EXPECT_TRUE(log.lines().empty());
    eval("writeInt(s)");
    EXPECT_TRUE(
        log.contains(host::LogLevel::Warning, "Function_writeInt: requires two arguments (stream and va)"));
    // A surplus argument is refused just like a missing one.
    eval("readStr(s, 1)");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Function_readStr: requires argument (stream)"));
    eval("getPosition()");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning,
                             "Function_getPosition: requires one argument (stream or transform)"));
}

// Names are compared with what the host reports instead of literals, so the test holds on any
// platform.
TEST_F(Builtins, HostFacts) {
    EXPECT_EQ(eval("isReleaseBuild()")->valueFloat, 1);
    EXPECT_EQ(eval("isDebugBuild()")->valueFloat, 0);
    EXPECT_EQ(eval("getBuildNumber()")->getStringValue(), "1");
    EXPECT_EQ(eval("getProductName()")->getStringValue(), host::App::productName());
    EXPECT_EQ(eval("getPlatform()")->getStringValue(), host::App::platformName());
    host::LogCapture log;
    eval("centerPrint()");
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "Center print requires argument"));
    // Only raises a request that the host can query, which is why the test goes on running. The
    // request is global and has to be cleared for later tests.
    eval("closeApplication()");
    EXPECT_TRUE(host::App::quitRequested());
    host::App::clearQuitRequest();
}

namespace {

// For built-ins that need a running thread, a calling file or self. The manager, the script texts
// and the stepping come from the base fixture.
struct ThreadBuiltins : scripttest::ScriptWorld {
    // Runs `body` as the function t of its own file (beside the helpers below) for `steps` updates.
    // Returns the lines logged at `level` meanwhile, in order.
    std::vector<std::string> run(const std::string& body, host::LogLevel level, int steps = 1) {
        // A new name for every run keeps each body apart from the files registered by earlier
        // runs.
        const std::string file = "t" + std::to_string(++files) + ".txt";
        scripts.texts[file] =
            "void child(var a, var b){\nprintf(a + b, self.name);\n}\n"
            "void alone(){\nprintf(self);\n}\n"
            "void t(){\n" +
            body + "\n}\n";
        // Opened before the start, so lines logged while the file is loaded count too.
        host::LogCapture log;
        manager->runScriptFileOn(nullptr, file + "::t");
        step(steps);
        std::vector<std::string> lines = log.texts(level);
        // Only info lines are filtered, by their prefix. Other levels are returned whole, so an
        // unexpected warning or error makes the comparison fail.
        if (level == host::LogLevel::Info)  // the printed lines, without the thread's own trace
            std::erase_if(lines, [](const std::string& l) { return l.rfind("[SVM]: ", 0) != 0; });
        return lines;
    }
    int files = 0;
};

}  // namespace

TEST_F(ThreadBuiltins, ThreadsAndDiagnostics) {
    world.createObject("Crate");
    // Registered with the manager so that a failed search for its function proves the limit to the
    // calling file, not that the function is unknown.
    scripts.texts["other.txt"] = "void elsewhere(){\n}\n";
    manager->registerFile("other.txt");
    struct Case {
        const char* name;
        const char* body;
        host::LogLevel level;
        std::vector<std::string> expected;  // in order among the lines of that level
    };
    using L = host::LogLevel;
    // A handle after the function name becomes self and is not passed on as an argument: with
    // $Crate, 1, 2 the child gets a = 1 and b = 2 and prints 3. Without a handle self prints as
    // empty text. The child's lines are expected after a single step, so a started thread runs
    // within the update that started it.
    const Case cases[] = {
        {"self and arguments",
         "startThread(\"child\", $Crate, 1, 2);",
         L::Info,
         {"[SVM]: 3", "[SVM]: Crate"}},
        {"no self", "startThread(\"alone\");", L::Info, {"[SVM]: "}},
        {"only the calling file", "startThread(\"elsewhere\");", L::Error, {"Failed to find elsewhere"}},
        {"a handle as the name",
         "startThread($Crate);",
         L::Warning,
         {"Function_startThread: first argument should be function name, you have passed SVMObject"}},
        {"printf, one line each", "printf(1, \"a\");\nprintf();", L::Info, {"[SVM]: 1", "[SVM]: a"}},
        {"breakpoint names the function", "breakpoint();", L::Warning, {"Breakpoint in t"}},
        {"centerPrint with an empty list", "centerPrintf();", L::Warning, {"Center print requires argument"}},
        {"printing shows nothing",
         "centerPrint(\"x\", 2);\ncenterPrintRed(\"x\");\naddNotification(\"x\");",
         L::Warning,
         {}},
        {"key waits on unknown keys",
         "waitForKeyDownEvent(\"NoSuchKey\");\nprintf(getKeyHold(\"NoSuchKey\"));",
         L::Warning,
         {"Function_waitForKeyDownEvent: unknown key NoSuchKey, not waiting",
          "Function_getKeyHold: unknown key NoSuchKey"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.body, c.level), c.expected) << c.name;
    }
    // The same body as the warning case, read at error level: the call warns about the type but
    // still tries the lookup, and so logs at both levels.
    EXPECT_EQ(run("startThread($Crate);", L::Error),
              std::vector<std::string>{"Failed to find [Object=Crate]"})
        << "the handle's text form is looked up";
}

TEST_F(ThreadBuiltins, FrameDelaysAndObjectWaits) {
    host::SceneObject* door = world.createObject("Door");
    // The two aim functions add different amounts to one variable, so the sum tells which went on:
    // 10 for the object, 1 for the component, 11 for both.
    scripts.texts["w.txt"] =
        "static_var g_one = 0;\nstatic_var g_two = 0;\nstatic_var g_aim = 0;\n"
        "void one(){\ndelay_frames(1);\ng_one = 1;\n}\n"
        "void two(){\ndelay_frames(2);\ng_two = 1;\n}\n"
        "void aim(){\nwaitForAimDone(getComponent($Door, \"MeshRenderer\"));\ng_aim += 1;\n}\n"
        "void aimDoor(){\nwaitForAimDone($Door);\ng_aim += 10;\n}\n";
    for (const char* f : {"one", "two", "aim", "aimDoor"})
        manager->runScriptFileOn(nullptr, std::string("w.txt::") + f);
    // The first step only brings the threads to their waits; the delays count from here.
    step();
    EXPECT_EQ(staticOf("w.txt", "g_one"), 0);
    step();
    EXPECT_EQ(staticOf("w.txt", "g_one"), 1) << "one frame: the next update";
    EXPECT_EQ(staticOf("w.txt", "g_two"), 0);
    step();
    EXPECT_EQ(staticOf("w.txt", "g_two"), 1) << "two frames: one update skipped";
    // Sent once the threads are already waiting; aimDoor then goes on in the next step.
    manager->broadcastScriptEvent_ifThisGameObjectIsScriptObject(SVM::EventForThreadToWait::WaitForAimDone,
                                                                 door);
    step();
    EXPECT_EQ(staticOf("w.txt", "g_aim"), 10) << "a component handle holds no script object to wait on";
}

// Functions of the calling file are looked up before the built-ins, and the override stays local
// to that file.
TEST_F(ThreadBuiltins, AScriptFunctionOfTheCallingFileComesBeforeTheBuiltIn) {
    scripts.texts["own.txt"] =
        "static_var g_hit = 0;\nvoid printf(var x){\ng_hit = x;\n}\nvoid t(){\nprintf(5);\n}\n";
    scripts.texts["other.txt"] = "void t(){\nprintf(6);\n}\n";
    host::LogCapture log;
    manager->runScriptFileOn(nullptr, "own.txt::t");
    manager->runScriptFileOn(nullptr, "other.txt::t");
    step();
    // The script's own printf stores its argument and prints nothing, so the value in g_hit and
    // the absent log line together show which one ran.
    EXPECT_EQ(staticOf("own.txt", "g_hit"), 5);
    EXPECT_FALSE(log.contains(host::LogLevel::Info, "[SVM]: 5"));
    EXPECT_TRUE(log.contains(host::LogLevel::Info, "[SVM]: 6")) << "another file's function is not reached";
}
