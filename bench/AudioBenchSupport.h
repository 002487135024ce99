#pragma once
// What the audio benchmarks share: a count of the calls of the global operator
// new (linking AudioBenchSupport.cpp into a program replaces operator new and
// delete), a watch over the allocations made while rendering, and the report of
// a render benchmark.

#include <benchmark/benchmark.h>

/** Calls of operator new since the program started. [any] */
long newCallCount();

/** Allocations by the tracked allocator and by operator new between begin and end, summed over rounds. */
struct AllocationWatch {
    long tracked = 0;
    long news = 0;
    int trackedAtBegin = 0;
    long newsAtBegin = 0;

    void begin();
    void end();
};

/** Reports seconds of audio rendered per iteration as a rate, the allocations seen and the HQ label. */
void reportAudioRender(benchmark::State& state, int seconds, const AllocationWatch& watch);
