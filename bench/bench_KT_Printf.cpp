// Speed of the framework's printf engine and of a log message (formatting,
// pieces and the write into the log file), which the audio thread may pay.
#include "KT_Log.h"
#include "KT_Printf.h"
#include "../tests/support/TempFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

void BM_sprintvMixed(benchmark::State& state)
{
    char buf[256];
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            KT_STD::sprintv(buf, "ALERT! %s: note %M value %.3f id %x count %d", "KT_AudioMan", 60, 0.12345, 0xBEEF, ++i));
    }
}
BENCHMARK(BM_sprintvMixed);

void BM_formatDouble(benchmark::State& state)
{
    char out[40];
    double v = 1234.56789;
    for (auto _ : state) {
        benchmark::DoNotOptimize(KT_STD::formatDouble(out, &v, int(state.range(0))));
        v += 0.001;
    }
}
BENCHMARK(BM_formatDouble)->Arg(2)->Arg(10);

void BM_SScanf(benchmark::State& state)
{
    int note = 0;
    float gain = 0;
    char name[32];
    for (auto _ : state)
        benchmark::DoNotOptimize(SScanf("note 60 gain 0.75 name Delay", "note %d gain %f name %s", &note, &gain, name));
}
BENCHMARK(BM_SScanf);

// The log keeps at most 100,001 messages per process; this stays below that.
void BM_debugPrintToFile(benchmark::State& state)
{
    // The log's folder for the whole program, removed when it ends.
    static const kt_test::TempFolder home("kt_bench_log");
    static const bool moved = [] {
        std::filesystem::create_directories(home / "Desktop/y-zo-log");
        setenv("HOME", home.string().c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        return true;
    }();
    (void)moved;
    int i = 0;
    for (auto _ : state)
        debugPrint("KT_AudioMan::render block %d took %.2f ms\n", ++i, 0.25);
}
BENCHMARK(BM_debugPrintToFile)->Iterations(50000);

} // namespace
