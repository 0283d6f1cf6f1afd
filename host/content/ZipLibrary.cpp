/*
 * Both accessors share one functionTable<ZipApi>(): loadZip loads it or reports why not, and
 * libzip then serves it.
 */
#include "host/content/ZipLibrary.h"

namespace host {

bool ZipApi::bind(SharedLibrary& lib, ZipApi& api, std::string&) { return true HOST_ZIP_FUNCTIONS(HOST_FUNCTION_BIND); }

const ZipApi* loadZip(std::string& whyNot) { return functionTable<ZipApi>().get(whyNot); }

const ZipApi& libzip() { return functionTable<ZipApi>().api(); }

}  // namespace host
