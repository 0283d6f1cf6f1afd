/*
 * Turns the image effect components on a camera's object into full-screen passes. At start-up a
 * source is registered with RenderSystem; when called, it gathers the camera's active effects and
 * lets each append its passes, in component order. Every pass pairs a fragment body from this file
 * with uniform values taken from the component, so the names given to set() must match the
 * uniforms in the shader text. Some limits are applied in C++ and others in the shader.
 */
#include "host/render/ImageEffects.h"

#include <algorithm>
#include <cmath>

#include "host/core/Log.h"
#include "host/render/Camera.h"
#include "host/render/Lighting.h"
#include "host/render/RenderSystem.h"

namespace host {

HOST_REGISTER(ImageEffect)
HOST_REGISTER(BlurEffect)
HOST_REGISTER(FisheyeEffect)
HOST_REGISTER(EdgeDetectionEffect)
HOST_REGISTER(VortexEffect)
HOST_REGISTER(SunShaftsEffect)

namespace {

// The fragment bodies of the passes (the back end puts vUV, fragColor, uSource, uDepth and uTexelSize
// in front of them).
const char* kBlur = R"(uniform float uSpread;
void main() {
    vec2 o = uTexelSize.xy * (0.5 + uSpread * 2.0);
    fragColor = 0.25 * (texture(uSource, vUV + vec2(-o.x, -o.y)) + texture(uSource, vUV + vec2(o.x, -o.y)) +
                        texture(uSource, vUV + vec2(-o.x, o.y)) + texture(uSource, vUV + vec2(o.x, o.y)));
})";

const char* kFisheye = R"(uniform vec2 uStrength;
void main() {
    vec2 c = vUV - 0.5;
    vec2 uv = 0.5 + c * (1.0 - uStrength * dot(c, c) * 2.0);
    fragColor = texture(uSource, clamp(uv, 0.0, 1.0));
})";

// Sums the brightness differences to the right, upper and diagonal neighbours. With a threshold of
// 0.2, a sum of 0.3 gives an edge of 0.6 and leaves 40% of the colour; a sum at or below the
// threshold darkens nothing.
const char* kEdges = R"(uniform float uThreshold;
uniform float uDistance;
uniform float uEdgesOnly;
uniform vec4 uBackground;
float lum(vec2 uv) { return dot(texture(uSource, uv).rgb, vec3(0.22, 0.707, 0.071)); }
void main() {
    vec2 o = uTexelSize.xy * max(uDistance, 1.0);
    float c = lum(vUV);
    float d = abs(lum(vUV + vec2(o.x, 0.0)) - c) + abs(lum(vUV + vec2(0.0, o.y)) - c) +
              abs(lum(vUV + o) - c);
    float edge = d > uThreshold ? clamp(d * 2.0, 0.0, 1.0) : 0.0;
    vec4 src = texture(uSource, vUV);
    fragColor = vec4(mix(src.rgb, uBackground.rgb, uEdgesOnly) * (1.0 - edge), 1.0);
})";

// Distance is measured in radii, so unequal radii give an ellipse. The turn fades with the square
// of the distance left to the rim: at 90 degrees, a pixel half way out turns by 22.5. It reaches
// zero at the rim, so no seam shows.
const char* kVortex = R"(uniform vec2 uCenter;
uniform vec2 uRadius;
uniform float uAngle;
void main() {
    vec2 d = (vUV - uCenter) / max(uRadius, vec2(1e-4));
    float l = length(d);
    vec2 uv = vUV;
    if (l < 1.0) {
        float a = radians(uAngle) * (1.0 - l) * (1.0 - l);
        float s = sin(a), k = cos(a);
        uv = uCenter + vec2(k * d.x - s * d.y, s * d.x + k * d.y) * uRadius;
    }
    fragColor = texture(uSource, clamp(uv, 0.0, 1.0));
})";

// Walks 16 samples from the pixel towards the sun and adds up brightness above 0.7, with weights
// falling from 1 to 1/16. At a blur of 2.5 the last sample lands on the sun; lower values stop
// short of it and higher ones go past.
const char* kSunShafts = R"(uniform vec2 uSun;
uniform float uIntensity;
uniform vec4 uSunColor;
uniform float uBlur;
void main() {
    vec4 src = texture(uSource, vUV);
    vec2 step = (uSun - vUV) / 16.0 * clamp(uBlur / 2.5, 0.2, 2.0);
    vec2 uv = vUV;
    float light = 0.0;
    for (int i = 0; i < 16; ++i) {
        uv += step;
        vec3 c = texture(uSource, clamp(uv, 0.0, 1.0)).rgb;
        light += max(dot(c, vec3(0.333)) - 0.7, 0.0) * (1.0 - float(i) / 16.0);
    }
    fragColor = vec4(src.rgb + uSunColor.rgb * light * uIntensity / 16.0, 1.0);
})";

ScreenPass makePass(const char* name, const char* fragment, int repeat = 1) {
    ScreenPass p;
    p.name = name;
    p.fragment = fragment;
    p.repeat = repeat;
    return p;
}

// The constant exists for its initialiser, which registers the source during static
// initialisation, with no call needed from elsewhere.
const bool kRegistered = [] {
    RenderSystem::setScreenPassSource("imageEffects", [](const Camera& camera, std::vector<ScreenPass>& out) {
        for (const ImageEffect* e : ImageEffect::activeOn(camera)) e->appendPasses(camera, out);
    });
    return true;
}();

}  // namespace

// An effect that does not override this adds no pass and leaves the picture alone.
void ImageEffect::appendPasses(const Camera&, std::vector<ScreenPass>&) const {}

void BlurEffect::appendPasses(const Camera&, std::vector<ScreenPass>& out) const {
    // No iterations means no pass at all. Each run averages four samples set 0.5 + 2 * spread
    // texels off along both axes, so a spread of 0.5 samples 1.5 texels away.
    if (m_iterations > 0) out.push_back(makePass("blur", kBlur, m_iterations).set("uSpread", m_blurSpread));
}

void FisheyeEffect::appendPasses(const Camera&, std::vector<ScreenPass>& out) const {
    out.push_back(makePass("fisheye", kFisheye)
                      .set("uStrength", Vector4{std::clamp(strengthX, -1.5f, 1.5f), std::clamp(strengthY, -1.5f, 1.5f), 0, 0}));
}

void EdgeDetectionEffect::appendPasses(const Camera&, std::vector<ScreenPass>& out) const {
    out.push_back(makePass("edges", kEdges)
                      .set("uThreshold", lumThreshold)
                      .set("uDistance", sampleDist)
                      .set("uEdgesOnly", std::clamp(edgesOnly, 0.0f, 1.0f))
                      .set("uBackground", edgesOnlyBgColor));
}

void VortexEffect::appendPasses(const Camera&, std::vector<ScreenPass>& out) const {
    out.push_back(makePass("vortex", kVortex)
                      .set("uCenter", Vector4{center.x, center.y, 0, 0})
                      .set("uRadius", Vector4{radius.x, radius.y, 0, 0})
                      .set("uAngle", angle));
}

void SunShaftsEffect::appendPasses(const Camera& camera, std::vector<ScreenPass>& out) const {
    // From the sun's place on the screen; none while the sun is behind the camera.
    Light* sun = RenderSettings::sun();
    if (!sun || sunShaftIntensity <= 0) return;
    Vector3 towardsSun = -sun->direction();
    // Direction alone decides where the sun lands on screen; the far distance just keeps the depth
    // well away from worldToViewportPoint()'s near-zero case. The result may lie outside 0..1, and
    // shafts then come in from beyond the edge.
    Vector3 vp = camera.worldToViewportPoint(camera.transform().position() + towardsSun * camera.farClipPlane());
    if (vp.z <= 0) return;
    out.push_back(makePass("sunShafts", kSunShafts)
                      .set("uSun", Vector4{vp.x, vp.y, 0, 0})
                      .set("uIntensity", sunShaftIntensity)
                      .set("uSunColor", sunColor)
                      .set("uBlur", sunShaftBlurRadius));
}

// Returns plain pointers in component order, valid only while the components live. An inactive
// object gives an empty list, but the camera's own enabled flag is not looked at.
std::vector<const ImageEffect*> ImageEffect::activeOn(const Camera& camera) {
    std::vector<const ImageEffect*> out;
    if (!camera.sceneObject().activeInHierarchy()) return out;
    for (const auto& c : camera.sceneObject().components())
        if (auto* e = dynamic_cast<const ImageEffect*>(c.get()); e && e->enabled() && !e->isDestroyed())
            out.push_back(e);
    return out;
}

void BlurEffect::setIterations(int n) { m_iterations = std::clamp(n, 0, 10); }

void BlurEffect::setBlurSpread(float s) {
    // Checked before the clamp because std::clamp would let a NaN through; the old spread is kept.
    if (!std::isfinite(s)) {
        Log::warning("BlurEffect: non-finite spread refused");
        return;
    }
    m_blurSpread = std::clamp(s, 0.0f, 1.0f);
}

void BlurEffect::describe(TypeBuilder<BlurEffect>& t) {
    t.field("iterations", &BlurEffect::m_iterations).field("blurSpread", &BlurEffect::m_blurSpread);
}

// Strengths are stored as given and limited to -1.5..1.5 when the pass is built.
void FisheyeEffect::describe(TypeBuilder<FisheyeEffect>& t) {
    t.field("strengthX", &FisheyeEffect::strengthX).field("strengthY", &FisheyeEffect::strengthY);
}

void EdgeDetectionEffect::describe(TypeBuilder<EdgeDetectionEffect>& t) {
    t.field("mode", &EdgeDetectionEffect::mode)
        .field("lumThreshold", &EdgeDetectionEffect::lumThreshold)
        .field("sampleDist", &EdgeDetectionEffect::sampleDist)
        .field("edgesOnly", &EdgeDetectionEffect::edgesOnly)
        .field("edgesOnlyBgColor", &EdgeDetectionEffect::edgesOnlyBgColor);
}

// A zero radius can be stored: the shader raises the divisor to at least 0.0001.
void VortexEffect::describe(TypeBuilder<VortexEffect>& t) {
    t.field("radius", &VortexEffect::radius).field("angle", &VortexEffect::angle).field("center", &VortexEffect::center);
}

// No setter guards these values. An intensity of zero or less adds no pass, and the shader limits
// the effect of the blur radius.
void SunShaftsEffect::describe(TypeBuilder<SunShaftsEffect>& t) {
    t.field("sunShaftIntensity", &SunShaftsEffect::sunShaftIntensity)
        .field("sunColor", &SunShaftsEffect::sunColor)
        .field("sunShaftBlurRadius", &SunShaftsEffect::sunShaftBlurRadius);
}

}  // namespace host
