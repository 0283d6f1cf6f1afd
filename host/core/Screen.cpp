/*
 * Holds the one screen size of the process in file-local globals, with a counter that readers can
 * compare to notice a change.
 */
#include "host/core/Screen.h"

#include <string>

#include "host/core/Log.h"

namespace host {

namespace {
int g_width = 1280;
int g_height = 720;
uint64_t g_generation = 1;
}  // namespace

int Screen::width() {
    return g_width;
}
int Screen::height() {
    return g_height;
}
uint64_t Screen::generation() {
    return g_generation;
}

void Screen::setSize(int width, int height) {
    if (width < 1 || height < 1) {
        Log::warning("Screen: refused size " + std::to_string(width) + "x" + std::to_string(height));
        return;
    }
    // Setting the current size again leaves the generation as it was.
    if (width == g_width && height == g_height) return;
    g_width = width;
    g_height = height;
    ++g_generation;
}

}  // namespace host
