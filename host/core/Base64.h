// Base64 text of byte buffers (standard alphabet, "=" padding), for binary data kept in scene files.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace host {

std::string base64Encode(std::span<const uint8_t> bytes);
bool base64Decode(std::string_view text, std::vector<uint8_t>& out);   // false on a character outside the alphabet

}  // namespace host
