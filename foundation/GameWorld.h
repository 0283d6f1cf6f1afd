// The world the game runs in, as every program that runs the game's components and scripts sets
// it up: sound, the stored settings (the graphics level among them), the built-in scenes and the
// frame hooks they all need. The game and the script runner both stand on it, so a script tried in
// the runner meets the world it meets in the game.
#pragma once

#include <optional>
#include <string>

#include "host/core/World.h"

class GameWorld {
public:
    struct Setup {
        std::string contentFolder;                  // holds the built-in scenes, under scenes/
        bool sound = false;                         // a sound device; else silence
        std::optional<std::string> settingsFolder;  // where the settings are kept; none: in memory only
    };

    explicit GameWorld(const Setup& setup);
    ~GameWorld();  // the settings are saved and the sound device closed
    GameWorld(const GameWorld&) = delete;
    GameWorld& operator=(const GameWorld&) = delete;

    host::World& world() { return m_world; }

private:
    host::World m_world;
    bool m_savesSettings = false;
};
