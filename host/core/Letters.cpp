/*
 * Changes the case of UTF-8 text one code point at a time: decode, map through the C library's
 * wide-character tables, encode again. Both public functions share one template. The result can
 * differ in byte length from the input.
 */
#include "host/core/Letters.h"

#include <locale.h>

#include <cstdint>
#include <cwctype>

#include "host/core/Text.h"
#include "host/ui/Font.h"

namespace host::text {

namespace {

locale_t unicodeLocale() {
    // Created once and kept, so the mapping does not depend on the program's current locale.
    static const locale_t loc = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    return loc;
}

template <bool Upper>
std::string mapLetters(std::string_view s) {
    locale_t loc = unicodeLocale();
    if (!loc) return Upper ? toUpper(s) : toLower(s);                   // no Unicode tables: ASCII at least
    static constexpr uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};  // shorter forms are no UTF-8
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte gives the length: for C3 A9 it is 2, the mask 0x1F leaves 3, and the next
        // byte makes 0xE9.
        size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? c : len == 0 ? 0 : (c & (0x7F >> len));
        bool whole = len > 0 && i + len <= s.size();
        for (size_t k = 1; whole && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            whole = (cc >> 6) == 2;
            cp = (cp << 6) | (cc & 0x3F);
        }
        if (whole && (cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) whole = false;
        // A malformed byte is copied unchanged and decoding resumes at the next one, so no input
        // is dropped.
        if (!whole) {
            out.push_back(s[i++]);
            continue;
        }
        wint_t m =
            Upper ? towupper_l(static_cast<wint_t>(cp), loc) : towlower_l(static_cast<wint_t>(cp), loc);
        appendUtf8(out, static_cast<uint32_t>(m));
        i += len;
    }
    return out;
}

}  // namespace

std::string toLowerLetters(std::string_view s) {
    return mapLetters<false>(s);
}
std::string toUpperLetters(std::string_view s) {
    return mapLetters<true>(s);
}

}  // namespace host::text
