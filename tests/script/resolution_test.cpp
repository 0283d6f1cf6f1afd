// Linked scripts run as flat code compiled from their resolved trees; the plain tree walk must give
// the very same results. Each script runs both ways, step by step, and every static is compared
// after every step.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "TestBuiltins.h"
#include "host/core/Log.h"
#include "script/FlatCode.h"
#include "script/ResolvedExpr.h"
#include "script/ScriptParser.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"

namespace {

// The file as the parser left it before linking resolved it: every block runs in full.
void unresolve(SVM::ScriptFile& file) {
    // Clears each trace of linking together: the function's linked mark, its flat code, the
    // targets of its parameters and the resolved form of its trees. If one were kept, the walk
    // being compared could still take a shortcut. A block may lack some of its three trees, hence
    // the null test.
    for (auto& fn : file.funcs) {
        fn->linked = false;
        fn->flat.reset();
        fn->parameterTargets.clear();
        for (SVM::ScriptBlock* b : fn->blocks)
            for (SVM::ScriptAST* ast :
                 {b->ast.get(), b->ast_for_startOperand.get(), b->ast_for_postOperation.get()})
                if (ast) ast->resolved.reset();
    }
}

// Gives \"name=value\" in the order of the list, which is the order of declaration in the script.
// The expected lists further down depend on that order.
std::vector<std::string> staticsOf(const SVM::ScriptFile& file) {
    std::vector<std::string> out;
    for (int i = 0; i < file.staticVars.Count(); ++i) {
        const SVM::ASTVariableValue& v = file.staticVars.getByIndex(i);
        out.push_back(std::string(v.name) + "=" + v.getStringValue());
    }
    return out;
}

// What one run leaves for comparison. If the script does not parse, steps stays empty, and the
// tests notice that by its size.
struct Outcome {
    std::vector<std::vector<std::string>> steps;  // the statics after each step
    std::vector<std::string> log;                 // every line, "level: text"
};

// Each run has its own parser, file and thread, so the statics of one way cannot reach the other
// and the two results can be compared directly.
Outcome run(const std::string& script, bool resolved, int steps) {
    Outcome r;
    // Opened before the parse, so messages from parsing are compared as well as those from
    // running.
    host::LogCapture log;
    SVM::ScriptParser parser;
    auto file = parser.parseText(script, "diff");
    if (!file) return r;
    // Has to come before the call is added, so that the thread never sees the linked form.
    if (!resolved) unresolve(*file);
    SVM::ScriptThread thread;
    thread.addFunctionCall(file->findFunction("main"), nullptr);
    // Runs the full number of steps even if the thread ends earlier. Both ways then have equally
    // many entries, and the last one holds the final values.
    for (int i = 0; i < steps; ++i) {
        thread.updateThread(0.1f);
        r.steps.push_back(staticsOf(*file));
    }
    for (const host::LogLine& l : log.lines())
        r.log.push_back(std::string(host::Log::levelName(l.level)) + ": " + l.text);
    return r;
}

// steps is how many updates a script gets; it must be enough to reach the behavior its name
// describes, since later blocks would go unchecked.
struct Case {
    const char* name;
    std::string script;
    int steps;
};

// Built once and shared. Tests below pick single scripts by position (0, 1, 2, 6, 13 and 14) and
// spell out their results, so new cases belong at the end.
const std::vector<Case>& cases() {
    static const std::vector<Case> all = {
        {"a counted loop across steps",
         "static_var g_a = 0;\nstatic_var g_i;\nvoid main(){\nfor(i = 0; i < 1000; i += 1){\ng_a += 1;\n"
         "g_i = i;\n}\n}\n",
         40},
        {"a name after a call reads the called function's frame",
         "static_var g_a = -1;\nstatic_var g_b = -1;\nvoid Five(){\nreturn 5;\n}\nvoid main(){\nx = 7;\n"
         "g_a = x + Five();\ng_b = Five() + x;\n}\n",
         3},
        {"a number shared by two names is not changed through the other",
         "static_var g_x;\nstatic_var g_i;\nvoid main(){\nfor(i = 0; i < 5; i += 1){\nx = i;\n}\ng_x = x;\n"
         "g_i = i;\n}\n",
         2},
        {"truth values are numbers of their own",
         "static_var g_a;\nstatic_var g_b;\nvoid main(){\na = 1 < 2;\nb = 1 < 2;\na += 1;\ng_a = a;\ng_b = "
         "b;\n}\n",
         2},
        {"a text shared by two names keeps its value",
         "static_var g_s;\nstatic_var g_t;\nvoid main(){\ns = \"ab\";\nt = s;\ns += \"c\";\ng_s = s;\ng_t = "
         "t;\n"
         "for(i = 0; i < 30; i += 1){\ns += i;\n}\ng_s = s;\n}\n",
         3},
        {"recursion and returned calls",
         "static_var g_f;\nstatic_var g_g;\nvoid fib(var n){\nif(n < 2){\nreturn n;\n}\na = fib(n - 1);\n"
         "b = fib(n - 2);\nreturn a + b;\n}\nvoid Down(var n){\nif(n <= 0){\nreturn 100;\n}\nreturn Down(n - "
         "1);\n}\n"
         "void main(){\ng_f = fib(12);\ng_g = Down(5);\n}\n",
         40},
        {"a call in an argument takes the value the outer call receives",
         "static_var g_a = -1;\nstatic_var g_x = -1;\nvoid Id(var v){\nreturn v;\n}\nvoid Add(var p, var "
         "q){\n"
         "x = p + q;\ng_x = x;\nreturn x;\n}\nvoid main(){\ng_a = Add(Id(4), 3);\nx = Add(2, 3);\n}\n",
         4},
        {"parameters named like statics write them",
         "static_var n = 0;\nstatic_var g_seen;\nvoid Take(var n, var m){\ng_seen = n + m;\n}\n"
         "void main(){\nTake(10, 5);\nn += 1;\n}\n",
         2},
        {"compound assignments on unset names, texts and numbers",
         "static_var g_a;\nstatic_var g_b;\nstatic_var g_c;\nstatic_var g_d;\nvoid main(){\na += 5;\nb += "
         "\"x\";\n"
         "c -= 4;\nd *= 3;\ng_a = a;\ng_b = b;\ng_c = c;\ng_d = d;\ns = \"10\";\ns -= 4;\ng_d = s;\n}\n",
         2},
        {"a function ending without a return leaves the receiver unchanged",
         "static_var g_a = 3;\nvoid Nothing(){\nx = 1;\n}\nvoid main(){\ng_a = Nothing();\ny = 9;\ny = "
         "Nothing();\n"
         "g_a += y;\n}\n",
         2},
        {"runaway recursion through assignments",
         "static_var g_n = 0;\nvoid Down(var k){\ng_n += 1;\nx = Down(k + 1);\n}\nvoid main(){\nx = "
         "Down(0);\n}\n",
         30},
        {"conditions on texts, vectors and missing names",
         "static_var g_a = 0;\nvoid main(){\ns = \"\";\nif(s){\ng_a = 1;\n}\nt = \"no\";\nif(t){\ng_a += "
         "10;\n}\n"
         "if(missing){\ng_a += 100;\n}\nwhile(t == \"no\"){\nt = \"yes\";\ng_a += 1000;\n}\nv = makeVec3(1, "
         "2, 3);\n"
         "if(v){\ng_a += 5;\n}\nv.x = 9;\ng_a += v.x;\n}\n",
         3},
        {"if chains, breaks and gotos",
         "static_var g_a = 0;\nvoid main(){\nwhile(1){\ng_a += 1;\nif(g_a == 3){\nbreak;\n}\nelse if(g_a == "
         "1){\n"
         "continue;\n}\nelse{\ng_a += 0;\n}\n}\ngoto end;\ng_a = -5;\nend:\ng_a += 100;\n}\n",
         3},
        {"a text doubled past its cap stops the thread, naming the function",
         "static_var g_n = 0;\nvoid Grow(){\ns = \"ab\";\nwhile(1){\ns += s;\ng_n += 1;\n}\n}\n"
         "void main(){\nGrow();\ng_n = -1;\n}\n",
         3},
        {"members of locals and statics, read and written by their paths",
         "static_var g_v;\nstatic_var g_w;\nstatic_var g_sum;\nstatic_var g_len;\nstatic_var g_nx;\n"
         "static_var g_num;\nstatic_var g_after;\nstatic_var g_before;\nstatic_var g_q;\n"
         "void Five(){\nreturn 5;\n}\nvoid main(){\nw.x = 1;\ng_w = w.x;\nv = makeVec3(3, 4, 0);\n"
         "v.y = 8;\nv.z += 2;\ng_sum = v.y + v.z;\ng_len = v.magnitude;\ng_nx = v.normalized.x;\n"
         "v.normalized.x = 7;\ng_v = makeVec3(1, 2, 3);\ng_v.y = v.x;\nn = 4;\ng_num = n.x;\nn.x = 5;\n"
         "g_after = v.x + Five();\ng_before = Five() + v.x;\nv = g_v;\nv.x = 6;\ng_q = v.q;\n}\n",
         3},
        {"assignments used as values, chained and in conditions",
         "static_var g_a;\nstatic_var g_c;\nstatic_var g_e;\nstatic_var g_w = 0;\nvoid main(){\na = (b = 3) + b;\n"
         "c = d = 4;\ne = 1 + (f = 2) * f;\ng_a = a;\ng_c = c + d;\ng_e = e;\nwhile(n = g_w < 3){\ng_w += n;\n}\n}\n",
         2},
        {"built-ins in operands, arguments, conditions and loop headers",
         "static_var g_a;\nstatic_var g_b;\nstatic_var g_c = 0;\nvoid main(){\ng_a = five() + five() * 2;\n"
         "g_b = sin(five() - five()) + five();\nif(five() == 5){\ng_c += 1;\n}\nx = 9;\nwhile(five() < x){\nx -= 1;\n"
         "g_c += 10;\n}\nfor(i = five(); i < 30; i += five()){\ng_c += i;\n}\nfive();\n}\n",
         3},
        {"texts, vectors and missing names under every operator",
         "static_var g_t;\nstatic_var g_u;\nstatic_var g_w;\nstatic_var g_m;\nstatic_var g_n;\nstatic_var g_v;\n"
         "static_var g_e = 0;\nvoid main(){\ns = \"a\";\nt = s + 1;\nif(t == \"a1\"){\ng_e += 1;\n}\n"
         "if(t != \"a1\"){\ng_e += 10;\n}\ng_t = t;\ng_u = \"5\" - 2;\ng_w = 2 - \"5\";\ng_m = missing + 1;\n"
         "g_n = (missing == nothing) + (missing < 1) * 2 + (s && 1) * 4 + (s || missing) * 8;\n"
         "v = makeVec3(1, 2, 3);\ng_v = v * 2 + v;\nz = v - v;\nif(z == 0){\ng_e += 100;\n}\nq = t;\nq += \"b\";\n"
         "g_t = g_t + q;\nd = 5;\nd /= 0;\ng_e += d > 1000;\n}\n",
         2},
        {"a static that names another variable",
         "static_var g_other = 5;\nstatic_var g_ref = g_other;\nstatic_var g_a;\nstatic_var g_b;\nstatic_var g_c = 0;\n"
         "void main(){\ng_a = g_ref + 1;\ny = g_ref;\ng_b = y * 2;\nif(g_ref){\ng_c += 1;\n}\nz = 0;\nz += g_ref;\n"
         "g_c += z;\nw = (g_ref = 3) + 1;\ng_c += w;\n}\n",
         2},
        {"waits and calls in the middle of loops",
         "static_var g_a = 0;\nstatic_var g_b = 0;\nvoid Add(var k){\ng_b += k;\ndelay_frames(1);\n}\nvoid main(){\n"
         "for(i = 0; i < 6; i += 1){\ng_a += 1;\ndelay_frames(2);\nAdd(i);\nx = Add(1);\n}\n}\n",
         30},
        {"compound assignments on statics that hold nothing yet",
         "static_var g_s;\nstatic_var g_t;\nstatic_var g_u;\nstatic_var g_v;\nvoid main(){\ng_s += \"x\";\n"
         "g_t += makeVec3(1, 2, 3);\ng_u -= \"4\";\ng_v *= five();\ng_s += g_t;\n}\n",
         2},
        {"members of paths in operands and compound assignments",
         "static_var g_s;\nstatic_var g_x;\nvoid main(){\nv = makeVec3(1, 2, 3);\ng_s = v.x + v.y * v.z;\nv.x += 4;\n"
         "v.y = v.y + v.x;\ng_x = v.x + v.y;\nw = v;\nw.z -= 10;\ng_s += v.z;\n}\n",
         2},
        {"arguments of every kind go into the parameters, a number's temporary used again after",
         "static_var g_a;\nstatic_var g_b;\nstatic_var g_c;\nvoid Cat(var s, var t){\nreturn s + t;\n}\n"
         "void Same(var p, var p){\nreturn p;\n}\nvoid main(){\ng_a = Cat(\"x\", 1 + 2);\n"
         "g_b = Cat(4 - 1, \"y\");\ng_c = Same(7, \"z\");\nx = Cat(g_a, g_b);\ng_a = x;\n"
         "for(i = 0; i < 3; i += 1){\ng_c = Cat(i * 2, g_c);\n}\n}\n",
         6},
    };
    return all;
}

// The built-ins live as long as the test, so they are there for parsing and running alike. Trace
// output is off meanwhile, because the scripts run many blocks, and each of them twice.
class Resolution : public ::testing::Test {
protected:
    void SetUp() override { SVM::setTraceEnabled(false); }
    void TearDown() override { SVM::setTraceEnabled(true); }
    scripttest::TestBuiltins builtins;
};

}  // namespace

TEST_F(Resolution, ResolvedScriptsGiveTheTreeWalksResults) {
    for (const Case& c : cases()) {
        Outcome resolved = run(c.script, true, c.steps);
        Outcome walked = run(c.script, false, c.steps);
        // Must come before the loop, which indexes both lists up to c.steps. A script that fails
        // to parse has no steps at all and ends the test here.
        ASSERT_EQ(resolved.steps.size(), static_cast<size_t>(c.steps)) << c.name << ": does not parse";
        for (int i = 0; i < c.steps; ++i)
            EXPECT_EQ(resolved.steps[static_cast<size_t>(i)], walked.steps[static_cast<size_t>(i)])
                << c.name << ", after step " << i + 1;
        // The messages have to agree in text, level and order, so a shortcut that gives the right
        // value but reports an error twice, or not at all, fails too.
        EXPECT_EQ(resolved.log, walked.log) << c.name;
    }
}

TEST_F(Resolution, TheQuirksTheTreeWalkKeeps) {
    // A few of the cases above with their results spelled out, so both ways can't drift together.
    Outcome r = run(cases()[1].script, true, 3);
    // In main x is 7, yet neither sum uses it: both statics end at 0 whichever side of \"+\" the
    // call stands on. The tests hold on to this result because scripts may depend on it.
    EXPECT_EQ(r.steps.back(), (std::vector<std::string>{"g_a=0", "g_b=0"}))
        << "x is read in Five's frame, where it is unset";
    r = run(cases()[2].script, true, 2);
    // The last turn sets x to 4, then i goes on to 5 and ends the loop. If x = i shared the number
    // instead of keeping the value, g_x would be 5 too.
    EXPECT_EQ(r.steps.back(), (std::vector<std::string>{"g_x=4", "g_i=5"}));
    r = run(cases()[6].script, true, 4);
    // The parameter p has no value and counts as 0, so the result is 0 + 3 and not 4 + 3 = 7.
    EXPECT_EQ(r.steps.back()[0], "g_a=3")
        << "Add, called on top of Id's frame with no first value, returns 3 into that frame: the static";
    r = run(cases()[0].script, true, 1);
    // Counted out: 3 blocks, then 24 turns of 4 make 99, and the last two are the \"{\" and the
    // body of the 25th turn.
    EXPECT_EQ(r.steps[0][0], "g_a=25") << "101 blocks: the header, \"{\", the for, then four a turn";
    // Here both ways are held to the written result, not just to each other. Grow is called from
    // main, and its stop ends main as well, so g_n keeps 19 and never becomes -1.
    for (bool resolved : {true, false}) {
        r = run(cases()[13].script, resolved, 3);
        EXPECT_EQ(r.steps.back(), (std::vector<std::string>{"g_n=19"})) << "resolved " << resolved;
        // Looks for the whole line, level included, so the function named must be Grow and not
        // main, which called it.
        EXPECT_NE(std::find(r.log.begin(), r.log.end(),
                            "Error: Script text longer than 1048576 characters in Grow, the thread stops"),
                  r.log.end())
            << "resolved " << resolved;
    }
}

TEST_F(Resolution, MembersOfLocalsAndStatics) {
    // The last case spelled out: unset and number owners, vector members one and two points deep,
    // a static owner, an owner read while a called function's frame is on top, a shared vector.
    Outcome r = run(cases()[14].script, true, 3);
    // v starts as (3, 4, 0) and becomes (3, 8, 2): the sum is 10, the length the root of 9 + 64 +
    // 4 = 77, and normalized.x is 3 / 8.774964. Writing to v.normalized changes a temporary, so
    // v.x is still 3 when g_v.y takes it and g_v becomes (1, 3, 3). After v = g_v both names hold
    // one vector, and v.x = 6 shows in g_v.
    EXPECT_EQ(r.steps.back(),
              (std::vector<std::string>{"g_v=(6.0, 3.0, 3.0)", "g_w=", "g_sum=10", "g_len=8.774964",
                                        "g_nx=0.3418817", "g_num=", "g_after=0", "g_before=0", "g_q="}));
    std::vector<std::string> errors;
    // Keeps just the lines that begin with \"Error: \", in their order; other levels are left to
    // the comparison of whole logs.
    std::copy_if(r.log.begin(), r.log.end(), std::back_inserter(errors),
                 [](const std::string& l) { return l.rfind("Error: ", 0) == 0; });
    // The two equal lines about v come from the two sums with Five(): before and after the call
    // alike, v is looked up in Five's frame, where it does not exist.
    EXPECT_EQ(errors, (std::vector<std::string>{"Error: getVariableInternal: w is null (of x)",
                                                "Error: Owner is not an object, it's Float, can't get x!",
                                                "Error: getVariableInternal: v is null (of x)",
                                                "Error: getVariableInternal: v is null (of x)",
                                                "Error: Unknown member of Vector3 q"}));
}

TEST_F(Resolution, ALoopShortcutCountsEveryBlockOfTheBudget) {
    // The header, "{" and the for's start, then "{", body and "}" in turn: 98 blocks are 32 turns
    // and the next "{" and body.
    Outcome r =
        run("static_var g_a = 0;\nvoid main(){\nfor(i = 0; i < 1000; i += 1){\ng_a += 1;\n}\n}\n", true, 2);
    // 3 blocks to begin, 32 turns of 3 and two more blocks make 101, so the body has run 33 times.
    // A shortcut that took a whole turn as one block would get much further.
    EXPECT_EQ(r.steps[0], (std::vector<std::string>{"g_a=33"}));
    // The second step begins with the \"}\" still owed. 33 full turns take 99 blocks and one more
    // \"{\" makes 101, so the count rises by 33 again.
    EXPECT_EQ(r.steps[1], (std::vector<std::string>{"g_a=66"}));
}

TEST(ResolutionWithBuiltins, ArraysWorkedInPlaceGiveTheBuiltinsResults) {
    // The array built-ins a thread does itself when their arguments are plain; anything else
    // (no array, an index out of range or not a number, missing arguments) goes to the built-in.
    SVM::setTraceEnabled(false);
    // The second script is made of the calls that cannot be done in place, so its log matters as
    // much as its values: the reports must read the same whichever way the call went.
    const std::vector<Case> arrays = {
        {"elements read, replaced, appended and counted",
         "static_var g_a;\nstatic_var g_s = 0;\nstatic_var g_n;\nvoid main(){\na = makeArray(1, \"two\", 3);\n"
         "addToArrayEnd(a, makeVec3(4, 5, 6));\nsetArrayElement(a, 0, 10);\nfor(i = 0; i < getSize(a); i += 1){\n"
         "g_s += getArrayElement(a, i);\n}\ng_a = getArrayElement(a, 1) + getArrayElement(a, 3);\n"
         "n = getSize(a);\naddToArrayEnd(a);\ng_n = n + getSize(a) + getArrayElement(a, 4);\n}\n",
         3},
        {"the cases the built-ins report",
         "static_var g_a = 0;\nvoid main(){\na = makeArray(1, 2);\nx = getArrayElement(a, 2);\n"
         "y = getArrayElement(a, -1);\nz = getArrayElement(a, \"1\");\nsetArrayElement(a, 5, 1);\n"
         "setArrayElement(a, 1.9, 7);\ng_a = getArrayElement(a, 1.9);\nb = 4;\nw = getArrayElement(b, 0);\n"
         "addToArrayEnd(b, 1);\nsetArrayElement(nothing, 0, 1);\nu = getArrayElement();\nv = getSize();\n"
         "g_a += getSize(b) + (x == nothing);\n}\n",
         2},
        {"an array held by two names, and arrays in arrays",
         "static_var g_a;\nstatic_var g_b;\nvoid main(){\na = makeArray();\nb = a;\nfor(i = 0; i < 50; i += 1){\n"
         "addToArrayEnd(b, i * i);\n}\nc = makeArray(a, a);\nsetArrayElement(getArrayElement(c, 0), 3, -1);\n"
         "g_a = getArrayElement(a, 3) + getSize(getArrayElement(c, 1));\ng_b = getArrayElement(b, 49);\n}\n",
         3},
    };
    // The third script fills its array in 50 turns of 3 blocks, more than the 101 blocks of one
    // step, so the comparison also covers an array left half filled between two steps.
    for (const Case& c : arrays) {
        Outcome resolved = run(c.script, true, c.steps);
        Outcome walked = run(c.script, false, c.steps);
        ASSERT_EQ(resolved.steps.size(), static_cast<size_t>(c.steps)) << c.name << ": does not parse";
        EXPECT_EQ(resolved.steps, walked.steps) << c.name;
        EXPECT_EQ(resolved.log, walked.log) << c.name;
    }
    Outcome r = run(arrays[0].script, true, 3);
    // The array is 10, \"two\", 3 and the vector. g_s adds 0 + 10 as numbers, then joins texts
    // from \"two\" on. g_n is the old size 4, the new size 5 and the appended element, 4 + 5 + 0 =
    // 9.
    EXPECT_EQ(r.steps.back(),
              (std::vector<std::string>{"g_a=two(4.0, 5.0, 6.0)", "g_s=10two3(4.0, 5.0, 6.0)", "g_n=9"}))
        << "a text in the sum makes it a text; the appended nothing reads as 0";
    SVM::setTraceEnabled(true);
}

TEST(ResolutionWithBuiltins, EveryBlockOfTheBenchProgramsIsCompiled) {
    // What the script bench times is written as content authors write: none of it may fall back to
    // running its blocks in full.
    SVM::setTraceEnabled(false);
    for (const char* name : {"assign", "fib", "loop", "method", "position", "sieve", "string"}) {
        // The path starts from the source folder set at build time, so the test does not depend on
        // the directory it is started in.
        std::ifstream in(std::string(ASHGROVE_SOURCE_DIR) + "/bench/script/" + name + ".txt");
        std::stringstream text;
        text << in.rdbuf();
        SVM::ScriptParser parser;
        // Parsing alone links and compiles the functions; none of the programs is run here.
        auto file = parser.parseText(text.str(), name);
        ASSERT_NE(file, nullptr) << name;
        for (const auto& fn : file->funcs) {
            ASSERT_NE(fn->flat, nullptr) << name << "::" << fn->name;
            // Equal counts mean that no block was left to the slower way. If a change to the
            // compiler drops one kind of statement, the message names the program and the
            // function.
            EXPECT_EQ(fn->flat->compiled, fn->flat->blocks) << name << "::" << fn->name;
        }
    }
    SVM::setTraceEnabled(true);
}

TEST(FrameVariables, SlotsAndOtherNamesAreCountedAndGoneWhenTheListIsReused) {
    // A frame's list is emptied when its call ends and taken again for the next call: nothing of
    // the last call may be found, counted or read then.
    SVM::VariableLayout layout;
    layout.add("a");
    layout.add("b");
    SVM::ASTVariableList vars(&layout);
    EXPECT_EQ(vars.Count(), 0);
    EXPECT_EQ(vars.findVariable("a"), nullptr) << "a slot not written is not a variable yet";

    // Slot 1 is written before slot 0 on purpose: the order seen through getByIndex must come from
    // the slots and not from the time of writing.
    vars.slotForWrite(1) = SVM::ValuePtr::number(2.0f);
    vars.registerVariable("self").value = SVM::ScriptValue::makeString("me");
    // Asking for the slot is what makes the variable exist, even if nothing is assigned to it.
    vars.slotForWrite(0);  // created without a value
    vars.slotForWrite(1) = SVM::ValuePtr::number(3.0f);  // written again: still one variable
    // Two slots and one other name: the second write to slot 1 must not count again.
    ASSERT_EQ(vars.Count(), 3);
    std::vector<std::string> names;
    for (int i = 0; i < vars.Count(); ++i) names.emplace_back(vars.getByIndex(i).name);
    // Slots come first in layout order, then the other names.
    EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "self"}));
    ASSERT_NE(vars.findVariable("a"), nullptr) << "a slot written with no value is a variable";
    EXPECT_EQ(vars.findVariable("a")->getStringValue(), "NULL");
    EXPECT_EQ(vars.findVariable("b")->getStringValue(), "3");

    // The copy takes over slots and other names alike. It is made before the original is emptied
    // and serves as the still filled list in the second pass below.
    SVM::ASTVariableList copy(vars);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.findVariable("self")->getStringValue(), "me");

    // There are two ways to make a list ready again: clear it and call resetEmpty, or call reset
    // on a list that still has its variables. Both must end in the same state.
    for (bool emptied : {true, false}) {  // emptied first, as a frame's end does, or reset as it is
        SVM::ASTVariableList& list = emptied ? vars : copy;
        if (emptied) {
            // clear comes first because resetEmpty is meant for a list that holds nothing any
            // more.
            list.clear();
            list.resetEmpty(&layout);
        } else {
            list.reset(&layout);
        }
        EXPECT_EQ(list.Count(), 0) << emptied;
        // Slot 1 held 3 in both lists. Reading it by number bypasses the lookup by name, so this
        // would show a value left behind even if findVariable hides it.
        EXPECT_FALSE(list.slotValue(1)) << emptied;
        EXPECT_EQ(list.findVariable("a"), nullptr) << emptied;
        EXPECT_EQ(list.findVariable("self"), nullptr) << emptied;
        // A name registered after the reset gets index 0: the count starts afresh, and the
        // unwritten slots a and b take up no index before it.
        list.registerVariable("self");
        EXPECT_EQ(list.getByIndex(0).name, "self") << emptied;
    }
}
