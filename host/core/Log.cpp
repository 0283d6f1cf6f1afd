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

<<<<<<< HEAD
const char* Log::levelName(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return "Debug";
        case LogLevel::Info: return "Info";
        case LogLevel::Warning: return "Warning";
        case LogLevel::Error: return "Error";
    }
    return "?";
}

void Log::setMinimumLevel(LogLevel level) {
    s_minimum.store(static_cast<int>(level), std::memory_order_relaxed);
}

=======
>>>>>>> main
void Log::write(LogLevel level, std::string_view text) {
    if (!enabled(level)) return;
    std::lock_guard lock(g_logMutex);
    if (level < g_lowest) return;
    ++g_written[static_cast<size_t>(level)];
    for (LogCapture* c : g_captures) c->add(level, text);
<<<<<<< HEAD
    bool shown = static_cast<int>(level) >= s_minimum.load(std::memory_order_relaxed) || level == LogLevel::Debug;
    if (g_echo && g_captures.empty() && shown) {
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level), static_cast<int>(text.size()), text.data());
=======
    if (g_echo && g_captures.empty()) {
        std::fprintf(stderr, "[%s] %.*s\n", levelName(level).c_str(), static_cast<int>(text.size()), text.data());
>>>>>>> main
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
<<<<<<< HEAD
    g_debug = on;
    s_debugOn.store(on, std::memory_order_relaxed);
=======
    g_lowest = lowest;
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
>>>>>>> main
}

void Log::setEchoToStderr(bool on) {
    std::lock_guard lock(g_logMutex);
    g_echo = on;
}

LogCapture::LogCapture() {
    std::lock_guard lock(g_logMutex);
    g_captures.push_back(this);
    Log::s_captureCount.store(static_cast<int>(g_captures.size()), std::memory_order_relaxed);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(g_logMutex);
    g_captures.erase(std::remove(g_captures.begin(), g_captures.end(), this), g_captures.end());
    Log::s_captureCount.store(static_cast<int>(g_captures.size()), std::memory_order_relaxed);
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
