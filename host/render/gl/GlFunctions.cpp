#include "host/render/gl/GlFunctions.h"

#include <epoxy/gl.h>

namespace host::gl {

bool bindEntryPoints(const std::function<void*(const char*)>& resolve) {
    bool all = true;
#define ASHGROVE_BIND_(fn)                                                  \
    if (void* p = resolve(#fn))                                             \
        epoxy_##fn = reinterpret_cast<decltype(epoxy_##fn)>(p);             \
    else                                                                    \
        all = false;
    ASHGROVE_GL_ENTRY_POINTS(ASHGROVE_BIND_)
#undef ASHGROVE_BIND_
    return all;
}

}  // namespace host::gl
