#include "host/net/SslLibrary.h"

#include "host/core/SharedLibrary.h"

namespace host {

namespace {

const FunctionTable<SslApi>& table() {
    static const FunctionTable<SslApi> t(kSslSoname, [](SharedLibrary& lib, SslApi& api, std::string&) {
        bool ok = true;
#define HOST_BIND(name) ok = ok && lib.bind(#name, api.name);
        HOST_SSL_FUNCTIONS(HOST_BIND)
#undef HOST_BIND
        return ok;
    });
    return t;
}

}  // namespace

const SslApi* loadSsl(std::string& whyNot) { return table().get(whyNot); }

const SslApi& libssl() { return table().api(); }

}  // namespace host
