// The scripts' byte buffer: fields written and read little-endian at one shared position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace SVM {

class ScriptBinaryStream {
public:
    ScriptBinaryStream() = default;
    ~ScriptBinaryStream();  // its bytes leave the script memory's count
    ScriptBinaryStream(const ScriptBinaryStream&) = delete;
    ScriptBinaryStream& operator=(const ScriptBinaryStream&) = delete;

    static constexpr int32_t MAX_SIZE = 1 << 20;  // [Units: bytes] a script can't grow a stream past 1 MiB
    static constexpr int32_t STR_BUFFER = 8192;   // ReadStr keeps at most STR_BUFFER - 1 characters

    uint8_t ReadByte();     // 0 with a warning past the end; the position stays
    int32_t ReadInt();      // as ReadByte
    float ReadFloat();      // as ReadByte
    std::string ReadStr();  // up to the 0 byte; past the end: what was read, with a warning

    bool WriteByte(uint8_t v);  // false (and a warning) when the stream would pass MAX_SIZE
    bool WriteInt(int32_t v);
    bool WriteFloat(float v);
    bool WriteU16(uint16_t v);
    bool WriteU32(uint32_t v);
    bool WriteStr(const std::string& s);  // ASCII bytes ("?" for anything else) and a 0 byte

    int32_t getSize() const { return static_cast<int32_t>(m_bytes.size()); }
    int32_t getPosition() const { return static_cast<int32_t>(m_pos); }
    bool seek(int32_t v);  // refuses v < 0 and v > MAX_SIZE with a warning
    const std::vector<uint8_t>& getMemoryStream() const { return m_bytes; }

private:
    bool write(const uint8_t* bytes, size_t n, const char* what);
    bool canRead(size_t n, const char* what) const;

    std::vector<uint8_t> m_bytes;
    size_t m_pos = 0;  // may lie past the end after a seek
};

}  // namespace SVM
