/*
 * Replaces the global operator new with one that counts its calls and takes memory from malloc.
 * AllocationWatch notes that count and the tracked allocator's in begin, and end adds the
 * differences to its sums, so each end needs its own begin first. reportAudioRender turns the sums
 * into counters.
 */
#include "AudioBenchSupport.h"

#include "KT_MemoryRecord.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> sNewCalls { 0 };
} // namespace

long newCallCount()
{
    return sNewCalls.load(std::memory_order_relaxed);
}

void AllocationWatch::begin()
{
    trackedAtBegin = KT_MemoryRecord::counts().allocations;
    newsAtBegin = newCallCount();
}

void AllocationWatch::end()
{
    tracked += KT_MemoryRecord::counts().allocations - trackedAtBegin;
    news += newCallCount() - newsAtBegin;
}

void reportAudioRender(benchmark::State& state, int seconds, const AllocationWatch& watch)
{
    state.counters["audio_s_per_s"]
        = benchmark::Counter(double(seconds) * double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["tracked_allocs"] = double(watch.tracked);
    state.counters["new_calls"] = double(watch.news);
    state.SetLabel(state.range(0) ? "HQ on" : "HQ off");
}

__attribute__((noinline)) void* operator new(std::size_t size)
{
    sNewCalls.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would pass for a failure here, so an empty request asks for
    // one byte.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
