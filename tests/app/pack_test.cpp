// Packing a world: the same input gives the same files, whenever it is packed; a failure leaves
// the output folder as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "Programs.h"
#include "host/TempFolder.h"
#include "host/core/Files.h"

namespace {

namespace fs = std::filesystem;

// Keys are bare names from this one level; a file that can't be read shows as empty text. A
// missing folder makes the iterator throw.
std::map<std::string, std::string> filesIn(const std::string& folder) {
    std::map<std::string, std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = host::Files::readText(e.path().string()).value_or("");
    return out;
}

programs::Output pack(const std::string& world, const std::string& out, const std::string& scratch) {
    return programs::run("ashgrove-pack", {world, out, "--host", "127.0.0.1:8443"}, scratch);
}

// Each zip entry's local header carries a DOS time and date (bytes 10-13): fixed, not the clock's.
void expectFixedEntryTimes(const std::string& name, const std::string& zip) {
    size_t headers = 0;
    // Stepping by 4 moves past the signature just found, so the same header is not found again.
    for (size_t at = 0; (at = zip.find(std::string("PK\x03\x04", 4), at)) != std::string::npos; at += 4) {
        ASSERT_GE(zip.size(), at + 14) << name;
        // The explicit length keeps the zero bytes, which would end a plain C string. Read
        // little-endian, the time is 0x0000 (midnight) and the date 0x0021: day 1, month 1 (1 <<
        // 5), year 0 counted from 1980.
        EXPECT_EQ(zip.substr(at + 10, 4), std::string("\x00\x00\x21\x00", 4)) << name << " entry at " << at;
        ++headers;
    }
    // With no header found, the loop would have checked nothing and passed.
    EXPECT_GT(headers, 0u) << name;
}

TEST(Pack, TheDemoWorldPacksToIdenticalFilesTwice) {
    TempFolder scratch;
    std::string world = std::string(ASHGROVE_SOURCE_DIR) + "/content/world";
    auto first = pack(world, scratch / "first", scratch.path());
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto second = pack(world, scratch / "second", scratch.path());
    ASSERT_EQ(second.exitCode, 0) << second.err;
    auto a = filesIn(scratch / "first"), b = filesIn(scratch / "second");
    ASSERT_EQ(a.size(), 5u);  // four packages and the list
    ASSERT_EQ(b.size(), a.size());
    for (const auto& [name, bytes] : a) {
        // The sizes are equal, so finding each name in the other pack proves the same set. The
        // count comes first because b[name] would add an empty entry for a missing name.
        EXPECT_TRUE(b.count(name) && b[name] == bytes) << name << " differs";
        if (name.ends_with(".zip")) expectFixedEntryTimes(name, bytes);
    }
}

TEST(Pack, AFailedPackLeavesTheOutputAsItWas) {
    TempFolder scratch;
    fs::copy(std::string(ASHGROVE_SOURCE_DIR) + "/content/world", scratch / "world",
             fs::copy_options::recursive);
    ASSERT_TRUE(host::Files::writeText(scratch / "world/ashgrove.xml", "<worldList><map>\n"));

    // Neither new nor new/out exists yet, so a clean-up that removed just the inner folder would
    // be caught.
    auto fresh = pack(scratch / "world", scratch / "new/out", scratch.path());
    EXPECT_EQ(fresh.exitCode, 1);
    EXPECT_FALSE(fs::exists(scratch / "new")) << "a folder made for the output is left behind";

    ASSERT_TRUE(host::Files::createFolders(scratch / "old"));
    ASSERT_TRUE(host::Files::writeText(scratch / "old/ashgrove.xml", "the last good list"));
    auto over = pack(scratch / "world", scratch / "old", scratch.path());
    EXPECT_EQ(over.exitCode, 1);
    auto left = filesIn(scratch / "old");
    // One file means that no package written before the failure stays beside the old list.
    EXPECT_EQ(left.size(), 1u);
    EXPECT_EQ(left["ashgrove.xml"], "the last good list");
}

}  // namespace
