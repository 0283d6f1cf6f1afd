// Rich text: <b>, <i>, <color=name|#RRGGBB|#RRGGBBAA> and <size=N> tags, nested. A tag that is
// malformed, unknown or closes nothing open is shown as text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/Math.h"

namespace host {

struct TextRun {
    std::string text;  // UTF-8, tags removed
    bool bold = false;
    bool italic = false;
    int size = 0;                // [Units: px] 0 = the text's own size
    std::optional<Color> color;  // none = the text's own colour
};

constexpr int kMaxRichTextSize = 300;  // <size> above this is capped

std::vector<TextRun> parseRichText(std::string_view text);
std::string stripRichText(std::string_view text);                 // the shown characters
std::optional<Color> parseRichTextColor(std::string_view value);  // a name or #RRGGBB[AA]

}  // namespace host
