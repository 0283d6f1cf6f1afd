/*
 * Opens a shared library on first need and looks up its functions by name, leaving the reason for
 * a failure in m_error.
 */
#include "host/core/SharedLibrary.h"

#include <dlfcn.h>

namespace host {

bool SharedLibrary::load() {
    // A failed open is not tried again, since call_once has already run.
    std::call_once(m_once, [this] {
        m_handle = dlopen(m_soname.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!m_handle) {
            const char* why = dlerror();
            m_error = m_soname + " could not be loaded (" + (why ? why : "no reason given") + ")";
        }
    });
    return m_handle != nullptr;
}

void* SharedLibrary::symbol(const char* name) {
    if (!load()) return nullptr;
    void* address = dlsym(m_handle, name);
    if (!address) m_error = m_soname + " has no " + name + " (too old a version?)";
    return address;
}

}  // namespace host
