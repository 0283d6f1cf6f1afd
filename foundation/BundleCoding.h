// The byte table that scrambles script archives. It is obfuscation only, not a security
// boundary: the archives' integrity rests on HTTPS and the world list's checksums.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

class BundleCoding {
public:
    static const std::array<uint8_t, 256>& l_array();
    static void Descrypt(std::vector<uint8_t>& data);  // in place; applying it twice restores the bytes
};
