#include "ui/missions/MissionManager.h"

#include <algorithm>

#include "host/core/World.h"

HOST_REGISTER(MissionManager)

MissionManager* MissionManager::Singleton() {
    if (MissionManager* m = s_singleton.get()) return m;
    host::SceneObject* go = host::createObject("MissionMan");
    return &go->addComponent<MissionManager>();
}

void MissionManager::completeTaskSafe(MissionTask mt, int32_t cnt) {
    if (MissionManager* m = s_singleton.get()) m->completeTask(mt, cnt);
}

void MissionManager::completeTask(MissionTask mt, int32_t cnt) {
    for (CompletedTask& c : complete)
        if (c.task == mt) {
            c.val = std::max(c.val, cnt);
            return;
        }
    complete.push_back({mt, std::max(0, cnt)});
}

int32_t MissionManager::valueOf(MissionTask mt) const {
    for (const CompletedTask& c : complete)
        if (c.task == mt) return c.val;
    return 0;
}

void MissionManager::writeToFile(host::BinaryWriter& bw) const {
    bw.writeInt32(static_cast<int32_t>(complete.size()));
    for (const CompletedTask& c : complete) {
        bw.writeInt32(static_cast<int32_t>(c.task));
        bw.writeInt32(c.val);
    }
}

bool MissionManager::readFromFile(host::BinaryReader& br) {
    int32_t n = br.readInt32();
    if (!br.checkCount(n, 8)) return false;
    for (int32_t i = 0; i < n; ++i) {
        auto task = static_cast<MissionTask>(br.readInt32());
        int32_t val = br.readInt32();
        if (br.failed()) return false;
        completeTask(task, val);
    }
    return true;
}
