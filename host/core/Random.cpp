/*
 * Turns raw 32-bit words into integers, floats and points in or on round shapes, and supplies the
 * generator behind the global functions. The public methods count one draw per answer, however
 * many words that answer takes, and get their words from the virtual nextBits(). The generator's
 * whole state is one 64-bit number, so seeding it fixes the stream that follows.
 */
#include "host/core/Random.h"

#include <cmath>
#include <random>

namespace host {

namespace {
constexpr float kTwoPi = 6.28318530717958647692f;
}

int RandomSource::range(int a, int b) {
    if (b <= a) return a;
    ++m_draws;
    int r = drawRange(a, b);
    return r < a || r >= b ? a : r;  // a scripted source may answer out of range
}

int RandomSource::drawRange(int a, int b) {
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);  // 1 .. 2^32 - 1
    // Multiply-shift scales 32 bits to the span without a loop. For a = -2 and b = 3 the span is
    // 5; bits of 2^31 give offset 2, so the answer is 0.
    uint64_t offset = (static_cast<uint64_t>(nextBits()) * span) >> 32;
    return static_cast<int>(static_cast<int64_t>(a) + static_cast<int64_t>(offset));
}

float RandomSource::unitFloat() {
    // 24 bits fill a float's mantissa exactly; dividing by 2^24 - 1 reaches both 0 and 1.
    return static_cast<float>(nextBits() >> 8) / 16777215.0f;
}

float RandomSource::value() {
    ++m_draws;
    return unitFloat();
}

float RandomSource::range(float a, float b) {
    if (!std::isfinite(a) || !std::isfinite(b)) return a;
    ++m_draws;
    float t = unitFloat();
    if (t <= 0.0f) return a;
    if (t >= 1.0f) return b;
    // Computed in double so that b - a cannot overflow when the ends are huge and of opposite
    // sign; the clamp below stops rounding from leaving the range.
    double r = a + (static_cast<double>(b) - a) * t;
    float lo = std::fmin(a, b), hi = std::fmax(a, b);
    return std::fmin(std::fmax(static_cast<float>(r), lo), hi);
}

Vector3 RandomSource::onUnitSphere() {
    ++m_draws;
    // z uniform in [-1, 1] and a uniform angle give a uniform point on the sphere (Archimedes).
    float z = unitFloat() * 2.0f - 1.0f;
    float phi = unitFloat() * kTwoPi;
    float s = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
    return {s * std::cos(phi), s * std::sin(phi), z};
}

Vector3 RandomSource::insideUnitSphere() {
    Vector3 dir = onUnitSphere();  // counts the one draw
    // Volume grows with the cube of the radius, so the cube root keeps points from crowding the
    // centre: 0.125 becomes radius 0.5.
    float r = std::cbrt(unitFloat());
    return dir * std::fmin(r, 1.0f);
}

Vector2 RandomSource::insideUnitCircle() {
    ++m_draws;
    float phi = unitFloat() * kTwoPi;
    // Area grows with the square of the radius, hence the square root: 0.25 becomes radius 0.5.
    float r = std::sqrt(unitFloat());
    return {r * std::cos(phi), r * std::sin(phi)};
}

RandomGenerator::RandomGenerator(uint64_t s) {
    seed(s);
}

void RandomGenerator::seed(uint64_t s) {
    // The old state is cleared first, so the stream depends on the seed alone; the two steps
    // around the addition mix it in.
    m_state = 0;
    nextBits();
    m_state += s;
    nextBits();
}

uint32_t RandomGenerator::nextBits() {
    constexpr uint64_t kMultiplier = 6364136223846793005ULL;
    constexpr uint64_t kIncrement = 1442695040888963407ULL;
    uint64_t old = m_state;
    m_state = old * kMultiplier + kIncrement;
    auto xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    auto rot = static_cast<uint32_t>(old >> 59u);
    // A right rotation. The mask turns a left shift by 32, undefined when rot is 0, into a shift
    // by 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

namespace {
RandomGenerator& globalGenerator() {
    static RandomGenerator generator([] {
        std::random_device device;
        return (static_cast<uint64_t>(device()) << 32) ^ device();
    }());
    return generator;
}
}  // namespace

RandomSource& Random::source() {
    return globalGenerator();
}

void Random::seed(uint64_t s) {
    globalGenerator().seed(s);
}

}  // namespace host
