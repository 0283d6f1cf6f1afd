#pragma once

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <string>

#include "host/core/SharedLibrary.h"

namespace host {

// The OpenSSL crypto functions the host calls (digests, the content host's certificate), bound
// the first time one is needed: most runs never load OpenSSL.
#define HOST_CRYPTO_FUNCTIONS(X) \
    X(BIO_ctrl) X(BIO_free) X(BIO_new) X(BIO_s_mem) X(BN_bin2bn) X(BN_free) X(BN_to_ASN1_INTEGER)              \
    X(ERR_clear_error) X(EVP_DigestFinal_ex) X(EVP_DigestInit_ex) X(EVP_DigestUpdate) X(EVP_MD_CTX_free)       \
    X(EVP_MD_CTX_new) X(EVP_PKEY_Q_keygen) X(EVP_PKEY_free) X(EVP_md5) X(EVP_sha256)                           \
    X(PEM_write_bio_PrivateKey) X(PEM_write_bio_X509) X(RAND_bytes) X(X509V3_EXT_conf_nid) X(X509V3_set_ctx)   \
    X(X509_EXTENSION_free) X(X509_NAME_add_entry_by_txt) X(X509_add_ext) X(X509_free)                          \
    X(X509_get_serialNumber) X(X509_get_subject_name) X(X509_getm_notAfter) X(X509_getm_notBefore)             \
    X(X509_gmtime_adj) X(X509_new) X(X509_set_issuer_name) X(X509_set_pubkey) X(X509_set_version)              \
    X(X509_sign)

struct CryptoApi {
    static constexpr const char* kSoname = "libcrypto.so.3";
    static bool bind(SharedLibrary& lib, CryptoApi& api, std::string& whyNot);
    HOST_CRYPTO_FUNCTIONS(HOST_FUNCTION_MEMBER)
};

// Loads libcrypto.so.3 on the first call (safe from any thread). Null when it cannot be loaded or
// lacks a function: `whyNot` then names the library and says why.
const CryptoApi* loadCrypto(std::string& whyNot);
// The functions, once loadCrypto has succeeded (a digest or a certificate is being made).
const CryptoApi& libcrypto();

}  // namespace host
