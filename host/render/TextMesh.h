// Text drawn in the world: glyphs laid out in the object's own x-y plane, readable from its front
// (looking along +z at it), and lit by nothing. A line is fontSize x characterSize / 10 units tall,
// so a larger font at a smaller character size gives the same text, crisper.
#pragma once

#include <memory>
#include <string>

#include "host/core/Object.h"
#include "host/math/Math.h"
#include "host/ui/Font.h"
#include "host/ui/Layout.h"

namespace host {

#define HOST_TEXT_ALIGNMENT_(X) X(Left, 0) X(Center, 1) X(Right, 2)
HOST_ENUM(TextAlignment, int32_t, HOST_TEXT_ALIGNMENT_)

class TextMesh : public Component {
    HOST_COMPONENT(TextMesh, Component)
public:
    std::string text;             // "\n" breaks lines
    Color color = Color::white();
    std::shared_ptr<Font> font;   // null: the default font
    TextAlignment alignment = TextAlignment::Left;  // of the lines within the block
    TextAnchor anchor = TextAnchor::UpperLeft;      // the block's point at the object's origin

    int fontSize() const { return m_fontSize; }
    void setFontSize(int size);  // [Limit: 0..300] 0: the font's own size, 13
    float characterSize() const { return m_characterSize; }
    void setCharacterSize(float s);  // [Limit: > 0] non-finite or not positive refused with a warning

    // [Units: px] the pixel size glyphs are laid out and drawn at, and local units per such pixel.
    int pixelSize() const;
    float unitsPerPixel() const;

    static constexpr int kDefaultFontSize = 13;
    static void describe(TypeBuilder<TextMesh>& t);

private:
    int m_fontSize = 0;
    float m_characterSize = 1.0f;
};

}  // namespace host
