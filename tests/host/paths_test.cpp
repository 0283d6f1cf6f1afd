/*
 * Checks how Paths turns a relative name into a path under a root and how it chooses its folders.
 * The first two tests pass names and symlinks to resolveUnder, which returns an optional that is
 * empty when the name is refused. The folder tests set process-wide overrides through static
 * setters, where an empty string clears the override, so a test that sets one clears it again
 * before it ends.
 */
#include "host/core/Paths.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "EnvOverride.h"
#include "TempFolder.h"
#include "host/core/Files.h"

using namespace host;

TEST(PathsConfinement, RejectsEscapesAndMalformedNames) {
    TempFolder root;
    struct Case {
        std::string rel;
        bool accepted;
    };
    // Names are judged after percent-decoding, and more than once: "%252e%252e/x" becomes
    // "%2e%2e/x" and then "../x". "a/.." is refused although it only leads back to the root.
    const Case cases[] = {
        {"andr_map.zip", true},
        {"sub/file.txt", true},
        {"a%20b.zip", true},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/..", false},
        {"%2e%2e/x", false},
        {"%2E%2E", false},
        {"%252e%252e/x", false},  // decoded twice
        {"a%2f..%2fx", false},
        {"/etc/passwd", false},
        {"%2fetc", false},
        {"a\\b", false},
        {"a%5cb", false},
        {std::string("a\0b", 3), false},
        {"a%00b", false},
        {"a\nb", false},
        {"tab\there", false},
        {"del\x7f", false},
        {"C:evil", false},
        {"c:/evil", false},
        {"", false},
        {"a//b", false},
        {"a/", false},
        {".", false},  // the root itself names no file
        {"a/./b", true},
        {"100%", true},  // a lone percent is a plain character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rel = \"" + c.rel + "\"");
        auto r = Paths::resolveUnder(root.path(), c.rel);
        EXPECT_EQ(r.has_value(), c.accepted);
        if (r && c.accepted) {
            // The answer keeps the name as written: "a%20b.zip" returns with its %20 and "a/./b"
            // with its dot, so decoding serves the check alone.
            EXPECT_EQ(*r, root.path() + "/" + c.rel);
        }
    }
}

TEST(PathsConfinement, SymlinkLeadingOutsideIsRejected) {
    TempFolder root, outside;
    std::filesystem::create_symlink(outside.path(), root / "escape");
    std::filesystem::create_directories(root / "real");
    std::filesystem::create_symlink(root / "real", root / "inner");
    // Neither file exists; the verdict depends on where the linked folder leads, so "inner", which
    // stays under the root, passes.
    EXPECT_FALSE(Paths::resolveUnder(root.path(), "escape/file").has_value());
    EXPECT_TRUE(Paths::resolveUnder(root.path(), "inner/file").has_value());
    EXPECT_FALSE(Paths::resolveUnder("", "file").has_value());
}

TEST(PathsFolders, DataFolderPrecedence) {
    // A chosen folder outranks the environment, so it must be empty before the variables can
    // decide.
    Paths::setDataFolder("");
    {
        EnvOverride xdg("XDG_DATA_HOME", "/xdg/data");
        EnvOverride home("HOME", "/home/player");
        EXPECT_EQ(Paths::dataFolder(), "/xdg/data/ashgrove");
        Paths::setDataFolder("/chosen");
        EXPECT_EQ(Paths::dataFolder(), "/chosen");
        Paths::setDataFolder("");
    }
    {
        EnvOverride xdg("XDG_DATA_HOME", nullptr);
        EnvOverride home("HOME", "/home/player");
        EXPECT_EQ(Paths::dataFolder(), "/home/player/.local/share/ashgrove");
    }
    {
        EnvOverride xdg("XDG_DATA_HOME", "relative/data");  // not absolute: ignored
        EnvOverride home("HOME", "/home/player");
        EXPECT_EQ(Paths::dataFolder(), "/home/player/.local/share/ashgrove");
    }
}

TEST(PathsFolders, EnsureDataFolderCreatesIt) {
    TempFolder dir;
    Paths::setDataFolder(dir / "nested/data");
    EXPECT_TRUE(Paths::ensureDataFolder());
    EXPECT_TRUE(Files::isFolder(dir / "nested/data"));
    Paths::setDataFolder("");
}

TEST(PathsFolders, StreamingAssetsDefaultsToSourceContent) {
    Paths::setStreamingAssetsFolder("");
    EXPECT_EQ(Paths::streamingAssetsFolder(), std::string(ASHGROVE_SOURCE_DIR) + "/content");
    Paths::setStreamingAssetsFolder("/opt/game/content");
    EXPECT_EQ(Paths::streamingAssetsFolder(), "/opt/game/content");
    Paths::setStreamingAssetsFolder("");
}
