#include "host/render/gl/GlContext.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/render/gl/GlFunctions.h"

namespace host::gl {

namespace {

// ---- EGL, surfaceless ----

class EglContext : public GlContext {
public:
    ~EglContext() override {
        if (m_display == EGL_NO_DISPLAY) return;
        eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (m_context != EGL_NO_CONTEXT) eglDestroyContext(m_display, m_context);
        // The display stays initialised for the process: terminating it unloads Mesa's driver,
        // which leaks on the way out, and the next context would load it all again.
    }
    Kind kind() const override { return Kind::Egl; }
    bool makeCurrent() override {
        if (eglGetCurrentContext() == m_context) return true;
        return eglMakeCurrent(m_display, EGL_NO_SURFACE, EGL_NO_SURFACE, m_context) == EGL_TRUE;
    }

    static std::unique_ptr<GlContext> create(std::string& why) {
        // libepoxy ends the process when it can't open libEGL, so look for it first.
        void* lib = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
        if (!lib) {
            why = "libEGL is not installed";
            return nullptr;
        }
        dlclose(lib);
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) {
            why = "EGL has no surfaceless platform";
            return nullptr;
        }
        auto c = std::make_unique<EglContext>();
        c->m_display = display();
        if (c->m_display == EGL_NO_DISPLAY) {
            why = "EGL could not open the surfaceless display";
            return nullptr;
        }
        if (!eglBindAPI(EGL_OPENGL_API)) {
            why = "EGL offers no desktop OpenGL";
            return nullptr;
        }
        const EGLint configAttribs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                        EGL_NONE};
        EGLConfig config = nullptr;
        EGLint configs = 0;
        if (!eglChooseConfig(c->m_display, configAttribs, &config, 1, &configs) || configs < 1)
            config = nullptr;  // the context needs none: we draw into framebuffer objects
        const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION,
                                         3,
                                         EGL_CONTEXT_MINOR_VERSION,
                                         3,
                                         EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                         EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                         EGL_NONE};
        c->m_context = eglCreateContext(c->m_display, config ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT,
                                        contextAttribs);
        if (c->m_context == EGL_NO_CONTEXT) {
            why = "EGL could not make an OpenGL 3.3 core context";
            return nullptr;
        }
        if (!c->makeCurrent()) {
            why = "EGL could not make the context current";
            return nullptr;
        }
        return c;
    }

private:
    static EGLDisplay display() {
        static EGLDisplay d = [] {
            EGLDisplay dpy = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (dpy == EGL_NO_DISPLAY || !eglInitialize(dpy, &major, &minor)) return EGL_NO_DISPLAY;
            return dpy;
        }();
        return d;
    }

    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLContext m_context = EGL_NO_CONTEXT;
};

// ---- OSMesa, loaded at run time so a machine without it still starts ----

// From GL/osmesa.h; the library is opened by name so its GL symbols stay out of the global scope.
constexpr int kOsmesaRgba = 0x1908;
constexpr int kOsmesaFormat = 0x22;
constexpr int kOsmesaDepthBits = 0x30;
constexpr int kOsmesaStencilBits = 0x31;
constexpr int kOsmesaProfile = 0x33;
constexpr int kOsmesaCoreProfile = 0x34;
constexpr int kOsmesaContextMajor = 0x36;
constexpr int kOsmesaContextMinor = 0x37;
using OsmesaCreate = void* (*)(const int*, void*);
using OsmesaMakeCurrent = unsigned char (*)(void*, void*, unsigned int, int, int);
using OsmesaDestroy = void (*)(void*);
using OsmesaGetProc = void* (*)(const char*);
using OsmesaGetCurrent = void* (*)();

class OsMesaContext : public GlContext {
public:
    ~OsMesaContext() override {
        if (m_context && m_destroy) {
            m_makeCurrent(nullptr, nullptr, 0, 0, 0);  // releases the framebuffer it made for us
            m_destroy(m_context);
        }
        // The library stays loaded: the GL entry points bound from it must not dangle.
    }
    Kind kind() const override { return Kind::OsMesa; }
    bool makeCurrent() override {
        // Each call would make OSMesa a new framebuffer record; only switch when needed.
        if (m_getCurrent && m_getCurrent() == m_context) return true;
        return m_makeCurrent(m_context, m_buffer.data(), GL_UNSIGNED_BYTE, kSide, kSide) != 0;
    }

    static std::unique_ptr<GlContext> create(std::string& why) {
        void* lib = dlopen("libOSMesa.so.8", RTLD_NOW | RTLD_LOCAL);
        if (!lib) {
            why = "OSMesa is not installed";
            return nullptr;
        }
        auto c = std::make_unique<OsMesaContext>();
        auto create = reinterpret_cast<OsmesaCreate>(dlsym(lib, "OSMesaCreateContextAttribs"));
        c->m_makeCurrent = reinterpret_cast<OsmesaMakeCurrent>(dlsym(lib, "OSMesaMakeCurrent"));
        c->m_destroy = reinterpret_cast<OsmesaDestroy>(dlsym(lib, "OSMesaDestroyContext"));
        c->m_getCurrent = reinterpret_cast<OsmesaGetCurrent>(dlsym(lib, "OSMesaGetCurrentContext"));
        auto getProc = reinterpret_cast<OsmesaGetProc>(dlsym(lib, "OSMesaGetProcAddress"));
        if (!create || !c->m_makeCurrent || !c->m_destroy || !getProc) {
            why = "OSMesa lacks its context functions";
            return nullptr;
        }
        const int attribs[] = {kOsmesaFormat,       kOsmesaRgba, kOsmesaDepthBits,    24, kOsmesaStencilBits,
                               8,                   kOsmesaProfile, kOsmesaCoreProfile, kOsmesaContextMajor,
                               3,                   kOsmesaContextMinor, 3,             0};
        c->m_context = create(attribs, nullptr);
        if (!c->m_context) {
            why = "OSMesa could not make an OpenGL 3.3 core context";
            return nullptr;
        }
        c->m_buffer.assign(size_t(kSide) * kSide * 4, 0);
        if (!c->makeCurrent()) {
            why = "OSMesa could not make the context current";
            return nullptr;
        }
        // libepoxy only finds contexts made through GLX or EGL; hand it OSMesa's entry points.
        if (!bindEntryPoints([getProc](const char* name) { return reinterpret_cast<void*>(getProc(name)); })) {
            why = "OSMesa lacks GL entry points the renderer uses";
            return nullptr;
        }
        return c;
    }

private:
    static constexpr int kSide = 16;  // the context's own buffer; drawing goes to framebuffer objects
    void* m_context = nullptr;
    OsmesaMakeCurrent m_makeCurrent = nullptr;
    OsmesaDestroy m_destroy = nullptr;
    OsmesaGetCurrent m_getCurrent = nullptr;
    std::vector<unsigned char> m_buffer;
};

}  // namespace

GlContext* GlContext::headless(std::string& whyNot) {
    const char* choice = std::getenv("ASHGROVE_GL");
    std::string pick = choice ? choice : "";
    if (pick == "none") {
        whyNot = "ASHGROVE_GL=none";
        return nullptr;
    }
    if (!loadEpoxy(whyNot)) return nullptr;
    static GlContext* made = nullptr;  // deliberately kept to the end of the process
    if (made) return made->makeCurrent() ? made : nullptr;
    std::string eglWhy = "skipped", osWhy;
    if (pick != "osmesa") {
        // Without a GPU Mesa's surfaceless platform falls back to llvmpipe; choose it outright so
        // headless pictures are the same on every machine.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        if (auto c = EglContext::create(eglWhy)) {
            checkLeaksBeforeMesaStops();
            return made = c.release();
        }
    }
    if (auto c = OsMesaContext::create(osWhy)) {
        checkLeaksBeforeMesaStops();
        return made = c.release();
    }
    whyNot = "EGL: " + eglWhy + "; OSMesa: " + osWhy;
    return nullptr;
}

}  // namespace host::gl
