/*
 * Looks up libepoxy's symbols at run time and can then repoint its GL entries at another
 * resolver's functions, so loadEpoxy must succeed before bindEntryPoints runs.
 */
#include "host/render/gl/GlFunctions.h"

#include <type_traits>

namespace host::gl {

// The lists expand into one && chain, so the first missing symbol ends the binding with false.
bool EpoxyApi::bind(SharedLibrary& lib, EpoxyApi& api, std::string&) {
#define ASHGROVE_EPOXY_BIND_(fn) &&lib.bind("epoxy_" #fn, api.fn##_)
    return true ASHGROVE_GL_ENTRY_POINTS(ASHGROVE_EPOXY_BIND_) ASHGROVE_EGL_ENTRY_POINTS(ASHGROVE_EPOXY_BIND_)
        && lib.bind("epoxy_has_egl_extension", api.has_egl_extension_);
#undef ASHGROVE_EPOXY_BIND_
}

bool loadEpoxy(std::string& whyNot) { return functionTable<EpoxyApi>().get(whyNot) != nullptr; }

bool bindEntryPoints(const std::function<void*(const char*)>& resolve) {
    // A name that doesn't resolve keeps its old pointer and the rest are still bound, so false can
    // mean a partly switched table.
    bool all = true;
#define ASHGROVE_BIND_(fn)                                                                \
    if (void* p = resolve(#fn))                                                           \
        epoxy_##fn = reinterpret_cast<std::remove_pointer_t<decltype(epoxy().fn##_)>>(p); \
    else                                                                                  \
        all = false;
    ASHGROVE_GL_ENTRY_POINTS(ASHGROVE_BIND_)
#undef ASHGROVE_BIND_
    return all;
}

}  // namespace host::gl
