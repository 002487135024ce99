#include "KT_MemoryRecord.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

// Allocation and free of one block while `live` other blocks are recorded: the record
// should find a slot and the block again within a few steps, whatever the table holds.
static void BM_TrackedAllocFree(benchmark::State& state)
{
    std::vector<void*> live;
    for (int i = 0; i < state.range(0); ++i)
        live.push_back(KT_STD::trackedAlloc(64, 16, __FILE__, __LINE__));
    for (auto _ : state) {
        void* block = KT_STD::trackedAlloc(256, 16, __FILE__, __LINE__);
        benchmark::DoNotOptimize(block);
        KT_STD::trackedFree(block, __FILE__, __LINE__);
    }
    for (auto it = live.rbegin(); it != live.rend(); ++it)
        KT_STD::trackedFree(*it, __FILE__, __LINE__);
}
BENCHMARK(BM_TrackedAllocFree)->Arg(0)->Arg(1000)->Arg(9000);

// Tearing down a structure: blocks freed in reverse order of allocation.
static void BM_TrackedFreeInReverse(benchmark::State& state)
{
    std::vector<void*> blocks(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        for (auto& b : blocks)
            b = KT_STD::trackedAlloc(64, 16, __FILE__, __LINE__);
        for (auto it = blocks.rbegin(); it != blocks.rend(); ++it)
            KT_STD::trackedFree(*it, __FILE__, __LINE__);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_TrackedFreeInReverse)->Arg(1000);

// The C library alone, for comparison.
static void BM_MallocFree(benchmark::State& state)
{
    for (auto _ : state) {
        void* block = std::aligned_alloc(16, 256);
        benchmark::DoNotOptimize(block);
        std::free(block);
    }
}
BENCHMARK(BM_MallocFree);
