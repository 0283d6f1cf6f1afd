// The developer tools that write one object into a checked-in scene file: the scene keeps one
// top-level object per line, so only that object's line changes and the rest is left as it is.
#pragma once

#include <string>

namespace scenefile {

// `text` with the object line starting `{"id": ID, "name": "NAME"` replaced by `line` (four spaces
// of indent, no comma), or `line` put in after the first object when there is none. The result is
// checked to parse; on failure it is empty and `error` says why.
std::string putObjectLine(const std::string& text, int id, const std::string& name, const std::string& line,
                          std::string& error);

// Reads `path`, puts the line in and writes it back; false with the reason on standard error,
// prefixed by `tool`.
bool writeObjectLine(const char* tool, const std::string& path, int id, const std::string& name,
                     const std::string& line);

}  // namespace scenefile
