// The whole road into a game as a player takes it, with the pointer: the consent notice and the
// main menu after start-up, the game's name, the map, a start location unlocked by a rewarded
// video, the role, the loading screen, the player at that location in the demo map, a save at the
// sleeping bag, the pause menu and its shop, and the save listed and loaded again. A picture of
// each screen is kept under the build folder (artefacts/).
#include <gtest/gtest.h>

#include "Artefacts.h"
#include "RenderFixture.h"
#include "characters/CharacterMotorC.h"
#include "characters/TestVMAnim.h"
#include "foundation/SaveLoad.h"
#include "foundation/SleepingBag.h"
#include "foundation/StartupFixture.h"
#include "host/core/Prefs.h"
#include "host/ui/Input.h"
#include "host/ui/InputField.h"
#include "items/TriggerBase.h"
#include "items/WeaponManager.h"
#include "ui/UIMainMenu.h"
#include "ui/common/UIEnterTextBox.h"
#include "ui/common/UIMessageBox.h"
#include "ui/menus/CanvasGDPR.h"
#include "ui/menus/UILevelSelect.h"
#include "ui/menus/UIShop.h"

using namespace host;

namespace {

struct NewGameTest : startuptest::StartupTest {
    NewGameTest() { Screen::setSize(1280, 720); }
    ~NewGameTest() override {
        if (HasFailure())
            for (const auto& l : log.lines()) std::fprintf(stderr, "%s\n", l.text.c_str());
        CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
        CanvasLoadingScreen::chosenSpawnRole = SpawnRole::NotSet;
    }

    void clickOn(SceneObject& o) {
        Input::injectMouseMove(centreOf(o));
        frame();
        Input::injectMouseButton(0, true);
        frame();
        Input::injectMouseButton(0, false);
        frame();
    }
    void shot(const std::string& name) {
        RgbaImage img;
        ASSERT_TRUE(RenderSystem::capture(img));
        ASSERT_TRUE(writePng(artefact(name), img));
        EXPECT_GT(edges(img), 400) << name;
    }
    static std::string boxShown() {
        UIMessageBox* b = UIMessageBox::Singleton.get();
        return b && UIMessageBox::isMessageBoxVisibleSafe() ? b->txtLabel->text() + " / " + b->txtBody->text() : "";
    }
    static SceneObject* shopRow(const std::string& title) {
        for (auto& r : UIShop::Singleton->items)
            if (UIShopItem* row = r.get(); row && row->sceneObject().activeSelf() && row->title->text() == title)
                return &row->sceneObject();
        return nullptr;
    }
    void settleAd() {
        AdsSdk::waitIdle();
        frame();
        AdsSdk::waitIdle();
        frame();
    }
};

TEST_F(NewGameTest, FromTheMainMenuIntoTheDemoMapAndASave) {
    Prefs::deleteKey("AgreedGDPR");  // a first start: the consent notice has not been answered
    EXPECT_TRUE(serveDemoWorld(false));
    ASSERT_TRUE(bootToMenu());
    ASSERT_TRUE(stepUntil([] { return !CanvasLoadingScreen::Singleton()->isShown(); }));
    RenderSystem::attach(RenderBackends::createHeadless(), false);
    ASSERT_TRUE(RenderSystem::backend() && !RenderSystem::backend()->isNull());
    UIMainMenu* menu = UIMainMenu::Singleton();
    ASSERT_NE(menu, nullptr);

    // The first start asks for consent over the menu, a moment after the menu's canvas starts.
    ASSERT_TRUE(stepUntil(
        [] { return CanvasGDPR::Singleton.get() && CanvasGDPR::Singleton->sceneObject().activeInHierarchy(); }, 60));
    shot("newgame_0_consent.png");
    Transform* agree = CanvasGDPR::Singleton->transform().find("Panel");
    ASSERT_TRUE(agree && agree->find("btAgree"));
    clickOn(agree->find("btAgree")->sceneObject());
    EXPECT_FALSE(CanvasGDPR::Singleton->sceneObject().activeInHierarchy());
    EXPECT_EQ(Prefs::getInt("AgreedGDPR", 0), 1);
    shot("newgame_1_main_menu.png");

    // Start game: the name box; the name is typed into its field.
    SceneObject* start = world->find("btStartGame");
    ASSERT_NE(start, nullptr);
    clickOn(*start);
    UIEnterTextBox* nameBox = UIEnterTextBox::Singleton.get();
    ASSERT_TRUE(UIEnterTextBox::isEnterTextBoxVisibleSafe());
    clickOn(nameBox->inField->sceneObject());
    Input::injectText("Valley7");
    frame();
    EXPECT_EQ(nameBox->inField->text(), "Valley7");
    shot("newgame_2_game_name.png");
    clickOn(nameBox->bt_yes->sceneObject());
    ASSERT_FALSE(UIEnterTextBox::isEnterTextBoxVisibleSafe());

    // The map list holds the demo map of the world list.
    ASSERT_TRUE(UILevelSelect::isLevelSelectVisible());
    UILevelItem* demo = nullptr;
    for (auto& r : UILevelSelect::Singleton->items)
        if (r && r->internalName == "Ashgrove_Demo") demo = r.get();
    ASSERT_NE(demo, nullptr);
    EXPECT_EQ(demo->title->text(), "Ashgrove Valley");
    shot("newgame_3_level_select.png");
    clickOn(demo->buttonLabel->sceneObject());

    // A start location that a rewarded video unlocks.
    ASSERT_TRUE(UIShop::isShopVisible());
    ASSERT_EQ(UIShop::Singleton->mode, SHopMode::SelectSpawnLocation);
    shot("newgame_4_start_location.png");
    SceneObject* farm = shopRow("Old Farm");
    ASSERT_NE(farm, nullptr);
    clickOn(*farm);
    ASSERT_EQ(boxShown(), "Video ad / Do you want to watch a short video ad to unlock this?");
    shot("newgame_5_video_question.png");
    clickOn(UIMessageBox::Singleton->bt_yes->sceneObject());
    ASSERT_TRUE(stepUntil(
        [this] {
            settleAd();
            return !boxShown().empty();
        },
        200));
    ASSERT_EQ(boxShown(), "Good job! / Spawn location has been set!");
    clickOn(UIMessageBox::Singleton->bt_yes->sceneObject());

    // The role; a free one starts the map.
    ASSERT_EQ(UIShop::Singleton->mode, SHopMode::SelectSpawnRole);
    EXPECT_EQ(UIShop::Singleton->chosenLocation, SpawnLocation::Farmhouse);
    shot("newgame_6_role.png");
    SceneObject* civilian = shopRow("Civilian");
    ASSERT_NE(civilian, nullptr);
    clickOn(*civilian);
    EXPECT_EQ(SaveLoad::current_game, "Valley7");
    ASSERT_TRUE(CanvasLoadingScreen::isLoadingMap());
    ASSERT_TRUE(stepUntil([] { return CanvasLoadingScreen::Singleton()->progress() >= 0.4f; }, 100));
    shot("newgame_7_loading.png");

    // The player in the demo map at the farm, the screens of the front end gone.
    ASSERT_TRUE(stepUntil([] {
        TestVMAnim* p = TestVMAnim::Singleton.get();
        return p && p->bIsAlive && !CanvasLoadingScreen::isLoadingMap() && !CanvasLoadingScreen::Singleton()->isShown();
    }));
    TestVMAnim* player = TestVMAnim::Singleton.get();
    ASSERT_NE(player->ch.get(), nullptr);
    Vector3 at = player->ch->transform().position();
    EXPECT_LT((Vector3{at.x, 0, at.z} - Vector3{20, 0, -20}).magnitude(), 1.5f) << at.x << ", " << at.z;
    EXPECT_EQ(CanvasLoadingScreen::chosenSpawnRole, SpawnRole::Civilian);
    EXPECT_FALSE(UIMainMenu::isMainMenuVisible());
    EXPECT_FALSE(UIShop::isShopVisible());
    EXPECT_FALSE(UILevelSelect::isLevelSelectVisible());
    frameSeconds = 0.1f;
    for (int i = 0; i < 60; ++i) frame();  // past the first 5 s, when the save point starts asking
    shot("newgame_8_in_the_map.png");

    // The player's bag put down where it stands: its save point asks, and the game is saved.
    frameSeconds = 1.0f / 60.0f;
    ASSERT_NE(WeaponManager::Singleton.get(), nullptr);
    auto* bag = dynamic_cast<SleepingBag*>(WeaponManager::Singleton->instantiateWeaponByType(ItemType::SleepingBag));
    ASSERT_NE(bag, nullptr);
    SceneObject* bagObj = &bag->sceneObject();
    bagObj->transform().setPosition(player->ch->transform().position());
    bag->onPlacedOnGround();
    ASSERT_TRUE(stepUntil([] { return UIMessageBox::isMessageBoxVisibleSafe(); }, 120));
    EXPECT_EQ(boxShown(), "Save Game? / Do you want to save current game progress?");
    shot("newgame_9_save_question.png");
    clickOn(UIMessageBox::Singleton->bt_yes->sceneObject());
    EXPECT_FALSE(UIMessageBox::isMessageBoxVisibleSafe());
    Vector3 bagSavedAt = bagObj->transform().position();
    std::string file = SaveLoad::saveName2SavePath("Valley7");
    ASSERT_TRUE(Files::isFile(file));
    std::string map;
    DateTime when;
    EXPECT_FALSE(SaveLoad::readSaveGameHeader(file, map, when));  // false: read
    EXPECT_EQ(map, "Ashgrove_Demo");

    // The pause menu: a running game can be continued and has the shop.
    UIMainMenu::showMainMenu();
    for (int i = 0; i < 40; ++i) frame();  // past the menu's delayed button updates
    ASSERT_NE(UIMainMenu::Singleton(), nullptr);
    EXPECT_TRUE(UIMainMenu::Singleton()->btContinue->sceneObject().activeSelf());
    ASSERT_TRUE(UIMainMenu::Singleton()->btShop->sceneObject().activeSelf());
    shot("newgame_10_pause_menu.png");
    clickOn(UIMainMenu::Singleton()->btShop->sceneObject());
    ASSERT_TRUE(UIShop::isShopVisible());
    EXPECT_EQ(UIShop::Singleton->mode, SHopMode::ShopInGame);
    shot("newgame_11_shop.png");
    Transform* panel = UIShop::Singleton->transform().find("Panel");
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->find("btClose"), nullptr);
    clickOn(panel->find("btClose")->sceneObject());
    EXPECT_FALSE(UIShop::isShopVisible());
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());

    // It lists the save among the saved games.
    SceneObject* load = world->find("btLoadGame");
    ASSERT_NE(load, nullptr);
    clickOn(*load);
    ASSERT_TRUE(UILevelSelect::isLevelSelectVisible());
    ASSERT_EQ(UILevelSelect::Singleton->items.size(), 1u);
    EXPECT_EQ(UILevelSelect::Singleton->items[0]->title->text(), "Valley7, Ashgrove_Demo");
    shot("newgame_12_saved_games.png");

    // Loading it: the map again, and the player where the game was saved.
    UILevelItem* saved = UILevelSelect::Singleton->items[0].get();
    Vector3 savedAt = player->ch->transform().position();
    clickOn(saved->buttonLabel->sceneObject());
    ASSERT_TRUE(CanvasLoadingScreen::isLoadingMap());
    ASSERT_TRUE(stepUntil([] {
        TestVMAnim* p = TestVMAnim::Singleton.get();
        return p && p->ch && !CanvasLoadingScreen::isLoadingMap() && !SaveLoad::isDuringGameRead();
    }));
    Vector3 loadedAt = TestVMAnim::Singleton->ch->transform().position();
    EXPECT_LT((loadedAt - savedAt).magnitude(), 0.5f);
    // A new game puts no bag down: this one came from the file.
    SleepingBag* loadedBag = SleepingBedAreaTracker::getCurBagSafe();
    ASSERT_NE(loadedBag, nullptr);
    EXPECT_NE(loadedBag, bag);
    EXPECT_LT((loadedBag->transform().position() - bagSavedAt).magnitude(), 0.2f);
    EXPECT_EQ(SaveLoad::current_game, "Valley7");
}

}  // namespace
