// A TrueType font family read with stb_truetype: glyph advances, kerning and line metrics at
// any pixel size, for text measurement and layout. The default is DejaVu Sans from the system's
// fonts-dejavu-core package.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/core/Handle.h"
#include "host/core/Reflection.h"

namespace host {

#define HOST_FONT_STYLE_(X) X(Normal, 0) X(Bold, 1) X(Italic, 2) X(BoldAndItalic, 3)
HOST_ENUM(FontStyle, int32_t, HOST_FONT_STYLE_)

// One glyph drawn as coverage (0..255), top row first; the offsets place its top-left corner from
// the pen on the baseline, x right and y up.
struct GlyphBitmap {
    int width = 0, height = 0;
    int left = 0, top = 0;  // [Units: px]
    std::vector<uint8_t> coverage;
};

class Font : public Object {
public:
    static constexpr const char* kDejaVuFolder = "/usr/share/fonts/truetype/dejavu/";  // Debian's place

    // The regular face from `regularPath`; the other styles from the given paths, falling back to
    // the regular face. Null (logged) when the regular face can't be read.
    static std::shared_ptr<Font> load(const std::string& regularPath, const std::string& boldPath = {},
                                      const std::string& italicPath = {},
                                      const std::string& boldItalicPath = {});
    static std::shared_ptr<Font> defaultFont();  // DejaVu Sans; null (logged once) when absent
    // The fonts built into the host by resource name: "Arial.ttf" is the default font, as is its
    // own name "DejaVuSans.ttf"; null for any other name.
    static std::shared_ptr<Font> builtinResource(std::string_view name);

    float advance(uint32_t codepoint, float pixelSize, FontStyle style) const;  // [Units: px]
    float kerning(uint32_t left, uint32_t right, float pixelSize, FontStyle style) const;
    float ascent(float pixelSize) const;      // above the baseline, > 0
    float descent(float pixelSize) const;     // below the baseline, > 0
    float lineHeight(float pixelSize) const;  // ascent + descent + line gap
    // Draws one glyph at the size; an empty bitmap for spaces and glyphs without outlines.
    void rasterize(uint32_t codepoint, float pixelSize, FontStyle style, GlyphBitmap& out) const;

    ~Font() override;

    struct Face;  // one style's file and metrics

private:
    Font();
    const Face& face(FontStyle style) const;
    std::vector<std::unique_ptr<Face>> m_faces;  // Normal, Bold, Italic, BoldAndItalic (may alias 0)
    int m_faceIndex[4] = {0, 0, 0, 0};
};

// UTF-8 to code points; a bad byte reads as U+FFFD.
std::vector<uint32_t> decodeUtf8(std::string_view text);
void appendUtf8(std::string& out, uint32_t codepoint);
std::string encodeUtf8(const std::vector<uint32_t>& codepoints);

}  // namespace host
