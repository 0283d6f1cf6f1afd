#include "host/platform/SdlLibrary.h"

#include "host/core/SharedLibrary.h"

namespace host {

namespace {

const FunctionTable<SdlApi>& table() {
    static const FunctionTable<SdlApi> t(kSdlSoname, [](SharedLibrary& lib, SdlApi& api, std::string&) {
        bool ok = true;
#define HOST_SDL_BIND(name) ok = ok && lib.bind("SDL_" #name, api.name);
        HOST_SDL_FUNCTIONS(HOST_SDL_BIND)
#undef HOST_SDL_BIND
        return ok;
    });
    return t;
}

}  // namespace

const SdlApi* loadSdl(std::string& whyNot) { return table().get(whyNot); }

const SdlApi& sdl() { return table().api(); }

}  // namespace host
