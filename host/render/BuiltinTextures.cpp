#include "host/render/BuiltinTextures.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "host/math/Noise.h"

namespace host {

namespace {

constexpr int kSprite = 64;  // [Units: px] per side of a particle sprite

float smooth01(float e0, float e1, float x) {
    float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// A white sprite whose alpha is f(u, v) over -1..1 on both axes.
template <typename F>
std::shared_ptr<Texture2D> sprite(const char* name, F alpha) {
    auto tex = Texture2D::create(kSprite, kSprite, name);
    std::vector<Color> px(size_t(kSprite) * kSprite);
    for (int y = 0; y < kSprite; ++y)
        for (int x = 0; x < kSprite; ++x) {
            float u = (x + 0.5f) / kSprite * 2 - 1, v = (y + 0.5f) / kSprite * 2 - 1;
            px[size_t(y) * kSprite + size_t(x)] = {1, 1, 1, std::clamp(alpha(u, v), 0.0f, 1.0f)};
        }
    tex->setPixels(std::move(px));
    tex->apply();
    return tex;
}

// Crack lines: each stamped with the damage share at which it shows in red (the first cracks 1,
// their branches less) and its coverage in alpha.
std::shared_ptr<Texture2D> crackTexture() {
    constexpr int n = 256;
    auto tex = Texture2D::create(n, n, "Cracks");
    std::vector<float> level(size_t(n) * n, 0), cover(size_t(n) * n, 0);
    uint32_t seed = 0x2545F491u;
    auto rnd = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return float(seed >> 8) * (1.0f / 16777216.0f);
    };
    auto stamp = [&](float cx, float cy, float width, float lv) {
        int x0 = int(std::floor(cx - width - 1)), x1 = int(std::ceil(cx + width + 1));
        int y0 = int(std::floor(cy - width - 1)), y1 = int(std::ceil(cy + width + 1));
        for (int y = std::max(0, y0); y <= std::min(n - 1, y1); ++y)
            for (int x = std::max(0, x0); x <= std::min(n - 1, x1); ++x) {
                float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
                float c = std::clamp(width + 0.5f - d, 0.0f, 1.0f);
                if (c <= 0) continue;
                size_t i = size_t(y) * n + size_t(x);
                cover[i] = std::max(cover[i], c);
                level[i] = std::max(level[i], lv);
            }
    };
    struct Crack {
        float x, y, dir, length, width, level;
    };
    std::vector<Crack> todo;
    for (int k = 0; k < 5; ++k)  // the first cracks run out from near the middle
        todo.push_back({n * (0.35f + 0.3f * rnd()), n * (0.35f + 0.3f * rnd()), rnd() * 6.2831853f,
                        n * (0.35f + 0.25f * rnd()), 2.2f, 1.0f - 0.1f * rnd()});
    for (size_t i = 0; i < todo.size() && i < 80; ++i) {
        Crack c = todo[i];
        for (float walked = 0; walked < c.length; walked += 1.5f) {
            stamp(c.x, c.y, c.width, c.level);
            c.dir += (rnd() - 0.5f) * 0.5f;
            c.x += std::cos(c.dir) * 1.5f;
            c.y += std::sin(c.dir) * 1.5f;
            if (c.x < 0 || c.y < 0 || c.x >= n || c.y >= n) break;
            if (c.level > 0.3f && rnd() < 0.025f)  // a branch, thinner, showing at more damage
                todo.push_back({c.x, c.y, c.dir + (rnd() < 0.5f ? -1.0f : 1.0f) * (0.5f + rnd() * 0.7f),
                                c.length * 0.45f, std::max(1.0f, c.width * 0.7f), c.level - 0.3f});
        }
    }
    std::vector<Color> px(size_t(n) * n);
    for (size_t i = 0; i < px.size(); ++i) px[i] = {level[i], 0, 0, cover[i]};
    tex->setPixels(std::move(px));
    tex->apply();
    return tex;
}

std::shared_ptr<Texture2D> make(std::string_view name) {
    if (name == "ParticleSoft")  // a round glow
        return sprite("ParticleSoft", [](float u, float v) {
            float r2 = u * u + v * v;
            return r2 >= 1 ? 0.0f : (1 - r2) * (1 - r2);
        });
    if (name == "ParticleSpark")  // a hot point with a short falloff
        return sprite("ParticleSpark", [](float u, float v) {
            float r = std::sqrt(u * u + v * v);
            return std::exp(-r * r * 9.0f) * (1 - smooth01(0.8f, 1.0f, r));
        });
    if (name == "ParticleSmoke")  // a ragged puff
        return sprite("ParticleSmoke", [](float u, float v) {
            float r = std::sqrt(u * u + v * v);
            float n = perlinNoise(u * 2.5f + 7.3f, v * 2.5f + 1.9f);
            return (1 - smooth01(0.3f, 1.0f, r + (n - 0.5f) * 0.5f)) * 0.85f;
        });
    if (name == "ParticleFlame")  // a tongue, wide at the foot and pointed at the top
        return sprite("ParticleFlame", [](float u, float v) {
            float halfWidth = 0.75f * std::sqrt(std::max(0.0f, (1 - v) * 0.5f));
            float edge = 1 - smooth01(halfWidth * 0.55f, halfWidth + 0.02f, std::fabs(u));
            return edge * (1 - smooth01(0.75f, 1.0f, -v)) * (1 - smooth01(0.6f, 1.0f, v));
        });
    if (name == "ParticleDrop")  // a streak along v, for stretched quads
        return sprite("ParticleDrop", [](float u, float v) {
            return (1 - smooth01(0.1f, 0.9f, std::fabs(u))) * (1 - smooth01(0.4f, 1.0f, std::fabs(v)));
        });
    if (name == "ParticleShard")  // a sharp-edged splinter
        return sprite("ParticleShard", [](float u, float v) {
            // Inside a thin triangle (-0.8, -0.9), (0.7, -0.3), (-0.1, 0.95).
            auto side = [&](float ax, float ay, float bx, float by) { return (bx - ax) * (v - ay) - (by - ay) * (u - ax); };
            float a = side(-0.8f, -0.9f, 0.7f, -0.3f), b = side(0.7f, -0.3f, -0.1f, 0.95f),
                  c = side(-0.1f, 0.95f, -0.8f, -0.9f);
            return (a >= 0 && b >= 0 && c >= 0) ? 1.0f : 0.0f;
        });
    if (name == "Cracks") return crackTexture();
    return nullptr;
}

}  // namespace

std::shared_ptr<Texture2D> builtinTexture(std::string_view name) {
    // Never destroyed: textures are objects, and the object table outlives them.
    static auto& cache = *new std::map<std::string, std::shared_ptr<Texture2D>, std::less<>>();
    auto it = cache.find(name);
    if (it != cache.end() && !it->second->isDestroyed()) return it->second;
    auto t = make(name);
    if (t) cache[std::string(name)] = t;
    return t;
}

}  // namespace host
