// Uniform random numbers: a source interface that code takes by reference (tests hand in
// scripted sources), our own PCG32 generator, and the game's one global generator.
#pragma once

#include <cstdint>

#include "host/math/Math.h"

namespace host {

// Every answer is drawn from nextBits(), so a subclass only supplies bits; a scripted source
// may also override drawRange to answer integer ranges directly. No method loops on
// rejection, so a constant source cannot hang a caller.
class RandomSource {
public:
    virtual ~RandomSource() = default;

    int range(int a, int b);        // [a, b), b excluded; b <= a answers a without drawing
    float range(float a, float b);  // [min, max] of a and b, both ends included; non-finite ends answer a
    float value();                  // [0, 1], both ends included
    Vector3 insideUnitSphere();     // a point in the ball of radius 1
    Vector3 onUnitSphere();         // a point on the sphere of radius 1
    Vector2 insideUnitCircle();     // a point in the disc of radius 1

    uint64_t draws() const { return m_draws; }  // answers that consulted the source
    void resetDraws() { m_draws = 0; }

protected:
    virtual uint32_t nextBits() = 0;      // 32 uniform bits
    virtual int drawRange(int a, int b);  // b > a; [a, b) by multiply-shift (bias below span / 2^32)

private:
    float unitFloat();  // [0, 1] from 24 bits, no draw counted
    uint64_t m_draws = 0;
};

// PCG32 (O'Neill, XSH-RR output): small state, good statistics, the same stream on every platform.
class RandomGenerator : public RandomSource {
public:
    explicit RandomGenerator(uint64_t seed = 0x853c49e6748fea9bULL);
    void seed(uint64_t seed);  // same seed, same stream of answers

protected:
    uint32_t nextBits() override;

private:
    uint64_t m_state = 0;
};

// The global generator (main thread only). Seeded from the system at start-up.
class Random {
public:
    static void seed(uint64_t seed);
    static int range(int a, int b) { return source().range(a, b); }
    static float range(float a, float b) { return source().range(a, b); }
    static float value() { return source().value(); }
    static Vector3 insideUnitSphere() { return source().insideUnitSphere(); }
    static Vector3 onUnitSphere() { return source().onUnitSphere(); }
    static Vector2 insideUnitCircle() { return source().insideUnitCircle(); }

    static RandomSource& source();  // the global generator, the default for code that takes a source
    static uint64_t draws() { return source().draws(); }
    static void resetDraws() { source().resetDraws(); }
};

}  // namespace host
