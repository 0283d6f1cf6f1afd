// A build context for tests: keeps the lines it is given and runs on a clock that moves 1 ms
// each time it is read, so stage timings are exact and no test waits on the real clock.
#pragma once

#include <string>
#include <vector>

#include "host/core/BuildContext.h"

struct RecordingBuildContext : host::BuildContext {
    using host::BuildContext::BuildContext;

    std::vector<host::LogLine> lines;
    mutable Clock::time_point clockNow{};

    bool has(host::LogLevel level, const std::string& text) const {
        for (const auto& l : lines)
            if (l.level == level && l.text == text) return true;
        return false;
    }

protected:
    void doLog(host::LogLevel level, std::string_view text) override { lines.push_back({level, std::string(text)}); }
    Clock::time_point now() const override { return clockNow += std::chrono::milliseconds(1); }
};
