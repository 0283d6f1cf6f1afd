/*
 * Sends diagnostic text to standard output, one newline per call, as long as a process-wide flag
 * is on.
 */
#include "script/Trace.h"

#include <cstdio>

namespace SVM {

namespace {
bool g_trace = true;
}

void trace(std::string_view line) {
    if (!g_trace) return;
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
}

void setTraceEnabled(bool on) {
    g_trace = on;
}
bool traceEnabled() {
    return g_trace;
}

}  // namespace SVM
