// The system clipboard: the window's while one is open, an in-process store otherwise
// (headless runs and tests read back what was set).
#pragma once

#include <optional>
#include <string>

namespace host {

// What a window part plugs in to reach the system clipboard.
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    virtual void setText(const std::string& text) = 0;
    virtual std::optional<std::string> text() = 0;  // none when the system gives nothing
};

class Clipboard {
public:
    static void setText(const std::string& text);  // also kept in-process
    static std::string text();                     // the system's text with a backend, else the stored one

    static void setBackend(ClipboardBackend* backend);  // borrowed; null when the window closes
};

}  // namespace host
