#pragma once

#include <zip.h>

#include <string>

#include "host/core/SharedLibrary.h"

namespace host {

// The libzip functions the archives call, bound the first time an archive is opened or built.
#define HOST_ZIP_FUNCTIONS(X) \
    X(zip_close) X(zip_discard) X(zip_error_fini) X(zip_error_init) X(zip_error_init_with_code)                \
    X(zip_error_strerror) X(zip_fclose) X(zip_file_add) X(zip_file_set_dostime)                                \
    X(zip_file_set_external_attributes) X(zip_fopen) X(zip_fread) X(zip_get_name) X(zip_get_num_entries)       \
    X(zip_open) X(zip_open_from_source) X(zip_source_buffer) X(zip_source_buffer_create) X(zip_source_close)   \
    X(zip_source_free) X(zip_source_keep) X(zip_source_open) X(zip_source_read) X(zip_source_seek)             \
    X(zip_source_tell) X(zip_stat) X(zip_stat_init)

struct ZipApi {
    static constexpr const char* kSoname = "libzip.so.4";
    static bool bind(SharedLibrary& lib, ZipApi& api, std::string& whyNot);
    HOST_ZIP_FUNCTIONS(HOST_FUNCTION_MEMBER)
};

// Loads libzip.so.4 on the first call (safe from any thread). Null when it cannot be loaded or
// lacks a function: `whyNot` then names the library and says why.
const ZipApi* loadZip(std::string& whyNot);
// The functions, once loadZip has succeeded (an archive is open or being built).
const ZipApi& libzip();

}  // namespace host
