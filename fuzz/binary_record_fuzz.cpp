// Fuzz target: the binary record reader driven by the input as a list of reads over the rest
// of the input; every read must stay inside the buffer and settle the fail flag.
#include "fuzz/FuzzInput.h"
#include "host/core/BinaryRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::quietOnce();
    fuzz::Input in(data, size);
    std::vector<uint8_t> ops = in.bytes(in.byte());
    std::vector<uint8_t> body = in.bytes(size);
    host::BinaryReader r(body);
    std::vector<uint8_t> out;
    for (uint8_t op : ops) {
        switch (op % 12) {
            case 0:
                r.readUInt8();
                break;
            case 1:
                r.readInt16();
                break;
            case 2:
                r.readInt32();
                break;
            case 3:
                r.readInt64();
                break;
            case 4:
                r.readFloat();
                break;
            case 5:
                r.readBool();
                break;
            case 6:
                r.read7BitLength();
                break;
            case 7:
                r.readString();
                break;
            case 8:
                r.readVector3();
                break;
            case 9:
                r.readQuaternion();
                break;
            case 10:
                r.readBytes(op / 12, out);
                break;
            default:
                r.checkCount(static_cast<int8_t>(op), 1 + op % 7);
                break;
        }
        if (r.position() > body.size()) __builtin_trap();
    }
    return 0;
}
