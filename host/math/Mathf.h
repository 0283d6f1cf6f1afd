// Scalar helpers shared by the whole game: single precision, degrees for angles.
#pragma once

#include <algorithm>
#include <cmath>
#include <limits>

namespace host::mathf {

inline constexpr float PI = 3.14159265358979f;
inline constexpr float Deg2Rad = PI / 180.0f;
inline constexpr float Rad2Deg = 57.29578f;                    // degrees per radian
inline constexpr float Epsilon = 1.4e-45f;                     // smallest float: the denormal
inline constexpr float Infinity = std::numeric_limits<float>::infinity();

// NaN fails both comparisons and comes back unchanged.
inline float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline int clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float clamp01(float v) { return clamp(v, 0.0f, 1.0f); }
inline float lerp(float a, float b, float t) { return a + (b - a) * clamp01(t); }   // t clamped
inline float lerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Also works for a descending range: inverseLerp(10, 0, 4) is -6 / -10 = 0.6.
inline float inverseLerp(float a, float b, float v) {                              // clamped; 0 when a == b
    return a != b ? clamp01((v - a) / (b - a)) : 0.0f;
}
inline float sign(float v) { return v >= 0.0f ? 1.0f : -1.0f; }                    // 0 counts as positive
// The tolerance is relative, one millionth of the larger magnitude; the tiny absolute floor lets 0
// match 0 under the strict comparison.
inline bool approximately(float a, float b) {
    return std::fabs(b - a) < std::max(1e-6f * std::max(std::fabs(a), std::fabs(b)), Epsilon * 8.0f);
}
// Returns target itself once it is within maxDelta, so a caller may test for arrival with ==.
inline float moveTowards(float current, float target, float maxDelta) {          // never overshoots
    if (std::fabs(target - current) <= maxDelta) return target;
    return current + sign(target - current) * maxDelta;
}
// floor makes negative input wrap upwards: repeat(-30, 360) is -30 + 360 = 330. The clamp absorbs
// rounding at the ends.
inline float repeat(float t, float length) {                                       // t mod length in [0, length)
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// Rises to length and falls back over a period of 2 * length: pingPong(4, 3) is 3 - |4 - 3| = 2.
inline float pingPong(float t, float length) {
    t = repeat(t, length * 2.0f);
    return length - std::fabs(t - length);
}
// From 350 to 10 the difference -340 wraps to 20; from 10 to 350 it is 340, which becomes -20.
inline float deltaAngle(float current, float target) {                             // shortest way, in (-180, 180]
    float d = repeat(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    return d;
}
// The result is not wrapped: from 350 towards 10 by 5 gives 355. Within reach it is target as
// passed in, so 358 towards 10 by 15 gives 10, not 370.
inline float moveTowardsAngle(float current, float target, float maxDelta) {
    float d = deltaAngle(current, target);
    if (-maxDelta < d && d < maxDelta) return target;
    return moveTowards(current, current + d, maxDelta);
}
// May leave 0..360: halfway from 350 to 10 is 360.
inline float lerpAngle(float a, float b, float t) { return a + deltaAngle(a, b) * clamp01(t); }
// Eases in and out with zero slope at both ends; t = 0.25 becomes 0.15625.
inline float smoothStep(float from, float to, float t) {
    t = clamp01(t);
    t = -2.0f * t * t * t + 3.0f * t * t;
    return to * t + from * (1.0f - t);
}
// Critically damped spring towards target; velocity is carried between calls. [Units: s] smoothTime > 0
inline float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime,
                        float maxSpeed = Infinity) {
    // The lower bound keeps omega finite when smoothTime is zero or negative.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2.0f / smoothTime;
    float x = omega * deltaTime;
    // A rational approximation of exp(-x), which stays below 1 for positive x, so long steps decay
    // and do not blow up.
    float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float original = target;
    float maxChange = maxSpeed * smoothTime;
    // Limiting the distance still to cover limits the speed. The target is then moved to match,
    // which is why the real one was saved in original.
    change = clamp(change, -maxChange, maxChange);
    target = current - change;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * e;
    float out = target + (change + temp) * e;
    if ((original - current > 0.0f) == (out > original)) {   // overshoot: stop at the target
        out = original;
        velocity = (out - original) / deltaTime;
    }
    return out;
}
inline int roundToInt(float v) { return static_cast<int>(std::nearbyint(v)); }   // half to even
// Rounds down for negatives too: -1.5 gives -2, where a plain cast would give -1.
inline int floorToInt(float v) { return static_cast<int>(std::floor(v)); }
inline int ceilToInt(float v) { return static_cast<int>(std::ceil(v)); }
inline bool isFinite(float v) { return std::isfinite(v); }

}  // namespace host::mathf
