// The game's command line and how its run went: the options table (window, frames, data folder,
// content host and its authority, the ads stand-in, log level) and where the run got to.
#pragma once

#include <string>

#include "app/CommandLine.h"

namespace host {
class World;
}

namespace gameoptions {

struct Options {
    bool headless = false;
    int frames = -1;  // -1: until the window closes (headless: kHeadlessFrames)
    std::string dataDir;
    std::string scene;  // "" = the boot scene
};

constexpr int kHeadlessFrames = 600;

// Reads the command line into `out` and the host's settings (log level included); --help and
// errors are printed.
cli::Result parse(int argc, char** argv, Options& out);

const char* bootScene();         // the scene start-up begins in
void waitForNetwork(int maxMs);  // returns at once when nothing transfers

// Where the run got to: the main menu (boot scene) or the scene asked for.
struct Outcome {
    bool reached = false;
    std::string where;  // "reached the main menu", "did not reach the main menu (...)"
};
Outcome outcome(const Options& options, const host::World& world);

}  // namespace gameoptions
