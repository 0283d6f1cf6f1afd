// Runs one function of a script file headless, stepping frames until every script thread has
// ended: a way for content authors to try scripts. printf goes to standard output, the log to
// standard error.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

#include "host/core/Log.h"
#include "host/core/World.h"
#include "script/ScriptManager.h"
#include "script/Trace.h"
#include "script_library/builtins/FunctionAccessors.h"

namespace {

int usage() {
    std::cerr << "usage: ashgrove-script FILE [FUNCTION] [--frames N] [--trace] [--log LEVEL]\n"
                 "  runs FUNCTION (default: the file's first function) until its threads end\n"
                 "  --log error|warning|info: the least serious log lines shown (default warning)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, function;
    long frames = 100000;
    bool trace = false;
    host::LogLevel shown = host::LogLevel::Warning;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frames" && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else if (a == "--log" && i + 1 < argc) {
            std::string level = argv[++i];
            if (level == "error")
                shown = host::LogLevel::Error;
            else if (level == "warning")
                shown = host::LogLevel::Warning;
            else if (level == "info")
                shown = host::LogLevel::Info;
            else
                return usage();
        } else if (a == "--trace") {
            trace = true;
        } else if (a == "--help" || a == "-h") {
            return usage();
        } else if (file.empty()) {
            file = a;
        } else if (function.empty()) {
            function = a;
        } else {
            return usage();
        }
    }
    if (file.empty() || frames <= 0) return usage();

    SVM::setTraceEnabled(trace);
    host::Log::setEchoToStderr(true);
    // Script calls log a line or two each at info level: a run hides them unless asked.
    host::Log::setMinimumLevel(shown);
    SVM::FunctionAccessors::setPrintfSink([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });

    // Scripts may read files only under the folder of the file given.
    std::filesystem::path path = std::filesystem::absolute(file);
    SVM::setScriptRoot(path.parent_path().string());

    host::World world;
    SVM::ScriptManager* manager = SVM::ScriptManager::Singleton();
    std::shared_ptr<SVM::ScriptFile> parsed =
        manager ? manager->registerFile(path.filename().string()) : nullptr;
    if (!parsed) {
        std::cerr << "ashgrove-script: " << file << " does not parse\n";
        return 1;
    }
    if (function.empty()) {
        for (const auto& f : parsed->funcs)
            if (!f->name.empty()) {
                function = f->name;
                break;
            }
    }
    if (!manager->runScriptFileOn(nullptr, parsed->fileName, function)) return 1;
    long frame = 0;
    for (; frame < frames && !manager->threads.empty(); ++frame) world.step(1.0f / 60.0f);
    if (!manager->threads.empty()) {
        std::cerr << "ashgrove-script: stopped after " << frame << " frames with threads still running\n";
        return 3;
    }
    return 0;
}
