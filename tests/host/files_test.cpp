/*
 * Checks file access against real folders, each test working in a temporary folder of its own.
 * Writes must replace a file as a whole: after a success or a failure the folder holds no
 * leftover, and a failure keeps the old contents. Reads answer nullopt for what is absent, too
 * large or not a regular file. The rest covers listing order, path splitting, and creating and
 * deleting. Where a failure is expected, a LogCapture takes in the lines it logs.
 */
#include "host/core/Files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "TempFolder.h"
#include "host/core/Log.h"

using namespace host;

namespace {
std::vector<uint8_t> bytesOf(std::string_view s) {
    return {s.begin(), s.end()};
}

size_t entriesIn(const std::string& folder) {
    size_t n = 0;
    // Counts the top level only, hidden names and folders included, so a leftover temporary file
    // shows up in the count.
    for (auto& e : std::filesystem::directory_iterator(folder)) (void)e, ++n;
    return n;
}
}  // namespace

TEST(FilesAtomicReplace, ReplacesWholeFileAndLeavesNoTemporary) {
    TempFolder dir;
    std::string path = dir / "save.sav";
    ASSERT_TRUE(Files::writeText(path, "first version, long text"));
    ASSERT_TRUE(Files::writeText(path, "second"));
    EXPECT_EQ(Files::readText(path), "second");
    EXPECT_EQ(entriesIn(dir.path()), 1u);
}

TEST(FilesAtomicReplace, WriteFailingHalfWayKeepsOldFile) {
    TempFolder dir;
    std::string path = dir / "save.sav";
    ASSERT_TRUE(Files::writeText(path, "old contents"));
    LogCapture log;
    Files::failNextWriteAfter(3);
    EXPECT_FALSE(Files::writeText(path, "new contents that never arrive"));
    EXPECT_EQ(Files::readText(path), "old contents");
    EXPECT_EQ(entriesIn(dir.path()), 1u) << "the half-written temporary must be removed";
    EXPECT_EQ(log.count(LogLevel::Error), 1u);
    // the hook is one-shot
    EXPECT_TRUE(Files::writeText(path, "next"));
    EXPECT_EQ(Files::readText(path), "next");
}

TEST(FilesAtomicReplace, FailedRenameAnswersFalse) {
    TempFolder dir;
    std::string target = dir / "taken";
    std::filesystem::create_directories(target + "/inside");  // a non-empty folder cannot be renamed over
    LogCapture log;
    // The one entry counted below is the folder itself: the failed rename must take its temporary
    // file away with it.
    EXPECT_FALSE(Files::writeText(target, "x"));
    EXPECT_TRUE(Files::isFolder(target + "/inside"));
    EXPECT_EQ(entriesIn(dir.path()), 1u);
    // Writing does not create the folders on the way to the file.
    EXPECT_FALSE(Files::writeText(dir / "missing/folder/file", "x"));
}

TEST(FilesAtomicReplace, ReplacesASymlinkRatherThanItsTarget) {
    TempFolder dir;
    ASSERT_TRUE(Files::writeText(dir / "outside.txt", "keep"));
    std::filesystem::create_symlink(dir / "outside.txt", dir / "link.txt");
    // A rename replaces the name it is given and does not follow a link there, so link.txt becomes
    // a regular file and outside.txt keeps its text.
    ASSERT_TRUE(Files::writeText(dir / "link.txt", "new"));
    EXPECT_EQ(Files::readText(dir / "outside.txt"), "keep");
    EXPECT_FALSE(std::filesystem::is_symlink(dir / "link.txt"));
}

TEST(FilesRead, TextDropsByteOrderMarkOnly) {
    TempFolder dir;
    // EF BB BF is the UTF-8 byte order mark. Only the one at the start is dropped; the same bytes
    // at the end are content.
    ASSERT_TRUE(Files::writeBytes(dir / "bom.txt", bytesOf("\xEF\xBB\xBF<maps>\xEF\xBB\xBF")));
    EXPECT_EQ(Files::readText(dir / "bom.txt"), "<maps>\xEF\xBB\xBF");
    // Two of the three mark bytes are not a mark, so they come back unchanged.
    ASSERT_TRUE(Files::writeBytes(dir / "short.txt", bytesOf("\xEF\xBB")));
    EXPECT_EQ(Files::readText(dir / "short.txt"), "\xEF\xBB");
    EXPECT_EQ(Files::readText(dir / "absent.txt"), std::nullopt);
    EXPECT_EQ(Files::readText(dir.path()), std::nullopt) << "a folder is not a file";
    // Opening a pipe for reading normally blocks until a writer comes. None does here, so a plain
    // open would hang the test.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    EXPECT_EQ(Files::readBytes(dir / "pipe"), std::nullopt) << "a named pipe is refused, not waited on";
}

TEST(FilesRead, SizeCapRefusesLargerFiles) {
    TempFolder dir;
    ASSERT_TRUE(Files::writeText(dir / "f", "12345"));
    // The cap is inclusive: five bytes pass a cap of 5 and are refused at 4, with one warning.
    EXPECT_EQ(Files::readText(dir / "f", 5), "12345");
    LogCapture log;
    EXPECT_EQ(Files::readBytes(dir / "f", 4), std::nullopt);
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
    EXPECT_EQ(Files::size(dir / "f"), 5u);
}

TEST(FilesList, TopLevelRegularFilesWithExactExtensionInByteOrder) {
    TempFolder dir;
    for (const char* n : {"b.sav", "B.sav", "a.sav", "_x.sav", "a.b.sav", "\xC3\xA9.sav", "a.SAV", "a.savx",
                          "sav", "nosuffix"})
        ASSERT_TRUE(Files::writeText(dir / n, "x"));
    std::filesystem::create_directories(dir / "folder.sav");
    std::filesystem::create_directories(dir / "sub");
    ASSERT_TRUE(Files::writeText(dir / "sub/deep.sav", "x"));
    std::filesystem::create_symlink(dir / "a.sav", dir / "link.sav");
    // Bytes decide the order: B (42) comes before _ (5F), a (61) and C3, and a.b.sav precedes
    // a.sav because b is less than s. The folder, the symlink, the nested file and the names with
    // another extension are left out.
    std::vector<std::string> expected = {"B.sav", "_x.sav", "a.b.sav", "a.sav", "b.sav", "\xC3\xA9.sav"};
    EXPECT_EQ(Files::listFiles(dir.path(), ".sav"), expected);
    EXPECT_TRUE(Files::listFiles(dir / "missing", ".sav").empty());
}

TEST(FilesNames, NameExtensionStemFolder) {
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
        const char* stem;
        const char* folder;
    };
    // The last dot starts the extension, even when it is the first character: .sav has an empty
    // stem, unlike in std::filesystem, where such a name has no extension. A file directly under
    // the root keeps "/" as its folder.
    const Case cases[] = {
        {"a/b.sav", "b.sav", ".sav", "b", "a"},      {"/x/y/z.tar.gz", "z.tar.gz", ".gz", "z.tar", "/x/y"},
        {"plain", "plain", "", "plain", ""},         {".sav", ".sav", ".sav", "", ""},
        {"dir.d/file", "file", "", "file", "dir.d"}, {"/root.txt", "root.txt", ".txt", "root", "/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Files::name(c.path), c.name);
        EXPECT_EQ(Files::extension(c.path), c.ext);
        EXPECT_EQ(Files::stem(c.path), c.stem);
        EXPECT_EQ(Files::folder(c.path), c.folder);
    }
    EXPECT_EQ(Files::join("a", "b"), "a/b");
    EXPECT_EQ(Files::join("a/", "b"), "a/b");
    EXPECT_EQ(Files::join("", "b"), "b");
}

TEST(FilesFolders, CreateRecursivelyAndDeleteFilesOnly) {
    TempFolder dir;
    EXPECT_TRUE(Files::createFolders(dir / "a/b/c"));
    EXPECT_TRUE(Files::createFolders(dir / "a/b/c")) << "an existing folder is fine";
    ASSERT_TRUE(Files::writeText(dir / "a/f", "x"));
    LogCapture log;
    EXPECT_FALSE(Files::createFolders(dir / "a/f/g")) << "a file is in the way";
    EXPECT_TRUE(Files::deleteFile(dir / "a/f"));
    EXPECT_FALSE(Files::exists(dir / "a/f"));
    EXPECT_TRUE(Files::deleteFile(dir / "a/f")) << "nothing left to delete is success";
    // A folder is refused and stays in place, though a missing file counts as deleted.
    EXPECT_FALSE(Files::deleteFile(dir / "a/b"));
    EXPECT_TRUE(Files::isFolder(dir / "a/b"));
}
