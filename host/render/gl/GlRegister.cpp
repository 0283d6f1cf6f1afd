// Offers the GL back end to the host when this part is linked in.
#include "host/render/RenderBackend.h"
#include "host/render/gl/GlBackend.h"

namespace {

const bool g_registered = [] {
    host::RenderBackends::registerProvider({"OpenGL 3.3", host::gl::makeHeadlessBackend,
                                            host::gl::makeCurrentContextBackend});
    return true;
}();

}  // namespace
