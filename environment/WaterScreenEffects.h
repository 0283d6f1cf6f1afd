// The underwater look of the player's camera: while the camera is below the water surface it switches
// on the camera's image effects by quality level, boosts the sun shafts and plays a splash and an
// underwater loop; after it comes out, water drops run over the screen for two seconds. The player's
// character motor reports every step whether the camera is in water.
#pragma once

#include <cstdint>
#include <memory>

#include "host/core/Object.h"
#include "host/math/Math.h"

namespace host {
class AudioClip;
class AudioSource;
class BlurEffect;
class EdgeDetectionEffect;
class Material;
class FisheyeEffect;
class SunShaftsEffect;
class Texture2D;
class VortexEffect;
}  // namespace host

#define UNDERWATER_QUALITY_LIST(X) X(None, 0) X(Fast, 1) X(Normal, 2) X(Best, 3)
HOST_ENUM(UnderwaterQuality, int32_t, UNDERWATER_QUALITY_LIST)

class WaterScreenEffects : public host::Component {
    HOST_COMPONENT(WaterScreenEffects, host::Component)
public:
    static inline host::Ref<WaterScreenEffects> Singleton;

    // ---- settings ----
    host::Color edgeDetectionColor{15 / 255.0f, 150 / 255.0f, 125 / 255.0f, 0};
    float disortionScale = 1.0f;
    float disortionVelocity = 0.15f;
    float edgeDetectionIntensity = 0.3f;
    int32_t DistanciaDeVisib = 2;  // blur iterations are 5 minus this
    float Visibilidade = 7.0f;     // blur spread is 1 minus a tenth of this
    float IntensidadeSol = 3.0f;   // factor on the sun shafts underwater
    std::shared_ptr<host::Texture2D> TexturaPingos;  // the drops' bump texture; a made one when none
    std::shared_ptr<host::AudioClip> somEntrando;    // going in; the stand-in "water_enter" when none
    std::shared_ptr<host::AudioClip> somSaindo;      // coming out; "water_exit" when none
    std::shared_ptr<host::AudioClip> somSubmerso;    // the loop; "underwater_loop" when none
    host::Ref<host::SceneObject> soundObject;        // made when absent
    host::Ref<host::SceneObject> screenEffectsPlane; // made when absent

    // ---- state ----
    bool bNowUnderWater = false;
    UnderwaterQuality underWaterQuality = UnderwaterQuality::Best;
    float cronometro = 0.0f;  // first oscillator, 0..0.5
    bool revert = false;
    float cronometro2 = 0.0f;  // second oscillator, -1..2
    bool revert2 = false;
    float cronometroGotas = -1.0f;  // the drops' countdown; below 0 when none run
    host::Ref<host::FisheyeEffect> _fisheye;
    host::Ref<host::BlurEffect> _blur;
    host::Ref<host::EdgeDetectionEffect> _edge;
    host::Ref<host::VortexEffect> _vortex;
    host::Ref<host::SunShaftsEffect> _sunShafts;
    bool temSunShafts = false;
    float intSolInicial = 0.0f;
    host::Ref<host::AudioSource> _audSourc;

    // Called each step by the character motor with whether the camera is in water.
    void refreshSettings(bool bUnderWater, bool bForcedRefresh);
    void Set_UnderwaterQuality(UnderwaterQuality nv);
    void forceRefresh();

    void internalInit();
    void onWaterEnter();
    void onWaterExit(bool bForcedRefresh);

    void start() override;
    void update() override;
    void onDestroy() override;

    static std::shared_ptr<host::Texture2D> makeDropsTexture();  // a bump map of running drops
    static void describe(host::TypeBuilder<WaterScreenEffects>& t);

private:
    void reapply();
    host::Material* planeMaterial() const;
};
