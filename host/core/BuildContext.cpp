/*
 * Times build stages in a small list searched by name and logs the totals through the context.
 * startTimer adds a stage on first use and stopTimer adds the elapsed time to its total, so
 * repeated runs sum up until resetTimers empties the list. Time comes from the virtual now(), so a
 * derived clock drives the totals.
 */
#include "host/core/BuildContext.h"

#include "host/core/Text.h"

namespace host {

BuildContext::Stage* BuildContext::find(std::string_view stage) {
    for (Stage& s : m_stages)
        if (s.name == stage) return &s;
    return nullptr;
}

const BuildContext::Stage* BuildContext::find(std::string_view stage) const {
    for (const Stage& s : m_stages)
        if (s.name == stage) return &s;
    return nullptr;
}

void BuildContext::startTimer(std::string_view stage) {
    if (!m_timersEnabled) return;
    Stage* s = find(stage);
    if (!s) {
        m_stages.push_back({std::string(stage)});
        // Taken after the push, since growing the vector can move the stages and invalidate
        // earlier pointers.
        s = &m_stages.back();
    }
    if (s->running) return;
    s->running = true;
    s->startedAt = now();
}

void BuildContext::stopTimer(std::string_view stage) {
    if (!m_timersEnabled) return;
    Stage* s = find(stage);
    if (!s || !s->running) return;
    s->running = false;
    s->total += now() - s->startedAt;
}

// A stage that is still running reports only its finished intervals.
BuildContext::Clock::duration BuildContext::accumulatedTime(std::string_view stage) const {
    const Stage* s = find(stage);
    return s ? s->total : Clock::duration{};
}

std::vector<std::string> BuildContext::timedStages() const {
    std::vector<std::string> out;
    out.reserve(m_stages.size());
    for (const Stage& s : m_stages) out.push_back(s.name);
    return out;
}

void BuildContext::logTimings(LogLevel level) {
    for (const Stage& s : m_stages) {
        double ms = std::chrono::duration<double, std::milli>(s.total).count();
        log(level, s.name + ": " + text::formatFixed(ms, 3) + " ms");
    }
}

}  // namespace host
