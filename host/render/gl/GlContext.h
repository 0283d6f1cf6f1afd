// An offscreen OpenGL 3.3 core context of our own: EGL on Mesa's surfaceless platform (no GPU and
// no display needed), else OSMesa. The context has no default framebuffer worth drawing into;
// the back end draws into its own framebuffer object.
#pragma once

#include <memory>
#include <string>

namespace host::gl {

class GlContext {
public:
    enum class Kind { Egl, OsMesa };

    // The process's headless context, made on first use: EGL, else OSMesa; "ASHGROVE_GL=osmesa" in
    // the environment skips EGL, "none" answers none. It is never destroyed (Mesa leaks what a
    // context leaves behind, and making one is slow), so back ends share it one after another.
    // Null, with what went wrong in whyNot, when neither gives a context.
    static GlContext* headless(std::string& whyNot);
    virtual ~GlContext() = default;
    virtual Kind kind() const = 0;
    virtual bool makeCurrent() = 0;
};

// In sanitised builds: the leak check at exit runs before Mesa stops its threads (MesaLeaks.cpp).
void checkLeaksBeforeMesaStops();

}  // namespace host::gl
