// Speed of the framework's printf engine and of a log message (formatting,
// pieces and the write into the log file), which the audio thread may pay.
#include "KT_Log.h"
#include "KT_Printf.h"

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
    static const std::string home = [] {
        char tmpl[] = "/tmp/kt_bench_log_XXXXXX";
        std::string dir = mkdtemp(tmpl);
        std::filesystem::create_directories(dir + "/Desktop/y-zo-log");
        setenv("HOME", dir.c_str(), 1);
        unsetenv("XDG_CONFIG_HOME");
        return dir;
    }();
    int i = 0;
    for (auto _ : state)
        debugPrint("KT_AudioMan::render block %d took %.2f ms\n", ++i, 0.25);
}
BENCHMARK(BM_debugPrintToFile)->Iterations(50000);

} // namespace
