// The main menu: naming a new game (too short, already used, not a file name), cancelling, the
// buttons that open other screens, and which buttons show with and without a running game.
#include "../characters/PlayerFixture.h"
#include "FrontEndFixture.h"
#include "characters/TouchInputCanvas.h"
#include "foundation/GameMode_Base.h"
#include "foundation/SaveLoad.h"
#include "host/core/App.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/menus/CanvasGDPR.h"
#include "ui/menus/UIHelp.h"
#include "ui/menus/UIOptions.h"

namespace {

struct MainMenuTest : FrontEndFixture {
    MainMenuTest() {
        loadModule("Module_MessageBox");
        loadModule("Module_EnterTextBox");
        loadModule("Module_LevelSelect");
        loadModule("Module_Shop");
        loadModule("Module_Menu");
        UIMainMenu::showMainMenu();
        world.step();
    }
    static UIMainMenu* menu() { return UIMainMenu::Singleton(); }
    static UIEnterTextBox* nameBox() { return UIEnterTextBox::Singleton.get(); }
    static bool nameBoxShown() { return UIEnterTextBox::isEnterTextBoxVisibleSafe(); }
    // The name confirmed as given: the box's own field would already drop what it does not take.
    void enterName(const std::string& name) {
        menu()->onClickedStartGame();
        ASSERT_TRUE(nameBoxShown());
        menu()->handler_newGame_proceed(name);
    }
};

TEST_F(MainMenuTest, StartGameAsksForTheGameName) {
    menu()->onClickedStartGame();
    ASSERT_TRUE(nameBoxShown());
    EXPECT_EQ(nameBox()->txtLabel->text(), "Game Name");
    EXPECT_EQ(nameBox()->txtBody->text(), UIMainMenu::kEnterNameText);
    EXPECT_EQ(nameBox()->inField->text(), "");
    // Cancel closes the box and the menu stays.
    nameBox()->onClicked_cancel();
    EXPECT_FALSE(nameBoxShown());
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
    EXPECT_FALSE(UILevelSelect::isLevelSelectVisible());
}

TEST_F(MainMenuTest, RefusedNamesSayWhyAndAskAgainWithAnEmptyField) {
    writeSaveHeader("Taken.sav", "Ashgrove_Demo", 0);
    struct Case {
        const char* name;
        const char* box;  // "" when the name is taken
    } cases[] = {
        {"", "Name too short / Entered string is too short. Please choose longer name."},
        {"a", "Name too short / Entered string is too short. Please choose longer name."},
        {"Taken", "Name already used / Such name is already in use. Please use different one."},
        {"../escape", "Invalid name / Please use only letters and digits, at most 15 of them."},
        {"/tmp/abs", "Invalid name / Please use only letters and digits, at most 15 of them."},
        {"two words", "Invalid name / Please use only letters and digits, at most 15 of them."},
        {"SixteenCharsLong", "Invalid name / Please use only letters and digits, at most 15 of them."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterName(c.name);
        EXPECT_FALSE(nameBoxShown());
        EXPECT_EQ(boxShown(), c.box);
        EXPECT_FALSE(UILevelSelect::isLevelSelectVisible());
        box()->onClicked_yes();  // the box's button opens the name entry again
        EXPECT_EQ(boxShown(), "");
        EXPECT_TRUE(nameBoxShown());
        EXPECT_EQ(nameBox()->inField->text(), "");
        nameBox()->onClicked_cancel();
    }
    // Nothing was written for any of them.
    std::vector<std::string> files;
    for (auto& e : std::filesystem::directory_iterator(data)) files.push_back(e.path().filename().string());
    EXPECT_EQ(files, (std::vector<std::string>{"Taken.sav"}));
}

TEST_F(MainMenuTest, ATwoLetterNameOpensTheMapListForThatName) {
    enterName("ab");
    EXPECT_FALSE(nameBoxShown());
    EXPECT_EQ(boxShown(), "");
    EXPECT_TRUE(UILevelSelect::isLevelSelectVisible());
    EXPECT_EQ(UILevelSelect::wantedNewGameName, "ab");
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());  // the chain opens over the menu
}

TEST_F(MainMenuTest, WithoutARunningGameContinueShopAndSaveAreHidden) {
    EXPECT_FALSE(menu()->isGameActive());
    EXPECT_FALSE(menu()->btContinue->sceneObject().activeSelf());
    EXPECT_FALSE(menu()->btShop->sceneObject().activeSelf());
    EXPECT_FALSE(menu()->btSave->sceneObject().activeSelf());
}

TEST_F(MainMenuTest, LoadGameListsTheSavesOverTheMenu) {
    writeSaveHeader("Mine.sav", "Ashgrove_Demo", 0);
    menu()->onClickedLoadGame();
    EXPECT_TRUE(UILevelSelect::isLevelSelectVisible());
    EXPECT_EQ(UILevelSelect::Singleton->txtLabel->text(), "Continue Game");
    EXPECT_EQ(levelRows().size(), 1u);
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
}

TEST_F(MainMenuTest, SettingsAndHelpOpenTheirScreens) {
    loadModule("Module_Options");
    loadModule("Module_UI_Help");
    menu()->onClickedHelp();
    EXPECT_TRUE(UIHelp::Singleton->sceneObject().activeInHierarchy());
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());  // help opens over the menu
    UIHelp::Singleton->onClickedClose();
    menu()->onClickedSettings();
    EXPECT_TRUE(UIOptions::isAnyOptionsMenuVisible());
    EXPECT_FALSE(UIMainMenu::isMainMenuVisible());
}

TEST(MainMenuConsent, TheMenuCanvasAsksForConsentAQuarterSecondAfterItStarts) {
    struct Case {
        const char* name;
        int stored;  // -1: no answer stored
        bool asked;
    } cases[] = {{"never answered", -1, true}, {"agreed", 1, false}, {"other value", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host::Prefs::useMemoryOnly();
        if (c.stored >= 0) host::Prefs::setInt("AgreedGDPR", c.stored);
        host::AdsSdk::reset();
        host::World world;
        world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/scenes");
        ASSERT_TRUE(world.loadSceneNow("Module_GDPR_Caution", host::LoadSceneMode::Additive));
        ASSERT_TRUE(world.loadSceneNow("Module_Menu", host::LoadSceneMode::Additive));
        auto shown = [] { return CanvasGDPR::Singleton && CanvasGDPR::Singleton->sceneObject().activeInHierarchy(); };
        world.step(0.1f);  // the canvas starts
        world.step(0.1f);
        EXPECT_FALSE(shown());
        world.step(0.1f);
        world.step(0.1f);
        EXPECT_EQ(shown(), c.asked);
        host::AdsSdk::reset();
    }
}

// The menu alone: its canvas brings up the ad wrapper, and without the screens they open the
// shop and load buttons leave the menu as it is.
TEST(MainMenuAlone, ShopAndLoadOpenNothingWithoutTheirScreens) {
    host::Prefs::useMemoryOnly();
    host::AdsSdk::reset();
    host::World world;
    world.addSceneFolder(ASHGROVE_SOURCE_DIR "/content/scenes");
    ASSERT_TRUE(world.loadSceneNow("Module_Menu", host::LoadSceneMode::Additive));
    world.step();  // the menu canvas starts: the ad wrapper is there from now on
    EXPECT_NE(MyAdsLib::Singleton(), nullptr);
    UIMainMenu::showMainMenu();
    UIMainMenu* m = UIMainMenu::Singleton();
    ASSERT_NE(m, nullptr);
    m->onClickedShop();
    m->onClickedLoadGame();
    m->onClickedStartGame();  // no name box either
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
    EXPECT_FALSE(UIShop::isShopVisible());
    host::AdsSdk::reset();
}

struct MainMenuInGame : PlayerWorld {
    MainMenuInGame() {
        box("Ground", {0, -0.5f, 0}, {100, 1, 100});
        world.createObject("Mode")->addComponent<GameMode_Base>();
        loadModule("Module_TouchInput");
        loadModule("Module_Menu");
    }
};

TEST_F(MainMenuInGame, ARunningGameShowsContinueAndTheShopOnlyWhenTheShopExists) {
    makePlayer({0, 0, 0});
    frames(1);
    UIMainMenu::showMainMenu();
    frames(30);
    UIMainMenu* m = UIMainMenu::Singleton();
    EXPECT_TRUE(m->isGameActive());
    EXPECT_TRUE(m->btContinue->sceneObject().activeSelf());
    EXPECT_FALSE(m->btShop->sceneObject().activeSelf());  // no shop in this world
    EXPECT_FALSE(m->btSave->sceneObject().activeSelf());

    // Continue: back to the game, with the touch controls on a phone only.
    TouchInputCanvas::hideTouchInput();
    m->onClickedContinueGame();
    EXPECT_FALSE(UIMainMenu::isMainMenuVisible());
    ASSERT_NE(TouchInputCanvas::Singleton.get(), nullptr);
    EXPECT_FALSE(TouchInputCanvas::Singleton->sceneObject().activeSelf()) << "the desktop";
    host::App::setPhone(true);
    UIMainMenu::showMainMenu();
    m->onClickedContinueGame();
    EXPECT_TRUE(TouchInputCanvas::Singleton->sceneObject().activeSelf()) << "a phone";
    host::App::setPhone(false);
}

TEST_F(MainMenuInGame, ThePauseMenuDecidesItsButtonsAroundItsFirstShowing) {
    loadModule("Module_Shop");
    UIMainMenu::showMainMenu();  // before the player exists
    UIMainMenu* m = UIMainMenu::Singleton();
    EXPECT_FALSE(m->btContinue->sceneObject().activeSelf());
    makePlayer({0, 0, 0});
    frames(30);  // 0.6 s: the last delayed update has found the player
    EXPECT_TRUE(m->btContinue->sceneObject().activeSelf());
    EXPECT_TRUE(m->btShop->sceneObject().activeSelf());
}

}  // namespace
