/*
 * Reads TrueType files into faces through stb_truetype and measures and draws glyphs from them,
 * next to the UTF-8 conversions that text layout uses. `load` builds a font around a regular face,
 * which the line metrics read directly, while `advance`, `kerning` and `rasterize` first pick a
 * face by style. Metrics are kept in font units and become pixels through `scalePerPixel` times
 * the pixel size, so one loaded font serves different sizes. Glyph indexes and advances are cached
 * in the face on first use, even from const calls.
 */
#include "host/ui/Font.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/core/Log.h"

// Private copy of the implementation: static functions, so no other user of stb clashes.
#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

namespace host {

// `info` points into the buffer of `bytes` instead of copying it, so `bytes` must not change or be
// freed while the face is in use. Faces are held by unique_ptr, which keeps both at a fixed
// address when `m_faces` grows.
struct Font::Face {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info{};
    float ascentUnits = 0, descentUnits = 0, lineGapUnits = 0;
    float scalePerPixel = 0;                           // font units -> px at a 1 px em
    mutable std::unordered_map<uint32_t, int> glyphs;  // code point -> glyph index
    mutable std::unordered_map<int, float> advances;   // glyph index -> advance in font units

    // A code point the font lacks gives index 0, the missing-glyph shape. That answer is cached
    // too, so all missing characters share one entry in `advances`.
    int glyph(uint32_t cp) const {
        auto it = glyphs.find(cp);
        if (it != glyphs.end()) return it->second;
        int g = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
        glyphs.emplace(cp, g);
        return g;
    }
};

static std::unique_ptr<Font::Face> readFace(const std::string& path) {
    std::error_code ec;
    // The error_code overload makes a failed lookup count as "not a file" instead of throwing. An
    // empty path is how `load` receives a style that was not given.
    if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
    std::ifstream in(path, std::ios::binary);
    auto face = std::make_unique<Font::Face>();
    face->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    int offset = stbtt_GetFontOffsetForIndex(face->bytes.data(), 0);
    if (face->bytes.size() < 12 || offset < 0 || !stbtt_InitFont(&face->info, face->bytes.data(), offset))
        return nullptr;
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&face->info, &a, &d, &g);
    face->ascentUnits = static_cast<float>(a);
    // stb reports the descent as a negative number below the baseline; it is stored positive so
    // that `lineHeight` can simply add it.
    face->descentUnits = static_cast<float>(-d);
    face->lineGapUnits = static_cast<float>(g);
    // One em at 1 px: in a font of 2048 units per em this is 1/2048, so an advance of 1024 units
    // at 16 px measures 8 px.
    face->scalePerPixel = stbtt_ScaleForMappingEmToPixels(&face->info, 1.0f);
    return face;
}

// Constructor and destructor are defined here because destroying `m_faces` needs the complete
// `Face`, which the header only declares.
Font::Font() = default;
Font::~Font() = default;

std::shared_ptr<Font> Font::load(const std::string& regularPath, const std::string& boldPath,
                                 const std::string& italicPath, const std::string& boldItalicPath) {
    auto regular = readFace(regularPath);
    if (!regular) {
        Log::error("Font: can't read the font file " + regularPath);
        return nullptr;
    }
    // The constructor is private, which rules out make_shared.
    std::shared_ptr<Font> font(new Font());
    font->m_faces.push_back(std::move(regular));
    // The order must match the `FontStyle` values 1 to 3, since slot i + 1 of `m_faceIndex`
    // belongs to path i. With only an italic file found, `m_faces` holds two faces and the index
    // reads 0, 0, 1, 0: bold and bold italic fall back to the regular face.
    const std::string* others[3] = {&boldPath, &italicPath, &boldItalicPath};
    for (int i = 0; i < 3; ++i)
        if (auto f = readFace(*others[i])) {
            font->m_faces.push_back(std::move(f));
            font->m_faceIndex[i + 1] = static_cast<int>(font->m_faces.size()) - 1;
        }
    return font;
}

std::shared_ptr<Font> Font::defaultFont() {
    // Never destroyed: fonts are objects, and the object table may be gone at exit.
    static std::shared_ptr<Font>& font = *new std::shared_ptr<Font>();
    static bool tried = false;
    if (!tried) {
        // Set before the attempt, so a failure is remembered as well: later calls return the null
        // font without touching the disk or logging again.
        tried = true;
        std::string dir = kDejaVuFolder;
        std::error_code ec;
        if (!std::filesystem::is_regular_file(dir + "DejaVuSans.ttf", ec)) {
            Log::error("Font: DejaVu Sans is missing (" + dir +
                       "DejaVuSans.ttf); install the fonts-dejavu-core package (scripts/install-deps)");
            return nullptr;
        }
        font = load(dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf", dir + "DejaVuSans-Oblique.ttf",
                    dir + "DejaVuSans-BoldOblique.ttf");
        if (font) font->setName("DejaVuSans");
    }
    return font;
}

std::shared_ptr<Font> Font::builtinResource(std::string_view name) {
    if (name == "Arial.ttf" || name == "DejaVuSans.ttf") return defaultFont();
    return nullptr;
}

// A style outside 0 to 3 is treated as Normal. The regular face is always at index 0, so the
// lookup finds a face for any style.
const Font::Face& Font::face(FontStyle style) const {
    int i = static_cast<int>(style);
    if (i < 0 || i > 3) i = 0;
    return *m_faces[m_faceIndex[i]];
}

// Keyed by glyph index, not code point, and stored unscaled, so a single entry answers for every
// pixel size.
float Font::advance(uint32_t codepoint, float pixelSize, FontStyle style) const {
    const Face& f = face(style);
    int g = f.glyph(codepoint);
    auto it = f.advances.find(g);
    if (it == f.advances.end()) {
        int adv = 0, lsb = 0;
        stbtt_GetGlyphHMetrics(&f.info, g, &adv, &lsb);
        it = f.advances.emplace(g, static_cast<float>(adv)).first;
    }
    return it->second * f.scalePerPixel * pixelSize;
}

// The pair's order matters, and the result is often negative, pulling the right glyph closer. Both
// glyphs are looked up in the same face, so a pair that spans two styles can't be measured here.
float Font::kerning(uint32_t left, uint32_t right, float pixelSize, FontStyle style) const {
    const Face& f = face(style);
    return static_cast<float>(stbtt_GetGlyphKernAdvance(&f.info, f.glyph(left), f.glyph(right))) *
           f.scalePerPixel * pixelSize;
}

void Font::rasterize(uint32_t codepoint, float pixelSize, FontStyle style, GlyphBitmap& out) const {
    const Face& f = face(style);
    // Cleared before the early returns, so a caller that reuses one bitmap never sees the previous
    // glyph.
    out = GlyphBitmap();
    // Written as a negated comparison so that NaN is refused along with zero and negative sizes.
    if (!(pixelSize > 0.0f)) return;
    int g = f.glyph(codepoint);
    float scale = f.scalePerPixel * pixelSize;
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBox(&f.info, g, scale, scale, &x0, &y0, &x1, &y1);
    if (x1 <= x0 || y1 <= y0) return;
    out.width = x1 - x0;
    out.height = y1 - y0;
    out.left = x0;
    // A box starting at y0 = -10 has its top row 10 px above the baseline, which gives top = 10.
    out.top = -y0;  // stb counts y downward from the baseline
    out.coverage.assign(size_t(out.width) * size_t(out.height), 0);
    // The stride equals the width: rows are packed without padding, matching the size of
    // `coverage`.
    stbtt_MakeGlyphBitmap(&f.info, out.coverage.data(), out.width, out.height, out.width, scale, scale, g);
}

// The vertical metrics come from the regular face whatever the style, so bold or italic words
// don't shift a line's baseline or height.
float Font::ascent(float pixelSize) const {
    return m_faces[0]->ascentUnits * m_faces[0]->scalePerPixel * pixelSize;
}
float Font::descent(float pixelSize) const {
    return m_faces[0]->descentUnits * m_faces[0]->scalePerPixel * pixelSize;
}
float Font::lineHeight(float pixelSize) const {
    const Face& f = *m_faces[0];
    return (f.ascentUnits + f.descentUnits + f.lineGapUnits) * f.scalePerPixel * pixelSize;
}

std::vector<uint32_t> decodeUtf8(std::string_view s) {
    std::vector<uint32_t> out;
    // Each code point or U+FFFD consumes at least one byte, so the byte count is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // The lead byte's high bits tell how many continuation bytes follow; -1 marks a byte that
        // can't start a sequence, such as a stray continuation byte.
        int extra = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        if (extra < 0) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload bits. For C3 A9, extra is 1 and the mask 0x1F,
        // leaving 3; the loop then makes (3 << 6) | 0x29 = 0xE9, "é".
        uint32_t cp = extra == 0 ? c : (c & (0x3F >> extra));
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            // The bounds test comes first, so a sequence cut off at the end of the text is caught
            // before reading past it.
            if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        }
        if (!ok) {
            out.push_back(0xFFFD);
            // Only the lead byte is skipped; the bytes after it are read afresh. C3 41 therefore
            // gives U+FFFD and then "A", not a swallowed letter.
            ++i;
            continue;
        }
        out.push_back(cp);
        i += extra + 1;
    }
    return out;
}

// Picks the shortest form for the value: U+20AC falls in the three-byte range and is written as E2
// 82 AC.
void appendUtf8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Not an exact inverse of `decodeUtf8` for bad input: a byte that was read as U+FFFD is written
// back as the three bytes of that character.
std::string encodeUtf8(const std::vector<uint32_t>& cps) {
    std::string s;
    for (uint32_t c : cps) appendUtf8(s, c);
    return s;
}

}  // namespace host
