// A sprite: a rectangle of a texture with a pivot, drawn at 100 pixels per unit. Sprites are
// assets: owners hold them by shared_ptr, components by Ref.
#pragma once

#include <memory>
#include <string>

#include "host/core/Handle.h"
#include "host/math/Math.h"

namespace host {

class Texture2D;

class Sprite : public Object {
public:
    Sprite() = default;
    static std::shared_ptr<Sprite> create(std::shared_ptr<Texture2D> texture, Rect rect,
                                          Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100.0f,
                                          std::string name = {});

    std::shared_ptr<Texture2D> texture;  // shared with other sprites of the atlas; may be null
    Rect rect;                           // [Units: px] the part of the texture shown
    Vector2 pivot{0.5f, 0.5f};           // normalised within rect
    float pixelsPerUnit = 100.0f;        // [Limit: > 0]
};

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
