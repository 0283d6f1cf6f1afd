// Mixing cost: many voices into one second of 48 kHz stereo, in the device's buffer size.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "host/audio/Mixer.h"

namespace {

using namespace host;

// state.range(0) voices of looping clips at state.range(1) Hz with state.range(2) channels.
void BM_MixOneSecond(benchmark::State& state) {
    const int voices = int(state.range(0)), rate = int(state.range(1)), channels = int(state.range(2));
    Mixer mixer(48000);
    std::vector<float> data(size_t(rate * channels));
    for (size_t i = 0; i < data.size(); ++i) data[i] = 0.2f * std::sin(float(i) * 0.05f);
    auto clip = AudioClip::create("tone", channels, rate, data);
    for (int v = 0; v < voices; ++v) {
        MixCommand c;
        c.kind = MixCommand::Kind::Play;
        c.voice = uint32_t(v + 1);
        c.samples = clip->data();
        c.loop = true;
        c.gainLeft = 0.5f;
        c.gainRight = 0.25f;
        mixer.apply(std::move(c));
    }
    constexpr size_t kBlock = 512;
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        for (size_t done = 0; done < 48000; done += kBlock) {
            mixer.mix(out.data(), std::min(kBlock, 48000 - done));
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * voices * 48000);
}
BENCHMARK(BM_MixOneSecond)->Args({32, 48000, 2})->Args({32, 22050, 1})->Unit(benchmark::kMillisecond);

}  // namespace
