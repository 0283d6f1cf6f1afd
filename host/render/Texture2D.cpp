/*
 * Stores a texture's pixels as floats on the CPU and fills them from decoded PNG or JPEG bytes.
 * Creation, decoding and resizing share one size check, and loadImage touches the sides and pixels
 * only once decoding has succeeded. Writers raise the dirty flag but leave the applied version
 * alone, so new pixels wait for apply() before the back end sees a change.
 */
#include "host/render/Texture2D.h"

#include <algorithm>

#include "host/core/Log.h"

// The decoder is compiled here with every function static, limited to the two formats the game reads
// and to the texture size limit, so a hostile file is refused before any large allocation.
#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

namespace host {

// Ties the decoder's limit to the texture's: changing one of them alone stops the build.
static_assert(Texture2D::MaxSize == STBI_MAX_DIMENSIONS);

const TypeInfo& Texture2D::staticType() {
    static const TypeInfo* info = makeAssetType("Texture2D");
    return *info;
}

static bool validSize(int w, int h) {
    return w >= 1 && h >= 1 && w <= Texture2D::MaxSize && h <= Texture2D::MaxSize;
}

Texture2D::Texture2D(int width, int height)
    : m_width(std::clamp(width, 1, MaxSize)),
      m_height(std::clamp(height, 1, MaxSize)),
      m_pixels(size_t(m_width) * size_t(m_height), Color::clear()) {}

// Leaves m_pixels empty although the sides are set. getPixel and setPixel test for this, since an
// index computed from the sides would run past the empty vector.
Texture2D::Texture2D(int width, int height, NoPixels)
    : m_width(std::clamp(width, 1, MaxSize)), m_height(std::clamp(height, 1, MaxSize)) {}

std::shared_ptr<Texture2D> Texture2D::create(int width, int height, std::string name) {
    if (!validSize(width, height)) {
        Log::error("Texture2D: size " + std::to_string(width) + " x " + std::to_string(height) +
                   " is outside 1..16384");
        return nullptr;
    }
    auto t = std::make_shared<Texture2D>(width, height);
    t->setName(std::move(name));
    return t;
}

std::shared_ptr<Texture2D> Texture2D::decode(const std::vector<uint8_t>& bytes, std::string name) {
    auto t = std::make_shared<Texture2D>(1, 1);
    t->setName(std::move(name));
    if (!t->loadImage(bytes)) return nullptr;
    return t;
}

Color Texture2D::getPixel(int x, int y) const {
    if (m_pixels.empty()) return Color::clear();
    x = std::clamp(x, 0, m_width - 1);
    y = std::clamp(y, 0, m_height - 1);
    // Rows lie one after another from the bottom: in a texture 4 wide, (1, 2) is index 9.
    return m_pixels[size_t(y) * size_t(m_width) + size_t(x)];
}

void Texture2D::setPixel(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || m_pixels.empty()) return;
    m_pixels[size_t(y) * size_t(m_width) + size_t(x)] = c;
    m_dirty = true;
}

bool Texture2D::setPixels(std::vector<Color> pixels) {
    if (pixels.size() != m_pixels.size()) {
        Log::error("Texture2D '" + name() + "': " + std::to_string(pixels.size()) + " pixels for " +
                   std::to_string(m_width) + " x " + std::to_string(m_height) + "; refused");
        return false;
    }
    m_pixels = std::move(pixels);
    m_dirty = true;
    m_decodeFailed = false;
    return true;
}

bool Texture2D::resize(int width, int height) {
    if (!validSize(width, height)) {
        Log::error("Texture2D '" + name() + "': size " + std::to_string(width) + " x " +
                   std::to_string(height) + " is outside 1..16384");
        return false;
    }
    m_width = width;
    m_height = height;
    // assign overwrites each element; a plain vector resize would keep old colours at positions
    // that mean other pixels once the width changes.
    m_pixels.assign(size_t(width) * size_t(height), Color::clear());
    m_dirty = true;
    m_decodeFailed = false;
    return true;
}

bool Texture2D::loadImage(const std::vector<uint8_t>& bytes) {
    // The decoder takes the length as an int, so a larger buffer is refused before the cast below
    // could change its value.
    if (bytes.empty() || bytes.size() > size_t(INT32_MAX)) {
        Log::warning("Texture2D '" + name() + "': no image data");
        m_decodeFailed = true;
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, which lets the copy loop step 4 bytes per
    // pixel. The buffer belongs to this function until stbi_image_free.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        Log::warning("Texture2D '" + name() + "': could not decode the image (" + stbi_failure_reason() +
                     ")");
        m_decodeFailed = true;
        return false;
    }
    if (!validSize(w, h)) {
        stbi_image_free(data);
        Log::warning("Texture2D '" + name() + "': image size outside 1..16384");
        m_decodeFailed = true;
        return false;
    }
    m_width = w;
    m_height = h;
    m_pixels.resize(size_t(w) * size_t(h));
    // Files store the top row first; our row 0 is the bottom.
    for (int y = 0; y < h; ++y) {
        // With h = 4, y = 0 reads file row 3 and y = 3 reads file row 0.
        const stbi_uc* row = data + size_t(h - 1 - y) * size_t(w) * 4;
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = row + size_t(x) * 4;
            m_pixels[size_t(y) * size_t(w) + size_t(x)] = Color32(p[0], p[1], p[2], p[3]).toColor();
        }
    }
    stbi_image_free(data);
    m_dirty = true;
    m_decodeFailed = false;
    return true;
}

}  // namespace host
