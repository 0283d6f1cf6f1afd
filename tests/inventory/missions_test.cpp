// Missions and their journal: progress reports, experience and log lines, the saved record and its
// silent replay, and the window's rows, drawn from the built-in module scenes.
#include <gtest/gtest.h>

#include "characters/PlayerSkills.h"
#include "inventory/screen_fixture.h"
#include "ui/hud/UIGameLog.h"
#include "ui/missions/MissionManager.h"
#include "ui/missions/UICanvasMissions.h"

namespace {

using MT = MissionTask;

// Loads the base game scene before the missions module and runs one frame so that their objects
// have started. The helpers read the live manager, player and log on each call and cache nothing,
// which lets a test destroy the manager and go on using them.
struct MissionsTest : ScreenWorld {
    MissionsTest() {
        loadModule("BaseGame");
        loadModule("Module_UI_Mission");
        world.step();
    }
    // Asking for the singleton creates a manager if there is none. The replay test relies on this
    // after destroying the old one; use exists() to ask without creating.
    MissionManager& mm() { return *MissionManager::Singleton(); }
    int exp() { return player->getSkills().experience; }
    // Entries already waiting to be destroyed are left out, as are lines without the word
    // "Mission", so messages from other systems don't disturb exact comparisons.
    std::vector<std::string> logLines() {  // the missions' own lines, oldest first
        std::vector<std::string> out;
        for (const auto& e : UIGameLog::Singleton->entries)
            if (e && !e->sceneObject().isPendingDestroy() &&
                e->txtText->text().find("Mission") != std::string::npos)
                out.push_back(e->txtText->text());
        return out;
    }
    // Finds a step by name across the missions, returning the first match. An unknown name is
    // recorded as a failure and the very first step is returned, so the caller still gets a valid
    // reference and the test runs on to its end.
    MissionStep& step(const std::string& name) {
        for (const auto& m : mm().missions)
            for (const auto& s : m->tasks)
                if (s->name == name) return *s;
        ADD_FAILURE() << "no step " << name;
        return *mm().missions[0]->tasks[0];
    }
    // The reward per sub-step is part of the text. If it changes from 5, this line and the
    // experience sums in the tests must change together.
    static std::string subLine(const std::string& label) {
        return "<b><color=green>Mission complete (+5XP): </color></b>" + label;
    }
    static std::string bonusLine(int xp) {
        return "<b><color=green>Mission XP Bonus: " + std::to_string(xp) + " </color></b>";
    }
};

TEST_F(MissionsTest, SixMissionsInOrderWithTheirSteps) {
    struct Row {
        const char* mission;
        std::vector<std::string> steps;
    } rows[] = {
        {"Tutorial - Looting", {"Loot storage box"}},
        {"Tutorial - Base", {"Sleeping Bag Usage", "Building With Hammer", "Workbenches", "Scrapbenches"}},
        {"Tutorial - Trees", {"Harvest First Tree", "Mass Trees Cutting"}},
        {"Tutorial - Hunting",
         {"Your First Hunt", "The Wolves Hunt", "The Rabbit Hunt", "The Tiger Hunt", "The Bird Hunt"}},
        {"Tutorial - Social", {"Friendly survivors", "Meet Groups"}},
        {"Tutorial - Zombies", {"Zombie Hunt Beginning", "Mass Zombies Hunt"}},
    };
    // Stops the test on a wrong count, because the loop below indexes both the missions and the
    // rows up to 6.
    ASSERT_EQ(mm().missions.size(), 6u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mm().missions[i]->name, rows[i].mission);
        std::vector<std::string> names;
        for (const auto& s : mm().missions[i]->tasks) names.push_back(s->name);
        EXPECT_EQ(names, rows[i].steps) << rows[i].mission;
    }
    EXPECT_EQ(step("Mass Zombies Hunt").longDesc, "");
    EXPECT_EQ(step("The Rabbit Hunt").subSteps[2].name, "Find and kill 100 rabbits");
    EXPECT_EQ(step("Scrapbenches").expReward, 250);
}

TEST_F(MissionsTest, ReportsTickSubStepsPayAndLogInOrder) {
    // Expected experience is given relative to this value, so the tests don't depend on what the
    // player starts with.
    const int start = exp();
    // A code no sub-step waits for only keeps its record.
    MissionManager::completeTaskSafe(MT::KillWolf, 1);
    EXPECT_EQ(mm().valueOf(MT::KillWolf), 1);
    EXPECT_EQ(exp(), start);
    EXPECT_TRUE(logLines().empty());

    // A statistic below the threshold changes nothing; a jump ticks 10 and 50 in one report.
    MissionManager::completeTaskSafe(MT::Stat_KillWolves, 1);
    MissionManager::completeTaskSafe(MT::Stat_KillWolves, 9);
    EXPECT_FALSE(step("The Wolves Hunt").subSteps[0].bComplete);
    // 60 passes the thresholds 10 and 50 but not 100: two sub-steps at 5 XP each give 10, and the
    // step itself stays open.
    MissionManager::completeTaskSafe(MT::Stat_KillWolves, 60);
    EXPECT_TRUE(step("The Wolves Hunt").subSteps[0].bComplete);
    EXPECT_TRUE(step("The Wolves Hunt").subSteps[1].bComplete);
    EXPECT_FALSE(step("The Wolves Hunt").bCompleted);
    EXPECT_EQ(exp(), start + 10);
    // A smaller count never lowers the record.
    MissionManager::completeTaskSafe(MT::Stat_KillWolves, 5);
    EXPECT_EQ(mm().valueOf(MT::Stat_KillWolves), 60);

    // The third total finishes the step: the sub-step line, then the bonus.
    MissionManager::completeTaskSafe(MT::Stat_KillWolves, 100);
    EXPECT_TRUE(step("The Wolves Hunt").bCompleted);
    // Three sub-steps at 5 XP make 15, and finishing the step adds its own reward of 1000. The two
    // parts of the payment are separate, hence the separate log lines.
    EXPECT_EQ(exp(), start + 15 + 1000);
    MissionManager::completeTaskSafe(MT::Stat_KillWolves, 120);  // paid once only
    EXPECT_EQ(exp(), start + 15 + 1000);
    // Comparing the full list also shows that the jump to 60 logged its two lines in ascending
    // order and that the lower, repeated and unawaited reports logged nothing.
    EXPECT_EQ(logLines(), (std::vector<std::string>{subLine("Find and kill 10 wolves"),
                                                    subLine("Find and kill 50 wolves"),
                                                    subLine("Find and kill 100 wolves"), bonusLine(1000)}));
}

// The record holds the reported codes and values, not the ticks or the experience. On reading, the
// ticks are worked out again from the values, while payment and log lines are held back, as they
// were given when the reports first came.
TEST_F(MissionsTest, RecordBytesAndASilentReplay) {
    MissionManager::completeTaskSafe(MT::OpenYourInventory, 1);
    MissionManager::completeTaskSafe(MT::Stat_KillZombies, 12);
    MissionManager::completeTaskSafe(MT::KillWolf, 1);
    host::BinaryWriter bw;
    mm().writeToFile(bw);
    // An int32 count of 3, then a pair of int32 code and value for each report in order of
    // arrival: (7, 1), (35, 12), (2, 1). That makes 4 + 3 * 8 = 28 bytes, low byte first. The
    // codes are the enum's values, so renumbering it would break saved records.
    const std::vector<uint8_t> want = {3, 0, 0,  0, 7, 0, 0, 0, 1, 0, 0, 0, 35, 0,
                                       0, 0, 12, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0,  0};
    EXPECT_EQ(bw.bytes(), want);

    // A fresh manager, as on a newly loaded map, replays without lines or experience.
    host::destroyNow(&mm().sceneObject());
    EXPECT_FALSE(MissionManager::exists());
    // Both baselines are taken after the original reports were paid and logged, so a replay that
    // paid again would show up as a difference.
    const int before = exp();
    const size_t lines = logLines().size();
    host::BinaryReader br(bw.bytes());
    ASSERT_TRUE(mm().readFromFile(br));
    EXPECT_EQ(mm().complete.size(), 3u);
    EXPECT_EQ(mm().complete[1].task, MT::Stat_KillZombies);
    EXPECT_EQ(mm().complete[1].val, 12);
    // The stored 12 is enough to tick the first zombie total again, and the inventory report ticks
    // the first sub-step of the sleeping bag.
    EXPECT_TRUE(step("Mass Zombies Hunt").subSteps[0].bComplete);
    EXPECT_TRUE(step("Sleeping Bag Usage").subSteps[0].bComplete);
    EXPECT_EQ(exp(), before);
    EXPECT_EQ(logLines().size(), lines);

    // A count of zero or below is a valid empty record, even with bytes left over. A count that
    // needs more bytes than remain fails and keeps nothing: 5 records need 40 bytes where 8
    // follow, so even the complete first pair is dropped.
    struct Bad {
        const char* name;
        std::vector<uint8_t> bytes;
        bool ok;
        size_t records;
    } bad[] = {
        {"zero records", {0, 0, 0, 0}, true, 0},
        {"negative count", {0xff, 0xff, 0xff, 0xff, 7, 0, 0, 0}, true, 0},
        {"count beyond the bytes", {5, 0, 0, 0, 7, 0, 0, 0, 1, 0, 0, 0}, false, 0},
        {"cut inside a record", {1, 0, 0, 0, 7, 0}, false, 0},
        {"an unknown code is kept", {1, 0, 0, 0, 99, 0, 0, 0, 4, 0, 0, 0}, true, 1},
    };
    for (const Bad& b : bad) {
        // Gives each row a manager without records, so that the size checked below comes from this
        // row's bytes alone.
        host::destroyNow(&mm().sceneObject());
        host::BinaryReader r(b.bytes);
        EXPECT_EQ(mm().readFromFile(r), b.ok) << b.name;
        EXPECT_EQ(mm().complete.size(), b.records) << b.name;
    }
}

TEST_F(MissionsTest, WindowRowsFollowProgress) {
    EXPECT_FALSE(UICanvasMissions::isMissionMenuVisibleSafe());
    // Completed before the window is first built: shown with the check mark at once.
    for (MT t : {MT::FindStorageBox, MT::OpenStorageBox, MT::TakeItemsFromStorageBox, MT::StartCarryingBox})
        MissionManager::completeTaskSafe(t, 1);
    UICanvasMissions::showMissionsSafe();
    world.step();
    ASSERT_TRUE(UICanvasMissions::isMissionMenuVisibleSafe());
    UICanvasMissions& w = *UICanvasMissions::Singleton;
    ASSERT_EQ(w.groups.size(), 6u);
    EXPECT_EQ(w.groups[1]->title->text(), "Tutorial - Base");
    ASSERT_EQ(w.groups[1]->subItems.size(), 4u);
    // The finished step has the check mark, while the untouched sleeping bag step below still has
    // the square.
    EXPECT_EQ(w.groups[0]->subItems[0]->img->sprite.get(), w.spr_checkmark.get());
    UIMissionSubItem* bag = w.groups[1]->subItems[0].get();
    EXPECT_EQ(bag->txt->text(), "Sleeping Bag Usage");
    EXPECT_EQ(bag->img->sprite.get(), w.spr_square.get());

    // Tapping a step shows its check boxes and description; reports tick them as they come.
    tapOn(bag->sceneObject());
    ASSERT_EQ(w.subSubItems.size(), 4u);
    EXPECT_EQ(w.subSubItems[1]->tgTxt->text(), "Put Sleeping Bag in Hands Slot");
    EXPECT_FALSE(w.subSubItems[0]->tg->isOn());
    // The first 40 characters cover the heading, the line break and the start of the next size
    // tag.
    EXPECT_EQ(w.txtDsc->text().substr(0, 40), "<size=30>Sleeping Bag Usage</size>\n<size");
    EXPECT_NE(w.txtDsc->text().find("(+25 XP) </color></size>\n\n<size=12>Sleeping Bag is used"),
              std::string::npos);
    // The report reaches the box through the open window: nothing is tapped or reopened between it
    // and the check.
    MissionManager::completeTaskSafe(MT::OpenYourInventory, 1);
    EXPECT_TRUE(w.subSubItems[0]->tg->isOn());

    // Another step replaces the boxes; the first step's sub-steps no longer reach any row.
    UIMissionSubItem* zombies = w.groups[5]->subItems[1].get();
    tapOn(zombies->sceneObject());
    ASSERT_EQ(w.subSubItems.size(), 3u);
    EXPECT_NE(w.txtDsc->text().find("<size=12></size>"), std::string::npos);  // no long description
    // Lets a frame pass after the switch, so the reports below arrive when the old boxes have been
    // replaced.
    world.step();
    // With the earlier inventory report these are the four sub-steps of the sleeping bag. The step
    // finishes while another one is selected, and its row in the group list must still change to
    // the check mark.
    for (MT t : {MT::PutSleepingBagInHands, MT::PlaceSleepingBagOnGround, MT::SaveGame})
        MissionManager::completeTaskSafe(t, 1);
    EXPECT_EQ(bag->img->sprite.get(), w.spr_checkmark.get());

    // A title tap collapses its group; the first tap follows the template's flag.
    EXPECT_TRUE(w.groups[3]->subItems[0]->sceneObject().activeSelf());
    tapOn(w.groups[3]->title->sceneObject());
    // Collapsing deactivates the rows and keeps them, so the second tap below can show the same
    // row again.
    EXPECT_FALSE(w.groups[3]->subItems[0]->sceneObject().activeSelf());
    world.step();
    EXPECT_FALSE(w.groups[3]->bDirty);  // the layout was rebuilt the frame after
    tapOn(w.groups[3]->title->sceneObject());
    EXPECT_TRUE(w.groups[3]->subItems[0]->sceneObject().activeSelf());

    host::SceneObject* close = world.find("btClose");
    ASSERT_NE(close, nullptr);
    tapOn(*close);
    EXPECT_FALSE(UICanvasMissions::isMissionMenuVisibleSafe());
}

// Runs in a bare world without the fixture, so no window exists. The query must answer false and
// the show call must do nothing, without loading the module or failing.
TEST(MissionsAbsent, WindowQueriesWithoutTheModule) {
    host::World world;
    EXPECT_FALSE(UICanvasMissions::isMissionMenuVisibleSafe());
    UICanvasMissions::showMissionsSafe();
    EXPECT_FALSE(UICanvasMissions::isMissionMenuVisibleSafe());
}

}  // namespace
