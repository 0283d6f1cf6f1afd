// Stand-ins for editor-only calls that tools and test scenes make in the built game too.
#pragma once

#include <string_view>

#include "host/core/Object.h"

namespace host {

class Editor {
public:
    static bool isPlaying() { return true; }           // the game is always playing
    // Runs the method named like the inspector button; false (logged) when there is none.
    static bool pressButton(Component& component, std::string_view buttonName);
    static void endImmediatePass() {}                  // nothing to end without an immediate-mode GUI
};

}  // namespace host
