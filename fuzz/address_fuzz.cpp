// Fuzz target: any text as a content address or a name under a folder: the address parser, the
// percent decoder, the confinement of names and the content manager's local names.
#include "foundation/BundlesManager.h"
#include "fuzz/FuzzInput.h"
#include "host/core/Paths.h"
#include "host/net/Uri.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    const std::string& root = fuzz::scratchFolder();
    std::string text(reinterpret_cast<const char*>(data), size);
    host::Uri u = host::Uri::parse(text);
    u.port();
    u.lastComponent();
    host::percentDecode(text);
    host::percentDecode(u.absolutePath());
    if (auto p = host::Paths::resolveUnder(root, text); p && p->rfind(root + "/", 0) != 0 && *p != root)
        __builtin_trap();  // a name that climbs out
    BundlesManager::fixPlatformPath(text);
    std::string local = BundlesManager::sanitizeBundleName(text);
    BundlesManager::getIndependentPath(local);
    BundlesManager::isClassFileName(text);
    return 0;
}
