#pragma once

#include <curl/curl.h>

#include <string>

namespace host {

// The libcurl functions the downloads call, bound the first time a download starts: a program
// that never downloads never loads curl nor the many libraries it pulls in.
#define HOST_CURL_FUNCTIONS(X)                                                                              \
    X(easy_cleanup) X(easy_getinfo) X(easy_init) X(easy_perform) X(easy_setopt) X(easy_strerror)           \
    X(global_init) X(multi_add_handle) X(multi_info_read) X(multi_init) X(multi_perform) X(multi_poll)     \
    X(multi_remove_handle)

struct CurlApi {
#define HOST_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
    HOST_CURL_FUNCTIONS(HOST_CURL_MEMBER)
#undef HOST_CURL_MEMBER
};

inline constexpr const char* kCurlSoname = "libcurl.so.4";

// Loads libcurl and initialises it on the first call (safe from any thread: the main thread's
// downloads and a blocking fetch on another may race to it). Null when it cannot be loaded or
// lacks a function: `whyNot` then names the library and says why.
const CurlApi* loadCurl(std::string& whyNot);
// The functions, once loadCurl has succeeded (a transfer exists).
const CurlApi& curl();

}  // namespace host
