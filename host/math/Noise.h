// Smooth noise and name hashes shared by the generators and the animation state tables.
#pragma once

#include <cstdint>
#include <string_view>

namespace host {

// Gradient noise in [0, 1] (0.5 + 0.5 * n of the underlying [-1, 1] noise); repeats every 256 units.
float perlinNoise(float x, float y);

// 32-bit FNV-1a of the bytes of a name.
constexpr uint32_t fnv1a(std::string_view s) {
    uint32_t h = 2166136261u;
    for (char c : s) {
        h ^= static_cast<uint8_t>(c);
        h *= 16777619u;
    }
    return h;
}

}  // namespace host
