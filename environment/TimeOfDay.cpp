/*
 * Drives a day/night cycle from a single hour value: the clock yields angles and day fractions,
 * these pick colours and strengths, and the results go to one shared light, the global render
 * settings and the sky material. The base class does the clock, light, ambient and fog work, while
 * the manager overrides the sun and moon steps to feed the material as well and runs the whole
 * sequence from update. The steps pass data through member fields, so each relies on earlier ones
 * having run: clock, then sun, then moon, then light. The singleton lets the static save, load and
 * set-time calls reach the running manager.
 */
#include "environment/TimeOfDay.h"

#include <cmath>

#include "host/core/BinaryRecord.h"
#include "host/core/Editor.h"
#include "host/core/Log.h"
#include "host/core/World.h"
#include "host/render/Asset.h"
#include "host/render/Camera.h"
#include "host/render/Lighting.h"
#include "host/render/Material.h"
#include "host/render/Texture2D.h"

HOST_REGISTER(TimeOfDay)
HOST_REGISTER(TimeOfDayManager)

using namespace host;

namespace {

// The blend moves c towards opaque mid grey: k = 0 leaves the colour as it is and k = 1 gives pure
// grey. A channel of 0.2 with k = 0.5 becomes 0.35.
Color blendToGrey(Color c, float k) {
    return Color::lerp(c, Color{0.5f, 0.5f, 0.5f, 1}, k);
}

// Pads with w = 0 so that a Vector3 fits a material vector input. Both directions and the camera
// position go through here, so a shader can't read w as a point marker.
Vector4 asVector(Vector3 v) {
    return {v.x, v.y, v.z, 0};
}

// Finds the child in three stages: the reference already in the slot, then a child with that name,
// then a newly made object. The slot is filled on the way, so a second call returns the same
// transform and makes no duplicate. A transform already in the slot is accepted wherever it sits
// in the hierarchy.
Transform* ensureChild(Transform& parent, Ref<Transform>& slot, const char* name) {
    if (Transform* t = slot.get()) return t;
    if (Transform* found = parent.find(name)) {
        slot = found;
        return found;
    }
    SceneObject* o = world().createObject(name);
    o->transform().setParent(&parent, false);
    slot = &o->transform();
    return slot.get();
}

}  // namespace

// ---- TimeOfDay ----

TimeOfDay::TimeOfDay() {
    // A plain day by default: the sun rises at 06:00 and sets at 18:00, warm at both ends; the ambient
    // light and the fog follow the sky from night blue to day and back.
    sunLightIntensityCurve = {{0.0f, 0.0f}, {0.23f, 0.0f}, {0.28f, 0.7f}, {0.5f, 1.15f}, {0.72f, 0.7f}, {0.77f, 0.0f}, {1.0f, 0.0f}};
    // Keys are fractions of the day, so 0.23 is 5.52 h and 0.77 is 18.48 h. These outer keys match
    // the points where the intensity curve reaches zero, which puts the warm colours where the sun
    // is faint.
    sunColorGradient = {{0.23f, {1.0f, 0.5f, 0.28f, 1}},
                        {0.3f, {1.0f, 0.88f, 0.72f, 1}},
                        {0.5f, {1.0f, 0.97f, 0.92f, 1}},
                        {0.7f, {1.0f, 0.88f, 0.72f, 1}},
                        {0.77f, {1.0f, 0.48f, 0.26f, 1}}};
    // Full day colour holds from 0.35 (8.4 h) to 0.65 (15.6 h), with tinted keys at 0.27 and 0.74
    // for dawn and dusk. The first and last keys share one night colour, so the two ends of the
    // day agree at midnight.
    ambientSkyGradient = {{0.2f, {0.05f, 0.06f, 0.1f, 1}},
                          {0.27f, {0.4f, 0.38f, 0.42f, 1}},
                          {0.35f, {0.5f, 0.56f, 0.66f, 1}},
                          {0.65f, {0.5f, 0.56f, 0.66f, 1}},
                          {0.74f, {0.42f, 0.36f, 0.38f, 1}},
                          {0.8f, {0.05f, 0.06f, 0.1f, 1}}};
    // Equator and ground have no dawn or dusk key and pass straight between night and day, at the
    // same outer and plateau times as the sky gradient.
    ambientEquatorGradient = {{0.2f, {0.04f, 0.045f, 0.06f, 1}},
                              {0.35f, {0.42f, 0.44f, 0.46f, 1}},
                              {0.65f, {0.42f, 0.44f, 0.46f, 1}},
                              {0.8f, {0.04f, 0.045f, 0.06f, 1}}};
    // The ground is the darkest of the three ambient colours by day and by night, so surfaces
    // facing down get the least light in Gradient mode.
    ambientGroundGradient = {{0.2f, {0.02f, 0.02f, 0.025f, 1}},
                             {0.35f, {0.22f, 0.2f, 0.18f, 1}},
                             {0.65f, {0.22f, 0.2f, 0.18f, 1}},
                             {0.8f, {0.02f, 0.02f, 0.025f, 1}}};
    // Fog reaches its day colour at 0.33 (7.92 h) and leaves it at 0.67 (16.08 h), a little wider
    // than the ambient plateau. The manager also takes the sky tint from the render fog colour, so
    // edits here change the horizon too.
    fogColorGradient = {{0.2f, {0.04f, 0.05f, 0.08f, 1}},
                        {0.26f, {0.66f, 0.52f, 0.45f, 1}},
                        {0.33f, {0.62f, 0.72f, 0.82f, 1}},
                        {0.67f, {0.62f, 0.72f, 0.82f, 1}},
                        {0.75f, {0.7f, 0.5f, 0.4f, 1}},
                        {0.8f, {0.04f, 0.05f, 0.08f, 1}}};
}

// Only stores the values; fogStep sends them on its next run. Mode 1 is forced because fogStep
// uses the distances in that mode alone. If a start or end distance curve is switched on, fogStep
// replaces the matching value given here.
void TimeOfDay::setFogLinear(float fogStart, float farClip) {
    fogMode = 1;
    m_FogStartDistance = fogStart;
    m_FogEndDistance = farClip;
}

// The light is optional, but after this call both the sun and the moon slot hold a transform.
// Repeating the call is harmless because ensureChild reuses what it finds.
void TimeOfDay::Init() {
    if (Light* l = m_DirectionalLight.get()) m_DirectionalLightTransform = &l->transform();
    ensureChild(transform(), m_SunTransform, "Sun");
    ensureChild(transform(), m_MoonTransform, "Moon");
}

// Wraps first, then advances, then derives the flags, hour parts and angles from the new hour. The
// hour can therefore stand slightly above 24 until the next call. The derived fields are refreshed
// even when the clock is stopped, so an hour set from outside takes effect here.
void TimeOfDay::clockStep(float dt) {
    // The wrap drops the overshoot: a clock a little past 24 restarts at 0.
    if (timeline > 24)
        timeline = 0;
    else if (timeline < 0)
        timeline = 24;
    // Converts real seconds to hours: with 900 s per day, one game hour takes 37.5 s and a frame
    // of 0.02 s adds about 0.00053 h. The test on dayInSeconds keeps a zero out of the division
    // and a negative length from running time backwards.
    if (playTime && Editor::isPlaying() && dayInSeconds > 0) timeline += dt / dayInSeconds * 24;
    // Chooses which body owns the shared light. With the default intensity curve the sun is at
    // zero by 5.52 h and 18.48 h, right beside these limits, so the handover happens while the
    // sunlight is out.
    IsSunLight = timeline > 5.5f && timeline < 18.5f;
    IsMoonLight = !IsSunLight;
    // Uses limits 0.01 h (36 game seconds) earlier than the light flags, so for a moment around
    // each change IsDay and IsSunLight differ. Don't treat them as the same flag.
    IsDay = timeline > 5.49f && timeline < 18.49f;
    IsNight = !IsDay;
    Hour = std::floor(timeline);
    // The fraction of the hour becomes whole minutes: 7.75 gives 0.75 * 60 = 45.
    Minute = std::floor((timeline - std::floor(timeline)) * 60);
    // The curve is centred on 90, which maps to longitude 0; a curve value of 115 gives 25, the
    // field's default.
    if (useWorldLongitudeCurve) m_WorldLongitude = worldLongitudeCurve.evaluate(dayFraction()) - 90;
    // A full turn of 360 degrees over 24 hours is 15 per hour, shifted so that 6 h is pitch 0, 12
    // h is 90 and 18 h is 180.
    WorldRotation = {timeline * 15 - 90, m_WorldLongitude, 0};
}

// Applies the angles left by clockStep and refreshes the colour and intensity that
// directionalLightStep reads later. When a curve or gradient is switched off, its field keeps the
// fixed value.
void TimeOfDay::Sun() {
    if (Transform* sun = m_SunTransform.get()) sun->setLocalEulerAngles(WorldRotation);
    if (useSunLightIntensityCurve) m_SunLightIntensity = sunLightIntensityCurve.evaluate(dayFraction());
    if (useSunColorGradient) m_SunColor = sunColorGradient.evaluate(dayFraction());
}

// The light colour and strength are updated before the transform check, so they stay current even
// when there is no moon transform to turn.
void TimeOfDay::Moon() {
    if (useMoonLightColorGradient) m_MoonLightColor = moonLightColorGradient.evaluate(dayFraction());
    if (useMoonLightIntensityCurve) m_MoonLightIntensity = moonLightIntensityCurve.evaluate(dayFraction());
    Transform* moon = m_MoonTransform.get();
    if (!moon) return;
    // As a child of the sun with a half turn in yaw, the moon faces exactly opposite to it, so it
    // follows the sun's motion with no angles of its own. It is moved only when its parent
    // differs, which spares the hierarchy a change every frame.
    if (moonRotationMode == MoonRotationMode::Automatic) {
        if (Transform* sun = m_SunTransform.get(); sun && moon->parent() != sun) moon->setParent(sun, false);
        moon->setLocalEulerAngles({0, 180, -180});
    } else {
        if (useMoonPitchCurve) m_MoonPitch = moonPitchCurve.evaluate(dayFraction());
        if (useMoonYawCurve) m_MoonYaw = moonYawCurve.evaluate(dayFraction());
        // Custom angles are meant relative to this object, so the moon has to leave the sun first;
        // otherwise the sun's rotation would be added to pitch and yaw.
        if (moon->parent() != &transform()) moon->setParent(&transform(), false);
        moon->setLocalEulerAngles({m_MoonPitch, m_MoonYaw, 0});
    }
    moon->setLocalPosition(Vector3::zero());
    // The negative x scale mirrors the moon's local axes. The manager passes this transform's
    // inverse matrix to the sky material, so the mirroring also affects how the moon is drawn.
    moon->setLocalScale({-1, 1, 1});
}

// One light plays both bodies, so Sun and Moon must already have turned their transforms and set
// their colours this frame. Without a light the step does nothing.
void TimeOfDay::directionalLightStep() {
    Light* light = m_DirectionalLight.get();
    if (!light) return;
    Transform& lt = light->transform();
    if (IsSunLight) {
        if (lt.parent() != &transform()) lt.setParent(&transform(), false);
        // Copies the world rotation, not the local one, so the result holds whatever the parents
        // of the light and the sun are.
        if (Transform* sun = m_SunTransform.get()) lt.setRotation(sun->rotation());
        light->setIntensity(m_SunLightIntensity);
        light->color = m_SunColor;
    } else if (IsMoonLight && useMoon) {
        if (Transform* moon = m_MoonTransform.get()) lt.setRotation(moon->rotation());
        light->setIntensity(m_MoonLightIntensity);
        light->color = m_MoonLightColor;
    }
}

// Evaluates all ambient values whatever the mode, then sends just those the mode uses. It also
// runs the fog step at its end, so a caller needs no separate call for fog.
void TimeOfDay::ambientStep() {
    const float t = dayFraction();
    if (useAmbientSkyGradient) m_AmbientSkyColor = ambientSkyGradient.evaluate(t);
    if (useAmbientEquatorGradient) m_AmbientEquatorColor = ambientEquatorGradient.evaluate(t);
    if (useAmbientGroundGradient) m_AmbientGroundColor = ambientGroundGradient.evaluate(t);
    if (useAmbientIntensityCurve) m_AmbientIntensity = ambientIntensityCurve.evaluate(t);
    // Greying comes before the mode switch, so the flat and gradient modes both receive it. The
    // skybox mode sends an intensity alone and is not greyed here.
    m_AmbientSkyColor = blendToGrey(m_AmbientSkyColor, fogGraynessFactor);
    m_AmbientEquatorColor = blendToGrey(m_AmbientEquatorColor, fogGraynessFactor);
    m_AmbientGroundColor = blendToGrey(m_AmbientGroundColor, fogGraynessFactor);
    switch (m_AmbientMode) {
        case TimeOfDayAmbientMode::Color:
            RenderSettings::setAmbientMode(AmbientMode::Flat);
            // Flat mode has a single colour, and the sky colour stands for all three.
            RenderSettings::setAmbientLight(m_AmbientSkyColor);
            break;
        case TimeOfDayAmbientMode::Gradient:
            RenderSettings::setAmbientMode(AmbientMode::Gradient);
            RenderSettings::setAmbientSkyColor(m_AmbientSkyColor);
            RenderSettings::setAmbientEquatorColor(m_AmbientEquatorColor);
            RenderSettings::setAmbientGroundColor(m_AmbientGroundColor);
            break;
        case TimeOfDayAmbientMode::Skybox:
            RenderSettings::setAmbientMode(AmbientMode::Skybox);
            RenderSettings::setAmbientIntensity(m_AmbientIntensity);
            break;
    }
    fogStep();
}

void TimeOfDay::fogStep() {
    // Off leaves both the fog fields and the render settings untouched; it does not switch fog off
    // in the renderer. For that, useRenderSettingsFog must be false while the type is
    // RenderSettings.
    if (fogType == TimeOfDayFogType::Off) return;
    const float t = dayFraction();
    if (useFogDensityCurve) m_FogDensity = fogDensityCurve.evaluate(t);
    if (useFogStartDistanceCurve) m_FogStartDistance = fogStartDistanceCurve.evaluate(t);
    if (useFogEndDistanceCurve) m_FogEndDistance = fogEndDistanceCurve.evaluate(t);
    Color c = useFogColorGradient ? fogColorGradient.evaluate(t) : m_FogColor;
    m_FogColor = blendToGrey(c, fogGraynessFactor);
    // EvaluateOnly stops here: the fields hold the values for this hour for others to read, but
    // the renderer keeps its own fog.
    if (fogType != TimeOfDayFogType::RenderSettings) return;
    RenderSettings::setFog(useRenderSettingsFog);
    // The number is cast straight to the host's enum, so the values of fogMode must stay in step
    // with FogMode.
    RenderSettings::setFogMode(static_cast<FogMode>(fogMode));
    RenderSettings::setFogColor(m_FogColor);
    // Linear fog is defined by its two distances, the exponential kinds by density, so only the
    // inputs of the current mode are sent.
    if (fogMode == 1) {
        RenderSettings::setFogStartDistance(m_FogStartDistance);
        RenderSettings::setFogEndDistance(m_FogEndDistance);
    } else {
        RenderSettings::setFogDensity(m_FogDensity);
    }
}

// Registers members with the host under names written by hand, so renaming a member does not
// rename its entry. Values that clockStep derives, such as Hour, IsDay and WorldRotation, are left
// out, as is fogGraynessFactor.
void TimeOfDay::describe(TypeBuilder<TimeOfDay>& t) {
    t.field("timeline", &TimeOfDay::timeline, host::MarkScriptVisible)
        .field("dayInSeconds", &TimeOfDay::dayInSeconds, host::MarkScriptVisible)
        .field("playTime", &TimeOfDay::playTime, host::MarkScriptVisible)
        .field("m_WorldLongitude", &TimeOfDay::m_WorldLongitude)
        .field("useWorldLongitudeCurve", &TimeOfDay::useWorldLongitudeCurve)
        .field("worldLongitudeCurve", &TimeOfDay::worldLongitudeCurve)
        .field("m_DirectionalLight", &TimeOfDay::m_DirectionalLight)
        .field("m_SunTransform", &TimeOfDay::m_SunTransform)
        .field("m_MoonTransform", &TimeOfDay::m_MoonTransform)
        .field("m_SunColor", &TimeOfDay::m_SunColor)
        .field("useSunColorGradient", &TimeOfDay::useSunColorGradient)
        .field("sunColorGradient", &TimeOfDay::sunColorGradient)
        .field("m_SunLightIntensity", &TimeOfDay::m_SunLightIntensity)
        .field("useSunLightIntensityCurve", &TimeOfDay::useSunLightIntensityCurve)
        .field("sunLightIntensityCurve", &TimeOfDay::sunLightIntensityCurve)
        .field("useMoon", &TimeOfDay::useMoon)
        .field("moonRotationMode", &TimeOfDay::moonRotationMode)
        .field("m_MoonYaw", &TimeOfDay::m_MoonYaw)
        .field("m_MoonPitch", &TimeOfDay::m_MoonPitch)
        .field("useMoonYawCurve", &TimeOfDay::useMoonYawCurve)
        .field("moonYawCurve", &TimeOfDay::moonYawCurve)
        .field("useMoonPitchCurve", &TimeOfDay::useMoonPitchCurve)
        .field("moonPitchCurve", &TimeOfDay::moonPitchCurve)
        .field("m_MoonLightColor", &TimeOfDay::m_MoonLightColor)
        .field("useMoonLightColorGradient", &TimeOfDay::useMoonLightColorGradient)
        .field("moonLightColorGradient", &TimeOfDay::moonLightColorGradient)
        .field("m_MoonLightIntensity", &TimeOfDay::m_MoonLightIntensity)
        .field("useMoonLightIntensityCurve", &TimeOfDay::useMoonLightIntensityCurve)
        .field("moonLightIntensityCurve", &TimeOfDay::moonLightIntensityCurve)
        .field("m_AmbientMode", &TimeOfDay::m_AmbientMode)
        .field("m_AmbientSkyColor", &TimeOfDay::m_AmbientSkyColor)
        .field("m_AmbientEquatorColor", &TimeOfDay::m_AmbientEquatorColor)
        .field("m_AmbientGroundColor", &TimeOfDay::m_AmbientGroundColor)
        .field("useAmbientSkyGradient", &TimeOfDay::useAmbientSkyGradient)
        .field("ambientSkyGradient", &TimeOfDay::ambientSkyGradient)
        .field("useAmbientEquatorGradient", &TimeOfDay::useAmbientEquatorGradient)
        .field("ambientEquatorGradient", &TimeOfDay::ambientEquatorGradient)
        .field("useAmbientGroundGradient", &TimeOfDay::useAmbientGroundGradient)
        .field("ambientGroundGradient", &TimeOfDay::ambientGroundGradient)
        .field("m_AmbientIntensity", &TimeOfDay::m_AmbientIntensity)
        .field("useAmbientIntensityCurve", &TimeOfDay::useAmbientIntensityCurve)
        .field("ambientIntensityCurve", &TimeOfDay::ambientIntensityCurve)
        .field("fogType", &TimeOfDay::fogType)
        .field("fogMode", &TimeOfDay::fogMode)
        .field("useRenderSettingsFog", &TimeOfDay::useRenderSettingsFog)
        .field("m_FogDensity", &TimeOfDay::m_FogDensity)
        .field("m_FogStartDistance", &TimeOfDay::m_FogStartDistance)
        .field("m_FogEndDistance", &TimeOfDay::m_FogEndDistance)
        .field("useFogDensityCurve", &TimeOfDay::useFogDensityCurve)
        .field("fogDensityCurve", &TimeOfDay::fogDensityCurve)
        .field("useFogStartDistanceCurve", &TimeOfDay::useFogStartDistanceCurve)
        .field("fogStartDistanceCurve", &TimeOfDay::fogStartDistanceCurve)
        .field("useFogEndDistanceCurve", &TimeOfDay::useFogEndDistanceCurve)
        .field("fogEndDistanceCurve", &TimeOfDay::fogEndDistanceCurve)
        .field("m_FogColor", &TimeOfDay::m_FogColor)
        .field("useFogColorGradient", &TimeOfDay::useFogColorGradient)
        .field("fogColorGradient", &TimeOfDay::fogColorGradient);
}

// ---- TimeOfDayManager ----

void TimeOfDayManager::awake() {
    // The latest manager to wake takes over the singleton, even if another one is still alive.
    Singleton = this;
}

void TimeOfDayManager::onDestroy() {
    // The check matters when a newer manager has replaced this one: destroying the old one must
    // not clear the reference to the new.
    if (Singleton == this) Singleton.reset();
}

void TimeOfDayManager::start() {
    // Outside play mode Init is not run from here, so start adds no Sun or Moon children and
    // leaves the skybox alone while editing.
    if (Editor::isPlaying()) Init();
}

void TimeOfDayManager::Init() {
    TimeOfDay::Init();
    // The skybox is global, so m_AutoAssignSky lets a scene keep a different one while this
    // material is still updated.
    if (m_AutoAssignSky && skyMaterial) RenderSettings::setSkybox(skyMaterial);
}

void TimeOfDayManager::update() {
    // Sun, Moon, starsStep and atmosphereStep dereference skyMaterial unchecked and depend on this
    // test. It also means the clock stands still without a material.
    if (test_noUpdate || !skyMaterial) return;
    // Skipping the step freezes more than the hour: the day flags and the sun's angles also stay
    // as they were, even after setTime.
    if (!test_noTime) clockStep(Time::deltaTime());
    // Runs before ambientStep, so the fog colour it reads is the one set before this frame's fog
    // step.
    if (!test_noAtm) atmosphereStep();
    // Must come before Moon, since an automatic moon hangs under the sun, and before the light
    // step, which copies the rotation of either body.
    if (!test_noSun) Sun();
    // Has no debug switch of its own, and it also carries the stars, which update does not call
    // directly.
    Moon();
    if (!test_noDirLight) directionalLightStep();
    ambientStep();
    if (useExposureCurve) m_Exposure = exposureCurve.evaluate(dayFraction());
    skyMaterial->setFloat("_Exposure", m_Exposure);
}

void TimeOfDayManager::Sun() {
    // The base call comes first because it turns the sun and sets m_SunColor, both of which are
    // sent to the material below.
    TimeOfDay::Sun();
    Material& m = *skyMaterial;
    if (useSunSizeCurve) m_SunSize = sunSizeCurve.evaluate(dayFraction());
    m.setFloat("_SunSize", m_SunSize);
    m.setColor("_SunColor", m_SunColor);
    // The sun's transform looks the way its light travels; negated, the vector points from the
    // scene towards the sun.
    if (Transform* sun = m_SunTransform.get()) m.setVector("_SunDir", asVector(-sun->forward()));
    // Keywords stay set on the material between frames, so the other case must disable this one
    // explicitly. The same pairing is used for each keyword below.
    if (sunType == SunType::MiePhase)
        m.enableKeyword("MIEPHASE");
    else
        m.disableKeyword("MIEPHASE");
}

void TimeOfDayManager::Moon() {
    // Turns the moon before its direction and matrix are read, so the material gets this frame's
    // pose.
    TimeOfDay::Moon();
    Material& m = *skyMaterial;
    const float t = dayFraction();
    if (useMoon) {
        m.enableKeyword("MOON");
        m.setTexture("_MoonTexture", moonTexture);
        if (useMoonSizeCurve) m_MoonSize = moonSizeCurve.evaluate(t);
        if (useMoonColorGradient) m_MoonColor = moonColorGradient.evaluate(t);
        if (useMoonIntensityCurve) m_MoonIntensity = moonIntensityCurve.evaluate(t);
        m.setFloat("_MoonSize", m_MoonSize);
        m.setColor("_MoonColor", m_MoonColor);
        m.setFloat("_MoonIntensity", m_MoonIntensity);
        if (Transform* moon = m_MoonTransform.get()) {
            m.setVector("_MoonDir", asVector(-moon->forward()));
            // The inverse matrix takes world directions into the moon's own frame, including the
            // mirrored x axis set by the base class.
            m.setMatrix("_MoonMatrix", moon->worldToLocalMatrix());
        }
        if (useMoonHalo) {
            m.enableKeyword("MOONHALO");
            if (useMoonHaloColorGradient) m_MoonHaloColor = moonHaloColorGradient.evaluate(t);
            if (useMoonHaloSizeCurve) m_MoonHaloSize = moonHaloSizeCurve.evaluate(t);
            if (useMoonHaloIntensityCurve) m_MoonHaloIntensity = moonHaloIntensityCurve.evaluate(t);
            m.setColor("_MoonHaloColor", m_MoonHaloColor);
            m.setFloat("_MoonHaloSize", m_MoonHaloSize);
            m.setFloat("_MoonHaloIntensity", m_MoonHaloIntensity);
        } else {
            m.disableKeyword("MOONHALO");
        }
    } else {
        m.disableKeyword("MOON");
        // The halo has its own keyword and would stay on after the moon is switched off, so both
        // are cleared here.
        m.disableKeyword("MOONHALO");
    }
    // Outside the moon branches, so the stars are updated even when useMoon is false.
    starsStep();
}

void TimeOfDayManager::starsStep() {
    Material& m = *skyMaterial;
    const float t = dayFraction();
    if (!useStars) {
        m.disableKeyword("STARS");
        // Twinkle is cleared together with the stars, as the early return skips the code that
        // would otherwise settle it.
        m.disableKeyword("STARSTWINKLE");
        return;
    }
    m.enableKeyword("STARS");
    if (useStarsTwinkle)
        m.enableKeyword("STARSTWINKLE");
    else
        m.disableKeyword("STARSTWINKLE");
    // Identity is the fallback when there is no sun, in which case automatic stars look the same
    // as static ones.
    Matrix4x4 sunMatrix = Matrix4x4::identity();
    if (Transform* sun = m_SunTransform.get()) sunMatrix = sun->worldToLocalMatrix();
    Matrix4x4 offsets = Matrix4x4::rotate(Quaternion::euler(starsOffsets));
    // Automatic stars turn with the sun; static ones keep their offsets only.
    Matrix4x4 stars = starsRotationMode == StarsRotationMode::Automatic ? offsets * sunMatrix : offsets;
    m.setMatrix("_StarsMatrix", stars);
    // Sent in both rotation modes, so the shader has the sun's frame even when the stars
    // themselves stand still.
    m.setMatrix("_SunMatrix", sunMatrix);
    m.setTexture("_StarsCubemap", starsCubemap);
    m.setTexture("_StarsNoiseCubemap", starsNoiseCubemap);
    // The noise turns about x by real running time, not by the day clock: at speed 1 it moves one
    // degree per second and comes round after 360 s. Twinkling thus goes on while the day is
    // stopped.
    m.setMatrix("_StarsNoiseMatrix",
                Matrix4x4::rotate(Quaternion::euler(Time::time() * m_StarsTwinkleSpeed, 0, 0)));
    if (useStarsColorGradient) m_StarsColor = starsColorGradient.evaluate(t);
    if (useStarsIntensityCurve) m_StarsIntensity = starsIntensityCurve.evaluate(t);
    if (useStarsTwinkleCurve) m_StarsTwinkle = starsTwinkleCurve.evaluate(t);
    m.setColor("_StarsColor", m_StarsColor);
    m.setFloat("_StarsIntensity", m_StarsIntensity);
    m.setFloat("_StarsTwinkle", m_StarsTwinkle);
}

void TimeOfDayManager::atmosphereStep() {
    Material& m = *skyMaterial;
    const float t = dayFraction();
    if (useSkyTintGradient) m_SkyTint = skyTintGradient.evaluate(t);
    // The sky's horizon matches the fog.
    m_SkyTint = RenderSettings::fogColor();
    m.setColor("_SkyTint", m_SkyTint);
    // With no main camera the material keeps the last position it was given.
    if (Camera* cam = Camera::main()) m.setVector("_MyPos", asVector(cam->transform().position()));
    if (useAtmosphereThicknessCurve) m_AtmosphereThickness = atmosphereThicknessCurve.evaluate(t);
    m.setFloat("_AtmosphereThickness", m_AtmosphereThickness);
    // The evaluated colour is written back into the field, so while the gradient is on, a value
    // set by hand lasts only until the next step.
    if (useGroundColorGradient) groundColor = groundColorGradient.evaluate(t);
    m.setColor("_GroundColor", groundColor);
    if (useNightColorGradient) m_NightColor = nightColorGradient.evaluate(t);
    m.setColor("_NightColor", m_NightColor);
    // The two night keywords exclude each other, so each branch enables one and disables the
    // other; leaving out the second call would leave both on after a change of type.
    if (nightColorType == NightColorType::Simple) {
        m.enableKeyword("SIMPLENIGHTCOLOR");
        m.disableKeyword("ATMOSPHERICNIGHTCOLOR");
    } else {
        m.enableKeyword("ATMOSPHERICNIGHTCOLOR");
        m.disableKeyword("SIMPLENIGHTCOLOR");
    }
    if (useHorizonFade) {
        m.enableKeyword("HORIZONFADE");
        if (useHorizonFadeCurve) m_HorizonFade = horizonFadeCurve.evaluate(t);
        m.setFloat("_HorizonFade", m_HorizonFade);
    } else {
        m.disableKeyword("HORIZONFADE");
    }
}

void TimeOfDayManager::safeWriteToFile(BinaryWriter& bw) {
    TimeOfDayManager* m = Singleton.get();
    bw.writeFloat(m ? m->timeline : 12.0f);
}

void TimeOfDayManager::safeReadFromFile(BinaryReader& br) {
    // The read comes before the manager check, so whatever follows in the save stays aligned even
    // when nobody takes the hour.
    float h = br.readFloat();
    if (br.failed()) {
        Log::warning("TimeOfDayManager::safeReadFromFile: the save ends before the hour");
        return;
    }
    TimeOfDayManager* m = Singleton.get();
    if (!m) return;
    // A broken hour would poison the sun and never wrap: the clock keeps its own.
    if (!std::isfinite(h)) {
        Log::warning("TimeOfDayManager::safeReadFromFile: ignoring a non-finite hour");
        return;
    }
    // A finite hour out of range is accepted and settled by the next clockStep: 30 becomes 0 and
    // -3 becomes 24. The flags and angles also catch up at that step.
    m->timeline = h;
}

// Does nothing when no manager is alive, so callers need not check first. The new hour shows in
// the light and sky after the next update.
void TimeOfDayManager::setTimeSafe(float curH) {
    if (TimeOfDayManager* m = Singleton.get()) m->setTime(curH);
}

// Lists just what the manager adds to the base class. setTime is registered as a method, which
// makes it callable by name through the host.
void TimeOfDayManager::describe(TypeBuilder<TimeOfDayManager>& t) {
    t.field("test_noUpdate", &TimeOfDayManager::test_noUpdate)
        .field("test_noTime", &TimeOfDayManager::test_noTime)
        .field("test_noAtm", &TimeOfDayManager::test_noAtm)
        .field("test_noSun", &TimeOfDayManager::test_noSun)
        .field("test_noDirLight", &TimeOfDayManager::test_noDirLight)
        .field("m_AutoAssignSky", &TimeOfDayManager::m_AutoAssignSky)
        .field("m_SkyTint", &TimeOfDayManager::m_SkyTint)
        .field("useSkyTintGradient", &TimeOfDayManager::useSkyTintGradient)
        .field("skyTintGradient", &TimeOfDayManager::skyTintGradient)
        .field("m_AtmosphereThickness", &TimeOfDayManager::m_AtmosphereThickness)
        .field("useAtmosphereThicknessCurve", &TimeOfDayManager::useAtmosphereThicknessCurve)
        .field("atmosphereThicknessCurve", &TimeOfDayManager::atmosphereThicknessCurve)
        .field("groundColor", &TimeOfDayManager::groundColor)
        .field("useGroundColorGradient", &TimeOfDayManager::useGroundColorGradient)
        .field("groundColorGradient", &TimeOfDayManager::groundColorGradient)
        .field("nightColorType", &TimeOfDayManager::nightColorType)
        .field("m_NightColor", &TimeOfDayManager::m_NightColor)
        .field("useNightColorGradient", &TimeOfDayManager::useNightColorGradient)
        .field("nightColorGradient", &TimeOfDayManager::nightColorGradient)
        .field("useHorizonFade", &TimeOfDayManager::useHorizonFade)
        .field("m_HorizonFade", &TimeOfDayManager::m_HorizonFade)
        .field("useHorizonFadeCurve", &TimeOfDayManager::useHorizonFadeCurve)
        .field("horizonFadeCurve", &TimeOfDayManager::horizonFadeCurve)
        .field("sunType", &TimeOfDayManager::sunType)
        .field("m_SunSize", &TimeOfDayManager::m_SunSize)
        .field("useSunSizeCurve", &TimeOfDayManager::useSunSizeCurve)
        .field("sunSizeCurve", &TimeOfDayManager::sunSizeCurve)
        .field("m_MoonColor", &TimeOfDayManager::m_MoonColor)
        .field("useMoonColorGradient", &TimeOfDayManager::useMoonColorGradient)
        .field("moonColorGradient", &TimeOfDayManager::moonColorGradient)
        .field("m_MoonIntensity", &TimeOfDayManager::m_MoonIntensity)
        .field("useMoonIntensityCurve", &TimeOfDayManager::useMoonIntensityCurve)
        .field("moonIntensityCurve", &TimeOfDayManager::moonIntensityCurve)
        .field("m_MoonSize", &TimeOfDayManager::m_MoonSize)
        .field("useMoonSizeCurve", &TimeOfDayManager::useMoonSizeCurve)
        .field("moonSizeCurve", &TimeOfDayManager::moonSizeCurve)
        .field("useMoonHalo", &TimeOfDayManager::useMoonHalo)
        .field("m_MoonHaloColor", &TimeOfDayManager::m_MoonHaloColor)
        .field("useMoonHaloColorGradient", &TimeOfDayManager::useMoonHaloColorGradient)
        .field("moonHaloColorGradient", &TimeOfDayManager::moonHaloColorGradient)
        .field("m_MoonHaloSize", &TimeOfDayManager::m_MoonHaloSize)
        .field("useMoonHaloSizeCurve", &TimeOfDayManager::useMoonHaloSizeCurve)
        .field("moonHaloSizeCurve", &TimeOfDayManager::moonHaloSizeCurve)
        .field("m_MoonHaloIntensity", &TimeOfDayManager::m_MoonHaloIntensity)
        .field("useMoonHaloIntensityCurve", &TimeOfDayManager::useMoonHaloIntensityCurve)
        .field("moonHaloIntensityCurve", &TimeOfDayManager::moonHaloIntensityCurve)
        .field("useStars", &TimeOfDayManager::useStars)
        .field("starsRotationMode", &TimeOfDayManager::starsRotationMode)
        .field("starsOffsets", &TimeOfDayManager::starsOffsets)
        .field("m_StarsColor", &TimeOfDayManager::m_StarsColor)
        .field("useStarsColorGradient", &TimeOfDayManager::useStarsColorGradient)
        .field("starsColorGradient", &TimeOfDayManager::starsColorGradient)
        .field("m_StarsIntensity", &TimeOfDayManager::m_StarsIntensity)
        .field("useStarsIntensityCurve", &TimeOfDayManager::useStarsIntensityCurve)
        .field("starsIntensityCurve", &TimeOfDayManager::starsIntensityCurve)
        .field("useStarsTwinkle", &TimeOfDayManager::useStarsTwinkle)
        .field("m_StarsTwinkle", &TimeOfDayManager::m_StarsTwinkle)
        .field("useStarsTwinkleCurve", &TimeOfDayManager::useStarsTwinkleCurve)
        .field("starsTwinkleCurve", &TimeOfDayManager::starsTwinkleCurve)
        .field("m_StarsTwinkleSpeed", &TimeOfDayManager::m_StarsTwinkleSpeed)
        .field("m_Exposure", &TimeOfDayManager::m_Exposure)
        .field("useExposureCurve", &TimeOfDayManager::useExposureCurve)
        .field("exposureCurve", &TimeOfDayManager::exposureCurve)
        .method("setTime", &TimeOfDayManager::setTime);
    // The shared material and textures go through assetField instead of the plain field chain used
    // above.
    assetField(t, "skyMaterial", &TimeOfDayManager::skyMaterial);
    assetField(t, "moonTexture", &TimeOfDayManager::moonTexture);
    assetField(t, "starsCubemap", &TimeOfDayManager::starsCubemap);
    assetField(t, "starsNoiseCubemap", &TimeOfDayManager::starsNoiseCubemap);
}
