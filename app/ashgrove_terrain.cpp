// Developer tool: shapes the demo valley's terrain (tools/DemoTerrain) and writes it into the demo
// map's scene as the object "Terrain", replacing the one there. The scene is checked in; run the
// tool again after changing the terrain's recipe.
//     ashgrove-terrain [SCENE_FILE]
#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "host/core/Files.h"
#include "host/core/World.h"
#include "host/terrain/Terrain.h"
#include "tools/DemoTerrain.h"

using nlohmann::ordered_json;
using namespace host;

namespace {

// JSON on one line with ", " and ": " between items, as the scene files are written.
std::string oneLine(const ordered_json& j) {
    // Objects and arrays are put together here because dump() without an indent leaves out the
    // spaces after commas and colons. ordered_json keeps the order of insertion, which main relies
    // on to find the terrain's line by its leading "id" and "name". Keys go through dump() for
    // their quotes and escapes.
    if (j.is_object()) {
        std::string out = "{";
        bool first = true;
        for (const auto& [k, v] : j.items()) {
            out += (first ? "" : ", ") + ordered_json(k).dump() + ": " + oneLine(v);
            first = false;
        }
        return out + "}";
    }
    if (j.is_array()) {
        std::string out = "[";
        for (size_t i = 0; i < j.size(); ++i) out += (i ? ", " : "") + oneLine(j[i]);
        return out + "]";
    }
    // Rounds to five decimals and writes whole values without a fraction: 2.0 becomes 2, and 0.46f
    // becomes 0.46. The limit of 1e9 keeps the cast to an integer in range; larger values go
    // through dump().
    if (j.is_number_float()) {
        double v = std::round(j.get<double>() * 1e5) / 1e5;
        if (v == std::floor(v) && std::fabs(v) < 1e9) return std::to_string(static_cast<long long>(v));
        return ordered_json(v).dump();
    }
    return j.dump();
}

ordered_json vec(Vector3 v) { return ordered_json::array({v.x, v.y, v.z}); }
ordered_json col(Color c) { return ordered_json::array({c.r, c.g, c.b, c.a}); }

// Turns weights from 0 to 1 into bytes, clamping first so that the cast cannot wrap: 0.5 gives
// 127.5 and rounds to 128, and 1.2 gives 255. A NaN becomes 0, since fmax returns its other
// argument.
std::vector<uint8_t> bytesOf(const std::vector<float>& unit) {
    std::vector<uint8_t> b(unit.size());
    for (size_t i = 0; i < unit.size(); ++i) b[i] = static_cast<uint8_t>(std::lround(std::fmin(std::fmax(unit[i], 0.0f), 1.0f) * 255));
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    std::string path;
    cli::CommandLine cl("ashgrove-terrain", "[SCENE_FILE]",
                        "Shapes the demo valley's terrain and writes it into SCENE_FILE as the object \"Terrain\"\n"
                        "(default: the demo map's scene); the rest of the file is left as it is.");
    cl.addOperand("SCENE_FILE", path, false);
    cl.addLogLevel();
    if (cli::Result r = cl.parse(argc, argv); r != cli::Result::Run) return cli::CommandLine::exitCode(r);
    if (path.empty()) path = std::string(ASHGROVE_CONTENT_DIR) + "/world/bundles/demo_map/scenes/Ashgrove_Demo.json";
    // The text itself is kept, because the edit below is made on it; the parsed form only serves
    // to check that this is a scene.
    std::optional<std::string> text = Files::readText(path);
    if (!text) {
        std::fprintf(stderr, "ashgrove-terrain: cannot read %s\n", path.c_str());
        return 1;
    }
    // With exceptions turned off, bad JSON comes back as a discarded value, tested on the next
    // line.
    ordered_json scene = ordered_json::parse(*text, nullptr, false);
    if (scene.is_discarded() || !scene.contains("objects")) {
        std::fprintf(stderr, "ashgrove-terrain: %s is not a scene\n", path.c_str());
        return 1;
    }

    World world;
    Terrain& t = demoterrain::make(world);
    int trees = demoterrain::build(t);
    // Read after build(), so the fields below describe the shaped terrain.
    const TerrainData& d = *t.terrainData();

    // The search below finds the old terrain by this id. Under a new number it would miss the old
    // line and add a second terrain.
    constexpr int kId = 9600;  // the terrain, then its tree prototypes
    ordered_json layers = ordered_json::array();
    for (const TerrainLayerDef& l : demoterrain::layers())
        layers.push_back({{"name", l.name}, {"color", col(l.color)}, {"color2", col(l.color2)},
                          {"tileSize", ordered_json::array({l.tileSize.x, l.tileSize.y})}});
    // The counts arrive as 32-bit integers and are narrowed to bytes for detailData, so only 0 to
    // 255 survive unchanged.
    std::vector<int32_t> dens = d.getDetailLayer(0, 0, d.detailResolution(), d.detailResolution(), 0);
    ordered_json prefabs = ordered_json::array(), children = ordered_json::array();
    const char* kinds[] = {"BaumLD0", "BaumLD1", "BaumLD2"};
    // One loop fills both lists so that references and ids agree: for i = 1, the prefab refers to
    // 9602 and the child with that id is TreePrototype_BaumLD1.
    for (int i = 0; i < 3; ++i) {
        prefabs.push_back({{"ref", kId + 1 + i}});
        children.push_back({{"id", kId + 1 + i},
                            {"name", std::string("TreePrototype_") + kinds[i]},
                            {"components", ordered_json::array({{{"type", "TreeStandInShape"},
                                                                 {"fields", {{"treeType", kinds[i]}, {"prototypeOnly", true}}}}})}});
    }
    ordered_json fields = {
        {"size", vec(d.size())},
        {"heightmapResolution", d.heightmapResolution()},
        {"heightsData", Terrain::encodeHeights(d.heights())},
        {"alphamapResolution", d.alphamapResolution()},
        {"splatLayers", layers},
        {"splatData", Terrain::encodeBytes(bytesOf(d.getAlphamaps(0, 0, d.alphamapResolution(), d.alphamapResolution())))},
        {"detailResolution", d.detailResolution()},
        {"detailData", Terrain::encodeBytes(std::vector<uint8_t>(dens.begin(), dens.end()))},
        {"treePrefabs", prefabs},
        {"treeData", Terrain::encodeTrees(d.treeInstances())},
    };
    // "id" and "name" must stay first and in this order, or the next run's search will not
    // recognise the line.
    ordered_json obj = {{"id", kId},
                        {"name", "Terrain"},
                        {"position", vec(t.getPosition())},
                        {"components", ordered_json::array({{{"type", "Terrain"}, {"fields", fields}},
                                                            {{"type", "TerrainInspectorTools"}},
                                                            {{"type", "AutoTerrainGrass"}}})},
                        {"children", children}};

    // Only the terrain's line changes: the scene keeps one top-level object per line (a few span
    // several), so the rest of the file is left as it is.
    std::string line = "    " + oneLine(obj);
    std::string out;
    // The pattern starts at the line break before the object, so at + 1 is the start of its line.
    // The closing quote keeps longer names such as "Terrain2" from matching.
    size_t at = text->find("\n    {\"id\": " + std::to_string(kId) + ", \"name\": \"Terrain\"");
    if (at != std::string::npos) {
        // Just this one line is replaced, so the old terrain must stand on a single line, as
        // oneLine() writes it.
        size_t end = text->find('\n', at + 1);
        std::string old = text->substr(at + 1, end - at - 1);
        // The last object of the list has no comma after it, so the new line takes one only if the
        // old line had it.
        bool comma = !old.empty() && old.back() == ',';
        out = text->substr(0, at + 1) + line + (comma ? "," : "") + text->substr(end);
    } else {
        // With no terrain yet, the new line goes in after the first object's line and brings its
        // own comma. That suits a list where another object follows; after a sole object the comma
        // between the two is missing, and the parse below refuses the result.
        size_t first = text->find("\n    {");           // the first object
        size_t end = first == std::string::npos ? first : text->find('\n', first + 1);
        if (end == std::string::npos) {
            std::fprintf(stderr, "ashgrove-terrain: %s has no object lines\n", path.c_str());
            return 1;
        }
        out = text->substr(0, end + 1) + line + ",\n" + text->substr(end + 1);
    }
    // Checked before writing, so a splice that broke the JSON leaves the scene file untouched.
    if (ordered_json::parse(out, nullptr, false).is_discarded()) {
        std::fprintf(stderr, "ashgrove-terrain: the rewritten scene does not parse\n");
        return 1;
    }
    if (!Files::writeText(path, out)) {
        std::fprintf(stderr, "ashgrove-terrain: cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("ashgrove-terrain: %s: %d x %d heights, %d trees\n", path.c_str(), d.heightmapResolution(),
                d.heightmapResolution(), trees);
    return 0;
}
