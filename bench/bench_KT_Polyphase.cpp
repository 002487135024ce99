// The delay's oversampling: one engine block of 64 stereo frames up by two and
// back down, as its process function runs them per stream.
#include "KT_Polyphase.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kFrames = 64;

struct Block {
    // One vector for each input frame, with room for the two stereo frames it becomes at the
    // doubled rate.
    alignas(16) KT_Vec4 high[kFrames];
    float left[kFrames], right[kFrames], outL[kFrames], outR[kFrames];
    // One state for each direction. They live as long as the Block, so successive iterations pass
    // the same states on, as successive blocks of one stream would.
    KT_Polyphase::State up, down;
    Block()
    {
        for (int i = 0; i < kFrames; ++i) {
            left[i] = std::sin(0.05f * float(i));
            right[i] = std::cos(0.07f * float(i));
        }
    }
};

void BM_Polyphase_Interpolate2x_Block64(benchmark::State& state)
{
    Block b;
    for (auto _ : state) {
        KT_Polyphase::interpolate2x(b.high, b.left, b.right, kFrames, b.up, false);
        benchmark::DoNotOptimize(b.high);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Polyphase_Interpolate2x_Block64);

void BM_Polyphase_Decimate2x_Block64(benchmark::State& state)
{
    Block b;
    KT_Polyphase::interpolate2x(b.high, b.left, b.right, kFrames, b.up, false);
    for (auto _ : state) {
        // the decimator consumes its buffer, so each pass decimates a fresh copy (1 KiB)
        KT_Vec4 scratch[kFrames];
        // This copy runs inside the timed loop, so its cost is part of the reported time.
        for (int i = 0; i < kFrames; ++i)
            scratch[i] = b.high[i];
        KT_Polyphase::decimate2x(b.outL, b.outR, scratch, kFrames, b.down, false);
        benchmark::DoNotOptimize(b.outL);
        benchmark::DoNotOptimize(b.outR);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Polyphase_Decimate2x_Block64);

void BM_Polyphase_UpAndDown_Block64(benchmark::State& state)
{
    Block b;
    for (auto _ : state) {
        KT_Polyphase::interpolate2x(b.high, b.left, b.right, kFrames, b.up, false);
        // No copy is needed here: the interpolation at the top of the next iteration fills the
        // buffer again before the decimator reads it.
        KT_Polyphase::decimate2x(b.outL, b.outR, b.high, kFrames, b.down, false);
        benchmark::DoNotOptimize(b.outL);
        benchmark::DoNotOptimize(b.outR);
        benchmark::ClobberMemory();
    }
    // Items are frames at the base rate: 64 for each iteration, not the 128 between the two steps.
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_Polyphase_UpAndDown_Block64);

} // namespace
