// Trace lines of the parser and the expression builder: diagnostics on standard output only.
#pragma once

#include <string_view>

namespace SVM {

void trace(std::string_view line);  // one line to standard output, when tracing is on
void setTraceEnabled(bool on);      // on by default; the runner and benchmarks turn it off
bool traceEnabled();

// A line put together only when tracing is on: make() gives its text.
template <typename Make>
void traceWith(Make&& make) {
    if (traceEnabled()) trace(make());
}

}  // namespace SVM
