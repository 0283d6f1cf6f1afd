// Substring tests under a comparison rule (header only: the built-ins use it without the tables).
#pragma once

#include <algorithm>
#include <cctype>
#include <string_view>

namespace SVM {

enum class StringComparison { Ordinal, OrdinalIgnoreCase };

struct StringExtensions {
    // Whether toCheck occurs in source under comp; an empty toCheck is found at 0.
    static bool Contains(std::string_view source, std::string_view toCheck, StringComparison comp) {
        if (comp == StringComparison::Ordinal) return source.find(toCheck) != std::string_view::npos;
        auto low = [](char c) { return std::tolower(static_cast<unsigned char>(c)); };
        auto it = std::search(source.begin(), source.end(), toCheck.begin(), toCheck.end(),
                              [&](char a, char b) { return low(a) == low(b); });
        return toCheck.empty() || it != source.end();
    }
};

}  // namespace SVM
