// The game executable.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "host/core/Log.h"

int main(int argc, char** argv) {
    bool headless = false;
    int frames = -1;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--headless") headless = true;
        else if (a == "--frames" && i + 1 < argc) frames = std::atoi(argv[++i]);
    }
    host::Log::info(headless ? "ashgrove: headless" : "ashgrove: windowed");
    (void)frames;
    return 0;
}
