// The VST 3 start search over damaged host state: zero bytes, then a run of one
// letter that ends shortly before the blob does. Every offset of the run starts
// a string, so the search must stay linear in the blob's length (the reported
// complexity is the check; a restore of a few megabytes takes milliseconds).
#include "KT_StateEnvelope.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<uint8_t> damagedState(size_t length)
{
    std::vector<uint8_t> blob(length, 'a');
    for (size_t k = 0; k < 8; ++k)
        blob[k] = 0;
    for (size_t k = length - 128; k < length; ++k)
        blob[k] = 0;
    return blob;
}

void BM_StateEnvelope_FindStateStart_Damaged(benchmark::State& state)
{
    const std::vector<uint8_t> blob = damagedState(size_t(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(KT_StateEnvelope::findStateStart(blob.data(), blob.size()));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StateEnvelope_FindStateStart_Damaged)->RangeMultiplier(2)->Range(1 << 20, 8 << 20)->Complexity();

} // namespace
