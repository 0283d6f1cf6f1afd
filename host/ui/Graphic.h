// Things drawn on a canvas: the graphic base (colour, raycast target, alpha fades), images
// (simple, sliced, tiled or filled), text with rich text and real font metrics, outlines and
// masks. Nothing here draws; the renderer reads these.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/ui/Font.h"
#include "host/ui/Layout.h"
#include "host/ui/RectTransform.h"
#include "host/ui/RichText.h"
#include "host/ui/Sprite.h"

namespace host {

class Canvas;

class Graphic : public Component {
    HOST_COMPONENT(Graphic, Component)
public:
    Color color = Color::white();
    bool raycastTarget = true;

    RectTransform& rectTransform() { return RectTransform::of(sceneObject()); }
    Canvas* canvas() const;  // the nearest canvas above, or null
    // Fades the drawn alpha (not `color`) to `alpha` over `duration` seconds; 0 is at once.
    void crossFadeAlpha(float alpha, float duration, bool ignoreTimeScale);
    float rendererAlpha() const { return m_rendererAlpha; }
    void setRendererAlpha(float a) {
        m_rendererAlpha = a;
        m_fadeDuration = 0;
    }
    bool tickFade(float dt, float unscaledDt);  // false when no fade is running

    void awake() override;
    static void describe(TypeBuilder<Graphic>& t);

private:
    float m_rendererAlpha = 1.0f;
    float m_fadeFrom = 1.0f, m_fadeTo = 1.0f, m_fadeDuration = 0.0f, m_fadeElapsed = 0.0f;
    bool m_fadeUnscaled = false;
};

#define HOST_IMAGE_TYPE_(X) X(Simple, 0) X(Sliced, 1) X(Tiled, 2) X(Filled, 3)
HOST_ENUM(ImageType, int32_t, HOST_IMAGE_TYPE_)
#define HOST_FILL_METHOD_(X) X(Horizontal, 0) X(Vertical, 1) X(Radial90, 2) X(Radial180, 3) X(Radial360, 4)
HOST_ENUM(FillMethod, int32_t, HOST_FILL_METHOD_)

class Image : public Graphic, public LayoutSource {
    HOST_COMPONENT(Image, Graphic)
public:
    Ref<Sprite> sprite;  // owned by its asset store (a bundle, an icon holder)
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Horizontal;
    int fillOrigin = 0;  // 0: from the left (or bottom)
    bool fillClockwise = true;
    bool preserveAspect = false;

    float fillAmount() const { return m_fillAmount; }
    void setFillAmount(float v);  // clamped to 0..1; NaN refused with a warning

    float preferredWidth() const override;  // the sprite's size in pixels, 0 without one
    float preferredHeight() const override;
    static void describe(TypeBuilder<Image>& t);

private:
    float m_fillAmount = 1.0f;
};

#define HOST_H_WRAP_(X) X(Wrap, 0) X(Overflow, 1)
HOST_ENUM(HorizontalWrapMode, int32_t, HOST_H_WRAP_)
#define HOST_V_WRAP_(X) X(Truncate, 0) X(Overflow, 1)
HOST_ENUM(VerticalWrapMode, int32_t, HOST_V_WRAP_)

// One shown character of a laid-out line.
struct TextGlyph {
    uint32_t codepoint = 0;
    float x = 0;        // [Units: px] its pen position from the line's start, kerning included
    float advance = 0;  // to the next glyph, kerning with the previous one included
    float size = 0;     // [Units: px] its font size
    FontStyle style = FontStyle::Normal;
    std::optional<Color> color;  // from rich text; none: the text's colour
};

// One laid-out line of a text.
struct TextLine {
    std::string text;  // shown characters, tags removed
    float width = 0;   // [Units: px]
    float height = 0;
    float ascent = 0;  // [Units: px] baseline below the line's top
    std::vector<TextGlyph> glyphs;
};

class Text : public Graphic, public LayoutSource {
    HOST_COMPONENT(Text, Graphic)
public:
    std::shared_ptr<Font> font;  // null: the default font
    int fontSize = 14;
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool supportRichText = true;  // off for names read from files
    HorizontalWrapMode horizontalOverflow = HorizontalWrapMode::Wrap;
    VerticalWrapMode verticalOverflow = VerticalWrapMode::Truncate;
    float lineSpacing = 1.0f;

    const std::string& text() const { return m_text; }
    void setText(std::string t) { m_text = std::move(t); }
    static std::optional<TextAnchor> parseAlignment(std::string_view s);  // a name (case-blind) or 0..8

    const Font* resolvedFont() const;
    // Lines broken at "\n" and, when wrapping, at spaces to fit `width` (<= 0: no wrapping).
    std::vector<TextLine> layoutLines(float width) const { return layout(width); }
    const std::vector<TextLine>& layout(float width) const;  // the same, valid until the next call
    float preferredWidth() const override;   // the widest line, unwrapped
    float preferredHeight() const override;  // the lines at the rect's width
    static void describe(TypeBuilder<Text>& t);

private:
    // The last layouts, unwrapped and wrapped: layout passes ask for sizes many times a frame.
    struct LayoutCache {
        bool valid = false;
        std::string text;
        const Font* font = nullptr;
        int fontSize = 0;
        FontStyle fontStyle = FontStyle::Normal;
        bool richText = true;
        HorizontalWrapMode overflow = HorizontalWrapMode::Wrap;
        float lineSpacing = 1.0f, width = 0.0f;
        std::vector<TextLine> lines;
    };
    std::vector<TextLine> computeLines(float width) const;
    std::string m_text;
    mutable LayoutCache m_cache[2];
};

class Outline : public Component {
    HOST_COMPONENT(Outline, Component)
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vector2 effectDistance{1, -1};
    bool useGraphicAlpha = true;
    static void describe(TypeBuilder<Outline>& t);
};

// Clips what lies under it (drawing and hits) to its rect.
class Mask : public Component {
    HOST_COMPONENT(Mask, Component)
public:
    bool showMaskGraphic = true;
    static void describe(TypeBuilder<Mask>& t);
};

}  // namespace host
