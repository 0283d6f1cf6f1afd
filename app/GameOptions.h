// The game's command line and how its run went: the options table (window, frames, data folder,
// content host and its authority, the ads stand-in, log level) and where the run got to.
#pragma once

#include <string>

#include "ai/SpawnLocation.h"
#include "app/CommandLine.h"
#include "characters/SpawnRole.h"

namespace host {
class World;
}

namespace gameoptions {

struct Options {
    // A new game on the first map of the world list once start-up is done, skipping the menus.
    bool newGame = false;
    SpawnLocation location = SpawnLocation::ArmyTunnelOutpost;  // the level select's default start
    SpawnRole role = SpawnRole::Civilian;
    bool phoneMode = false;  // touch controls on the desktop; the mouse is finger 0
    bool headless = false;
    int frames = -1;  // -1: until the window closes (headless: kHeadlessFrames)
    std::string dataDir;
    std::string scene;  // "" = the boot scene
    std::string screenshot;     // a PNG of the last frame drawn
    bool debugOverlay = false;  // the debug recorder's lines, gizmos and labels
};

constexpr int kHeadlessFrames = 600;

// Reads the command line into `out` and the host's settings (log level included); --help and
// errors are printed.
cli::Result parse(int argc, char** argv, Options& out);

const char* bootScene();         // the scene start-up begins in
void waitForNetwork(int maxMs);  // returns at once when nothing transfers
// Once per frame with --new-game: when start-up has reached the main menu, hides it and loads the
// first map with the chosen location and role (once).
void stepNewGame(const Options& options);

// Once per frame: notes what the run has reached so far (the main menu, the map with the player),
// so that the summary can tell where it got even when it left that place again.
void noteProgress();

// Where the run got to: the main menu (boot scene), the map with --new-game, or the scene asked for.
struct Outcome {
    bool reached = false;
    std::string where;  // "reached the main menu", "did not reach the main menu (...)"
};
Outcome outcome(const Options& options, const host::World& world);

}  // namespace gameoptions
