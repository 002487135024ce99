// Order-11 transforms: the size the wavetable and curve code run.
#include "KT_FFT.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

constexpr int kOrder = 11;
// 1 << 11 makes 2048 floats in each buffer.
constexpr int kSize = 1 << kOrder;

struct Buffers {
    alignas(64) float input[kSize];
    alignas(64) float output[kSize];
    Buffers()
    {
        for (int i = 0; i < kSize; ++i)
            input[i] = std::sin(0.01f * float(i)) + 0.25f * std::cos(0.3f * float(i));
    }
};

void BM_FFT_Order11(benchmark::State& state)
{
    KT_FFT fft;
    Buffers b;
    for (auto _ : state) {
        fft.FFT(kOrder, b.input, b.output);
        benchmark::DoNotOptimize(b.output);
        // Makes the compiler assume all memory is read here, so the writes to the output cannot be
        // dropped as unused.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_FFT_Order11);

void BM_IFFT_Order11(benchmark::State& state)
{
    KT_FFT fft;
    Buffers b;
    // Transforms the input in place, once and outside the timed loop, so the inverse is fed a
    // spectrum rather than the raw waveform.
    fft.FFT(kOrder, b.input, b.input);
    for (auto _ : state) {
        fft.IFFT(kOrder, b.input, b.output);
        benchmark::DoNotOptimize(b.output);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kSize);
}
BENCHMARK(BM_IFFT_Order11);

} // namespace
