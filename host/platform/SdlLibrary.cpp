/*
 * Expands the header's function list into one chained bind expression and hands out the table it
 * fills.
 */
#include "host/platform/SdlLibrary.h"

namespace host {

bool SdlApi::bind(SharedLibrary& lib, SdlApi& api, std::string&) { return true HOST_SDL_FUNCTIONS(HOST_FUNCTION_BIND); }

const SdlApi* loadSdl(std::string& whyNot) { return functionTable<SdlApi>().get(whyNot); }

const SdlApi& sdl() { return functionTable<SdlApi>().api(); }

}  // namespace host
