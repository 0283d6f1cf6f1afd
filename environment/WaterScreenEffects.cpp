/*
 * Switches the camera's image effects, sounds and sun shafts when the view goes under water or
 * comes out, and runs water drops down the screen after surfacing. internalInit finds or makes the
 * parts and leaves the image effects disabled; refreshSettings then calls onWaterEnter or
 * onWaterExit when the state changes. update animates the distortion and counts down the drops
 * that onWaterExit started. Since internalInit can run again at any time, a caller that repeats it
 * must follow with reapply, or the effects stay off under water.
 */
#include "environment/WaterScreenEffects.h"

#include <cmath>

#include "characters/PlayerSettings.h"
#include "host/audio/AudioClip.h"
#include "host/audio/AudioSource.h"
#include "host/core/World.h"
#include "host/physics/Collider.h"
#include "host/render/ImageEffects.h"
#include "host/render/Material.h"
#include "host/render/Primitives.h"
#include "host/render/Renderer.h"
#include "host/render/Asset.h"
#include "host/render/Texture2D.h"

HOST_REGISTER(WaterScreenEffects)

using namespace host;

void WaterScreenEffects::start() {
    underWaterQuality = PlayerSettings::Get_UnderwaterQuality();
    internalInit();
}

void WaterScreenEffects::onDestroy() {
    if (Singleton == this) Singleton.reset();
}

// Runs at start and again on each forced refresh or quality change. The clips, the sound object
// and the screen plane are made just when absent, so repeated calls don't pile up objects, while
// the effect settings are written anew each time.
void WaterScreenEffects::internalInit() {
    Singleton = this;
    if (!somEntrando) somEntrando = AudioClip::load("water_enter");
    if (!somSaindo) somSaindo = AudioClip::load("water_exit");
    if (!somSubmerso) somSubmerso = AudioClip::load("underwater_loop");

    if (!soundObject) {
        SceneObject* o = world().createObject("UnderwaterSound");
        auto& src = o->addComponent<AudioSource>();
        src.setLoop(true);
        src.setClip(somSubmerso);
        o->transform().setParent(&transform(), false);
        o->transform().setLocalPosition(Vector3::zero());
        o->setActive(false);
        soundObject = o;
    }

    _fisheye = getComponent<FisheyeEffect>();
    _blur = getComponent<BlurEffect>();
    _edge = getComponent<EdgeDetectionEffect>();
    _vortex = getComponent<VortexEffect>();
    if (BlurEffect* b = _blur.get()) {
        // Higher values mean a clearer view: a DistanciaDeVisib of 2 gives 3 iterations, and a
        // Visibilidade of 4 gives a spread of 0.6. Later changes to these fields take effect when
        // internalInit runs again.
        b->setIterations(5 - DistanciaDeVisib);
        b->setBlurSpread(Visibilidade / -10.0f + 1.0f);
        b->setEnabled(false);
    }
    if (VortexEffect* v = _vortex.get()) {
        v->radius = {1, 1};
        v->center = {0.5f, 0.5f};
        v->setEnabled(false);
    }
    if (EdgeDetectionEffect* e = _edge.get()) {
        e->mode = EdgeDetectMode::TriangleLuminance;
        e->lumThreshold = 0;
        e->sampleDist = 0;
        e->edgesOnly = edgeDetectionIntensity;
        e->edgesOnlyBgColor = edgeDetectionColor;
        e->setEnabled(false);
    }
    if (FisheyeEffect* f = _fisheye.get()) f->setEnabled(false);

    if (!screenEffectsPlane) {
        SceneObject* plane = createPrimitive(PrimitiveType::Plane);
        plane->setName("WaterEffectsScreenPlane");
        // The plane travels with this object right in front of the view, so its collider is
        // removed to keep it out of physics.
        if (Collider* c = plane->getComponent<Collider>()) world().destroyNow(c);
        plane->setActive(false);
        plane->transform().setParent(&transform(), false);
        plane->transform().setLocalScale({0.1f, 0.1f, 0.1f});
        plane->transform().setLocalPosition({0, 0, 0.1f});
        plane->transform().setLocalEulerAngles({90, 180, 0});
        screenEffectsPlane = plane;
        if (Material* m = planeMaterial()) {
            m->setShader(Shader::find("FX/Glass/Stained BumpDistort"));
            // An assigned texture is kept; the generated one fills in when there is none.
            // Distortion starts at 0 and is raised by update once the drops run.
            if (!TexturaPingos) TexturaPingos = makeDropsTexture();
            m->setTexture("_BumpMap", TexturaPingos);
            m->setFloat("_BumpAmt", 0);
        }
    }

    _sunShafts = getComponent<SunShaftsEffect>();
    if (SunShaftsEffect* s = _sunShafts.get()) {
        temSunShafts = true;
        // Under water the shafts are boosted: a set-up there keeps the intensity from above the surface.
        if (!bNowUnderWater) intSolInicial = s->sunShaftIntensity;
    } else {
        temSunShafts = false;
    }
    _audSourc = getComponent<AudioSource>();
}

// Gives null when the plane or its renderer is absent, so callers check the result before use.
Material* WaterScreenEffects::planeMaterial() const {
    SceneObject* plane = screenEffectsPlane.get();
    MeshRenderer* r = plane ? plane->getComponent<MeshRenderer>() : nullptr;
    return r ? r->material().get() : nullptr;
}

// Acts on a change of state alone, so it can be called repeatedly with the same value without
// restarting sounds or drops.
void WaterScreenEffects::refreshSettings(bool bUnderWater, bool bForcedRefresh) {
    if (bUnderWater == bNowUnderWater) return;
    bNowUnderWater = bUnderWater;
    if (bUnderWater)
        onWaterEnter();
    else
        onWaterExit(bForcedRefresh);
}

// Flips the stored state so that refreshSettings sees a change and runs the enter or exit step for
// the state that really holds. With true stored, the flag becomes false and refreshSettings(true)
// calls onWaterEnter; the flag ends as it began.
void WaterScreenEffects::reapply() {
    bool now = bNowUnderWater;
    bNowUnderWater = !now;
    refreshSettings(now, true);
}

// The order matters: internalInit disables the effects, and reapply then enables those the new
// quality allows.
void WaterScreenEffects::Set_UnderwaterQuality(UnderwaterQuality nv) {
    underWaterQuality = nv;
    internalInit();
    reapply();
}

void WaterScreenEffects::forceRefresh() {
    internalInit();
    reapply();
}

// Each effect is on from its own level upward: blur from Fast, edges from Normal, fisheye and
// vortex from Best. The comparisons rely on the numeric order of UnderwaterQuality, so a new level
// has to be placed accordingly.
void WaterScreenEffects::onWaterEnter() {
    const int q = static_cast<int>(underWaterQuality);
    if (BlurEffect* b = _blur.get()) b->setEnabled(q >= static_cast<int>(UnderwaterQuality::Fast));
    if (FisheyeEffect* f = _fisheye.get()) f->setEnabled(q >= static_cast<int>(UnderwaterQuality::Best));
    if (EdgeDetectionEffect* e = _edge.get()) e->setEnabled(q >= static_cast<int>(UnderwaterQuality::Normal));
    if (VortexEffect* v = _vortex.get()) v->setEnabled(q >= static_cast<int>(UnderwaterQuality::Best));
    if (SceneObject* plane = screenEffectsPlane.get()) {
        plane->setActive(false);
        if (Material* m = planeMaterial()) m->setFloat("_BumpAmt", 0);
    }
    // From the intensity above the surface, so that a forced refresh under water boosts them only once.
    if (temSunShafts)
        if (SunShaftsEffect* s = _sunShafts.get()) s->sunShaftIntensity = intSolInicial * IntensidadeSol;
    if (AudioSource* a = _audSourc.get()) a->playOneShot(somEntrando);
    if (SceneObject* o = soundObject.get()) o->setActive(true);
}

// A real exit plays the sound, shows the plane and starts the drops at 40. A forced refresh does
// none of that: the count of -1 makes update skip the drops and the plane stays hidden.
void WaterScreenEffects::onWaterExit(bool bForcedRefresh) {
    if (BlurEffect* b = _blur.get()) b->setEnabled(false);
    if (FisheyeEffect* f = _fisheye.get()) f->setEnabled(false);
    if (EdgeDetectionEffect* e = _edge.get()) e->setEnabled(false);
    if (VortexEffect* v = _vortex.get()) v->setEnabled(false);
    if (temSunShafts)
        if (SunShaftsEffect* s = _sunShafts.get()) s->sunShaftIntensity = intSolInicial;
    if (!bForcedRefresh)
        if (AudioSource* a = _audSourc.get()) a->playOneShot(somSaindo);
    if (SceneObject* o = soundObject.get()) o->setActive(false);
    cronometroGotas = bForcedRefresh ? -1.0f : 40.0f;
    if (SceneObject* plane = screenEffectsPlane.get()) plane->setActive(!bForcedRefresh);
}

void WaterScreenEffects::update() {
    const float dt = Time::deltaTime();
    const float step = dt * disortionVelocity;
    // cronometro swings between 0 and 0.5. The step that passes the top is taken back, so the
    // value used below doesn't exceed 0.5, while at the bottom it may dip slightly under 0 before
    // turning.
    if (!revert) {
        cronometro += step;
        if (cronometro > 0.5f) {
            revert = true;
            cronometro -= step;
        }
    } else {
        cronometro -= step;
        if (cronometro < 0) revert = false;
    }
    const float step2 = dt * disortionVelocity * 2;
    // A second swing, from -1 to 2 at twice the speed. As the vortex centre it travels past both
    // sides of the screen, whose width is 0 to 1.
    if (!revert2) {
        cronometro2 += step2;
        if (cronometro2 > 2) {
            revert2 = true;
            cronometro2 -= step2;
        }
    } else {
        cronometro2 -= step2;
        if (cronometro2 < -1) revert2 = false;
    }

    if (VortexEffect* v = _vortex.get()) {
        v->center = {cronometro2, 0.5f};
        // As cronometro goes from 0 to 0.5, the bracket goes from -10 to 0, so with a
        // disortionScale of 0.5 the angle runs from -10 to 0.
        v->angle = (cronometro * 20 - 10) * (disortionScale * 2);
    }
    if (FisheyeEffect* f = _fisheye.get()) {
        f->strengthX = cronometro * 0.5f * disortionScale;
        f->strengthY = 0.5f - cronometro * disortionScale;
    }

    // The count falls by 20 a second, so the 40 set on exit lasts two seconds. Meanwhile the
    // texture offset moves from -0.4 to 0 and the distortion fades from 120 to 0.
    if (cronometroGotas >= 0) {
        cronometroGotas -= dt * 20;
        Material* m = planeMaterial();
        if (m) {
            m->setTextureScale("_BumpMap", {3, 3});
            m->setTextureOffset("_BumpMap", {0, cronometroGotas / -100.0f});
            m->setFloat("_BumpAmt", cronometroGotas * 3);
        }
        // The last step overshoots below zero and has just written a negative distortion, so both
        // count and distortion are put back to 0 before the plane is hidden.
        if (cronometroGotas < 0) {
            cronometroGotas = 0;
            if (m) m->setFloat("_BumpAmt", 0);
            if (SceneObject* plane = screenEffectsPlane.get()) plane->setActive(false);
        }
    }
}

std::shared_ptr<Texture2D> WaterScreenEffects::makeDropsTexture() {
    // Flat normal (0.5, 0.5, 1) with round drops whose normals bulge outward, and a trail above each.
    constexpr int kSize = 64;
    auto tex = Texture2D::create(kSize, kSize, "WaterDrops");
    if (!tex) return nullptr;
    std::vector<Color> px(size_t(kSize * kSize), Color{0.5f, 0.5f, 1, 1});
    const struct { float x, y, r; } drops[] = {{10, 12, 4}, {30, 40, 5}, {50, 20, 3.5f}, {22, 55, 3}, {45, 52, 4.5f}, {8, 34, 3}};
    for (const auto& d : drops)
        for (int y = 0; y < kSize; ++y)
            for (int x = 0; x < kSize; ++x) {
                // Offsets in units of the drop's radius, so the rim is at length 1. For the drop
                // at (10, 12) with radius 4, pixel (12, 12) gives dx = 0.5, dy = 0 and nz = 0.87,
                // stored as about (0.75, 0.5, 0.93).
                float dx = (x - d.x) / d.r, dy = (y - d.y) / d.r;
                // A trail: narrower and flatter above the drop.
                if (y > d.y && std::fabs(x - d.x) < d.r * 0.4f && y - d.y < d.r * 4) dy = 0, dx *= 2.5f;
                // Trail pixels lie within 0.4 radii sideways and are stretched by 2.5, so they
                // stay below 1 here and are always painted. Skipping 1 and above keeps the root
                // below real and leaves the flat normal outside.
                float r2 = dx * dx + dy * dy;
                if (r2 >= 1) continue;
                float nz = std::sqrt(1 - r2);
                px[size_t(y * kSize + x)] = {dx * 0.5f + 0.5f, dy * 0.5f + 0.5f, nz * 0.5f + 0.5f, 1};
            }
    tex->setPixels(std::move(px));
    tex->apply();
    return tex;
}

// Members are registered under the quoted names, so renaming a member in the code doesn't change
// the name it is registered by.
void WaterScreenEffects::describe(host::TypeBuilder<WaterScreenEffects>& t) {
    t.field("edgeDetectionColor", &WaterScreenEffects::edgeDetectionColor)
        .field("disortionScale", &WaterScreenEffects::disortionScale)
        .field("disortionVelocity", &WaterScreenEffects::disortionVelocity)
        .field("edgeDetectionIntensity", &WaterScreenEffects::edgeDetectionIntensity)
        .field("DistanciaDeVisib", &WaterScreenEffects::DistanciaDeVisib)
        .field("Visibilidade", &WaterScreenEffects::Visibilidade)
        .field("IntensidadeSol", &WaterScreenEffects::IntensidadeSol)
        .field("soundObject", &WaterScreenEffects::soundObject)
        .field("screenEffectsPlane", &WaterScreenEffects::screenEffectsPlane)
        .method("forceRefresh", &WaterScreenEffects::forceRefresh);
    host::assetField(t, "TexturaPingos", &WaterScreenEffects::TexturaPingos);
    host::assetField(t, "somEntrando", &WaterScreenEffects::somEntrando);
    host::assetField(t, "somSaindo", &WaterScreenEffects::somSaindo);
    host::assetField(t, "somSubmerso", &WaterScreenEffects::somSubmerso);
}
