/*
 * Drives the options screen by direct calls and by pointer, and checks that the controls, the
 * stored preferences and the values cached in static members agree. Opening the screen carries
 * values from the store to the controls; changing a control carries them back to its key and, for
 * several settings, on to a static value that the game reads. Fixture tests get a store in a
 * temporary folder and must call load() before using the screen. Where a test proves that nothing
 * was written, it saves first, so that the store's dirty flag starts out clear.
 */
#include <cmath>

#include "ScreenFixture.h"
#include "characters/PlayerSettings.h"
#include "environment/FogManager.h"
#include "host/TempFolder.h"
#include "host/core/QualitySettings.h"
#include "ui/UIMainMenu.h"
#include "ui/menus/UIOptions.h"

using namespace host;

namespace {

// Keeps the screen unloaded until a test asks for it, so that a test can load other modules first,
// as the one about going back does with the main menu.
struct Options : ScreenFixture {
    TempFolder dir;
    // Null until load() has run.
    UIOptions* opt = nullptr;

    // The store is pointed at the folder before the screen loads, because loading already writes
    // defaults. The quality level is static and would otherwise carry over from an earlier test.
    Options() {
        Prefs::useFolder(dir.path());
        QualitySettings::reset();
    }
    // This body runs before dir is destroyed, so the store lets go of the folder while it still
    // exists.
    ~Options() override { Prefs::useMemoryOnly(); }
    void load() {
        loadModule("Module_Options");
        opt = UIOptions::Singleton.get();
        ASSERT_NE(opt, nullptr);
    }
    // The screen point at fraction t along a slider's track.
    Vector2 along(Slider& s, float t) {
        // Brings the layout up to date first, since corners read from an old layout would put the
        // click in the wrong place.
        Canvas::forceUpdateCanvases();
        // The handle's parent is the track, and corners 0 and 2 lie diagonally opposite. For a
        // track from x = 100 to x = 300, t = 0.25 gives x = 150, at half the track's height.
        auto c = s.handleRect->parentRect()->worldCorners();
        return {c[0].x + (c[2].x - c[0].x) * t, (c[0].y + c[2].y) * 0.5f};
    }
    // An unset reference counts as not shown.
    bool shown(const Ref<SceneObject>& o) { return o && o->activeInHierarchy(); }
};

// The fallback of -1 differs from each expected default, so a key that was never stored fails the
// check instead of passing by chance.
TEST_F(Options, LoadsHiddenStoresTheCachedDefaultsAndNeverOffersBlood) {
    load();
    EXPECT_FALSE(UIOptions::isAnyOptionsMenuVisible());
    EXPECT_FALSE(opt->wrapperBlood->activeSelf());
    EXPECT_EQ(Prefs::getInt("autoAim", -1), 1);
    EXPECT_EQ(Prefs::getInt("difficultyIndex", -1), 1);
    EXPECT_EQ(Prefs::getInt("decals", -1), 1);
    EXPECT_EQ(Prefs::getInt("blood", -1), 0);
    EXPECT_EQ(Prefs::getFloat("sensivity", -1), 0.5f);
    // Keys the cache does not own stay missing until a control changes them.
    for (const char* k : {"guiScale", "drawDistanceScale", "qualityIndex", "grass", "DayNightEnabled"})
        EXPECT_FALSE(Prefs::hasKey(k)) << k;
    // Opening the menu could switch its children on, so the blood option is checked again
    // afterwards.
    UIOptions::showOptionsMenu();
    EXPECT_TRUE(UIOptions::isAnyOptionsMenuVisible());
    EXPECT_FALSE(shown(opt->wrapperBlood));
}

TEST(OptionsAbsent, NothingHappensWithoutTheScreen) {
    World world;
    EXPECT_FALSE(UIOptions::isAnyOptionsMenuVisible());
    // Returning without a crash is the whole check here.
    UIOptions::showOptionsMenu();
}

// What the controls show for what the store holds: missing keys give the defaults, values out of
// range are clamped, and a toggle is on exactly for a stored 1. Opening writes nothing.
TEST_F(Options, OpeningShowsStoredValuesClampedAndWritesNothing) {
    // One row holds the function that fills the store and then what each control should show.
    struct Case {
        const char* name;
        std::function<void()> store;
        float gui, draw, sens;
        int difficulty, quality;
        bool decals, grass, autoAim, dayNight;
    };
    // The highest valid index follows the list of levels, so the expected clamp of 99 stays right
    // if levels are added.
    const int lastLevel = int(QualitySettings::names().size()) - 1;
    const Case cases[] = {
        {"missing keys", [] {}, 1, 0.5f, 0.5f, 1, 0, true, false, true, true},
        {"in range",
         [] {
             Prefs::setFloat("guiScale", 1.5f);
             Prefs::setFloat("drawDistanceScale", 0.25f);
             Prefs::setFloat("sensivity", 0.75f);
             Prefs::setInt("difficultyIndex", 2);
             Prefs::setInt("qualityIndex", 3);
             Prefs::setInt("decals", 0);
             Prefs::setInt("grass", 1);
             Prefs::setInt("autoAim", 0);
             Prefs::setInt("DayNightEnabled", 0);
         },
         1.5f, 0.25f, 0.75f, 2, 3, false, true, false, false},
        {"above the ranges",
         [] {
             // Numbers stop at the upper end, so 9 becomes 1.75 and difficulty 7 becomes 2.
             // Toggles are not clamped: 5, 2, 3 and 4 are not 1 and therefore show as off.
             Prefs::setFloat("guiScale", 9);
             Prefs::setFloat("drawDistanceScale", 4);
             Prefs::setFloat("sensivity", 3);
             Prefs::setInt("difficultyIndex", 7);
             Prefs::setInt("qualityIndex", 99);
             Prefs::setInt("decals", 5);
             Prefs::setInt("grass", 2);
             Prefs::setInt("autoAim", 3);
             Prefs::setInt("DayNightEnabled", 4);
         },
         1.75f, 1, 1, 2, lastLevel, false, false, false, false},
        {"below the ranges",
         [] {
             // The interface scale stops at 1, not at 0 like the others. No toggle is stored in
             // this case, so the toggles show their defaults.
             Prefs::setFloat("guiScale", -2);
             Prefs::setFloat("drawDistanceScale", -1);
             Prefs::setFloat("sensivity", -5);
             Prefs::setInt("difficultyIndex", -3);
             Prefs::setInt("qualityIndex", -1);
         },
         1, 0, 0, 0, 0, true, false, true, true},
    };
    load();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case stored and, in the first round, the defaults written by
        // loading.
        for (const char* k : {"guiScale", "drawDistanceScale", "sensivity", "difficultyIndex", "qualityIndex",
                              "decals", "grass", "autoAim", "DayNightEnabled"})
            Prefs::deleteKey(k);
        c.store();
        // Saving clears the dirty flag, so the check below sees only writes made by opening the
        // menus.
        ASSERT_TRUE(Prefs::save());
        UIOptions::showOptionsMenu();
        opt->onClickedOptionsGraphics();  // a sub-menu fills the controls again
        EXPECT_FALSE(Prefs::store().isDirty());
        EXPECT_FLOAT_EQ(opt->sliderGUIScale->value(), c.gui);
        EXPECT_FLOAT_EQ(opt->sliderDrawDistance->value(), c.draw);
        EXPECT_FLOAT_EQ(opt->sliderSensivity->value(), c.sens);
        EXPECT_EQ(opt->dropDownDifficulty->value(), c.difficulty);
        EXPECT_EQ(opt->dropDownQuality->value(), c.quality);
        EXPECT_EQ(opt->chDecals->isOn(), c.decals);
        EXPECT_EQ(opt->chGrass->isOn(), c.grass);
        EXPECT_EQ(opt->chAutoAim->isOn(), c.autoAim);
        EXPECT_EQ(opt->chDayNightCycle->isOn(), c.dayNight);
        // Leaves the graphics sub-menu before the next case opens the screen again.
        opt->closeCurrentMenu();
    }
}

// The quality choices are compared with the engine's own list, because the chosen index is used
// directly as the quality level.
TEST_F(Options, DropDownsListTheirChoicesInOrder) {
    load();
    UIOptions::showOptionsMenu();
    std::vector<std::string> difficulty, quality;
    for (const auto& o : opt->dropDownDifficulty->options) difficulty.push_back(o.text);
    for (const auto& o : opt->dropDownQuality->options) quality.push_back(o.text);
    EXPECT_EQ(difficulty, (std::vector<std::string>{"Easy", "Medium", "Hard"}));
    EXPECT_EQ(quality, QualitySettings::names());
}

// The controls driven with the pointer write their keys at once, and the values come back after
// the store is read again from its file.
TEST_F(Options, ChangesAreStoredAndReadBackFromTheFile) {
    load();
    UIOptions::showOptionsMenu();
    clickOn(*world.find("btGraphics"));
    // The clicks below need the graphics controls on screen, so the test stops if the sub-menu did
    // not open.
    ASSERT_TRUE(shown(opt->menuGraphics));
    // Each click flips a default: grass goes from off to 1, decals and the day and night cycle
    // from on to 0.
    clickOn(opt->chGrass->sceneObject());
    clickOn(opt->chDecals->sceneObject());
    clickOn(opt->chDayNightCycle->sceneObject());
    click(along(*opt->sliderDrawDistance, 0.8f));
    EXPECT_EQ(Prefs::getInt("grass", -1), 1);
    EXPECT_EQ(Prefs::getInt("decals", -1), 0);
    EXPECT_EQ(PlayerSettings::cached_decals, 0);
    EXPECT_EQ(Prefs::getInt("DayNightEnabled", -1), 0);
    // A click lands only near the wanted fraction, hence the tolerance. The value actually stored
    // is kept for the exact comparisons with the fog manager and, later, the reopened slider.
    const float draw = Prefs::getFloat("drawDistanceScale", -1);
    EXPECT_NEAR(draw, 0.8f, 0.05f);
    EXPECT_FLOAT_EQ(FogManager::drawDistScale, draw);
    // The button for the controls page is on the options page, so the graphics page has to be
    // closed first.
    clickOn(opt->buttonCloser->sceneObject());

    clickOn(*world.find("btControls"));
    click(along(*opt->sliderSensivity, 0.25f));
    clickOn(opt->chAutoAim->sceneObject());
    const float sens = Prefs::getFloat("sensivity", -1);
    EXPECT_NEAR(sens, 0.25f, 0.05f);
    EXPECT_FLOAT_EQ(PlayerSettings::cached_sensivity, sens);
    EXPECT_EQ(Prefs::getInt("autoAim", -1), 0);
    EXPECT_EQ(PlayerSettings::cached_autoAim, 0);
    clickOn(opt->buttonCloser->sceneObject());

    ASSERT_TRUE(Prefs::save());
    // Choosing the same folder again makes the store read its file. Without the save before it,
    // the changes would not be there to read.
    Prefs::useFolder(dir.path());
    EXPECT_EQ(Prefs::getInt("grass", -1), 1);
    UIOptions::showOptionsMenu();
    EXPECT_TRUE(opt->chGrass->isOn());
    EXPECT_FALSE(opt->chDecals->isOn());
    EXPECT_FALSE(opt->chDayNightCycle->isOn());
    EXPECT_FALSE(opt->chAutoAim->isOn());
    EXPECT_FLOAT_EQ(opt->sliderDrawDistance->value(), draw);
    EXPECT_FLOAT_EQ(opt->sliderSensivity->value(), sens);
}

TEST_F(Options, TheInterfaceScaleSliderStaysWithinOneAndOneThreeQuarters) {
    load();
    UIOptions::showOptionsMenu();
    opt->onClickedOptionsControls();
    Slider& s = *opt->sliderGUIScale;
    EXPECT_FLOAT_EQ(s.minValue(), 1.0f);
    EXPECT_FLOAT_EQ(s.maxValue(), 1.75f);
    // The right end of the track is the maximum, and the running scale must follow at once along
    // with the key.
    click(along(s, 1.0f));
    EXPECT_FLOAT_EQ(Prefs::getFloat("guiScale", -1), 1.75f);
    EXPECT_FLOAT_EQ(UIScaler::uiScale, 1.75f);
    // The slider clamps before the value is stored: 0.2 is written as 1, and 3 below as 1.75.
    s.setValue(0.2f);
    EXPECT_FLOAT_EQ(s.value(), 1.0f);
    EXPECT_FLOAT_EQ(Prefs::getFloat("guiScale", -1), 1.0f);
    s.setValue(3.0f);
    EXPECT_FLOAT_EQ(Prefs::getFloat("guiScale", -1), 1.75f);
}

TEST_F(Options, DifficultyAndQualityAreStoredOnlyWhenTheyChange) {
    load();
    UIOptions::showOptionsMenu();
    opt->onClickedOptionsGame();
    // Loading has stored defaults, so the flag must be cleared before the unchanged choice is
    // reported.
    ASSERT_TRUE(Prefs::save());
    opt->onChange_difficulty();  // the stored one again
    EXPECT_FALSE(Prefs::store().isDirty());
    opt->dropDownDifficulty->setValue(0);
    EXPECT_EQ(Prefs::getInt("difficultyIndex", -1), 0);
    EXPECT_EQ(PlayerSettings::cached_difficulty, 0);
    opt->closeCurrentMenu();

    opt->onClickedOptionsGraphics();
    ASSERT_TRUE(Prefs::save());
    // Loading leaves qualityIndex without a key, and reporting the unchanged choice must not
    // create one.
    opt->onChange_quality();
    EXPECT_FALSE(Prefs::store().isDirty());
    // Index 4 needs at least five quality levels. The switch has to reach the engine as well as
    // the store.
    opt->dropDownQuality->setValue(4);
    EXPECT_EQ(Prefs::getInt("qualityIndex", -1), 4);
    EXPECT_EQ(QualitySettings::qualityLevel(), 4);
    EXPECT_TRUE(QualitySettings::lastSwitchApplied());
}

// The main menu is loaded too, since the last step back has to land on it.
TEST_F(Options, BackFromASubMenuLandsOnTheOptionsAndBackFromThereOnTheMainMenu) {
    loadModule("Module_Menu");
    load();
    UIOptions::showOptionsMenu();
    EXPECT_TRUE(shown(opt->menuOptions));
    EXPECT_FALSE(shown(Ref<SceneObject>(&opt->buttonCloser->sceneObject())));
    for (const char* bt : {"btGraphics", "btControls", "btGame", "btCredits"}) {
        SCOPED_TRACE(bt);
        clickOn(*world.find(bt));
        EXPECT_FALSE(shown(opt->menuOptions));
        // The four sub-menus share this one close button, which is why it is checked in each
        // round.
        EXPECT_TRUE(opt->buttonCloser->sceneObject().activeInHierarchy());
        EXPECT_TRUE(UIOptions::isAnyOptionsMenuVisible());
        clickOn(opt->buttonCloser->sceneObject());
        EXPECT_TRUE(shown(opt->menuOptions));
        // Checks the button's own switch, as a hidden parent would also make it inactive in the
        // hierarchy.
        EXPECT_FALSE(opt->buttonCloser->sceneObject().activeSelf());
        for (auto* m : {&opt->menuGraphics, &opt->menuControls, &opt->menuGame, &opt->menuCredits})
            EXPECT_FALSE(shown(*m));
    }
    clickOn(*world.find("btBack"));
    EXPECT_FALSE(UIOptions::isAnyOptionsMenuVisible());
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
}

// Loading caches 1 for auto aim. Writing 0 straight to the store leaves the cache alone, so the
// first line reports 1 against 0 while the other two settings agree.
TEST_F(Options, SettingDiagnosticsCompareTheCacheWithTheStore) {
    load();
    Prefs::setInt("autoAim", 0);  // changed behind the cache's back
    LogCapture log;
    opt->PrintSetting_AutoAim();
    opt->PrintSetting_Decals();
    opt->PrintSetting_Blood();
    // The count is asserted before the lines are indexed, and it also shows that each call prints
    // exactly one line.
    ASSERT_EQ(log.lines().size(), 3u);
    EXPECT_EQ(log.lines()[0].text, "Cached is 1, real 0");
    EXPECT_EQ(log.lines()[1].text, "Cached is 1, real 1");
    EXPECT_EQ(log.lines()[2].text, "Cached is 0, real 0");
}

}  // namespace
