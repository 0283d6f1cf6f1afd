/*
 * Loads, looks up and saves the shared table of named camera offsets. Reading flattens the text to
 * ASCII, splits each line with ParseText and finds or makes its entry through registerOffset, the
 * same method other code uses for lookups. Writing produces the layout that reading expects, but
 * goes to the data folder while reading uses the streaming assets folder. Failures in either
 * direction are logged and not passed on to the caller.
 */
#include "items/OffsetsBase.h"

#include <cmath>

#include <charconv>
#include <sstream>
#include <stdexcept>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"

namespace {

// 1 << 20 is 1048576 bytes, the limit handed to readText.
constexpr size_t kMaxFileBytes = 1 << 20;

// The whole field must be one finite number. from_chars ignores the locale, so "1.5" passes
// everywhere, while "1,5" stops at the comma and throws. "inf" and "nan" do parse, and isfinite is
// what rejects them.
float parseNumber(const std::string& s) {
    float v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty() || !std::isfinite(v))
        throw std::runtime_error("'" + s + "' is not a number");
    return v;
}

// Replaces each UTF-8 sequence with one question mark: the bytes C3 A9 become a single '?',
// because bytes of the form 10xxxxxx are swallowed with the one before them.
std::string toAscii(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            out += char(c);
            continue;
        }
        out += '?';  // one character, however many bytes it takes
        while (i + 1 < text.size() && (static_cast<unsigned char>(text[i + 1]) & 0xC0) == 0x80) ++i;
    }
    return out;
}

}  // namespace

std::optional<std::vector<std::string>> OffsetsBase::ParseText(const std::string* line, char delimiter,
                                                               char textQualifier) {
    if (!line) return std::nullopt;
    const std::string& s = *line;
    std::vector<std::string> fields;
    std::string cur;
    bool inQuotes = false;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        // A qualifier counts only at the edge of a field; elsewhere it is plain text. In "Long
        // Bow" 1 the first quote opens, the space inside is kept, the quote before the next space
        // closes, and the fields are Long Bow and 1.
        bool prevIsStartOrDelim = i == 0 || s[i - 1] == delimiter;
        bool nextIsEndOrDelim = i + 1 == s.size() || s[i + 1] == delimiter;
        if (c == textQualifier && prevIsStartOrDelim && !inQuotes) {
            inQuotes = true;
        } else if (c == textQualifier && nextIsEndOrDelim && inQuotes) {
            inQuotes = false;
        } else if (c == delimiter && !inQuotes) {
            fields.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last field has no delimiter after it. An empty line therefore gives one empty field, not
    // zero fields.
    fields.push_back(cur);
    return fields;
}

std::shared_ptr<Offset> OffsetsBase::registerOffset(std::string name) {
    // Removes every occurrence, since a copy of a copy carries the 7-character suffix twice.
    for (size_t p; (p = name.find("(Clone)")) != std::string::npos;) name.erase(p, 7);
    for (const auto& o : offsets)
        if (o->name == name) return o;
    // Tried only after the exact name, and in one direction: WP_Colt finds Colt, but Colt does not
    // find WP_Colt.
    if (name.rfind("WP_", 0) == 0) {
        std::string shortName = name.substr(3);
        for (const auto& o : offsets)
            if (o->name == shortName) return o;
    }
    auto o = std::make_shared<Offset>();
    o->name = name;
    // A miss grows the table, so names that were merely looked up are also written by
    // writeOffsets.
    offsets.push_back(o);
    return o;
}

void OffsetsBase::readOffsets() {
    // Code that still holds an old entry keeps its old values and has to look the name up again to
    // see the reloaded ones.
    offsets.clear();
    try {
        std::optional<std::string> text =
            host::Files::readText(host::Files::join(host::Paths::streamingAssetsFolder(), fname), kMaxFileBytes);
        if (!text) throw std::runtime_error("no resource named offsets");
        std::istringstream lines(toAscii(*text));
        for (std::string line; std::getline(lines, line);) {
            // getline leaves the '\r' of a CRLF line, which would make parseNumber reject the last
            // number.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            std::vector<std::string> f = *ParseText(&line, ' ', '"');
            // Seven fields are a name and six numbers; further ones are ignored. A blank line has
            // one field and so ends the whole load here.
            if (f.size() < 7) throw std::runtime_error("a line with " + std::to_string(f.size()) + " fields");
            // The entry exists before its numbers are parsed, so a bad number leaves it in the
            // table. A repeated name overwrites the earlier entry.
            std::shared_ptr<Offset> o = registerOffset(f[0]);
            o->eulerAngles = {parseNumber(f[1]), parseNumber(f[2]), parseNumber(f[3])};
            o->position = {parseNumber(f[4]), parseNumber(f[5]), parseNumber(f[6])};
            o->recalcQuaternion();
        }
        host::Log::info("Loaded " + std::to_string(offsets.size()) + " offsets from " + fname);
    } catch (const std::exception& e) {
        host::Log::info("OFFSETS LOADING FROM " + fname + " exception! " + e.what());
    }
}

void OffsetsBase::writeOffsets() {
    // A developer tool: always the one file in the data folder, never a path from content.
    const std::string path = host::Files::join(host::Paths::dataFolder(), fname);
    std::ostringstream out;
    // Without a precision, to_chars writes the shortest text that reads back as the same float,
    // whatever the locale: 0.1f becomes 0.1.
    auto num = [](float v) {
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
        return ec == std::errc() ? std::string(buf, end) : std::string("0");
    };
    for (const auto& o : offsets) {
        // The quotes keep a name with spaces in one field when the line is read back.
        out << '"' << o->name << "\" " << num(o->eulerAngles.x) << ' ' << num(o->eulerAngles.y) << ' '
            << num(o->eulerAngles.z) << ' ' << num(o->position.x) << ' ' << num(o->position.y) << ' '
            << num(o->position.z) << '\n';
    }
    if (host::Files::writeText(path, out.str()))
        host::Log::info("Written " + std::to_string(offsets.size()) + " offsets to " + fname);
    else
        host::Log::info("OFFSETS SAVING TO " + fname + " exception! the file could not be written");
}
