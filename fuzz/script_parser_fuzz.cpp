// Fuzz target: any text through the script file parser, and every function it finds run for a
// few steps. Nothing may crash, hang or leak.
#include <cstddef>
#include <cstdint>
#include <string>

#include "host/core/Log.h"
#include "script/ScriptParser.h"
#include "script/ScriptThread.h"
#include "script/Trace.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        SVM::setTraceEnabled(false);
        host::Log::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    SVM::ScriptParser parser;
    auto file = parser.parseText(text, "fuzz");
    if (!file) return 0;
    for (const auto& f : file->funcs) {
        SVM::ScriptThread thread;
        thread.addFunctionCall(f.get(), nullptr);
        for (int step = 0; step < 4 && !thread.isFinished(); ++step) thread.updateThread(0.1f);
    }
    return 0;
}
