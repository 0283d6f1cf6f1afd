// The day/night clock and sky rig of a map. TimeOfDay holds the clock and turns one directional light
// into the sun by day and the moon by night, and sets ambient light and fog by the hour; the manager
// adds the sky material's inputs, debug switches, the singleton and the entry points other parts call
// (the save record of the hour, setting the time). The weather manager hands it the fog distances and
// the greyness of bad weather every frame.
#pragma once

#include <cstdint>
#include <memory>

#include "environment/DayCurves.h"
#include "host/core/Object.h"

namespace host {
class BinaryReader;
class BinaryWriter;
class Light;
class Material;
class Texture2D;
}  // namespace host

#define TOD_AMBIENT_MODE_LIST(X) X(Color, 0) X(Gradient, 1) X(Skybox, 2)
HOST_ENUM(TimeOfDayAmbientMode, int32_t, TOD_AMBIENT_MODE_LIST)
#define TOD_FOG_TYPE_LIST(X) X(RenderSettings, 0) X(EvaluateOnly, 1) X(Off, 2)
HOST_ENUM(TimeOfDayFogType, int32_t, TOD_FOG_TYPE_LIST)
#define TOD_MOON_ROTATION_LIST(X) X(Automatic, 0) X(Custom, 1)
HOST_ENUM(MoonRotationMode, int32_t, TOD_MOON_ROTATION_LIST)
#define TOD_NIGHT_COLOR_LIST(X) X(Simple, 0) X(Atmospheric, 1)
HOST_ENUM(NightColorType, int32_t, TOD_NIGHT_COLOR_LIST)
#define TOD_SUN_TYPE_LIST(X) X(MiePhase, 0) X(Spot, 1)
HOST_ENUM(SunType, int32_t, TOD_SUN_TYPE_LIST)
#define TOD_STARS_ROTATION_LIST(X) X(Automatic, 0) X(Static, 1)
HOST_ENUM(StarsRotationMode, int32_t, TOD_STARS_ROTATION_LIST)

class TimeOfDay : public host::Component {
    HOST_COMPONENT(TimeOfDay, host::Component)
public:
    // ---- the clock ----
    float timeline = 7.0f;       // [Units: h] hour of day, 0..24
    float dayInSeconds = 900.0f;  // [Units: s] real seconds per day
    bool playTime = false;       // the clock runs only while on
    float Hour = 0, Minute = 0;  // whole hours; whole minutes of the hour
    bool IsDay = false, IsNight = true, IsSunLight = false, IsMoonLight = true;
    float m_WorldLongitude = 25.0f;  // [Units: degrees]
    bool useWorldLongitudeCurve = false;
    DayCurve worldLongitudeCurve;
    host::Vector3 WorldRotation;  // [Units: degrees] the sun's angles

    // ---- light ----
    host::Ref<host::Light> m_DirectionalLight;
    host::Ref<host::Transform> m_DirectionalLightTransform;
    host::Ref<host::Transform> m_SunTransform;   // made under this object when none is given
    host::Ref<host::Transform> m_MoonTransform;  // likewise

    host::Color m_SunColor{1, 0.96f, 0.9f, 1};
    bool useSunColorGradient = true;
    DayGradient sunColorGradient;
    float m_SunLightIntensity = 1.0f;
    bool useSunLightIntensityCurve = true;
    DayCurve sunLightIntensityCurve;

    bool useMoon = true;
    MoonRotationMode moonRotationMode = MoonRotationMode::Automatic;
    float m_MoonYaw = 0, m_MoonPitch = 0;  // [Units: degrees] Custom mode
    bool useMoonYawCurve = false, useMoonPitchCurve = false;
    DayCurve moonYawCurve, moonPitchCurve;
    host::Color m_MoonLightColor{0.55f, 0.64f, 0.9f, 1};
    bool useMoonLightColorGradient = false;
    DayGradient moonLightColorGradient;
    float m_MoonLightIntensity = 0.25f;
    bool useMoonLightIntensityCurve = false;
    DayCurve moonLightIntensityCurve;

    // ---- ambient ----
    TimeOfDayAmbientMode m_AmbientMode = TimeOfDayAmbientMode::Gradient;
    host::Color m_AmbientSkyColor{0.5f, 0.56f, 0.66f, 1};
    host::Color m_AmbientEquatorColor{0.42f, 0.44f, 0.46f, 1};
    host::Color m_AmbientGroundColor{0.22f, 0.2f, 0.18f, 1};
    bool useAmbientSkyGradient = true, useAmbientEquatorGradient = true, useAmbientGroundGradient = true;
    DayGradient ambientSkyGradient, ambientEquatorGradient, ambientGroundGradient;
    float m_AmbientIntensity = 1.0f;
    bool useAmbientIntensityCurve = false;
    DayCurve ambientIntensityCurve;

    // ---- fog ----
    TimeOfDayFogType fogType = TimeOfDayFogType::RenderSettings;
    int32_t fogMode = 1;  // 1 linear, 2 exponential, 3 exponential squared
    bool useRenderSettingsFog = true;
    float m_FogDensity = 0.01f;
    float m_FogStartDistance = 50.0f;  // [Units: m]
    float m_FogEndDistance = 500.0f;   // [Units: m]
    bool useFogDensityCurve = false, useFogStartDistanceCurve = false, useFogEndDistanceCurve = false;
    DayCurve fogDensityCurve, fogStartDistanceCurve, fogEndDistanceCurve;
    host::Color m_FogColor{0.62f, 0.72f, 0.82f, 1};
    bool useFogColorGradient = true;
    DayGradient fogColorGradient;

    float fogGraynessFactor = 0.0f;  // 0..1, set every frame by the weather manager

    TimeOfDay();

    // The clock's day fraction, where every curve and gradient is read.
    float dayFraction() const { return timeline / 24.0f; }
    // Called every frame by the weather manager with the render fog's start and end.
    void setFogLinear(float fogStart, float farClip);

    // Virtual operations, in slot order.
    virtual void Init();
    virtual void Sun();
    virtual void Moon();

    // The steps of a frame.
    void clockStep(float dt);
    void directionalLightStep();
    void ambientStep();
    void fogStep();

    static void describe(host::TypeBuilder<TimeOfDay>& t);
};

class TimeOfDayManager : public TimeOfDay {
    HOST_COMPONENT(TimeOfDayManager, TimeOfDay)
public:
    static inline host::Ref<TimeOfDayManager> Singleton;

    // ---- debug switches ----
    bool test_noUpdate = false, test_noTime = false, test_noAtm = false, test_noSun = false, test_noDirLight = false;

    // ---- the sky ----
    std::shared_ptr<host::Material> skyMaterial;  // without it the manager does nothing per frame
    bool m_AutoAssignSky = true;

    host::Color m_SkyTint{0.5f, 0.6f, 0.75f, 1};
    bool useSkyTintGradient = false;
    DayGradient skyTintGradient;
    float m_AtmosphereThickness = 1.0f;
    bool useAtmosphereThicknessCurve = false;
    DayCurve atmosphereThicknessCurve;
    host::Color groundColor{0.37f, 0.35f, 0.33f, 1};
    bool useGroundColorGradient = false;
    DayGradient groundColorGradient;
    NightColorType nightColorType = NightColorType::Simple;
    host::Color m_NightColor{0.02f, 0.03f, 0.06f, 1};
    bool useNightColorGradient = false;
    DayGradient nightColorGradient;
    bool useHorizonFade = true;
    float m_HorizonFade = 0.2f;
    bool useHorizonFadeCurve = false;
    DayCurve horizonFadeCurve;

    SunType sunType = SunType::MiePhase;
    float m_SunSize = 0.04f;
    bool useSunSizeCurve = false;
    DayCurve sunSizeCurve;

    std::shared_ptr<host::Texture2D> moonTexture;
    host::Color m_MoonColor{0.9f, 0.92f, 1, 1};
    bool useMoonColorGradient = false;
    DayGradient moonColorGradient;
    float m_MoonIntensity = 1.0f;
    bool useMoonIntensityCurve = false;
    DayCurve moonIntensityCurve;
    float m_MoonSize = 0.3f;
    bool useMoonSizeCurve = false;
    DayCurve moonSizeCurve;
    bool useMoonHalo = true;
    host::Color m_MoonHaloColor{0.5f, 0.55f, 0.7f, 1};
    bool useMoonHaloColorGradient = false;
    DayGradient moonHaloColorGradient;
    float m_MoonHaloSize = 0.5f;
    bool useMoonHaloSizeCurve = false;
    DayCurve moonHaloSizeCurve;
    float m_MoonHaloIntensity = 0.5f;
    bool useMoonHaloIntensityCurve = false;
    DayCurve moonHaloIntensityCurve;

    bool useStars = true;
    StarsRotationMode starsRotationMode = StarsRotationMode::Automatic;
    host::Vector3 starsOffsets;  // [Units: degrees]
    host::Color m_StarsColor{1, 1, 1, 1};
    bool useStarsColorGradient = false;
    DayGradient starsColorGradient;
    float m_StarsIntensity = 1.0f;
    bool useStarsIntensityCurve = false;
    DayCurve starsIntensityCurve;
    bool useStarsTwinkle = true;
    float m_StarsTwinkle = 0.5f;
    bool useStarsTwinkleCurve = false;
    DayCurve starsTwinkleCurve;
    float m_StarsTwinkleSpeed = 1.0f;
    std::shared_ptr<host::Texture2D> starsCubemap, starsNoiseCubemap;

    float m_Exposure = 1.3f;
    bool useExposureCurve = false;
    DayCurve exposureCurve;

    // ---- entry points of other parts ----
    static void safeWriteToFile(host::BinaryWriter& bw);  // the hour, or 12 without a manager
    static void safeReadFromFile(host::BinaryReader& br);  // always consumes the 4-byte hour
    static void setTimeSafe(float curH);
    void setTime(float nh) { timeline = nh; }

    void Init() override;
    void Sun() override;
    void Moon() override;
    void atmosphereStep();
    void starsStep();

    void awake() override;
    void start() override;
    void update() override;
    void onDestroy() override;

    static void describe(host::TypeBuilder<TimeOfDayManager>& t);

private:
    template <typename V, typename C>
    V pick(bool use, const C& curve, V value) const {
        return use ? curve.evaluate(dayFraction()) : value;
    }
};
