/*
 * Eases two running values, far distance and fog greyness, towards targets taken from the active
 * weather, then passes the results to the camera, the render settings, the time of day and the
 * clouds. Weathers join a shared list when they start and are looked up there by name, so a switch
 * made earlier finds none and leaves the built-in distances in force. On a switch the fog starts
 * moving at once, while the effect object stays hidden until the weather's prewarm time has
 * passed.
 */
#include "environment/FogManager.h"

#include <algorithm>
#include <cmath>

#include "characters/TestVMAnim.h"
#include "environment/CloudsParent.h"
#include "environment/TimeOfDay.h"
#include "host/core/Log.h"
#include "host/core/Prefs.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "host/render/Camera.h"
#include "host/render/Lighting.h"

HOST_REGISTER(FogManager)
HOST_REGISTER(WeatherDef)
HOST_REGISTER(FogTester)

using namespace host;

namespace {

// Gives the origin when there is no player, so a caller that must tell the two apart passes found.
Vector3 playerPosition(bool* found = nullptr) {
    TestVMAnim* p = TestVMAnim::Singleton.get();
    if (found) *found = p != nullptr;
    return p ? p->transform().position() : Vector3::zero();
}

}  // namespace

// ---- FogManager ----

void FogManager::setDrawDistanceScale(float value) {
    Prefs::setFloat("drawDistanceScale", value);
    refreshDrawDistance();
}

void FogManager::refreshDrawDistance() {
    drawDistScale = Prefs::getFloat("drawDistanceScale", 0.0f);
}

void FogManager::fForceRaining() {
    setWeather("Rain");
}

void FogManager::fForceSunny() {
    setWeather("Sunny");
}

// An unknown name leaves no active weather, and update then works with its own defaults. The new
// effect is hidden too, since the same weather may be drawn twice running; it returns once the
// restarted timer passes the prewarm time.
void FogManager::setWeather(const std::string& name) {
    WeatherDef* found = WeatherDef::getWeatherByName(name);
    if (WeatherDef* cur = activeWeather.get()) cur->hideWeatherObject();
    activeWeather = found;
    prewarmReached = false;
    if (found) found->hideWeatherObject();
    timeInCurrentWeather = 0;
}

// fmod keeps the sign of its first operand, so a negative remainder is lifted by 24 before the
// shorter way round is picked: from 23 to 1 gives -22, then 2; from 1 to 23 gives 22, then -2.
float FogManager::DeltaTime(float current, float target) {
    float r = std::fmod(target - current, 24.0f);
    if (r < 0) r += 24.0f;
    if (r >= 24.0f) r = 0;  // a tiny negative remainder rounds up to 24
    return r > 12 ? r - 24 : r;
}

float FogManager::getLerpValFromTo(float cur, float lerpStart, float lerpEnd) {
    if (cur < lerpStart) return 0;
    if (cur > lerpEnd) return 1;
    return (cur - lerpStart) / (lerpEnd - lerpStart);
}

float FogManager::dayFractionAt(float hour) {
    // Hours from midnight on either side, so dawn and dusk share one ramp: 18:15 and 05:45 are
    // both 5.75 away and give 0.5.
    float d = std::fabs(DeltaTime(hour, 0));
    if (d < 5.5f) return 0;
    if (d > 6) return 1;
    return (d - 5.5f) * 2;
}

void FogManager::setWithLerp(float newFar) {
    Camera* cam = Camera::main();
    if (!cam) return;
    cam->setFarClipPlane(newFar);
    RenderSettings::setFog(true);
    RenderSettings::setFogMode(FogMode::Linear);
    // Fog is full 10 before the far plane, so geometry fades out before it is clipped: a far
    // distance of 500 gives fog from 420 to 490.
    RenderSettings::setFogStartDistance(std::max(0.0f, newFar - 80));
    RenderSettings::setFogEndDistance(newFar - 10);
    if (TimeOfDayManager* tod = TimeOfDayManager::Singleton.get())
        tod->setFogLinear(RenderSettings::fogStartDistance(), RenderSettings::fogEndDistance());
    cam->backgroundColor = RenderSettings::fogColor();
}

void FogManager::start() {
    Singleton = this;
    refreshDrawDistance();
}

void FogManager::onDestroy() {
    // A manager that has since taken the place keeps it.
    if (Singleton == this) Singleton.reset();
}

void FogManager::update() {
    const float dt = Time::deltaTime();
    timeInCurrentWeather += dt;
    if (timeInCurrentWeather > kWeatherPeriod) {
        if (Random::range(0, 4) == 0)
            setWeather("Rain");
        else
            setWeather("Sunny");
    }

    float fogStart = 50, fogEnd = 2000, grayness = 0;
    if (WeatherDef* w = activeWeather.get()) {
        if (SceneObject* o = w->weatherObject.get()) {
            bool hasPlayer = false;
            Vector3 p = playerPosition(&hasPlayer);
            if (hasPlayer) o->transform().setPosition(p + Vector3{0, 10, 0});
        }
        fogStart = w->fogStart;
        fogEnd = w->fogEnd;
        grayness = w->fogGrayness;
        // Runs once per weather, as setWeather clears the flag.
        if (!prewarmReached && timeInCurrentWeather > w->prewarmTime) {
            w->setObjectActive(true);
            prewarmReached = true;
        }
    }

    TimeOfDayManager* tod = TimeOfDayManager::Singleton.get();
    // Without a time of day it counts as noon, which gives a day fraction of 1.
    const float hour = tod ? tod->timeline : 12.0f;
    const float dayFrac = dayFractionAt(hour);

    // The weather's two distances serve as the far distance at option 0 and at option 1: 400 and
    // 500 with the option at 0.5 give 450.
    const float target = fogStart + (fogEnd - fogStart) * std::clamp(drawDistScale, 0.0f, 1.0f);
    // Greyness moves by at most 1 per second and the far distance by 100 per second, so going from
    // 500 to 300 takes two seconds.
    curFogGrayness = mathf::moveTowards(curFogGrayness, grayness, dt);
    curFar = mathf::moveTowards(curFar, target, 100 * dt);
    setWithLerp(curFar);
    if (tod) tod->fogGraynessFactor = curFogGrayness;
    if (CloudsParent* c = CloudsParent::Singleton.get()) c->updateCloudsColor(dayFrac, curFar, playerPosition(), dt);
}

void FogManager::describe(TypeBuilder<FogManager>& t) {
    t.field("timeInCurrentWeather", &FogManager::timeInCurrentWeather, host::MarkScriptVisible)
        .field("activeWeather", &FogManager::activeWeather, host::MarkScriptVisible)
        .field("ForceRaining", &FogManager::ForceRaining)
        .field("ForceSunny", &FogManager::ForceSunny)
        .method("fForceRaining", &FogManager::fForceRaining, host::MarkScriptVisible)
        .method("fForceSunny", &FogManager::fForceSunny, host::MarkScriptVisible)
        .method("ForceRaining", &FogManager::fForceRaining, host::MarkScriptVisible)
        .method("ForceSunny", &FogManager::fForceSunny, host::MarkScriptVisible);
}

// ---- WeatherDef ----

WeatherDef* WeatherDef::getWeatherByName(const std::string& s) {
    // References to destroyed weathers are passed over; of two with the same name the one started
    // first wins.
    for (const auto& w : availableWeathers)
        if (WeatherDef* d = w.get(); d && d->weatherName == s) return d;
    return nullptr;
}

WeatherDef* WeatherDef::getWeatherByIndex(int index) {
    if (index < 0 || index >= static_cast<int>(availableWeathers.size())) return nullptr;
    return availableWeathers[size_t(index)].get();
}

int WeatherDef::findWeatherIndex(const WeatherDef* wd) {
    for (size_t i = 0; i < availableWeathers.size(); ++i)
        if (wd && availableWeathers[i].get() == wd) return static_cast<int>(i);
    return -1;
}

void WeatherDef::setWeather(const std::string& sv) {
    Log::info("setWeather:: requested change to " + sv);
    if (!getWeatherByName(sv)) Log::warning("setWeather: NOT FOUND FOR " + sv + "!");
}

void WeatherDef::setObjectActive(bool v) {
    if (SceneObject* o = weatherObject.get()) o->setActive(v);
}

void WeatherDef::hideWeatherObject() {
    setObjectActive(false);
}

void WeatherDef::awake() {
    // Shown at first so that its effect can set itself up, hidden again shortly after the start.
    setObjectActive(true);
}

void WeatherDef::start() {
    availableWeathers.push_back(this);
    // Called by name, so the text must match the method registered in describe.
    world().invoke(*this, "hideWeatherObject", 0.15f);
}

void WeatherDef::onDestroy() {
    std::erase_if(availableWeathers, [this](const Ref<WeatherDef>& w) { return !w || w.get() == this; });
}

void WeatherDef::describe(TypeBuilder<WeatherDef>& t) {
    t.field("weatherName", &WeatherDef::weatherName, host::MarkScriptVisible)
        .field("weatherObject", &WeatherDef::weatherObject)
        .field("fogEnd", &WeatherDef::fogEnd, host::MarkScriptVisible)
        .field("fogStart", &WeatherDef::fogStart, host::MarkScriptVisible)
        .field("fogGrayness", &WeatherDef::fogGrayness, host::MarkScriptVisible)
        .field("prewarmTime", &WeatherDef::prewarmTime)
        .field("bHasSkyColor", &WeatherDef::bHasSkyColor)
        .field("skyColor", &WeatherDef::skyColor)
        .field("bHasCloudsColor", &WeatherDef::bHasCloudsColor)
        .field("cloudsColor", &WeatherDef::cloudsColor)
        .method("hideWeatherObject", &WeatherDef::hideWeatherObject, host::MarkScriptVisible);
}

// ---- FogTester ----

void FogTester::update() {
    Camera* cam = Camera::main();
    if (!cam) return;
    cam->setFarClipPlane(farClip);
    RenderSettings::setFog(true);
    RenderSettings::setFogMode(FogMode::Linear);
    // The fog's start distance stays as it was last set.
    RenderSettings::setFogEndDistance(farClip);
    cam->clearSolid = true;
    cam->backgroundColor = RenderSettings::fogColor();
}

void FogTester::describe(TypeBuilder<FogTester>& t) {
    t.field("farClip", &FogTester::farClip);
}
