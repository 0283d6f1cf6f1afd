// The clocks of the current world.
#include <cmath>

#include "host/core/Log.h"
#include "host/core/World_local.h"

namespace host {

// Inside a fixed step this gives the step length, so the same per-tick code can integrate in
// either phase.
float Time::deltaTime() { return currentClock().inFixed ? currentClock().fixedDt : currentClock().dt; }
float Time::unscaledDeltaTime() { return currentClock().unscaledDt; }
// Past 65536 s neighbouring floats lie 1/128 s apart, too coarse to time short frames by
// subtraction.
float Time::time() { return static_cast<float>(currentClock().time); }
double Time::timeAsDouble() { return currentClock().time; }
float Time::unscaledTime() { return static_cast<float>(currentClock().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(currentClock().realtime); }
float Time::fixedDeltaTime() { return currentClock().fixedDt; }
float Time::timeScale() { return currentClock().timeScale; }
uint64_t Time::frameCount() { return currentClock().frame; }
bool Time::inFixedStep() { return currentClock().inFixed; }
// A negative, NaN or infinite scale is logged and the old one stays in force; 0 is accepted.
void Time::setTimeScale(float s) {
    if (!std::isfinite(s) || s < 0.0f) {
        Log::warning("Time::setTimeScale: refusing " + std::to_string(s));
        return;
    }
    // Without a current world nothing is stored, so the shared fallback clock is never written.
    if (World* w = World::current()) const_cast<World::Clock&>(w->clock()).timeScale = s;
}

}  // namespace host
