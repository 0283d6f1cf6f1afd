// Binary records: little-endian integers, 32-bit floats, strings with a 7-bit-encoded
// length prefix and UTF-8 bytes, vectors (x, y, z) and rotations (x, y, z, w).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/math/Math.h"

namespace host {

// Appends records to a growing byte buffer.
class BinaryWriter {
public:
    void writeInt8(int8_t v) { writeUInt8(static_cast<uint8_t>(v)); }
    void writeUInt8(uint8_t v) { m_bytes.push_back(v); }
    void writeInt16(int16_t v) { writeUInt16(static_cast<uint16_t>(v)); }
    void writeUInt16(uint16_t v);
    void writeInt32(int32_t v) { writeUInt32(static_cast<uint32_t>(v)); }
    void writeUInt32(uint32_t v);
    void writeInt64(int64_t v) { writeUInt64(static_cast<uint64_t>(v)); }
    void writeUInt64(uint64_t v);
    void writeFloat(float v);  // IEEE 754 single, bit pattern kept (NaN too)
    void writeBool(bool v) { writeUInt8(v ? 1 : 0); }
    void write7BitLength(uint32_t v);         // 7 bits a byte, low bits first, high bit = more
    void writeString(std::string_view utf8);  // byte length, then the bytes
    void writeVector2(Vector2 v);
    void writeVector3(Vector3 v);
    void writeQuaternion(const Quaternion& q);        // x, y, z, w
    void writeBytes(std::span<const uint8_t> bytes);  // raw, no length

    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }
    size_t size() const { return m_bytes.size(); }

private:
    std::vector<uint8_t> m_bytes;
};

// Reads records from a byte span it does not own. Every read checks the bounds: a read
// that does not fit answers 0 / false / "" / zero, consumes nothing and sets the sticky
// fail flag; later reads then fail too.
class BinaryReader {
public:
    explicit BinaryReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    int8_t readInt8() { return static_cast<int8_t>(readUInt8()); }
    uint8_t readUInt8();
    int16_t readInt16() { return static_cast<int16_t>(readUInt16()); }
    uint16_t readUInt16();
    int32_t readInt32() { return static_cast<int32_t>(readUInt32()); }
    uint32_t readUInt32();
    int64_t readInt64() { return static_cast<int64_t>(readUInt64()); }
    uint64_t readUInt64();
    float readFloat();                            // bit pattern as written (may be NaN or inf)
    bool readBool() { return readUInt8() != 0; }  // any non-zero byte is true
    uint32_t read7BitLength();                    // fails past 5 bytes or above INT32_MAX
    std::string readString();                     // fails when the length passes the end
    Vector2 readVector2();
    Vector3 readVector3();
    Quaternion readQuaternion();                              // normalised; degenerate gives identity
    bool readBytes(size_t count, std::vector<uint8_t>& out);  // false (and failed) when short

    // Before allocating count items of at least bytesPerItem each: true when they can fit in
    // what is left; otherwise false and the fail flag is set. A negative count fails.
    bool checkCount(int64_t count, size_t bytesPerItem);

    bool failed() const { return m_failed; }
    bool ok() const { return !m_failed; }
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_bytes.size() - m_pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

private:
    bool require(size_t n);                    // false and failed when n bytes are not there
    bool take(size_t n, const uint8_t*& out);  // false and failed when n bytes are not there

    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
    bool m_failed = false;
};

}  // namespace host
