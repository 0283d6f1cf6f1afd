// A sprite: a rectangle of a texture with a pivot, drawn at 100 pixels per unit. An asset:
// components own it by shared_ptr, other code may keep a Ref.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "host/math/Math.h"
#include "host/render/Asset.h"
#include "host/render/Texture2D.h"

namespace host {

class Sprite : public Asset<Sprite> {
public:
    Sprite() = default;
    static const TypeInfo& staticType();
    // pixelsPerUnit <= 0 falls back to 100.
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          std::string name = {});
    // The picture "icons/<name>.png" of the content folder as a sprite over the whole of it, read
    // once and kept; none (warned once) when there is no such picture or it does not decode. Scene
    // files name one as {"asset": "<name>"} in a sprite field.
    static std::shared_ptr<Sprite> load(std::string_view name);

    std::shared_ptr<Texture2D> texture;  // shared with other sprites of the atlas; may be null
    Rect rect;                           // [Units: px] the part of the texture shown
    Vector2 pivot{0.5f, 0.5f};           // normalised within rect
    float pixelsPerUnit = 100.0f;        // [Limit: > 0]
};

inline const TypeInfo& Sprite::staticType() {
    static const TypeInfo* info = makeAssetType("Sprite");
    return *info;
}

inline std::shared_ptr<Sprite> Sprite::create(std::shared_ptr<Texture2D> texture, Rect rect, Vector2 pivot,
                                              float pixelsPerUnit, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->texture = std::move(texture);
    s->rect = rect;
    s->pivot = pivot;
    s->pixelsPerUnit = pixelsPerUnit > 0.0f ? pixelsPerUnit : 100.0f;
    s->setName(std::move(name));
    return s;
}

}  // namespace host
