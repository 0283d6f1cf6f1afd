#include "host/content/CryptoLibrary.h"

#include "host/core/SharedLibrary.h"

namespace host {

namespace {

const FunctionTable<CryptoApi>& table() {
    static const FunctionTable<CryptoApi> t(kCryptoSoname, [](SharedLibrary& lib, CryptoApi& api, std::string&) {
        bool ok = true;
#define HOST_BIND(name) ok = ok && lib.bind(#name, api.name);
        HOST_CRYPTO_FUNCTIONS(HOST_BIND)
#undef HOST_BIND
        return ok;
    });
    return t;
}

}  // namespace

const CryptoApi* loadCrypto(std::string& whyNot) { return table().get(whyNot); }

const CryptoApi& libcrypto() { return table().api(); }

}  // namespace host
