/*
 * Checks the archive, XML and digest helpers on input built by the tests. The zip tests pack
 * entries with buildZip, reopen the bytes through ZipArchive and read them back under a byte cap;
 * damaged archives and unwanted names take the same route. The XML tests pull tokens from
 * XmlReader one read at a time and tell a normal end from a failure with hasError. The digest test
 * compares known MD5 texts and sends a buffer through zlib and back.
 */
#include <gtest/gtest.h>

#include "ContentTestSupport.h"
#include "host/content/Digest.h"
#include "host/content/XmlReader.h"
#include "host/content/Zip.h"
#include "host/core/Log.h"

using namespace host;
using contenttest::ScratchDir;

namespace {

std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

}  // namespace

TEST(Zip, ReadsEntriesFromMemoryAndFileUnderACap) {
    std::string big(100000, 'z');
    auto zip = buildZip({{"a.txt", bytesOf("alpha")}, {"dir/b.txt", bytesOf(big)}});
    ASSERT_TRUE(zip);
    auto mem = ZipArchive::openMemory(*zip);
    ASSERT_TRUE(mem);
    EXPECT_EQ(mem->entryNames(), (std::vector<std::string>{"a.txt", "dir/b.txt"}));
    EXPECT_EQ(mem->read("a.txt", 100), bytesOf("alpha"));
    EXPECT_EQ(mem->declaredSize("dir/b.txt"), big.size());

    LogCapture log;
    EXPECT_FALSE(mem->read("dir/b.txt", big.size() - 1));  // over the cap: refused before inflating
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "is larger than"));
    EXPECT_FALSE(mem->read("none.txt", 100));

    ScratchDir dir;
    ASSERT_TRUE(Files::writeBytes((dir.path / "p.zip").string(), *zip));
    auto file = ZipArchive::openFile(dir.path / "p.zip");
    ASSERT_TRUE(file);
    EXPECT_EQ(file->read("dir/b.txt", big.size()), bytesOf(big));
}

TEST(Zip, NamesThatClimbOutOfTheirFolderAreRefused) {
    // Five names leave the folder by a parent step, a root, a backslash path or a drive prefix;
    // the sixth is plain. Each of the five costs one warning and its own entry, not the archive.
    auto zip = buildZip({{"../evil.txt", bytesOf("x")},
                         {"/abs.txt", bytesOf("x")},
                         {"a\\..\\b.txt", bytesOf("x")},
                         {"C:win.txt", bytesOf("x")},
                         {"ok/../../up.txt", bytesOf("x")},
                         {"fine.txt", bytesOf("y")}});
    ASSERT_TRUE(zip);
    LogCapture log;
    auto a = ZipArchive::openMemory(*zip);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->entryNames(), (std::vector<std::string>{"fine.txt"}));
    EXPECT_EQ(log.count(LogLevel::Warning), 5u);
    EXPECT_FALSE(a->read("../evil.txt", 100));
    // Two dots matter only as a whole path part, so b..c is accepted; an empty name is not.
    EXPECT_TRUE(isSafeEntryName("a/b..c/d"));
    EXPECT_FALSE(isSafeEntryName(""));
}

TEST(Zip, CorruptAndTruncatedArchivesFail) {
    std::string text(50000, 'q');
    for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + (i * 7919) % 26);
    auto zip = buildZip({{"t.txt", bytesOf(text)}});
    ASSERT_TRUE(zip);
    LogCapture log;
    // A zip keeps its central directory at the end, so the first half has lost the table that
    // lists the entries.
    std::vector<uint8_t> truncated(zip->begin(), zip->begin() + static_cast<ptrdiff_t>(zip->size() / 2));
    EXPECT_FALSE(ZipArchive::openMemory(truncated));
    EXPECT_FALSE(ZipArchive::openMemory(bytesOf("not a zip at all")));
    std::vector<uint8_t> flipped = *zip;
    for (size_t i = 60; i < 200; ++i) flipped[i] ^= 0x5a;  // inside the deflated data
    auto a = ZipArchive::openMemory(flipped);
    // Damage may show when the archive is opened or only when the entry is read, so both outcomes
    // pass as long as no text comes back.
    if (a) {
        EXPECT_FALSE(a->read("t.txt", text.size()));
    }
}

TEST(Xml, TokensInDocumentOrderWithEmptyElementsAndNoAttributes) {
    // Whitespace between elements gives no text token, while CDATA keeps its blanks. An element
    // with nothing inside counts as empty in both spellings and has no end token, so enabled is
    // listed in the same form as alias.
    const char* doc =
        "<?xml version=\"1.0\"?>\n<!-- list -->\n<maps a=\"1\">\n  <map>\n    <sceneName "
        "x='y'>Forest</sceneName>\n"
        "    <alias/>\n    <enabled></enabled>\n    <d><![CDATA[ raw ]]></d>\n  </map>\n</maps>";
    auto r = XmlReader::create(doc);
    ASSERT_TRUE(r);
    std::vector<std::string> seen;
    while (r->read()) {
        switch (r->nodeType()) {
            case XmlNodeType::Element:
                seen.push_back("<" + r->name() + (r->isEmptyElement() ? "/>" : ">"));
                break;
            case XmlNodeType::EndElement:
                seen.push_back("</" + r->name() + ">");
                break;
            case XmlNodeType::Text:
                seen.push_back("'" + r->value() + "'");
                break;
            default:
                break;
        }
    }
    EXPECT_FALSE(r->hasError());
    EXPECT_EQ(seen, (std::vector<std::string>{"<maps>", "<map>", "<sceneName>", "'Forest'", "</sceneName>",
                                              "<alias/>", "<enabled/>", "<d>", "' raw '", "</d>", "</map>",
                                              "</maps>"}));
}

TEST(Xml, MalformedOversizeAndDoctypeDocuments) {
    auto bad = XmlReader::create("<maps><map></maps>");
    // create accepts the malformed text; the mismatch appears at the first read.
    ASSERT_TRUE(bad);
    EXPECT_FALSE(bad->read());
    EXPECT_TRUE(bad->hasError());
    // 100 blanks exceed the limit of 50, so no reader is made.
    EXPECT_FALSE(XmlReader::create(std::string(100, ' '), 50));
    // Entities of a DOCTYPE are never expanded.
    auto dtd = XmlReader::create("<!DOCTYPE m [<!ENTITY e \"boom\">]><m>&e;</m>");
    ASSERT_TRUE(dtd);
    std::string text;
    while (dtd->read())
        if (dtd->nodeType() == XmlNodeType::Text) text += dtd->value();
    EXPECT_EQ(text.find("boom"), std::string::npos);
}

TEST(Digest, Md5OfFilesAndBytesAndZlibRoundTrip) {
    ScratchDir dir;
    dir.write("abc.txt", "abc");
    EXPECT_EQ(md5OfFile(dir.path / "abc.txt"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(md5OfBytes(nullptr, 0), "d41d8cd98f00b204e9800998ecf8427e");
    // A missing file and a folder both give an empty string, which cannot be mistaken for the
    // digest of zero bytes above.
    EXPECT_EQ(md5OfFile(dir.path / "missing"), "");
    EXPECT_EQ(md5OfFile(dir.path), "");
    std::vector<uint8_t> data(10000, 7);
    auto packed = zlibCompress(data);
    ASSERT_TRUE(packed);
    EXPECT_LT(packed->size(), data.size());
    EXPECT_EQ(zlibUncompress(*packed, data.size()), data);
    // The output limit is exact: 10,000 bytes fit in 10,000 and fail in 9,999.
    EXPECT_FALSE(zlibUncompress(*packed, data.size() - 1));
}
