/*
 * Turns numbers and vectors into text and back with to_chars and from_chars, which ignore the
 * locale, so the decimal point is "." everywhere. The float and double formatters name non-finite
 * values and print negative zero as "0"; vectors go through formatFixed. The parsers share one
 * template that trims first and accepts only text used up to its end.
 */
#include "host/core/Text.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace host::text {

std::string formatFloat(float v) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    // With seven digits, 1234567 prints in full, while 12345678 needs an eighth and switches to an
    // exponent: "1.234568e+07".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    std::string s(buf, r.ptr);
    if (s == "-0") s = "0";
    return s;
}

std::string formatDouble(double v, int significantDigits) {
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, significantDigits);
    std::string s(buf, r.ptr);
    if (s == "-0") s = "0";
    return s;
}

std::string formatInt(long long v) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string formatFixed(double v, int decimals) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
    std::string s(buf, r.ptr);
    // "-0.0" reads badly; a value that rounds to zero prints unsigned.
    if (!s.empty() && s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
    return s;
}

std::string formatVector(Vector2 v) { return "(" + formatFixed(v.x, 1) + ", " + formatFixed(v.y, 1) + ")"; }

std::string formatVector(Vector3 v) {
    return "(" + formatFixed(v.x, 1) + ", " + formatFixed(v.y, 1) + ", " + formatFixed(v.z, 1) + ")";
}

std::string formatQuaternion(const Quaternion& q) {
    return "(" + formatFixed(q.x, 1) + ", " + formatFixed(q.y, 1) + ", " + formatFixed(q.z, 1) + ", " +
           formatFixed(q.w, 1) + ")";
}

template <typename T>
static std::optional<T> parseWhole(std::string_view s) {
    s = trim(s);
    // from_chars does not accept a leading plus, so one is dropped here: "+5" parses as 5.
    if (!s.empty() && s[0] == '+') s.remove_prefix(1);
    T v{};
    auto r = std::from_chars(s.data(), s.data() + s.size(), v);
    // Stopping early is a failure too: "12px" ends at "p", and "1.5" read as an int ends at the
    // point.
    if (r.ec != std::errc() || r.ptr != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

std::optional<float> parseFloat(std::string_view s) { return parseWhole<float>(s); }
std::optional<double> parseDouble(std::string_view s) { return parseWhole<double>(s); }
std::optional<int> parseInt(std::string_view s) { return parseWhole<int>(s); }

std::string toLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string toUpper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string_view trim(std::string_view s) {
    const char* ws = " \t\r\n\f\v";
    size_t b = s.find_first_not_of(ws);
    // Whitespace alone gives an empty view. Otherwise the result points into the caller's
    // characters and must not outlive them.
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(ws);
    return s.substr(b, e - b + 1);
}

bool startsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
// The size test comes first because the subtraction would wrap around for a suffix longer than the
// text.
bool endsWith(std::string_view s, std::string_view x) {
    return s.size() >= x.size() && s.substr(s.size() - x.size()) == x;
}

}  // namespace host::text
