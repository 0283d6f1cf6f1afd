/*
 * Holds the GLSL text of the built-in programs and joins it into vertex and fragment pairs on
 * request. Most scene fragments are kSceneCommon, with the #version line, shared uniforms and
 * lighting, followed by a short main that calls its functions; that order is fixed, since #version
 * must come first and GLSL functions must be declared before use. sceneProgramSource looks first
 * in a process-wide table of replacements, which replaceProgramSource fills and
 * restoreProgramSources empties. Nothing here calls GL, so a replacement reaches only programs
 * whose source is asked for afterwards.
 */
#include "host/render/gl/GlShaders.h"

#include <array>
#include <optional>

namespace host::gl {

namespace {

// Scene vertices: position, normal, uv0, colour, tangent, and the model matrix per instance.
const char* kSceneVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aTangent;
layout(location = 5) in mat4 aModel;
uniform mat4 uViewProj;
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vTangent;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    mat3 m = mat3(aModel);
    // The cofactor matrix turns normals like the inverse transpose, without an inverse per vertex.
    mat3 cof = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));
    float det = dot(m[0], cof[0]);
    vNormal = cof * aNormal * (det < 0.0 ? -1.0 : 1.0);
    vTangent = vec4(m * aTangent.xyz, aTangent.w);
    vWorldPos = world.xyz;
    vUV = aUV;
    vColor = aColor;
    gl_Position = uViewProj * world;
}
)";

// Lighting and fog shared by the scene programs.
const char* kSceneCommon = R"(#version 330 core
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
in vec4 vTangent;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform int uAmbientMode;     // 0 flat, 1 sky / equator / ground by the normal
uniform vec3 uAmbientSky;
uniform vec3 uAmbientEquator;
uniform vec3 uAmbientGround;
uniform int uFogMode;         // 0 off, 1 linear, 2 exp, 3 exp squared
uniform vec3 uFogColor;
uniform vec3 uFogParams;      // start, end, density
uniform vec4 uViewPlane;      // forward, -forward . eye: the view depth of a point
uniform int uShadowOn;
uniform sampler2DShadow uShadowMap;
uniform mat4 uShadowMatrix;   // world to the map's clip space
uniform vec4 uShadowParams;   // a texel (uv), the normal offset (m), the depth bias, soft (1) or hard (0)
uniform vec2 uShadowFade;     // the view depths where shadows begin to fade and where they are gone
vec3 ambientLight(vec3 n) {
    if (uAmbientMode == 0) return uAmbientSky;
    float y = clamp(n.y, -1.0, 1.0);
    return y >= 0.0 ? mix(uAmbientEquator, uAmbientSky, y) : mix(uAmbientEquator, uAmbientGround, -y);
}
float fogFactor() {  // 1: clear, 0: all fog
    if (uFogMode == 0) return 1.0;
    float d = max(dot(uViewPlane.xyz, vWorldPos) + uViewPlane.w, 0.0);
    float f;
    if (uFogMode == 1) f = (uFogParams.y - d) / max(uFogParams.y - uFogParams.x, 1e-5);
    else if (uFogMode == 2) f = exp(-uFogParams.z * d);
    else f = exp(-(uFogParams.z * d) * (uFogParams.z * d));
    return clamp(f, 0.0, 1.0);
}
vec3 applyFog(vec3 c) {
    return uFogMode == 0 ? c : mix(uFogColor, c, fogFactor());
}
vec4 baseColor() {
    return uColor * texture(uMainTex, vUV * uMainST.xy + uMainST.zw) * vColor;
}
vec3 surfaceNormal() {
    vec3 n = vNormal;
    return dot(n, n) > 1e-12 ? normalize(n) : vec3(0.0, 1.0, 0.0);
}
// The sun's shadow at this fragment: 1 lit, 0 in shadow. The map is looked up a little off the
// surface along its normal, so a surface does not shadow itself.
float sunShadow(vec3 n) {
    if (uShadowOn == 0) return 1.0;
    float d = dot(uViewPlane.xyz, vWorldPos) + uViewPlane.w;
    if (d >= uShadowFade.y) return 1.0;
    vec3 c = (uShadowMatrix * vec4(vWorldPos + n * uShadowParams.y, 1.0)).xyz * 0.5 + 0.5;
    if (any(lessThan(c, vec3(0.0))) || any(greaterThan(c, vec3(1.0)))) return 1.0;
    c.z -= uShadowParams.z;
    float lit;
    if (uShadowParams.w > 0.5) {  // four taps round the point: soft edges
        float t = uShadowParams.x;
        lit = 0.25 * (texture(uShadowMap, c + vec3(-0.5 * t, -1.5 * t, 0.0)) +
                      texture(uShadowMap, c + vec3(1.5 * t, -0.5 * t, 0.0)) +
                      texture(uShadowMap, c + vec3(-1.5 * t, 0.5 * t, 0.0)) +
                      texture(uShadowMap, c + vec3(0.5 * t, 1.5 * t, 0.0)));
    } else {
        lit = texture(uShadowMap, c);
    }
    return mix(lit, 1.0, clamp((d - uShadowFade.x) / max(uShadowFade.y - uShadowFade.x, 1e-3), 0.0, 1.0));
}
vec3 litColor(vec3 albedo, vec3 n) {
    float ndl = max(dot(n, -uSunDir), 0.0);
    float shade = ndl > 0.0 ? sunShadow(n) : 1.0;
    return albedo * (ambientLight(n) + uSunColor * (ndl * shade));
}
)";

// Light and fog change only the colour; alpha goes out as baseColor gave it, not multiplied into
// the colour. That lets the opaque and the glass program share this main and differ only in how
// the result is blended.
const char* kLitMain = R"(
void main() {
    vec4 base = baseColor();
    fragColor = vec4(applyFog(litColor(base.rgb, surfaceNormal())), base.a);
}
)";

// Interpolation leaves the tangent slightly off perpendicular, so its part along n is removed
// before the third axis is built; the sign in vTangent.w flips that axis for mirrored UVs. Texels
// map from 0..1 to -1..1, so a flat texel (0.5, 0.5, 1) gives (0, 0, 1) and leaves n as it was.
// Without a bump map, or with a tangent of almost zero length that normalize could not handle, the
// surface normal is used alone.
const char* kLitBumpedMain = R"(
uniform sampler2D uBumpMap;
uniform vec4 uBumpST;
uniform int uHasBump;
void main() {
    vec4 base = baseColor();
    vec3 n = surfaceNormal();
    if (uHasBump != 0 && dot(vTangent.xyz, vTangent.xyz) > 1e-12) {
        vec3 t = normalize(vTangent.xyz - n * dot(n, vTangent.xyz));
        vec3 b = cross(n, t) * (vTangent.w < 0.0 ? -1.0 : 1.0);
        vec3 m = texture(uBumpMap, vUV * uBumpST.xy + uBumpST.zw).xyz * 2.0 - 1.0;
        n = normalize(t * m.x + b * m.y + n * m.z);
    }
    fragColor = vec4(applyFog(litColor(base.rgb, n)), base.a);
}
)";

// Takes no sun, ambient or shadow but still fades into the fog, so unlit objects and blended
// particles sink into the distance like lit ones.
const char* kUnlitMain = R"(
void main() {
    vec4 base = baseColor();
    fragColor = vec4(applyFog(base.rgb), base.a);
}
)";

// The plain program: the main colour under a fixed light, so shapes still read.
const char* kFallbackMain = R"(
void main() {
    vec3 n = surfaceNormal();
    float shade = 0.6 + 0.4 * max(dot(n, normalize(vec3(0.3, 0.8, -0.5))), 0.0);
    fragColor = vec4(applyFog(uColor.rgb * shade), uColor.a);
}
)";

// Particles: one quad per particle, its corners pushed out from the centre across the view (or
// along the particle's motion on screen when stretched).
const char* kParticleVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;  // the particle's centre
layout(location = 1) in vec3 aNormal;    // the corner (x, y in -0.5..0.5) and the rotation in radians
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in vec4 aTangent;   // velocity, size
layout(location = 5) in mat4 aModel;
uniform mat4 uViewProj;
uniform vec3 uCamRight;
uniform vec3 uCamUp;
uniform vec3 uCamForward;
uniform vec2 uStretch;                   // length in sizes, length per unit of speed; zero: facing quads
out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
out vec4 vTangent;
void main() {
    vec4 world = aModel * vec4(aPosition, 1.0);
    float size = aTangent.w;
    vec2 c = aNormal.xy;
    vec3 offset;
    if (uStretch.x > 0.0 || uStretch.y > 0.0) {
        vec3 v = mat3(aModel) * aTangent.xyz;
        vec3 across = v - uCamForward * dot(v, uCamForward);
        float len = length(across);
        vec3 axis = len > 1e-5 ? across / len : uCamUp;
        vec3 side = normalize(cross(axis, uCamForward));
        float along = size * uStretch.x + length(v) * uStretch.y;
        offset = side * (c.x * size) + axis * (c.y * along);
    } else {
        float s = sin(aNormal.z), k = cos(aNormal.z);
        vec2 r = vec2(c.x * k - c.y * s, c.x * s + c.y * k);
        offset = (uCamRight * r.x + uCamUp * r.y) * size;
    }
    world.xyz += offset;
    vWorldPos = world.xyz;
    vNormal = -uCamForward;
    vUV = aUV;
    vColor = aColor;
    vTangent = vec4(0.0);
    gl_Position = uViewProj * world;
}
)";

// Added onto what lies behind: the fog takes the light away instead of tinting it.
const char* kParticleAdditiveMain = R"(
void main() {
    vec4 base = baseColor();
    fragColor = vec4(base.rgb * fogFactor(), base.a);
}
)";

// Cracks over their object's surface. The texture's red holds the damage at which a crack line
// shows (1: the first to show) and its alpha the line's coverage; "_AlphaShift" runs from -0.8 (no
// cracks) to 0.2 (every crack).
const char* kCrackMain = R"(
uniform float uAlphaShift;
void main() {
    vec4 t = texture(uMainTex, vUV * uMainST.xy + uMainST.zw);
    float shown = clamp(uAlphaShift + 0.8, 0.0, 1.0);
    float a = t.a * smoothstep(1.0 - shown, 1.0 - shown + 0.06, t.r) * step(0.001, shown);
    fragColor = vec4(applyFog(litColor(uColor.rgb * vColor.rgb, surfaceNormal())), a * uColor.a);
}
)";

// Needs no vertex buffer, only a draw of three vertices with some vertex array bound. IDs 0, 1 and
// 2 give (-1, -1), (3, -1) and (-1, 3), one triangle that covers the whole viewport. Depth comes
// out as 1, the far plane, so with a depth test the sky fills only pixels still at the cleared
// depth, and the test must accept equal values: GL_LESS would reject it everywhere.
const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The pixel is taken back to the world at the near and far planes, and the difference is the view
// ray, so the eye's position drops out. Above the horizon pow(y, 0.6) hurries towards the zenith
// colour: y = 0.5 is already about 0.66 of the way. Below it the ground colour is full from y =
// -0.125, as 8 * 0.125 = 1. uSunDir points away from the sun, hence the minus; the disc is where
// the cosine exceeds cos(uSunSize), with a narrow soft edge, and a size of 0 draws none.
const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;       // where the rays travel
uniform vec3 uSunColor;
uniform float uSunSize;     // angular radius, radians
uniform float uExposure;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float y = dir.y;
    vec3 c = y >= 0.0 ? mix(uHorizon, uZenith, pow(y, 0.6)) : mix(uHorizon, uGround, clamp(-y * 8.0, 0.0, 1.0));
    if (uSunSize > 0.0) {
        float edge = cos(uSunSize);
        c = mix(c, uSunColor, smoothstep(edge - 0.0004, edge + 0.0004, dot(dir, -uSunDir)));
    }
    fragColor = vec4(c * uExposure, 1.0);
}
)";

// UV and colour sit at locations 1 and 2 here, where the scene programs have normal and UV, so a
// vertex array laid out for scene meshes does not fit this program.
const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform mat4 uMatrix;
out vec2 vUV;
out vec4 vColor;
void main() {
    vUV = aUV;
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

// The texture uniform is uTex, not the scene's uMainTex, and no light, fog or exposure is applied,
// so interface colours come out as given.
const char* kUiFragment = R"(#version 330 core
in vec2 vUV;
in vec4 vColor;
out vec4 fragColor;
uniform sampler2D uTex;
void main() {
    fragColor = texture(uTex, vUV) * vColor;
}
)";

// Colour is at location 1, so position and colour are the whole vertex; unlike the scene programs
// there is no model matrix, and points must already be in the space uMatrix starts from.
const char* kDebugVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
uniform mat4 uMatrix;
out vec4 vColor;
void main() {
    vColor = aColor;
    gl_Position = uMatrix * vec4(aPosition, 1.0);
}
)";

const char* kDebugFragment = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() {
    fragColor = vColor;
}
)";

// The sun's map: depth only; a cut-out material's alpha keeps its holes.
const char* kShadowFragment = R"(#version 330 core
in vec2 vUV;
uniform sampler2D uMainTex;
uniform vec4 uMainST;
uniform vec4 uColor;
uniform int uAlphaTest;
void main() {
    if (uAlphaTest != 0 && uColor.a * texture(uMainTex, vUV * uMainST.xy + uMainST.zw).a < 0.5) discard;
}
)";

// Passes over a camera's picture: one triangle over the viewport.
const char* kPassVertex = R"(#version 330 core
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Goes in front of a pass's body, which therefore must not repeat #version or declare these names
// again, and must supply main. The closing #line makes compiler messages count from the body's own
// first line; the newline after it is needed, or the body would run into the directive.
const char* kPassPrelude = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uSource;
uniform sampler2D uDepth;
uniform vec4 uTexelSize;
#line 1
)";

// Indexed by ProgramId; an empty slot means the built-in source is used. Being a local static, the
// table is made on first use, so a call during another file's static initialisation finds it
// ready.
std::array<std::optional<ProgramSource>, size_t(ProgramId::Count)>& replaced() {
    static std::array<std::optional<ProgramSource>, size_t(ProgramId::Count)> r;
    return r;
}

}  // namespace

const char* programName(ProgramId id) {
    switch (id) {
        case ProgramId::Fallback: return "fallback";
        case ProgramId::Lit: return "lit";
        case ProgramId::LitBumped: return "litBumped";
        case ProgramId::Glass: return "glass";
        case ProgramId::Unlit: return "unlit";
        case ProgramId::Sky: return "sky";
        case ProgramId::Particle: return "particle";
        case ProgramId::ParticleAdditive: return "particleAdd";
        case ProgramId::Crack: return "crack";
        // Named so that the switch has no default, which lets a compiler warn about an enumerator
        // without a case. Count and values outside the enum end at the "?" below.
        case ProgramId::Count: break;
    }
    return "?";
}

// Returns a copy, so a later replacement or restore does not touch text already handed out.
ProgramSource sceneProgramSource(ProgramId id) {
    // The range check has to come first: Count is the table's size, so using it as an index would
    // read one past the end. A replacement is returned whole, without kSceneCommon in front.
    if (id < ProgramId::Count && replaced()[size_t(id)]) return *replaced()[size_t(id)];
    std::string common = kSceneCommon;
    switch (id) {
        case ProgramId::Lit: return {kSceneVertex, common + kLitMain};
        case ProgramId::LitBumped: return {kSceneVertex, common + kLitBumpedMain};
        case ProgramId::Glass: return {kSceneVertex, common + kLitMain};  // lit, blended by its alpha
        case ProgramId::Unlit: return {kSceneVertex, common + kUnlitMain};
        // Stands alone without kSceneCommon, since the sky has no surface inputs and declares its
        // own few uniforms.
        case ProgramId::Sky: return {kSkyVertex, kSkyFragment};
        case ProgramId::Particle: return {kParticleVertex, common + kUnlitMain};  // blended, into the fog
        case ProgramId::ParticleAdditive: return {kParticleVertex, common + kParticleAdditiveMain};
        case ProgramId::Crack: return {kSceneVertex, common + kCrackMain};
        case ProgramId::Fallback:
        case ProgramId::Count: break;
    }
    // Fallback, Count and unknown values all arrive here, so a caller gets a usable source for
    // whatever id it passes.
    return {kSceneVertex, common + kFallbackMain};
}

ProgramSource internalProgramSource(InternalProgram id) {
    if (id == InternalProgram::Ui) return {kUiVertex, kUiFragment};
    // Sharing the scene's vertex stage puts shadow casters exactly where the scene draws them,
    // instances included. For this program uViewProj has to hold the sun's matrix instead of the
    // camera's.
    if (id == InternalProgram::ShadowDepth) return {kSceneVertex, kShadowFragment};
    return {kDebugVertex, kDebugFragment};
}

// The match is exact, so uAlphaShift from the crack program gives false. The list must follow the
// uniforms of kSceneCommon, the scene vertex stage and kPassPrelude: one left out would be taken
// for a material's or pass's own parameter. Both kinds share the list, so a scene body cannot use
// uSource as a parameter name either.
bool isSharedUniform(std::string_view name) {
    static const std::string_view shared[] = {
        "uViewProj", "uColor", "uMainTex", "uMainST", "uSunDir", "uSunColor", "uAmbientMode", "uAmbientSky",
        "uAmbientEquator", "uAmbientGround", "uFogMode", "uFogColor", "uFogParams", "uViewPlane",  // scene
        "uShadowOn", "uShadowMap", "uShadowMatrix", "uShadowParams", "uShadowFade",
        "uSource", "uDepth", "uTexelSize",                                                          // passes
    };
    for (std::string_view s : shared)
        if (s == name) return true;
    return false;
}

ProgramSource registeredSceneProgramSource(const std::string& fragmentBody) {
    // The body may call litColor, applyFog and the other shared functions and must supply main.
    // The #line keeps compiler messages in the body's own line numbers. One operand has to be a
    // std::string, as two C strings cannot be added.
    return {kSceneVertex, std::string(kSceneCommon) + "#line 1\n" + fragmentBody};
}

ProgramSource screenPassSource(const std::string& fragmentBody) {
    return {kPassVertex, kPassPrelude + fragmentBody};
}

// The source must be complete, with #version and every declaration in both stages, as nothing is
// added to it. Count and beyond are ignored. Internal programs, registered programs and screen
// passes do not look in this table.
void replaceProgramSource(ProgramId id, ProgramSource source) {
    if (id < ProgramId::Count) replaced()[size_t(id)] = std::move(source);
}

namespace {
// Stays set until it is cleared, and restoreProgramSources does not clear it, so a test that sets
// it has to put it back itself.
bool g_failShadowMaps = false;
}

void failShadowMapsForTests(bool fail) {
    g_failShadowMaps = fail;
}

bool shadowMapsFailForTests() {
    return g_failShadowMaps;
}

void restoreProgramSources() {
    for (auto& r : replaced()) r.reset();
}

}  // namespace host::gl
