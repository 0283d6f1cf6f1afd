#pragma once

#include <openssl/ssl.h>

#include <string>

#include "host/core/SharedLibrary.h"

namespace host {

// The OpenSSL TLS functions the local content host serves with, bound when it starts.
#define HOST_SSL_FUNCTIONS(X) \
    X(SSL_CTX_ctrl) X(SSL_CTX_free) X(SSL_CTX_new) X(SSL_CTX_use_PrivateKey) X(SSL_CTX_use_certificate)        \
    X(SSL_accept) X(SSL_free) X(SSL_get_error) X(SSL_new) X(SSL_read) X(SSL_set_fd) X(SSL_shutdown)            \
    X(SSL_write) X(TLS_server_method)

struct SslApi {
    static constexpr const char* kSoname = "libssl.so.3";
    static bool bind(SharedLibrary& lib, SslApi& api, std::string& whyNot);
    HOST_SSL_FUNCTIONS(HOST_FUNCTION_MEMBER)
};

// Loads libssl.so.3 on the first call (safe from any thread). Null when it cannot be loaded or
// lacks a function: `whyNot` then names the library and says why.
const SslApi* loadSsl(std::string& whyNot);
// The functions, once loadSsl has succeeded (the content host is running).
const SslApi& libssl();

}  // namespace host
