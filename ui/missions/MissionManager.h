// Mission progress: six built-in tutorial missions, each a list of steps made of sub-steps that wait
// for one progress code to reach a count. Every progress event of the game reaches the manager as a
// code with a count; it ticks off what the count reaches, pays experience, writes the game log, and
// keeps per code the highest count reported, in the order of first report. Those records are what a
// saved game stores; loading replays them silently.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"

class UIMissionSubItem;
class UIMissionSubSubItem;

// clang-format off
#define MISSION_TASK_LIST(X)                                                                                  \
    X(None, 0) X(FindWolf, 1) X(KillWolf, 2) X(HarvestSomethingFromWolf, 3) X(FindStorageBox, 4)              \
    X(OpenStorageBox, 5) X(TakeItemsFromStorageBox, 6) X(OpenYourInventory, 7) X(PutSleepingBagInHands, 8)    \
    X(PlaceSleepingBagOnGround, 9) X(SaveGame, 10) X(FindTree, 11) X(GetAxe, 12) X(EquipAxe, 13)              \
    X(HarvestFromTree, 14) X(CutDownTree, 15) X(FindAnyAnimal, 16) X(KillAnyAnimal, 17) X(FindKnife, 18)      \
    X(EquipKnife, 19) X(HarvestAnyAnimal, 20) X(EquipHammer, 21) X(GetHammer, 22) X(BuildWorkbench, 23)       \
    X(UseWorkbench, 24) X(CreateSomethingAtWorkbench, 25) X(UseScrapbench, 26) X(BuildScrapbench, 27)         \
    X(ScrapSomethingAtScrapbench, 28) X(FindOtherHuman, 29) X(TalkToHuman, 30) X(TradeWithHuman, 31)          \
    X(RecruitHuman, 32) X(Stat_CutDownTrees, 33) X(Stat_KillWolves, 34) X(Stat_KillZombies, 35)               \
    X(KillZombieWithGrenade, 36) X(KillZombieWithMelee, 37) X(KillZombieWithGun, 38)                          \
    X(KillZombieWithCrossbow, 39) X(BuildSomethingWithHammer, 40) X(MeetGroup_Monks, 41)                      \
    X(MeetGroup_Peasants, 42) X(MeetGroup_Military, 43) X(MeetGroup_Specs, 44) X(StartCarryingBox, 45)        \
    X(Stat_KillRabbits, 46) X(Stat_KillTigers, 47) X(Stat_KillBirds, 48)
// clang-format on
HOST_ENUM(MissionTask, int32_t, MISSION_TASK_LIST)

// One code ever reported and the highest count seen for it.
struct CompletedTask {
    MissionTask task = MissionTask::None;
    int32_t val = 0;
};

// One check box of a step: done once its code is reported with at least its count.
struct MissionSubStep {
    std::string name;  // the label shown with its check box
    MissionTask taskCode = MissionTask::None;
    int32_t taskCount = 1;
    bool bComplete = false;
    host::Ref<UIMissionSubSubItem> linkedUI;  // weak: its row in the window's detail pane, or none
};

// One step of a mission: done when all its sub-steps are.
struct MissionStep {
    std::string name;
    std::string shortDesc;
    std::string longDesc;  // may be empty
    int32_t expReward = 100;
    bool bCompleted = false;
    std::vector<MissionSubStep> subSteps;
    host::Ref<UIMissionSubItem> linkedUISubMission;  // weak: its row in the window, or none

    void setName(std::string s) { name = std::move(s); }
    void setShortDesc(std::string s) { shortDesc = std::move(s); }
    void setLongDesc(std::string s) { longDesc = std::move(s); }
    void setExp(int32_t v) { expReward = v; }
    void addSubStep(std::string label, MissionTask task, int32_t count);  // a new open sub-step
    bool areAllSubstepsComplete() const;                                  // true for a step without sub-steps
};

struct MissionDef {
    std::string name;                                 // the group title
    std::vector<std::shared_ptr<MissionStep>> tasks;  // shared with the window's rows, which hold them weakly
    void addSubTask(std::shared_ptr<MissionStep> step) { tasks.push_back(std::move(step)); }
};

class MissionManager : public host::Component {
    HOST_COMPONENT(MissionManager, host::Component)
public:
    static constexpr int32_t kSubStepExp = 5;  // experience for each ticked sub-step

    std::vector<std::shared_ptr<MissionDef>> missions;  // built when created; the display order
    std::vector<CompletedTask> complete;                // one per code, in the order of first report

    // The manager in use; made on first use as an object named "MissionMan".
    static MissionManager* Singleton();
    static bool exists() { return s_singleton.get() != nullptr; }
    // The one entry of all progress events: through Singleton, not silent.
    static void completeTaskSafe(MissionTask mt, int32_t cnt);
    void completeTask(MissionTask mt, int32_t cnt, bool silent = false);
    CompletedTask& registerTask(MissionTask mt);  // the code's record, appended with 0 when new
    void markAsComplete(MissionSubStep& sub, bool silent);
    void refreshStepCompleteState(MissionStep& step, bool silent);
    int32_t valueOf(MissionTask mt) const;  // the highest count reported, 0 when never

    // int32 number of records, then per record an int32 code and an int32 value.
    void writeToFile(host::BinaryWriter& bw) const;
    // Replays the records silently; false when the record is cut short.
    bool readFromFile(host::BinaryReader& br);

    void awake() override;  // publishes itself and builds the missions
    void onDestroy() override {
        if (s_singleton == this) s_singleton.reset();
    }

private:
    void buildMissions();
    static inline host::Ref<MissionManager> s_singleton;
};
