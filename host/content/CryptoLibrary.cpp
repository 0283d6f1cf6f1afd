/*
 * Expands one list of function names into bind's return expression; loadCrypto and libcrypto share
 * one functionTable<CryptoApi>.
 */
#include "host/content/CryptoLibrary.h"

namespace host {

bool CryptoApi::bind(SharedLibrary& lib, CryptoApi& api, std::string&) { return true HOST_CRYPTO_FUNCTIONS(HOST_FUNCTION_BIND); }

const CryptoApi* loadCrypto(std::string& whyNot) { return functionTable<CryptoApi>().get(whyNot); }

const CryptoApi& libcrypto() { return functionTable<CryptoApi>().api(); }

}  // namespace host
