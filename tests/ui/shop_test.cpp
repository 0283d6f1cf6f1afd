// The shop screen: its three lists, free rows acting at the first tap, rows unlocked by a rewarded
// video (and nothing for a video that does not finish or answers too late), closing back one step,
// and what each in-game row gives.
#include "../characters/PlayerFixture.h"
#include "FrontEndFixture.h"
#include "environment/FogManager.h"
#include "environment/TimeOfDay.h"
#include "foundation/CanvasLoadingScreen.h"
#include "foundation/GameMode_Base.h"
#include "foundation/SaveLoad.h"
#include "items/AudioRefs.h"

using host::AdsSdk;

namespace {

// Drives the shop through its singleton, with the menu, message box, level select and shop modules
// loaded into the fixture's world. The house sprite is held by the fixture because the free rows
// are checked against its pointer, so it has to live as long as the rows that show it.
struct ShopTest : FrontEndFixture {
    std::shared_ptr<host::Sprite> house = host::Sprite::create(nullptr, {0, 0, 8, 8});

    ShopTest() {
        loadModule("Module_Menu");
        loadModule("Module_MessageBox");
        loadModule("Module_LevelSelect");
        loadModule("Module_Shop");
        world.createObject("Icons")->addComponent<AssetRef_Icon_House>().icon = house;
    }
    // Both choices are statics of CanvasLoadingScreen and outlive the world. A test that starts a
    // map leaves, for example, ArmyTunnelOutpost and Bazooker in them, so they are put back for
    // whichever test runs next in the same process.
    ~ShopTest() override {
        CanvasLoadingScreen::chosenSpawnPoint = SpawnLocation::Debug_TestLocation;
        CanvasLoadingScreen::chosenSpawnRole = SpawnRole::NotSet;
    }
    static UIShop* shop() { return UIShop::Singleton.get(); }
    // Calls the row's handler directly, with no pointer event. A failed ASSERT here leaves tap
    // alone and not the calling test, so after a wrong title the test goes on with nothing tapped.
    void tap(const std::string& rowTitle) {
        UIShopItem* r = shopRow(rowTitle);
        ASSERT_NE(r, nullptr) << rowTitle;
        r->onClicked();
    }
    // A new game named and a map picked: the start-location list over the level select.
    void toStartLocations() {
        // The builder is empty because the tests that use this helper look at the menus and not at
        // the map's contents.
        world.registerSceneBuilder("Map_TestZombies", [](host::World&) {});
        UILevelSelect::showLevelSelect("Hilda");
        // Keeps items[0] below from being read out of an empty list.
        ASSERT_FALSE(UILevelSelect::Singleton->items.empty());
        UILevelSelect::Singleton->items[0]->onClickedButton();
        ASSERT_EQ(shop()->mode, SHopMode::SelectSpawnLocation);
    }
};

TEST_F(ShopTest, EachListHasItsTitleRowsAndPriceLabels) {
    const std::string video = "WATCH VIDEO AD TO GET";
    UIShop::showSelectSpawnLocation();
    EXPECT_EQ(shop()->title->text(), "Start Location");
    // shopRows gives one "title | price label" string for each row. Comparing whole vectors checks
    // the order and the number of rows as well as their texts.
    EXPECT_EQ(shopRows(), (std::vector<std::string>{"Army Tunnel Outpost | [FREE]", "Church Outpost | " + video,
                                                    "Pavlov Tunnel | " + video, "Old Farm | " + video,
                                                    "Train Station | " + video, "Lighthouse | " + video}));
    EXPECT_EQ(shopRow("Pavlov Tunnel")->desc->text(), "Spawn at the exit of Pavlov Tunnel");
    // A free row shows the house icon; the others keep the template's.
    EXPECT_EQ(shopRow("Army Tunnel Outpost")->imgIcon->sprite.get(), house.get());
    EXPECT_EQ(shopRow("Lighthouse")->imgIcon->sprite.get(), nullptr);

    // The role list is set up directly, without a location being picked first, since the texts are
    // all this test looks at.
    shop()->setupShop_selectRole();
    EXPECT_EQ(shop()->title->text(), "Select Role");
    EXPECT_EQ(shopRows(), (std::vector<std::string>{"Civilian | [FREE]", "Medic | " + video, "Sniper | " + video,
                                                    "Builder | " + video, "Hunter | " + video, "Soldier | " + video,
                                                    "Cook | " + video, "Bazooker (Heavy) | [FREE]"}));
    EXPECT_EQ(shopRow("Cook")->desc->text(), "You're an excellent cheff. You start with a well stocked supply of food.");

    UIShop::showShop();
    EXPECT_EQ(shop()->title->text(), "Shop");
    std::vector<std::string> rows = shopRows();
    // An ASSERT rather than an EXPECT, because rows[6] and rows[18] are read below and 18 is the
    // last valid index of 19 rows.
    ASSERT_EQ(rows.size(), 19u);
    for (const std::string& r : rows) EXPECT_TRUE(r.ends_with(" | " + video)) << r;
    EXPECT_EQ(rows[6], "Frag Gremades | " + video);
    EXPECT_EQ(rows[18], "Set Rainy | " + video);
    EXPECT_EQ(shopRow("MP40")->desc->text(),
              "Machine gun using 9mm ammo with 32 bullets clip.  Extra ammo pack included.");
}

TEST_F(ShopTest, FreeRowsActAtTheFirstTapAndTheRoleStartsTheMapWithTheGameName) {
    loadModule("Module_LoadingScreen");
    // The map's builder sets this flag through a reference, so it shows that the scene was really
    // built and not just asked for. The builder runs inside the steps below, while the flag is
    // still in scope.
    bool built = false;
    world.registerSceneBuilder("Map_TestZombies", [&built](host::World&) { built = true; });
    UILevelSelect::showLevelSelect("Hilda");
    UILevelSelect::Singleton->items[0]->onClickedButton();

    tap("Army Tunnel Outpost");
    // An empty string means that no message box is up: the free row went straight on to the roles
    // without asking for a video.
    EXPECT_EQ(boxShown(), "");
    EXPECT_EQ(shop()->chosenLocation, SpawnLocation::ArmyTunnelOutpost);
    EXPECT_EQ(shop()->mode, SHopMode::SelectSpawnRole);
    tap("Bazooker (Heavy)");
    EXPECT_EQ(boxShown(), "");
    // The name handed to showLevelSelect has to survive two shop lists and become the current game
    // before the map loads.
    EXPECT_EQ(SaveLoad::current_game, "Hilda");
    EXPECT_TRUE(CanvasLoadingScreen::isLoadingMap());
    EXPECT_EQ(CanvasLoadingScreen::chosenSpawnPoint, SpawnLocation::ArmyTunnelOutpost);
    EXPECT_EQ(CanvasLoadingScreen::chosenSpawnRole, SpawnRole::Bazooker);
    // Loading is spread over frames. The loop stops as soon as the map is built and gives up after
    // ten steps, so a load that hangs fails the check below instead of blocking the run.
    for (int i = 0; i < 10 && !built; ++i) world.step();
    EXPECT_TRUE(built);
}

// The three outcomes run in one world, so each round has to undo what the one before it left
// behind. The finished case comes first and leaves the most: a chosen location, the role list and
// an open box.
TEST_F(ShopTest, AVideoRowAsksThenUnlocksOnlyWhenTheVideoFinishes) {
    struct Case {
        const char* name;
        host::AdsVideoOutcome outcome;
        bool unlocked;
    } cases[] = {
        {"finished", host::AdsVideoOutcome::Finished, true},
        {"skipped", host::AdsVideoOutcome::Skipped, false},
        {"failed", host::AdsVideoOutcome::Failed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The SDK's state is static and would carry the last round's outcome over. The new
        // behaviour is set before bootAds, so the ads start up with it in place.
        AdsSdk::reset();
        host::AdsBehaviour b;
        b.videoSeconds = 0;
        b.rewardedOutcome = c.outcome;
        AdsSdk::setBehaviour(b);
        bootAds();
        toStartLocations();
        // The finished round leaves Church here. Without this reset the skipped and failed rounds
        // would find Church where they expect NotSet.
        shop()->chosenLocation = SpawnLocation::NotSet;
        tap("Church Outpost");
        EXPECT_EQ(boxShown(), "Video ad / Do you want to watch a short video ad to unlock this?");
        EXPECT_EQ(box()->bt_ad->sceneObject().activeSelf(), false);
        box()->onClicked_yes();
        // The question closes at the yes, before the video has answered.
        EXPECT_EQ(boxShown(), "");
        settleAds();
        // A skipped or failed video is silent: no box, the same list and no location.
        if (!c.unlocked) {
            EXPECT_EQ(boxShown(), "");
            EXPECT_EQ(shop()->mode, SHopMode::SelectSpawnLocation);
            EXPECT_EQ(shop()->chosenLocation, SpawnLocation::NotSet);
            continue;
        }
        EXPECT_EQ(boxShown(), "Good job! / Spawn location has been set!");
        EXPECT_EQ(shop()->mode, SHopMode::SelectSpawnLocation);  // nothing before the box is closed
        // Closing the thank-you box is the step that applies the unlock, storing the location and
        // moving on to the roles.
        box()->onClicked_yes();
        EXPECT_EQ(boxShown(), "");
        EXPECT_EQ(shop()->chosenLocation, SpawnLocation::Church);
        EXPECT_EQ(shop()->mode, SHopMode::SelectSpawnRole);

        // The role row goes through the same question and video but has its own text. The round
        // ends with that box still open, so the start of the map is not part of this test.
        tap("Sniper");
        box()->onClicked_yes();
        settleAds();
        EXPECT_EQ(boxShown(), "Good job! / Spawn role has been set!");
    }
}

TEST_F(ShopTest, SayingNoToTheVideoChangesNothing) {
    bootAds();
    toStartLocations();
    tap("Lighthouse");
    box()->onClicked_no();
    // Ads are settled even after a no, so that a video started by mistake would have the time to
    // answer and show up in the checks below.
    settleAds();
    EXPECT_EQ(boxShown(), "");
    EXPECT_EQ(shop()->mode, SHopMode::SelectSpawnLocation);
    EXPECT_FALSE(MyAdsLib::isRewardedVideoPending());
}

TEST_F(ShopTest, AVideoThatAnswersAfterTheListChangedUnlocksNothing) {
    bootAds();
    toStartLocations();
    tap("Old Farm");
    box()->onClicked_yes();
    // The player leaves for the in-game list before the answer comes; the tapped row is gone.
    shop()->setupShop_inGame();
    // The order is the point here: the list is swapped after the yes and before settleAds, so the
    // answer finds the Old Farm row gone. Neither a thank-you box nor a location may come of it.
    world.step();
    settleAds();
    EXPECT_EQ(boxShown(), "");
    EXPECT_EQ(shop()->mode, SHopMode::ShopInGame);
    EXPECT_EQ(shop()->chosenLocation, SpawnLocation::NotSet);
}

// The mode decides where closing leads: the roles and the locations go back to the level select,
// the in-game list goes to the main menu.
TEST_F(ShopTest, ClosingGoesBackOneStep) {
    toStartLocations();
    tap("Army Tunnel Outpost");
    ASSERT_EQ(shop()->mode, SHopMode::SelectSpawnRole);
    // From the roles: the level select beneath is in front again.
    shop()->onClickedCloseButton();
    EXPECT_FALSE(UIShop::isShopVisible());
    EXPECT_TRUE(UILevelSelect::isLevelSelectVisible());
    // Picking the map again starts over at the locations.
    UILevelSelect::Singleton->items[0]->onClickedButton();
    EXPECT_TRUE(UIShop::isShopVisible());
    EXPECT_EQ(shop()->mode, SHopMode::SelectSpawnLocation);
    // Six rows are the locations. The role list has eight, so leftovers from it would show in the
    // count.
    EXPECT_EQ(shopRows().size(), 6u);
    // From the locations: the level select again, built anew with the name.
    UILevelSelect::hideLevelSelect();
    // The level select was hidden just before, so its being visible afterwards proves that closing
    // the shop opened it and not that it had been lying beneath all along.
    shop()->onClickedCloseButton();
    EXPECT_TRUE(UILevelSelect::isLevelSelectVisible());
    EXPECT_EQ(UILevelSelect::wantedNewGameName, "Hilda");
    EXPECT_FALSE(UIMainMenu::isMainMenuVisible());
    // From the in-game list: the main menu.
    UIShop::showShop();
    shop()->onClickedCloseButton();
    EXPECT_TRUE(UIMainMenu::isMainMenuVisible());
}

TEST_F(ShopTest, WorldRowsDoNothingWithoutTheirService) {
    // This world has no clock, weather or player yet, so each code in the loop has nothing to act
    // on and must return without a crash or a change of mode.
    UIShop::showShop();
    for (UIShopItemCode code : {UIShopItemCode::SetHourMidday, UIShopItemCode::SetHourMidnight,
                                UIShopItemCode::SetWeatherSunny, UIShopItemCode::SetWeatherRain,
                                UIShopItemCode::GetBazooka, UIShopItemCode::Dev_SpawnZombie})
        shop()->execute({code, SpawnLocation::NotSet, SpawnRole::NotSet, SHopMode::ShopInGame});
    EXPECT_EQ(shop()->mode, SHopMode::ShopInGame);

    auto& clock = world.createObject("TimeOfDay")->addComponent<TimeOfDayManager>();
    clock.test_noUpdate = true;
    // 17.5 is neither of the two expected hours, so reading 12 and then 0 proves that both rows
    // wrote the clock. Midnight is stored as 0, not 24.
    clock.timeline = 17.5f;
    shop()->execute({UIShopItemCode::SetHourMidday, SpawnLocation::NotSet, SpawnRole::NotSet, SHopMode::ShopInGame});
    EXPECT_EQ(clock.timeline, 12.0f);
    shop()->execute({UIShopItemCode::SetHourMidnight, SpawnLocation::NotSet, SpawnRole::NotSet, SHopMode::ShopInGame});
    EXPECT_EQ(clock.timeline, 0.0f);
}

// ---- what the in-game rows give ----

struct ShopGives : PlayerWorld {
    ShopGives() {
        loadModule("Module_MessageBox");
        loadModule("Module_Shop");
        // The box is 1 high and centred at -0.5, which puts its top at y = 0, where the player is
        // placed.
        box("Ground", {0, -0.5f, 0}, {200, 1, 200});
        using I = ItemType;
        using G = WPAnimGroup;
        for (I t : {I::Grenade_Pineapple, I::Wood, I::MetalSheet, I::MetalPipe, I::Medical_Medkit, I::Medical_Bandage,
                    I::MotorTrap, I::Food_Sausage, I::Food_Corn, I::Food_CanBeefStew, I::Food_CampingBeans,
                    I::Food_Bread, I::Ammo_Rocket, I::Ammo_SMG, I::Ammo_Pistol_9mm,
                    I::Ammo_Shotgun})
            addTemplate(t, t == I::Grenade_Pineapple ? G::Grenade : G::SMG, 1, 1000);
        addTemplate(I::WP_Ice_Axe, G::Axe, 1, 1);
        addTemplate(I::WP_Hammer, G::Axe, 1, 1);
        addTemplate(I::WP_Bazooka, G::SMG, 1, 1, I::Ammo_Rocket);
        // The expected weapon counts come from these numbers: 5 for the sniper rifle, 32 for the
        // STG44 and the MP40, 2 for the shotgun.
        addTemplate(I::WP_AWP_Sniper, G::Rifle, 5, 5, I::Ammo_SMG);
        addTemplate(I::WP_STG44, G::SMG, 32, 32, I::Ammo_SMG);
        addTemplate(I::WP_MP40, G::SMG, 32, 32, I::Ammo_Pistol_9mm);
        addTemplate(I::WP_DoubleShotgun, G::SMG, 2, 2, I::Ammo_Shotgun);
        world.createObject("Mode")->addComponent<GameMode_Base>();  // no new-game kit
        makePlayer({0, 0, 0});
        frames(1);
    }
    // What lies beside the player (there is no inventory screen), by kind with counts summed, in order.
    std::vector<std::pair<ItemType, int>> given() const {
        std::vector<std::pair<ItemType, int>> out;
        // Entries may be null, and weapons with an owner are in someone's hands, so both are
        // passed over. The result follows the order of this list, which the expected goods rely
        // on.
        for (const auto& r : ViewWeapon::instances)
            if (ViewWeapon* w = r.get(); w && w->sceneObject().activeInHierarchy() && !w->owner) {
                // Merges a stack only into the pair just before it. Several Ammo_SMG stacks in a
                // row become one pair of 250, while a kind that returns after another kind would
                // start a second pair.
                if (!out.empty() && out.back().first == w->itemType) out.back().second += w->curClipSize;
                else out.emplace_back(w->itemType, w->curClipSize);
            }
        return out;
    }
};

TEST_F(ShopGives, EachItemRowGivesItsGoods) {
    using I = ItemType;
    using C = UIShopItemCode;
    struct Case {
        C code;
        std::vector<std::pair<I, int>> goods;
    } cases[] = {
        {C::GetIceAxe, {{I::WP_Ice_Axe, 1}}},
        {C::GetAWPAndAmmo, {{I::WP_AWP_Sniper, 5}, {I::Ammo_SMG, 250}}},
        {C::GetSTG44AndAmmo, {{I::WP_STG44, 32}, {I::Ammo_SMG, 420}}},
        {C::GetMP40AndAmmo, {{I::WP_MP40, 32}, {I::Ammo_Pistol_9mm, 420}}},
        {C::GetFragGrenades, {{I::Grenade_Pineapple, 15}}},
        {C::GetWoodPack, {{I::Wood, 250}}},
        {C::GetMetalPack, {{I::MetalSheet, 250}, {I::MetalPipe, 50}}},
        {C::GetHammer, {{I::WP_Hammer, 1}, {I::Wood, 35}, {I::MetalPipe, 5}, {I::MetalSheet, 5}}},
        {C::GetMedicalSet, {{I::Medical_Medkit, 5}, {I::Medical_Bandage, 5}}},
        {C::GetMotorTraps, {{I::MotorTrap, 3}}},
        {C::GetShotgun, {{I::WP_DoubleShotgun, 2}, {I::Ammo_Shotgun, 120}}},
        {C::GetFood,
         {{I::Food_Sausage, 10}, {I::Food_Corn, 10}, {I::Food_CanBeefStew, 10}, {I::Food_CampingBeans, 10},
          {I::Food_Bread, 10}}},
        {C::GetBazooka, {{I::WP_Bazooka, 1}, {I::Ammo_Rocket, 50}}},
    };
    UIShop* shop = UIShop::Singleton.get();
    ASSERT_NE(shop, nullptr);
    UIShop::showShop();
    for (const Case& c : cases) {
        // The goods are gathered first and destroyed after the loop, so that removing a weapon
        // cannot disturb the list being walked.
        std::vector<host::SceneObject*> before;  // the last case's goods, cleared away
        for (const auto& r : ViewWeapon::instances)
            if (ViewWeapon* w = r.get(); w && !w->owner && w->sceneObject().activeInHierarchy())
                before.push_back(&w->sceneObject());
        // Destroyed at once, because no frame runs between the cases and goods that waited for one
        // would be counted again by given().
        for (host::SceneObject* o : before) host::destroyNow(o);
        shop->execute({c.code, SpawnLocation::NotSet, SpawnRole::NotSet, SHopMode::ShopInGame});
        EXPECT_EQ(given(), c.goods) << host::enumName(c.code);
    }
}

// Unlike the spawn rows, an in-game row shows no thank-you box: the goods are there once the video
// has finished.
TEST_F(ShopGives, AnInGameRowUnlockedByVideoGivesAtOnce) {
    host::AdsSdk::reset();
    host::AdsBehaviour b;
    b.videoSeconds = 0;
    host::AdsSdk::setBehaviour(b);
    MyAdsLib::ensureExistsAds();
    frames(1);
    host::AdsSdk::waitIdle();
    frames(1);
    UIShop::showShop();
    UIShopItem* axe = nullptr;
    for (auto& r : UIShop::Singleton->items)
        if (r && r->title->text() == "Ice axe") axe = r.get();
    ASSERT_NE(axe, nullptr);
    axe->onClicked();
    UIMessageBox::Singleton->onClicked_yes();
    // Each round first lets the SDK finish its work and then runs a frame in which the game can
    // take up the answer.
    for (int i = 0; i < 3; ++i) {
        host::AdsSdk::waitIdle();
        frames(1);
    }
    EXPECT_FALSE(UIMessageBox::isMessageBoxVisibleSafe());
    EXPECT_EQ(given(), (std::vector<std::pair<ItemType, int>>{{ItemType::WP_Ice_Axe, 1}}));
    // The SDK's behaviour is static, so it is put back for the tests that follow.
    host::AdsSdk::reset();
}

}  // namespace
