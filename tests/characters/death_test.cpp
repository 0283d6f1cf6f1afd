// The player's death: the death line, the revival offer and its rewarded video, the revival at the
// bag with the experience penalty, the base attack a loaded game announces, the squad's losses and
// the extra materials offer.
#include <stdlib.h>

#include <filesystem>
#include <set>

#include "PlayerFixture.h"
#include "ai/AI_Animal.h"
#include "ai/AI_Zombie.h"
#include "characters/PlayerSettings.h"
#include "environment/TimeOfDay.h"
#include "foundation/GameMode_Base.h"
#include "foundation/SaveLoad.h"
#include "foundation/SleepingBag.h"
#include "host/core/Files.h"
#include "host/core/Paths.h"
#include "host/core/Random.h"
#include "characters/DynamicCrosshairController.h"
#include "items/TriggerBase.h"
#include "items/WeaponViewParts.h"
#include "ui/common/UIMessageBox.h"
#include "ui/hud/UITakenItems.h"

using host::Vector3;

namespace {

// Kills a real player in a small world and follows what comes after, by running frames of 0.02 s
// or by calling the button and video handlers directly. The player is made by start() and not in
// the constructor, because some tests must first set up things he meets as he starts, such as a
// loaded game. Texts are read from the log, the message box and the item feed. DeathWithoutBox
// leaves the message box out, to see what happens when there is nobody to ask.
struct DeathWorld : PlayerWorld {
    explicit DeathWorld(bool withBox = true) {
        if (withBox) loadModule("Module_MessageBox");
        // The box is 1 m thick and centred at -0.5, so its top is the height 0 that the positions
        // below count from.
        box("Ground", {0, -0.5f, 0}, {400, 1, 400});
        // The 500 wood here and the 100 metal sheets below are the amounts the extra materials
        // test expects to be handed out.
        addTemplate(ItemType::Wood, WPAnimGroup::SMG, 1, 500);
        addTemplate(ItemType::MetalSheet, WPAnimGroup::SMG, 1, 100);
        world.createObject("Mode")->addComponent<GameMode_Base>();
        // The balance is static and can carry over from an earlier test. Taking away whatever is
        // there makes it 0, which the exact sums below rely on.
        PlayerSettings::addMoney(-PlayerSettings::getMoney());
    }
    void start(Vector3 at = {0, 0, 0}) {
        makePlayer(at);
        frames(2);
    }
    // The damage is far above any health used here, so one hit is enough. The attacker may be
    // null, which stands for a death with no killer. A failed assertion leaves only this helper;
    // the calling test goes on.
    void killBy(AI_Target* attacker) {
        player->applyDamage(DamageType::Bullet, attacker, 10000, AI_Target::r_unused, AI_Target::rh_unused, nullptr,
                            nullptr);
        ASSERT_FALSE(player->bIsAlive);
    }
    // Calls the placing handler by hand, as no player puts the bag down; the save test reads the
    // bag's icon right after this.
    SleepingBag* placeBag(Vector3 at) {
        host::SceneObject* o = world.createObject("Bag");
        o->transform().setPosition(at);
        auto* bag = &o->addComponent<SleepingBag>();
        bag->onPlacedOnGround();
        return bag;
    }
    static UIMessageBox* msgBox() { return UIMessageBox::Singleton.get(); }
    static bool boxShown() { return UIMessageBox::isMessageBoxVisibleSafe(); }
    static std::string boxTitle() { return msgBox()->txtLabel->text(); }
    static std::string boxText() { return msgBox()->txtBody->text(); }
    // Gives an empty text when there is no feed, no entry or a null last entry, so a check fails
    // with a readable difference instead of a crash.
    static std::string lastFeed() {
        UITakenItems* f = UITakenItems::Singleton.get();
        return f && !f->list.empty() && f->list.back() ? f->list.back()->txt->text() : "";
    }
    Vector3 feet() const { return body->transform().position(); }
};

struct Death : DeathWorld {};
struct DeathWithoutBox : DeathWorld {
    DeathWithoutBox() : DeathWorld(false) {}
};

TEST_F(Death, AWolfKillsTheOfferOpensAfterFiveSecondsAndNoRevivesAtTheBag) {
    start();
    // Set to known values so that a loss of experience shows; the exact size of the penalty is not
    // checked.
    player->skills.experience = 450;
    player->skills.level = 4;
    placeBag({10, 0, 10});
    auto& wolf = world.createObject("Wolf")->addComponent<AI_Animal>();
    // The death line names the killer by this code.
    wolf.soldierType = SharedPrefabCode::Animal_Wolf;
    wolf.team = AI_Team::Animals;
    killBy(&wolf);
    EXPECT_EQ(logLines().back(), "You are dead. You've been killed by a wolf.");
    EXPECT_EQ(player->timeUntilShowReviveForAd, 5.0f);

    // The delay is met from both sides: 240 frames are 4.8 s, just short of the 5 s, and 15 more
    // make 5.1 s.
    frames(240);  // 4.8 s
    EXPECT_FALSE(boxShown());
    frames(15);
    ASSERT_TRUE(boxShown());
    EXPECT_EQ(boxTitle(), "Revoke death");
    EXPECT_EQ(boxText(),
              "Would you like to revoke your death, keep your level, items and respawn with extra health for watching "
              "a short video ad? Otherwise you will respawn without items at your sleeping bag.");
    // The countdown is switched off once the offer is open.
    EXPECT_EQ(player->timeUntilShowReviveForAd, -1.0f);
    frames(300);  // the offer waits for an answer
    EXPECT_FALSE(player->bIsAlive);

    msgBox()->onClicked_no();
    EXPECT_FALSE(boxShown());
    EXPECT_TRUE(player->bIsAlive);
    EXPECT_EQ(health->curHealth, 50);
    EXPECT_LT(player->skills.experience, 450);  // the penalty
    EXPECT_EQ(lastFeed(), "[Death]");
    // The bag lies at height 0 and the player comes back 1 m above it.
    EXPECT_NEAR((feet() - Vector3(10, 1, 10)).magnitude(), 0.0f, 0.05f);
}

TEST_F(Death, EachVideoOutcomeRevivesOnce) {
    struct Row {
        const char* name;
        MyAdResult result;
        int health;
        bool penalty;
    } rows[] = {{"finished", MyAdResult::Finished, 300, false},
                {"skipped", MyAdResult::Skipped, 50, true},
                {"failed", MyAdResult::Failed, 50, true},
                {"bad", MyAdResult::Bad, 50, true}};
    start({0, 0, 0});
    for (const Row& r : rows) {
        // Needed in each row, because the penalty of the row before has already lowered the
        // experience.
        player->skills.experience = 450;
        player->skills.level = 4;
        // Moves him away from his starting point at x 0, so that a revival on the spot (x 20) can
        // be told from one that sends him back.
        player->setPosition({20, 0, 0});
        frames(1);
        killBy(nullptr);
        // The outcome is handed over directly, without waiting for the offer.
        player->rewardedVideo_revokeDeath(r.result);
        EXPECT_TRUE(player->bIsAlive) << r.name;
        EXPECT_EQ(health->curHealth, r.health) << r.name;
        EXPECT_EQ(player->skills.experience < 450, r.penalty) << r.name;
        // No bag: a plain revival goes back to where the player last started.
        float wantX = r.penalty ? 0.0f : 20.0f;
        EXPECT_NEAR(feet().x, wantX, 0.05f) << r.name;
        // The finished row is the telling one: a second revival would bring its 300 health down to
        // 50.
        player->rewardedVideo_revokeDeath(MyAdResult::Failed);  // a late outcome changes nothing
        EXPECT_EQ(health->curHealth, r.health) << r.name;
    }

    // Through the offer: with no video to show the wrapper answers Failed, and the player revives.
    killBy(nullptr);
    // Less than one frame of 0.02 s, so the offer opens at once instead of after 5 s.
    player->timeUntilShowReviveForAd = 0.01f;
    frames(2);
    ASSERT_TRUE(boxShown());
    msgBox()->onClicked_yes();
    EXPECT_FALSE(boxShown());
    frames(2);
    EXPECT_TRUE(player->bIsAlive);
    EXPECT_EQ(health->curHealth, 50);
}

TEST_F(Death, AnOfferWhoseVideoNeverReportsIsMadeAgain) {
    start();
    killBy(nullptr);
    // 5.1 s, just past the delay of the offer.
    frames(255);
    ASSERT_TRUE(boxShown());
    msgBox()->onClicked_yes();
    int others = 0;
    // Only one request is held at a time. This one replaces the revival's callback before it is
    // answered, so the player never hears of an outcome and would stay dead if the offer were not
    // repeated.
    MyAdsLib::showRewardVideo([&](MyAdResult) { ++others; });  // takes the revival's place
    frames(2);
    EXPECT_EQ(others, 1);
    EXPECT_FALSE(player->bIsAlive);
    // The countdown has started again after the answer, so the second offer takes another 5 s.
    frames(255);
    EXPECT_TRUE(boxShown());  // asked again
    msgBox()->onClicked_no();
    EXPECT_TRUE(player->bIsAlive);
}

TEST_F(Death, DyingWithTheScopeUpTakesItDown) {
    start();
    auto& scopes = world.createObject("Scopes")->addComponent<UIScopesCanvas>();
    // The canvas gets one scope, and the hands mesh is a bare object: only whether they are shown
    // matters here.
    scopes.scopes.emplace_back(&world.createObject("Scope")->addComponent<UIScope>());
    host::SceneObject* hands = world.createObject("HandsMesh");
    player->handsMeshObject = hands;
    DynamicCrosshair* bars = DynamicCrosshairController::Singleton->dc.get();
    ASSERT_TRUE(bars && bars->Top);
    addTemplate(ItemType::WP_AWP_Sniper, WPAnimGroup::Rifle, 5, 5).scopeMode = ScopeMode::SniperScopeBasic;
    ViewWeapon* rifle = wm->instantiateWeaponByType(ItemType::WP_AWP_Sniper);
    ASSERT_TRUE(rifle);
    rifle->setOwner(&player->sceneObject());
    player->activateWeapon(rifle);
    // 0.8 s for the rifle to come up; the test aims only once the weapon is idle.
    frames(40);
    ASSERT_EQ(player->wpState, WeaponState::Idle);
    player->toggleAim();
    frames(60);
    ASSERT_TRUE(scopes.active) << "the scope is up";
    // Raising the scope hides the hands and the crosshair bars. These checks make sure there is
    // something for the death to undo.
    ASSERT_FALSE(hands->activeSelf());
    ASSERT_FALSE(bars->Top->sceneObject().activeSelf());

    killBy(nullptr);
    // No frame has run since the hit, so the scope, the hands, the bars and the target field of
    // view must all be put right within the death itself.
    EXPECT_FALSE(scopes.active) << "no scope over a dead player's view";
    EXPECT_TRUE(hands->activeSelf());
    EXPECT_TRUE(bars->Top->sceneObject().activeSelf());
    EXPECT_EQ(player->targetFov, player->fov_default);
    player->rewardedVideo_revokeDeath(MyAdResult::Finished);
    frames(2);
    EXPECT_FALSE(scopes.active) << "nor after the revival";
    EXPECT_TRUE(hands->activeSelf());
}

TEST_F(DeathWithoutBox, WithNobodyToAskThePlayerRevivesAtOnce) {
    start();
    killBy(nullptr);
    // 5.02 s: the same delay as with the offer, after which he gets the plain revival with 50
    // health.
    frames(251);
    EXPECT_TRUE(player->bIsAlive);
    EXPECT_EQ(health->curHealth, 50);
}

TEST_F(Death, ALoadedGameAnnouncesTheBaseAttack) {
    auto& tod = world.createObject("TimeOfDay")->addComponent<TimeOfDayManager>();
    tod.test_noUpdate = true;
    // Differs from the 8 expected after the start, so that value cannot simply be the one left
    // from here.
    tod.timeline = 20;
    host::BinaryWriter bw;
    SaveLoad::saveGame(bw);  // level 1, nobody yet
    // Must come before start(): the announcement is made as the player starts in a loaded game,
    // and the reading state ends there too.
    ASSERT_TRUE(SaveLoad::loadGame(bw.take()));
    start();
    EXPECT_FALSE(SaveLoad::isDuringGameRead());
    EXPECT_EQ(tod.timeline, 8.0f);
    ASSERT_TRUE(boxShown());
    EXPECT_EQ(boxTitle(), "Zombies approaching!");
    EXPECT_EQ(boxText(),
              "Zombies has been lured by bandits and are approaching your base with a squad of <color=yellow>4 "
              "zombies</color>. Do you want to <color=red>fight</color> them, or do you prefer to "
              "<color=blue>pay</color> them 5C and avoid confrontation?");
    // The price for the squad of 4 at level 1, the same 5 as in the text above.
    EXPECT_EQ(player->incoming_bandits_price, 5);
    EXPECT_EQ(player->banditsAttackMode, BaseAttackMode::Zombies);

    // Paying without the money is a fight.
    PlayerSettings::addMoney(3);
    // He holds 3 of the 5 needed. The refusal is logged first, then the fight, and the 3 stay with
    // him.
    msgBox()->onClicked_yes();
    auto lines = logLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2], "You don't have enough money!");
    EXPECT_EQ(lines.back(), "Fight with <color=red>zombies</color> started! Enemy team size: <color=yellow>4</color>");
    EXPECT_FALSE(boxShown());
    EXPECT_EQ(PlayerSettings::getMoney(), 3);

    // With the money the attack is called off.
    player->incoming_bandits_count = 0;
    // The squad of the fight just started is cleared by hand for a fresh announcement; after a
    // paid peace the next one below needs no such reset.
    player->announceBaseAttack();
    PlayerSettings::addMoney(10);
    msgBox()->onClicked_yes();
    EXPECT_EQ(logLines().back(), "You have paid for <color=green>peace</color>, you are <color=green>safe</color>!");
    // 3 + 10 - 5.
    EXPECT_EQ(PlayerSettings::getMoney(), 8);
    EXPECT_FALSE(boxShown());

    player->announceBaseAttack();
    msgBox()->onClicked_no();
    // Compares only the first 34 characters, the part that names the enemy and stops short of the
    // team size.
    EXPECT_EQ(logLines().back().substr(0, 34), "Fight with <color=red>zombies</col");
    EXPECT_FALSE(boxShown());

    std::set<int> sizes;
    player->skills.level = 9;
    // The size is drawn at random, so many draws are collected. At level 9 the set must hold
    // exactly these four sizes: one missing or one extra fails.
    for (int i = 0; i < 200; ++i) {
        player->incoming_bandits_count = 0;
        player->announceBaseAttack();
        sizes.insert(player->incoming_bandits_count);
    }
    EXPECT_EQ(sizes, (std::set<int>{4, 6, 8, 10}));
}

TEST_F(Death, TheSquadsLossesAreCountedDown) {
    start();
    auto& a = world.createObject("bandit_a")->addComponent<AI_Zombie>();
    auto& b = world.createObject("bandit_b")->addComponent<AI_Zombie>();
    auto& c = world.createObject("bandit_c")->addComponent<AI_Zombie>();
    auto& stranger = world.createObject("z")->addComponent<AI_Zombie>();
    // The squad is filled in directly, so no attack has to be started and no zombies spawned.
    player->teamAttackingPlayerBase = {&a, &b, &c};
    size_t before = logLines().size();
    player->onAIZombieDeath(&stranger, player);  // not of the squad: nothing
    EXPECT_EQ(logLines().size(), before);
    player->onAIZombieDeath(&a, player);
    EXPECT_EQ(logLines().back(), "You've killed <color=red>attacker</color>. Attakers left: <color=yellow>2</color>");
    // Removed at once and with no death reported. Of the three, a is dead and b is gone, so the
    // death of c must leave 0; counting reported deaths alone would give 1.
    host::destroyNow(&b.sceneObject());  // despawned without dying
    // The killer is not the player, which changes the wording; with nobody left the number turns
    // green.
    player->onAISoldierDeath(&c, &stranger);
    EXPECT_EQ(logLines().back(),
              "An <color=red>attacker</color> has been killed. Attakers left: <color=green>0</color>");
}

TEST_F(Death, TheBaseAttackOrderTakesTheNearestPointsInTurn) {
    // A fixed seed makes the random starting point the same in each run.
    host::Random::seed(7);
    struct Row {
        const char* name;
        std::vector<float> dist;
        int count;
        size_t points;  // distinct points used
    } rows[] = {{"no points", {}, 4, 0},
                {"fewer points than attackers", {50, 30, 40}, 4, 3},
                {"more points than attackers", {90, 10, 80, 20, 70}, 2, 2},
                {"no attackers", {10, 20}, 0, 0}};
    for (const Row& r : rows) {
        // Takes the distance of each point and gives one point index per attacker. With 3 points
        // and 4 attackers the result has 4 entries and 3 distinct points, so one point is used
        // twice; without points it is empty whatever the count.
        std::vector<size_t> order = TestVMAnim::baseAttackOrder(r.dist, r.count);
        EXPECT_EQ(order.size(), r.points == 0 ? 0u : static_cast<size_t>(r.count)) << r.name;
        std::set<size_t> used(order.begin(), order.end());
        EXPECT_EQ(used.size(), r.points) << r.name;
    }
    // With more points the two nearest are used, in turn from a random start.
    std::vector<size_t> order = TestVMAnim::baseAttackOrder({90, 10, 80, 20, 70}, 2);
    // The distances 10 and 20 are at the indices 1 and 3.
    EXPECT_EQ((std::set<size_t>(order.begin(), order.end())), (std::set<size_t>{1, 3}));
    order = TestVMAnim::baseAttackOrder({50, 30, 40}, 5);
    // The start is random, so only the step from one entry to the next is checked. Sorted by
    // distance the points are 1 (30), 2 (40) and 0 (50); a start at 2 gives 2, 0, 1, 2, 0.
    for (size_t i = 1; i < order.size(); ++i) {
        static const std::vector<size_t> ring = {1, 2, 0};  // nearest first
        auto at = std::find(ring.begin(), ring.end(), order[i - 1]) - ring.begin();
        EXPECT_EQ(order[i], ring[(at + 1) % 3]);
    }
}

TEST_F(Death, ExtraMaterialsOnlyForAFinishedVideo) {
    start();
    player->extraMaterials_no();
    // A refusal brings the next offer after 30 s, an acceptance after 120 s, whether or not the
    // video then pays out.
    EXPECT_EQ(player->timeUntilShowNextMaterialsForAd, 30.0f);
    player->extraMaterials_yes();
    EXPECT_EQ(player->timeUntilShowNextMaterialsForAd, 120.0f);
    frames(2);  // no video: Failed, no reward
    // Lists the active items without an owner, which is how the reward arrives: lying in the world
    // and not put into the inventory.
    auto given = [&] {
        std::vector<std::pair<ItemType, int>> out;
        for (const auto& r : ViewWeapon::instances)
            if (ViewWeapon* w = r.get(); w && w->sceneObject().activeInHierarchy() && !w->owner)
                out.emplace_back(w->itemType, w->curClipSize);
        return out;
    };
    EXPECT_TRUE(given().empty());
    player->rewardedVideo_extraMaterials(MyAdResult::Skipped);
    EXPECT_TRUE(given().empty());
    player->rewardedVideo_extraMaterials(MyAdResult::Finished);
    EXPECT_EQ(logLines().back(), "AD watched, bonus awarded (but make sure you have space in inventory)");
    EXPECT_EQ(given(), (std::vector<std::pair<ItemType, int>>{{ItemType::Wood, 500}, {ItemType::MetalSheet, 100}}));
}

TEST_F(Death, TheSaveIconAsksAndSaysWhetherTheGameWasSaved) {
    // A writable array and not a string constant, because mkdtemp writes the folder's final name
    // over the X characters.
    char tmpl[] = "/tmp/ashgrove-icon-XXXXXX";
    std::string folder = mkdtemp(tmpl);
    // Set before anything is saved, so that the save file ends up in the temporary folder.
    host::Paths::setDataFolder(folder);
    start();
    SleepingBag* bag = placeBag({3, 0, 3});
    auto* icon = bag->inst_floppy->getComponent<TriggerSaveGameIcon>();
    ASSERT_NE(icon, nullptr);
    // The trigger is called by hand, so the player need not walk into the icon.
    icon->onPlayerEnteredTrigger(motor);
    EXPECT_FALSE(boxShown());  // the player started under 5 s ago
    // 5.2 s, past the wait that follows the start.
    frames(260);
    icon->onPlayerEnteredTrigger(motor);
    ASSERT_TRUE(boxShown());
    EXPECT_EQ(boxTitle(), "Save Game?");
    EXPECT_EQ(boxText(), "Do you want to save current game progress?");
    // The name decides the path of the save file, so it must be set before the answer that saves.
    SaveLoad::setGameName("base");
    msgBox()->onClicked_yes();
    EXPECT_FALSE(boxShown());
    auto lines = logLines();
    // The last line but one, since another line is logged after it.
    EXPECT_EQ(lines[lines.size() - 2],
              "<color=green>Game saved.</color> Remember that only objects within Sleeping Bag radius are saved.");
    EXPECT_TRUE(host::Files::isFile(SaveLoad::saveName2SavePath("base")));
    icon->onPlayerEnteredTrigger(motor);
    EXPECT_FALSE(boxShown());  // answered within 5 s

    // 6 s, enough for the wait after the last answer to run out.
    frames(300);
    icon->onPlayerEnteredTrigger(motor);
    ASSERT_TRUE(boxShown());
    // Set up just before the click, because the save runs inside it and the next write is the one
    // to fail. The failure must be reported to the player.
    host::Files::failNextWriteAfter(10);
    msgBox()->onClicked_yes();
    EXPECT_EQ(logLines().back(), "Saving failed.");
    host::Paths::setDataFolder("");
    std::filesystem::remove_all(folder);
}

}  // namespace
