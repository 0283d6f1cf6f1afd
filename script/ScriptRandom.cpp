#include "script/ScriptRandom.h"

#include <cstdint>

namespace SVM {

namespace {
// Stand-in until the host's global generator is there: a small xorshift, seeded fixed.
uint64_t g_state = 0x9E3779B97F4A7C15ull;
}  // namespace

int randomRange(int a, int b) {
    if (b <= a) return a;
    g_state ^= g_state << 13;
    g_state ^= g_state >> 7;
    g_state ^= g_state << 17;
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    return static_cast<int>(a + static_cast<int64_t>(g_state % span));
}

}  // namespace SVM
