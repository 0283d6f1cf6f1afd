// What a build stage (BSP, CSG, house decomposition, later navigation) logs and times itself
// through. One context is passed down the stages of one build, so the kernels keep no log or
// clock of their own. The base context writes to the host log and sums each stage's time on the
// steady clock; a tool or a test derives one and overrides doLog (where lines go) and now (the
// clock). Main thread only, like the builds.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "host/core/Log.h"

namespace host {

class BuildContext {
public:
    using Clock = std::chrono::steady_clock;

    explicit BuildContext(bool logEnabled = true, bool timersEnabled = true)
        : m_logEnabled(logEnabled), m_timersEnabled(timersEnabled) {}
    virtual ~BuildContext() = default;
    BuildContext(const BuildContext&) = delete;
    BuildContext& operator=(const BuildContext&) = delete;

    void enableLog(bool on) { m_logEnabled = on; }
    void enableTimers(bool on) { m_timersEnabled = on; }
    bool logEnabled() const { return m_logEnabled; }
    bool timersEnabled() const { return m_timersEnabled; }

    // Lines of a stage; dropped while logging is off.
    void log(LogLevel level, std::string_view text) {
        if (m_logEnabled) doLog(level, text);
    }
    void info(std::string_view text) { log(LogLevel::Info, text); }
    void warning(std::string_view text) { log(LogLevel::Warning, text); }
    void error(std::string_view text) { log(LogLevel::Error, text); }

    // Stage timers, by name. A stop adds the time since the matching start; a stop without a start,
    // and a start while the stage runs, change nothing. Nothing is timed while timers are off.
    void startTimer(std::string_view stage);
    void stopTimer(std::string_view stage);
    void resetTimers() { m_stages.clear(); }
    Clock::duration accumulatedTime(std::string_view stage) const;  // zero for a stage never timed
    std::vector<std::string> timedStages() const;                   // in the order first started
    void logTimings(LogLevel level = LogLevel::Info);                // "<stage>: <ms> ms", one line each

protected:
    virtual void doLog(LogLevel level, std::string_view text) { Log::write(level, text); }
    virtual Clock::time_point now() const { return Clock::now(); }

private:
    struct Stage {
        std::string name;
        Clock::duration total{};
        Clock::time_point startedAt{};
        bool running = false;
    };
    Stage* find(std::string_view stage);
    const Stage* find(std::string_view stage) const;

    bool m_logEnabled;
    bool m_timersEnabled;
    std::vector<Stage> m_stages;  // few stages per build: a list beats a map
};

// A stage's context: the caller's, or else one of its own that writes to the host log, untimed.
// Lets a stage take an optional context and still log through one.
class BuildContextOrLog {
public:
    explicit BuildContextOrLog(BuildContext* given) : m_ctx(given ? *given : m_fallback) {}
    BuildContext& operator*() const { return m_ctx; }
    BuildContext* operator->() const { return &m_ctx; }
    BuildContext* get() const { return &m_ctx; }

private:
    BuildContext m_fallback{true, false};
    BuildContext& m_ctx;  // borrowed: the caller's or m_fallback
};

// Times one stage for the life of the scope. A null context times nothing.
class ScopedBuildTimer {
public:
    ScopedBuildTimer(BuildContext* ctx, std::string_view stage) : m_ctx(ctx), m_stage(stage) {
        if (m_ctx) m_ctx->startTimer(m_stage);
    }
    ~ScopedBuildTimer() {
        if (m_ctx) m_ctx->stopTimer(m_stage);
    }
    ScopedBuildTimer(const ScopedBuildTimer&) = delete;
    ScopedBuildTimer& operator=(const ScopedBuildTimer&) = delete;

private:
    BuildContext* m_ctx;  // borrowed
    std::string m_stage;
};

}  // namespace host
