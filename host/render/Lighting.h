// Scene lighting: light components and the world's render settings (fog, ambient light, the sky
// material and the sun). The back end draws one directional light; the others are kept as data.
#pragma once

#include <memory>

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {

class Material;

#define HOST_LIGHT_TYPE_(X) X(Spot, 0) X(Directional, 1) X(Point, 2)
HOST_ENUM(LightType, int32_t, HOST_LIGHT_TYPE_)
#define HOST_LIGHT_SHADOWS_(X) X(None, 0) X(Hard, 1) X(Soft, 2)
HOST_ENUM(LightShadows, int32_t, HOST_LIGHT_SHADOWS_)
#define HOST_FOG_MODE_(X) X(Linear, 1) X(Exponential, 2) X(ExponentialSquared, 3)
HOST_ENUM(FogMode, int32_t, HOST_FOG_MODE_)
// Flat: one colour; Gradient: sky, equator and ground colours by the surface's facing; Skybox: the
// sky's own colours (the sky material's tint and ground) scaled by the intensity.
#define HOST_AMBIENT_MODE_(X) X(Skybox, 0) X(Gradient, 1) X(Flat, 3)
HOST_ENUM(AmbientMode, int32_t, HOST_AMBIENT_MODE_)

// A light. A directional light shines along its transform's forward axis.
class Light : public Component {
    HOST_COMPONENT(Light, Component)
public:
    LightType type = LightType::Directional;
    Color color = Color::white();
    LightShadows shadows = LightShadows::None;

    float intensity() const { return m_intensity; }
    void setIntensity(float v);  // [Limit: >= 0] non-finite refused with a warning
    float range() const { return m_range; }
    void setRange(float v);  // [Units: m] [Limit: >= 0]
    float spotAngle() const { return m_spotAngle; }
    void setSpotAngle(float degrees);  // [Limit: 1..179]
    Vector3 direction() const;         // where a directional light's rays travel, world space

    static void describe(TypeBuilder<Light>& t);

private:
    float m_intensity = 1.0f;
    float m_range = 10.0f;
    float m_spotAngle = 30.0f;
};

// The current world's lighting settings; a new world starts from the defaults. Float setters refuse
// non-finite values with a warning.
class RenderSettings {
public:
    static bool fog();
    static void setFog(bool on);
    static FogMode fogMode();
    static void setFogMode(FogMode m);  // values outside the three modes are refused
    static Color fogColor();
    static void setFogColor(Color c);
    static float fogDensity();  // exponential modes
    static void setFogDensity(float d);
    static float fogStartDistance();  // [Units: m] linear mode
    static void setFogStartDistance(float d);
    static float fogEndDistance();
    static void setFogEndDistance(float d);

    static AmbientMode ambientMode();
    static void setAmbientMode(AmbientMode m);
    static Color ambientSkyColor();  // also the flat ambient colour
    static void setAmbientSkyColor(Color c);
    static Color ambientEquatorColor();
    static void setAmbientEquatorColor(Color c);
    static Color ambientGroundColor();
    static void setAmbientGroundColor(Color c);
    static Color ambientLight() { return ambientSkyColor(); }
    static void setAmbientLight(Color c) { setAmbientSkyColor(c); }
    static float ambientIntensity();
    static void setAmbientIntensity(float v);  // [Limit: >= 0]

    static std::shared_ptr<Material> skybox();  // null: the built-in sky colours
    static void setSkybox(std::shared_ptr<Material> m);
    // The light that is the sun: the one set here while it is enabled on an active object, else the
    // first enabled directional light of the loaded scenes; null when there is none.
    static Light* sun();
    static void setSun(Light* light);

    static void reset();  // the defaults, now
};

}  // namespace host
