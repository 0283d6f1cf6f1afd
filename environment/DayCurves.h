// Values that change over the day: a curve of numbers and a gradient of colours, each over keys at
// times 0..1 (the hour of day / 24), blended linearly and held flat before the first and after the last
// key. Scenes set them as lists of keys.
#pragma once

#include <algorithm>
#include <vector>

#include "host/core/Reflection.h"
#include "host/math/Math.h"

struct DayCurveKey {
    HOST_STRUCT(DayCurveKey)
    float time = 0;
    float value = 0;
    static void describe(host::StructBuilder<DayCurveKey>& s) {
        s.field("time", &DayCurveKey::time).field("value", &DayCurveKey::value);
    }
};

struct DayCurve {
    HOST_STRUCT(DayCurve)
    std::vector<DayCurveKey> keys;  // by time; unsorted lists are read as sorted

    DayCurve() = default;
    DayCurve(std::initializer_list<DayCurveKey> k) : keys(k) {}
    float evaluate(float t) const;  // 0 without keys
    static void describe(host::StructBuilder<DayCurve>& s) { s.field("keys", &DayCurve::keys); }
};

struct DayGradientKey {
    HOST_STRUCT(DayGradientKey)
    float time = 0;
    host::Color color;
    static void describe(host::StructBuilder<DayGradientKey>& s) {
        s.field("time", &DayGradientKey::time).field("color", &DayGradientKey::color);
    }
};

struct DayGradient {
    HOST_STRUCT(DayGradient)
    std::vector<DayGradientKey> keys;

    DayGradient() = default;
    DayGradient(std::initializer_list<DayGradientKey> k) : keys(k) {}
    host::Color evaluate(float t) const;  // white without keys
    static void describe(host::StructBuilder<DayGradient>& s) { s.field("keys", &DayGradient::keys); }
};

namespace daycurves {

// Keys read as sorted by time, blended linearly between the two around t, flat beyond the ends.
template <typename Key, typename V, typename Lerp>
V evaluate(const std::vector<Key>& keys, float t, V Key::*value, Lerp lerp) {
    std::vector<Key> k = keys;
    std::stable_sort(k.begin(), k.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
    if (t <= k.front().time) return k.front().*value;
    if (t >= k.back().time) return k.back().*value;
    size_t i = 1;
    while (t > k[i].time) ++i;
    float span = k[i].time - k[i - 1].time;
    return lerp(k[i - 1].*value, k[i].*value, span > 0 ? (t - k[i - 1].time) / span : 1.0f);
}

}  // namespace daycurves

inline float DayCurve::evaluate(float t) const {
    if (keys.empty()) return 0;
    return daycurves::evaluate(keys, t, &DayCurveKey::value, [](float a, float b, float f) { return a + (b - a) * f; });
}

inline host::Color DayGradient::evaluate(float t) const {
    if (keys.empty()) return host::Color::white();
    return daycurves::evaluate(keys, t, &DayGradientKey::color, [](host::Color a, host::Color b, float f) {
        return host::Color::lerp(a, b, f);
    });
}
