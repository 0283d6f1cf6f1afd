/*
 * Rasterises glyphs on demand and packs them into shared coverage pages. glyph() looks in its
 * cache first; on a miss it rasterises, asks place() for a spot and copies the pixels in. When no
 * page has room it clears everything and tries once more. Any uv or page number kept from before
 * is then stale, which a change of generation() shows.
 */
#include "host/render/GlyphAtlas.h"

#include <algorithm>

namespace host {

namespace {
constexpr int kPad = 1;  // empty pixels around each glyph, so filtering never reads a neighbour
}

GlyphAtlas& GlyphAtlas::instance() {
    static GlyphAtlas atlas;
    return atlas;
}

void GlyphAtlas::clear() {
    m_pages.clear();
    m_glyphs.clear();
    ++m_generation;
}

bool GlyphAtlas::place(int w, int h, int& pageIndex, int& x, int& y) {
    if (w + 2 * kPad > kPageSize || h + 2 * kPad > kPageSize) return false;
    // The extra turn past the last page adds a fresh one, which then exists when it is indexed
    // below.
    for (size_t i = 0; i <= m_pages.size(); ++i) {
        if (i == m_pages.size()) {
            if (int(m_pages.size()) >= kMaxPages) return false;
            Page fresh;
            fresh.coverage.assign(size_t(kPageSize) * kPageSize, 0);
            m_pages.push_back(std::move(fresh));
        }
        Page& p = m_pages[i];
        // Closing a shelf moves down by its tallest glyph, padding included. Space left on it is
        // not used again.
        if (p.shelfX + w + 2 * kPad > kPageSize) {  // next shelf
            p.shelfY += p.shelfHeight;
            p.shelfX = 0;
            p.shelfHeight = 0;
        }
        if (p.shelfY + h + 2 * kPad > kPageSize) continue;
        x = p.shelfX + kPad;
        y = p.shelfY + kPad;
        p.shelfX += w + 2 * kPad;
        p.shelfHeight = std::max(p.shelfHeight, h + 2 * kPad);
        pageIndex = int(i);
        return true;
    }
    return false;
}

const GlyphAtlas::Glyph& GlyphAtlas::glyph(const Font& font, uint32_t codepoint, int pixelSize, FontStyle style) {
    // Clamped before the key is built, so sizes 300 and 500 share one entry.
    pixelSize = std::clamp(pixelSize, 1, kMaxPixelSize);
    Key key{font.handle(), codepoint, pixelSize, int(style)};
    // The reference returned lasts until the next clear(), which a later glyph() call may itself
    // trigger.
    if (auto it = m_glyphs.find(key); it != m_glyphs.end()) return it->second;
    GlyphBitmap bmp;
    font.rasterize(codepoint, float(pixelSize), style, bmp);
    Glyph g;
    if (bmp.width > 0 && bmp.height > 0) {
        int pageIndex = 0, x = 0, y = 0;
        if (!place(bmp.width, bmp.height, pageIndex, x, y)) {
            clear();  // full: start over; text drawn earlier this frame is redrawn right next frame
            // Failing on an empty atlas means the glyph is larger than a page; a blank entry is
            // cached for it.
            if (!place(bmp.width, bmp.height, pageIndex, x, y)) return m_glyphs[key];
        }
        Page& p = m_pages[size_t(pageIndex)];
        for (int r = 0; r < bmp.height; ++r) {  // bitmap top row first; pages bottom row first
            const uint8_t* src = &bmp.coverage[size_t(r) * size_t(bmp.width)];
            uint8_t* dst = &p.coverage[size_t(y + bmp.height - 1 - r) * kPageSize + size_t(x)];
            std::copy(src, src + bmp.width, dst);
        }
        ++p.revision;
        float s = 1.0f / float(kPageSize);
        g.page = pageIndex;
        g.uv = Rect(x * s, y * s, bmp.width * s, bmp.height * s);
        g.width = float(bmp.width);
        g.height = float(bmp.height);
        g.left = float(bmp.left);
        g.top = float(bmp.top);
    }
    return m_glyphs.emplace(key, g).first->second;
}

}  // namespace host
