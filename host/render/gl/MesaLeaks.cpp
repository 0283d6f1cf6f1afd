// Mesa and the leak checker of sanitised builds.
//
// Mesa keeps memory it never frees: OSMesa a few hundred bytes from its first context, llvmpipe's
// driver the objects its worker threads still hold when the process ends. The tests name those in a
// suppression file of their own (tests/lsan-gl-driver.supp), so only the driver's are left alone.
//
// At exit Mesa's own handlers stop its worker threads; a leak check running at the same time can
// crash stopping threads that are going away. So the check runs first: registered after the
// context is made, it runs before the handlers Mesa registered while making it.
#include <cstdlib>

#include "host/render/gl/GlContext.h"

extern "C" __attribute__((weak)) void __lsan_do_leak_check();  // present only in sanitised builds

namespace host::gl {

void checkLeaksBeforeMesaStops() {
    static bool registered = false;
    if (registered || !__lsan_do_leak_check) return;
    registered = true;
    std::atexit([] { __lsan_do_leak_check(); });
}

}  // namespace host::gl
