// Frame loop cost with many live components.
#include <benchmark/benchmark.h>

#include "host/core/World.h"

namespace {

class Spinner : public host::Component {
    HOST_COMPONENT(Spinner, host::Component)
public:
    float angle = 0;
    void update() override { angle += host::Time::deltaTime() * 90.0f; }
};
HOST_REGISTER(Spinner)

void BM_FrameLoop(benchmark::State& state) {
    host::World world;
    const int count = static_cast<int>(state.range(0));
    for (int i = 0; i < count; ++i) world.createObject("spinner")->addComponent<Spinner>();
    // One step before timing starts keeps any first-frame work for the new components out of the
    // measured loop.
    world.step();
    for (auto _ : state) world.step(1.0f / 60.0f);
    // Counting one item per component per frame makes the reported rate component updates per
    // second, not frames.
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_FrameLoop)->Arg(10000);

}  // namespace
