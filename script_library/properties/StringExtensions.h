// Substring tests under a comparison rule (header only: the built-ins use it without the tables).
#pragma once

#include <string>
#include <string_view>

#include "host/core/Letters.h"

namespace SVM {

enum class StringComparison { Ordinal, OrdinalIgnoreCase };

struct StringExtensions {
    // Whether toCheck occurs in source under comp; an empty toCheck is found at 0. Ignoring case
    // covers every letter, not only ASCII: "CAFÉ" contains "fé".
    static bool Contains(std::string_view source, std::string_view toCheck, StringComparison comp) {
        if (comp == StringComparison::Ordinal) return source.find(toCheck) != std::string_view::npos;
        return host::text::toUpperLetters(source).find(host::text::toUpperLetters(toCheck)) !=
               std::string::npos;
    }
};

}  // namespace SVM
