// Developer tool: bakes the demo map's navigation mesh and writes it into the map's scene as the
// object "NavMeshBake" (a NavMeshData), replacing the one there. The map is loaded the way a new
// game loads it, so the bake's checksum is the one the game computes; the game builds the mesh
// anew whenever the scene's static geometry no longer matches it. Run it again after changing the
// map:
//     ashgrove-navbake [SCENE_FILE]
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "characters/SpawnRole.h"
#include "foundation/CanvasLoadingScreen.h"
#include "SceneFileLines.h"
#include "app/CommandLine.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "host/core/Screen.h"
#include "host/core/World.h"
#include "host/nav/NavMesh.h"
#include "host/nav/NavMeshObstacle.h"
#include "host/ui/Input.h"

using nlohmann::ordered_json;
using namespace host;

namespace {

constexpr int kId = 9590;
constexpr const char* kName = "NavMeshBake";
constexpr int kFrames = 10;   // the map's modules load over its first frames

}  // namespace

int main(int argc, char** argv) {
    const std::string content = ASHGROVE_CONTENT_DIR;
    std::string path;
    cli::CommandLine cl("ashgrove-navbake", "[SCENE_FILE]",
                        "Bakes the map's navigation mesh and writes it into SCENE_FILE as the object \"NavMeshBake\"\n"
                        "(default: the demo map's scene); the rest of the file is left as it is.");
    cl.addOperand("SCENE_FILE", path, false);
    cl.addLogLevel(false, LogLevel::Error);
    if (cli::Result r = cl.parse(argc, argv); r != cli::Result::Run) return cli::CommandLine::exitCode(r);
    if (path.empty()) path = content + "/world/bundles/demo_map/scenes/Ashgrove_Demo.json";
    std::optional<std::string> text = Files::readText(path);
    if (!text || ordered_json::parse(*text, nullptr, false).is_discarded()) {
        std::fprintf(stderr, "ashgrove-navbake: cannot read %s as a scene\n", path.c_str());
        return 1;
    }
    std::string sceneName = path.substr(path.rfind('/') + 1);
    sceneName = sceneName.substr(0, sceneName.rfind('.'));
    const std::string folder = path.substr(0, path.rfind('/') + 1);

    // Loaded as a new game at the debug spawn point loads it; an old bake in the file is read when
    // it still matches and the mesh built anew when not.
    Prefs::useMemoryOnly();
    Screen::setSize(1280, 720);
    Input::reset();
    Random::seed(1);
    Paths::setStreamingAssetsFolder(content);
    World world;
    world.addSceneFolder(content + "/scenes");
    world.addSceneFolder(folder);
    CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
    CanvasLoadingScreen::chosenSpawnRole = SpawnRole::Civilian;
    if (!world.loadSceneNow(sceneName, LoadSceneMode::Single)) {
        std::fprintf(stderr, "ashgrove-navbake: %s did not load\n", sceneName.c_str());
        return 1;
    }
    // Every mesh the map is built from while it loads, in order: modules loaded over the first
    // frames can bring static geometry of their own.
    std::vector<std::vector<uint8_t>> bakes;
    for (int frame = 0; frame <= kFrames; ++frame) {
        if (frame > 0) world.step(1.0f / 30.0f);
        if (!NavMesh::isBuilt()) continue;
        std::vector<uint8_t> blob = NavMesh::bake();
        if (!blob.empty() && std::find(bakes.begin(), bakes.end(), blob) == bakes.end()) bakes.push_back(std::move(blob));
    }
    if (bakes.empty() || NavMesh::lastBuildStats().polygons == 0) {
        std::fprintf(stderr, "ashgrove-navbake: %s has no navigation mesh to bake\n", sceneName.c_str());
        return 1;
    }

    // Written as the scene files are: one line, ", " and ": " between items.
    std::string line = "    {\"id\": " + std::to_string(kId) + ", \"name\": " + ordered_json(kName).dump() + ", \"components\": [";
    for (size_t i = 0; i < bakes.size(); ++i) {
        NavMeshData d;
        d.setBlob(bakes[i]);
        line += std::string(i ? ", " : "") + "{\"type\": \"NavMeshData\", \"fields\": {\"data\": " + ordered_json(d.data()).dump() + "}}";
    }
    line += "]}";

    if (!scenefile::writeObjectLine("ashgrove-navbake", path, kId, kName, line)) return 1;
    const NavMeshBuildStats s = NavMesh::lastBuildStats();
    std::printf("ashgrove-navbake: %s: %zu bake(s), %d polygons, %zu bytes\n", path.c_str(), bakes.size(), s.polygons,
                line.size());
    return 0;
}
