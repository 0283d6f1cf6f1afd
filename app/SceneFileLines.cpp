/*
 * Rewrites one object's line inside a scene's JSON text and saves the scene. writeObjectLine reads
 * the file, hands its text to putObjectLine and writes back only a non-empty result, so a rejected
 * edit never reaches the file.
 */
#include "SceneFileLines.h"

#include <cstdio>
#include <optional>

#include <nlohmann/json.hpp>

#include "host/core/Files.h"

namespace scenefile {

std::string putObjectLine(const std::string& text, int id, const std::string& name, const std::string& line,
                          std::string& error) {
    std::string out;
    // The searched text ends with the name's closing quote and the id with its comma, so id 1
    // named Door matches neither id 12 nor Door2.
    const std::string head = "\n    {\"id\": " + std::to_string(id) + ", \"name\": " + nlohmann::json(name).dump();
    const size_t at = text.find(head);
    if (at != std::string::npos) {
        const size_t end = text.find('\n', at + 1);
        const std::string old = text.substr(at + 1, end - at - 1);
        // The comma belongs to the object's place in the list, not to its content: the last object
        // has none, so the old line decides.
        const bool comma = !old.empty() && old.back() == ',';
        out = text.substr(0, at + 1) + line + (comma ? "," : "") + (end == std::string::npos ? "" : text.substr(end));
    } else {
        const size_t first = text.find("\n    {");   // the first object
        const size_t end = first == std::string::npos ? first : text.find('\n', first + 1);
        if (end == std::string::npos) {
            error = "it has no object lines";
            return {};
        }
        out = text.substr(0, end + 1) + line + ",\n" + text.substr(end + 1);
    }
    // Exceptions are off for this parse, so bad JSON comes back as a discarded value.
    if (nlohmann::json::parse(out, nullptr, false).is_discarded()) {
        error = "the rewritten scene does not parse";
        return {};
    }
    return out;
}

bool writeObjectLine(const char* tool, const std::string& path, int id, const std::string& name,
                     const std::string& line) {
    std::optional<std::string> text = host::Files::readText(path);
    if (!text) {
        std::fprintf(stderr, "%s: cannot read %s\n", tool, path.c_str());
        return false;
    }
    std::string error;
    const std::string out = putObjectLine(*text, id, name, line, error);
    if (out.empty()) {
        std::fprintf(stderr, "%s: %s: %s\n", tool, path.c_str(), error.c_str());
        return false;
    }
    if (!host::Files::writeText(path, out)) {
        std::fprintf(stderr, "%s: cannot write %s\n", tool, path.c_str());
        return false;
    }
    return true;
}

}  // namespace scenefile
