// Property access from scripts: a loop reading and writing a transform's position a million
// times through the object handle, beside the same loop on a plain script variable (the anchor).
#include <benchmark/benchmark.h>

#include <string>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "script/ScriptParser.h"
#include "script/Trace.h"
#include "script/bindings/ScriptManager.h"

namespace {

// Runs one of two script functions through the script manager, with a crate as the object the
// script sees as self. Both loops do one vector addition and two assignments a step, so the
// difference between their times is the cost of going through self.position. The text is parsed
// and cached once, before timing.
const char* const kScript =
    "void Plain(){\n"
    "d = makeVec3(0, 0, 0.001);\n"
    "q = makeVec3(0, 0, 0);\n"
    "for(i = 0; i < 1000000; i += 1){\n"
    "p = q;\n"
    "q = p + d;\n"
    "}\n"
    "}\n"
    "void Position(){\n"
    "d = makeVec3(0, 0, 0.001);\n"
    "for(i = 0; i < 1000000; i += 1){\n"
    "p = self.position;\n"
    "self.position = p + d;\n"
    "}\n"
    "}\n";

void runLoop(benchmark::State& state, const char* function) {
    SVM::setTraceEnabled(false);
    host::Log::setEchoToStderr(false);
    host::World world;
    SVM::ScriptManager* manager = SVM::ScriptManager::Singleton();
    SVM::ScriptParser parser;
    manager->cachedFiles.push_back(parser.parseText(kScript, "props.txt"));
    host::SceneObject* crate = world.createObject("Crate");
    for (auto _ : state) {
        // Puts the crate back at the origin, so each iteration covers the same range: a million
        // steps of 0.001, to about z = 1000.
        crate->transform().setPosition({0, 0, 0});
        manager->runScriptFileOn(crate, "props.txt", function);
        while (!manager->threads.empty()) manager->updateThreads(0.016f);
    }
    benchmark::DoNotOptimize(crate->transform().position());
    // One item is one loop step, which makes the two rates directly comparable.
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);
}

void BM_PlainVariableLoop(benchmark::State& state) {
    runLoop(state, "Plain");
}
BENCHMARK(BM_PlainVariableLoop)->Unit(benchmark::kMillisecond);

void BM_TransformPositionLoop(benchmark::State& state) {
    runLoop(state, "Position");
}
BENCHMARK(BM_TransformPositionLoop)->Unit(benchmark::kMillisecond);

}  // namespace
