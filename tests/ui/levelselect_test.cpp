// The level select: the map list of a new game (only maps the game knows), the saved games with
// their map and date, deleting saves, a save gone since it was listed, and the location names.
#include <filesystem>

#include "FrontEndFixture.h"
#include "foundation/SaveLoad.h"
#include "host/core/Dates.h"
#include "ui/menus/LocationNames.h"

namespace {

// Loads the menu, message box, shop and level select modules up front, because the tests follow
// the list into the other three screens.
struct LevelSelectTest : FrontEndFixture {
    LevelSelectTest() {
        loadModule("Module_Menu");
        loadModule("Module_MessageBox");
        loadModule("Module_Shop");
        loadModule("Module_LevelSelect");
    }
    // Gives null when the screen is missing or the list has no row i, so a test can assert on it
    // before clicking. Ask again after the list changes, since the rows move up.
    static UILevelItem* row(size_t i) {
        UILevelSelect* s = UILevelSelect::Singleton.get();
        return s && i < s->items.size() ? s->items[i].get() : nullptr;
    }
    // Needs the loaded screen: the singleton is used without a null check.
    std::string title() const { return UILevelSelect::Singleton->txtLabel->text(); }
};

// The two maps are registered in the opposite order to the expected rows, so the order must come
// from the table and not from registration. The middle part of a row, the date of a saved game, is
// empty for a map.
TEST_F(LevelSelectTest, ANewGameListsOnlyTheMapsTheGameHasInTableOrder) {
    world.registerSceneBuilder("Map_TestZombies", [](host::World&) {});
    world.registerSceneBuilder("Map_TestWorld", [](host::World&) {});
    // Capturing has to begin before the list is shown, as the skipped maps are reported while it
    // is being built.
    host::LogCapture log;
    UILevelSelect::showLevelSelect("Hilda");
    EXPECT_TRUE(UILevelSelect::isLevelSelectVisible());
    EXPECT_EQ(title(), "Level Select");
    EXPECT_EQ(UILevelSelect::wantedNewGameName, "Hilda");
    EXPECT_EQ(levelRows(), (std::vector<std::string>{"Open world |  | Play", "Zombies test |  | Play"}));
    // The count is exact, so an extra warning raised while the list is shown fails the test too.
    EXPECT_EQ(log.count(host::LogLevel::Warning), 15u);
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "UILevelSelect: skipping not in build map Map_TestDestroyables"));
    EXPECT_TRUE(log.contains(host::LogLevel::Warning, "UILevelSelect: skipping not in build map Map_Test_WorldAI"));

    // Showing it again builds the list anew rather than adding to it.
    UILevelSelect::showLevelSelect("Hilda");
    // Appending would give four rows here, two from each showing.
    EXPECT_EQ(levelRows().size(), 2u);
}

// With a single map registered, row 0 can only be Map_TestZombies.
TEST_F(LevelSelectTest, PickingAMapRemembersItAndOpensTheStartLocationsOverTheList) {
    world.registerSceneBuilder("Map_TestZombies", [](host::World&) {});
    UILevelSelect::showLevelSelect("Hilda");
    world.step();
    // Stops the test here instead of following a null row in the click.
    ASSERT_NE(row(0), nullptr);
    clickOn(row(0)->buttonLabel->sceneObject());
    EXPECT_EQ(UILevelSelect::lastSelectedLevel, "Map_TestZombies");
    EXPECT_TRUE(UIShop::isShopVisible());
    EXPECT_EQ(UIShop::Singleton->mode, SHopMode::SelectSpawnLocation);
    EXPECT_TRUE(UILevelSelect::isLevelSelectVisible());
}

// Seven entries go into the folder and three become rows: alpha, beta and broken. The beta save is
// written before alpha, so the expected order is by name and not by creation.
TEST_F(LevelSelectTest, SavedGamesShowTheirMapAndDateAndUnreadableOnesStillGetARow) {
    host::DateTime when;
    when.year = 2026, when.month = 3, when.day = 9, when.hour = 7, when.minute = 5, when.second = 4;
    int64_t ticks = host::Dates::toTicks(when);
    writeSaveHeader("beta.sav", "Map_TestZombies", host::Dates::toLocalBinary(ticks));
    writeSaveHeader("alpha.sav", "<b>Ashgrove_Demo</b>", host::Dates::toLocalBinary(ticks));
    host::DateTime shown = host::Dates::localFromUtcTicks(ticks);  // the stored instant in local time
    // The expected text goes through the local conversion as well, so the test holds in whatever
    // time zone it runs.
    std::string date = host::Dates::longDate(shown) + " " + host::Dates::longTime(shown);
    // Two bytes cannot hold a header. The row then has an empty map name and the date of tick 0, 1
    // January of year 1.
    writeFile("broken.sav", "xy");
    writeFile("notes.txt");
    // The extension is matched by case, so this one is left out, as are the directory and the
    // symbolic link below despite their .sav endings.
    writeFile("upper.SAV");
    std::filesystem::create_directory(data / "folder.sav");
    std::filesystem::create_symlink(data / "beta.sav", data / "link.sav");

    UILevelSelect::showLevelLoad();
    EXPECT_EQ(title(), "Continue Game");
    EXPECT_EQ(levelRows(), (std::vector<std::string>{
                               "alpha, <b>Ashgrove_Demo</b> | " + date + " | Load",
                               "beta, Map_TestZombies | " + date + " | Load",
                               "broken,  | Monday, 01 January 0001 00:00:00 | Load",
                           }));
    // Names from files are shown as they are, never as markup.
    EXPECT_FALSE(row(0)->title->supportRichText);
    EXPECT_FALSE(row(0)->desc->supportRichText);
    // The internal name is the file name without its extension, while the title also carries the
    // map.
    EXPECT_EQ(row(0)->internalName, "alpha");
}

// No save is written, and the screen must open all the same instead of refusing.
TEST_F(LevelSelectTest, WithNoSavesTheListIsEmptyButShown) {
    UILevelSelect::showLevelLoad();
    EXPECT_TRUE(UILevelSelect::isLevelSelectVisible());
    EXPECT_EQ(title(), "Continue Game");
    EXPECT_TRUE(levelRows().empty());
}

// Two real saves stand among entries that only resemble saves. Each of those must survive, whether
// it differs by suffix, by case or by being a directory or a link.
TEST_F(LevelSelectTest, DeletingAllSavesRemovesOnlySaveFilesAndReturnsToTheMenu) {
    writeSaveHeader("one.sav", "m", 0);
    writeSaveHeader("two.sav", "m", 0);
    writeFile("keep.sav.bak");
    writeFile("keep.txt");
    writeFile("keep.SAV");
    std::filesystem::create_directory(data / "keepdir.sav");
    // A proper save one level down shows that deleting does not descend into directories.
    writeFile("keepdir.sav/inner.sav");
    std::filesystem::path outside = data / "keepdir.sav" / "target.sav";
    writeFile("keepdir.sav/target.sav");
    // The link points at an existing file, so deleting through it would show as a missing target
    // below.
    std::filesystem::create_symlink(outside, data / "keeplink.sav");

    UILevelSelect::showLevelLoad();
    ASSERT_EQ(levelRows().size(), 2u);
    UILevelSelect::Singleton->onClickedDeleteAllSavedGames();
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(data)) left.push_back(e.path().filename().string());
    // Directory iteration has no fixed order. After sorting, capitals come before small letters,
    // which puts keep.SAV first.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"keep.SAV", "keep.sav.bak", "keep.txt", "keepdir.sav", "keeplink.sav"}));
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::exists(data / "keepdir.sav" / "inner.sav"));
    EXPECT_FALSE(UILevelSelect::isLevelSelectVisible());
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
}

// The file disappears between listing and clicking, so the row is stale until the click finds that
// out.
TEST_F(LevelSelectTest, ASaveGoneSinceItWasListedLosesItsRowWithAMessage) {
    writeSaveHeader("gone.sav", "Map_TestZombies", 0);
    writeSaveHeader("kept.sav", "Map_TestZombies", 0);
    UILevelSelect::showLevelLoad();
    world.step();
    ASSERT_EQ(levelRows().size(), 2u);
    std::filesystem::remove(data / "gone.sav");
    // Rows are sorted by name, so row 0 is "gone".
    clickOn(row(0)->buttonLabel->sceneObject());
    EXPECT_EQ(levelRows(), (std::vector<std::string>{"kept, Map_TestZombies | Monday, 01 January 0001 00:00:00 | Load"}));
    EXPECT_EQ(boxShown(), "Saved game missing / This saved game no longer exists and was removed from the list.");
    // Confirming closes the message only; the list stays open with the remaining save.
    box()->onClicked_yes();
    EXPECT_EQ(boxShown(), "");
    EXPECT_TRUE(UILevelSelect::isLevelSelectVisible());
}

// Closing must bring the menu up as well as hide the list, or the player would be left without a
// screen.
TEST_F(LevelSelectTest, ClosingReturnsToTheMainMenu) {
    UILevelSelect::showLevelLoad();
    world.step();
    UILevelSelect::Singleton->onClickedCloseButton();
    EXPECT_FALSE(UILevelSelect::isLevelSelectVisible());
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
}

// The first eight entries have names of their own, which are not just the value name split into
// words: PavlovTunnelEntrance becomes "Pavlov Tunnel". The last five fall back to the value name
// unchanged, as with "FactoryEntrance".
TEST(LocationNames, NamedLocationsHaveTheirDisplayNamesAndTheRestTheirValueName) {
    using L = SpawnLocation;
    struct Case {
        L loc;
        const char* name;
    } cases[] = {
        {L::PavlovTunnelEntrance, "Pavlov Tunnel"},  {L::Lighthouse, "Lighthouse"},
        {L::Farmhouse, "Farmhouse"},                 {L::TrainBridge, "Train Bridge"},
        {L::EarthCracks, "Earth Cracks"},            {L::ArmyTunnelOutpost, "Army Tunnel Outpost"},
        {L::Church, "Church"},                       {L::OldCoalMine, "Old Coal Mine"},
        {L::FactoryEntrance, "FactoryEntrance"},     {L::MonksSanctuaryBase, "MonksSanctuaryBase"},
        {L::TrainStation, "TrainStation"},           {L::Debug_TestLocation, "Debug_TestLocation"},
        {L::NotSet, "NotSet"},
    };
    // The value name is added to a failure, because the compared text alone may not tell which
    // location was meant.
    for (const Case& c : cases) EXPECT_EQ(LocationNames::toName(c.loc), c.name) << host::enumName(c.loc);
}

}  // namespace
