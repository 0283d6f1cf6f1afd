/*
 * XORs a buffer in place with a repeating 256-byte table, which the first call generates and later
 * calls share.
 */
#include "foundation/BundleCoding.h"

#include <cstddef>

const std::array<uint8_t, 256>& BundleCoding::l_array() {
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        uint32_t x = 0x2545F491u;  // fixed seed: archives from every build match
        for (auto& b : t) {
            x ^= x << 13;
            x ^= x >> 17;
            x ^= x << 5;
            b = static_cast<uint8_t>(x >> 11);
        }
        return t;
    }();
    return table;
}

void BundleCoding::Descrypt(std::vector<uint8_t>& data) {
    const auto& t = l_array();
    // The table repeats every 256 bytes, so byte 300 uses entry 44.
    for (size_t i = 0; i < data.size(); ++i) data[i] ^= t[i & 255];
}
