// Rings per engine block of 64 frames: the stage line's pattern at twice the
// rate (history write, end read, about three ticks, tap read per oversampled
// sample) and the engine's float input path.
#include "KT_SampleDelay.h"
#include "KT_Vec4.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kFrames = 64;
constexpr int kOversampling = 2;

void BM_SampleDelay_StageLine_Block64(benchmark::State& state)
{
    sampleDelay<KT_Vec4> history(8);
    sampleDelay<KT_Vec4> stages(1 << 20);
    history.set(4);
    const int32_t length = 4 * kOversampling * 16384; // "1/4" with HQ on
    stages.resize(length);
    stages.set(length);
    // about 3 ticks per oversampled sample: a 32768 Hz clock at 44.1 kHz
    const double tickStep = 4.0 * kOversampling * 32768.0 / (kOversampling * 44100.0);
    double phase = 0.0;
    KT_Vec4 x = KT_vec4(0.1f, 0.0f, 0.5f, 1.0f);
    for (auto _ : state) {
        KT_Vec4 sum = KT_vec4(0.0f);
        for (int k = 0; k < kFrames * kOversampling; ++k) {
            sum += stages.read(double(length) - phase);
            x = x * 0.999f + KT_vec4(0.001f);
            history.write(x);
            phase += tickStep;
            while (phase >= 1.0) {
                phase -= 1.0;
                stages.write(history.read(phase / tickStep));
            }
            sum += stages.read(double(length / 2) - phase);
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SampleDelay_StageLine_Block64);

void BM_SampleDelay_FloatWriteAndRead_Block64(benchmark::State& state)
{
    sampleDelay<float> ring(4096);
    float input[kFrames], output[kFrames];
    for (int i = 0; i < kFrames; ++i)
        input[i] = float(i) * 0.01f;
    for (auto _ : state) {
        ring.write(input, kFrames);
        for (int i = 0; i < kFrames; ++i)
            output[i] = ring.read(int32_t(ring.length() - kFrames + 1 + i));
        benchmark::DoNotOptimize(output);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_SampleDelay_FloatWriteAndRead_Block64);

} // namespace
