/*
 * Routes loading and access through one shared SslApi function table, so loadSsl must succeed
 * before libssl is called.
 */
#include "host/net/SslLibrary.h"

namespace host {

bool SslApi::bind(SharedLibrary& lib, SslApi& api, std::string&) { return true HOST_SSL_FUNCTIONS(HOST_FUNCTION_BIND); }

const SslApi* loadSsl(std::string& whyNot) { return functionTable<SslApi>().get(whyNot); }

const SslApi& libssl() { return functionTable<SslApi>().api(); }

}  // namespace host
