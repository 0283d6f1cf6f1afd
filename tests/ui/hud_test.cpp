/*
 * Tests the in-game display: ammo, health, food and level widgets, the name under the crosshair,
 * the game log and the pickup feed. The fixture loads the base module and steps one frame so that
 * the widgets have started; the tests then hand in values and read back texts, fill amounts and
 * rows. The log and the feed age their rows as the world is stepped, so their tests count time in
 * frames of 0.1 s. Log lines and empty filler lines share one list, which a frame fills up to the
 * number of rows that fit.
 */
#include "ScreenFixture.h"
#include "characters/PlayerSkills.h"
#include "characters/TestVMAnim.h"
#include "host/core/Log.h"
#include "items/ViewWeapon.h"
#include "ui/hud/HUDWidgets.h"
#include "ui/hud/UIGameLog.h"
#include "ui/hud/UITakenItems.h"

using namespace host;

namespace {

struct Hud : ScreenFixture {
    Hud() {
        loadModule("BaseGame");
        world.step();  // the widgets start
    }
    UIGameLog& log() { return *UIGameLog::Singleton; }
    // The template is a sibling of the lines and is left out. So are lines already marked for
    // destruction, which stay children until the frame ends.
    std::vector<std::string> shownLines() {  // texts of the log's lines in sibling order
        std::vector<std::string> out;
        Transform* parent = log().pfbEntry->transform().parent();
        for (Transform* c : parent->children()) {
            auto* e = c->sceneObject().getComponent<UIGameLogEntry>();
            if (e && e != log().pfbEntry.get() && !c->sceneObject().isPendingDestroy())
                out.push_back(e->txtText->text());
        }
        return out;
    }
    static bool add(const std::string& s, bool stack = true) {
        return UIGameLog::addLogEntrySafe(s, Color::white(), FontStyle::Normal, nullptr, stack);
    }
};

TEST_F(Hud, AmmoCounterFormsAndSkipsRepeats) {
    UIAmmoCounts* a = UIAmmoCounts::Singleton.get();
    ASSERT_NE(a, nullptr);
    struct Case {
        // A clip of -1 blanks the text and a maximum of -1 leaves the clip alone, but a total of
        // -1 is printed as it is.
        int clip, max, total;
        const char* shown;
    } cases[] = {{17, 30, 120, "17/30 120"}, {-1, 30, 120, ""}, {3, -1, -1, "3"}, {3, 30, -1, "3/30 -1"}};
    for (const Case& c : cases) {
        a->setAmmoCounts(c.clip, c.max, c.total);
        EXPECT_EQ(a->txt->text(), c.shown);
    }
    // A text the widget would not write itself makes a redraw visible. The last case left 3, 30,
    // -1 as the stored values, so the call below has to return early.
    a->txt->setText("drawn elsewhere");
    a->setAmmoCounts(3, 30, -1);  // the same values again change nothing
    EXPECT_EQ(a->txt->text(), "drawn elsewhere");
}

TEST_F(Hud, HealthAndFoodBarsFillByShareAndAnEmptyMaximumShowsEmpty) {
    UIHealthBar* h = UIHealthBar::Singleton.get();
    UIFoodBar* f = UIFoodBar::Singleton.get();
    ASSERT_NE(h, nullptr);
    ASSERT_NE(f, nullptr);
    // Same trick as for the ammo: the marker text survives only if setHealth skips values equal to
    // the stored ones.
    h->textHealth->setText("untouched");
    h->setHealth(0, 0);  // the starting values: nothing is drawn
    EXPECT_EQ(h->textHealth->text(), "untouched");
    h->setHealth(40, 100);
    EXPECT_EQ(h->textHealth->text(), "HP: 40/100");
    EXPECT_FLOAT_EQ(h->imgHealth->fillAmount(), 0.4f);
    h->setHealth(5, 0);  // a zero maximum would divide by zero
    EXPECT_EQ(h->textHealth->text(), "HP: 5/0");
    EXPECT_FLOAT_EQ(h->imgHealth->fillAmount(), 0.0f);
    // The food bar's fields bear the health names too. 30 / 120 fills a quarter.
    f->setFood(30, 120);
    EXPECT_EQ(f->textHealth->text(), "Food: 30/120");
    EXPECT_FLOAT_EQ(f->imgHealth->fillAmount(), 0.25f);
    EXPECT_EQ(f->imgHealth->type, ImageType::Filled);
}

TEST_F(Hud, LevelBarShowsTheShareOfTheLevelEarned) {
    SceneObject* player = world.createObject("Player");
    PlayerSkills& skills = player->addComponent<TestVMAnim>().skills;
    skills.level = 3;
    // Level 3 runs from 200 to 400 experience: 280 is 40 % of the way.
    skills.experience = 280;
    UILevelBar::updateLevelBarSafe();
    UILevelBar* bar = UILevelBar::Singleton.get();
    EXPECT_EQ(bar->txtText->text(), "LVL 3");
    EXPECT_NEAR(bar->imgBar->fillAmount(), 0.4f, 1e-6);
    // percent is the part still to go, 100 - 40, and not the share drawn in the bar.
    EXPECT_EQ(skills.percent, 60);
}

TEST_F(Hud, NameUnderTheCrosshair) {
    UnderCrosshairNameDisplay::setValues("Bandit", "Reds");
    UnderCrosshairNameDisplay::setColors(Color::red());
    UnderCrosshairNameDisplay* d = UnderCrosshairNameDisplay::Singleton.get();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->txtName->text(), "Bandit");
    EXPECT_EQ(d->txtGroup->text(), "Reds");
    EXPECT_EQ(d->txtGroup->color, Color::red());
    // Hiding switches the whole object off, so show has to reach it through the Singleton while it
    // is inactive.
    UnderCrosshairNameDisplay::hide();
    EXPECT_FALSE(d->sceneObject().activeSelf());
    UnderCrosshairNameDisplay::show();
    EXPECT_TRUE(d->sceneObject().activeSelf());
}

TEST_F(Hud, LogFillsItsRowsWithFillersBelowTheRealLines) {
    ASSERT_EQ(log().rowsThatFit(), 6);  // 150 high, lines of 25
    EXPECT_EQ(log().entries.size(), 6u);
    EXPECT_TRUE(add("First."));
    EXPECT_TRUE(add("Second."));
    world.step();
    // Real lines take the place of fillers, so the total stays at six: two texts and four empty
    // lines.
    EXPECT_EQ(log().entries.size(), 6u);
    EXPECT_EQ(shownLines(), (std::vector<std::string>{"First.", "Second.", "", "", "", ""}));
}

TEST_F(Hud, RepeatsStackOnTheNewestLineOnly) {
    add("No items to eat.");
    add("No items to eat.");
    add("No items to eat.");
    world.step();
    // The full stop goes when a count is added. The comparison has to use the original text,
    // because the third repeat would not match the shown "No items to eat(x2)".
    EXPECT_EQ(shownLines()[0], "No items to eat(x3)");
    add("Other.");
    // "Other." is now the newest line, so the older one with the same text is not counted up.
    add("No items to eat.");
    world.step();
    auto lines = shownLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
              (std::vector<std::string>{"No items to eat(x3)", "Other.", "No items to eat."}));
    // The new line's flag decides: a repeat added without stacking is a new line, and a stacking
    // repeat stacks onto a line that was added without it.
    add("Plain.", false);
    add("Plain.", false);
    add("Plain.", true);
    world.step();
    // Five real lines fit in the six rows, so none has been pushed out and indices 2 to 4 are the
    // last three.
    lines = shownLines();
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 2, lines.begin() + 5),
              (std::vector<std::string>{"No items to eat.", "Plain.", "Plain(x2)"}));
}

TEST_F(Hud, LinesShowTheirIconOnlyWhenGivenOne) {
    auto icon = Sprite::create(nullptr, Rect(0, 0, 24, 24));
    UIGameLog::addLogEntrySafe("Picked up.", Color::green(), FontStyle::Bold, icon.get(), false);
    add("No icon.");
    // No frame has been stepped since the two calls, so they are the last two entries, newest at
    // the back.
    UIGameLogEntry* withIcon = log().entries[log().entries.size() - 2].get();
    UIGameLogEntry* without = log().entries.back().get();
    EXPECT_TRUE(withIcon->imgIcon->sceneObject().activeSelf());
    EXPECT_EQ(withIcon->imgIcon->sprite.get(), icon.get());
    EXPECT_EQ(withIcon->txtText->color, Color::green());
    EXPECT_EQ(withIcon->txtText->fontStyle, FontStyle::Bold);
    EXPECT_FALSE(without->imgIcon->sceneObject().activeSelf());
}

TEST_F(Hud, StackingAnEmptyTextErasesNothing) {
    // Stacking turns "Plain." into "Plain(x2)"; an empty text has no character to drop and becomes
    // the count alone.
    UIGameLogEntry* first = log().addEntry(Color::white(), FontStyle::Normal, "", nullptr, true, false);
    UIGameLogEntry* again = log().addEntry(Color::white(), FontStyle::Normal, "", nullptr, true, false);
    EXPECT_EQ(first, again);  // all lines are fillers with an empty text, so it stacks onto the newest
    // The first call stacked onto a filler already, so only a lower bound is asked and the exact
    // number is taken from the line.
    ASSERT_GE(again->stackCount, 2);
    EXPECT_EQ(again->txtText->text(), "(x" + std::to_string(again->stackCount) + ")");
}

TEST_F(Hud, LinesFadeInTheirLastSecondAndGoAfter25Seconds) {
    add("Game saved.");
    world.step(0.1f);
    // entries keeps the newest line at the back, although on screen it stands above the fillers.
    UIGameLogEntry* line = log().entries.back().get();
    ASSERT_EQ(line->origText, "Game saved.");
    world.stepFrames(234, 0.1f);  // 23.5 s in all
    EXPECT_FLOAT_EQ(line->txtText->rendererAlpha(), 1.0f);
    // Fading runs from 24 s to 25 s, so about half the alpha is left. The wide bounds allow for
    // rounding over hundreds of small steps.
    world.stepFrames(10, 0.1f);  // 24.5 s: fading
    EXPECT_LT(line->txtText->rendererAlpha(), 0.9f);
    EXPECT_GT(line->txtText->rendererAlpha(), 0.1f);
    // The Ref reads as empty once the line is destroyed, whereas the plain pointer must not be
    // used after the next steps, which reach 25.1 s.
    Ref<UIGameLogEntry> ref(line);
    world.stepFrames(6, 0.1f);
    EXPECT_FALSE(ref);
    EXPECT_EQ(log().entries.size(), 6u);
    EXPECT_EQ(shownLines(), std::vector<std::string>(6, ""));
}

TEST_F(Hud, ATemplateWithoutHeightStillShowsOneRow) {
    RectTransform::of(log().pfbEntry->sceneObject()).setSizeDelta({560, 0});
    // The log remembers the line height, so this copy is zeroed along with the template's. The row
    // count divides by the height and has to end at one at least.
    log().entryH = 0;
    world.step();
    EXPECT_EQ(log().rowsThatFit(), 1);
    EXPECT_EQ(log().entries.size(), 1u);
}

TEST_F(Hud, ALogWhoseTemplateIsGoneAddsNothingAndKeepsRunning) {
    destroy(&log().pfbEntry->sceneObject());
    // Lets the destruction of the template take effect before the list is emptied.
    world.step();
    while (!log().entries.empty()) log().removeOldestEntry();
    world.step();  // must not try to make fillers for ever
    EXPECT_TRUE(log().entries.empty());
    // True says that a log exists, not that a line was added: the list stays empty.
    EXPECT_TRUE(add("Lost."));
    EXPECT_TRUE(log().entries.empty());
}

// With no log published the answer is false, so a caller can tell this from the case above.
TEST(GameLogAbsent, SafeEntryAnswersFalse) {
    World world;
    EXPECT_FALSE(UIGameLog::addLogEntrySafe("x", Color::white(), FontStyle::Bold, nullptr, true));
}

TEST_F(Hud, PickupFeedKeepsFourRowsNewestOnTopForFiveSeconds) {
    UITakenItems* feed = UITakenItems::Singleton.get();
    ASSERT_NE(feed, nullptr);
    SceneObject* ammoObj = world.createObject("ammo");
    ViewWeapon& ammo = ammoObj->addComponent<ViewWeapon>();
    ammo.itemType = ItemType::Ammo_SMG;
    ammo.curClipSize = 30;
    ammo.uiName = "SMG Ammo";
    SceneObject* rifleObj = world.createObject("rifle");
    ViewWeapon& rifle = rifleObj->addComponent<ViewWeapon>();
    // A weapon counts as one piece, so its clip of 30 must not appear, while ammo shows its clip
    // size as the amount.
    rifle.itemType = ItemType::WP_AK47;
    rifle.curClipSize = 30;
    rifle.uiName = "AK47";

    feed->addItem(&ammo);
    feed->addItem(&rifle);
    // Makes the first two rows one second older than those that follow.
    world.stepFrames(10, 0.1f);
    feed->addExp(50);
    feed->addMsg("Hello");
    ASSERT_EQ(feed->list.size(), 4u);
    EXPECT_EQ(feed->list[0]->txt->text(), "+30 SMG Ammo");
    EXPECT_EQ(feed->list[1]->txt->text(), "+1 AK47");
    EXPECT_EQ(feed->list[2]->txt->text(), "+50 EXP");
    EXPECT_FALSE(feed->list[2]->img->sceneObject().activeSelf());
    // list runs from oldest to newest, but the rows on screen are the other way round: the last of
    // the list is the first child.
    EXPECT_EQ(feed->list[0]->transform().parent()->child(0), &feed->list[3]->transform());  // newest first
    Ref<UITakenItem> oldest = feed->list[0];
    // A fifth row pushes out the oldest at once, whatever its age, and the rifle moves to the
    // front of the list.
    feed->addMsg("Fifth");
    EXPECT_EQ(feed->list.size(), 4u);
    EXPECT_EQ(feed->list[0]->txt->text(), "+1 AK47");
    // The rifle's row reaches 1.0 + 4.1 = 5.1 s and goes, leaving the experience, "Hello" and
    // "Fifth".
    world.stepFrames(41, 0.1f);  // the rifle's row passes 5 s, the later ones have had 4.1 s
    EXPECT_FALSE(oldest);
    EXPECT_EQ(feed->list.size(), 3u);
    EXPECT_EQ(feed->list[0]->txt->text(), "+50 EXP");
    // Brings the remaining three to 5.1 s as well.
    world.stepFrames(10, 0.1f);
    EXPECT_TRUE(feed->list.empty());
}

}  // namespace
