// The wave import's analysis: a whole recording cut into cycles, one pitch
// window at the lowest frequency, and ranking 200 frames by typicality.
#include "FrameSelection.h"
#include "PitchDetection.h"
#include "WaveAnalysis.h"

#include "TestSignals.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t kRate = 44100;

// A saw around 196 Hz with a slow vibrato, so every step finds another period.
std::vector<double> pitchedRecording(std::size_t length)
{
    std::vector<double> x(length, 0.0);
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        const double hz = 196.0 * (1.0 + 0.01 * std::sin(2.0 * std::numbers::pi * 5.0 * i / kRate));
        phase += hz / kRate;
        for (int h = 1; h <= 10; ++h)
            x[i] += std::sin(2.0 * std::numbers::pi * h * phase) / h;
    }
    return x;
}

void BM_WaveAnalysis_5sPitched(benchmark::State& state)
{
    const std::vector<double> x = pitchedRecording(5 * kRate);
    std::size_t frames = 0;
    for (auto _ : state) {
        WaveAnalysis a(x, 32, kRate, 1024, 0.04);
        frames = a.frames.size();
        benchmark::DoNotOptimize(a.spectra.data());
    }
    state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_WaveAnalysis_5sPitched)->Unit(benchmark::kMillisecond);

void BM_DetectPitch_LowestFrequencyWindow(benchmark::State& state)
{
    // 3.5 periods of 25 Hz: the analysis's first and retry windows.
    const std::vector<double> x = pitchedRecording(static_cast<std::size_t>(3.5 * kRate / 25));
    for (auto _ : state)
        benchmark::DoNotOptimize(detectPitch(x, kRate, 25.0));
}
BENCHMARK(BM_DetectPitch_LowestFrequencyWindow)->Unit(benchmark::kMicrosecond);

void BM_SelectMostTypical_200Frames(benchmark::State& state)
{
    WaveAnalysis a(TestSignals::saw(30000, 100.0), 32, kRate, 1024, 0.04);
    if (a.frames.size() < 200) {
        state.SkipWithError("fewer than 200 frames");
        return;
    }
    a.frames.resize(200);
    a.pitchFound.resize(200);
    a.computeSpectra(1024);
    for (auto _ : state) {
        // Forget the vectors, so every round computes the 19,900 dissimilarities.
        a.totalDissAll.clear();
        a.scoredBinCount = 0;
        benchmark::DoNotOptimize(selectFrames(a, 8, 1024, 1, 0).indices.data());
    }
}
BENCHMARK(BM_SelectMostTypical_200Frames)->Unit(benchmark::kMillisecond);

} // namespace
