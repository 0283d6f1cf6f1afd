/*
 * Exercises the typed key-value store behind the game's settings, from memory to disk and back.
 * Setters change values in memory and mark the store dirty; a save writes prefs.json in the
 * store's folder and keeps the file it replaced as prefs.json.last. The constructor loads that
 * folder, moving an unreadable prefs.json aside under a .bad name and falling back to the .last
 * file. Many tests therefore open a second store on the same folder, since only that shows what
 * really reached the disk. The last test drives the static Prefs facade, whose store is shared by
 * the whole process.
 */
#include "host/core/Prefs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>

#include "TempFolder.h"
#include "host/core/Files.h"
#include "host/core/Log.h"

using namespace host;

TEST(PrefsStoreValues, RoundTripThroughTheFile) {
    TempFolder dir;
    {
        // This store is gone before the next one opens, so the values read below can only come
        // from the file.
        PrefsStore s(dir.path());
        s.setInt("autoAim", 1);
        s.setInt("score", INT32_MIN);
        s.setFloat("sensivity", 0.1f);
        // The lowest finite float. It and 0.1f are compared exactly later, so the text form must
        // keep enough digits to restore the same float.
        s.setFloat("big", -3.4028235e38f);
        s.setString("script.name", "Zoë \"quoted\"\n");
        s.setString("empty", "");
        EXPECT_TRUE(s.save());
    }
    PrefsStore s(dir.path());
    EXPECT_EQ(s.getInt("autoAim"), 1);
    EXPECT_EQ(s.getInt("score"), INT32_MIN);
    EXPECT_EQ(s.getFloat("sensivity"), 0.1f);
    EXPECT_EQ(s.getFloat("big"), -3.4028235e38f);
    EXPECT_EQ(s.getString("script.name"), "Zoë \"quoted\"\n");
    EXPECT_TRUE(s.hasKey("empty"));
    EXPECT_FALSE(s.isDirty());
}

TEST(PrefsStoreValues, MissingOrOtherTypeAnswersTheDefault) {
    PrefsStore s;
    s.setInt("i", 7);
    s.setFloat("f", 2.5f);
    s.setString("s", "text");
    EXPECT_EQ(s.getInt("missing", -4), -4);
    // There is no conversion between types: a float of 2.5 asked for as an int gives the default,
    // not 2.
    EXPECT_EQ(s.getInt("f", -4), -4);
    EXPECT_EQ(s.getInt("s", -4), -4);
    EXPECT_EQ(s.getFloat("i", 9.5f), 9.5f);
    EXPECT_EQ(s.getString("i", "dflt"), "dflt");
    EXPECT_EQ(s.getString("f"), "");
    // keys are case-sensitive
    s.setInt("Grass", 1);
    EXPECT_FALSE(s.hasKey("grass"));
    EXPECT_EQ(s.getInt("grass", 3), 3);
    // a set of another type replaces the value and its type
    s.setString("i", "now text");
    EXPECT_EQ(s.getInt("i", -1), -1);
    EXPECT_EQ(s.getString("i"), "now text");
    s.deleteKey("i");
    EXPECT_FALSE(s.hasKey("i"));
}

TEST(PrefsStoreValues, RefusesNonFiniteFloatsAndNonUtf8Text) {
    PrefsStore s;
    s.setFloat("sensivity", 0.5f);
    LogCapture log;
    s.setFloat("sensivity", NAN);
    s.setFloat("sensivity", INFINITY);
    s.setFloat("other", -INFINITY);
    // 0xC3 opens a two-byte UTF-8 sequence and "(" cannot continue it. The next call has the bad
    // byte in the key instead, as 0xFF never occurs in UTF-8.
    s.setString("name", "\xC3(");
    s.setString("\xFF", "x");
    EXPECT_EQ(s.getFloat("sensivity"), 0.5f);
    EXPECT_FALSE(s.hasKey("other"));
    EXPECT_FALSE(s.hasKey("name"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Prefs: refused a non-finite value for \"sensivity\""));
    // One warning for each refused call: three floats and two strings.
    EXPECT_EQ(log.count(LogLevel::Warning), 5u);
}

TEST(PrefsStoreDirty, OnlyRealChangesNeedWriting) {
    TempFolder dir;
    PrefsStore s(dir.path());
    EXPECT_FALSE(s.isDirty());
    // Having nothing to write counts as success, so the answer is true although no file appears.
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(Files::exists(s.filePath())) << "nothing changed, nothing written";
    s.setInt("a", 1);
    EXPECT_TRUE(s.isDirty());
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(s.isDirty());
    s.setInt("a", 1);
    s.deleteKey("absent");
    EXPECT_FALSE(s.isDirty()) << "same value again and deleting nothing change nothing";
    // Removing a key that exists is a change, unlike the "absent" one above.
    s.deleteKey("a");
    EXPECT_TRUE(s.isDirty());
}

TEST(PrefsStoreSave, InterruptedSaveKeepsTheOldFile) {
    TempFolder dir;
    PrefsStore s(dir.path());
    s.setInt("score", 100);
    ASSERT_TRUE(s.save());
    auto before = Files::readText(s.filePath());
    s.setInt("score", 5);
    s.setString("long", std::string(1000, 'x'));
    LogCapture log;
    // The fault is armed for one write only, so the later saveIfDirty succeeds without disarming
    // it.
    Files::failNextWriteAfter(10);
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(s.isDirty()) << "a failed save is tried again";
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "Prefs: could not save " + s.filePath() + ": cannot write "));
    EXPECT_EQ(Files::readText(s.filePath()), before);
    // A fresh store reads what is on disk: still 100, while s holds 5 in memory.
    EXPECT_EQ(PrefsStore(dir.path()).getInt("score"), 100);
    // One failure does not yet make saveIfDirty hold off; this very next call writes.
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_EQ(PrefsStore(dir.path()).getInt("score"), 5);
}

TEST(PrefsStoreSave, CreatesTheFolderAndMemoryOnlyStoreRefuses) {
    TempFolder dir;
    PrefsStore s(dir / "not/yet");
    s.setInt("a", 1);
    EXPECT_TRUE(s.save());
    EXPECT_TRUE(Files::isFile(dir / "not/yet/prefs.json"));
    PrefsStore memory;
    memory.setInt("a", 1);
    LogCapture log;
    // Without a folder there is nowhere to write, so save reports false and logs a warning.
    EXPECT_FALSE(memory.save());
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

// An unreadable file is moved aside untouched, and the file the last save replaced is read.
TEST(PrefsStoreLoad, AnUnreadableFileIsKeptAsideAndTheLastGoodOneRead) {
    struct Case {
        const char* name;
        std::string body;  // what prefs.json holds at the next start
        bool lastGoodKept = true;
    } cases[] = {
        {"empty", ""},
        {"cut short", "{\"format\": 1, \"values\": {\"score\": {\"int\": 9"},
        {"not json", "not json"},
        {"a list", "[1, 2]"},
        {"no values", "{\"format\": 1}"},
        {"values not an object", "{\"values\": 3}"},
        {"not UTF-8", "\xFF\xFE{}"},
        {"no last good file", "{", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        {
            // Two saves are needed to get a last good file: the second moves the 500 file to
            // prefs.json.last and writes 600 as prefs.json. Once the body replaces prefs.json, 600
            // is lost and recovery can give only 500.
            PrefsStore s(dir.path());
            s.setInt("score", 500);
            s.setInt("AgreedGDPR", 1);
            ASSERT_TRUE(s.save());
            s.setInt("score", 600);
            ASSERT_TRUE(s.save());
        }
        if (!c.lastGoodKept) std::filesystem::remove(dir / "prefs.json.last");
        ASSERT_TRUE(Files::writeText(dir / "prefs.json", c.body));
        LogCapture log;
        PrefsStore s(dir.path());
        EXPECT_TRUE(log.contains(LogLevel::Warning, "Prefs: " + dir / "prefs.json" +
                                                        " is unreadable; kept it as " + dir / "prefs.json.bad"));
        EXPECT_EQ(Files::readText(dir / "prefs.json.bad"), c.body) << "the unreadable file is kept as it was";
        EXPECT_EQ(s.getInt("score", -1), c.lastGoodKept ? 500 : -1);
        EXPECT_EQ(s.getInt("AgreedGDPR", -1), c.lastGoodKept ? 1 : -1);
        // Saving after a recovery must write the recovered values along with the new one, and must
        // leave the .bad file alone.
        s.setInt("a", 2);
        EXPECT_TRUE(s.save());
        PrefsStore next(dir.path());
        EXPECT_EQ(next.getInt("a"), 2);
        EXPECT_EQ(next.getInt("score", -1), c.lastGoodKept ? 500 : -1);
        EXPECT_EQ(Files::readText(dir / "prefs.json.bad"), c.body);
    }
}

TEST(PrefsStoreLoad, TheOddCasesOfAnUnreadableFile) {
    {
        SCOPED_TRACE("larger than a settings file may be");
        TempFolder dir;
        ASSERT_TRUE(Files::writeText(dir / "prefs.json", ""));
        // One byte over the limit is enough to make the file unreadable. It is moved, not cut or
        // copied, so the .bad file has the full size and prefs.json is gone.
        std::filesystem::resize_file(dir / "prefs.json", PrefsStore::kMaxFileBytes + 1);  // sparse: cheap
        LogCapture quiet;
        PrefsStore s(dir.path());
        EXPECT_EQ(Files::size(dir / "prefs.json.bad"), PrefsStore::kMaxFileBytes + 1);
        EXPECT_FALSE(Files::exists(dir / "prefs.json"));
    }
    {
        SCOPED_TRACE("a folder in its place");
        TempFolder dir;
        // A folder is moved aside with its contents, which frees the name for the save below.
        std::filesystem::create_directories(dir / "prefs.json/inside");
        LogCapture quiet;
        PrefsStore s(dir.path());
        s.setInt("a", 1);
        EXPECT_TRUE(s.save());
        EXPECT_TRUE(Files::isFolder(dir / "prefs.json.bad/inside"));
    }
    {
        SCOPED_TRACE("earlier unreadable files are never replaced");
        TempFolder dir;
        ASSERT_TRUE(Files::writeText(dir / "prefs.json.bad", "first"));
        ASSERT_TRUE(Files::writeText(dir / "prefs.json", "second"));
        LogCapture quiet;
        PrefsStore s(dir.path());
        // The plain .bad name is taken, so the newer file gets the first free number, which starts
        // at 2.
        EXPECT_EQ(Files::readText(dir / "prefs.json.bad"), "first");
        EXPECT_EQ(Files::readText(dir / "prefs.json.bad.2"), "second");
    }
    {
        SCOPED_TRACE("a save stopped between its renames leaves only the last good file");
        TempFolder dir;
        ASSERT_TRUE(Files::writeText(dir / "prefs.json.last",
                                     "{\"format\": 1, \"values\": {\"score\": {\"int\": 70}}}"));
        LogCapture quiet;
        PrefsStore s(dir.path());
        EXPECT_EQ(s.getInt("score"), 70);
        EXPECT_TRUE(s.saveIfDirty());
        // This holds whether or not the recovery left the store dirty: if nothing was written, the
        // new store reads the same last good file.
        EXPECT_EQ(PrefsStore(dir.path()).getInt("score"), 70);
    }
    {
        SCOPED_TRACE("no room to move it aside: it is never overwritten");
        TempFolder dir;
        // Takes every name a bad file could be moved to: the plain one for n = 1, then numbered
        // ones up to the limit.
        for (int n = 1; n <= PrefsStore::kMaxBadFiles; ++n)
            ASSERT_TRUE(Files::writeText(dir / (n == 1 ? std::string("prefs.json.bad") : "prefs.json.bad." + std::to_string(n)), "x"));
        ASSERT_TRUE(Files::writeText(dir / "prefs.json", "{"));
        LogCapture log;
        PrefsStore s(dir.path());
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
        s.setInt("a", 1);
        // The unreadable file still sits at prefs.json, so saving is refused rather than
        // destroying it.
        EXPECT_FALSE(s.save());
        EXPECT_EQ(Files::readText(dir / "prefs.json"), "{");
    }
}

// However often the game asks, a save that keeps failing is logged once and tried ever more
// rarely; once it works again that is logged too.
TEST(PrefsStoreSave, AFailingSaveIsLoggedOnceAndRetriedWithBackOff) {
    struct Case {
        const char* name;
        // Both return void because ASSERT_TRUE, used in one of the lambdas, works only in
        // functions returning void.
        std::function<void(const TempFolder&)> spoil, mend;
    } cases[] = {
        {"prefs.json turned into a folder",
         [](const TempFolder& d) { std::filesystem::create_directories(d / "data/prefs.json/x"); },
         [](const TempFolder& d) { std::filesystem::remove_all(d / "data/prefs.json"); }},
        {"the data folder is a file",
         [](const TempFolder& d) { std::filesystem::remove_all(d / "data"); ASSERT_TRUE(Files::writeText(d / "data", "")); },
         [](const TempFolder& d) { std::filesystem::remove(d / "data"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        std::filesystem::create_directories(dir / "data");
        // Opened while the folder is still sound, so the trouble first shows in saving, not in
        // loading.
        PrefsStore s(dir / "data");
        c.spoil(dir);
        s.setInt("score", 42);
        LogCapture log;
        // Each call stands for one frame. The back-off counts calls, not time, so the loop needs
        // no sleeping.
        for (int frame = 0; frame < 3000; ++frame) s.saveIfDirty();
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
        EXPECT_TRUE(s.isDirty());
        c.mend(dir);
        int frames = 0;
        // The longest wait is kMaxSaveBackoff calls, and one more makes the attempt. The bound
        // also ends the loop if the store never gets clean.
        while (s.isDirty() && frames < PrefsStore::kMaxSaveBackoff + 1) {
            s.saveIfDirty();
            ++frames;
        }
        EXPECT_FALSE(s.isDirty()) << "tried again within the longest wait";
        EXPECT_TRUE(log.containsPart(LogLevel::Info, "Prefs: saved " + dir / "data/prefs.json" + " after "));
        EXPECT_EQ(PrefsStore(dir / "data").getInt("score"), 42);
        EXPECT_EQ(log.count(LogLevel::Error), 1u);
    }
}

TEST(PrefsStoreSave, NeverWritesAFileTooLargeToReadBack) {
    TempFolder dir;
    PrefsStore s(dir.path());
    s.setInt("score", 7);
    ASSERT_TRUE(s.save());
    // Seventeen strings of 1 MiB are 17825792 bytes, already above the limit of 16777216 before
    // keys and punctuation are added.
    for (int i = 0; i < 17; ++i) s.setString("big" + std::to_string(i), std::string(size_t(1) << 20, 'x'));
    LogCapture log;
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(log.containsPart(LogLevel::Error, "bytes, more than the 16777216 a file may hold"));
    // The size is refused before the old file is touched, so 7 survives and none of the big keys
    // reach the disk.
    EXPECT_EQ(PrefsStore(dir.path()).getInt("score"), 7);
    EXPECT_FALSE(PrefsStore(dir.path()).hasKey("big0"));
}

TEST(PrefsStoreLoad, BadEntriesAreSkippedOthersKept) {
    TempFolder dir;
    // Each entry must be an object with exactly one known type and a fitting value. 4294967296 is
    // 2^32, too large for an int, and 1e300 exceeds the largest float, while the whole number 2 is
    // accepted as a float.
    ASSERT_TRUE(Files::writeText(dir / "prefs.json", R"({"format": 1, "values": {
        "good": {"int": 3},
        "tooBig": {"int": 4294967296},
        "fraction": {"int": 1.5},
        "huge": {"float": 1e300},
        "text": {"float": "0.5"},
        "two": {"int": 1, "float": 1.0},
        "odd": {"bool": true},
        "plain": 5,
        "f": {"float": 2},
        "s": {"string": "ok"}
    }})"));
    LogCapture log;
    PrefsStore s(dir.path());
    EXPECT_EQ(s.getInt("good"), 3);
    EXPECT_EQ(s.getFloat("f"), 2.0f);
    EXPECT_EQ(s.getString("s"), "ok");
    for (const char* bad : {"tooBig", "fraction", "huge", "text", "two", "odd", "plain"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(s.hasKey(bad));
    }
    // One warning per skipped entry; a bad entry does not make the whole file unreadable.
    EXPECT_EQ(log.count(LogLevel::Warning), 7u);
}

TEST(PrefsFacade, UsesTheChosenFolder) {
    TempFolder dir;
    Prefs::useFolder(dir.path());
    Prefs::setInt("difficultyIndex", 2);
    EXPECT_TRUE(Prefs::saveIfDirty());
    // Switching stores drops the values in memory, so the 2 read later must come from the file.
    Prefs::useMemoryOnly();
    EXPECT_FALSE(Prefs::hasKey("difficultyIndex"));
    Prefs::useFolder(dir.path());
    EXPECT_EQ(Prefs::getInt("difficultyIndex"), 2);
    Prefs::useMemoryOnly();
}
