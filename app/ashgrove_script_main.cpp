// Runs one function of a script file headless, stepping frames until every script thread has
// ended: a way for content authors to try scripts. It runs the game's own script machine (every
// built-in and property table) in the world the game sets up, with no map loaded. printf goes to
// standard output, the log to standard error. Exits 1 when the file is missing, does not parse or
// the script logged an error.
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "foundation/GameWorld.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "script/bindings/ScriptManager.h"
#include "script/ScriptParser.h"
#include "script/Trace.h"
#include "script_library/builtins/FunctionAccessors.h"

#ifndef ASHGROVE_CONTENT_DIR
#define ASHGROVE_CONTENT_DIR "content"
#endif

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

// The line a function header is written on: its block closes at the "{", which often stands
// alone on the next line.
int headerLine(const std::vector<std::string>& lines, int closedOn) {
    auto blankBeforeBrace = [&](int line) {
        const std::string& t = lines[static_cast<size_t>(line - 1)];
        return t.substr(0, t.find('{')).find_first_not_of(" \t\r") == std::string::npos;
    };
    int line = closedOn;
    while (line > 1 && line <= static_cast<int>(lines.size()) && blankBeforeBrace(line)) --line;
    return line;
}

std::vector<std::string> linesOf(const std::string& path) {
    std::vector<std::string> lines;
    std::istringstream in(host::Files::readText(path).value_or(""));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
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

    GameWorld game({.contentFolder = ASHGROVE_CONTENT_DIR, .sound = false, .settingsFolder = std::nullopt});
    host::World& world = game.world();
    SVM::ScriptManager* manager = SVM::ScriptManager::Singleton();
    if (!manager) return fail("no script manager");
    SVM::ScriptParser parser;
    std::shared_ptr<SVM::ScriptFile> parsed = parser.parseFile(path.filename().string());
    if (!parsed) {
        std::string where =
            file + (parser.lastErrorLine > 0 ? ":" + std::to_string(parser.lastErrorLine) : "");
        return fail(where + ": " + describe(parser.lastParseResult));
    }
    // An expression that gives no tree stops the run.
    for (int line : parser.badExpressionLines)
        std::fprintf(stderr, "ashgrove-script: %s:%d: this expression does not parse\n", file.c_str(), line);
    if (!parser.badExpressionLines.empty()) return 1;
    // A function whose header does not read has no name and is never run; the others run, as in
    // the game, and the error counts at the end.
    std::vector<std::string> lines;
    for (const auto& f : parsed->funcs) {
        if (!f->name.empty() || f->blocks.empty()) continue;
        if (lines.empty()) lines = linesOf(path.string());
        std::fprintf(stderr, "ashgrove-script: %s:%d: this function header does not parse\n", file.c_str(),
                     headerLine(lines, f->blocks.front()->line));
    }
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
