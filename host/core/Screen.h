// The screen: size in pixels, measured from the bottom-left with y up. The window (or the
// headless run, or a test) sets it; canvases read it.
#pragma once

#include <cstdint>

#include "host/math/Math.h"

namespace host {

class Screen {
public:
    static int width();   // [Units: px] 1280 until set
    static int height();  // [Units: px] 720 until set
    static Vector2 size() { return {static_cast<float>(width()), static_cast<float>(height())}; }
    static void setSize(int width, int height);  // sizes below 1 are refused with a warning
    static uint64_t generation();                // grows on every size change
};

}  // namespace host
