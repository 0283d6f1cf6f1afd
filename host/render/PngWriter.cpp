// PNG files of rendered pictures, through stb_image_write.
#include <cstring>
#include <vector>

#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/render/RenderSystem.h"

// Private copy of the implementation: static functions, so no other user of stb clashes.
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace host {

bool writePng(const std::string& path, const RgbaImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != size_t(image.width) * size_t(image.height) * 4) {
        Log::error("Screenshot: no picture to write to " + path);
        return false;
    }
    // Files hold the top row first; our rows run from the bottom.
    size_t stride = size_t(image.width) * 4;
    std::vector<uint8_t> flipped(image.pixels.size());
    for (int y = 0; y < image.height; ++y)
        std::memcpy(&flipped[size_t(image.height - 1 - y) * stride], &image.pixels[size_t(y) * stride], stride);
    std::vector<uint8_t> png;
    auto sink = [](void* ctx, void* data, int size) {
        auto* out = static_cast<std::vector<uint8_t>*>(ctx);
        const auto* bytes = static_cast<const uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (!stbi_write_png_to_func(sink, &png, image.width, image.height, 4, flipped.data(),
                                static_cast<int>(stride))) {
        Log::error("Screenshot: could not encode the PNG for " + path);
        return false;
    }
    std::string folder = Files::folder(path);
    if (!folder.empty() && !Files::createFolders(folder)) {
        Log::error("Screenshot: could not create the folder " + folder);
        return false;
    }
    if (!Files::writeBytes(path, png)) {
        Log::error("Screenshot: could not write " + path);
        return false;
    }
    return true;
}

}  // namespace host
