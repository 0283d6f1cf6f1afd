#include "host/core/Log.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <mutex>


namespace host {

namespace {
std::mutex g_logMutex;
LogLevel g_lowest = LogLevel::Info;
bool g_echo = true;
std::array<size_t, 4> g_written{};
std::vector<LogCapture*> g_captures;
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    if (!enabled(level)) return;  // dropped: no need to wait for the lock
    std::lock_guard lock(g_logMutex);
    if (level < g_lowest) return;
    ++g_written[static_cast<size_t>(level)];
    for (LogCapture* c : g_captures) c->add(level, text);
    if (g_echo && g_captures.empty()) {
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level).c_str(), static_cast<int>(text.size()), text.data());
    }
}

void Log::debug(std::string_view text) { write(LogLevel::Debug, text); }
void Log::info(std::string_view text) { write(LogLevel::Info, text); }
void Log::warning(std::string_view text) { write(LogLevel::Warning, text); }
void Log::error(std::string_view text) { write(LogLevel::Error, text); }

void Log::setDebugEnabled(bool on) {
    setLevel(on ? LogLevel::Debug : LogLevel::Info);
}

void Log::setLevel(LogLevel lowest) {
    std::lock_guard lock(g_logMutex);
    g_lowest = lowest;
    s_lowest.store(static_cast<int>(lowest), std::memory_order_relaxed);
}

LogLevel Log::level() {
    std::lock_guard lock(g_logMutex);
    return g_lowest;
}

std::optional<LogLevel> Log::levelFromName(std::string_view name) {
    if (auto v = enumTable<LogLevel>().valueOf(name, true)) return static_cast<LogLevel>(*v);
    return std::nullopt;
}

size_t Log::linesWritten(LogLevel level) {
    std::lock_guard lock(g_logMutex);
    return g_written[static_cast<size_t>(level)];
}

void Log::setEchoToStderr(bool on) {
    std::lock_guard lock(g_logMutex);
    g_echo = on;
}

LogCapture::LogCapture() {
    std::lock_guard lock(g_logMutex);
    g_captures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_logMutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
}

void LogCapture::add(LogLevel level, std::string_view text) { m_lines.push_back({level, std::string(text)}); }

std::vector<LogLine> LogCapture::lines() const {
    std::lock_guard lock(g_logMutex);
    return m_lines;
}

std::vector<std::string> LogCapture::texts(LogLevel level) const {
    std::lock_guard lock(g_logMutex);
    std::vector<std::string> out;
    for (const auto& l : m_lines)
        if (l.level == level) out.push_back(l.text);
    return out;
}

bool LogCapture::contains(LogLevel level, std::string_view text) const {
    std::lock_guard lock(g_logMutex);
    return std::any_of(m_lines.begin(), m_lines.end(),
                       [&](const LogLine& l) { return l.level == level && l.text == text; });
}

bool LogCapture::containsPart(LogLevel level, std::string_view part) const {
    std::lock_guard lock(g_logMutex);
    return std::any_of(m_lines.begin(), m_lines.end(), [&](const LogLine& l) {
        return l.level == level && l.text.find(part) != std::string::npos;
    });
}

size_t LogCapture::count(LogLevel level) const {
    std::lock_guard lock(g_logMutex);
    return std::count_if(m_lines.begin(), m_lines.end(), [&](const LogLine& l) { return l.level == level; });
}

void LogCapture::clear() {
    std::lock_guard lock(g_logMutex);
    m_lines.clear();
}

}  // namespace host
