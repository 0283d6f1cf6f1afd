// Pages of rasterised glyphs for drawing text: each (font, code point, pixel size, style) is drawn
// once with stb_truetype and packed into a coverage page on shelves. When every page is full the
// atlas starts over and its generation grows.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "host/math/Math.h"
#include "host/ui/Font.h"

namespace host {

class GlyphAtlas {
public:
    static constexpr int kPageSize = 1024;  // [Units: px] per side
    static constexpr int kMaxPages = 4;
    static constexpr int kMaxPixelSize = 300;

    struct Page {
        std::vector<uint8_t> coverage;  // kPageSize^2, rows from the bottom (texture order)
        uint64_t revision = 0;          // grows with every glyph added
        int shelfX = 0, shelfY = 0, shelfHeight = 0;
    };
    struct Glyph {
        int page = -1;            // -1: nothing to draw (a space)
        Rect uv;                  // in the page, 0..1 from the bottom-left
        float width = 0, height = 0;  // [Units: px] of the bitmap
        float left = 0, top = 0;      // its top-left corner from the pen on the baseline, y up
    };

    static GlyphAtlas& instance();
    // The glyph at a whole pixel size (clamped to 1..kMaxPixelSize); drawn on first use.
    const Glyph& glyph(const Font& font, uint32_t codepoint, int pixelSize, FontStyle style);
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const Page& page(int i) const { return m_pages[size_t(i)]; }
    uint64_t generation() const { return m_generation; }
    void clear();  // every page and glyph dropped

private:
    struct Key {
        Handle font;
        uint32_t codepoint;
        int size;
        int style;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        size_t operator()(const Key& k) const {
            return HandleHash()(k.font) ^ (size_t(k.codepoint) * 2654435761u) ^ (size_t(k.size) << 20) ^
                   (size_t(k.style) << 29);
        }
    };
    bool place(int w, int h, int& page, int& x, int& y);

    std::vector<Page> m_pages;
    std::unordered_map<Key, Glyph, KeyHash> m_glyphs;
    uint64_t m_generation = 0;
};

}  // namespace host
