#include "host/net/CurlLibrary.h"

#include "host/core/SharedLibrary.h"

namespace host {

namespace {

const FunctionTable<CurlApi>& table() {
    static const FunctionTable<CurlApi> t(kCurlSoname, [](SharedLibrary& lib, CurlApi& api, std::string& whyNot) {
        bool ok = true;
#define HOST_CURL_BIND(name) ok = ok && lib.bind("curl_" #name, api.name);
        HOST_CURL_FUNCTIONS(HOST_CURL_BIND)
#undef HOST_CURL_BIND
        if (!ok) return false;
        if (CURLcode code = api.global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK) {
            whyNot = lib.soname() + " could not start (" + api.easy_strerror(code) + ")";
            return false;
        }
        return true;
    });
    return t;
}

}  // namespace

const CurlApi* loadCurl(std::string& whyNot) { return table().get(whyNot); }

const CurlApi& curl() { return table().api(); }

}  // namespace host
