// Runs one function of a script file headless, stepping frames until every script thread has
// ended: a way for content authors to try scripts. printf goes to standard output, the log to
// standard error. Exits 1 when the file is missing, does not parse or the script logged an error.
#include <cstdio>
#include <filesystem>
#include <string>

#include "app/CommandLine.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "script/bindings/ScriptManager.h"
#include "script/ScriptParser.h"
#include "script/Trace.h"
#include "script_library/builtins/FunctionAccessors.h"

namespace {

int fail(const std::string& line) {
    std::fprintf(stderr, "ashgrove-script: %s\n", line.c_str());
    return 1;
}

std::string describe(SVM::ParseResult r) {
    switch (r) {
        case SVM::ParseResult::MissingClosingCurlyBrace:
            return "this { is never closed";
        case SVM::ParseResult::MissingOpenCurlyBrace:
            return "this } closes nothing";
        case SVM::ParseResult::EndOfFileInsideQuote:
            return "this quote is never closed";
        case SVM::ParseResult::EnumHeaderMissingBrace:
            return "an enum needs { right after its name";
        case SVM::ParseResult::UnexpectedEndOfFileInEnum:
            return "the file ends inside this enum";
        default:
            return std::string("does not parse (") + SVM::parseResultName(r) + ")";
    }
}

}  // namespace

int main(int argc, char** argv) {
    std::string file, function;
    int frames = 100000;
    bool trace = false;
    cli::CommandLine cl("ashgrove-script", "FILE [FUNCTION]",
                        "Runs FUNCTION of the script FILE (default: its first function) headless until its\n"
                        "threads end. Scripts may read files only under FILE's folder.");
    cl.addOperand("FILE", file, true);
    cl.addOperand("FUNCTION", function, false);
    cl.add({"--frames", "N", "gives up after N frames (default 100000; exit 3)",
            cli::integer(frames, 1, 100'000'000)});
    cl.add({"--trace", "", "prints the parser's traces on standard output", cli::flag(trace)});
    cl.addScriptMemory();
    // Script calls log a line or two each at info level: a run shows warnings and errors unless asked.
    cl.addLogLevel(true, host::LogLevel::Warning);
    if (cli::Result r = cl.parse(argc, argv); r != cli::Result::Run) return cli::CommandLine::exitCode(r);
    if (trace) SVM::setTraceEnabled(true);

    host::Log::setEchoToStderr(true);
    SVM::FunctionAccessors::setPrintfSink([](const std::string& line) {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    });

    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(file, ec);
    if (ec || !std::filesystem::is_regular_file(path, ec)) return fail("no file " + file);
    // Scripts may read files only under the folder of the file given.
    SVM::setScriptRoot(path.parent_path().string());

    host::World world;
    SVM::ScriptManager* manager = SVM::ScriptManager::Singleton();
    if (!manager) return fail("no script manager");
    SVM::ScriptParser parser;
    std::shared_ptr<SVM::ScriptFile> parsed = parser.parseFile(path.filename().string());
    if (!parsed) {
        std::string where =
            file + (parser.lastErrorLine > 0 ? ":" + std::to_string(parser.lastErrorLine) : "");
        return fail(where + ": " + describe(parser.lastParseResult));
    }
    // Errors logged while parsing (expressions that give no tree, bad headers) stop the run too.
    for (int line : parser.badExpressionLines)
        std::fprintf(stderr, "ashgrove-script: %s:%d: this expression does not parse\n", file.c_str(), line);
    if (!parser.badExpressionLines.empty()) return 1;
    if (size_t errors = host::Log::linesWritten(host::LogLevel::Error))
        return fail(file + " does not parse (" + std::to_string(errors) +
                    (errors == 1 ? " error)" : " errors)"));
    manager->cachedFiles.push_back(parsed);
    if (function.empty()) {
        for (const auto& f : parsed->funcs)
            if (!f->name.empty()) {
                function = f->name;
                break;
            }
        if (function.empty()) return fail(file + " has no function to run");
    } else if (!parsed->findFunction(function)) {
        return fail("no function " + function + " in " + file);
    }
    if (!manager->runScriptFileOn(nullptr, parsed->fileName, function))
        return fail("could not start " + function);
    long frame = 0;
    for (; frame < frames && !manager->threads.empty(); ++frame) world.step(1.0f / 60.0f);
    if (!manager->threads.empty()) {
        std::fprintf(stderr, "ashgrove-script: stopped after %ld frames with threads still running\n", frame);
        return 3;
    }
    if (size_t errors = host::Log::linesWritten(host::LogLevel::Error))
        return fail(file + ": the script logged " + std::to_string(errors) +
                    (errors == 1 ? " error" : " errors"));
    return 0;
}
