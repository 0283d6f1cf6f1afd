// Weather and visibility of a map. Every frame the manager moves the camera's far distance and the
// linear fog towards the active weather's values scaled by the draw-distance option, greys the fog in
// bad weather, and hands fog, greyness and day fraction on to the time of day and the cloud layers.
// Every 120 seconds it draws a new weather: rain with chance 1 in 4, sun otherwise. A weather is a
// WeatherDef of the weather module scene.
#pragma once

#include <string>
#include <vector>

#include "host/core/Object.h"

class WeatherDef;

class FogManager : public host::Component {
    HOST_COMPONENT(FogManager, host::Component)
public:
    static inline host::Ref<FogManager> Singleton;
    static inline float drawDistScale = 0.0f;  // the draw-distance option, 0..1

    static constexpr float kWeatherPeriod = 120.0f;  // [Units: s]

    float timeInCurrentWeather = 0.0f;  // [Units: s]
    host::Ref<WeatherDef> activeWeather;
    bool prewarmReached = false;
    float curFogGrayness = 0.0f;
    float curFar = 0.0f;  // [Units: m]
    bool ForceRaining = false;  // inspector buttons
    bool ForceSunny = false;

    static void setDrawDistanceScale(float value);  // the options slider, 0..1
    static void refreshDrawDistance();
    void fForceRaining();
    void fForceSunny();
    void setWeather(const std::string& name);
    static void setWithLerp(float newFar);
    // target - current on a 24-hour circle, in (-12, 12].
    static float DeltaTime(float current, float target);
    static float getLerpValFromTo(float cur, float lerpStart, float lerpEnd);
    // 1 from 06:00 to 18:00, 0 from 18:30 to 05:30, linear between.
    static float dayFractionAt(float hour);

    void start() override;
    void update() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<FogManager>& t);
};

class WeatherDef : public host::Component {
    HOST_COMPONENT(WeatherDef, host::Component)
public:
    static inline std::vector<host::Ref<WeatherDef>> availableWeathers;  // live ones, in start order

    std::string weatherName = "UnnamedWeather";
    host::Ref<host::SceneObject> weatherObject;  // the visible effect, shown after the prewarm time
    float fogEnd = 500.0f;     // [Units: m]
    float fogStart = 400.0f;   // [Units: m]
    float fogGrayness = 0.0f;  // 0..1
    float prewarmTime = 10.0f;  // [Units: s]
    bool bHasSkyColor = false;
    host::Color skyColor;
    bool bHasCloudsColor = false;
    host::Color cloudsColor;

    static WeatherDef* getWeatherByName(const std::string& s);
    static WeatherDef* getWeatherByIndex(int index);
    static int findWeatherIndex(const WeatherDef* wd);
    static void setWeather(const std::string& sv);  // logs the request; changes nothing

    void setObjectActive(bool v);
    void hideWeatherObject();

    void awake() override;
    void start() override;
    void onDestroy() override;
    static void describe(host::TypeBuilder<WeatherDef>& t);
};

// A stand-alone test of fog: far distance and fog end at farClip, cleared to the fog colour.
class FogTester : public host::Component {
    HOST_COMPONENT(FogTester, host::Component)
public:
    float farClip = 100.0f;
    void update() override;
    static void describe(host::TypeBuilder<FogTester>& t);
};
