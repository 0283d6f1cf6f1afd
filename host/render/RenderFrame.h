// What one frame draws, built on the CPU from the world (culled, sorted and batched) and handed to a
// back end. Everything here is plain data: pointers borrow assets that live through the frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/math/Math.h"
#include "host/render/Lighting.h"
#include "host/render/SkinnedPose.h"

namespace host {

class Material;
class Mesh;
class RenderTexture;
class Texture2D;

// An RGBA8 picture, rows from the bottom (the screen's convention).
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // width * height * 4

    Color32 pixel(int x, int y) const;  // (0, 0) is the bottom-left; outside: transparent black
    void setPixel(int x, int y, Color32 c);
    void resize(int w, int h);  // transparent black
};

// Programs the back end knows; a material's shader names one of them. Ids from Count up are the
// registered scene programs, in the order their names were first registered. The particle programs
// draw a particle renderer's quads (whatever its material's shader); Crack draws the crack overlay
// over its object's own surface.
enum class ProgramId : uint8_t { Fallback, Lit, LitBumped, Glass, Unlit, Sky, Particle, ParticleAdditive, Crack, Count };
bool isBlendedProgram(ProgramId id);  // drawn with the transparent things, whatever the queue
ProgramId programForName(std::string_view program);  // Fallback for a name no program has

// A scene program of a part's own look (clouds, layers of the sky, water): `fragmentBody` follows
// the declarations and functions every scene program shares (vWorldPos, vNormal, vUV, vColor,
// fragColor; baseColor(), surfaceNormal(), litColor(albedo, n), applyFog(c)). The material's
// parameters reach the uniforms of their names by the type declared: float, vecN, int, mat4 and
// sampler2D, a texture's scale and offset as "<name>_ST" (vec4). A uniform the material leaves
// unset reads the value the shader declares. A shader names the program like a built-in one
// (Shader::registerShader). Registering a name again replaces its text; at most 200 are kept.
bool registerSceneProgram(const std::string& program, std::string fragmentBody);
struct SceneProgramBody {
    const std::string* name = nullptr;
    const std::string* text = nullptr;  // null: not a registered program
    uint64_t revision = 0;              // grows with every replacement
};
SceneProgramBody sceneProgramBody(ProgramId id);

// One submesh drawn with one material.
struct DrawItem {
    const Mesh* mesh = nullptr;
    int submesh = 0;
    const Material* material = nullptr;  // null: the fallback material
    const SkinnedPose* pose = nullptr;   // non-null: draw these vertices (already in world space)
    ProgramId program = ProgramId::Fallback;
    Matrix4x4 model;
    float viewDepth = 0;    // [Units: m] distance along the view axis
    bool mirrored = false;  // the model matrix flips handedness, so front faces turn anticlockwise
    Vector2 stretch;        // particles: length in sizes and per unit of speed; zero: facing quads
    bool receiveShadows = true;
    uint64_t sortKey = 0;
};

// Consecutive items that share mesh, submesh, material and program: one instanced draw.
struct DrawBatch {
    uint32_t first = 0;
    uint32_t count = 0;
};

// Lighting as the shaders read it.
struct LightingState {
    bool hasSun = false;
    Vector3 sunDirection{0, -1, 0};  // where the rays travel
    Color sunColor = Color::black();  // colour times intensity
    AmbientMode ambientMode = AmbientMode::Flat;
    Color ambientSky, ambientEquator, ambientGround;  // intensity applied
    bool fog = false;
    FogMode fogMode = FogMode::Linear;
    Color fogColor;
    float fogStart = 0, fogEnd = 300, fogDensity = 0.01f;
};

// The simple sky: a vertical gradient with a sun disc, from the sky material's parameters.
struct SkyState {
    Color zenith{0.20f, 0.38f, 0.72f, 1};
    Color horizon{0.62f, 0.74f, 0.88f, 1};
    Color ground{0.37f, 0.35f, 0.33f, 1};
    Vector3 sunDirection{0, -1, 0};  // where the sun's rays travel
    Color sunColor{1, 0.95f, 0.85f, 1};
    float sunSize = 0.04f;  // angular radius in radians; 0: no disc
    float exposure = 1.0f;
};

// ---- interface geometry ----

struct UiVertex {
    Vector3 position;  // screen pixels from the bottom-left (overlay) or world space (world canvases)
    Vector2 uv;
    Color32 color;
};

enum class UiCommandKind : uint8_t {
    Draw,         // triangles with the texture, clipped by scissor and stencil
    MaskPush,     // writes the triangles into the stencil: inside reference + 1 from here on
    MaskPop,      // the same triangles back out
};

struct UiCommand {
    UiCommandKind kind = UiCommandKind::Draw;
    const Texture2D* texture = nullptr;  // null with atlasPage < 0: plain white
    int atlasPage = -1;                  // >= 0: a page of the glyph atlas (coverage in alpha)
    uint32_t firstIndex = 0;
    uint32_t indexCount = 0;
    bool scissor = false;
    Rect scissorRect;         // [Units: px] from the bottom-left
    uint8_t stencilRef = 0;   // drawn where the stencil equals this (0: everywhere)
};

struct UiDrawList {
    std::vector<UiVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<UiCommand> commands;
    void clear() {
        vertices.clear();
        indices.clear();
        commands.clear();
    }
    bool empty() const { return commands.empty(); }
};

// ---- debug overlay ----

struct DebugVertex {
    Vector3 position;
    Color32 color;
};

struct DebugGeometry {
    std::vector<DebugVertex> lines;          // pairs, depth-tested
    std::vector<DebugVertex> linesOnTop;     // pairs, drawn over everything
    std::vector<DebugVertex> triangles;      // solid gizmos, depth-tested
    bool empty() const { return lines.empty() && linesOnTop.empty() && triangles.empty(); }
};

// ---- passes over a camera's picture ----

// A full-screen pass over a camera's finished picture, before the interface is drawn over it: what
// camera image effects are made of. `fragment` is the body of a GLSL 3.30 fragment shader after the
// lines the back end puts in front of it:
//     in vec2 vUV;                     // 0..1 across the camera's viewport
//     out vec4 fragColor;
//     uniform sampler2D uSource;       // the picture so far
//     uniform sampler2D uDepth;        // the scene's depth, 0 near .. 1 far (non-linear)
//     uniform vec4 uTexelSize;         // 1 / width, 1 / height, width, height
// Parameters set the uniforms of those names, by the type the shader declares (float, vecN, int,
// bool; sampler2D for textures). A pass whose shader fails to compile is logged once and skipped.
struct ScreenPass {
    std::string name;      // for the log
    std::string fragment;  // the program is built once per distinct text
    std::vector<std::pair<std::string, Vector4>> params;
    std::vector<std::pair<std::string, const Texture2D*>> textures;  // borrowed for the frame
    int repeat = 1;  // times run in a row, each reading the last one's picture

    ScreenPass& set(std::string uniform, Vector4 v) {
        params.emplace_back(std::move(uniform), v);
        return *this;
    }
    ScreenPass& set(std::string uniform, float v) { return set(std::move(uniform), Vector4{v, 0, 0, 0}); }
    ScreenPass& set(std::string uniform, Color c) { return set(std::move(uniform), Vector4{c.r, c.g, c.b, c.a}); }
};

// ---- the sun's shadow ----

// One shadow map per camera, fitted round the part of its view within the quality level's shadow
// distance: a sphere round that slice of the frustum, so turning the camera keeps the map's scale,
// and its centre snapped to whole texels, so moving it does not make edges crawl.
struct ShadowFrame {
    bool on = false;
    bool soft = false;               // filtered edges
    int resolution = 0;              // [Units: texels] per side
    float distance = 0;              // [Units: m] view depth at which shadows have faded out
    float texelSize = 0;             // [Units: m] one texel's width in the world
    float depthRange = 1;            // [Units: m] from the map's near plane to its far one
    Matrix4x4 lightViewProjection;   // world to the map's clip space
    std::vector<DrawItem> casters;   // opaque submeshes of renderers that cast, inside the map's box
    std::vector<DrawBatch> casterBatches;
};

// ---- one camera, one frame ----

struct CameraFrame {
    Matrix4x4 view;
    Matrix4x4 projection;
    Matrix4x4 viewProjection;
    Vector3 position;
    float nearClip = 0.3f, farClip = 1000.0f;
    Rect pixelRect;  // [Units: px] viewport from the bottom-left
    const RenderTexture* target = nullptr;  // null: the screen
    bool clearSolid = false;
    bool clearDepthOnly = false;  // draws over the cameras before it: no sky, no colour clear
    Color clearColor;
    SkyState sky;
    LightingState lighting;
    std::vector<DrawItem> opaque;       // sorted for state changes, then front to back
    std::vector<DrawBatch> opaqueBatches;
    std::vector<DrawItem> transparent;  // back to front
    std::vector<DrawBatch> transparentBatches;
    UiDrawList worldUi;                 // world-space canvases
    DebugGeometry debug;                // only on the camera the overlay uses
    std::vector<ScreenPass> screenPasses;  // run in order over the camera's picture
    ShadowFrame shadow;

    // What the CPU side did.
    int renderersSeen = 0;
    int culled = 0;     // outside the frustum
    int lodHidden = 0;  // not in their LOD group's current level
};

struct FrameData {
    int width = 0, height = 0;  // [Units: px]
    int antiAliasing = 0;       // samples per screen pixel; 0: one
    std::vector<CameraFrame> cameras;  // drawn in order: those with a target texture first
    UiDrawList overlay;                // screen-space canvases, pixels
    UiDrawList debugLabels;            // the overlay's labels, pixels
};

struct FrameStats {
    int drawCalls = 0;
    int triangles = 0;
    int cameras = 0;
    int shadowCasters = 0;  // draws into shadow maps
    bool shadowsFailed = false;  // the back end could not make a shadow map: drawn without
    double cpuBuildMs = 0;  // culling, sorting, batching and interface lists
    double drawMs = 0;      // the back end's share, finished
};

}  // namespace host
