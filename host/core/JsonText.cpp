/*
 * Guards JSON input in two stages. A character scan measures nesting before the recursive document
 * is built, and the number readers check the range before they narrow a value. A refused number
 * leaves the output field as it was.
 */
#include "host/core/JsonText.h"

#include <cmath>
#include <limits>

namespace host {

using nlohmann::json;

bool jsonDepthWithin(std::string_view text, size_t maxDepth) {
    size_t depth = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            // The character after a backslash is skipped, so an escaped quote does not end the
            // string.
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With a limit of 2, "[[1]]" passes and the third bracket of "[[[" fails.
            if (++depth > maxDepth) return false;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // An unmatched closer must not wrap the unsigned depth; the parser rejects such text
            // later.
            --depth;
        }
    }
    return true;
}

json parseJson(std::string_view text, std::string* outWhy, size_t maxDepth) {
    if (!jsonDepthWithin(text, maxDepth)) {
        if (outWhy) *outWhy = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return json(json::value_t::discarded);
    }
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        if (outWhy) *outWhy = e.what();
        return json(json::value_t::discarded);
    }
}

bool jsonToInt32(const json& j, int32_t& out) {
    if (j.is_number_integer()) {
        // Read as signed, a value above the int64 range would turn negative and could pass the
        // check below.
        if (j.is_number_unsigned()) {
            uint64_t v = j.get<uint64_t>();
            if (v > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
            out = static_cast<int32_t>(v);
            return true;
        }
        int64_t v = j.get<int64_t>();
        if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) return false;
        out = static_cast<int32_t>(v);
        return true;
    }
    if (!j.is_number_float()) return false;
    // Truncating before the range check lets 2147483647.9 through as 2147483647.
    double v = std::trunc(j.get<double>());
    if (!std::isfinite(v) || v < std::numeric_limits<int32_t>::min() ||
        v > std::numeric_limits<int32_t>::max())
        return false;
    out = static_cast<int32_t>(v);
    return true;
}

bool jsonToFloat(const json& j, float& out) {
    if (!j.is_number()) return false;
    double v = j.get<double>();
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(v);
    return true;
}

}  // namespace host
