/*
 * Draws a frame of cameras, interface and debug shapes with OpenGL 3.3, either into its own
 * offscreen framebuffer or into a window's. render() sets up the target, sends each camera through
 * drawCamera (shadow map, opaque, transparent, world interface, screen passes, debug), resolves
 * multisampling, then draws the overlay and labels in pixels. Programs, meshes, poses, textures
 * and render targets are uploaded on first use, cached with a revision, version or size, and swept
 * by evict(). The methods share OpenGL's global state, so their order matters: many rely on the
 * program, framebuffer, scissor or active texture unit an earlier step left. A failed shader,
 * shadow map or multisampled target is remembered and the drawing goes on without it.
 */
#include "host/render/gl/GlBackend.h"

#include <array>
#include <cmath>
#include <cstring>
#include <deque>
#include <unordered_map>
#include <vector>

#include "host/core/Log.h"
#include "host/render/GlyphAtlas.h"
#include "host/render/Material.h"
#include "host/render/Mesh.h"
#include "host/render/RenderTexture.h"
#include "host/render/Texture2D.h"
#include "host/render/gl/GlContext.h"
#include "host/render/gl/GlFunctions.h"
#include "host/render/gl/GlShaders.h"

namespace host::gl {

namespace {

constexpr GLuint kModelAttrib = 5;  // four vec4 columns: 5..8
// evict() also uses this as an age limit: a pose's buffers go once no draw has used them for this
// many frames.
constexpr int kEvictEvery = 120;    // frames between sweeps of the upload caches
// Materials' own textures take units 2 to 13 and screen passes 2 to 14, so neither reaches this
// one and the white texture bound in init() stays in place.
constexpr GLint kWhiteUnit = 15;     // always white: what a texture parameter left unset reads
constexpr GLint kShadowUnit = 14;    // the sun's shadow map (or a map that shadows nothing)

// ---- programs ----

struct Program {
    // Stays 0 until a link succeeds, so callers test it before drawing. `tried` stops a broken
    // shader from being compiled again on each use.
    GLuint id = 0;
    bool tried = false;
    bool failed = false;
    std::unordered_map<std::string, GLint> uniforms;
    uint64_t revision = 0;  // of a registered scene program's text
    // Screen passes and registered scene programs: their uniforms by declared type, and the values
    // they start with, which a pass's or a material's parameters override for that draw only.
    std::unordered_map<std::string, GLenum> types;
    struct Initial {
        GLint loc;
        GLenum type;
        float f[16];  // up to a mat4
        GLint i;
    };
    std::vector<Initial> initial;

    // Looks a name up once and remembers the answer, including -1 for a uniform the program does
    // not have. The cached locations belong to this `id`, so a rebuilt program has to start from a
    // fresh Program, as program() does.
    GLint loc(const char* name) {
        auto it = uniforms.find(name);
        if (it != uniforms.end()) return it->second;
        GLint l = glGetUniformLocation(id, name);
        uniforms.emplace(name, l);
        return l;
    }
};

// The compiler's or linker's message for a shader or program object.
std::string infoLog(GLuint object, bool isProgram) {
    GLint len = 0;
    if (isProgram)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    // At least one character is reserved, so a driver that reports a log length of 0 yields an
    // empty string rather than a write into no buffer.
    std::string msg(static_cast<size_t>(std::max(len, 1)), '\0');
    if (isProgram)
        glGetProgramInfoLog(object, len, nullptr, msg.data());
    else
        glGetShaderInfoLog(object, len, nullptr, msg.data());
    return msg.c_str();  // up to the terminator
}

// Returns the shader object, which the caller must delete, or 0 with the compiler's message in
// `log`. The failed object is deleted here, so a 0 leaves nothing to release.
GLuint compileStage(GLenum stage, const std::string& src, std::string& log) {
    GLuint s = glCreateShader(stage);
    const char* text = src.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        log = infoLog(s, false);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Compiles and links; on failure logs once and leaves the program marked failed.
void build(Program& p, const ProgramSource& src, const std::string& name) {
    p.tried = true;
    std::string log;
    GLuint vs = compileStage(GL_VERTEX_SHADER, src.vertex, log);
    // The fragment stage is skipped when the vertex stage failed, so `log` keeps the message of
    // the first failure.
    GLuint fs = vs ? compileStage(GL_FRAGMENT_SHADER, src.fragment, log) : 0;
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        p.failed = true;
        Log::error("Renderer: shader program '" + name + "' failed to compile: " + log);
        return;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, vs);
    glAttachShader(prog, fs);
    glLinkProgram(prog);
    // The shaders are attached, so deletion only marks them: OpenGL frees them when the program
    // itself is deleted. Doing it before the link check covers both outcomes.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        std::string msg = infoLog(prog, true);
        glDeleteProgram(prog);
        p.failed = true;
        Log::error("Renderer: shader program '" + name + "' failed to link: " + msg);
        return;
    }
    p.id = prog;
    // glUniform calls write to the program in use, so it is bound before its samplers are
    // assigned. It stays bound on return, and passProgram relies on that to set two more samplers.
    glUseProgram(prog);
    // Fixed texture units: 0 the main texture, 1 the bump map.
    if (GLint l = glGetUniformLocation(prog, "uMainTex"); l >= 0) glUniform1i(l, 0);
    if (GLint l = glGetUniformLocation(prog, "uBumpMap"); l >= 0) glUniform1i(l, 1);
    if (GLint l = glGetUniformLocation(prog, "uTex"); l >= 0) glUniform1i(l, 0);
    // The shadow map is read through depth comparison and so has a unit apart from the colour
    // textures. Samplers start at unit 0, where this one would meet the main texture.
    if (GLint l = glGetUniformLocation(prog, "uShadowMap"); l >= 0) glUniform1i(l, kShadowUnit);
}

// Records each active uniform's type, and the starting value of those resetUniforms is to restore.
// It must run straight after build(), before any draw changes a value, because it reads the
// program's current values as the declared ones.
void collectUniforms(Program& p) {
    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[128];
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, GLuint(i), sizeof name, nullptr, &size, &type, name);
        p.types.emplace(name, type);
        Program::Initial init{glGetUniformLocation(p.id, name), type, {}, 0};
        // Arrays, uniforms without a location and the names isSharedUniform accepts get no
        // starting value, so resetUniforms leaves them alone. Their types are already stored
        // above, so setTyped can still find them.
        if (init.loc < 0 || size != 1 || isSharedUniform(name)) continue;
        if (type == GL_FLOAT || type == GL_FLOAT_VEC2 || type == GL_FLOAT_VEC3 || type == GL_FLOAT_VEC4 ||
            type == GL_FLOAT_MAT4) {
            glGetUniformfv(p.id, init.loc, init.f);
            p.initial.push_back(init);
        } else if (type == GL_INT || type == GL_BOOL) {
            glGetUniformiv(p.id, init.loc, &init.i);
            p.initial.push_back(init);
        } else if (type == GL_SAMPLER_2D) {
            // A sampler's start is not read from the program but set to the white unit, so a
            // texture that a material or pass leaves out reads as white instead of whatever unit 0
            // holds.
            init.i = kWhiteUnit;
            p.initial.push_back(init);
        }
    }
}

// Back to the values the shader declares (the bound program's).
void resetUniforms(const Program& p) {
    // Runs before a material's or pass's own parameters are set. Uniform values persist in the
    // program, so without this a value one material sets would show up in the next material that
    // leaves it out.
    for (const Program::Initial& u : p.initial) {
        switch (u.type) {
            case GL_FLOAT: glUniform1fv(u.loc, 1, u.f); break;
            case GL_FLOAT_VEC2: glUniform2fv(u.loc, 1, u.f); break;
            case GL_FLOAT_VEC3: glUniform3fv(u.loc, 1, u.f); break;
            case GL_FLOAT_VEC4: glUniform4fv(u.loc, 1, u.f); break;
            case GL_FLOAT_MAT4: glUniformMatrix4fv(u.loc, 1, GL_FALSE, u.f); break;
            default: glUniform1i(u.loc, u.i); break;  // ints, bools and samplers
        }
    }
}

// A value set by the type the shader declares; names it doesn't declare (or optimised away) are skipped.
void setTyped(Program& p, const std::string& name, Vector4 v) {
    auto t = p.types.find(name);
    if (t == p.types.end()) return;
    GLint l = p.loc(name.c_str());
    switch (t->second) {
        case GL_FLOAT: glUniform1f(l, v.x); break;
        case GL_FLOAT_VEC2: glUniform2f(l, v.x, v.y); break;
        case GL_FLOAT_VEC3: glUniform3f(l, v.x, v.y, v.z); break;
        case GL_FLOAT_VEC4: glUniform4f(l, v.x, v.y, v.z, v.w); break;
        // Parameters arrive as floats and are rounded, not cut: 1.9999 becomes 2, and a bool is
        // true for values that round to something other than 0.
        case GL_INT:
        case GL_BOOL: glUniform1i(l, GLint(std::lround(v.x))); break;
        // Samplers and matrices are not settable from a Vector4; bindParameters handles those
        // itself.
        default: break;
    }
}

// The matrix is passed untransposed, so `m.m` must hold its columns one after another. The
// instance attributes read the same layout, four floats to a column.
void uniformMatrix(GLint loc, const Matrix4x4& m) {
    if (loc >= 0) glUniformMatrix4fv(loc, 1, GL_FALSE, m.m);
}
void uniformColor3(GLint loc, Color c) {
    if (loc >= 0) glUniform3f(loc, c.r, c.g, c.b);
}
void uniformVec3(GLint loc, Vector3 v) {
    if (loc >= 0) glUniform3f(loc, v.x, v.y, v.z);
}

// ---- uploads ----

struct MeshGpu {
    GLuint vao = 0;
    // The index in this array is also the attribute location. vaoFor depends on that when it loops
    // over attributes 2 to 4, and a 0 entry means that channel has never been uploaded.
    std::array<GLuint, 5> vbo{};  // position, normal, uv0, colour, tangent
    GLuint ebo = 0;
    uint64_t revision = 0;
    bool refused = false;  // indices out of range: drawn never
    // All submeshes share one index buffer. Two submeshes of 6 and 3 indices give the entries (0,
    // 6) and (6, 3).
    std::vector<std::pair<uint32_t, uint32_t>> submeshes;  // first index, count
    uint64_t lastUsed = 0;
};

// A skinned pose owns its vertex array and its position and normal buffers, but borrows the other
// channels and the indices from the mesh's buffers. It must therefore be dropped before the
// MeshGpu it points at, which evict() does. The pointer survives growth of m_meshes, as an
// unordered_map does not move its elements.
struct PoseGpu {
    GLuint vao = 0;
    GLuint position = 0, normal = 0;
    const MeshGpu* mesh = nullptr;
    uint64_t meshRevision = 0, poseRevision = 0;
    uint64_t lastUsed = 0;
};

struct TextureGpu {
    GLuint id = 0;
    // The applied version for a Texture2D, or the page's revision for a glyph atlas page; either
    // way, a mismatch means the pixels are sent again.
    uint64_t version = 0;
    int width = 0, height = 0;
};

// A render texture's colour (a texture materials sample) and depth, and the framebuffer drawing them.
struct TargetGpu {
    GLuint fbo = 0, color = 0, depth = 0;
    int width = 0, height = 0;
};

// Makes the whole mip chain, because a mipmapped filter, OpenGL's default and that of
// m_repeatSampler, needs a complete one. The new texture is left bound on the active unit.
GLuint makeTexture(int w, int h, const void* rgba) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

class GlBackend : public RenderBackend {
public:
    GlBackend(GlContext* context, bool offscreen) : m_context(context), m_offscreen(offscreen) {}
    ~GlBackend() override;

    bool init(std::string& why);
    std::string description() const override { return m_description; }
    FrameStats render(const FrameData& frame) override;
    bool readPixels(RgbaImage& out) override;

private:
    void ensureTarget(int w, int h);
    Program& program(ProgramId id);
    Program& internal(InternalProgram id);
    const MeshGpu* meshFor(const Mesh& mesh);
    GLuint vaoFor(const DrawItem& item, const MeshGpu& gpu);
    GLuint textureFor(const Texture2D* tex);
    GLuint atlasPage(int page);
    void drawCamera(const CameraFrame& cam, FrameStats& stats);
    bool drawShadowMap(const CameraFrame& cam, uint32_t instanceBase, FrameStats& stats);
    bool ensureShadowMap(int size);
    GLuint ensureMultisample(int w, int h, int samples);  // the frame's multisampled target, or 0
    void ensureResolveTarget(int w, int h);
    TargetGpu& targetFor(const RenderTexture& tex);
    void drawSky(const CameraFrame& cam, FrameStats& stats);
    void drawItems(const CameraFrame& cam, const std::vector<DrawItem>& items,
                   const std::vector<DrawBatch>& batches, uint32_t instanceBase, FrameStats& stats);
    void bindMaterial(Program& p, ProgramId id, const Material* m);
    void setShadowUniforms(Program& p, const CameraFrame& cam);
    void bindParameters(Program& p, const Material* m);  // a registered program's, by name
    void setLighting(Program& p, const CameraFrame& cam);
    void drawUi(const UiDrawList& list, const Matrix4x4& matrix, bool depthTest, FrameStats& stats);
    void drawDebug(const CameraFrame& cam, FrameStats& stats);
    Program* passProgram(const ScreenPass& pass);
    void ensurePassTargets(int w, int h);
    void runScreenPasses(const CameraFrame& cam, FrameStats& stats);
    void evict();

    GlContext* m_context;  // borrowed, lives for the process; null: the window's, current already
    bool m_offscreen;
    std::string m_description;
    GLuint m_fbo = 0, m_colorRb = 0, m_depthRb = 0;
    int m_width = 0, m_height = 0;
    // Set at the end of render(); until then readPixels refuses, as there is no picture to read.
    bool m_drawn = false;
    uint64_t m_frame = 0;

    // Built on first use by program() or drawSky, not at start-up, so a shader the scene never
    // needs is never compiled.
    std::array<Program, size_t(ProgramId::Count)> m_programs;
    std::deque<Program> m_registered;  // by id from ProgramId::Count; a deque: references stay valid
    std::array<Program, size_t(InternalProgram::Count)> m_internal;
    std::unordered_map<Handle, MeshGpu, HandleHash> m_meshes;
    // Keyed by address rather than by handle, so there is nothing to ask whether a pose still
    // exists. Entries are dropped by age instead.
    std::unordered_map<const SkinnedPose*, PoseGpu> m_poses;
    std::unordered_map<Handle, TextureGpu, HandleHash> m_textures;
    std::vector<TextureGpu> m_atlasPages;
    GLuint m_white = 0, m_missing = 0, m_flatNormal = 0;
    GLuint m_repeatSampler = 0, m_clampSampler = 0;
    // Has no attributes. It is bound for the three-vertex draws that take no vertex buffer, since
    // a core profile context refuses to draw without a vertex array.
    GLuint m_emptyVao = 0;
    // Holds the model matrices of one camera at a time: drawCamera refills it, and the item and
    // shadow draws point their instance attributes into it.
    GLuint m_instanceVbo = 0;
    GLuint m_uiVao = 0, m_uiVbo = 0, m_uiEbo = 0;
    GLuint m_debugVao = 0, m_debugVbo = 0;
    std::vector<float> m_instanceData;
    std::unordered_map<std::string, Program> m_passPrograms;  // by fragment text
    // The two pictures screen passes alternate between, one read while the other is written, as a
    // texture must not be sampled while it is being drawn into.
    GLuint m_passFbo[2] = {0, 0}, m_passColor[2] = {0, 0}, m_passDepth = 0;
    int m_passWidth = 0, m_passHeight = 0;
    bool m_errorLogged = false;
    // In fact the next free unit: 2 means none is held, 4 that units 2 and 3 carry a sampler that
    // has to be unbound.
    GLint m_boundUnits = 2;  // texture units 2.. a registered program's material holds

    // The sun's map, made at the size the quality level asks for; off for good when it cannot be made.
    GLuint m_shadowFbo = 0, m_shadowTex = 0, m_noShadowTex = 0;
    int m_shadowSize = 0;
    bool m_shadowFailed = false;
    bool m_cameraShadow = false;  // the camera being drawn has a map
    // Anti-aliasing: the screen's cameras draw into a multisampled target, resolved at the end.
    GLuint m_msFbo = 0, m_msColor = 0, m_msDepth = 0;
    int m_msWidth = 0, m_msHeight = 0, m_msSamples = 0;
    bool m_msFailed = false;
    GLuint m_resolveFbo = 0, m_resolveColor = 0, m_resolveDepth = 0;  // a multisampled picture for the passes
    int m_resolveWidth = 0, m_resolveHeight = 0;
    std::unordered_map<Handle, TargetGpu, HandleHash> m_targets;
    // render() sets this and the flag below before each drawCamera. Steps that switch
    // framebuffers, such as the shadow map and the screen passes, use it to find their way back.
    GLuint m_cameraFbo = 0;             // where the camera being drawn draws
    bool m_cameraMultisampled = false;
};

GlBackend::~GlBackend() {
    // Deletions act on whichever context is current, so the backend's own is made current first.
    // With no context object, the window's must still be current here.
    if (m_context) m_context->makeCurrent();
    for (auto& [h, m] : m_meshes) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(GLsizei(m.vbo.size()), m.vbo.data());
        glDeleteBuffers(1, &m.ebo);
    }
    for (auto& [p, g] : m_poses) {
        glDeleteVertexArrays(1, &g.vao);
        glDeleteBuffers(1, &g.position);
        glDeleteBuffers(1, &g.normal);
    }
    for (auto& [h, t] : m_textures) glDeleteTextures(1, &t.id);
    for (auto& t : m_atlasPages) glDeleteTextures(1, &t.id);
    for (Program& p : m_programs)
        if (p.id) glDeleteProgram(p.id);
    for (Program& p : m_internal)
        if (p.id) glDeleteProgram(p.id);
    for (Program& p : m_registered)
        if (p.id) glDeleteProgram(p.id);
    for (auto& [text, p] : m_passPrograms)
        if (p.id) glDeleteProgram(p.id);
    if (m_passFbo[0]) {
        glDeleteFramebuffers(2, m_passFbo);
        glDeleteTextures(2, m_passColor);
        glDeleteTextures(1, &m_passDepth);
    }
    // Many of these may never have been created. OpenGL ignores the name 0 in its delete calls, so
    // they need no test.
    GLuint textures[] = {m_white, m_missing, m_flatNormal};
    glDeleteTextures(3, textures);
    GLuint samplers[] = {m_repeatSampler, m_clampSampler};
    glDeleteSamplers(2, samplers);
    GLuint vaos[] = {m_emptyVao, m_uiVao, m_debugVao};
    glDeleteVertexArrays(3, vaos);
    GLuint buffers[] = {m_instanceVbo, m_uiVbo, m_uiEbo, m_debugVbo};
    glDeleteBuffers(4, buffers);
    if (m_fbo) glDeleteFramebuffers(1, &m_fbo);
    GLuint rbs[] = {m_colorRb, m_depthRb, m_msColor, m_msDepth, m_resolveColor, m_resolveDepth};
    glDeleteRenderbuffers(6, rbs);
    GLuint fbos[] = {m_shadowFbo, m_msFbo, m_resolveFbo};
    glDeleteFramebuffers(3, fbos);
    GLuint shadowTex[] = {m_shadowTex, m_noShadowTex};
    glDeleteTextures(2, shadowTex);
    for (auto& [h, t] : m_targets) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
}

bool GlBackend::init(std::string& why) {
    const GLubyte* version = glGetString(GL_VERSION);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    // glGetString returns null when no context is current, which makes this the test for one
    // before anything is created.
    if (!version) {
        why = "no OpenGL context is current";
        return false;
    }
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // Version 3.3 becomes 33 and 4.6 becomes 46, while 3.2 gives 32 and is refused. A context too
    // old to know these two queries leaves both at 0 and is refused as well.
    if (major * 10 + minor < 33) {
        why = std::string("OpenGL 3.3 is needed, the context has ") + reinterpret_cast<const char*>(version);
        return false;
    }
    m_description = std::string("OpenGL ") + reinterpret_cast<const char*>(version) + ", " +
                    (renderer ? reinterpret_cast<const char*>(renderer) : "unknown renderer") +
                    (m_context ? (m_context->kind() == GlContext::Kind::Egl ? " (EGL, headless)"
                                                                           : " (OSMesa, headless)")
                               : " (window)");

    const uint8_t white[4] = {255, 255, 255, 255};
    const uint8_t missing[4] = {255, 0, 255, 255};  // a texture that failed to decode
    const uint8_t flat[4] = {128, 128, 255, 255};   // a bump map that says "no bump"
    m_white = makeTexture(1, 1, white);
    m_missing = makeTexture(1, 1, missing);
    m_flatNormal = makeTexture(1, 1, flat);
    // Bound once and left there for the backend's lifetime; the samplers that collectUniforms
    // points at this unit depend on it.
    glActiveTexture(GLenum(GL_TEXTURE0 + kWhiteUnit));
    glBindTexture(GL_TEXTURE_2D, m_white);
    // A map at the far plane everywhere: compared against it, every point is lit.
    glGenTextures(1, &m_noShadowTex);
    glActiveTexture(GLenum(GL_TEXTURE0 + kShadowUnit));
    glBindTexture(GL_TEXTURE_2D, m_noShadowTex);
    const float far = 1.0f;
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_FLOAT, &far);
    // The texture has a single level and no sampler object on its unit, so its own filter must be
    // one that does not ask for mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    // Unit 0 is the resting state: code that changes the active unit returns to it, and uploads
    // that bind a texture without choosing a unit then land there.
    glActiveTexture(GL_TEXTURE0);

    // Sampler objects override a texture's own filter and wrap settings. That lets one texture
    // tile with mipmaps on a mesh and be clamped without them in the interface, with no change to
    // the texture itself.
    glGenSamplers(1, &m_repeatSampler);
    glSamplerParameteri(m_repeatSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(m_repeatSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_repeatSampler, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glSamplerParameteri(m_repeatSampler, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glGenSamplers(1, &m_clampSampler);
    glSamplerParameteri(m_clampSampler, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glSamplerParameteri(m_clampSampler, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glSamplerParameteri(m_clampSampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glSamplerParameteri(m_clampSampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);

    glGenVertexArrays(1, &m_emptyVao);
    glGenBuffers(1, &m_instanceVbo);

    glGenVertexArrays(1, &m_uiVao);
    glGenBuffers(1, &m_uiVbo);
    glGenBuffers(1, &m_uiEbo);
    // The vertex array must be bound first, since it records the index buffer binding and the
    // attribute pointers that follow. Each pointer also captures the array buffer bound at that
    // moment.
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiEbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), (void*)offsetof(UiVertex, uv));
    glEnableVertexAttribArray(2);
    // Colour bytes are normalised on the way to the shader, so 255 arrives as 1.0 and the vertex
    // stays small.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(UiVertex), (void*)offsetof(UiVertex, color));

    glGenVertexArrays(1, &m_debugVao);
    glGenBuffers(1, &m_debugVbo);
    glBindVertexArray(m_debugVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_debugVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(DebugVertex), (void*)offsetof(DebugVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(DebugVertex),
                          (void*)offsetof(DebugVertex, color));
    glBindVertexArray(0);

    // What a mesh without a channel reads: no normal, uv 0, white, no tangent.
    glVertexAttrib3f(1, 0, 0, 0);
    // These constants belong to the context and not to a vertex array. A mesh picks one up by
    // having that attribute's array disabled, which is what uploadChannel does for a missing
    // channel.
    glVertexAttrib2f(2, 0, 0);
    glVertexAttrib4f(3, 1, 1, 1, 1);
    glVertexAttrib4f(4, 0, 0, 0, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The default alignment of 4 would expect padded rows. Atlas pages are uploaded at one byte a
    // texel, so their rows have to be read without padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // Empties the error queue, so that the check at the end of render() reports only what happened
    // after set-up.
    while (glGetError() != GL_NO_ERROR) {
    }
    return true;
}

// Binds the framebuffer for this frame and remembers its size for readPixels. A window's
// framebuffer is sized by the window, so only the offscreen one needs storage.
void GlBackend::ensureTarget(int w, int h) {
    if (!m_offscreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        m_width = w;
        m_height = h;
        return;
    }
    if (!m_fbo) {
        glGenFramebuffers(1, &m_fbo);
        glGenRenderbuffers(1, &m_colorRb);
        glGenRenderbuffers(1, &m_depthRb);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    // The stored size starts at 0 and render() never asks for less than 1, so the first call
    // always goes on to allocate. Later calls do so only when the size changes.
    if (w == m_width && h == m_height) return;
    m_width = w;
    m_height = h;
    glBindRenderbuffer(GL_RENDERBUFFER, m_colorRb);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, m_depthRb);
    // Depth and stencil share one buffer: the cameras need the depth, and the interface's masks
    // count in the stencil.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_colorRb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_depthRb);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("Renderer: the offscreen framebuffer of " + std::to_string(w) + "x" + std::to_string(h) +
                   " is incomplete");
}

Program& GlBackend::program(ProgramId id) {
    // Ids from Count up are registered programs whose text can be replaced while running. A
    // missing text or failed build hands back Fallback, so callers get a usable program whenever
    // one exists.
    if (id >= ProgramId::Count) {
        SceneProgramBody body = sceneProgramBody(id);
        if (!body.text) return program(ProgramId::Fallback);
        // The id Count + 2 uses slot 2, and the deque grows to 3 entries. Growing a deque at its
        // end leaves existing elements in place, so a Program pointer held by drawItems stays
        // good.
        size_t i = size_t(id) - size_t(ProgramId::Count);
        if (m_registered.size() <= i) m_registered.resize(i + 1);
        Program& p = m_registered[i];
        if (!p.tried || p.revision != body.revision) {  // new, or its text replaced
            if (p.id) glDeleteProgram(p.id);
            // Starting over also drops the cached locations, types and initial values, which
            // belonged to the deleted program and could be wrong for the new one.
            p = Program{};
            p.revision = body.revision;
            build(p, registeredSceneProgramSource(*body.text), *body.name);
            if (p.id) collectUniforms(p);
        }
        return p.failed ? program(ProgramId::Fallback) : p;
    }
    Program& p = m_programs[size_t(id)];
    if (!p.tried) build(p, sceneProgramSource(id), programName(id));
    // Fallback itself is returned even when it failed, which ends the recursion. Its id is then 0,
    // and drawItems skips the batch.
    if (p.failed && id != ProgramId::Fallback) return program(ProgramId::Fallback);
    return p;
}

// There is no fallback here: the returned program may have id 0, and callers check for it. The
// names below are for log messages and must follow the order of the InternalProgram values.
Program& GlBackend::internal(InternalProgram id) {
    Program& p = m_internal[size_t(id)];
    static const char* names[] = {"ui", "debug", "shadow depth"};
    if (!p.tried) build(p, internalProgramSource(id), names[size_t(id)]);
    return p;
}

// ---- meshes ----

// One vertex channel into its buffer and attribute of the bound vertex array; a channel of the
// wrong length (or none) leaves the attribute at its constant default.
template <typename T>
void uploadChannel(GLuint& vbo, GLuint attrib, GLint comps, const std::vector<T>& data, size_t vertexCount,
                   GLenum usage = GL_STATIC_DRAW) {
    // The empty test is separate because a mesh of no vertices would match lengths 0 and 0.
    // Disabling the array also matters on a re-upload, when a channel the mesh used to have is
    // gone.
    if (data.size() != vertexCount || data.empty()) {
        glDisableVertexAttribArray(attrib);
        return;
    }
    if (!vbo) glGenBuffers(1, &vbo);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.size() * sizeof(T)), data.data(), usage);
    glEnableVertexAttribArray(attrib);
    glVertexAttribPointer(attrib, comps, GL_FLOAT, GL_FALSE, sizeof(T), nullptr);
}

// Returns the mesh's buffers, uploading them again when its revision changed, or null when an
// index is out of range. The pointer stays valid until evict() removes the mesh, which happens
// only after the frame's drawing.
const MeshGpu* GlBackend::meshFor(const Mesh& mesh) {
    MeshGpu& g = m_meshes[mesh.handle()];
    g.lastUsed = m_frame;
    if (g.vao && g.revision == mesh.revision()) return g.refused ? nullptr : &g;
    g.revision = mesh.revision();
    g.refused = false;
    size_t n = mesh.vertices().size();
    std::vector<uint32_t> indices;
    g.submeshes.clear();
    for (int s = 0; s < mesh.subMeshCount(); ++s) {
        // All index lists are checked and joined before any buffer is touched, so a refused mesh
        // never reaches the graphics card. An index past the vertices would make the draw read
        // outside the buffers.
        const auto& tri = mesh.submeshTriangles(s);
        g.submeshes.emplace_back(uint32_t(indices.size()), uint32_t(tri.size()));
        for (int32_t i : tri) {
            if (i < 0 || size_t(i) >= n) {
                if (!g.refused)
                    Log::error("Renderer: mesh '" + mesh.name() + "' has index " + std::to_string(i) +
                               " outside its " + std::to_string(n) + " vertices; not drawn");
                g.refused = true;
                break;
            }
            indices.push_back(uint32_t(i));
        }
        if (g.refused) return nullptr;
    }
    if (!g.vao) glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    uploadChannel(g.vbo[0], 0, 3, mesh.vertices(), n);
    uploadChannel(g.vbo[1], 1, 3, mesh.normals(), n);
    uploadChannel(g.vbo[2], 2, 2, mesh.uv(0), n);
    // The attribute is four floats, so float colours go up as they are and byte colours are
    // converted first. Float colours win when both have the right length, and with neither the
    // attribute falls back to constant white.
    if (mesh.hasColors() && mesh.colors().size() == n) {
        uploadChannel(g.vbo[3], 3, 4, mesh.colors(), n);
    } else if (mesh.hasColors32() && mesh.colors32().size() == n) {
        std::vector<Color> c;
        c.reserve(n);
        for (const Color32& k : mesh.colors32()) c.push_back(k.toColor());
        uploadChannel(g.vbo[3], 3, 4, c, n);
    } else {
        glDisableVertexAttribArray(3);
    }
    uploadChannel(g.vbo[4], 4, 4, mesh.tangents(), n);
    if (!g.ebo) glGenBuffers(1, &g.ebo);
    // The mesh's vertex array is still bound, so it records this index buffer. Unbinding the array
    // before this line would lose the indices for the draw.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    // Only the enabling and the divisor of 1, one matrix per instance rather than per vertex, are
    // fixed here. The pointers depend on where a batch's matrices start and are set anew for each
    // draw.
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    for (GLuint c = 0; c < 4; ++c) {
        glEnableVertexAttribArray(kModelAttrib + c);
        glVertexAttribDivisor(kModelAttrib + c, 1);
    }
    glBindVertexArray(0);
    return &g;
}

// The vertex array of an item: the mesh's own, or its pose's (positions and normals replaced).
GLuint GlBackend::vaoFor(const DrawItem& item, const MeshGpu& gpu) {
    if (!item.pose) return gpu.vao;
    PoseGpu& p = m_poses[item.pose];
    p.lastUsed = m_frame;
    size_t n = item.pose->positions.size();
    // A revised mesh may have gained or lost channels, and thus buffers, so a pose's vertex array
    // is wired again whenever the mesh or its revision differs.
    bool rebuild = !p.vao || p.mesh != &gpu || p.meshRevision != gpu.revision;
    if (rebuild) {
        if (!p.vao) glGenVertexArrays(1, &p.vao);
        glBindVertexArray(p.vao);
        for (GLuint a = 2; a <= 4; ++a) {
            if (!gpu.vbo[a]) {
                glDisableVertexAttribArray(a);
                continue;
            }
            glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo[a]);
            glEnableVertexAttribArray(a);
            // A stride of 0 means tightly packed: two floats for the texture coordinates, four for
            // colour and tangent. It has to match what uploadChannel put into the mesh's buffers.
            glVertexAttribPointer(a, a == 2 ? 2 : 4, GL_FLOAT, GL_FALSE, 0, nullptr);
        }
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ebo);
        for (GLuint c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(kModelAttrib + c);
            glVertexAttribDivisor(kModelAttrib + c, 1);
        }
        p.mesh = &gpu;
        p.meshRevision = gpu.revision;
        // One less than the pose's revision guarantees the comparison below fails, so positions
        // and normals are uploaded and attached to the rewired vertex array.
        p.poseRevision = item.pose->revision - 1;
    }
    glBindVertexArray(p.vao);
    // A pose drawn several times in a frame, for the shadow map, then opaque, then by another
    // camera, is uploaded once per revision.
    if (p.poseRevision != item.pose->revision) {
        p.poseRevision = item.pose->revision;
        uploadChannel(p.position, 0, 3, item.pose->positions, n, GL_STREAM_DRAW);
        uploadChannel(p.normal, 1, 3, item.pose->normals, n, GL_STREAM_DRAW);
    }
    return p.vao;
}

// ---- textures ----

GLuint GlBackend::textureFor(const Texture2D* tex) {
    // The order of these tests matters: a render texture takes its picture from targetFor and
    // never reaches the pixel upload. An upload binds the texture on the active unit, so callers
    // choose their unit before calling.
    if (!tex || tex->isDestroyed()) return m_white;
    if (tex->isRenderTexture()) return targetFor(static_cast<const RenderTexture&>(*tex)).color;
    if (tex->decodeFailed()) return m_missing;
    auto [it, fresh] = m_textures.try_emplace(tex->handle());
    TextureGpu& t = it->second;
    if (!fresh && t.version == tex->appliedVersion() && t.width == tex->width() && t.height == tex->height())
        return t.id;
    // The buffer starts as zeros and the loop stops at the shorter of the two, so a pixel list
    // smaller than width times height leaves the remaining texels transparent black.
    std::vector<uint8_t> rgba(size_t(tex->width()) * size_t(tex->height()) * 4);
    const auto& px = tex->getPixels();
    for (size_t i = 0; i < px.size() && i * 4 < rgba.size(); ++i) {
        Color32 c = Color32::fromColor(px[i]);
        rgba[i * 4 + 0] = c.r;
        rgba[i * 4 + 1] = c.g;
        rgba[i * 4 + 2] = c.b;
        rgba[i * 4 + 3] = c.a;
    }
    if (!t.id) glGenTextures(1, &t.id);
    glBindTexture(GL_TEXTURE_2D, t.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width(), tex->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    t.version = tex->appliedVersion();
    t.width = tex->width();
    t.height = tex->height();
    return t.id;
}

GLuint GlBackend::atlasPage(int page) {
    const GlyphAtlas& atlas = GlyphAtlas::instance();
    // Pages out of range give white, so a stale page number draws solid quads rather than reading
    // past the atlas.
    if (page < 0 || page >= atlas.pageCount()) return m_white;
    if (m_atlasPages.size() <= size_t(page)) m_atlasPages.resize(size_t(page) + 1);
    TextureGpu& t = m_atlasPages[size_t(page)];
    const GlyphAtlas::Page& p = atlas.page(page);
    if (t.id && t.version == p.revision) return t.id;
    if (!t.id) {
        glGenTextures(1, &t.id);
        glBindTexture(GL_TEXTURE_2D, t.id);
        // Coverage in red, shown as white with that alpha.
        const GLint swizzle[4] = {GL_ONE, GL_ONE, GL_ONE, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
        // Pages have one level only. Capping the level makes the texture complete without mipmaps,
        // so none need rebuilding when glyphs are added.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    }
    glBindTexture(GL_TEXTURE_2D, t.id);
    // A changed page is sent whole, whatever the size of the change. With the swizzle above, a
    // coverage byte of 128 reads as white with an alpha of about 0.5.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, GlyphAtlas::kPageSize, GlyphAtlas::kPageSize, 0, GL_RED,
                 GL_UNSIGNED_BYTE, p.coverage.data());
    t.version = p.revision;
    return t.id;
}

// ---- drawing ----

void GlBackend::setLighting(Program& p, const CameraFrame& cam) {
    // Fills the per-camera uniforms of the program in use, which must be `p`. A name the shader
    // lacks gives location -1 and is skipped, so one function serves programs that use only some
    // of them.
    const LightingState& l = cam.lighting;
    uniformMatrix(p.loc("uViewProj"), cam.viewProjection);
    // Without a sun the colour is black, but the direction stays a unit vector, so a shader that
    // normalises it does not divide by zero.
    uniformVec3(p.loc("uSunDir"), l.hasSun ? l.sunDirection : Vector3{0, -1, 0});
    uniformColor3(p.loc("uSunColor"), l.hasSun ? l.sunColor : Color::black());
    if (GLint loc = p.loc("uAmbientMode"); loc >= 0) glUniform1i(loc, l.ambientMode == AmbientMode::Flat ? 0 : 1);
    uniformColor3(p.loc("uAmbientSky"), l.ambientSky);
    uniformColor3(p.loc("uAmbientEquator"), l.ambientEquator);
    uniformColor3(p.loc("uAmbientGround"), l.ambientGround);
    // The fog mode's number goes to the shader as it is, with 0 reserved for no fog.
    if (GLint loc = p.loc("uFogMode"); loc >= 0) glUniform1i(loc, l.fog ? static_cast<int>(l.fogMode) : 0);
    uniformColor3(p.loc("uFogColor"), l.fogColor);
    if (GLint loc = p.loc("uFogParams"); loc >= 0) glUniform3f(loc, l.fogStart, l.fogEnd, l.fogDensity);
    // The view depth of a point: the view matrix's third row.
    if (GLint loc = p.loc("uViewPlane"); loc >= 0)
        glUniform4f(loc, cam.view.at(2, 0), cam.view.at(2, 1), cam.view.at(2, 2), cam.view.at(2, 3));
    // The camera's axes in the world: the view matrix's rows.
    uniformVec3(p.loc("uCamRight"), {cam.view.at(0, 0), cam.view.at(0, 1), cam.view.at(0, 2)});
    uniformVec3(p.loc("uCamUp"), {cam.view.at(1, 0), cam.view.at(1, 1), cam.view.at(1, 2)});
    uniformVec3(p.loc("uCamForward"), {cam.view.at(2, 0), cam.view.at(2, 1), cam.view.at(2, 2)});
}

void GlBackend::setShadowUniforms(Program& p, const CameraFrame& cam) {
    const ShadowFrame& sh = cam.shadow;
    // With no map the uniforms keep their old values, and drawItems turns uShadowOn off so that
    // they are not meant to count.
    if (!m_cameraShadow) return;
    uniformMatrix(p.loc("uShadowMatrix"), sh.lightViewProjection);
    // Packed as one map texel in texture units, 1.5 times texelSize, texelSize as a fraction of
    // the depth range, and the soft flag. A texelSize of 0.05 over a range of 100 gives 0.075 and
    // 0.0005. The two max calls keep the divisions away from zero.
    if (GLint loc = p.loc("uShadowParams"); loc >= 0)
        glUniform4f(loc, 1.0f / float(std::max(1, m_shadowSize)), sh.texelSize * 1.5f,
                    sh.texelSize / std::max(sh.depthRange, 1e-3f), sh.soft ? 1.0f : 0.0f);
    // The fade covers the last fifth of the shadow distance: for a distance of 50 it runs from 40
    // to 50.
    if (GLint loc = p.loc("uShadowFade"); loc >= 0) glUniform2f(loc, sh.distance * (1 - 0.2f), sh.distance);
}

void GlBackend::bindMaterial(Program& p, ProgramId id, const Material* m) {
    // Sets colour, scale and offset, and textures on the program in use. drawItems calls it only
    // when the program or material changes, so everything a material controls has to be set here,
    // defaults included; a value skipped would be the previous material's.
    Color color = m ? m->color() : Color::magenta();  // no material at all: loud
    if (GLint loc = p.loc("uColor"); loc >= 0) glUniform4f(loc, color.r, color.g, color.b, color.a);
    Vector4 st{1, 1, 0, 0};
    const Texture2D* main = nullptr;
    if (m) {
        main = m->getTexture("_MainTex").get();
        Vector2 s = m->mainTextureScale(), o = m->mainTextureOffset();
        st = {s.x, s.y, o.x, o.y};
    }
    if (GLint loc = p.loc("uMainST"); loc >= 0) glUniform4f(loc, st.x, st.y, st.z, st.w);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textureFor(main));
    if (id == ProgramId::LitBumped) {
        const Texture2D* bump = m ? m->getTexture("_BumpMap").get() : nullptr;
        Vector2 s = m ? m->getTextureScale("_BumpMap") : Vector2{1, 1};
        Vector2 o = m ? m->getTextureOffset("_BumpMap") : Vector2{0, 0};
        if (GLint loc = p.loc("uBumpST"); loc >= 0) glUniform4f(loc, s.x, s.y, o.x, o.y);
        if (GLint loc = p.loc("uHasBump"); loc >= 0) glUniform1i(loc, bump ? 1 : 0);
        glActiveTexture(GL_TEXTURE1);
        // Something has to be bound even without a bump map, or the unit would still hold the
        // previous material's.
        glBindTexture(GL_TEXTURE_2D, bump ? textureFor(bump) : m_flatNormal);
        glActiveTexture(GL_TEXTURE0);
    }
    if (id == ProgramId::Crack)
        if (GLint loc = p.loc("uAlphaShift"); loc >= 0) glUniform1f(loc, m ? m->getFloat("_AlphaShift") : -0.8f);
    // bindParameters begins with resetUniforms, so a uniform set above, or earlier by setLighting,
    // survives only if isSharedUniform accepts its name. Keep that in mind when adding one.
    if (id >= ProgramId::Count) bindParameters(p, m);
}

void GlBackend::bindParameters(Program& p, const Material* m) {
    resetUniforms(p);
    // Sampler objects stay on a unit after the texture changes, so those of the last material are
    // taken off before units are handed out from 2 again.
    for (GLint u = 2; u < m_boundUnits; ++u) glBindSampler(GLuint(u), 0);
    m_boundUnits = 2;
    if (!m) return;
    // A float travels in the x of a Vector4, and setTyped converts it to the declared type. Where
    // the same name appears in more than one of these lists, the later list wins.
    for (const auto& [name, v] : m->floats()) setTyped(p, name, {v, 0, 0, 0});
    for (const auto& [name, v] : m->vectors()) setTyped(p, name, v);
    for (const auto& [name, c] : m->colors()) setTyped(p, name, {c.r, c.g, c.b, c.a});
    for (const auto& [name, mat] : m->matrices())
        if (auto t = p.types.find(name); t != p.types.end() && t->second == GL_FLOAT_MAT4)
            uniformMatrix(p.loc(name.c_str()), mat);
    for (const auto& [name, tex] : m->textures()) {
        if (name == "_MainTex") continue;  // bound as the main texture already
        auto t = p.types.find(name);
        // Units from 2 up to but not including the shadow map's are available, which makes twelve
        // textures. Any beyond that are skipped and keep reading the white unit.
        if (t == p.types.end() || t->second != GL_SAMPLER_2D || m_boundUnits >= kShadowUnit) continue;
        glUniform1i(p.loc(name.c_str()), m_boundUnits);
        glActiveTexture(GLenum(GL_TEXTURE0 + m_boundUnits));
        glBindTexture(GL_TEXTURE_2D, textureFor(tex.get()));
        glBindSampler(GLuint(m_boundUnits), m_repeatSampler);
        Vector2 s = m->getTextureScale(name), o = m->getTextureOffset(name);
        // Scale and offset go to a uniform named after the texture: a texture "_Detail" fills
        // "_Detail_ST" if the shader declares it.
        setTyped(p, name + "_ST", {s.x, s.y, o.x, o.y});
        ++m_boundUnits;
    }
    glActiveTexture(GL_TEXTURE0);
}

void GlBackend::drawSky(const CameraFrame& cam, FrameStats& stats) {
    // Taken straight from the array and not through program(), because Fallback would be no use
    // for a background. A sky that fails is handled just below.
    Program& p = m_programs[size_t(ProgramId::Sky)];
    if (!p.tried) build(p, sceneProgramSource(ProgramId::Sky), programName(ProgramId::Sky));
    if (!p.id) {  // a failed sky is its horizon colour
        glClearColor(cam.sky.horizon.r, cam.sky.horizon.g, cam.sky.horizon.b, 1);
        // glClear obeys the scissor rectangle drawCamera has set, so only this camera's part of
        // the picture is filled.
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    glUseProgram(p.id);
    uniformMatrix(p.loc("uInvViewProj"), cam.viewProjection.inverse());
    uniformColor3(p.loc("uZenith"), cam.sky.zenith);
    uniformColor3(p.loc("uHorizon"), cam.sky.horizon);
    uniformColor3(p.loc("uGround"), cam.sky.ground);
    uniformVec3(p.loc("uSunDir"), cam.sky.sunDirection);
    uniformColor3(p.loc("uSunColor"), cam.sky.sunColor);
    if (GLint loc = p.loc("uSunSize"); loc >= 0) glUniform1f(loc, cam.sky.sunSize);
    if (GLint loc = p.loc("uExposure"); loc >= 0) glUniform1f(loc, cam.sky.exposure);
    // The sky neither tests nor writes depth, so everything drawn afterwards covers it. drawCamera
    // turns both back on before the items.
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glBindVertexArray(m_emptyVao);
    // Three vertices without any buffer: the vertex shader has to derive their positions from the
    // vertex number.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats.drawCalls;
    ++stats.triangles;
}

void GlBackend::drawItems(const CameraFrame& cam, const std::vector<DrawItem>& items,
                          const std::vector<DrawBatch>& batches, uint32_t instanceBase, FrameStats& stats) {
    // Tracks what is bound so that consecutive batches change only what differs. It assumes
    // drawCamera's state on entry, with culling on, normal blending and no polygon offset, and
    // puts that back at the end. `prog` starts null, so the first drawable batch always binds its
    // program.
    ProgramId current = ProgramId::Count;
    Program* prog = nullptr;
    const Material* boundMaterial = nullptr;
    bool materialBound = false;
    bool additive = false, particles = false, depthOffset = false;
    int shadowOn = -1;  // as the bound program has it; -1: not set since it was bound
    Vector2 stretch{-1, -1};
    for (const DrawBatch& b : batches) {
        // A batch is drawn with its first item's mesh, submesh, program, material and flags; only
        // the model matrices differ between its instances. Items that differ in any of these must
        // not share a batch.
        const DrawItem& first = items[b.first];
        const MeshGpu* gpu = meshFor(*first.mesh);
        if (!gpu || first.submesh >= int(gpu->submeshes.size())) continue;
        auto [offset, count] = gpu->submeshes[size_t(first.submesh)];
        if (count == 0) continue;
        Program& p = program(first.program);
        if (!p.id) continue;  // even the fallback failed: nothing to draw with
        // When program() hands back Fallback in place of the one asked for, the choices below
        // follow Fallback, so a broken particle shader does not leave additive blending or culling
        // in its particle setting.
        ProgramId effective = &p == &m_programs[size_t(ProgramId::Fallback)] ? ProgramId::Fallback : first.program;
        if (effective != current || prog != &p) {
            glUseProgram(p.id);
            setLighting(p, cam);
            setShadowUniforms(p, cam);
            current = effective;
            prog = &p;
            // Uniforms belong to a program, so after a switch the material, shadow flag and
            // stretch have to be sent again even if they are the same as before.
            materialBound = false;
            shadowOn = -1;
            stretch = {-1, -1};
        }
        if (int on = m_cameraShadow && first.receiveShadows ? 1 : 0; on != shadowOn) {
            shadowOn = on;
            if (GLint loc = p.loc("uShadowOn"); loc >= 0) glUniform1i(loc, on);
        }
        if (!materialBound || boundMaterial != first.material) {
            bindMaterial(p, effective, first.material);
            boundMaterial = first.material;
            materialBound = true;
        }
        bool isParticle = effective == ProgramId::Particle || effective == ProgramId::ParticleAdditive;
        if (isParticle != particles) {  // quads face the camera: both sides are drawn
            particles = isParticle;
            if (particles) glDisable(GL_CULL_FACE);
            else glEnable(GL_CULL_FACE);
        }
        if (isParticle && !(first.stretch == stretch)) {
            stretch = first.stretch;
            if (GLint loc = p.loc("uStretch"); loc >= 0) glUniform2f(loc, stretch.x, stretch.y);
        }
        if (bool add = effective == ProgramId::ParticleAdditive; add != additive) {
            additive = add;
            // Adds the colour scaled by its alpha to what is there and leaves the target's alpha
            // as it was. The other branch is the normal blending that drawCamera set.
            if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
            else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        }
        if (bool off = effective == ProgramId::Crack; off != depthOffset) {  // over its object's own surface
            depthOffset = off;
            if (depthOffset) {
                glEnable(GL_POLYGON_OFFSET_FILL);
                // Negative values pull the surface slightly towards the camera, so it passes the
                // depth test against the surface it lies on instead of flickering with it.
                glPolygonOffset(-1.0f, -2.0f);
            } else {
                glDisable(GL_POLYGON_OFFSET_FILL);
            }
        }
        GLuint vao = vaoFor(first, *gpu);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        // A byte offset into the camera's shared matrix buffer. With instanceBase 10 and a batch
        // starting at item 3, the first matrix is number 13, at 13 * 64 = 832 bytes for 16 floats
        // each, and each column lies 16 bytes further on.
        size_t base = size_t(instanceBase + b.first) * sizeof(Matrix4x4);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kModelAttrib + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                  (void*)(base + c * 4 * sizeof(float)));
        // Clockwise is the front here. A mirrored model matrix reverses the winding of its
        // triangles, so the front is swapped to keep culling from removing the visible side.
        glFrontFace(first.mirrored ? GL_CCW : GL_CW);
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                (void*)(size_t(offset) * sizeof(uint32_t)), GLsizei(b.count));
        ++stats.drawCalls;
        stats.triangles += int(count / 3 * b.count);
    }
    glFrontFace(GL_CW);
    if (particles) glEnable(GL_CULL_FACE);
    if (additive) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (depthOffset) glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlBackend::drawCamera(const CameraFrame& cam, FrameStats& stats) {
    GLint x = GLint(cam.pixelRect.x), y = GLint(cam.pixelRect.y);
    GLsizei w = GLsizei(cam.pixelRect.width), h = GLsizei(cam.pixelRect.height);
    // A camera whose rectangle truncates to nothing is skipped before anything is uploaded or
    // cleared.
    if (w <= 0 || h <= 0) return;

    // Every instance's model matrix, opaque, transparent, then the shadow casters, in one upload.
    const auto& casters = cam.shadow.casters;
    // The order of the lists fixes the base each draw passes on. With 10 opaque and 4 transparent
    // items, opaque starts at 0, transparent at 10 and the casters at 14.
    m_instanceData.resize((cam.opaque.size() + cam.transparent.size() + casters.size()) * 16);
    float* dst = m_instanceData.data();
    for (const auto* list : {&cam.opaque, &cam.transparent, &casters})
        for (const DrawItem& it : *list) {
            std::memcpy(dst, it.model.m, sizeof(it.model.m));
            dst += 16;
        }
    glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(m_instanceData.size() * sizeof(float)),
                 m_instanceData.empty() ? nullptr : m_instanceData.data(), GL_STREAM_DRAW);

    // The map is drawn before the camera's framebuffer is bound, since it switches framebuffer,
    // viewport and depth state. All of these are set again below.
    m_cameraShadow = cam.shadow.on && !cam.shadow.casterBatches.empty() &&
                     drawShadowMap(cam, uint32_t(cam.opaque.size() + cam.transparent.size()), stats);
    if (cam.shadow.on && m_shadowFailed) stats.shadowsFailed = true;
    glActiveTexture(GLenum(GL_TEXTURE0 + kShadowUnit));
    // Without a map the unit gets the 1x1 one, so the shadow sampler always finds a depth texture
    // set up for comparison.
    glBindTexture(GL_TEXTURE_2D, m_cameraShadow ? m_shadowTex : m_noShadowTex);
    glActiveTexture(GL_TEXTURE0);

    glBindFramebuffer(GL_FRAMEBUFFER, m_cameraFbo);
    glViewport(x, y, w, h);
    // glClear ignores the viewport but obeys the scissor, so this is what keeps one camera from
    // wiping out another's part of the screen.
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, w, h);
    // Clearing also obeys the write masks. With depth writes still off from an earlier draw, the
    // depth clear would do nothing.
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearDepth(1.0);
    glClearStencil(0);
    if (cam.clearDepthOnly) {
        // The colour is kept, so this camera draws over what earlier ones left in its rectangle.
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else if (cam.clearSolid) {
        glClearColor(cam.clearColor.r, cam.clearColor.g, cam.clearColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        drawSky(cam, stats);
    }

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    // From here units 0 and 1 repeat and use mipmaps, whatever the textures' own settings are. The
    // samplers come off again after the transparent items.
    glBindSampler(0, m_repeatSampler);
    glBindSampler(1, m_repeatSampler);
    drawItems(cam, cam.opaque, cam.opaqueBatches, 0, stats);

    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Transparent surfaces are hidden by nearer opaque ones but write no depth, so one does not
    // block another behind it. They show correctly only in the order of their batches.
    glDepthMask(GL_FALSE);
    drawItems(cam, cam.transparent, cam.transparentBatches, uint32_t(cam.opaque.size()), stats);
    glDisable(GL_CULL_FACE);
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    for (GLint u = 2; u < m_boundUnits; ++u) glBindSampler(GLuint(u), 0);
    m_boundUnits = 2;

    if (!cam.worldUi.empty()) drawUi(cam.worldUi, cam.viewProjection, true, stats);
    // The position is deliberate in effect: the passes alter the scene and its world interface,
    // while debug shapes come afterwards and stay unaltered.
    if (!cam.screenPasses.empty()) runScreenPasses(cam, stats);
    if (!cam.debug.empty()) drawDebug(cam, stats);
    // Left writable and unblended so that the next camera or clear starts from a known state.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

bool GlBackend::ensureShadowMap(int size) {
    if (m_shadowFailed) return false;
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // The wanted size is kept between 16 and the driver's limit, and the clamped size is what is
    // compared and stored. Asking for 8192 where 4096 is the limit thus reuses the 4096 map
    // instead of making it again for each camera.
    size = std::clamp(size, 16, std::max(16, int(maxSize)));
    if (m_shadowTex && m_shadowSize == size) return true;
    if (!m_shadowFbo) glGenFramebuffers(1, &m_shadowFbo);
    if (!m_shadowTex) glGenTextures(1, &m_shadowTex);
    glBindTexture(GL_TEXTURE_2D, m_shadowTex);
    if (shadowMapsFailForTests())  // as a driver without depth textures: a colour texture cannot hold depth
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, size, size, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    else
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
                     nullptr);
    // With comparison on, a linear filter typically blends the results of neighbouring
    // comparisons, which softens the shadow's edge a little.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, m_shadowTex, 0);
    // This framebuffer has no colour attachment, and OpenGL 3.3 can call it incomplete unless its
    // draw and read buffers are set to none.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    // Errors from the attempt are dropped here, as the status alone decides. Otherwise render()
    // would report them as its own.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        Log::warning("Renderer: the shadow map (" + std::to_string(size) + "x" + std::to_string(size) +
                     ") could not be made; shadows are off");
        glDeleteFramebuffers(1, &m_shadowFbo);
        glDeleteTextures(1, &m_shadowTex);
        m_shadowFbo = m_shadowTex = 0;
        // Never tried again: later cameras draw lit, and drawCamera reports the failure in the
        // frame's statistics.
        m_shadowFailed = true;
        return false;
    }
    m_shadowSize = size;
    return true;
}

bool GlBackend::drawShadowMap(const CameraFrame& cam, uint32_t instanceBase, FrameStats& stats) {
    const ShadowFrame& sh = cam.shadow;
    // A false return means no map for this camera; drawCamera then binds the fully lit one and
    // turns shadows off for its items.
    if (!ensureShadowMap(sh.resolution)) return false;
    Program& p = internal(InternalProgram::ShadowDepth);
    if (!p.id) return false;
    glBindFramebuffer(GL_FRAMEBUFFER, m_shadowFbo);
    glViewport(0, 0, m_shadowSize, m_shadowSize);
    // The scissor may still hold a screen rectangle from earlier drawing, which would cut both the
    // clear and the casters.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_CULL_FACE);  // open surfaces (ground, planes) cast from either side
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depth a little away from the light, more so on steep surfaces, so that lit
    // surfaces do not shadow themselves in stripes.
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(p.id);
    uniformMatrix(p.loc("uViewProj"), sh.lightViewProjection);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, m_repeatSampler);
    const Material* bound = nullptr;
    int alphaTest = -1;
    for (const DrawBatch& b : sh.casterBatches) {
        const DrawItem& first = sh.casters[b.first];
        const MeshGpu* gpu = meshFor(*first.mesh);
        if (!gpu || first.submesh >= int(gpu->submeshes.size())) continue;
        auto [offset, count] = gpu->submeshes[size_t(first.submesh)];
        if (count == 0) continue;
        // Casters without a material are drawn without the alpha test; those with one bring its
        // colour and main texture, so cut-out areas can let light through. Starting from -1 sends
        // the flag for the first batch in any case.
        if (int test = first.material ? 1 : 0; test != alphaTest) {
            alphaTest = test;
            if (GLint loc = p.loc("uAlphaTest"); loc >= 0) glUniform1i(loc, test);
        }
        if (first.material && first.material != bound) {
            bound = first.material;
            Color c = bound->color();
            Vector2 sc = bound->mainTextureScale(), o = bound->mainTextureOffset();
            if (GLint loc = p.loc("uColor"); loc >= 0) glUniform4f(loc, c.r, c.g, c.b, c.a);
            if (GLint loc = p.loc("uMainST"); loc >= 0) glUniform4f(loc, sc.x, sc.y, o.x, o.y);
            glBindTexture(GL_TEXTURE_2D, textureFor(bound->mainTexture().get()));
        }
        glBindVertexArray(vaoFor(first, *gpu));
        glBindBuffer(GL_ARRAY_BUFFER, m_instanceVbo);
        size_t base = size_t(instanceBase + b.first) * sizeof(Matrix4x4);
        for (GLuint c = 0; c < 4; ++c)
            glVertexAttribPointer(kModelAttrib + c, 4, GL_FLOAT, GL_FALSE, sizeof(Matrix4x4),
                                  (void*)(base + c * 4 * sizeof(float)));
        glDrawElementsInstanced(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                                (void*)(size_t(offset) * sizeof(uint32_t)), GLsizei(b.count));
        ++stats.drawCalls;
        ++stats.shadowCasters;
        stats.triangles += int(count / 3 * b.count);
    }
    // Polygon offset and the sampler are undone because drawCamera does not reset the offset; it
    // sets the culling, depth and viewport state again itself.
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindSampler(0, 0);
    return true;
}

GLuint GlBackend::ensureMultisample(int w, int h, int samples) {
    // A result of 0 tells render() to draw straight to the screen's framebuffer. That happens when
    // anti-aliasing is off, when it failed before, or when the driver's limit brings the count
    // down to 1.
    if (samples <= 0 || m_msFailed) return 0;
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    samples = std::min(samples, int(maxSamples));
    if (samples <= 1) return 0;
    // Reused while size and sample count hold. Asking for 8 samples on a driver that allows 4
    // compares 4 with 4 and does not allocate again.
    if (m_msFbo && w == m_msWidth && h == m_msHeight && samples == m_msSamples) return m_msFbo;
    if (!m_msFbo) {
        glGenFramebuffers(1, &m_msFbo);
        glGenRenderbuffers(1, &m_msColor);
        glGenRenderbuffers(1, &m_msDepth);
    }
    glBindRenderbuffer(GL_RENDERBUFFER, m_msColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, m_msDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, m_msFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_msColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_msDepth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        Log::warning("Renderer: a " + std::to_string(samples) + "-sample target could not be made; anti-aliasing is off");
        // Remembered, so the warning is logged once and later frames draw without anti-aliasing.
        m_msFailed = true;
        while (glGetError() != GL_NO_ERROR) {
        }
        return 0;
    }
    m_msWidth = w;
    m_msHeight = h;
    m_msSamples = samples;
    return m_msFbo;
}

void GlBackend::ensureResolveTarget(int w, int h) {
    if (!m_resolveFbo) {
        glGenFramebuffers(1, &m_resolveFbo);
        glGenRenderbuffers(1, &m_resolveColor);
        glGenRenderbuffers(1, &m_resolveDepth);
    }
    if (w == m_resolveWidth && h == m_resolveHeight) return;
    m_resolveWidth = w;
    m_resolveHeight = h;
    glBindRenderbuffer(GL_RENDERBUFFER, m_resolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, m_resolveDepth);
    // The depth format equals that of the multisampled target, because OpenGL copies depth between
    // framebuffers only when the formats match. Change both together.
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolveColor);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, m_resolveDepth);
}

TargetGpu& GlBackend::targetFor(const RenderTexture& tex) {
    // Reached both when a camera draws into the texture and when a material samples it, whichever
    // comes first. Sampled before any camera has drawn, it reads as transparent black.
    TargetGpu& t = m_targets[tex.handle()];
    if (t.fbo && t.width == tex.width() && t.height == tex.height()) return t;
    if (!t.fbo) {
        glGenFramebuffers(1, &t.fbo);
        glGenTextures(1, &t.color);
        glGenRenderbuffers(1, &t.depth);
    }
    t.width = tex.width();
    t.height = tex.height();
    // The call can come from the middle of a camera's drawing, through textureFor. Without
    // restoring this binding, the rest of that camera would land in the new target.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindTexture(GL_TEXTURE_2D, t.color);
    std::vector<uint8_t> black(size_t(t.width) * size_t(t.height) * 4, 0);  // transparent until drawn into
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, black.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, t.width, t.height);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        Log::error("Renderer: render texture '" + tex.name() + "' could not be drawn into");
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    return t;
}

void GlBackend::drawUi(const UiDrawList& list, const Matrix4x4& matrix, bool depthTest, FrameStats& stats) {
    // Plays back a list of commands over one shared vertex and index buffer. `matrix` takes the
    // vertices to clip space: the camera's view-projection for world interfaces, the pixel mapping
    // in render() for the overlay. The stencil must be 0 on entry, as mask depth is counted from
    // there.
    Program& p = internal(InternalProgram::Ui);
    if (!p.id) return;
    glUseProgram(p.id);
    uniformMatrix(p.loc("uMatrix"), matrix);
    glBindVertexArray(m_uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_uiVbo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.vertices.size() * sizeof(UiVertex)), list.vertices.data(),
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(list.indices.size() * sizeof(uint32_t)), list.indices.data(),
                 GL_STREAM_DRAW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_CULL_FACE);
    // The interface never writes depth, so its parts cover one another in command order, even in
    // the world where the scene can hide them.
    glDepthMask(GL_FALSE);
    if (depthTest) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
    } else {
        glDisable(GL_DEPTH_TEST);
    }
    glEnable(GL_STENCIL_TEST);
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, m_clampSampler);
    GLint viewport[4];
    // The viewport is the area this list may cover. It serves as the scissor for unclipped
    // commands and is put back at the end for whatever is drawn next.
    glGetIntegerv(GL_VIEWPORT, viewport);
    for (const UiCommand& c : list.commands) {
        if (c.indexCount == 0) continue;
        if (c.scissor) {
            glEnable(GL_SCISSOR_TEST);
            // The corner is rounded down and the size up: x 10.6 and width 20.2 become 10 and 21.
            // A negative size turns into 0, which draws nothing, as OpenGL rejects a negative one.
            glScissor(GLint(std::floor(c.scissorRect.x)), GLint(std::floor(c.scissorRect.y)),
                      GLsizei(std::max(0.0f, std::ceil(c.scissorRect.width))),
                      GLsizei(std::max(0.0f, std::ceil(c.scissorRect.height))));
        } else {
            glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
        }
        glStencilMask(0xFF);
        switch (c.kind) {
            case UiCommandKind::Draw:
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                // Content outside any mask has a reference of 0 and ignores the stencil. Otherwise
                // it shows only where the count equals its own depth of nesting.
                glStencilFunc(c.stencilRef ? GL_EQUAL : GL_ALWAYS, c.stencilRef, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
                break;
            case UiCommandKind::MaskPush:
                // Masks are drawn into the stencil alone, with colour writes off. Pushing with
                // reference 1 turns 1 into 2 under the shape, so draws with reference 2 appear
                // only inside both masks, and popping with reference 2 brings 2 back to 1.
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glStencilFunc(GL_EQUAL, c.stencilRef, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_INCR);
                break;
            case UiCommandKind::MaskPop:
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
                glStencilFunc(GL_EQUAL, c.stencilRef, 0xFF);
                // A pop undoes its push only if it covers the same pixels, so it needs the same
                // shape. Depth stays unchanged between the two, so the depth test gives the same
                // answer for both.
                glStencilOp(GL_KEEP, GL_KEEP, GL_DECR);
                break;
        }
        GLuint tex = c.atlasPage >= 0 ? atlasPage(c.atlasPage) : textureFor(c.texture);
        glBindTexture(GL_TEXTURE_2D, tex);
        glDrawElements(GL_TRIANGLES, GLsizei(c.indexCount), GL_UNSIGNED_INT,
                       (void*)(size_t(c.firstIndex) * sizeof(uint32_t)));
        ++stats.drawCalls;
        stats.triangles += int(c.indexCount / 3);
    }
    // A list can end on a mask command, which leaves colour writes off; later draws and clears
    // would then change no colour.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDisable(GL_STENCIL_TEST);
    glBindSampler(0, 0);
    glScissor(viewport[0], viewport[1], viewport[2], viewport[3]);
}

void GlBackend::drawDebug(const CameraFrame& cam, FrameStats& stats) {
    Program& p = internal(InternalProgram::Debug);
    if (!p.id) return;
    glUseProgram(p.id);
    uniformMatrix(p.loc("uMatrix"), cam.viewProjection);
    glBindVertexArray(m_debugVao);
    glBindBuffer(GL_ARRAY_BUFFER, m_debugVbo);
    // The screen passes switch blending off, so it is enabled again here, with the blend function
    // still set from earlier in drawCamera.
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    // Each call refills the same buffer, which must stay bound. That is possible because a draw
    // call uses the data as it was when the call was made.
    auto pass = [&](const std::vector<DebugVertex>& v, GLenum mode, bool depth) {
        if (v.empty()) return;
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(v.size() * sizeof(DebugVertex)), v.data(), GL_STREAM_DRAW);
        if (depth)
            glEnable(GL_DEPTH_TEST);
        else
            glDisable(GL_DEPTH_TEST);
        glDrawArrays(mode, 0, GLsizei(v.size()));
        ++stats.drawCalls;
    };
    // Solid shapes write depth, so debug lines behind them are hidden. The lines write none, and
    // those in linesOnTop ignore depth altogether.
    glDepthMask(GL_TRUE);
    pass(cam.debug.triangles, GL_TRIANGLES, true);
    glDepthMask(GL_FALSE);
    pass(cam.debug.lines, GL_LINES, true);
    pass(cam.debug.linesOnTop, GL_LINES, false);
}

// ---- passes over a camera's picture ----

Program* GlBackend::passProgram(const ScreenPass& pass) {
    // Passes with the same fragment text share one program, including a failed one, which is
    // logged once under the name of the pass that came first.
    Program& p = m_passPrograms[pass.fragment];
    if (!p.tried) {
        build(p, screenPassSource(pass.fragment), "screen pass " + pass.name);
        if (p.id) {
            // build() left the program in use, so the samplers can be set directly. The units
            // match runScreenPasses: 0 for the picture and 1 for the depth.
            if (GLint l = glGetUniformLocation(p.id, "uSource"); l >= 0) glUniform1i(l, 0);
            if (GLint l = glGetUniformLocation(p.id, "uDepth"); l >= 0) glUniform1i(l, 1);
            collectUniforms(p);
        }
    }
    return p.id ? &p : nullptr;
}

void GlBackend::ensurePassTargets(int w, int h) {
    if (!m_passFbo[0]) {
        glGenFramebuffers(2, m_passFbo);
        glGenTextures(2, m_passColor);
        glGenTextures(1, &m_passDepth);
    }
    // The textures match the camera's rectangle, not the screen, so cameras of different sizes
    // cause them to be allocated again.
    if (w == m_passWidth && h == m_passHeight) return;
    m_passWidth = w;
    m_passHeight = h;
    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, m_passColor[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glBindFramebuffer(GL_FRAMEBUFFER, m_passFbo[i]);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_passColor[i], 0);
    }
    glBindTexture(GL_TEXTURE_2D, m_passDepth);
    // These textures have no mipmaps and keep OpenGL's default filter, which wants them. They read
    // correctly only with a sampler such as m_clampSampler on the unit.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, w, h, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
}

void GlBackend::runScreenPasses(const CameraFrame& cam, FrameStats& stats) {
    struct Run {
        const ScreenPass* pass;
        Program* program;
    };
    // Passes that are turned off or failed to build are sorted out first. The number of draws has
    // to be known beforehand, since the last one goes to the camera's target and not to a spare
    // texture.
    std::vector<Run> runs;
    bool wantsDepth = false;
    for (const ScreenPass& pass : cam.screenPasses) {
        Program* p = pass.repeat > 0 ? passProgram(pass) : nullptr;
        if (!p) continue;  // logged when it failed to build; the picture stays as it was
        runs.push_back({&pass, p});
        // Depth is copied only if some pass reads it, which saves a copy of the whole rectangle.
        wantsDepth = wantsDepth || p->loc("uDepth") >= 0;
    }
    if (runs.empty()) return;
    GLint x = GLint(cam.pixelRect.x), y = GLint(cam.pixelRect.y);
    GLsizei w = GLsizei(cam.pixelRect.width), h = GLsizei(cam.pixelRect.height);
    GLuint target = m_cameraFbo;

    // The picture (and depth) of the viewport so far become the first pass's input; a multisampled
    // picture is resolved first, as it cannot be copied from.
    GLint previousFbo = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previousFbo);
    ensurePassTargets(w, h);
    GLint readX = x, readY = y;
    if (m_cameraMultisampled) {
        ensureResolveTarget(w, h);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, target);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, m_resolveFbo);
        // Blits obey the scissor too, and the camera's rectangle is not where the picture goes: it
        // lands at 0, 0 in the resolve target. That is also why the read position becomes 0, 0.
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(x, y, x + w, y + h, 0, 0, w, h, GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, m_resolveFbo);
        readX = readY = 0;
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, target);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, m_passColor[0]);
    // Copies from the framebuffer bound for reading into the corner of the first texture, so the
    // passes work from 0, 0 wherever the camera sits on the screen.
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, readX, readY, w, h);
    if (wantsDepth) {
        glBindTexture(GL_TEXTURE_2D, m_passDepth);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, readX, readY, w, h);
    }

    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glBindVertexArray(m_emptyVao);
    // Clamping keeps passes that sample beside the current pixel, such as a blur, from pulling in
    // colours from the opposite edge.
    glBindSampler(0, m_clampSampler);
    glBindSampler(1, m_clampSampler);
    int total = 0;
    for (const Run& r : runs) total += r.pass->repeat;
    // `src` is the texture read next and flips after each draw. With repeats of 2 and 1, draw 1
    // reads texture 0 and writes 1, draw 2 reads 1 and writes 0, and draw 3 reads 0 and writes the
    // camera's target.
    int done = 0, src = 0;
    for (const Run& r : runs) {
        Program& p = *r.program;
        glUseProgram(p.id);
        resetUniforms(p);
        if (GLint l = p.loc("uTexelSize"); l >= 0) glUniform4f(l, 1.0f / float(w), 1.0f / float(h), float(w), float(h));
        for (const auto& [name, v] : r.pass->params) setTyped(p, name, v);
        GLint unit = 2;
        for (const auto& [name, tex] : r.pass->textures) {
            auto t = p.types.find(name);
            // Stops short of the white unit, which unset samplers rely on. The shadow map's unit
            // may be taken, because drawCamera binds that one again for each camera.
            if (t == p.types.end() || t->second != GL_SAMPLER_2D || unit >= kWhiteUnit) continue;
            glUniform1i(p.loc(name.c_str()), unit);
            glActiveTexture(GLenum(GL_TEXTURE0 + unit));
            glBindTexture(GL_TEXTURE_2D, textureFor(tex));
            glBindSampler(GLuint(unit), m_repeatSampler);
            ++unit;
        }
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, m_passDepth);
        for (int i = 0; i < r.pass->repeat; ++i) {
            bool last = ++done == total;
            if (last) {
                glBindFramebuffer(GL_FRAMEBUFFER, target);
                glViewport(x, y, w, h);
                // The last draw goes back to the camera's rectangle and turns the scissor on
                // again, which the debug drawing afterwards still needs.
                glEnable(GL_SCISSOR_TEST);
                glScissor(x, y, w, h);
            } else {
                glBindFramebuffer(GL_FRAMEBUFFER, m_passFbo[1 - src]);
                glViewport(0, 0, w, h);
                glDisable(GL_SCISSOR_TEST);
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, m_passColor[src]);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats.drawCalls;
            ++stats.triangles;
            src = 1 - src;
        }
        // Units past 1 are freed after each pass; a sampler left on one would override the filter
        // of the next texture bound there.
        for (GLint u = 2; u < unit; ++u) glBindSampler(GLuint(u), 0);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindSampler(0, 0);
    glBindSampler(1, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previousFbo));
    glViewport(x, y, w, h);
}

void GlBackend::evict() {
    for (auto it = m_meshes.begin(); it != m_meshes.end();) {
        // A handle that no longer resolves belongs to a destroyed object. Living meshes, textures
        // and targets are kept however long they go undrawn.
        if (ObjectTable::resolve(it->first)) {
            ++it;
            continue;
        }
        // The poses go first, as they point at this entry and use its buffers; once it is erased,
        // their pointers would dangle.
        for (auto pit = m_poses.begin(); pit != m_poses.end();)  // poses drawn from this mesh's buffers
            if (pit->second.mesh == &it->second) {
                glDeleteVertexArrays(1, &pit->second.vao);
                glDeleteBuffers(1, &pit->second.position);
                glDeleteBuffers(1, &pit->second.normal);
                pit = m_poses.erase(pit);
            } else {
                ++pit;
            }
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(GLsizei(it->second.vbo.size()), it->second.vbo.data());
        glDeleteBuffers(1, &it->second.ebo);
        it = m_meshes.erase(it);
    }
    for (auto it = m_poses.begin(); it != m_poses.end();) {
        // A pose last used in frame 130 is 110 frames old in the sweep at frame 240 and stays. At
        // frame 360 it is 230 old and goes; if it is drawn again, vaoFor builds it anew.
        if (m_frame - it->second.lastUsed < kEvictEvery) {
            ++it;
            continue;
        }
        glDeleteVertexArrays(1, &it->second.vao);
        glDeleteBuffers(1, &it->second.position);
        glDeleteBuffers(1, &it->second.normal);
        it = m_poses.erase(it);
    }
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        if (ObjectTable::resolve(it->first)) {
            ++it;
            continue;
        }
        glDeleteTextures(1, &it->second.id);
        it = m_textures.erase(it);
    }
    for (auto it = m_targets.begin(); it != m_targets.end();) {
        if (ObjectTable::resolve(it->first)) {
            ++it;
            continue;
        }
        glDeleteFramebuffers(1, &it->second.fbo);
        glDeleteTextures(1, &it->second.color);
        glDeleteRenderbuffers(1, &it->second.depth);
        it = m_targets.erase(it);
    }
}

FrameStats GlBackend::render(const FrameData& frame) {
    FrameStats stats;
    if (m_context && !m_context->makeCurrent()) {
        Log::error("Renderer: could not make the GL context current");
        return stats;
    }
    ++m_frame;
    // A minimised window can report a size of 0; at least one pixel keeps the framebuffers valid
    // and the divisions below defined.
    int w = std::max(1, frame.width), h = std::max(1, frame.height);
    ensureTarget(w, h);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    // The write masks are opened before the clear because glClear obeys them and the last frame
    // may have left any of them closed.
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(0, 0, 0, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    GLuint screenFbo = m_offscreen ? m_fbo : 0;
    GLuint ms = ensureMultisample(w, h, frame.antiAliasing);
    bool msCleared = false;
    for (const CameraFrame& cam : frame.cameras) {
        // A camera with a render texture skips the multisampled target. Cameras run in list order,
        // so a material sees this picture fresh only if its own camera comes later.
        if (cam.target) {
            TargetGpu& t = targetFor(*cam.target);
            m_cameraFbo = t.fbo;
            m_cameraMultisampled = false;
            drawCamera(cam, stats);
            glBindTexture(GL_TEXTURE_2D, t.color);  // materials sample it mipmapped
            glGenerateMipmap(GL_TEXTURE_2D);
            continue;
        }
        m_cameraFbo = ms ? ms : screenFbo;
        m_cameraMultisampled = ms != 0;
        // Cleared once, just before the first camera that draws to the screen, so later cameras
        // add to the picture. If none does, the flag stays false and the empty target is not
        // copied over the screen.
        if (ms && !msCleared) {
            msCleared = true;
            glBindFramebuffer(GL_FRAMEBUFFER, ms);
            glDisable(GL_SCISSOR_TEST);
            glViewport(0, 0, w, h);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glDepthMask(GL_TRUE);
            glStencilMask(0xFF);
            glClearColor(0, 0, 0, 1);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        }
        drawCamera(cam, stats);
    }
    stats.cameras = int(frame.cameras.size());
    if (msCleared) {  // the cameras' picture resolved onto the screen's
        glDisable(GL_SCISSOR_TEST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, ms);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, screenFbo);
        // Only colour is resolved, since the overlay is drawn without a depth test. The size is
        // the same on both sides, as a multisampled blit requires.
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screenFbo);

    glViewport(0, 0, w, h);
    glScissor(0, 0, w, h);
    glEnable(GL_SCISSOR_TEST);
    // Screen pixels from the bottom-left onto clip space.
    Matrix4x4 screen;
    // Pixel x maps to 2x / w - 1: in a width of 800, pixel 0 gives -1, 400 gives 0 and 800 gives
    // 1. Height works the same way, and z is flattened to 0.
    screen.at(0, 0) = 2.0f / float(w);
    screen.at(0, 3) = -1.0f;
    screen.at(1, 1) = 2.0f / float(h);
    screen.at(1, 3) = -1.0f;
    screen.at(2, 2) = 0.0f;
    // The overlay's masks count up from 0, so values left by world interfaces drawn straight to
    // this framebuffer must go first.
    glClear(GL_STENCIL_BUFFER_BIT);
    if (!frame.overlay.empty()) drawUi(frame.overlay, screen, false, stats);
    if (!frame.debugLabels.empty()) drawUi(frame.debugLabels, screen, false, stats);
    glDisable(GL_SCISSOR_TEST);
    glBindVertexArray(0);

    // Runs after all drawing, when no MeshGpu pointer or texture name from the caches is still in
    // use by this frame.
    if (m_frame % kEvictEvery == 0) evict();
    if (GLenum err = glGetError(); err != GL_NO_ERROR && !m_errorLogged) {
        // Only the first error is logged, or a lasting one would fill the log at every frame.
        m_errorLogged = true;
        Log::warning("Renderer: OpenGL reported error 0x" + [&] {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%04X", err);
            return std::string(buf);
        }());
    }
    glFlush();
    m_drawn = true;
    return stats;
}

bool GlBackend::readPixels(RgbaImage& out) {
    // Gives the picture at the size of the last render(), bottom row first as OpenGL returns it.
    // False means nothing has been drawn yet or the context could not be made current.
    if (!m_drawn) return false;
    if (m_context && !m_context->makeCurrent()) return false;
    if (m_offscreen) {
        glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
    } else {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // A window's picture is in the back buffer until it is swapped, after which the contents
        // are undefined; read it before the swap.
        glReadBuffer(GL_BACK);
    }
    out.resize(m_width, m_height);
    glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, out.pixels.data());
    for (size_t i = 3; i < out.pixels.size(); i += 4) out.pixels[i] = 255;  // pictures are opaque
    return true;
}

}  // namespace

// Returns null with the reason in `whyNot` when no context can be had or init() refuses it. The
// context is only borrowed, so the backend never destroys it.
std::unique_ptr<RenderBackend> makeHeadlessBackend(std::string& whyNot) {
    GlContext* ctx = GlContext::headless(whyNot);
    if (!ctx) return nullptr;
    auto b = std::make_unique<GlBackend>(ctx, true);
    if (!b->init(whyNot)) return nullptr;
    return b;
}

// Uses the context that is current on the calling thread, so the window's has to be made current
// first. The function loader comes before init(), which already calls OpenGL.
std::unique_ptr<RenderBackend> makeCurrentContextBackend(std::string& whyNot) {
    if (!loadEpoxy(whyNot)) return nullptr;
    auto b = std::make_unique<GlBackend>(nullptr, false);
    if (!b->init(whyNot)) return nullptr;
    checkLeaksBeforeMesaStops();
    return b;
}

}  // namespace host::gl
