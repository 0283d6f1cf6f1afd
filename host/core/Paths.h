// The game's folders: the persistent data folder, the read-only content folder, and
// confinement of untrusted relative names under a root.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace host {

class Paths {
public:
    // --data-dir when set, else $XDG_DATA_HOME/ashgrove, else $HOME/.local/share/ashgrove
    static std::string dataFolder();
    static void setDataFolder(std::string folder);  // "" goes back to the default
    static bool ensureDataFolder();                 // creates it; false (logged) when it cannot

    // The installed content/ folder: the setting when set, else content/ beside the
    // executable, else the source tree's content/ (a build run from a fresh clone).
    static std::string streamingAssetsFolder();
    static void setStreamingAssetsFolder(std::string folder);  // "" goes back to the default

    // root joined with rel, or none when rel is absolute, holds "..", a backslash, NUL or a
    // control character, a drive letter or an empty segment (also after percent-decoding),
    // or when the canonical result (symlinks resolved) lies outside the canonical root.
    static std::optional<std::string> resolveUnder(const std::string& root, std::string_view rel);
};

}  // namespace host
