/*
 * Makes render targets of a checked size: staticType builds its type record on the first call and
 * keeps it, and create accepts sides of 1 and 4096 but logs an error and returns null for 0 or
 * 4097.
 */
#include "host/render/RenderTexture.h"

#include "host/core/Log.h"

namespace host {

const TypeInfo& RenderTexture::staticType() {
    static const TypeInfo* info = makeAssetType("RenderTexture");
    return *info;
}

std::shared_ptr<RenderTexture> RenderTexture::create(int width, int height, std::string name) {
    if (width < 1 || height < 1 || width > MaxSide || height > MaxSide) {
        Log::error("RenderTexture: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is outside 1..4096");
        return nullptr;
    }
    auto t = std::make_shared<RenderTexture>(width, height);
    t->setName(std::move(name));
    return t;
}

}  // namespace host
