// Mission progress: every progress event of the game reaches the manager as a task code with a
// count, and it keeps, per code, the highest count reported, in the order of first report. These
// records are what a saved game stores. The built-in missions, their rewards and the log lines
// come with the missions themselves.
#pragma once

#include <cstdint>
#include <vector>

#include "host/core/BinaryRecord.h"
#include "host/core/Object.h"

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

class MissionManager : public host::Component {
    HOST_COMPONENT(MissionManager, host::Component)
public:
    std::vector<CompletedTask> complete;  // one per code, in the order of first report

    // The manager in use; made on first use as an object named "MissionMan".
    static MissionManager* Singleton();
    static bool exists() { return s_singleton.get() != nullptr; }
    // Reports progress when a manager exists; nothing otherwise.
    static void completeTaskSafe(MissionTask mt, int32_t cnt);
    void completeTask(MissionTask mt, int32_t cnt);
    int32_t valueOf(MissionTask mt) const;  // the highest count reported, 0 when never

    // int32 number of records, then per record an int32 code and an int32 value.
    void writeToFile(host::BinaryWriter& bw) const;
    bool readFromFile(host::BinaryReader& br);  // false when the record is cut short

    void awake() override { s_singleton = this; }
    void onDestroy() override {
        if (s_singleton == this) s_singleton.reset();
    }

private:
    static inline host::Ref<MissionManager> s_singleton;
};
