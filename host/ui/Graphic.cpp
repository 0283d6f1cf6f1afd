/*
 * Holds the logic behind the drawable components: alpha fades, image sizes, and the breaking of
 * text into positioned glyphs. A fade is started by `crossFadeAlpha`, handed to `UiRuntime`, and
 * advanced by `tickFade` until that returns false. Text goes from the rich text parser to styled
 * runs, then to measured glyphs, then to lines, and the result is cached so that repeated size
 * queries stay cheap. Both preferred sizes of a text come from those same lines.
 */
#include "host/ui/Graphic.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/core/Text.h"
#include "host/ui/Canvas.h"
#include "host/ui/UiRuntime.h"

namespace host {

HOST_REGISTER(Image)
HOST_REGISTER(Text)
HOST_REGISTER(Outline)
HOST_REGISTER(Mask)

// ---- graphic ----

void Graphic::describe(TypeBuilder<Graphic>& t) {
    t.field("color", &Graphic::color).field("raycastTarget", &Graphic::raycastTarget);
}

void Graphic::awake() {
    UiRuntime::ensure();
    RectTransform::of(sceneObject());
}

Canvas* Graphic::canvas() const {
    return sceneObject().getComponentInParent<Canvas>();
}

// A refused call leaves any running fade as it was. A duration of zero or less goes through
// `setRendererAlpha`, which also cancels a running fade.
void Graphic::crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale) {
    if (!std::isfinite(alpha) || !std::isfinite(duration)) {
        Log::warning("Graphic.crossFadeAlpha: refused a non-finite value");
        return;
    }
    if (duration <= 0.0f) {
        setRendererAlpha(alpha);
        return;
    }
    // Starts from the alpha shown now, not from the old target, so interrupting a fade causes no
    // jump.
    m_fadeFrom = m_rendererAlpha;
    m_fadeTo = alpha;
    m_fadeDuration = duration;
    m_fadeElapsed = 0.0f;
    m_fadeUnscaled = ignoreTimeScale;
    UiRuntime::addFading(*this);
}

// `m_fadeDuration` above 0 is the mark of a running fade. Fading from 1 to 0 over 2 s, 0.5 s in,
// gives t = 0.25 and alpha 0.75.
bool Graphic::tickFade(float dt, float unscaledDt) {
    if (m_fadeDuration <= 0.0f) return false;
    m_fadeElapsed += m_fadeUnscaled ? unscaledDt : dt;
    float t = mathf::clamp01(m_fadeElapsed / m_fadeDuration);
    m_rendererAlpha = mathf::lerp(m_fadeFrom, m_fadeTo, t);
    // The last tick has already written the exact end value; clearing the duration makes this same
    // call return false.
    if (t >= 1.0f) m_fadeDuration = 0.0f;
    return m_fadeDuration > 0.0f;
}

// ---- image ----

void Image::describe(TypeBuilder<Image>& t) {
    t.field("sprite", &Image::sprite)
        .field("type", &Image::type)
        .field("fillMethod", &Image::fillMethod)
        .field("fillOrigin", &Image::fillOrigin)
        .field("fillAmount", &Image::m_fillAmount)
        .field("fillClockwise", &Image::fillClockwise)
        .field("preserveAspect", &Image::preserveAspect);
}

void Image::setFillAmount(float v) {
    // NaN has no place in a range and would pass through comparisons, so it is refused and the old
    // amount stays. Infinities go on to the clamp.
    if (std::isnan(v)) {
        Log::warning("Image.fillAmount: refused NaN");
        return;
    }
    m_fillAmount = mathf::clamp01(v);
}

float Image::preferredWidth() const {
    const Sprite* s = sprite.get();
    // Scaled to 100 pixels per unit: a sprite 64 px wide at 200 pixels per unit prefers 32.
    return s ? s->rect.width * 100.0f / s->pixelsPerUnit : 0.0f;
}

float Image::preferredHeight() const {
    const Sprite* s = sprite.get();
    return s ? s->rect.height * 100.0f / s->pixelsPerUnit : 0.0f;
}

// ---- text ----

void Text::describe(TypeBuilder<Text>& t) {
    t.field("text", &Text::m_text)
        .field("fontSize", &Text::fontSize)
        .field("fontStyle", &Text::fontStyle)
        .field("alignment", &Text::alignment)
        .field("supportRichText", &Text::supportRichText)
        .field("horizontalOverflow", &Text::horizontalOverflow)
        .field("verticalOverflow", &Text::verticalOverflow)
        .field("lineSpacing", &Text::lineSpacing);
}

std::optional<TextAnchor> Text::parseAlignment(std::string_view s) {
    // A number is tried first; one outside 0 to 8 is not cast but falls through to the name
    // lookup.
    if (auto n = text::parseInt(text::trim(s)); n && *n >= 0 && *n <= 8) return static_cast<TextAnchor>(*n);
    if (auto v = enumTable<TextAnchor>().valueOf(text::trim(s), true)) return static_cast<TextAnchor>(*v);
    return std::nullopt;
}

// The pointer is borrowed: from `font`, or from the default font, which lives until the program
// ends. It is null when neither exists, and `computeLines` then works with estimated sizes.
const Font* Text::resolvedFont() const {
    if (font) return font.get();
    return Font::defaultFont().get();
}

namespace {

struct Glyph {
    uint32_t cp;
    float advance;
    float size;
    float kern;
    FontStyle style;
    std::optional<Color> color;
};

// Relies on the style values being bit flags: 1 bold, 2 italic, 3 both. A run can add to the base
// style but not remove from it: a bold base with an italic run gives 3.
FontStyle combine(FontStyle base, bool bold, bool italic) {
    int b = static_cast<int>(base);
    bool isBold = bold || (b & 1);
    bool isItalic = italic || (b & 2);
    return static_cast<FontStyle>((isBold ? 1 : 0) | (isItalic ? 2 : 0));
}

}  // namespace

const std::vector<TextLine>& Text::layout(float width) const {
    bool wraps = horizontalOverflow == HorizontalWrapMode::Wrap && width > 0.0f;
    // Two slots, so that `preferredWidth` (unwrapped) and `preferredHeight` (wrapped) don't evict
    // each other when called in turn.
    LayoutCache& c = m_cache[wraps ? 1 : 0];
    const Font* f = resolvedFont();
    // The fields are public and can change without notice, so each call compares them all.
    // Whatever `computeLines` reads must be part of this key. Colour and alignment are left out
    // because they don't affect the lines. The width counts only when wrapping.
    if (!c.valid || c.text != m_text || c.font != f || c.fontSize != fontSize || c.fontStyle != fontStyle ||
        c.richText != supportRichText || c.overflow != horizontalOverflow || c.lineSpacing != lineSpacing ||
        (wraps && c.width != width)) {
        // The values follow the member order of `LayoutCache`. Refilling a slot replaces the lines
        // that earlier references to it point at.
        c = {true,
             m_text,
             f,
             fontSize,
             fontStyle,
             supportRichText,
             horizontalOverflow,
             lineSpacing,
             width,
             computeLines(width)};
    }
    return c.lines;
}

std::vector<TextLine> Text::computeLines(float width) const {
    const Font* f = resolvedFont();
    // A negative font size counts as 0.
    float baseSize = static_cast<float>(std::max(fontSize, 0));
    std::vector<TextRun> runs;
    if (supportRichText)
        runs = parseRichText(m_text);
    else
        runs.push_back(TextRun{m_text, false, false, 0, std::nullopt});

    std::vector<Glyph> glyphs;
    for (const TextRun& r : runs) {
        float size = r.size > 0 ? static_cast<float>(r.size) : baseSize;
        FontStyle style = combine(fontStyle, r.bold, r.italic);
        // Kerning restarts with each run, since neighbouring runs may differ in face or size.
        uint32_t prev = 0;
        for (uint32_t cp : decodeUtf8(r.text)) {
            float adv = 0.0f, kern = 0.0f;
            if (cp != '\n' && cp != '\r') {
                // Without a font, half the size stands in for each advance.
                adv = f ? f->advance(cp, size, style) : size * 0.5f;
                if (f && prev) kern = f->kerning(prev, cp, size, style);
                adv += kern;
            }
            glyphs.push_back({cp, adv, size, kern, style, r.color});
            prev = cp;
        }
    }

    bool wrap = horizontalOverflow == HorizontalWrapMode::Wrap && width > 0.0f;
    std::vector<TextLine> lines;
    std::vector<Glyph> line;
    // Turns glyphs into a line and appends it, leaving the input as it is; the caller clears or
    // replaces it.
    auto finish = [&](std::vector<Glyph>& g) {
        TextLine out;
        // An empty line takes its height from the base size; any other from its largest glyph.
        float size = g.empty() ? baseSize : 0.0f;
        out.glyphs.reserve(g.size());
        for (const Glyph& x : g) {
            appendUtf8(out.text, x.cp);
            // The advance already contains the kerning, yet the pen must move by it before
            // drawing. At width 20, with a font advance of 10 and kerning -1, x is 19, the stored
            // advance 9 and the new width 29.
            out.glyphs.push_back({x.cp, out.width + x.kern, x.advance, x.size, x.style, x.color});
            out.width += x.advance;
            size = std::max(size, x.size);
        }
        out.height = (f ? f->lineHeight(size) : size * 1.15f) * lineSpacing;
        out.ascent = f ? f->ascent(size) : size;
        lines.push_back(std::move(out));
    };
    auto widthOf = [](const std::vector<Glyph>& g) {
        float w = 0;
        for (const Glyph& x : g) w += x.advance;
        return w;
    };
    for (const Glyph& g : glyphs) {
        // Dropped, so "\r\n" breaks a line once.
        if (g.cp == '\r') continue;
        if (g.cp == '\n') {
            finish(line);
            line.clear();
            continue;
        }
        line.push_back(g);
        // A lone glyph stays even when wider than the limit; otherwise a very narrow width would
        // yield nothing but empty lines. The small tolerance absorbs rounding in the sum.
        if (!wrap || line.size() < 2 || widthOf(line) <= width + 1e-3f) continue;
        if (g.cp == ' ') continue;  // trailing spaces hang past the edge
        // Break at the last space before this glyph, or before this glyph inside a long word.
        int lastSpace = -1;
        // Starts before the glyph just added, which is known not to be a space. With 10 px glyphs
        // and width 30, "ab cd" overflows at "c": the space at index 2 is found, "ab" is finished
        // and "c" starts the next line.
        for (int i = static_cast<int>(line.size()) - 2; i >= 0; --i)
            if (line[i].cp == ' ') {
                lastSpace = i;
                break;
            }
        std::vector<Glyph> rest;
        if (lastSpace > 0 || (lastSpace == 0 && line.size() > 1)) {
            rest.assign(line.begin() + lastSpace + 1, line.end());
            // Removes the space at the break too, so it counts in neither line's width.
            line.resize(lastSpace);
            while (!line.empty() && line.back().cp == ' ') line.pop_back();
        } else {
            rest.push_back(line.back());
            line.pop_back();
        }
        finish(line);
        line = std::move(rest);
    }
    // Runs even with nothing left: empty text has one empty line, and text ending in "\n" gets an
    // empty last line.
    finish(line);
    return lines;
}

float Text::preferredWidth() const {
    float w = 0.0f;
    for (const TextLine& l : layout(0.0f)) w = std::max(w, l.width);
    return w;
}

// Depends on the rect's current width, so the width must be settled before the height is asked
// for. Without a rect the text is measured unwrapped.
float Text::preferredHeight() const {
    const RectTransform* rt = RectTransform::find(sceneObject());
    float width = rt ? rt->rect().width : 0.0f;
    float h = 0.0f;
    for (const TextLine& l : layout(width)) h += l.height;
    return h;
}

// ---- effects ----

void Outline::describe(TypeBuilder<Outline>& t) {
    t.field("effectColor", &Outline::effectColor)
        .field("effectDistance", &Outline::effectDistance)
        .field("useGraphicAlpha", &Outline::useGraphicAlpha);
}

void Mask::describe(TypeBuilder<Mask>& t) {
    t.field("showMaskGraphic", &Mask::showMaskGraphic);
}

}  // namespace host
