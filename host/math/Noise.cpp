/*
 * Samples the z = 0 plane of stb's 3D Perlin noise, clamped to 0..1.
 */
#include "host/math/Noise.h"

#define STB_PERLIN_IMPLEMENTATION
#include <stb/stb_perlin.h>

namespace host {

float perlinNoise(float x, float y) {
    float n = stb_perlin_noise3(x, y, 0.0f, 0, 0, 0);
    float v = 0.5f + 0.5f * n;
    return v < 0 ? 0 : (v > 1 ? 1 : v);
}

}  // namespace host
