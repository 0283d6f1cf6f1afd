/*
 * Keeps a growable byte buffer with a single position that reads, writes and seek all move, so a
 * script must seek back before it reads what it wrote. Writes end in write(), which checks the
 * size limit and grows the buffer; fixed-size reads ask canRead() first. Growth is counted with
 * ScriptMemory and handed back on destruction. A refused access logs a warning and leaves the
 * position alone.
 */
#include "script/ScriptBinaryStream.h"

#include "script/ScriptMemory.h"

#include <cstring>

#include "host/core/Log.h"

namespace SVM {

namespace {

// Writes the low byte first whatever the host's byte order: 0x01020304 with n = 4 becomes 04 03 02
// 01.
void putLE(uint8_t* out, uint32_t v, int n) {
    for (int i = 0; i < n; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Appends one '?' per character that is not 7-bit ASCII. Characters beyond the basic
// plane count as two, as a UTF-16 string would hold them.
void appendAscii(const std::string& s, std::vector<uint8_t>& out) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        // The lead byte gives the length of the UTF-8 sequence: C3 A9 has length 2, so both bytes
        // are skipped for one '?'.
        size_t len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
        bool whole = i + len <= s.size();
        for (size_t k = 1; whole && k < len; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) whole = false;
        // A stray or cut-off sequence costs one byte and one '?', and scanning resumes at the next
        // byte.
        if (!whole) len = 1;
        out.push_back('?');
        if (whole && len == 4) out.push_back('?');
        i += len;
    }
}

}  // namespace

ScriptBinaryStream::~ScriptBinaryStream() {
    // Gives back capacity, not size, because capacity is what write() counted.
    ScriptMemory::give(m_bytes.capacity());
}

bool ScriptBinaryStream::write(const uint8_t* bytes, size_t n, const char* what) {
    // Checked before anything changes, so a field is written whole or not at all. Ending exactly
    // at MAX_SIZE is allowed.
    if (m_pos + n > static_cast<size_t>(MAX_SIZE)) {
        host::Log::warning(std::string("ScriptBinaryStream::") + what + ": stream would pass " +
                           std::to_string(MAX_SIZE) + " bytes, nothing written");
        return false;
    }
    // Overwriting inside the stream keeps its size. After a seek past the end the gap is filled
    // with zeros: with size 4 and position 10, one byte makes the size 11 and bytes 4 to 9 zero.
    if (m_pos + n > m_bytes.size()) {
        const size_t before = m_bytes.capacity();
        m_bytes.resize(m_pos + n, 0);
        ScriptMemory::take(m_bytes.capacity() - before);
    }
    std::memcpy(m_bytes.data() + m_pos, bytes, n);
    m_pos += n;
    return true;
}

bool ScriptBinaryStream::canRead(size_t n, const char* what) const {
    if (m_pos + n <= m_bytes.size()) return true;
    host::Log::warning(std::string("ScriptBinaryStream::") + what +
                       ": read past the end of the stream (position " + std::to_string(m_pos) + ", size " +
                       std::to_string(m_bytes.size()) + ")");
    return false;
}

uint8_t ScriptBinaryStream::ReadByte() {
    if (!canRead(1, "ReadByte")) return 0;
    return m_bytes[m_pos++];
}

int32_t ScriptBinaryStream::ReadInt() {
    if (!canRead(4, "ReadInt")) return 0;
    uint32_t v = 0;
    // Each byte is widened to unsigned before the shift, so a high top byte doesn't run into a
    // sign bit.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_bytes[m_pos + i]) << (8 * i);
    m_pos += 4;
    return static_cast<int32_t>(v);
}

float ScriptBinaryStream::ReadFloat() {
    if (!canRead(4, "ReadFloat")) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(m_bytes[m_pos + i]) << (8 * i);
    m_pos += 4;
    float f;
    // Copies the bit pattern; a cast would convert the number instead.
    std::memcpy(&f, &v, 4);
    return f;
}

std::string ScriptBinaryStream::ReadStr() {
    std::string out;
    while (true) {
        if (m_pos >= m_bytes.size()) {
            host::Log::warning(
                "ScriptBinaryStream::ReadStr: text without its 0 byte at the end of the stream");
            return out;
        }
        // Bytes beyond the length limit are still consumed, so the next read starts after the
        // terminator.
        uint8_t b = m_bytes[m_pos++];
        if (b == 0) return out;
        // The terminator takes the last of the STR_BUFFER places, so longer texts are cut.
        if (out.size() < static_cast<size_t>(STR_BUFFER - 1))
            out.push_back(b > 127 ? '?' : static_cast<char>(b));
    }
}

bool ScriptBinaryStream::WriteByte(uint8_t v) {
    return write(&v, 1, "WriteByte");
}

bool ScriptBinaryStream::WriteInt(int32_t v) {
    uint8_t b[4];
    putLE(b, static_cast<uint32_t>(v), 4);
    return write(b, 4, "WriteInt");
}

bool ScriptBinaryStream::WriteFloat(float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    uint8_t b[4];
    putLE(b, u, 4);
    return write(b, 4, "WriteFloat");
}

bool ScriptBinaryStream::WriteU16(uint16_t v) {
    uint8_t b[2];
    putLE(b, v, 2);
    return write(b, 2, "WriteU16");
}

bool ScriptBinaryStream::WriteU32(uint32_t v) {
    uint8_t b[4];
    putLE(b, v, 4);
    return write(b, 4, "WriteU32");
}

bool ScriptBinaryStream::WriteStr(const std::string& s) {
    std::vector<uint8_t> bytes;
    bytes.reserve(s.size() + 1);
    appendAscii(s, bytes);
    // Text and terminator go out in one write, so a refused text leaves no partial bytes behind.
    bytes.push_back(0);
    return write(bytes.data(), bytes.size(), "WriteStr");
}

bool ScriptBinaryStream::seek(int32_t v) {
    if (v < 0 || v > MAX_SIZE) {
        host::Log::warning("ScriptBinaryStream::seek: position " + std::to_string(v) + " refused");
        return false;
    }
    m_pos = static_cast<size_t>(v);
    return true;
}

}  // namespace SVM
