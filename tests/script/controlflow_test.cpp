/*
 * Runs small scripts and checks the values their static variables end with, to pin down how loops,
 * jumps, conditions, calls and returns behave. One table of scripts is run twice: straight on a
 * thread that the test steps by hand, and through the script manager as the world steps. The other
 * tests pin the limits and oddities of the machine: calls inside expressions, the call depth, the
 * blocks run in one step, frame delays and what threads share. Results are read from the parsed
 * file, which holds the statics, so it has to be kept until the checks are done.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "ScriptFixture.h"
#include "TestBuiltins.h"
#include "host/core/Log.h"
#include "script/ScriptParser.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"

namespace {

struct Expect {
    const char* name;
    float value;
};

// One self-check: the script must define MyTest, which is started without arguments, and statics
// lists the variables to compare after the run. Variables left out of the list go unchecked, as
// g_a does in "break inside an if".
struct FlowCase {
    const char* name;
    std::string script;
    std::vector<Expect> statics;
};

const std::string G = "static_var g_a = 0;\nstatic_var g_b = 0;\n";
// Start values other than zero, so that a statement wrongly skipped or run shows against a known
// number: "goto inside a loop" must turn 1234 into 1235 and leave 5678 alone.
const std::string G12 = "static_var g_a = 1234;\nstatic_var g_b = 5678;\n";

// The expected values are chosen so that a wrong path gives another sum. In "for with continue"
// five turns add 4 each and the end adds 400, which makes 420; falling through the continue would
// add 40 a turn. In "break inside an if" five whole turns add 11 each and the sixth adds 1 before
// it breaks, which makes 56. A new case must finish within ten steps, as both tests over this
// table allow no more.
std::vector<FlowCase> flowCases() {
    return {
        {"for with continue",
         G + "void MyTest(){\nfor(g_a = 0; g_a < 5; g_a += 1){\ng_b += 4;\ncontinue;\n"
             "g_b += 40;\n}\ng_b += 400;\n}\n",
         {{"g_a", 5}, {"g_b", 420}}},
        {"for with continue between loops",
         G + "void MyTest(){\nfor(g_a = 0; g_a < 5; g_a += 1){\ng_b += 4;\nwhile(0){\ng_b += "
             "1000;\n}\ncontinue;\n"
             "while(1){\ng_b += 40;\n}\n}\ng_b += 400;\n}\n",
         {{"g_a", 5}, {"g_b", 420}}},
        {"for with break",
         G + "void MyTest(){\nfor(g_a = 0; g_a < 5; g_a += 1){\ng_b += 4;\nbreak;\n"
             "g_b += 40;\n}\ng_b += 400;\n}\n",
         {{"g_a", 0}, {"g_b", 404}}},
        {"goto inside a loop",
         G12 + "void MyTest(){\nwhile(1){\ngoto skipper;\ng_b += 1;\ng_b += 2;\nskipper:\n"
               "g_a += 1;\nbreak;\n}\n}\n",
         {{"g_a", 1235}, {"g_b", 5678}}},
        {"goto out of a loop",
         G12 + "void MyTest(){\nwhile(1){\ngoto outside;\ng_a += 1;\n}\noutside:\n}\n",
         {{"g_a", 1234}, {"g_b", 5678}}},
        {"break first",
         G12 + "void MyTest(){\nwhile(1){\nbreak;\ng_a += 1;\n}\n}\n",
         {{"g_a", 1234}, {"g_b", 5678}}},
        {"break inside an if",
         G + "void MyTest(){\nwhile(1){\ng_b += 1;\nif(g_a == 5){\nbreak;\nwhile(1){\n}\n"
             "g_b += 1000;\n}\ng_b += 10;\ng_a += 1;\n}\n}\n",
         {{"g_b", 56}}},
        {"for by a static step with break",
         G + "static_var g_step = 1;\nvoid MyTest(){\nfor(g_a = 0; g_a < 5; g_a += g_step){\ng_b += 2;\n"
             "if(g_a == 3){\nbreak;\n}\n}\n}\n",
         {{"g_a", 3}, {"g_b", 8}}},
        {"for by a static step",
         G + "static_var g_step = 1;\nvoid MyTest(){\nfor(g_a = 0; g_a < 5; g_a += g_step){\ng_b += "
             "2;\n}\n}\n",
         {{"g_a", 5}, {"g_b", 10}}},
        {"while with &&",
         G + "void MyTest(){\nwhile(g_a < 16 && g_b != 2){\ng_a += 2;\ng_b += 1;\n}\n}\n",
         {{"g_a", 4}, {"g_b", 2}}},
        {"while",
         G + "void MyTest(){\nwhile(g_a < 8){\ng_a += 2;\ng_b += 1;\n}\n}\n",
         {{"g_a", 8}, {"g_b", 4}}},
        {"|| and && conditions",
         G + "static_var g_c = 0;\nstatic_var g_d = 0;\nvoid MyTest(){\nx = 5;\ny = 15;\n"
             "if(x < 1 || y > 225){\ng_a = 1;\n}\nelse{\ng_a = 666655;\n}\n"
             "if(x == 4 || y != 16){\ng_b = 222255;\n}\nelse{\ng_b = 1;\n}\n"
             "if(x < 16 && y > 25){\ng_c = 1;\n}\nelse{\ng_c = 6666;\n}\n"
             "if(x == 5 && y != 16){\ng_d = 2222;\n}\nelse{\ng_d = 1;\n}\n}\n",
         {{"g_a", 666655}, {"g_b", 222255}, {"g_c", 6666}, {"g_d", 2222}}},
        {"if chains",
         "static_var g_a = 1;\nstatic_var g_b = 2;\nvoid MyTest(){\n"
         "if(0){\ng_a = 10;\n}\nelse if(0){\ng_a = 20;\n}\nelse if(0){\ng_a = 30;\n}\nelse if(0){\ng_a = "
         "40;\n}\n"
         "else if(1){\ng_a += 1004;\nif(0){\ng_a = 50;\n}\nelse if(0){\ng_a = 60;\n}\nelse{\ng_a += 20000;\n"
         "breakpoint();\n}\n}\nelse if(1){\ng_a = 70;\n}\n"
         "if(0){\ng_b = 1;\n}\nelse if(1){\ng_b += 9990;\n}\nelse if(1){\ng_b = 80;\n}\nelse{\ng_b = 3;\n}\n"
         "if(0){\ng_b = 90;\n}\nelse if(1){\ng_b += 20000;\n}\n}\n",
         {{"g_a", 21005}, {"g_b", 29992}}},
        {"chain of zeros",
         "static_var g_a = 1;\nvoid MyTest(){\nif(0){\ng_a = 2;\n}\nelse if(0){\ng_a = 3;\n}\n"
         "else if(0){\ng_a = 4;\n}\n}\n",
         {{"g_a", 1}}},
        {"if and else",
         G + "static_var g_c = 0;\nvoid MyTest(){\nif(0){\ng_a = 1;\n}\nelse{\ng_a = 5;\n}\n"
             "if(1){\ng_b = 3;\n}\nelse{\ng_b = 4;\n}\n"
             "if(0){\n}\nelse{\nif(1){\ng_c = 7;\n}\nelse{\ng_c = 8;\n}\n}\n}\n",
         {{"g_a", 5}, {"g_b", 3}, {"g_c", 7}}},
        {"loop calling a function",
         G + "void AddToVar(){\ng_b += 1;\n}\nvoid MyTest(){\n"
             "for(g_a = 5; g_a < 10; g_a += 1){\nAddToVar();\n}\n}\n",
         {{"g_b", 5}}},
        {"loop calling with a parameter",
         G + "void AddToVar(var a){\ng_b += a;\n}\nvoid MyTest(){\n"
             "for(g_a = 0; g_a < 10; g_a += 1){\nAddToVar(g_a);\n}\n}\n",
         {{"g_b", 45}}},
        {"loop calling with two parameters",
         G + "void AddToVar(var x, var a){\ng_b += x + a;\n}\nvoid MyTest(){\n"
             "for(g_a = 0; g_a < 10; g_a += 1){\nAddToVar(1, g_a);\n}\n}\n",
         {{"g_b", 55}}},
        {"loop calling from 345",
         "static_var g_a = 0;\nstatic_var g_b = 345;\nvoid AddToVar(var x, var a){\n"
         "g_b += x + a;\n}\nvoid MyTest(){\nfor(g_a = 0; g_a < 10; g_a += 1){\n"
         "AddToVar(1, g_a);\n}\n}\n",
         {{"g_b", 400}}},
        {"loop doing nothing",
         G + "void MyTest(){\nfor(g_a = 0; g_a < 10; g_a += 1){\nprintf(\"Do nothing\");\n}\n}\n",
         {{"g_b", 0}}},
        {"parameters",
         G + "void AddToA(var a){\ng_a += a;\n}\nvoid AddToB(var b){\ng_b += b;\n}\nvoid MyTest(){\n"
             "AddToA(20);\nAddToB(10);\nAddToA(6);\nAddToB(5);\nAddToA(300);\nAddToB(400);\n}\n",
         {{"g_a", 326}, {"g_b", 415}}},
        {"greatest common divisor",
         "static_var g_a;\nstatic_var g_b;\nvoid GetGCD(var a, var b){\nwhile(a != b)\n{\nif(a > b)\n{\na -= "
         "b;\n}\n"
         "else\n{\nb -= a;\n}\n}\nreturn a;\n}\nvoid MyTest(){\ng_a = GetGCD(81,153);\ng_b = "
         "GetGCD(534,21);\n}\n",
         {{"g_a", 9}, {"g_b", 3}}},
        {"factorial",
         G + "void GetFactorial(var a){\nif( a <= 1){\nreturn 1;\n}\nelse{\nx = GetFactorial(a-1);\n"
             "return a*x;\n}\n}\nvoid MyTest(){\ng_a = GetFactorial(7);\n}\n",
         {{"g_a", 5040}}},
        {"sums",
         G + "static_var g_c = 0;\nvoid GetSum(var a, var b){\nreturn a+b;\n}\nvoid GetDif(var a, var b){\n"
             "return a-b;\n}\nvoid MyTest(){\ng_a = GetSum(97,3);\ng_b = GetDif(1488,12);\ng_c = "
             "GetSum(1488,12);\n}\n",
         {{"g_a", 100}, {"g_b", 1476}, {"g_c", 1500}}},
        {"returns without parameters",
         G + "void Five(){\nreturn 5;\n}\nvoid Four(){\nreturn 2+2;\n}\nvoid MyTest(){\n"
             "g_a = Five();\ng_b = Four();\n}\n",
         {{"g_a", 5}, {"g_b", 4}}},
    };
}

// Runs scripts without the manager: the fixture parses the text, puts MyTest on a thread of its
// own and steps that thread directly, with TestBuiltins answering the built-in calls.
class ControlFlow : public ::testing::Test {
protected:
    void SetUp() override { SVM::setTraceEnabled(false); }
    void TearDown() override { SVM::setTraceEnabled(true); }

    // Parsed as "myTest"; MyTest runs on a new thread stepped ten times at 0.1 s.
    std::shared_ptr<SVM::ScriptFile> run(const std::string& script, int steps = 10) {
        // Gives null when the text doesn't parse or has no MyTest, so callers assert on the file
        // before they touch it or the thread.
        SVM::ScriptParser parser;
        auto file = parser.parseText(script, "myTest");
        if (!file) return nullptr;
        SVM::ScriptFunction* f = file->findFunction("MyTest");
        if (!f) return nullptr;
        // Replaces the thread of an earlier run, so a test may call run several times but can
        // inspect just the latest thread.
        thread = std::make_unique<SVM::ScriptThread>();
        thread->addFunctionCall(f, nullptr);
        // Steps on even if the thread has already finished. A test that passes 1 can look at the
        // script half-way and then step the thread itself.
        for (int i = 0; i < steps; ++i) thread->updateThread(0.1f);
        return file;
    }

    // Declared before the thread, so the table is still installed when the thread is destroyed.
    scripttest::TestBuiltins builtins;
    std::unique_ptr<SVM::ScriptThread> thread;
};

}  // namespace

TEST_F(ControlFlow, SelfCheckScripts) {
    // Captures over the whole table, so an error logged by one case fails the count after the
    // loop.
    host::LogCapture log;
    for (const FlowCase& c : flowCases()) {
        auto file = run(c.script);
        ASSERT_NE(file, nullptr) << c.name;
        // The values alone aren't enough: "break first" expects its start values, which a thread
        // stuck in the loop would show as well.
        EXPECT_TRUE(thread->isFinished()) << c.name;
        for (const Expect& e : c.statics)
            EXPECT_TRUE(file->assertStaticVariable(e.name, e.value)) << c.name << " " << e.name;
    }
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
}

// Pins that a call gives its value when it is the whole right side of a plain assignment, and not
// as part of a larger expression, a += or a condition. This is why the factorial script stores the
// inner call in x before it multiplies.
TEST_F(ControlFlow, CallsInsideExpressionsGiveNoValue) {
    auto file = run(G +
                    "static_var g_c = 0;\nstatic_var g_d = 0;\nvoid Five(){\nreturn 5;\n}\nvoid MyTest(){\n"
                    "g_a = Five() + 1;\ng_b += Five();\nif(Five()){\ng_c = 1;\n}\ng_d = Five();\n}\n");
    ASSERT_NE(file, nullptr);
    // The call counts as 0 here, so 0 + 1 leaves 1 rather than 6.
    EXPECT_TRUE(file->assertStaticVariable("g_a", 1.0f)) << "the call's value is lost";
    EXPECT_TRUE(file->assertStaticVariable("g_b", 0.0f));
    EXPECT_TRUE(file->assertStaticVariable("g_c", 0.0f)) << "if(f()) takes false";
    EXPECT_TRUE(file->assertStaticVariable("g_d", 5.0f));
}

TEST_F(ControlFlow, ReturnOfACallReturnsOnce) {
    host::LogCapture log;
    auto file = run(G +
                    "void Count(){\ng_b += 1;\nreturn 5;\n}\nvoid Outer(){\nreturn Count();\ng_b += 100;\n}\n"
                    "void MyTest(){\ng_a = Outer();\n}\n");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(thread->isFinished());
    EXPECT_TRUE(file->assertStaticVariable("g_a", 5.0f)) << "the caller returns the callee's value";
    // Count adds 1, so 2 would mean that the return made its call again, and 101 that the line
    // after the return was run.
    EXPECT_TRUE(file->assertStaticVariable("g_b", 1.0f)) << "the return is not run again";
}

TEST_F(ControlFlow, RunawayRecursionEndsTheThread) {
    host::LogCapture log;
    // The default ten steps are too few: over 500 levels of two statements each come to more
    // blocks than ten steps of 101 can run.
    auto file = run(G + "void Down(){\ng_a += 1;\nDown();\n}\nvoid MyTest(){\nDown();\n}\n", 2000);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(thread->isFinished());
    EXPECT_TRUE(log.contains(host::LogLevel::Error, "call depth exceeded in Down"));
    // Each Down adds 1 before it calls the next, so 511 of them ran; with MyTest at the bottom
    // that is 512 nested calls when the limit stops the thread.
    EXPECT_TRUE(file->assertStaticVariable("g_a", 511.0f));
}

TEST_F(ControlFlow, AnUnlinkedFalseConditionEndsTheFrame) {
    host::LogCapture log;
    // The if is followed by the function's closing brace, so there is no block to skip past when
    // the condition is false. The thread ends with an error, and what ran before it stays done.
    auto file = run(G + "void MyTest(){\ng_a = 1;\nif(0)\n}\n");
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(thread->isFinished());
    EXPECT_TRUE(file->assertStaticVariable("g_a", 1.0f));
    EXPECT_TRUE(log.containsPart(host::LogLevel::Error, "no body for"));
}

TEST_F(ControlFlow, BlockBudgetAndFrameDelays) {
    // A single step of an endless loop, so the count shows how many blocks one step may run before
    // it has to stop.
    auto file = run(G + "void MyTest(){\nwhile(1){\ng_a += 1;\n}\n}\n", 1);
    ASSERT_NE(file, nullptr);
    // 101 blocks: the header and "{", then the loop's header, "{", statement and "}" in turn.
    EXPECT_TRUE(file->assertStaticVariable("g_a", 25.0f));
    thread->updateThread(0.1f);
    // The first step stopped after the statement of turn 25. The second begins with the "}" still
    // due and has 100 blocks left, which is 25 turns of four: 25 + 25 = 50.
    EXPECT_TRUE(file->assertStaticVariable("g_a", 50.0f)) << "the next step goes on where it stopped";

    file = run(G + "void MyTest(){\ng_a = 1;\ndelay_frames(3);\ng_a = 2;\n}\n", 1);
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->assertStaticVariable("g_a", 1.0f));
    // The run above was the first update and set the delay. These two still find g_a at 1, and the
    // one after them, the third since the call, goes on to set 2.
    thread->updateThread(0.1f);
    thread->updateThread(0.1f);
    EXPECT_TRUE(file->assertStaticVariable("g_a", 1.0f));
    thread->updateThread(0.1f);
    EXPECT_TRUE(file->assertStaticVariable("g_a", 2.0f)) << "delay_frames(3) goes on in the third step";
}

TEST_F(ControlFlow, ThreadsShareStaticsButNotLocals) {
    SVM::ScriptParser parser;
    // The delay at the end keeps both calls unfinished, so their locals can still be read after
    // the update.
    auto file = parser.parseText(G + "void Add(){\nlocal += 1;\ng_a += 1;\ndelay_frames(2);\n}\n", "shared");
    ASSERT_NE(file, nullptr);
    SVM::ScriptThread one, two;
    for (SVM::ScriptThread* t : {&one, &two}) {
        t->addFunctionCall(file->findFunction("Add"), nullptr);
        t->updateThread(0.1f);
    }
    // Both threads add to the one static of the shared file, while each has its own local, which
    // starts from nothing and reaches 1.
    EXPECT_TRUE(file->assertStaticVariable("g_a", 2.0f));
    EXPECT_EQ(one.assertVariableValue("local", 1.0f), SVM::TestResult::Ok);
    EXPECT_EQ(two.assertVariableValue("local", 1.0f), SVM::TestResult::Ok);
}

// The same self-check scripts, each started through the script manager and stepped ten frames.
TEST(ControlFlowThroughTheManager, SelfCheckScripts) {
    // No fixture here, so the test sets up and resets the global state itself. TestBuiltins isn't
    // installed either, so printf and breakpoint go to the table that is already in place.
    SVM::setTraceEnabled(false);
    // Declared before the world, so the texts outlive it.
    scripttest::PackagedScripts scripts;
    SVM::setScriptSources(&scripts);
    host::World world;
    SVM::ScriptManager* manager = SVM::ScriptManager::Singleton();
    ASSERT_NE(manager, nullptr);
    host::LogCapture log;
    int n = 0;
    for (const FlowCase& c : flowCases()) {
        // A new file name for each case, since the manager keeps parsed files by name and a reused
        // one could bring back an earlier script and its statics.
        std::string name = "flow" + std::to_string(n++) + ".txt";
        scripts.texts[name] = c.script;
        ASSERT_NE(manager->runScriptFileOn(nullptr, name + "::MyTest"), nullptr) << c.name;
        for (int i = 0; i < 10; ++i) world.step(0.1f);
        // Asks for the same name again to get the file that the thread ran, with its statics as
        // the script left them.
        auto file = manager->registerFile(name);
        for (const Expect& e : c.statics)
            EXPECT_TRUE(file->assertStaticVariable(e.name, e.value)) << c.name << " " << e.name;
    }
    // Checked once for the whole table: the manager has dropped the threads of all the cases, so
    // none was left running.
    EXPECT_TRUE(manager->threads.empty());
    EXPECT_EQ(log.count(host::LogLevel::Error), 0u);
    // Cleared before the local scripts object goes out of scope, or the global pointer would
    // dangle.
    SVM::setScriptSources(nullptr);
    SVM::setTraceEnabled(true);
}
