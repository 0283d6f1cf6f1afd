/*
 * Keeps a world text's size settings within limits, in the setters and again when they are read,
 * and describes the fields that scene files set.
 */
#include "host/render/TextMesh.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"

namespace host {

HOST_REGISTER(TextMesh)

void TextMesh::setFontSize(int size) {
    m_fontSize = mathf::clamp(size, 0, 300);
}

void TextMesh::setCharacterSize(float s) {
    if (!std::isfinite(s) || s <= 0) {
        Log::warning("TextMesh on " + sceneObject().name() + ": refusing character size " + std::to_string(s));
        return;
    }
    m_characterSize = s;
}

// Scene files set the fields directly: read them within their limits.
int TextMesh::pixelSize() const {
    // A negative size from a file falls back to the default just as 0 does, and 500 is read as
    // 300.
    return m_fontSize > 0 ? std::min(m_fontSize, 300) : kDefaultFontSize;
}

float TextMesh::unitsPerPixel() const {
    // With character size 1, 13 px text is 1.3 local units tall.
    return std::isfinite(m_characterSize) && m_characterSize > 0 ? m_characterSize * 0.1f : 0.1f;
}

void TextMesh::describe(TypeBuilder<TextMesh>& t) {
    t.field("text", &TextMesh::text)
        .field("color", &TextMesh::color)
        .field("alignment", &TextMesh::alignment)
        .field("anchor", &TextMesh::anchor)
        .field("fontSize", &TextMesh::m_fontSize)
        .field("characterSize", &TextMesh::m_characterSize);
}

}  // namespace host
