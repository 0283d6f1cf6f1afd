// A texture that a camera draws into (Camera::targetTexture) and that materials, images and the
// label pass then show like any other texture. Its pixels live on the GPU only; until a camera has
// drawn into it, it reads as transparent black.
#pragma once

#include <memory>
#include <string>

#include "host/render/Texture2D.h"

namespace host {

class RenderTexture : public Texture2D {
public:
    static constexpr int MaxSide = 4096;  // [Limit: 1..4096] per side
    static const TypeInfo& staticType();
    const TypeInfo* typeInfo() const override { return &staticType(); }
    // A w x h render texture with a depth buffer; null with an error when a side is outside 1..MaxSide.
    static std::shared_ptr<RenderTexture> create(int width, int height, std::string name = "");
    RenderTexture(int width, int height) : Texture2D(width, height, NoPixels{}) {}
    bool isRenderTexture() const override { return true; }
    std::shared_ptr<RenderTexture> sharedSelf() { return std::static_pointer_cast<RenderTexture>(Texture2D::sharedSelf()); }
};

}  // namespace host
