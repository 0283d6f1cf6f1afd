/*
 * Computes MD5 digests as hex text and packs or unpacks zlib data in memory. The digest functions
 * call cryptoLoaded before they make an Md5, feed it, and take hex() once; a failure on the way
 * ends in an empty string. The zlib functions use no OpenSSL and answer none on failure.
 */
#include "host/content/Digest.h"

#include <zlib.h>

#include <cstdio>
#include <memory>

#include "host/content/CryptoLibrary.h"
#include "host/core/Log.h"

namespace host {

namespace {

// The initialisers already call libcrypto(), so OpenSSL must be loaded before one is made. ctx
// must stay declared before ok, whose initialiser uses it. Once ok is false, add does nothing and
// hex gives "".
struct Md5 {
    EVP_MD_CTX* ctx = libcrypto().EVP_MD_CTX_new();
    bool ok = ctx && libcrypto().EVP_DigestInit_ex(ctx, libcrypto().EVP_md5(), nullptr) == 1;
    ~Md5() { libcrypto().EVP_MD_CTX_free(ctx); }
    void add(const void* p, size_t n) { ok = ok && libcrypto().EVP_DigestUpdate(ctx, p, n) == 1; }
    std::string hex() {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        if (!ok || libcrypto().EVP_DigestFinal_ex(ctx, out, &len) != 1) return "";
        static const char* digits = "0123456789abcdef";
        std::string s;
        for (unsigned i = 0; i < len; ++i) {
            // High half first: byte 0x3c gives "3c", and MD5's 16 bytes give 32 digits.
            s.push_back(digits[out[i] >> 4]);
            s.push_back(digits[out[i] & 15]);
        }
        return s;
    }
};

// False, with one error naming the library, when OpenSSL cannot be loaded.
bool cryptoLoaded() {
    std::string whyNot;
    if (loadCrypto(whyNot)) return true;
    Log::error("Digest: no MD5 without OpenSSL: " + whyNot);
    return false;
}

}  // namespace

std::string md5OfFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return "";
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
    if (!f || !cryptoLoaded()) return "";
    Md5 md5;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) md5.add(buf, n);
    // fread gives 0 both at the end and on an error; without this test a partly read file would
    // get a digest.
    if (std::ferror(f.get())) return "";
    return md5.hex();
}

std::string md5OfBytes(const void* data, size_t size) {
    if (!cryptoLoaded()) return "";
    Md5 md5;
    md5.add(data, size);
    return md5.hex();
}

std::optional<std::vector<uint8_t>> zlibCompress(const std::vector<uint8_t>& bytes) {
    // Room for the worst case; compress2 then sets len to the size used, and the vector is cut to
    // it.
    uLongf len = compressBound(static_cast<uLong>(bytes.size()));
    std::vector<uint8_t> out(len);
    if (compress2(out.data(), &len, bytes.data(), static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) !=
        Z_OK)
        return std::nullopt;
    out.resize(len);
    return out;
}

std::optional<std::vector<uint8_t>> zlibUncompress(const std::vector<uint8_t>& bytes, size_t maxBytes) {
    // Zeroed because inflateInit reads the allocator fields; null ones select zlib's own.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::nullopt;
    std::vector<uint8_t> out;
    zs.next_in = const_cast<Bytef*>(bytes.data());
    zs.avail_in = static_cast<uInt>(bytes.size());
    unsigned char buf[16384];
    int rc = Z_OK;
    while (rc == Z_OK) {
        zs.next_out = buf;
        zs.avail_out = sizeof buf;
        rc = inflate(&zs, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END) break;
        size_t got = sizeof buf - zs.avail_out;
        // Tested before the append, so out never holds more than maxBytes however far a small
        // input expands.
        if (out.size() + got > maxBytes) {
            rc = Z_MEM_ERROR;
            break;
        }
        out.insert(out.end(), buf, buf + got);
        if (rc == Z_OK && got == 0 && zs.avail_in == 0) rc = Z_DATA_ERROR;  // truncated stream
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return std::nullopt;
    return out;
}

}  // namespace host
