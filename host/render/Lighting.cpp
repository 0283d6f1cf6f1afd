/*
 * Holds lighting state: values on each light component, and one settings record per world for fog,
 * ambient light, sky and sun. Setters for numbers and modes refuse bad input and keep the old
 * value, and some also clamp to a range. The static accessors all reach the record through one
 * function, so they act on the current world. The sun is worked out on each read, from the stored
 * choice and the lights that shine at that moment.
 */
#include "host/render/Lighting.h"

#include <cmath>

#include "host/core/Log.h"
#include "host/core/WorldLocal.h"
#include "host/render/Material.h"
#include "host/ui/UiLookup.h"

namespace host {

HOST_REGISTER(Light)

namespace {

// True lets the setter store the value; false means the warning is out and the old value stays.
// The text in `what` ends the message, so pass a plain noun such as "fog density".
bool finiteOrWarn(float v, const char* what) {
    if (std::isfinite(v)) return true;
    Log::warning(std::string("RenderSettings: refusing a non-finite ") + what);
    return false;
}

struct Settings {
    bool fog = false;
    FogMode fogMode = FogMode::ExponentialSquared;
    Color fogColor{0.5f, 0.5f, 0.5f, 1.0f};
    float fogDensity = 0.01f;
    float fogStart = 0.0f;
    float fogEnd = 300.0f;
    AmbientMode ambientMode = AmbientMode::Skybox;
    Color ambientSky{0.212f, 0.227f, 0.259f, 1.0f};
    Color ambientEquator{0.114f, 0.125f, 0.133f, 1.0f};
    Color ambientGround{0.047f, 0.043f, 0.035f, 1.0f};
    float ambientIntensity = 1.0f;
    std::shared_ptr<Material> skybox;
    // Weak, so the record doesn't keep the light alive; sun() copes with a null from get().
    Ref<Light> sun;
};

Settings& settings() {
    return worldLocal<Settings>();
}

}  // namespace

// ---- light ----

void Light::describe(TypeBuilder<Light>& t) {
    // Intensity, range and spot angle are bound to their setters, so values written through the
    // description meet the same checks as calls from code.
    t.field("type", &Light::type)
        .field("color", &Light::color)
        .property("intensity", &Light::intensity, &Light::setIntensity, MarkScriptVisible)
        .property("range", &Light::range, &Light::setRange, MarkScriptVisible)
        .property("spotAngle", &Light::spotAngle, &Light::setSpotAngle, MarkScriptVisible)
        .field("shadows", &Light::shadows);
}

void Light::setIntensity(float v) {
    if (!std::isfinite(v)) {
        Log::warning("Light: refusing a non-finite intensity");
        return;
    }
    // Negative input is stored as 0. The check above is still needed: infinity would pass through
    // max unchanged, and NaN would quietly become 0.
    m_intensity = std::max(0.0f, v);
}

void Light::setRange(float v) {
    if (!std::isfinite(v)) {
        Log::warning("Light: refusing a non-finite range");
        return;
    }
    m_range = std::max(0.0f, v);
}

void Light::setSpotAngle(float degrees) {
    if (!std::isfinite(degrees)) {
        Log::warning("Light: refusing a non-finite spot angle");
        return;
    }
    // Keeps the half angle above 0 and below 90 degrees, where its tangent is finite: 200 is
    // stored as 179.
    m_spotAngle = mathf::clamp(degrees, 1.0f, 179.0f);
}

Vector3 Light::direction() const {
    return transform().forward();
}

// ---- settings ----

bool RenderSettings::fog() {
    return settings().fog;
}
void RenderSettings::setFog(bool on) {
    settings().fog = on;
}
FogMode RenderSettings::fogMode() {
    return settings().fogMode;
}
void RenderSettings::setFogMode(FogMode m) {
    // An enum variable can hold an integer that names no mode, such as 0 here; the old mode then
    // stays.
    if (m != FogMode::Linear && m != FogMode::Exponential && m != FogMode::ExponentialSquared) {
        Log::warning("RenderSettings: refusing fog mode " + std::to_string(static_cast<int>(m)));
        return;
    }
    settings().fogMode = m;
}
Color RenderSettings::fogColor() {
    return settings().fogColor;
}
void RenderSettings::setFogColor(Color c) {
    settings().fogColor = c;
}
float RenderSettings::fogDensity() {
    return settings().fogDensity;
}
void RenderSettings::setFogDensity(float d) {
    if (finiteOrWarn(d, "fog density")) settings().fogDensity = d;
}
float RenderSettings::fogStartDistance() {
    return settings().fogStart;
}
void RenderSettings::setFogStartDistance(float d) {
    if (finiteOrWarn(d, "fog start distance")) settings().fogStart = d;
}
float RenderSettings::fogEndDistance() {
    return settings().fogEnd;
}
void RenderSettings::setFogEndDistance(float d) {
    if (finiteOrWarn(d, "fog end distance")) settings().fogEnd = d;
}

AmbientMode RenderSettings::ambientMode() {
    return settings().ambientMode;
}
void RenderSettings::setAmbientMode(AmbientMode m) {
    // Tested one by one because the values are 0, 1 and 3: a range test would let 2 through.
    if (m != AmbientMode::Skybox && m != AmbientMode::Gradient && m != AmbientMode::Flat) {
        Log::warning("RenderSettings: refusing ambient mode " + std::to_string(static_cast<int>(m)));
        return;
    }
    settings().ambientMode = m;
}
Color RenderSettings::ambientSkyColor() {
    return settings().ambientSky;
}
void RenderSettings::setAmbientSkyColor(Color c) {
    settings().ambientSky = c;
}
Color RenderSettings::ambientEquatorColor() {
    return settings().ambientEquator;
}
void RenderSettings::setAmbientEquatorColor(Color c) {
    settings().ambientEquator = c;
}
Color RenderSettings::ambientGroundColor() {
    return settings().ambientGround;
}
void RenderSettings::setAmbientGroundColor(Color c) {
    settings().ambientGround = c;
}
float RenderSettings::ambientIntensity() {
    return settings().ambientIntensity;
}
void RenderSettings::setAmbientIntensity(float v) {
    if (finiteOrWarn(v, "ambient intensity")) settings().ambientIntensity = std::max(0.0f, v);
}

std::shared_ptr<Material> RenderSettings::skybox() {
    return settings().skybox;
}
void RenderSettings::setSkybox(std::shared_ptr<Material> m) {
    settings().skybox = std::move(m);
}

// Tells whether a light can serve as the sun. Null is allowed, so a Ref's result can be passed
// straight in, and a light waiting to be destroyed is turned down even if it still counts as
// enabled.
static bool shines(const Light* l) {
    return l && l->type == LightType::Directional && l->isActiveAndEnabled() && !l->isPendingDestroy();
}

Light* RenderSettings::sun() {
    Light* set = settings().sun.get();
    // The chosen light is tested on each read and not cleared when it fails, so switching it off
    // hands over to the search below and switching it on again brings it back.
    if (shines(set)) return set;
    World* w = World::current();
    if (!w) return nullptr;
    for (Light* l : componentsOfType<Light>(*w))
        if (shines(l)) return l;
    return nullptr;
}

void RenderSettings::setSun(Light* light) {
    settings().sun = light;
}

void RenderSettings::reset() {
    // Replacing the whole record also lets go of the sky material and the chosen sun, so sun()
    // goes back to searching.
    settings() = Settings();
}

}  // namespace host
