#pragma once

// The table's members take the functions' own names, which curl's type-checking macros would take over.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>

#include <string>

#include "host/core/SharedLibrary.h"

namespace host {

// The libcurl functions the downloads call, bound the first time a download starts: a program
// that never downloads never loads curl nor the many libraries it pulls in.
#define HOST_CURL_FUNCTIONS(X) \
    X(curl_easy_cleanup) X(curl_easy_getinfo) X(curl_easy_init) X(curl_easy_perform) X(curl_easy_setopt)       \
    X(curl_easy_strerror) X(curl_global_init) X(curl_multi_add_handle) X(curl_multi_info_read)                 \
    X(curl_multi_init) X(curl_multi_perform) X(curl_multi_poll) X(curl_multi_remove_handle)

struct CurlApi {
    static constexpr const char* kSoname = "libcurl.so.4";
    static bool bind(SharedLibrary& lib, CurlApi& api, std::string& whyNot);
    HOST_CURL_FUNCTIONS(HOST_FUNCTION_MEMBER)
};

// Loads libcurl and initialises it on the first call (safe from any thread: the main thread's
// downloads and a blocking fetch on another may race to it). Null when it cannot be loaded or
// lacks a function: `whyNot` then names the library and says why.
const CurlApi* loadCurl(std::string& whyNot);
// The functions, once loadCurl has succeeded (a transfer exists).
const CurlApi& curl();

}  // namespace host
