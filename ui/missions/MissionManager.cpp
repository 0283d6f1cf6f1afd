/*
 * Turns progress reports into ticked sub-steps, paid experience and saved records, and holds the
 * data of the built-in missions. A report enters through completeTaskSafe or, when loading,
 * through readFromFile; both lead to completeTask, which ticks matching sub-steps, then settles
 * the steps, then raises the record of that code. Ticks and records are separate state: awake
 * builds the missions unticked, and a load brings the ticks back by replaying the records against
 * them. The missions must therefore be built before the first report, as a step added afterwards
 * misses it until the code is reported again.
 */
#include "ui/missions/MissionManager.h"

#include <algorithm>

#include "characters/TestVMAnim.h"
#include "host/core/World.h"
#include "ui/hud/UIGameLog.h"
#include "ui/missions/UICanvasMissions.h"

HOST_REGISTER(MissionManager)

using MT = MissionTask;

// The brace list follows the field order of MissionSubStep, so reordering those fields means
// changing this line too. Appending may move the existing sub-steps in memory; hold no reference
// into subSteps across a call.
void MissionStep::addSubStep(std::string label, MissionTask task, int32_t count) {
    subSteps.push_back({std::move(label), task, count, false, {}});
}

// An empty list also counts as complete, so a step needs its sub-steps before any report arrives.
// Otherwise the first report, whatever its code, would finish the step.
bool MissionStep::areAllSubstepsComplete() const {
    return std::all_of(subSteps.begin(), subSteps.end(), [](const MissionSubStep& s) { return s.bComplete; });
}

MissionManager* MissionManager::Singleton() {
    if (MissionManager* m = s_singleton.get()) return m;
    // The new component's awake sets s_singleton, which is how later calls find this object
    // instead of making another.
    host::SceneObject* go = host::createObject("MissionMan");
    return &go->addComponent<MissionManager>();
}

void MissionManager::awake() {
    // The latest manager to wake takes over the singleton, and onDestroy clears it only if it
    // still points to the one being destroyed.
    s_singleton = this;
    buildMissions();
}

// A report made while no manager exists creates one, so callers need no check. Use exists() to ask
// without creating.
void MissionManager::completeTaskSafe(MissionTask mt, int32_t cnt) {
    Singleton()->completeTask(mt, cnt, false);
}

// cnt is a running total, not an increment: it is compared directly with each taskCount and
// nothing is added up. With Stat_KillWolves and cnt 60, the sub-steps for 10 and 50 are ticked in
// one call and the one for 100 stays open, while sixty reports of 1 would tick none of them.
void MissionManager::completeTask(MissionTask mt, int32_t cnt, bool silent) {
    for (const auto& m : missions) {
        for (const auto& step : m->tasks) {
            // Sub-steps are matched by code alone, not by position, so those of one step can be
            // ticked in any order. The test of bComplete keeps a repeated report from paying for
            // the same sub-step again.
            for (MissionSubStep& sub : step->subSteps)
                if (!sub.bComplete && sub.taskCode == mt && cnt >= sub.taskCount) markAsComplete(sub, silent);
            // Runs for every step, even one without this code. It follows the inner loop so that
            // the last tick and the step bonus fall in the same report.
            refreshStepCompleteState(*step, silent);
        }
    }
    // A record is made even when no sub-step waits for the code, so valueOf and the save still
    // know it. The value only rises: after 60, a report of 12 leaves 60, and a count of 0 or less
    // leaves a new record at 0.
    CompletedTask& record = registerTask(mt);
    if (record.val < cnt) record.val = cnt;
}

// The search before appending keeps one record per code. The returned reference points into the
// vector, and a later call that appends can invalidate it, so use it at once as completeTask does.
CompletedTask& MissionManager::registerTask(MissionTask mt) {
    for (CompletedTask& c : complete)
        if (c.task == mt) return c;
    complete.push_back({mt, 0});
    return complete.back();
}

// Does not test bComplete itself; the caller has to, or the experience is paid twice.
void MissionManager::markAsComplete(MissionSubStep& sub, bool silent) {
    sub.bComplete = true;
    // A row is linked only once its step has been selected in the window. Without one the tick
    // lives in bComplete alone and is read when the row is made. This stands before the silent
    // return so that a load also updates a row on screen.
    if (UIMissionSubSubItem* row = sub.linkedUI.get()) row->setChecked(true);
    if (silent) return;
    // The 5 in this text is a literal and has to be kept equal to kSubStepExp.
    UIGameLog::addLogEntrySafe("<b><color=green>Mission complete (+5XP): </color></b>" + sub.name,
                               host::Color::white(), host::FontStyle::Normal, nullptr, false);
    if (TestVMAnim* player = TestVMAnim::Singleton.get()) player->addExp(kSubStepExp);
}

void MissionManager::refreshStepCompleteState(MissionStep& step, bool silent) {
    const bool all = step.areAllSubstepsComplete();
    // bCompleted lets the bonus through once, and it is set in silent mode too, so a step finished
    // by a load does not pay on the next live report. Done live, the looting step gives 4 * 5 for
    // its sub-steps plus 25 here, 45 in all.
    if (all && !step.bCompleted) {
        step.bCompleted = true;
        if (!silent) {
            if (TestVMAnim* player = TestVMAnim::Singleton.get()) player->addExp(step.expReward);
            UIGameLog::addLogEntrySafe(
                "<b><color=green>Mission XP Bonus: " + std::to_string(step.expReward) + " </color></b>",
                host::Color::white(), host::FontStyle::Normal, nullptr, false);
        }
    }
    // Outside the condition, so the row's picture is set on every report, whether or not the state
    // changed.
    if (UIMissionSubItem* row = step.linkedUISubMission.get()) row->setComplete(all);
}

// The result cannot tell a code that was never reported from one recorded with 0.
int32_t MissionManager::valueOf(MissionTask mt) const {
    for (const CompletedTask& c : complete)
        if (c.task == mt) return c.val;
    return 0;
}

// Ticks and bCompleted are not written, as they follow from the counts on loading. The file holds
// the numeric codes, so renumbering MissionTask would change the meaning of existing saves. Three
// records take 4 + 3 * 8 = 28 bytes.
void MissionManager::writeToFile(host::BinaryWriter& bw) const {
    bw.writeInt32(static_cast<int32_t>(complete.size()));
    for (const CompletedTask& c : complete) {
        bw.writeInt32(static_cast<int32_t>(c.task));
        bw.writeInt32(c.val);
    }
}

// Merges into the present state instead of clearing it: existing ticks stay, and the higher count
// wins, also when a code occurs twice in the data. Records read before a failure stay applied.
bool MissionManager::readFromFile(host::BinaryReader& br) {
    int32_t n = br.readInt32();
    if (br.failed()) return false;
    // A count of zero or below is a success with nothing to replay.
    if (n <= 0) return true;
    // 8 is the size of one record in bytes, two int32 values; it has to change if writeToFile
    // stores more per record.
    if (!br.checkCount(n, 8)) return false;
    for (int32_t i = 0; i < n; ++i) {
        // Unknown codes are kept as they are: a newer game may know them.
        auto task = static_cast<MissionTask>(br.readInt32());
        int32_t val = br.readInt32();
        // Tested after both reads and before use, so a half-read record is not replayed.
        if (br.failed()) return false;
        // Silent, so that loading neither pays experience again nor fills the game log. An unknown
        // code matches no sub-step but still gets a record, which the next writeToFile puts out
        // again.
        completeTask(task, val, true);
    }
    return true;
}

// ---- the built-in missions -------------------------------------------------------------------

namespace {

struct Sub {
    const char* label;
    MT task;
    int32_t count;
};

// exp is the bonus for the whole step, on top of kSubStepExp for each sub-step. Of the text
// pointers only longDesc may be null.
std::shared_ptr<MissionStep> step(const char* name, int32_t exp, const char* shortDesc, const char* longDesc,
                                  std::initializer_list<Sub> subs) {
    auto s = std::make_shared<MissionStep>();
    s->setName(name);
    s->setExp(exp);
    s->setShortDesc(shortDesc);
    // A std::string must not be built from a null pointer, and the large zombie hunt below passes
    // one.
    s->setLongDesc(longDesc ? longDesc : "");
    for (const Sub& sub : subs) s->addSubStep(sub.label, sub.task, sub.count);
    return s;
}

// The three totals of a statistic: 10, 50 and 100 of the named prey.
std::shared_ptr<MissionStep> huntStep(const char* name, const char* shortDesc, const char* longDesc,
                                      const char* prey, MT task) {
    const std::string p = prey;
    // Starts without sub-steps and gets them in the loop, before the step is put into a mission.
    // All three wait for the same code, so a finished hunt pays 3 * 5 + 1000 = 1015.
    auto s = step(name, 1000, shortDesc, longDesc, {});
    for (int n : {10, 50, 100}) s->addSubStep("Find and kill " + std::to_string(n) + " " + p, task, n);
    return s;
}

}  // namespace

void MissionManager::buildMissions() {
    // Drops the manager's hold on the old steps, so window rows made from them find their weak
    // links empty. The records in complete are neither cleared nor replayed here.
    missions.clear();
    auto add = [&](const char* name, std::initializer_list<std::shared_ptr<MissionStep>> steps) {
        auto m = std::make_shared<MissionDef>();
        m->name = name;
        // Elements of an initializer_list are const, so the shared pointer is copied rather than
        // moved.
        for (const auto& s : steps) m->addSubTask(s);
        missions.push_back(std::move(m));
    };

    add("Tutorial - Looting",
        {step(
            "Loot storage box", 25, "Find, open and loot some items from any container.",
            "There are many abandoned stashes, boxes, crates, barrels and bags in the world around you. Some "
            "are inside bases, some are spawned randomly, some are dropped by other survivals. Try to find "
            "them and loot them to get some nice items!",
            {{"Find storage box", MT::FindStorageBox, 1},
             {"Open storage box", MT::OpenStorageBox, 1},
             {"Drag items to your inventory", MT::TakeItemsFromStorageBox, 1},
             {"Pick up and carry box", MT::StartCarryingBox, 1}})});

    // Completed live, the four steps pay 25 + 100 + 150 + 250 in bonuses and 13 * 5 for the
    // sub-steps, 590 in all.
    add("Tutorial - Base",
        {step(
             "Sleeping Bag Usage", 25, "Start your own base by placing Sleeping Bag in a good place.",
             "Sleeping Bag is used to save your game progress. You always start game with a Sleeping Bag. In "
             "order to save your game, you must correctly place Sleeping Bag on ground. You can do it by "
             "equipping it into your hands and then placing it where you want. Sleeping Bag save icon will "
             "allow you to save game progress. Saving game will only save things within a certain radius "
             "from "
             "your Sleeping Bag.",
             {{"Open your Inventory", MT::OpenYourInventory, 1},
              {"Put Sleeping Bag in Hands Slot", MT::PutSleepingBagInHands, 1},
              {"Place Sleeping Bag on Ground", MT::PlaceSleepingBagOnGround, 1},
              {"Enter 'floppy disk' icon to save", MT::SaveGame, 1}}),
         step("Building With Hammer", 100, "Start building stuff with hammer.",
              "Hammer is used to build new stuff from base materials. You must find or buy a hammer, then "
              "equip "
              "it into your hands. You also should have some materials in your inventory (like wood). Only "
              "things built within a certain radius from your Sleeping Bag are saved!",
              {{"Get or buy a Hammer", MT::GetHammer, 1},
               {"Put Hammer in Hands Slot", MT::EquipHammer, 1},
               {"Use Hammer to build something", MT::BuildSomethingWithHammer, 1}}),
         step("Workbenches", 150, "Create your own workbench.",
              "Workbench is a place where you can craft more advanced things. Workbench can be build with "
              "Hammer. Remember to build workbenches within your base radius.",
              {{"Build workbench", MT::BuildWorkbench, 1},
               {"Use workbench", MT::UseWorkbench, 1},
               {"Create something", MT::CreateSomethingAtWorkbench, 1}}),
         step(
             "Scrapbenches", 250, "Scrap items into base materials.",
             "Scrapbench (in opposite to workbench) is used to scrap items into base materials. This is very "
             "handy, because you can reuse everything this way and expand your base faster.",
             {{"Build scrapbench", MT::BuildScrapbench, 1},
              {"Use scrapbench", MT::UseScrapbench, 1},
              {"Scrap something", MT::ScrapSomethingAtScrapbench, 1}})});

    // CutDownTree and Stat_CutDownTrees are separate codes. A felled tree moves both steps forward
    // only if it is reported under each, the second time with the running total.
    add("Tutorial - Trees",
        {step("Harvest First Tree", 50, "Begin harvesting trees to get some wood.",
              "Trees are very common around you. You can cut them down with bare hands or tools (preferrably "
              "axes) to get wood and some other stuff. Wood is useful for building things. It's one of the "
              "most "
              "basic materials in game.",
              {{"Find a tree", MT::FindTree, 1},
               {"Get axe", MT::GetAxe, 1},
               {"Equip axe", MT::EquipAxe, 1},
               {"Attack tree several times", MT::HarvestFromTree, 1},
               {"Cut down entirely tree", MT::CutDownTree, 1}}),
         step("Mass Trees Cutting", 1500, "Cut down many trees.",
              "You will need a lot of wood to build your base. The best way to get wood is cutting trees - "
              "you "
              "will have to cut down a lot of them!",
              {{"Find and cut 10 trees", MT::Stat_CutDownTrees, 10},
               {"Find and cut 50 trees", MT::Stat_CutDownTrees, 50},
               {"Find and cut 100 trees", MT::Stat_CutDownTrees, 100}})});

    // The first step waits for the codes for any animal, the hunts for one total per prey, so a
    // wolf kill reported only as Stat_KillWolves leaves the sub-step "Kill animal" open.
    add("Tutorial - Hunting",
        {step(
             "Your First Hunt", 200, "Begin hunting and harvesting animals for foor and various materials.",
             "Hunting is a great way to increase your experience, level, and to get some food and materials. "
             "First you must find an animal. Then you should kill it. After that you should equip a knife "
             "and "
             "attack killed animal with knife in order to harvest it. This will give you meat, bones, and "
             "some "
             "other products!",
             {{"Find an animal (wolf, spider, tiger, etc)", MT::FindAnyAnimal, 1},
              {"Kill animal", MT::KillAnyAnimal, 1},
              {"Find a knife", MT::FindKnife, 1},
              {"Equip knife", MT::EquipKnife, 1},
              {"Attack dead animal with knife to harvest meat", MT::HarvestAnyAnimal, 1}}),
         huntStep(
             "The Wolves Hunt", "Hunt many wolves in order to gain skill.",
             "Kill as many wolves as possible. Learn to fight effectively. Skin them and get meat. Choose "
             "your favourite weapon and use it.",
             "wolves", MT::Stat_KillWolves),
         huntStep(
             "The Rabbit Hunt", "Hunt many rabbits in order to gain skill.",
             "Kill as many rabbits as possible. Learn to fight effectively. Skin them and get meat. Choose "
             "your favourite weapon and use it.",
             "rabbits", MT::Stat_KillRabbits),
         huntStep(
             "The Tiger Hunt", "Hunt many tigers in order to gain skill.",
             "Kill as many tigers as possible. Learn to fight effectively. Skin them and get meat. Choose "
             "your favourite weapon and use it.",
             "tigers", MT::Stat_KillTigers),
         huntStep(
             "The Bird Hunt", "Hunt many birds in order to gain skill.",
             "Kill as many birds as possible. Learn to fight effectively. Skin them and get wings. Choose "
             "your favourite weapon and use it.",
             "birds", MT::Stat_KillBirds)});

    add("Tutorial - Social",
        {step("Friendly survivors", 200, "Try to find friendly survivors and trade with them.",
              "Apocalypse is very hary hard to survive alone. Try to find some friendly survivors, talk with "
              "them and maybe even do some trading.",
              {{"Find other survivors", MT::FindOtherHuman, 1},
               {"Talk to somebody", MT::TalkToHuman, 1},
               {"Try to trade with somebody", MT::TradeWithHuman, 1},
               {"Recruit somebody", MT::RecruitHuman, 1}}),
         step("Meet Groups", 50, "Talk to all the factions.",
              "There are many factions in the apocalypse. Every of them has their own specific traits, "
              "weapons, "
              "items and fighting style. In order to complete each mission, you must start conversation with "
              "each faction member.",
              {{"Meet Monks", MT::MeetGroup_Monks, 1},
               {"Meet Peasants", MT::MeetGroup_Peasants, 1},
               {"Meet Military", MT::MeetGroup_Military, 1},
               {"Meet Specs", MT::MeetGroup_Specs, 1}})});

    // Made by hand because huntStep fixes the bonus at 1000 and this one pays 2000. Its sub-steps
    // are filled in before the step is added to the mission below.
    auto zombies = step("Mass Zombies Hunt", 2000, "Hunt many zombies in order to gain skill.", nullptr, {});
    for (int n : {10, 50, 100})
        zombies->addSubStep("Find and kill " + std::to_string(n) + " zombies", MT::Stat_KillZombies, n);
    add("Tutorial - Zombies",
        {step(
             "Zombie Hunt Beginning", 200, "Learn to hunt zombies in a different ways.",
             "Zombies are very dangerous, but there are many ways to kill them. Use melee weapons, guns, and "
             "explosives to hunt them effectively. Try out all methods and find your favourite.",
             {{"Use grenade to kill zombie", MT::KillZombieWithGrenade, 1},
              {"Use melee to kill zombie", MT::KillZombieWithMelee, 1},
              {"Use gun to kill zombie", MT::KillZombieWithGun, 1},
              {"Use crossbow to kill zombie", MT::KillZombieWithCrossbow, 1}}),
         zombies});
}
