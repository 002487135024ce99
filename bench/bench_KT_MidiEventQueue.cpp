// The MIDI queue's cost per host block of 512 samples: the writers' adds and the
// render loop's take, sort, duplicate pass, eight 64-sample windows and
// re-queueing, for a few events and for a dense block.
#include "KT_MidiEventQueue.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr uint32_t kBlock = 512;

void addEvents(KT_MidiEventQueue& queue, int count)
{
    for (int i = 0; i < count; ++i) {
        // Mostly in time order, every fourth event late, as hosts with several inputs deliver them.
        const uint32_t t = (i % 4 == 3) ? uint32_t(i * 7) % kBlock : uint32_t(i) * kBlock / uint32_t(count);
        // One note on and one note off in sixteen events, the rest pitch bend and pressure.
        const int kind = i % 16;
        if (kind < 2)
            queue.write(KT_MidiEvent::fromValues(KT_MidiEvent::kNote, 0, t, float(36 + i % 48), kind ? 0.0f : 100.0f));
        else
            queue.write(KT_MidiEvent::fromValues((kind & 1) ? KT_MidiEvent::kPitchBend : KT_MidiEvent::kPressure,
                                                 0, t, -1.0f, float(kind) / 16.0f));
    }
}

void BM_MidiQueue_AddAndTake(benchmark::State& state)
{
    auto queue = std::make_unique<KT_MidiEventQueue>();
    const int count = int(state.range(0));
    for (auto _ : state) {
        addEvents(*queue, count);
        queue->take();
        benchmark::DoNotOptimize(queue->batchBegin());
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MidiQueue_AddAndTake)->Arg(16)->Arg(256);

void BM_MidiQueue_Block512(benchmark::State& state)
{
    auto queue = std::make_unique<KT_MidiEventQueue>();
    const int count = int(state.range(0));
    for (auto _ : state) {
        addEvents(*queue, count);
        queue->take();
        queue->sortBatch();
        queue->removeDuplicateNotes();
        float sum = 0.0f;
        for (uint32_t start = 0; start < kBlock; start += 64)
            queue->forEachInWindow(start, start + 64, [&](const KT_MidiEvent& e, uint32_t offset) {
                sum += e.field2 + float(offset);
            });
        queue->requeueLateEvents(kBlock);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MidiQueue_Block512)->Arg(16)->Arg(256);

} // namespace
