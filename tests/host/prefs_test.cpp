#include "host/core/Prefs.h"

#include <gtest/gtest.h>

#include <cmath>

#include "TempFolder.h"
#include "host/core/Files.h"
#include "host/core/Log.h"

using namespace host;

TEST(PrefsStoreValues, RoundTripThroughTheFile) {
    TempFolder dir;
    {
        PrefsStore s(dir.path());
        s.setInt("autoAim", 1);
        s.setInt("score", INT32_MIN);
        s.setFloat("sensivity", 0.1f);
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
    s.setString("name", "\xC3(");
    s.setString("\xFF", "x");
    EXPECT_EQ(s.getFloat("sensivity"), 0.5f);
    EXPECT_FALSE(s.hasKey("other"));
    EXPECT_FALSE(s.hasKey("name"));
    EXPECT_TRUE(log.contains(LogLevel::Warning, "Prefs: refused a non-finite value for \"sensivity\""));
    EXPECT_EQ(log.count(LogLevel::Warning), 5u);
}

TEST(PrefsStoreDirty, OnlyRealChangesNeedWriting) {
    TempFolder dir;
    PrefsStore s(dir.path());
    EXPECT_FALSE(s.isDirty());
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(Files::exists(s.filePath())) << "nothing changed, nothing written";
    s.setInt("a", 1);
    EXPECT_TRUE(s.isDirty());
    EXPECT_TRUE(s.saveIfDirty());
    EXPECT_FALSE(s.isDirty());
    s.setInt("a", 1);
    s.deleteKey("absent");
    EXPECT_FALSE(s.isDirty()) << "same value again and deleting nothing change nothing";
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
    Files::failNextWriteAfter(10);
    EXPECT_FALSE(s.save());
    EXPECT_TRUE(s.isDirty()) << "a failed save is tried again";
    EXPECT_TRUE(log.contains(LogLevel::Error, "Prefs: could not save " + s.filePath()));
    EXPECT_EQ(Files::readText(s.filePath()), before);
    EXPECT_EQ(PrefsStore(dir.path()).getInt("score"), 100);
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
    EXPECT_FALSE(memory.save());
    EXPECT_EQ(log.count(LogLevel::Warning), 1u);
}

TEST(PrefsStoreLoad, CorruptFilesStartEmptyWithAWarning) {
    const char* bodies[] = {
        "", "{", "not json", "[1, 2]", "{\"format\": 1}", "{\"values\": 3}", "\xFF\xFE{}",
    };
    for (const char* body : bodies) {
        SCOPED_TRACE(body);
        TempFolder dir;
        ASSERT_TRUE(Files::writeText(dir / "prefs.json", body));
        LogCapture log;
        PrefsStore s(dir.path());
        EXPECT_FALSE(s.hasKey("a"));
        EXPECT_TRUE(log.contains(LogLevel::Warning, "Prefs: " + dir / "prefs.json" +
                                                        " is unreadable; starting with empty preferences"));
        s.setInt("a", 2);
        EXPECT_TRUE(s.save()) << "a corrupt file is replaced by a good one";
        EXPECT_EQ(PrefsStore(dir.path()).getInt("a"), 2);
    }
}

TEST(PrefsStoreLoad, BadEntriesAreSkippedOthersKept) {
    TempFolder dir;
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
    EXPECT_EQ(log.count(LogLevel::Warning), 7u);
}

TEST(PrefsFacade, UsesTheChosenFolder) {
    TempFolder dir;
    Prefs::useFolder(dir.path());
    Prefs::setInt("difficultyIndex", 2);
    EXPECT_TRUE(Prefs::saveIfDirty());
    Prefs::useMemoryOnly();
    EXPECT_FALSE(Prefs::hasKey("difficultyIndex"));
    Prefs::useFolder(dir.path());
    EXPECT_EQ(Prefs::getInt("difficultyIndex"), 2);
    Prefs::useMemoryOnly();
}
