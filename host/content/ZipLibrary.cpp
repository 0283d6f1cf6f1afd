#include "host/content/ZipLibrary.h"

#include "host/core/SharedLibrary.h"

namespace host {

namespace {

const FunctionTable<ZipApi>& table() {
    static const FunctionTable<ZipApi> t(kZipSoname, [](SharedLibrary& lib, ZipApi& api, std::string&) {
        bool ok = true;
#define HOST_BIND(name) ok = ok && lib.bind(#name, api.name);
        HOST_ZIP_FUNCTIONS(HOST_BIND)
#undef HOST_BIND
        return ok;
    });
    return t;
}

}  // namespace

const ZipApi* loadZip(std::string& whyNot) { return table().get(whyNot); }

const ZipApi& libzip() { return table().api(); }

}  // namespace host
