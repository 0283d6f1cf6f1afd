/*
 * Splits tagged text into runs that each have one style. parseRichText walks the string, applyTag
 * recognises a tag and updates the open styles in State, and the text gathered so far is then
 * closed off as a run. A '<' that starts no applicable tag is copied like any other character, so
 * bad markup stays visible instead of failing the parse.
 */
#include "host/ui/RichText.h"

#include <cctype>

#include "host/core/Text.h"

namespace host {

namespace {

struct NamedColor {
    const char* name;
    Color color;
};
constexpr float k = 1.0f / 255.0f;
// Names must be in lower case, because the lookup lowers its input before comparing.
const NamedColor kNamedColors[] = {
    {"aqua", {0, 1, 1}},
    {"black", {0, 0, 0}},
    {"blue", {0, 0, 1}},
    {"brown", {165 * k, 42 * k, 42 * k}},
    {"cyan", {0, 1, 1}},
    {"darkblue", {0, 0, 160 * k}},
    {"fuchsia", {1, 0, 1}},
    {"green", {0, 128 * k, 0}},
    {"grey", {128 * k, 128 * k, 128 * k}},
    {"gray", {128 * k, 128 * k, 128 * k}},
    {"lightblue", {173 * k, 216 * k, 230 * k}},
    {"lime", {0, 1, 0}},
    {"magenta", {1, 0, 1}},
    {"maroon", {128 * k, 0, 0}},
    {"navy", {0, 0, 128 * k}},
    {"olive", {128 * k, 128 * k, 0}},
    {"orange", {1, 165 * k, 0}},
    {"purple", {128 * k, 0, 128 * k}},
    {"red", {1, 0, 0}},
    {"silver", {192 * k, 192 * k, 192 * k}},
    {"teal", {0, 128 * k, 128 * k}},
    {"white", {1, 1, 1}},
    {"yellow", {1, 1, 0}},
};

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

enum class TagKind { Bold, Italic, Color, Size };

// Bold and italic are counts, so an inner closing tag leaves an outer one in force. Colours and
// sizes are stacks, so closing one brings back the value around it. The kinds are independent, and
// tags of different kinds may close in any order.
struct State {
    int bold = 0, italic = 0;
    std::vector<Color> colors;
    std::vector<int> sizes;
};

// Reads one tag at text[pos] == '<'; answers its length, or 0 when it is not a tag we apply.
size_t applyTag(std::string_view text, size_t pos, State& st) {
    size_t end = text.find('>', pos);
    if (end == std::string_view::npos) return 0;
    std::string_view body = text.substr(pos + 1, end - pos - 1);
    // A second '<' means the '>' belongs to a later tag. In "a < b <b>c" the first '<' is refused
    // here and shown, and the scan then reaches the real tag.
    if (body.empty() || body.find('<') != std::string_view::npos) return 0;
    bool closing = body[0] == '/';
    if (closing) body.remove_prefix(1);
    std::string_view name = body, value;
    if (size_t eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
    }
    std::string lname = text::toLower(name);
    if (closing) {
        if (!value.empty()) return 0;
        if (lname == "b" && st.bold > 0)
            --st.bold;
        else if (lname == "i" && st.italic > 0)
            --st.italic;
        else if (lname == "color" && !st.colors.empty())
            st.colors.pop_back();
        else if (lname == "size" && !st.sizes.empty())
            st.sizes.pop_back();
        else
            return 0;
        return end - pos + 1;
    }
    // The length check refuses a bold or italic tag with a value, such as <b=1>.
    if ((lname == "b" || lname == "i") && body.size() == 1) {
        ++(lname == "b" ? st.bold : st.italic);
        return end - pos + 1;
    }
    if (lname == "color") {
        auto c = parseRichTextColor(value);
        if (!c) return 0;
        st.colors.push_back(*c);
        return end - pos + 1;
    }
    if (lname == "size") {
        auto n = text::parseInt(value);
        if (!n || *n < 0) return 0;
        // Zero is accepted and, as a run size of 0 means the text's own size, <size=0> inside
        // <size=40> returns to it. A value of 500 is stored as 300.
        st.sizes.push_back(*n > kMaxRichTextSize ? kMaxRichTextSize : *n);
        return end - pos + 1;
    }
    return 0;
}

}  // namespace

std::optional<Color> parseRichTextColor(std::string_view value) {
    // Strips one pair of matching quotes; the length check keeps a lone quote from counting as
    // both ends.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    if (!value.empty() && value[0] == '#') {
        if (value.size() != 7 && value.size() != 9) return std::nullopt;
        float ch[4] = {0, 0, 0, 1};
        // Each step reads the two digits after i, so "#FF8000" gives 1, 128/255 and 0 at i = 0, 2
        // and 4. Alpha keeps its preset 1 unless a fourth pair is there.
        for (size_t i = 0; i + 1 < value.size(); i += 2) {
            int hi = hexDigit(value[i + 1]), lo = i + 2 < value.size() ? hexDigit(value[i + 2]) : -1;
            if (hi < 0 || lo < 0) return std::nullopt;
            ch[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
        }
        return Color{ch[0], ch[1], ch[2], ch[3]};
    }
    std::string lower = text::toLower(value);
    for (const NamedColor& n : kNamedColors)
        if (lower == n.name) return n.color;
    return std::nullopt;
}

std::vector<TextRun> parseRichText(std::string_view text) {
    std::vector<TextRun> runs;
    State st;
    TextRun current;
    // Stores the finished run under the style it was opened with, and only then loads the current
    // state for the next one. Empty runs are dropped, so adjacent tags add nothing, but neighbours
    // of equal style are not merged: "a<b></b>c" gives two plain runs.
    auto flush = [&] {
        if (!current.text.empty()) runs.push_back(current);
        current.text.clear();
        current.bold = st.bold > 0;
        current.italic = st.italic > 0;
        current.size = st.sizes.empty() ? 0 : st.sizes.back();
        current.color = st.colors.empty() ? std::nullopt : std::optional<Color>(st.colors.back());
    };
    flush();
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '<') {
            size_t len = applyTag(text, i, st);
            if (len > 0) {
                flush();  // the text so far keeps the state it was captured with
                i += len;
                continue;
            }
        }
        // Copying byte by byte keeps UTF-8 intact, since '<' cannot occur inside a multi-byte
        // character.
        current.text.push_back(text[i]);
        ++i;
    }
    flush();
    return runs;
}

std::string stripRichText(std::string_view text) {
    std::string out;
    // Going through the parser keeps refused tags in the result, just as they are displayed.
    for (const TextRun& r : parseRichText(text)) out += r.text;
    return out;
}

}  // namespace host
