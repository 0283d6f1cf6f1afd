/*
 * Searches an enum's entries in declaration order, so the first one wins when two share a value.
 */
#include "host/core/EnumTable.h"

#include "host/core/Text.h"

namespace host {

std::string EnumTable::nameOf(int64_t value) const {
    for (const auto& [v, n] : entries)
        if (v == value) return n;
    return text::formatInt(value);
}

std::optional<int64_t> EnumTable::valueOf(std::string_view name, bool caseBlind) const {
    for (const auto& [v, n] : entries)
        if (n == name) return v;
    // The exact pass has covered the whole table by now, so an exact match beats an earlier entry
    // differing only in case.
    if (caseBlind) {
        std::string lower = text::toLower(name);
        for (const auto& [v, n] : entries)
            if (text::toLower(n) == lower) return v;
    }
    return std::nullopt;
}

std::vector<std::string> EnumTable::names() const {
    std::vector<std::string> out;
    for (const auto& e : entries) out.push_back(e.second);
    return out;
}

}  // namespace host
