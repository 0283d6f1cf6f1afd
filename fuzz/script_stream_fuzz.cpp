// Fuzz target: the script byte stream, driven by the input as a list of operations.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/core/Log.h"
#include "script/ScriptBinaryStream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        host::Log::setEchoToStderr(false);
        return true;
    }();
    (void)quiet;
    // One stream serves all operations, so reads and seeks meet what earlier writes left behind.
    SVM::ScriptBinaryStream s;
    size_t i = 0;
    // Gives zeros once the input is used up, so an operation cut short still gets its operands.
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    // Little-endian: bytes 01 02 00 00 give 513. The value is put together unsigned, so a high top
    // byte does not shift into a sign bit.
    auto nextInt = [&]() -> int32_t {
        uint32_t v = 0;
        for (int k = 0; k < 4; ++k) v |= static_cast<uint32_t>(next()) << (8 * k);
        return static_cast<int32_t>(v);
    };
    // Each pass takes at least the operation byte, so the loop ends after at most size passes.
    while (i < size) {
        switch (next() % 10) {
            case 0:
                s.WriteByte(next());
                break;
            case 1:
                s.WriteInt(nextInt());
                break;
            case 2: {
                float f;
                int32_t v = nextInt();
                // The bits are copied, not converted, so NaN, infinities and denormals can turn up
                // too.
                std::memcpy(&f, &v, 4);
                s.WriteFloat(f);
                break;
            }
            case 3: {
                size_t n = next();
                // The length is capped by what is left: a length byte of 200 with 5 bytes
                // remaining gives a 5-byte string.
                std::string t(reinterpret_cast<const char*>(data + i), std::min(n, size - i));
                i += t.size();
                s.WriteStr(t);
                break;
            }
            case 4:
                // The remainder can be up to 15 above MAX_SIZE, so positions beyond the limit are
                // tried as well.
                s.seek(nextInt() % (SVM::ScriptBinaryStream::MAX_SIZE + 16));
                break;
            case 5:
                s.ReadByte();
                break;
            case 6:
                s.ReadInt();
                break;
            case 7:
                s.ReadFloat();
                break;
            case 8:
                s.ReadStr();
                break;
            default:
                s.seek(0);
                break;
        }
    }
    return 0;
}
