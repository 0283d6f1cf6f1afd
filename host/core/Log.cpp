#include "host/core/Log.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace host {

namespace {
std::mutex g_logMutex;
LogLevel g_lowest = LogLevel::Info;
bool g_echo = true;
LogLevel g_echoLowest = LogLevel::Debug;
std::array<size_t, 4> g_written{};
std::vector<LogCapture*> g_captures;
std::string g_filePath;
std::atomic<int> g_fileFd{-1};  // the crash handler reads it without the lock

void writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[std::size(kCrashSignals)];

const char* crashName(int sig) {
    switch (sig) {
        case SIGSEGV: return "segmentation fault";
        case SIGBUS: return "bus error";
        case SIGFPE: return "arithmetic fault";
        case SIGILL: return "illegal instruction";
        case SIGABRT: return "abort";
        default: return "signal";
    }
}

// Only async-signal-safe calls in here: the line is put together in a stack buffer.
void onCrashSignal(int sig, siginfo_t* info, void*) {
    if (int fd = g_fileFd.load(); fd >= 0) {
        char line[96] = "[Error] Crash: ";
        size_t n = std::strlen(line);
        for (const char* p = crashName(sig); *p && n + 2 < sizeof line; ++p) line[n++] = *p;
        line[n++] = '\n';
        writeAll(fd, line, n);
    }
    for (size_t i = 0; i < std::size(kCrashSignals); ++i)
        if (kCrashSignals[i] == sig) sigaction(sig, &g_previous[i], nullptr);
    // A fault returns to its instruction, which faults again under the handler that was there
    // before; a signal that was sent is sent again.
    if (!info || info->si_code <= 0 || sig == SIGABRT) raise(sig);
}
}  // namespace

void Log::write(LogLevel level, std::string_view text) {
    if (!enabled(level)) return;  // dropped: no need to wait for the lock
    std::lock_guard lock(g_logMutex);
    if (level < g_lowest) return;
    ++g_written[static_cast<size_t>(level)];
    for (LogCapture* c : g_captures) c->add(level, text);
    const bool echo = g_echo && g_captures.empty() && level >= g_echoLowest;
    const int fd = g_fileFd.load();
    if (!echo && fd < 0) return;
    std::string line = "[" + levelName(level) + "] ";
    line.append(text);
    line += '\n';
    if (echo) std::fwrite(line.data(), 1, line.size(), stderr);
    if (fd >= 0) writeAll(fd, line.data(), line.size());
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

void Log::setEchoLevel(LogLevel lowest) {
    std::lock_guard lock(g_logMutex);
    g_echoLowest = lowest;
}

bool Log::openFile(const std::string& path) {
    closeFile();
    std::lock_guard lock(g_logMutex);
    const std::string previous = path + ".1";
    if (::access(path.c_str(), F_OK) == 0) ::rename(path.c_str(), previous.c_str());
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    g_filePath = path;
    g_fileFd.store(fd);
    return true;
}

void Log::closeFile() {
    std::lock_guard lock(g_logMutex);
    int fd = g_fileFd.exchange(-1);
    if (fd >= 0) ::close(fd);
    g_filePath.clear();
}

std::string Log::filePath() {
    std::lock_guard lock(g_logMutex);
    return g_filePath;
}

void Log::noteCrashSignals() {
    static std::once_flag once;
    std::call_once(once, [] {
        struct sigaction sa {};
        sa.sa_sigaction = &onCrashSignal;
        sa.sa_flags = SA_SIGINFO;
        sigemptyset(&sa.sa_mask);
        for (size_t i = 0; i < std::size(kCrashSignals); ++i) sigaction(kCrashSignals[i], &sa, &g_previous[i]);
    });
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
