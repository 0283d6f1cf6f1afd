// Layer names from content/layers.json: an array of 32 names, "" for unnamed layers.
#include <array>
#include <nlohmann/json.hpp>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/physics/Physics.h"

namespace host {

namespace {

struct LayerNames {
    std::string folder;
    std::array<std::string, 32> names;
};

// Read once per content folder; the built-in numbers hold when the file is missing.
const LayerNames& names() {
    static LayerNames cache;
    static bool loaded = false;
    std::string folder = Paths::streamingAssetsFolder();
    if (loaded && cache.folder == folder) return cache;
    // Set before the file is read, so a missing or broken file is not tried again, or logged
    // again, until the folder changes.
    loaded = true;
    cache = LayerNames{folder, {}};
    cache.names[0] = "Default";
    std::string path = folder + "/layers.json";
    if (!Files::exists(path)) return cache;
    auto text = Files::readText(path);
    // Parsing without exceptions yields a discarded value for bad text, and unreadable text yields
    // null. Neither is an object, so both end in the error below.
    nlohmann::json j = text ? nlohmann::json::parse(*text, nullptr, false) : nlohmann::json();
    auto list = j.is_object() ? j.find("layers") : j.end();
    if (!j.is_object() || list == j.end() || !list->is_array() || list->size() != 32) {
        Log::error("layers.json: \"layers\" must list 32 names");
        return cache;
    }
    // An entry that is not a string leaves the slot as it was; an empty string in slot 0 does
    // replace "Default".
    for (size_t i = 0; i < 32; ++i)
        if ((*list)[i].is_string()) cache.names[i] = (*list)[i].get<std::string>();
    return cache;
}

}  // namespace

int LayerMask::nameToLayer(std::string_view name) {
    // An empty name would otherwise match the first unnamed layer. Of two layers sharing a name,
    // the lower index answers.
    if (name.empty()) return -1;
    const auto& n = names().names;
    for (int i = 0; i < 32; ++i)
        if (n[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::layerToName(int layer) {
    if (layer < 0 || layer > 31) return "";
    return names().names[static_cast<size_t>(layer)];
}

int LayerMask::getMask(std::initializer_list<std::string_view> list) {
    uint32_t mask = 0;
    // Names on layers 0 and 3 give 0b1001, which is 9. The unsigned shift lets layer 31 take the
    // sign bit of the result.
    for (std::string_view n : list)
        if (int l = nameToLayer(n); l >= 0) mask |= 1u << l;
    return static_cast<int>(mask);
}

int LayerMask::getMask(const std::vector<std::string>& list) {
    uint32_t mask = 0;
    for (const std::string& n : list)
        if (int l = nameToLayer(n); l >= 0) mask |= 1u << l;
    return static_cast<int>(mask);
}

}  // namespace host
