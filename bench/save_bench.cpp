// Saving and loading a game with 10,000 loose items in the saved area, beside a raw write of the same
// bytes (open, write, flush to disk, close) in the same folder. Saving builds the whole file in
// memory and replaces the old one atomically (a temporary, fsync, rename, folder sync); loading
// reads and checks the whole file, then removes the area's items and makes the saved ones anew.
// The target is a save throughput of at least half the raw write's. Throughputs are over wall time:
// the writes wait on the disk.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "foundation/SaveLoad.h"
#include "host/core/Files.h"
#include "host/core/Log.h"
#include "host/core/Paths.h"
#include "host/core/Random.h"
#include "host/core/World.h"
#include "items/ViewWeapon.h"
#include "items/WeaponManager.h"

namespace {

constexpr int kItems = 10000;

struct SaveBenchWorld {
    host::World world;
    std::string folder;

    SaveBenchWorld() {
        host::Log::setLevel(host::LogLevel::Error);
        char tmpl[] = "/var/tmp/ashgrove-save-bench-XXXXXX";
        folder = mkdtemp(tmpl);
        host::Paths::setDataFolder(folder);
        auto& wm = world.createObject("WeaponManager")->addComponent<WeaponManager>();
        host::SceneObject* templates = world.createObject("Templates");
        templates->setActive(false);
        host::SceneObject* o = world.createObject("pfb_Food_Bread");
        o->transform().setParent(&templates->transform(), false);
        ViewWeapon& vw = o->addComponent<ViewWeapon>();
        vw.itemType = ItemType::Food_Bread;
        vw.maxClipSize = 10;
        wm.cacheWeapon(&vw);
        host::Random::seed(1);
        for (int i = 0; i < kItems; ++i) {
            ViewWeapon* w = wm.instantiateWeaponByType(ItemType::Food_Bread);
            w->transform().setPosition(host::Random::insideUnitSphere() * 20.0f);  // the area is 21 m
            w->curClipSize = 1 + i % 10;
        }
        world.step();
        SaveLoad::setGameName("bench");
    }
    ~SaveBenchWorld() {
        host::Paths::setDataFolder("");
        std::filesystem::remove_all(folder);
    }
};

std::vector<uint8_t> saveBytes() {
    host::BinaryWriter bw;
    SaveLoad::saveGame(bw);
    return bw.take();
}

void BM_SaveGame10000Items(benchmark::State& state) {
    SaveBenchWorld w;
    size_t bytes = saveBytes().size();
    for (auto _ : state)
        if (!SaveLoad::saveGameToCurrent()) state.SkipWithError("the save failed");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
    state.counters["file_bytes"] = static_cast<double>(bytes);
}

// The in-memory part of saving: the whole file built, nothing written.
void BM_BuildSave10000Items(benchmark::State& state) {
    SaveBenchWorld w;
    size_t bytes = 0;
    for (auto _ : state) bytes = saveBytes().size();
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

void BM_RawWriteOfTheSameBytes(benchmark::State& state) {
    SaveBenchWorld w;
    std::vector<uint8_t> bytes = saveBytes();
    std::string path = host::Files::join(w.folder, "raw.bin");
    for (auto _ : state) {
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size()) ||
            ::fsync(fd) != 0)
            state.SkipWithError("the raw write failed");
        if (fd >= 0) ::close(fd);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void BM_LoadGame10000Items(benchmark::State& state) {
    SaveBenchWorld w;
    size_t bytes = saveBytes().size();
    if (!SaveLoad::saveGameToCurrent()) state.SkipWithError("the save failed");
    for (auto _ : state) {
        if (!SaveLoad::loadGame("bench") || SaveLoad::continueLoadingGame() != LoadingGameError::NoError)
            state.SkipWithError("the load failed");
        w.world.step();  // the replaced items go at the end of the frame
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

}  // namespace

BENCHMARK(BM_SaveGame10000Items)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BuildSave10000Items)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawWriteOfTheSameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LoadGame10000Items)->Unit(benchmark::kMillisecond)->UseRealTime();
