// Ten seconds of stereo noise through the delay module at 48 kHz in 512-sample
// host blocks (eight 64-sample sub-blocks each), with HQ off and on. Reports
// the cost per second of audio and the allocations made while rendering, by
// the tracked allocator and by operator new.
#include "Brindlesky_Delay.h"
#include "ModuleHarness.h"

#include "AudioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

constexpr float kRate = 48000.0f;
constexpr int kSeconds = 10;
constexpr int kHostBlock = 512;
constexpr int kHostBlocks = static_cast<int>(kRate) * kSeconds / kHostBlock;

void BM_Delay_TenSecondsOfNoise(benchmark::State& state)
{
    ModuleHarness<Brindlesky_Delay> h("Delay: Delay", kRate);
    h.process.info->tempo = 120.0;
    h.slot.inputChannel = 0;
    h.slot.outputChannel = 2;
    h.values<Brindlesky_Delay::Values>()->HQ = static_cast<int32_t>(state.range(0));
    h.module->init();
    uint32_t seed = 1;
    const auto noise = [&seed]() {
        seed = seed * 1664525u + 1013904223u;
        return static_cast<float>(seed >> 9) / 8388608.0f - 0.5f;
    };

    AllocationWatch watch;
    for (auto _ : state) {
        watch.begin();
        for (int block = 0; block < kHostBlocks; ++block) {
            for (int sub = 0; sub < kHostBlock / 64; ++sub) {
                for (int i = 0; i < 64; ++i) {
                    h.process.circuit[i] = noise();
                    h.process.circuit[64 + i] = noise();
                }
                h.run(0, 4);
                benchmark::DoNotOptimize(h.process.circuit[128]);
            }
        }
        watch.end();
    }
    reportAudioRender(state, kSeconds, watch);
}

} // namespace

BENCHMARK(BM_Delay_TenSecondsOfNoise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
