/*
 * Fills a table of libcurl functions from the shared library and starts curl's global state in the
 * same step, so a table that bound is already initialised.
 */
#include "host/net/CurlLibrary.h"

namespace host {

bool CurlApi::bind(SharedLibrary& lib, CurlApi& api, std::string& whyNot) {
    if (!(true HOST_CURL_FUNCTIONS(HOST_FUNCTION_BIND))) return false;
    if (CURLcode code = api.curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
        whyNot = lib.soname() + " could not start (" + api.curl_easy_strerror(code) + ")";
        return false;
    }
    return true;
}

const CurlApi* loadCurl(std::string& whyNot) { return functionTable<CurlApi>().get(whyNot); }

const CurlApi& curl() { return functionTable<CurlApi>().api(); }

}  // namespace host
