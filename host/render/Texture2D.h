// A 2D texture held as float colours on the CPU; apply() marks the pixels for upload by the back end.
// Pixel (0, 0) is the bottom-left corner; rows run upward.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/math/Math.h"
#include "host/render/Asset.h"

namespace host {

class Texture2D : public Asset<Texture2D> {
public:
    static constexpr int MaxSize = 16384;  // [Limit: 1..16384] per side

    static const TypeInfo& staticType();
    // A w x h texture of transparent black; null with an error when a side is outside 1..MaxSize.
    static std::shared_ptr<Texture2D> create(int width, int height, std::string name = "");
    // Decodes PNG or JPEG bytes; null with a warning when they are not a decodable image.
    static std::shared_ptr<Texture2D> decode(const std::vector<uint8_t>& bytes, std::string name = "");

    Texture2D(int width, int height);  // sides are clamped to 1..MaxSize
    // A render texture's pixels live on the GPU only: a camera draws into it (RenderTexture.h).
    virtual bool isRenderTexture() const { return false; }

    int width() const { return m_width; }
    int height() const { return m_height; }
    Vector2 size() const { return {float(m_width), float(m_height)}; }

    Color getPixel(int x, int y) const;                               // coordinates clamped to the edges
    void setPixel(int x, int y, Color c);                             // outside the texture: ignored
    const std::vector<Color>& getPixels() const { return m_pixels; }  // rows from the bottom, width * height
    bool setPixels(std::vector<Color> pixels);          // refused with an error unless width * height long
    bool resize(int width, int height);                 // contents become transparent black
    bool loadImage(const std::vector<uint8_t>& bytes);  // PNG or JPEG; false (texture unchanged) on failure
    // The last loadImage failed: the back end draws the texture in a loud fallback colour until new
    // pixels arrive.
    bool decodeFailed() const { return m_decodeFailed; }

    void apply() {
        ++m_appliedVersion;
        m_dirty = false;
    }  // the back end uploads when the version moves
    uint64_t appliedVersion() const { return m_appliedVersion; }
    bool hasUnappliedChanges() const { return m_dirty; }

protected:
    struct NoPixels {};
    Texture2D(int width, int height, NoPixels);  // no pixels on the CPU side: reads answer clear

private:
    int m_width = 1;
    int m_height = 1;
    std::vector<Color> m_pixels;
    uint64_t m_appliedVersion = 0;
    bool m_dirty = true;
    bool m_decodeFailed = false;
};

}  // namespace host
