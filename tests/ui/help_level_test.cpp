/*
 * Drives the help, consent, level and main-menu screens the way a player does: a fixture loads the
 * screen's module, the tests click buttons found by name, and then texts, visibility and stored
 * preferences are read back. Static entries such as showHelpSafe and showIfNeeded are mixed with
 * direct access through each screen's Singleton, so a module has to be loaded before its Singleton
 * is read. Preferences and the ads SDK are reached through static calls, which is why tests set or
 * clear them before they rely on them. The last fixture loads four modules together to check how
 * the menu leads to the other screens.
 */
#include "ScreenFixture.h"
#include "characters/TestVMAnim.h"
#include "foundation/MyAdsLib.h"
#include "host/content/AdsSdk.h"
#include "ui/common/UIHidePlaceholdersOnStart.h"
#include "ui/UIMainMenu.h"
#include "ui/level/CanvasLevel.h"
#include "ui/menus/CanvasGDPR.h"
#include "ui/menus/UIHelp.h"
#include "ui/menus/UIOptions.h"

using namespace host;

namespace {

// The Singleton is read once, after the load. It stays null if loading publishes no help screen,
// which the first test asserts before using it.
struct Help : ScreenFixture {
    UIHelp* help = nullptr;
    Help() {
        loadModule("Module_UI_Help");
        help = UIHelp::Singleton.get();
    }
    // Goes through the button so that its click handler runs. The text has to be in the field
    // first, and each call moves lastFound, so successive searches depend on one another.
    void search(const std::string& s) {
        help->field_search->setText(s);
        clickOn(help->bt_search->sceneObject());
    }
    std::string content() const { return help->txt_content->text(); }
};

// The order of titles matters beyond this test: the others address topics by index, for instance 6
// for Trees and 8 for Workbenches.
TEST_F(Help, TenTopicsInTheDropDownAndTheChosenOneShown) {
    ASSERT_NE(help, nullptr);
    EXPECT_FALSE(help->sceneObject().activeSelf());
    std::vector<std::string> titles;
    for (const auto& o : help->dd_select->options) titles.push_back(o.text);
    EXPECT_EQ(titles, (std::vector<std::string>{"How To Save Game", "Crafting", "Building", "Cars", "Crossbow", "Wood",
                                                "Trees", "Grenades", "Workbenches", "Sleeping Bag"}));
    UIHelp::showHelpSafe();
    EXPECT_TRUE(help->sceneObject().activeInHierarchy());
    // Options count from zero, so 9 is the tenth. The content has to follow from the changed value
    // alone, since no button is clicked.
    help->dd_select->setValue(9);
    EXPECT_EQ(content(),
              "<size=42>Sleeping Bag</size>\nSleeping bag is a place where you can save game. Only items/buildings "
              "within a certain distance from Sleeping Bag are saved.");
    clickOn(*world.find("btClose"));
    EXPECT_FALSE(help->sceneObject().activeInHierarchy());
}

// The steps share one screen, so their order matters. Each search begins one past lastFound and
// wraps: after 8 it tries 9, 0 and then finds 1. A miss leaves -1, so the following search begins
// at 0.
TEST_F(Help, SearchesWalkTheTopicsHoldingTheWordAndWrapAround) {
    UIHelp::showHelpSafe();
    struct Step {
        const char* name;
        std::string search;
        int found;  // -1: none
    };
    // "hammer" is in the texts of Crafting (1), Building (2) and Workbenches (8).
    const Step steps[] = {
        {"first search starts at the second topic", "hammer", 1},
        {"next one", "HAMMER", 2},
        {"then the last holding it", "hammer", 8},
        {"wraps around", "hammer", 1},
        {"a word no topic holds", "zeppelin", -1},
        {"starts again at the first", "save", 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        // Taken before the search because a miss has to leave the shown topic as it was.
        const std::string before = content();
        search(s.search);
        EXPECT_EQ(help->lastFound, s.found);
        if (s.found < 0) EXPECT_EQ(content(), before);
        else {
            // The expected text is marked with the step's own spelling. Case is ignored, so
            // "HAMMER" marks the same places as "hammer" and the topic's spelling is kept.
            const HelpTopic& t = help->topics[size_t(s.found)];
            EXPECT_EQ(content(), UIHelp::highlight("<size=42>" + t.title + "</size>\n" + t.txt, s.search));
        }
    }
    // "Sleeping Bag" is found in the first topic's text, checked last by a search starting at 1.
    help->lastFound = 0;
    // A loop that stopped one topic short of the full circle would end with -1 here instead of 0.
    search("free Sleeping");
    EXPECT_EQ(help->lastFound, 0);
}

// Marks wrap the text as it was written, keeping its case. Matching must run over the original
// text only: the inserted tag itself contains "color", so replacing again in the result would wrap
// the marks too. An empty search returns the text unchanged.
TEST_F(Help, TheSearchIsMarkedEverywhereTitleAndTagsIncluded) {
    struct Case {
        const char* name;
        std::string text, search, marked;
    };
    const Case cases[] = {
        {"every occurrence, any case", "Wood is wood.", "WOOD",
         "<color=red>Wood</color> is <color=red>wood</color>."},
        {"in the size tag", "<size=42>Trees</size>", "size",
         "<<color=red>size</color>=42>Trees</<color=red>size</color>>"},
        {"a search that meets its own mark", "color color", "color",
         "<color=red>color</color> <color=red>color</color>"},
        {"nothing to mark", "abc", "", "abc"},
    };
    for (const Case& c : cases) EXPECT_EQ(UIHelp::highlight(c.text, c.search), c.marked) << c.name;
    // rfind with position 0 can match only at the very start, so the result is 0 if the content
    // begins with this text and npos otherwise.
    help->showTopicByIndex(6, "trees");
    EXPECT_EQ(content().rfind("<size=42><color=red>Trees</color></size>\nYou can cut down <color=red>trees</color>", 0),
              0u);
}

// The SDK's state is static and would outlive a test, so it is reset both before the module loads
// and in the destructor.
struct Consent : ScreenFixture {
    Consent() {
        AdsSdk::reset();
        AdsBehaviour b;
        b.videoSeconds = 0;
        AdsSdk::setBehaviour(b);
        loadModule("Module_GDPR_Caution");
    }
    ~Consent() override { AdsSdk::reset(); }
    // Answers false when no window is published, and also when the window is on but one of its
    // parents is off.
    bool shown() const { return CanvasGDPR::Singleton && CanvasGDPR::Singleton->sceneObject().activeInHierarchy(); }
    // The frame lets the newly made ads object run, and the wait keeps the consent checks from
    // racing with work the SDK still has going.
    void startAds() {
        MyAdsLib::ensureExistsAds();
        world.step();
        AdsSdk::waitIdle();
    }
};

// Only a stored 1 counts as agreement. A missing key, 0 and even 2 bring the question up.
TEST_F(Consent, ShownUntilTheStoredAnswerIsOne) {
    struct Case {
        int stored;  // -1: no key
        bool shows;
    } cases[] = {{-1, true}, {0, true}, {2, true}, {1, false}};
    for (const Case& c : cases) {
        // Without this a case would inherit the value stored by the one before, or by an earlier
        // test.
        Prefs::deleteKey("AgreedGDPR");
        if (c.stored >= 0) Prefs::setInt("AgreedGDPR", c.stored);
        // The third case leaves the window open, so without hiding it the last case would see it
        // shown although showIfNeeded did nothing.
        CanvasGDPR::setVisibleSafe(false);
        CanvasGDPR::showIfNeeded();
        EXPECT_EQ(shown(), c.shows) << c.stored;
    }
}

TEST_F(Consent, RefusingStoresNothingAndTheSdkGetsNoConsent) {
    startAds();
    EXPECT_FALSE(AdsSdk::consentGiven());
    CanvasGDPR::showIfNeeded();
    ASSERT_TRUE(shown());
    clickOn(*world.find("btNo"));
    EXPECT_FALSE(shown());
    // hasKey is asked because getInt with a default of 0 could not tell a stored 0 from no answer.
    EXPECT_FALSE(Prefs::hasKey("AgreedGDPR"));
    EXPECT_FALSE(AdsSdk::consentGiven());
    CanvasGDPR::showIfNeeded();  // the next start asks again
    EXPECT_TRUE(shown());
}

// The ads are started before the answer, so the click has to pass the consent on to an SDK that is
// already running. No frame is stepped between the click and the check.
TEST_F(Consent, AgreeingIsStoredAndToldToTheSdkAtOnce) {
    startAds();
    CanvasGDPR::showIfNeeded();
    clickOn(*world.find("btAgree"));
    EXPECT_FALSE(shown());
    EXPECT_EQ(Prefs::getInt("AgreedGDPR", 0), 1);
    EXPECT_TRUE(AdsSdk::consentGiven());
    CanvasGDPR::showIfNeeded();
    EXPECT_FALSE(shown());
}

TEST_F(Consent, LearnMoreOpensOnlyAnHttpsAddress) {
    CanvasGDPR::showIfNeeded();
    // The capture has to exist before the click, because the logged line is the evidence that the
    // address was opened.
    LogCapture log;
    clickOn(*world.find("btLearnMore"));
    EXPECT_TRUE(log.contains(LogLevel::Info, "OpenURL: " + CanvasGDPR::privacyPolicyUrl));
    EXPECT_EQ(CanvasGDPR::privacyPolicyUrl.rfind("https://", 0), 0u);
    EXPECT_FALSE(CanvasGDPR::OpenUrl("http://example.com"));
    EXPECT_FALSE(CanvasGDPR::OpenUrl("https://example.com/a b;rm -rf"));
    EXPECT_TRUE(shown());
}

// The player is switched off before its component is added, and the Singleton is set by hand. Both
// come before the module loads, so the level window finds the skills that the tests fill in
// through the pointer.
struct Level : ScreenFixture {
    CanvasLevel* lv = nullptr;
    PlayerSkills* skills = nullptr;
    Level() {
        SceneObject* p = world.createObject("Player");
        p->setActive(false);
        TestVMAnim::Singleton = &p->addComponent<TestVMAnim>();
        skills = &TestVMAnim::Singleton->skills;
        loadModule("Module_Level");
        lv = CanvasLevel::Singleton.get();
    }
    // Flattens each row to "left|right|inside". A row without a text inside its bar gives "-",
    // which keeps it apart from one whose text is empty.
    std::vector<std::string> rows() const {
        std::vector<std::string> out;
        for (const auto& r : lv->items)
            out.push_back(r->txtLeft->text() + "|" + r->txtRight->text() + "|" +
                          (r->txtInsideBar ? r->txtInsideBar->text() : "-"));
        return out;
    }
};

TEST_F(Level, RowsShowTheLevelAndTheCountersAndAreRebuiltAtEachOpening) {
    ASSERT_NE(lv, nullptr);
    EXPECT_FALSE(CanvasLevel::isLevelMenuVisibleSafe());
    EXPECT_FALSE(lv->pfbRow->sceneObject().activeSelf());
    skills->experience = 280;  // level 3 runs from 200 to 400
    skills->level = 3;
    // The eight counters all differ, so two rows with swapped values would be noticed.
    skills->killed_zombies = 12;
    skills->killed_humans = 3;
    skills->killed_wolves = 2;
    skills->killed_rabbits = 5;
    skills->killed_tigers = 1;
    skills->killed_landAnimals = 8;
    skills->killed_birds = 4;
    skills->cutDown_trees = 7;
    CanvasLevel::showSafe();
    EXPECT_TRUE(CanvasLevel::isLevelMenuVisibleSafe());
    EXPECT_EQ(rows(), (std::vector<std::string>{"Level|3|Exp: 280 total, 120 for next level (60% to go)",
                                                "Killed zombies:|12|-", "Killed humans:|3|-", "Killed wolves:|2|-",
                                                "Killed rabbits:|5|-", "Killed tigers:|1|-",
                                                "Killed land animals:|8|-", "Killed birds:|4|-",
                                                "Cut down trees:|7|-"}));
    // (280 - 200) / (400 - 200) = 0.4 is the part earned, while the text gives the other 60%.
    EXPECT_NEAR(lv->items[0]->imgBar->fillAmount(), 0.4f, 1e-6);
    for (const auto& r : lv->items) EXPECT_EQ(r->transform().parent(), lv->skillsContainer.get());

    clickOn(*world.find("btClose"));
    EXPECT_FALSE(CanvasLevel::isLevelMenuVisibleSafe());
    // Changed while the window is closed; the next opening has to read it afresh.
    skills->killed_zombies = 13;
    CanvasLevel::showSafe();
    world.step();  // the rows of the last opening are gone at the frame's end
    // Before the step the container would still hold both sets of rows: 2 templates + 9 old + 9
    // new = 20 children.
    EXPECT_EQ(lv->items.size(), 9u);
    EXPECT_EQ(lv->items[1]->txtRight->text(), "13");
    EXPECT_EQ(lv->skillsContainer->childCount(), 11);  // two templates and nine rows
}

// Uses a bare World with no module loaded. The last four calls have no expectation: returning
// without a crash is what is tested.
TEST(LevelAbsent, SafeCallsDoNothingWithoutTheWindows) {
    World world;
    EXPECT_FALSE(CanvasLevel::isLevelMenuVisibleSafe());
    CanvasLevel::showSafe();
    UIHelp::showHelpSafe();
    CanvasGDPR::showIfNeeded();
    CanvasGDPR::setVisibleSafe(true);
}

// Only a text equal to "{Placeholder}" is blanked. Other capitals (c) or words around it (d) leave
// a text alone, while b shows that switched-off children are searched too.
TEST_F(Level, PlaceholderTextsAreBlankedHiddenOnesToo) {
    SceneObject* root = world.createObject("Root");
    root->setActive(false);
    auto addText = [&](const char* name, const char* s, bool active) {
        SceneObject* o = world.createObject(name);
        o->transform().setParent(&root->transform(), false);
        o->setActive(active);
        o->addComponent<Text>().setText(s);
        return o->getComponent<Text>();
    };
    Text* a = addText("a", "{Placeholder}", true);
    Text* b = addText("b", "{Placeholder}", false);
    Text* c = addText("c", "{placeholder}", true);
    Text* d = addText("d", "Keep {Placeholder}", true);
    // Added last and while the root is off, so that activation starts it with the four texts
    // already in place.
    root->addComponent<UIHidePlaceholdersOnStart>();
    root->setActive(true);
    world.step();
    EXPECT_EQ(a->text(), "");
    EXPECT_EQ(b->text(), "");
    EXPECT_EQ(c->text(), "{placeholder}");
    EXPECT_EQ(d->text(), "Keep {Placeholder}");
}

}  // namespace

namespace {

// The main menu's settings and help buttons and its consent question, with the screens loaded.
struct MenuHooks : ScreenFixture {
    MenuHooks() {
        // The menu comes last, so the screens it opens are in place before it is shown.
        for (const char* m : {"Module_Options", "Module_UI_Help", "Module_GDPR_Caution", "Module_Menu"}) loadModule(m);
        UIMainMenu::showMainMenu();
    }
    // Time passes in frames of 0.05 s. The tolerance absorbs rounding: 0.3 less six steps may
    // leave a tiny positive rest, which would otherwise cost a seventh frame.
    void wait(float seconds) {
        for (float left = seconds; left > 1e-6f; left -= 0.05f) world.step(0.05f);
    }
};

TEST_F(MenuHooks, TheMenuAsksForConsentAQuarterSecondAfterItStarts) {
    world.step(0.05f);
    EXPECT_FALSE(CanvasGDPR::Singleton->sceneObject().activeSelf());
    // Together with the first frame 0.35 s have passed, beyond the quarter second.
    wait(0.3f);
    EXPECT_TRUE(CanvasGDPR::Singleton->sceneObject().activeInHierarchy());
    clickOn(*world.find("btAgree"));
    EXPECT_EQ(Prefs::getInt("AgreedGDPR", 0), 1);
}

TEST_F(MenuHooks, SettingsAndHelpOpenTheirScreens) {
    // Stored before the quarter second is over, so the consent question does not open during the
    // wait.
    Prefs::setInt("AgreedGDPR", 1);
    wait(0.3f);
    ASSERT_TRUE(UIMainMenu::isMainMenuVisible());
    clickOn(*world.find("btSettings"));
    EXPECT_FALSE(UIMainMenu::isMainMenuVisible());
    EXPECT_TRUE(UIOptions::isAnyOptionsMenuVisible());
    EXPECT_TRUE(UIOptions::Singleton->menuOptions->activeInHierarchy());
    clickOn(*world.find("btBack"));
    ASSERT_TRUE(UIMainMenu::isMainMenuVisible());
    clickOn(*world.find("btHelp"));
    EXPECT_TRUE(UIHelp::Singleton->sceneObject().activeInHierarchy());
}

}  // namespace
