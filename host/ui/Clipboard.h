// The system clipboard: SDL's while a video subsystem is up, an in-process store otherwise
// (headless runs and tests read back what was set).
#pragma once

#include <string>

namespace host {

class Clipboard {
public:
    static void setText(const std::string& text);  // also kept in-process
    static std::string text();                     // the system's text with video up, else the stored one
};

}  // namespace host
