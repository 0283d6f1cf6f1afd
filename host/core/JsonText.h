// Outside JSON (scenes, templates, bundle manifests, preferences) read with a nesting limit,
// so the parse and every later copy or walk of the document stays shallow, and numbers taken
// into fields only when they fit them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace host {

constexpr size_t kMaxJsonDepth = 128;  // arrays and objects inside each other

// The document; a discarded value when the text is malformed or nested deeper than `maxDepth`,
// with the reason in `outWhy`. Never throws.
nlohmann::json parseJson(std::string_view text, std::string* outWhy = nullptr,
                         size_t maxDepth = kMaxJsonDepth);
bool jsonDepthWithin(std::string_view text, size_t maxDepth);  // a scan that ignores strings

// A number that fits the field; fractions of an int are dropped. False for anything else.
bool jsonToInt32(const nlohmann::json& j, int32_t& out);
bool jsonToFloat(const nlohmann::json& j, float& out);

}  // namespace host
