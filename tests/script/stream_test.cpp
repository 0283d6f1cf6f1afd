/*
 * Checks the byte stream that scripts write to and read from: field layouts, the one cursor that
 * reads and writes share, and what happens to reads, seeks and writes out of range. A test writes
 * some fields, then compares the raw bytes or seeks back and reads them. The seek matters because
 * a write leaves the cursor after its last byte.
 */
#include <gtest/gtest.h>

#include <vector>

#include "host/core/Log.h"
#include "script/ScriptBinaryStream.h"

using SVM::ScriptBinaryStream;

namespace {
std::vector<uint8_t> bytes(const ScriptBinaryStream& s) {
    return s.getMemoryStream();
}
}  // namespace

TEST(ScriptBinaryStream, FieldLayouts) {
    struct Case {
        const char* name;
        void (*write)(ScriptBinaryStream&);
        std::vector<uint8_t> expected;
    };
    // Numbers go low byte first, so 0xA1B2C3D4 becomes D4 C3 B2 A1. In the last case the two UTF-8
    // bytes C3 A9 are one character and give one '?', not two.
    const Case cases[] = {
        {"int 1", [](ScriptBinaryStream& s) { s.WriteInt(1); }, {0x01, 0x00, 0x00, 0x00}},
        {"int -2", [](ScriptBinaryStream& s) { s.WriteInt(-2); }, {0xFE, 0xFF, 0xFF, 0xFF}},
        {"float 1", [](ScriptBinaryStream& s) { s.WriteFloat(1.0f); }, {0x00, 0x00, 0x80, 0x3F}},
        {"str abc", [](ScriptBinaryStream& s) { s.WriteStr("abc"); }, {0x61, 0x62, 0x63, 0x00}},
        {"byte 200", [](ScriptBinaryStream& s) { s.WriteByte(200); }, {0xC8}},
        {"u16", [](ScriptBinaryStream& s) { s.WriteU16(0x1234); }, {0x34, 0x12}},
        {"u32", [](ScriptBinaryStream& s) { s.WriteU32(0xA1B2C3D4u); }, {0xD4, 0xC3, 0xB2, 0xA1}},
        {"non-ASCII", [](ScriptBinaryStream& s) { s.WriteStr("a\xC3\xA9z"); }, {'a', '?', 'z', 0}},
    };
    for (const Case& c : cases) {
        ScriptBinaryStream s;
        c.write(s);
        EXPECT_EQ(bytes(s), c.expected) << c.name;
        EXPECT_EQ(s.getPosition(), static_cast<int>(c.expected.size())) << c.name;
    }
}

TEST(ScriptBinaryStream, WriteThenReadBack) {
    ScriptBinaryStream s;
    s.WriteByte(53);
    s.WriteStr("Hello world");
    s.WriteByte(78);
    s.WriteInt(-123456);
    s.WriteFloat(2.5f);
    // No type marks are stored, so the reads below must follow the order of the writes.
    ASSERT_TRUE(s.seek(0));
    EXPECT_EQ(s.ReadByte(), 53);
    EXPECT_EQ(s.ReadStr(), "Hello world");
    EXPECT_EQ(s.ReadByte(), 78);
    EXPECT_EQ(s.ReadInt(), -123456);
    EXPECT_EQ(s.ReadFloat(), 2.5f);

    ScriptBinaryStream t;
    t.WriteByte(121);
    t.WriteByte(124);
    EXPECT_EQ(t.getSize(), 2);
    t.seek(1);
    EXPECT_EQ(t.getPosition(), 1);
    t.WriteByte(7);  // overwrites in place
    EXPECT_EQ(bytes(t), (std::vector<uint8_t>{121, 7}));
}

TEST(ScriptBinaryStream, ReadsPastTheEndGiveZeroWithAWarning) {
    host::LogCapture log;
    ScriptBinaryStream s;
    for (int i = 0; i < 5; ++i) s.WriteByte(static_cast<uint8_t>(i + 1));
    EXPECT_EQ(s.getSize(), 5);
    EXPECT_EQ(s.getPosition(), 5);
    EXPECT_EQ(s.ReadByte(), 0);
    EXPECT_EQ(s.ReadInt(), 0);
    EXPECT_EQ(s.ReadFloat(), 0.0f);
    EXPECT_EQ(s.getPosition(), 5);
    EXPECT_EQ(log.count(host::LogLevel::Warning), 3u);
    // Two of the five bytes are left, too few for an int. The failed read leaves the cursor at 3,
    // so ReadByte still gets the fourth byte, 4.
    s.seek(3);
    EXPECT_EQ(s.ReadInt(), 0) << "a field that runs past the end is not read in part";
    EXPECT_EQ(s.ReadByte(), 4);

    ScriptBinaryStream text;
    text.WriteByte('h');
    text.WriteByte('i');
    text.seek(0);
    EXPECT_EQ(text.ReadStr(), "hi") << "a text without its 0 byte gives what was read";
    EXPECT_TRUE(log.containsPart(host::LogLevel::Warning, "ReadStr"));
}

TEST(ScriptBinaryStream, SeekRulesAndTheSizeCap) {
    host::LogCapture log;
    ScriptBinaryStream s;
    EXPECT_FALSE(s.seek(-1));
    EXPECT_EQ(s.getPosition(), 0);
    EXPECT_FALSE(s.seek(2000000000)) << "a seek far past the cap is refused";
    EXPECT_TRUE(s.seek(3));
    s.WriteByte(9);
    EXPECT_EQ(bytes(s), (std::vector<uint8_t>{0, 0, 0, 9})) << "the gap reads as 0 bytes";
    EXPECT_TRUE(s.seek(ScriptBinaryStream::MAX_SIZE - 2));
    // Four bytes from MAX_SIZE - 2 would end at MAX_SIZE + 2. The cursor stays put, so the single
    // byte written next fits and ends at MAX_SIZE - 1.
    EXPECT_FALSE(s.WriteInt(1)) << "a write that would pass 1 MiB is refused";
    EXPECT_EQ(s.getSize(), 4);
    EXPECT_TRUE(s.WriteByte(1));
    EXPECT_EQ(s.getSize(), ScriptBinaryStream::MAX_SIZE - 1);
}

TEST(ScriptBinaryStream, TextsInTheSharedBuffer) {
    ScriptBinaryStream s;
    std::string longText(10000, 'x');
    s.WriteStr(longText);
    s.WriteByte(42);
    s.WriteByte(200);
    s.WriteByte(0);
    // The explicit length keeps the inner 0, which ends a text on reading, so this one write comes
    // back as two texts.
    std::string withZero("ab\0cd", 5);
    s.WriteStr(withZero);
    s.seek(0);
    // The result is cut to 8191 characters, yet the cursor passes all 10000 and their 0 byte.
    EXPECT_EQ(s.ReadStr(), std::string(8191, 'x'));
    EXPECT_EQ(s.ReadByte(), 42) << "the next read starts after the 0 byte";
    EXPECT_EQ(s.ReadStr(), "?") << "a byte above 127 reads as ?";
    EXPECT_EQ(s.ReadStr(), "ab");
    EXPECT_EQ(s.ReadStr(), "cd");
}
