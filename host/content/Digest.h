// MD5 digests (OpenSSL EVP) and zlib compression.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

std::string md5OfFile(const std::filesystem::path& path);  // 32 lower-case hex digits; "" when unreadable
std::string md5OfBytes(const void* data, size_t size);
inline std::string md5OfBytes(const std::vector<uint8_t>& b) {
    return md5OfBytes(b.data(), b.size());
}

std::optional<std::vector<uint8_t>> zlibCompress(const std::vector<uint8_t>& bytes);  // zlib format
std::optional<std::vector<uint8_t>> zlibUncompress(const std::vector<uint8_t>& bytes, size_t maxBytes);

}  // namespace host
