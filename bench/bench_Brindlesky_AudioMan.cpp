// The whole product engine as a host drives it: ten seconds of stereo noise at
// 48 kHz in 512-frame host blocks through Brindlesky_AudioMan's render, with
// HQ off and on. Reports the cost per second of audio and the allocations
// made while rendering, by the tracked allocator and by operator new.
#include "Brindlesky_AudioMan.h"

#include "KT_FourCC.h"
#include "KT_ProcessInfo.h"

#include "AudioBenchSupport.h"
#include "../tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSeconds = 10;
constexpr int kHostBlock = 512;
constexpr int kHostBlocks = kRate * kSeconds / kHostBlock;

// The engine reads and writes its preferences below HOME: a folder of its own for one run, removed with
// everything in it when the run ends, and the caller's HOME given back.
class TemporaryHome {
public:
    TemporaryHome() { mEnvironment.set("HOME", mFolder.string()); }

private:
    kt_test::TempFolder mFolder { "brindlesky_bench" };
    kt_test::EnvironmentChange mEnvironment; // given back before the folder goes
};

void BM_Engine_TenSecondsOfNoise(benchmark::State& state)
{
    const TemporaryHome home; // outlives the engine, which may write its preferences when it goes
    Brindlesky_registerDefinitions();
    auto engine = std::make_unique<Brindlesky_AudioMan>(fourCC("yVrn"));
    engine->setHostName("bench");
    engine->setPluginAPI("Offline");
    engine->engage();
    KT_ProcessInfo* info = engine->getProcessInfo();
    info->sampleRate = float(kRate);
    info->sampleRateDouble = kRate;
    info->sampleRateInt = kRate;
    info->sampleTime = 1.0f / float(kRate);
    info->sampleTimeDouble = 1.0 / kRate;
    engine->setParameterValue(engine->getParameterID("Delay", "HQ"), false, float(state.range(0)));
    engine->reset();
    engine->handleIdleTime(0.0f);

    std::vector<float> in[2], out[2];
    for (int c = 0; c < 2; ++c) {
        in[c].assign(kHostBlock, 0.0f);
        out[c].assign(kHostBlock, 0.0f);
    }
    uint32_t seed = 1;
    AllocationWatch watch;
    for (auto _ : state) {
        watch.begin();
        for (int block = 0; block < kHostBlocks; ++block) {
            for (int c = 0; c < 2; ++c) {
                for (float& x : in[c]) {
                    seed = seed * 1664525u + 1013904223u;
                    x = static_cast<float>(seed >> 9) / 8388608.0f - 0.5f;
                }
                info->inputs[c] = in[c].data();
                info->outputs[c] = out[c].data();
            }
            info->numSamples = kHostBlock;
            engine->render();
            benchmark::DoNotOptimize(out[0][0]);
        }
        watch.end();
    }
    engine->disengage();
    reportAudioRender(state, kSeconds, watch);
}

} // namespace

BENCHMARK(BM_Engine_TenSecondsOfNoise)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
