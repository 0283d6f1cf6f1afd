// 20 AI cars driving the demo map's roads: the cars' own work per frame (their drivers' probes and
// steering, the wheel inputs and visuals, and their forces in the physics step) with the traffic
// system's countdown and its 15-second sweeps, beside the physics step itself (the wheel colliders
// and the bodies). Target: the cars and traffic within 1 ms a frame.
//
// Marker components made just before and just after the cars bracket their callbacks; a hook at
// the end of the contacts phase closes the physics step.
#include <benchmark/benchmark.h>

#include "DemoMapBench.h"

#include <vector>

#include "ai/TrafficSystem.h"
#include "ai/VehicleAI.h"
#include "ai/VehicleCar.h"
#include "house/Polyline.h"
#include "house/PolylineRoad.h"

namespace {

using demobench::cpuSeconds;

constexpr int kCars = 20;
constexpr float kStep = 0.02f;  // one physics step a frame

struct Marks {
    double fixedStart, fixedEnd, contacts, updateStart, updateEnd;
} g;

class CarsStart : public host::Component {
    HOST_COMPONENT(CarsStart, host::Component)
public:
    void fixedUpdate() override { g.fixedStart = cpuSeconds(); }
    void update() override { g.updateStart = cpuSeconds(); }
};
HOST_REGISTER(CarsStart)

class CarsEnd : public host::Component {
    HOST_COMPONENT(CarsEnd, host::Component)
public:
    void fixedUpdate() override { g.fixedEnd = cpuSeconds(); }
    void update() override { g.updateEnd = cpuSeconds(); }
};
HOST_REGISTER(CarsEnd)

void BM_TwentyCarsOnTheDemoRoads(benchmark::State& state) {
    host::World world;
    if (!demobench::loadDemoMap(world)) {
        state.SkipWithError("the demo map did not load");
        return;
    }
    for (int i = 0; i < 5; ++i) world.step(kStep);
    TrafficSystem* ts = TrafficSystem::Singleton.get();
    if (!ts || ts->roads.empty()) {
        state.SkipWithError("no traffic in the demo map");
        return;
    }
    ts->fRemoveAllCars();
    world.createObject("CarsStart")->addComponent<CarsStart>();
    for (int i = 0; i < kCars; ++i) {
        house::PolylineRoad* r = ts->roads[size_t(i) % ts->roads.size()].get();
        house::Polyline* pl = r ? r->polyline.get() : nullptr;
        if (!pl || pl->nodes.size() < 2) continue;
        const int node = (i / int(ts->roads.size())) % (pl->getLastPointIndex());
        const host::Vector3 a = pl->getWorldPoint(node), b = pl->getWorldPoint(node + 1);
        ts->spawnCarOnRoad(*r, a, (b - a).normalized(), node);
    }
    world.createObject("CarsEnd")->addComponent<CarsEnd>();
    if (ts->cars.size() != size_t(kCars)) {
        state.SkipWithError("the cars could not be placed");
        return;
    }
    // The traffic system runs inside the measured frame, called by hand.
    ts->setEnabled(false);
    for (int i = 0; i < 50; ++i) world.step(kStep);
    const int hook = world.addHook(host::Phase::Contacts, [] { g.contacts = cpuSeconds(); });

    double cars = 0, traffic = 0, physics = 0;
    int frame = 0;
    for (auto _ : state) {
        world.step(kStep);
        const double t0 = cpuSeconds();
        ts->update();
        traffic += cpuSeconds() - t0;
        cars += (g.fixedEnd - g.fixedStart) + (g.updateEnd - g.updateStart);
        physics += g.contacts - g.fixedEnd;
        ++frame;
    }
    world.removeHook(hook);
    int moving = 0;
    for (const auto& c : ts->cars)
        if (VehicleCar* v = c ? c->getComponent<VehicleCar>() : nullptr) moving += v->currentSpeed > 1.0f;
    state.counters["cars_us"] = benchmark::Counter(cars * 1e6 / frame);
    state.counters["traffic_us"] = benchmark::Counter(traffic * 1e6 / frame);
    state.counters["cars_and_traffic_us"] = benchmark::Counter((cars + traffic) * 1e6 / frame);
    state.counters["physics_us"] = benchmark::Counter(physics * 1e6 / frame);
    state.counters["cars_moving"] = benchmark::Counter(moving);
    host::Paths::setStreamingAssetsFolder("");
}
// 30 s of play: the traffic sweep runs twice.
BENCHMARK(BM_TwentyCarsOnTheDemoRoads)->Unit(benchmark::kMicrosecond)->Iterations(1500);

}  // namespace
