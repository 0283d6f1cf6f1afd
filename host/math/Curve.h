// A piecewise-linear curve over (time, value) keys, held flat beyond its first and last keys.
#pragma once

#include <algorithm>
#include <vector>

namespace host {

struct CurveKey {
    float time = 0, value = 0;
};

// The keys are sorted again after each change, because evaluate takes the first and last as the
// ends and searches between them.
class LinearCurve {
public:
    LinearCurve() = default;
    explicit LinearCurve(std::vector<CurveKey> keys) : m_keys(std::move(keys)) { sortKeys(); }

    void addKey(float time, float value) {
        m_keys.push_back({time, value});
        sortKeys();
    }
    const std::vector<CurveKey>& keys() const { return m_keys; }
    float evaluate(float t) const {  // 0 without keys
        if (m_keys.empty()) return 0.0f;
        // These two end tests also ensure that the search below finds a key and that another key
        // precedes it.
        if (t <= m_keys.front().time) return m_keys.front().value;
        if (t >= m_keys.back().time) return m_keys.back().value;
        // Finds the first key later than t. With keys (0, 0) and (10, 100), t = 2.5 gives f = 0.25
        // and the value 25.
        auto hi = std::upper_bound(m_keys.begin(), m_keys.end(), t,
                                   [](float x, const CurveKey& k) { return x < k.time; });
        auto lo = hi - 1;
        float span = hi->time - lo->time;
        float f = span > 0 ? (t - lo->time) / span : 0.0f;
        return lo->value + (hi->value - lo->value) * f;
    }

private:
    // The sort is stable, so keys with equal times keep the order they were added in, and two of
    // them between other keys make a jump to the later one's value.
    void sortKeys() {
        std::stable_sort(m_keys.begin(), m_keys.end(),
                         [](const CurveKey& a, const CurveKey& b) { return a.time < b.time; });
    }
    std::vector<CurveKey> m_keys;
};

}  // namespace host
