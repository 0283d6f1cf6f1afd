/*
 * Pins the binary format from both ends. The writer is compared with literal bytes, then the
 * reader takes back what the writer produced, and last it gets input that is cut short or
 * malformed. Values carry no type marks, so reads must come in the order of the writes. A failed
 * read returns a default value, leaves the position alone and sets a flag that makes later reads
 * fail too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/core/BinaryRecord.h"

using namespace host;

TEST(BinaryWriterLayout, ByteExactLittleEndian) {
    BinaryWriter w;
    w.writeInt32(1);
    w.writeInt16(-2);
    w.writeInt64(0x0102030405060708LL);
    w.writeFloat(1.0f);
    w.writeBool(true);
    w.writeInt8(-1);
    w.writeUInt32(0xDEADBEEFu);
    w.writeString("ab");
    w.writeVector3({1.0f, -2.0f, 0.5f});
    w.writeQuaternion(Quaternion::identity());
    const std::vector<uint8_t> expected = {
        0x01, 0x00, 0x00, 0x00,                                                  // int32 1
        0xFE, 0xFF,                                                              // int16 -2
        0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01,                          // int64
        0x00, 0x00, 0x80, 0x3F,                                                  // 1.0f
        0x01,                                                                    // true
        0xFF,                                                                    // int8 -1
        0xEF, 0xBE, 0xAD, 0xDE,                                                  // uint32
        0x02, 'a',  'b',                                                         // length-prefixed string
        0x00, 0x00, 0x80, 0x3F, 0x00, 0x00, 0x00, 0xC0, 0x00, 0x00, 0x00, 0x3F,  // (1, -2, 0.5)
        0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3F,
    };
    EXPECT_EQ(w.bytes(), expected);
}

TEST(BinaryWriterLayout, SevenBitLengthPrefix) {
    struct Case {
        uint32_t length;
        std::vector<uint8_t> prefix;
    };
    // Seven bits go into each byte, lowest first, with the top bit set while more follow. For 300
    // the low bits are 0x2C, stored as 0xAC, and 300 >> 7 = 2 is the second byte.
    const Case cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x80, 0x01}},
        {300, {0xAC, 0x02}},
        {16384, {0x80, 0x80, 0x01}},
        {0x7FFFFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0x07}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        BinaryWriter w;
        w.write7BitLength(c.length);
        EXPECT_EQ(w.bytes(), c.prefix);
        BinaryReader r(w.bytes());
        EXPECT_EQ(r.read7BitLength(), c.length);
        EXPECT_TRUE(r.ok());
    }
    BinaryWriter w;
    std::string utf8 =
        "z\xC3\xBC"
        "rich";  // "zürich": the prefix counts bytes, not characters
    w.writeString(utf8);
    // One byte for z, two for the umlaut and four for the rest.
    EXPECT_EQ(w.bytes()[0], 7);
}

TEST(BinaryReaderRoundTrip, ReadsBackWhatWasWritten) {
    BinaryWriter w;
    w.writeInt8(-100);
    w.writeUInt16(65535);
    w.writeInt32(INT32_MIN);
    w.writeInt64(-1);
    w.writeUInt64(UINT64_MAX);
    w.writeFloat(-0.0f);
    w.writeFloat(NAN);
    w.writeBool(false);
    w.writeString("");
    // 200 is above 127, so this string has a prefix of two bytes.
    w.writeString(std::string(200, 'x'));
    w.writeVector2({3, 4});
    w.writeVector3({1, 2, 3});
    w.writeQuaternion({0, 0.7071068f, 0, 0.7071068f});
    BinaryReader r(w.bytes());
    EXPECT_EQ(r.readInt8(), -100);
    EXPECT_EQ(r.readUInt16(), 65535);
    EXPECT_EQ(r.readInt32(), INT32_MIN);
    EXPECT_EQ(r.readInt64(), -1);
    EXPECT_EQ(r.readUInt64(), UINT64_MAX);
    float negZero = r.readFloat();
    // -0.0f == 0.0f is true, so the sign bit has to be checked separately. NaN is not equal even
    // to itself, hence isnan.
    EXPECT_TRUE(negZero == 0.0f && std::signbit(negZero));
    EXPECT_TRUE(std::isnan(r.readFloat()));
    EXPECT_FALSE(r.readBool());
    EXPECT_EQ(r.readString(), "");
    EXPECT_EQ(r.readString(), std::string(200, 'x'));
    EXPECT_EQ(r.readVector2(), Vector2(3, 4));
    EXPECT_EQ(r.readVector3(), Vector3(1, 2, 3));
    Quaternion q = r.readQuaternion();
    EXPECT_NEAR(q.y, 0.7071068f, 1e-6f);
    EXPECT_NEAR(q.w, 0.7071068f, 1e-6f);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.atEnd());
}

TEST(BinaryReaderBounds, ReadsPastTheEndFailAndStick) {
    const std::vector<uint8_t> three = {1, 2, 3};
    struct Case {
        const char* what;
        void (*read)(BinaryReader&);
    };
    const Case cases[] = {
        {"int32", [](BinaryReader& r) { EXPECT_EQ(r.readInt32(), 0); }},
        {"int64", [](BinaryReader& r) { EXPECT_EQ(r.readInt64(), 0); }},
        {"float", [](BinaryReader& r) { EXPECT_EQ(r.readFloat(), 0.0f); }},
        {"vector3", [](BinaryReader& r) { EXPECT_EQ(r.readVector3(), Vector3::zero()); }},
        {"quaternion", [](BinaryReader& r) { EXPECT_EQ(r.readQuaternion(), Quaternion::identity()); }},
        {"string", [](BinaryReader& r) { EXPECT_EQ(r.readString(), ""); }},  // length 2, one byte left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The same two bytes serve all cases: too short for the fixed-size values, and for the
        // string a length of 2 with one byte behind it.
        BinaryReader r(std::span<const uint8_t>(three).subspan(1));  // {2, 3}
        c.read(r);
        EXPECT_TRUE(r.failed());
        // For the string this means that the length byte, already read, is given back.
        EXPECT_EQ(r.position(), 0u) << "a failed read consumes nothing";
        // Two bytes are still there, so without the flag this would return 2.
        EXPECT_EQ(r.readUInt8(), 0) << "the fail flag sticks";
        EXPECT_TRUE(r.failed());
    }
    BinaryReader empty(std::span<const uint8_t>{});
    EXPECT_FALSE(empty.readBool());
    EXPECT_TRUE(empty.failed());
}

TEST(BinaryReaderBounds, BadStringLengths) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"length past the end", {0x05, 'a', 'b'}},
        {"huge length", {0xFF, 0xFF, 0xFF, 0xFF, 0x07, 'a'}},
        {"prefix of six bytes", {0x80, 0x80, 0x80, 0x80, 0x80, 0x01}},
        {"length above INT32_MAX", {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}},
        {"prefix cut short", {0x80, 0x80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BinaryReader r(c.bytes);
        // The string is refused on its length alone, before any text is taken. 0x0F as fifth byte
        // gives 0xFFFFFFFF, while 0x07 is still a legal length that is far too long here.
        EXPECT_EQ(r.readString(), "");
        EXPECT_TRUE(r.failed());
        EXPECT_EQ(r.position(), 0u);
    }
}

TEST(BinaryReaderBounds, CountsAreCheckedAgainstRemainingBytes) {
    // 104 bytes: three items of 34 take 102, four would need 136.
    std::vector<uint8_t> bytes(34 * 3 + 2);
    struct Case {
        int64_t count;
        size_t itemBytes;
        bool fits;
    };
    const Case cases[] = {
        {3, 34, true},   {4, 34, false},         {0, 34, true},
        {-1, 34, false}, {INT64_MAX, 34, false}, {INT64_MAX / 2, 4, false},  // the product would overflow
        {104, 1, true},  {105, 1, false},        {1000000, 0, true},         // items of no bytes take no room
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        // A fresh reader for each case, since a refused count also sets the lasting fail flag.
        BinaryReader r(bytes);
        EXPECT_EQ(r.checkCount(c.count, c.itemBytes), c.fits);
        EXPECT_EQ(r.failed(), !c.fits);
    }
    BinaryReader r(bytes);
    r.readInt32();
    EXPECT_EQ(r.remaining(), bytes.size() - 4);
    // Only what is left counts: after the int32 there are 100 bytes, too few for 102.
    EXPECT_FALSE(r.checkCount(3, 34));
    std::vector<uint8_t> out;
    // One byte would fit, but the refused count has already failed the reader.
    EXPECT_FALSE(r.readBytes(1, out)) << "failed stays failed";
}
