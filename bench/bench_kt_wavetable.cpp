// Wavetable scripts: formula evaluation must allocate nothing (operator new is
// counted), and the Wave, Spectrum and Morph1 commands over whole tables.
#include "KT_Formula.h"
#include "KT_WavLoader.h"

#include "AudioBenchSupport.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_Formula_MillionEvaluations(benchmark::State& state)
{
    double x = 0.25, y = 0.5;
    // The bindings hold the addresses of x and y, so a new value in x reaches the next evaluation
    // without compiling again. Both variables must live as long as the node is evaluated.
    const KT_Formula::Binding bindings[] = { KT_Formula::bindVariable("x", &x), KT_Formula::bindVariable("y", &y) };
    // Ten nodes after folding: sin, *, x, +, y, *, -, x, ^ and the constant 2.
    KT_Formula::Node* node = KT_Formula::compile("sin(x*6.2831853) + y*(0.5 - x^2)", bindings, 2, nullptr);
    long news = 0;
    for (auto _ : state) {
        // Counted inside the pass, after compile, so that only allocations made while evaluating
        // reach the total.
        const long before = newCallCount();
        double sum = 0;
        for (int i = 0; i < 1000000; ++i) {
            x = i * 1e-6;
            sum += KT_Formula::evaluate(node);
        }
        news += newCallCount() - before;
        benchmark::DoNotOptimize(sum);
    }
    // The compiled node belongs to this function and is released once, after the last pass.
    KT_Formula::release(node);
    state.counters["allocations"] = double(news);
}
BENCHMARK(BM_Formula_MillionEvaluations)->Unit(benchmark::kMillisecond);

void runScript(benchmark::State& state, const std::string& script)
{
    for (auto _ : state) {
        // A new loader for each pass makes every run start from the same state; its construction
        // and destruction are part of the time.
        KT_WavLoader loader;
        const int result = loader.run(256, KT_WavLoader::kFrameSize, script.c_str(), nullptr);
        if (result != 0)
            state.SkipWithError("script failed");
        benchmark::DoNotOptimize(loader.mainTable[1000]);
    }
}

void BM_Wave_256Frames(benchmark::State& state)
{
    // The formula differs by frame: a table of 0 gives one full-level sine cycle, a table of 1
    // gives nine cycles at level 0.
    runScript(state, "Wave Value='sin(2*pi*phase*(1 + table*8)) * (1 - table)'");
}
BENCHMARK(BM_Wave_256Frames)->Unit(benchmark::kMillisecond);

void BM_Spectrum_256Frames(benchmark::State& state)
{
    runScript(state, "Spectrum Value='1/index * (1 - table)'");
}
BENCHMARK(BM_Spectrum_256Frames)->Unit(benchmark::kMillisecond);

void BM_InterpolateMorph1_16Frames(benchmark::State& state)
{
    // The script cuts the 256 frames passed by runScript to 16. The two Wave lines must come
    // first, since they fill frames 0 and 15, between which Interpolate works.
    runScript(state, "NumFrames=16\nWave End=0 Value='sin(2*pi*3*phase) + 0.3*sin(2*pi*11*phase)'\n"
                     "Wave Start=15 Value='sin(2*pi*7*phase) + 0.2*sin(2*pi*40*phase)'\n"
                     "Interpolate Start=0 End=15 Type=Morph1");
}
BENCHMARK(BM_InterpolateMorph1_16Frames)->Unit(benchmark::kMillisecond);

} // namespace
