// 30 soldiers fighting 50 zombies in the demo map: the AI's own update per frame (the soldiers'
// senses, behaviour controllers, aiming and firing with their rays and hits, and the zombies'
// senses and controllers), beside the navigation and animation steps. Target: the soldiers and
// the zombies together within 2 ms a frame.
//
// Marker components made before the zombies, between the zombies and the soldiers and after the
// soldiers bracket their update callbacks.
#include <benchmark/benchmark.h>

#include "DemoMapBench.h"

#include <vector>

#include "ai/AI_Soldier.h"
#include "ai/AI_Zombie.h"
#include "ai/DevTools.h"
#include "ai/SoldierAIController.h"
#include "ai/ZombieAIController.h"
#include "characters/TestVMAnim.h"
#include "host/core/World.h"
#include "items/ViewWeapon.h"

namespace {

using demobench::cpuSeconds;

constexpr int kSoldiers = 30;
constexpr int kZombies = 50;
// One frame's length in seconds. The 500 measured frames are therefore 10 s of fighting.
constexpr float kStep = 0.02f;

// The latest frame's timestamps, overwritten on every step and read right after it. Neighbouring
// spans share a mark: soldiersStart also ends the zombies' span, and soldiersEnd also opens the
// navigation span.
struct Marks {
    double zombiesStart, soldiersStart, soldiersEnd, navigation, animation;
} g;

// The three markers time correctly only if updates run in creation order, so A, the zombies, B,
// the soldiers and C must be created in exactly that sequence.
class FightMarkA : public host::Component {
    HOST_COMPONENT(FightMarkA, host::Component)
public:
    void update() override { g.zombiesStart = cpuSeconds(); }
};
HOST_REGISTER(FightMarkA)

class FightMarkB : public host::Component {
    HOST_COMPONENT(FightMarkB, host::Component)
public:
    void update() override { g.soldiersStart = cpuSeconds(); }
};
HOST_REGISTER(FightMarkB)

class FightMarkC : public host::Component {
    HOST_COMPONENT(FightMarkC, host::Component)
public:
    void update() override { g.soldiersEnd = cpuSeconds(); }
};
HOST_REGISTER(FightMarkC)

void BM_ThirtySoldiersFightFiftyZombies(benchmark::State& state) {
    host::World world;
    TestVMAnim* player = demobench::startWithPlayer(world, state, kStep);
    if (!player) return;
    // The player stands aside: the fight is between the soldiers and the zombies.
    player->transform().root()->setPosition({-60, 0, -60});

    world.createObject("FightMarkA")->addComponent<FightMarkA>();
    std::vector<AI_Zombie*> zombies;
    for (int i = 0; i < kZombies; ++i) {
        // Ten zombies to a row: number 23 stands at x = -8.5, z = 30.
        host::Vector3 at{-22.0f + 4.5f * float(i % 10), 0, 22.0f + 4.0f * float(i / 10)};
        // A failed spawn or a different type is left out here and caught by the count check below.
        if (auto* z = dynamic_cast<AI_Zombie*>(DevTools::spawnGeneric(SharedPrefabCode::Zombie, at))) zombies.push_back(z);
    }
    world.createObject("FightMarkB")->addComponent<FightMarkB>();
    std::vector<AI_Soldier*> soldiers;
    for (int i = 0; i < kSoldiers; ++i) {
        AI_Soldier* s = DevTools::spawnSoldier(AI_Team::Military, SharedPrefabCode::SoldierMilitary);
        if (!s) break;
        // Two rows of 15, facing the zombies' block across the origin: soldier 17 stands at x =
        // -15, z = -9.
        s->setPosition({-21.0f + 3.0f * float(i % 15), 0, -6.0f - 3.0f * float(i / 15)});
        s->setWeapon(ItemType::WP_AK47);
        soldiers.push_back(s);
    }
    world.createObject("FightMarkC")->addComponent<FightMarkC>();
    // A partial fight would give lower times that look valid, so the run is dropped instead.
    if (zombies.size() != size_t(kZombies) || soldiers.size() != size_t(kSoldiers)) {
        state.SkipWithError("the zombies or soldiers could not be spawned from their templates");
        return;
    }
    world.step(kStep);
    for (size_t i = 0; i < zombies.size(); ++i) {
        // The 50 zombies are dealt round the 30 soldiers, so the first 20 soldiers get two each
        // and the other ten get one.
        zombies[i]->setMyEnemy(soldiers[i % soldiers.size()], true);
        // The cast is unchecked: the spawned zombies must carry this controller type.
        static_cast<ZombieAIController_Simple*>(zombies[i]->ai.get())->setZombieState_GoingToEnemy();
    }
    for (AI_Soldier* s : soldiers) s->sendAlertTowards({0, 0, 20});
    // One second of untimed fighting, so the measured frames do not include the opening moves.
    for (int i = 0; i < 50; ++i) world.step(kStep);

    std::vector<int> hooks;
    // The hooks are added after the warm-up, and their ids are kept so that they can be removed
    // once the loop ends.
    hooks.push_back(world.addHook(host::Phase::Navigation, [] { g.navigation = cpuSeconds(); }));
    hooks.push_back(world.addHook(host::Phase::Animation, [] { g.animation = cpuSeconds(); }));
    double zom = 0, sol = 0, nav = 0, anim = 0;
    int frame = 0;
    std::vector<int> clips(soldiers.size(), 0);
    int rounds = 0;
    for (auto _ : state) {
        world.step(kStep);
        zom += g.soldiersStart - g.zombiesStart;
        sol += g.soldiersEnd - g.soldiersStart;
        // Runs from the last marker's update to the navigation hook, so it takes in whatever the
        // step does between the two.
        nav += g.navigation - g.soldiersEnd;
        anim += g.animation - g.navigation;
        ++frame;
        for (size_t i = 0; i < soldiers.size(); ++i) {
            ViewWeapon* w = soldiers[i]->curWeapon.get();
            int c = w ? w->curClipSize : 0;
            // Only a falling clip counts as shots: 30 to 27 adds 3, while a reload from 27 to 30
            // adds nothing. The clips start at 0, so the first frame only records the counts.
            if (c < clips[i]) rounds += clips[i] - c;
            clips[i] = c;
        }
    }
    for (int h : hooks) world.removeHook(h);
    int fighting = 0, aliveS = 0, aliveZ = 0;
    for (AI_Soldier* s : soldiers) {
        aliveS += s->bIsAlive ? 1 : 0;
        // A soldier without a controller is not counted as attacking.
        if (auto* c = static_cast<SoldierAIController_Advanced_CampGame*>(s->ai.get()))
            fighting += c->state == CampAIState::GenericAttack ? 1 : 0;
    }
    for (AI_Zombie* z : zombies) aliveZ += z->bIsAlive ? 1 : 0;
    // Summed seconds become microseconds per frame: 0.5 s over 500 frames gives 1,000.
    state.counters["ai_update_us"] = benchmark::Counter((zom + sol) * 1e6 / frame);
    state.counters["soldiers_update_us"] = benchmark::Counter(sol * 1e6 / frame);
    state.counters["zombies_update_us"] = benchmark::Counter(zom * 1e6 / frame);
    state.counters["navigation_us"] = benchmark::Counter(nav * 1e6 / frame);
    state.counters["animation_us"] = benchmark::Counter(anim * 1e6 / frame);
    state.counters["soldiers_attacking"] = benchmark::Counter(fighting);
    state.counters["soldiers_alive"] = benchmark::Counter(aliveS);
    state.counters["zombies_alive"] = benchmark::Counter(aliveZ);
    state.counters["rounds_fired"] = benchmark::Counter(rounds);
    host::Paths::setStreamingAssetsFolder("");
}
// The fight changes as it goes on, so a fixed count makes each run measure the same stretch of it.
BENCHMARK(BM_ThirtySoldiersFightFiftyZombies)->Unit(benchmark::kMicrosecond)->Iterations(500);

}  // namespace
