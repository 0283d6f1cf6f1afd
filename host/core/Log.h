// The game's log: debug (off by default), info, warning and error lines. Every kept line goes to
// standard error (from the echo level up) and, once a file is opened, whole into the file.
// Tests capture lines with LogCapture and compare exact texts.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/EnumTable.h"

namespace host {

#define HOST_LOG_LEVEL_(X) X(Debug, 0) X(Info, 1) X(Warning, 2) X(Error, 3)
HOST_ENUM(LogLevel, int32_t, HOST_LOG_LEVEL_)

struct LogLine {
    LogLevel level;
    std::string text;
};

class Log {
public:
    static void debug(std::string_view text);
    static void info(std::string_view text);
    static void warning(std::string_view text);
    static void error(std::string_view text);
    static void write(LogLevel level, std::string_view text);     // thread-safe

    static void setDebugEnabled(bool on);                         // same as setLevel(Debug or Info)
    static void setLevel(LogLevel lowest);                        // drops lines below it; Info by default
    static LogLevel level();
    // A line of this level would be kept: callers skip putting together lines that would be dropped.
    static bool enabled(LogLevel level) {
        return static_cast<int>(level) >= s_lowest.load(std::memory_order_relaxed);
    }
    static void setEchoToStderr(bool on);                         // default on
    static void setEchoLevel(LogLevel lowest);                    // standard error shows from here up; Debug by default
    // Every kept line also goes to the file at `path`, written whole as it comes, so nothing waits
    // in a buffer when the program ends or crashes. The file there before is kept as path + ".1".
    // False (and no file) when it cannot be opened.
    static bool openFile(const std::string& path);
    static void closeFile();
    static std::string filePath();                                // "" while no file is open
    // On a crash signal (segmentation fault, bus error, arithmetic fault, illegal instruction,
    // abort) a last line naming it goes to the file before the signal takes its course.
    static void noteCrashSignals();
    static std::string levelName(LogLevel level) { return enumName(level); }   // "Info", "Warning", ...
    static std::optional<LogLevel> levelFromName(std::string_view name);  // any case; none if unknown
    static size_t linesWritten(LogLevel level);                   // kept (not dropped) since start-up

private:
    static inline std::atomic<int> s_lowest{static_cast<int>(LogLevel::Info)};  // read without the lock
};

// Collects every line logged while it lives (nesting allowed; the innermost and
// all outer captures see the line). Echo to stderr is kept off meanwhile.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogLine> lines() const;
    std::vector<std::string> texts(LogLevel level) const;        // texts of one level, in order
    bool contains(LogLevel level, std::string_view text) const;   // exact text
    bool containsPart(LogLevel level, std::string_view part) const;
    size_t count(LogLevel level) const;
    void clear();

private:
    friend class Log;
    void add(LogLevel level, std::string_view text);
    std::vector<LogLine> m_lines;
};

}  // namespace host
