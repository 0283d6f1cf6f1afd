// Script costs: parsing a large script file, a million-step arithmetic loop evaluated expression
// by expression, and whole programs (recursion, additions, string building) run by the manager.
#include <benchmark/benchmark.h>

#include <string>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "script/ParseAST.h"
#include "script/bindings/ScriptManager.h"
#include "script/ScriptParser.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"

namespace {

// Times the script layer at rising levels, from text to running programs. The parse benchmark
// turns generated text into a file object; the expression benchmark skips files and evaluates
// parsed expressions against a context by hand. Above that, a function from a parsed file runs in
// a bare thread, and finally whole programs run by name through the manager until its thread list
// is empty. Apart from the parse benchmark, parsing is done before the timed loop. Tracing and log
// echo are process-wide switches, so each benchmark turns them off before it starts.
void quiet() {
    SVM::setTraceEnabled(false);
    host::Log::setEchoToStderr(false);
}

// About 5,000 lines: statics, an enumeration, and functions with loops, branches and calls.
std::string bigScript() {
    std::string s = "enum Stage {\nS_ZERO,\nS_ONE,\nS_TWO,\n}\n";
    // The enumeration above takes five lines, which is where the tally starts.
    int lines = 5;
    // The tally, not i, ends the loop: from 5 it grows by 22 a pass, so 228 functions are
    // generated and it stops at 5,021.
    for (int i = 0; lines < 5000; ++i) {
        // The number goes into the names of the static and the function, so no two passes declare
        // the same one.
        std::string n = std::to_string(i);
        s += "static_var g_" + n + " = " + n + " * 2 + S_TWO;\n";
        s += "void Work" + n + "(var a, var b){\n";
        s += "  // loop " + n + "\n";
        s += "  for(i = 0; i < a; i += 1){\n";
        s += "    if(i == b){\n      break;\n    }\n    else if(i > 10 && b != 3){\n      g_" + n +
             " += i * (a - b) / 2;\n    }\n    else {\n      continue;\n    }\n  }\n";
        s += "  while(a > 0){\n    a -= 1;\n    printf(\"step \", a);\n  }\n";
        // The function calls itself, but this text is only parsed and never run.
        s += "  x = Work" + n + "(a - 1, b);\n  return x + \"done\";\n}\n";
        lines += 22;
    }
    return s;
}

void BM_ParseScriptFile5000Lines(benchmark::State& state) {
    quiet();
    const std::string text = bigScript();
    for (auto _ : state) {
        // A new parser for each iteration, so nothing learnt from one parse can shorten the next.
        SVM::ScriptParser parser;
        auto file = parser.parseText(text, "big");
        benchmark::DoNotOptimize(file);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseScriptFile5000Lines)->Unit(benchmark::kMillisecond);

// The three expressions of "for(i = 0; i < 1000000; i += 1){ s += i * 2 - 1; }", each step.
void BM_ArithmeticLoopExpressions(benchmark::State& state) {
    quiet();
    // Parsed once, ahead of the timing, so the loop below measures evaluation alone.
    auto start = SVM::ParseAST::parseAST("i = 0", nullptr);
    auto cond = SVM::ParseAST::parseAST("i < 1000000", nullptr);
    auto body = SVM::ParseAST::parseAST("s += i * 2 - 1", nullptr);
    auto step = SVM::ParseAST::parseAST("i += 1", nullptr);
    for (auto _ : state) {
        SVM::ASTInput_Basic ctx;
        // The context is new in each iteration, and s needs a value before the first "s += ..."
        // reads it; i gets its own from the start expression.
        ctx.setVariable("s", SVM::ScriptValue::makeFloat(0));
        start->evaluateAST(ctx);
        // The condition's result is resolved to a value before its truth is tested.
        while (ctx.resolveVariable(cond->evaluateAST(ctx))->isTrue()) {
            body->evaluateAST(ctx);
            step->evaluateAST(ctx);
        }
        benchmark::DoNotOptimize(ctx.getVariable("s"));
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);
}
BENCHMARK(BM_ArithmeticLoopExpressions)->Unit(benchmark::kMillisecond);

// The same loop as a script function run by a thread, 101 blocks per step.
void BM_ArithmeticLoopThread(benchmark::State& state) {
    quiet();
    SVM::ScriptParser parser;
    auto file = parser.parseText(
        "void Loop(){\ns = 0;\nfor(i = 0; i < 1000000; i += 1){\ns += i * 2 - 1;\n}\n}\n", "loop");
    for (auto _ : state) {
        // A new thread starts Loop from the beginning. It is updated until it reports its end, so
        // an iteration covers the full million steps however many updates they take.
        SVM::ScriptThread thread;
        thread.addFunctionCall(file->findFunction("Loop"), nullptr);
        while (!thread.isFinished()) thread.updateThread(0.016f);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);
}
BENCHMARK(BM_ArithmeticLoopThread)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// A script's function run through the script manager, stepping frames until its thread ends.
void runThroughManager(benchmark::State& state, const std::string& text, const std::string& function) {
    quiet();
    host::World world;
    SVM::ScriptManager* manager = SVM::ScriptManager::Singleton();
    SVM::ScriptParser parser;
    auto file = parser.parseText(text, "bench.txt");
    // Cached under the name that runScriptFileOn is given below, so the script needs no file on
    // disk.
    manager->cachedFiles.push_back(file);
    for (auto _ : state) {
        manager->runScriptFileOn(nullptr, "bench.txt", function);
        while (!manager->threads.empty()) manager->updateThreads(0.016f);
    }
}

// fib(20) is 6765 and takes 21,891 calls, so the cost is mostly that of calls and returns.
void BM_ManagerFib20(benchmark::State& state) {
    runThroughManager(
        state,
        "static_var g_r;\nvoid fib(var n){\nif(n < 2){\nreturn n;\n}\na = fib(n - 1);\nb = fib(n - 2);\n"
        "return a + b;\n}\nvoid main(){\ng_r = fib(20);\n}\n",
        "main");
}
BENCHMARK(BM_ManagerFib20)->Unit(benchmark::kMillisecond);

void BM_ManagerMillionAdditions(benchmark::State& state) {
    runThroughManager(state, "void main(){\ns = 0;\nfor(i = 0; i < 1000000; i += 1){\ns += i;\n}\n}\n",
                      "main");
}
BENCHMARK(BM_ManagerMillionAdditions)->Unit(benchmark::kMillisecond);

// Each pass joins "ab" and the number, then appends the result to a string that keeps growing, to
// 58,890 characters if the numbers print as plain digits.
void BM_ManagerStringBuilding(benchmark::State& state) {
    runThroughManager(
        state, "void main(){\ns = \"\";\nfor(i = 0; i < 10000; i += 1){\ns += \"ab\" + i;\n}\n}\n", "main");
}
BENCHMARK(BM_ManagerStringBuilding)->Unit(benchmark::kMillisecond);

}  // namespace
