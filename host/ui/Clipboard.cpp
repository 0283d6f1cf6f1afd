/*
 * Keeps the last text set in a process-wide string and passes it on to the backend when one is
 * plugged in; reads fall back to that string.
 */
#include "host/ui/Clipboard.h"

namespace host {

namespace {
std::string& stored() {
    static std::string s;
    return s;
}
ClipboardBackend*& backend() {
    static ClipboardBackend* b = nullptr;
    return b;
}
}  // namespace

void Clipboard::setText(const std::string& text) {
    stored() = text;
    if (backend()) backend()->setText(text);
}

std::string Clipboard::text() {
    if (backend()) {
        if (auto t = backend()->text()) return *t;
    }
    return stored();
}

void Clipboard::setBackend(ClipboardBackend* b) {
    backend() = b;
}

}  // namespace host
