/*
 * Builds and parses little-endian records by shifting single bytes, so the layout does not depend
 * on the machine's byte order. Composite writes are made of the scalar ones. Reads come down to
 * require and take, which check the bounds, advance the position and keep the sticky fail flag, so
 * a caller can run a series of reads and test failed() once at the end.
 */
#include "host/core/BinaryRecord.h"

#include <bit>
#include <cstring>

namespace host {

namespace {
template <typename T>
void appendLittleEndian(std::vector<uint8_t>& out, T v) {
    // Lowest byte first: the 16-bit value 0x1234 is stored as 34 12.
    for (size_t i = 0; i < sizeof(T); ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
}  // namespace

void BinaryWriter::writeUInt16(uint16_t v) {
    appendLittleEndian(m_bytes, v);
}
void BinaryWriter::writeUInt32(uint32_t v) {
    appendLittleEndian(m_bytes, v);
}
void BinaryWriter::writeUInt64(uint64_t v) {
    appendLittleEndian(m_bytes, v);
}

void BinaryWriter::writeFloat(float v) {
    writeUInt32(std::bit_cast<uint32_t>(v));
}

// 300 (0x12C) is written as AC 02: the low seven bits 0x2C with the high bit set, then 300 >> 7 =
// 2. Zero still takes one byte.
void BinaryWriter::write7BitLength(uint32_t v) {
    while (v >= 0x80) {
        m_bytes.push_back(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    m_bytes.push_back(static_cast<uint8_t>(v));
}

void BinaryWriter::writeString(std::string_view utf8) {
    // The prefix counts bytes, not characters. The reader refuses lengths above 0x7FFFFFFF, so a
    // longer string cannot be read back.
    write7BitLength(static_cast<uint32_t>(utf8.size()));
    m_bytes.insert(m_bytes.end(), utf8.begin(), utf8.end());
}

void BinaryWriter::writeVector2(Vector2 v) {
    writeFloat(v.x);
    writeFloat(v.y);
}

void BinaryWriter::writeVector3(Vector3 v) {
    writeFloat(v.x);
    writeFloat(v.y);
    writeFloat(v.z);
}

void BinaryWriter::writeQuaternion(const Quaternion& q) {
    writeFloat(q.x);
    writeFloat(q.y);
    writeFloat(q.z);
    writeFloat(q.w);
}

void BinaryWriter::writeBytes(std::span<const uint8_t> bytes) {
    m_bytes.insert(m_bytes.end(), bytes.begin(), bytes.end());
}

bool BinaryReader::require(size_t n) {
    // Comparing with remaining() avoids a sum such as m_pos + n, which could overflow for a huge
    // n. As m_pos never passes the end, remaining() cannot wrap either.
    if (m_failed || n > remaining()) m_failed = true;
    return !m_failed;
}

// On success `out` points into the borrowed span, so it is valid only as long as the caller's
// buffer; on failure it is left unset.
bool BinaryReader::take(size_t n, const uint8_t*& out) {
    if (!require(n)) return false;
    out = m_bytes.data() + m_pos;
    m_pos += n;
    return true;
}

namespace {
template <typename T>
T littleEndian(const uint8_t* p) {
    T v = 0;
    // The inner cast widens the byte before the shift; as a plain int, shifting by 32 or more for
    // a 64-bit value would be undefined.
    for (size_t i = 0; i < sizeof(T); ++i) v |= static_cast<T>(static_cast<T>(p[i]) << (8 * i));
    return v;
}
}  // namespace

uint8_t BinaryReader::readUInt8() {
    const uint8_t* p;
    return take(1, p) ? p[0] : 0;
}

uint16_t BinaryReader::readUInt16() {
    const uint8_t* p;
    return take(2, p) ? littleEndian<uint16_t>(p) : 0;
}

uint32_t BinaryReader::readUInt32() {
    const uint8_t* p;
    return take(4, p) ? littleEndian<uint32_t>(p) : 0;
}

uint64_t BinaryReader::readUInt64() {
    const uint8_t* p;
    return take(8, p) ? littleEndian<uint64_t>(p) : 0;
}

float BinaryReader::readFloat() {
    if (!require(4)) return 0.0f;
    return std::bit_cast<float>(readUInt32());
}

// Reverses write7BitLength: AC 02 gives 0x2C + (2 << 7) = 300.
uint32_t BinaryReader::read7BitLength() {
    size_t start = m_pos;
    uint32_t v = 0;
    for (int i = 0; i < 5; ++i) {
        uint8_t b = readUInt8();
        if (m_failed) break;
        v |= static_cast<uint32_t>(b & 0x7F) << (7 * i);
        if ((b & 0x80) == 0) {
            if (v > 0x7FFFFFFFu) break;  // a length never exceeds INT32_MAX
            return v;
        }
    }
    // Reached when the data ends early, the fifth byte still asks for more, or the length is too
    // large. Bytes already taken one by one are given back here.
    m_pos = start;
    m_failed = true;
    return 0;
}

std::string BinaryReader::readString() {
    size_t start = m_pos;
    uint32_t n = read7BitLength();
    const uint8_t* p;
    if (m_failed || !take(n, p)) {
        // The prefix may have been consumed before the text proved too short, so the position
        // returns to the start of the prefix.
        m_pos = start;
        return {};
    }
    return std::string(reinterpret_cast<const char*>(p), n);
}

Vector2 BinaryReader::readVector2() {
    // Checks both components at once; otherwise a buffer holding only x would be partly consumed.
    if (!require(8)) return {};
    float x = readFloat();
    float y = readFloat();
    return {x, y};
}

Vector3 BinaryReader::readVector3() {
    if (!require(12)) return {};
    float x = readFloat();
    float y = readFloat();
    float z = readFloat();
    return {x, y, z};
}

Quaternion BinaryReader::readQuaternion() {
    if (!require(16)) return Quaternion::identity();
    float x = readFloat();
    float y = readFloat();
    float z = readFloat();
    float w = readFloat();
    return Quaternion{x, y, z, w}.normalized();
}

bool BinaryReader::readBytes(size_t count, std::vector<uint8_t>& out) {
    const uint8_t* p;
    // `out` keeps its old contents when the bytes are not there.
    if (!take(count, p)) return false;
    out.assign(p, p + count);
    return true;
}

// With 10 bytes left and 4 per item, 10 / 4 = 2, so a count of 3 fails. A bytesPerItem of 0 skips
// the size test, and the position never moves.
bool BinaryReader::checkCount(int64_t count, size_t bytesPerItem) {
    if (m_failed || count < 0) {
        m_failed = true;
        return false;
    }
    // count * bytesPerItem <= remaining, without the product overflowing
    if (bytesPerItem != 0 && static_cast<uint64_t>(count) > remaining() / bytesPerItem) {
        m_failed = true;
        return false;
    }
    return true;
}

}  // namespace host
