/*
 * Times rendering between a start and a stop and turns the spans into a load over a ring of recent
 * stops. Calls on a nested watch act on the outermost one, which holds the times, ring and sums. A
 * start must come before each stop; a call out of turn changes nothing.
 */
#include "KT_StopWatch.h"

#include "KT_Log.h"
#include "KT_ModuleSlot.h"
#include "KT_ProcessInfo.h"

KT_StopWatch::KT_StopWatch(KT_AudioMan* owner_, const char* name, int mode_, KT_StopWatch* outer_)
    : KT_AudioObject(owner_, name)
    , mode(mode_)
    , outer(outer_)
{
    configure(kKindPerChannelGroup, 0, 2, 0, 0);
    startTime = KT_STD::absoluteTime();
}

KT_StopWatch::KT_StopWatch()
    : KT_StopWatch(nullptr, "StopWatch", kModeStart, nullptr)
{
    // The delegated constructor has already set startTime, so elapsed() is valid at once.
    running = true;
}

KT_StopWatch::~KT_StopWatch()
{
    debugPrint("max CPU @ %s: %f", fullName, maxLoad);
}

uint64_t KT_StopWatch::now()
{
    return KT_STD::absoluteTime();
}

KT_StopWatch* KT_StopWatch::measuring()
{
    KT_StopWatch* watch = this;
    // Bounded, so a loop of outer links cannot hang the audio thread.
    for (int hops = 0; watch->outer && watch->outer != watch && hops < 64; ++hops)
        watch = watch->outer;
    return watch;
}

void KT_StopWatch::process(int*, int* count, KT_ModuleSlot*, KT_ProcessInfo* info)
{
    // The count is in units of 16 samples; without info the rate is 0, which makes the load 0.
    startStop(mode, 16 * *count, info ? info->sampleRate : 0.0);
}

uint64_t KT_StopWatch::elapsed()
{
    KT_StopWatch* w = measuring();
    return w->running ? w->now() - w->startTime : w->stopTime - w->startTime;
}

void KT_StopWatch::startStop(int mode_, int samples, double rate)
{
    KT_StopWatch* w = measuring();
    if (mode_ == kModeStart) {
        if (w->running) {
            debugPrint("StopWatch %s started while running", w->fullName);
            return;
        }
        // Written before running, so a thread that sees running set also sees this start time.
        w->startTime = w->now();
        w->running = true;
    } else if (mode_ == kModeStop) {
        if (!w->running) {
            debugPrint("StopWatch %s stopped while idle", w->fullName);
            return;
        }
        w->stopTime = w->now();
        w->running = false;
        // One entry per started 64 samples leaves the window.
        for (int offset = 0; offset < samples; offset += 64) {
            w->index = (w->index + 1) % kRingSize;
            Entry& old = w->ring[w->index];
            w->spanSum -= old.span;
            w->sampleSum -= old.samples;
            old = { 0, 0 };
        }
        Entry& entry = w->ring[w->index];
        w->spanSum -= entry.span;
        w->sampleSum -= entry.samples;
        entry = { w->stopTime - w->startTime, static_cast<uint64_t>(samples < 0 ? 0 : samples) };
        w->spanSum += entry.span;
        w->sampleSum += entry.samples;
        if (w->sampleSum == 0)
            return;
        // Gives percent for nanosecond ticks: 1,000,000 ticks over 480 samples at 48000 Hz give
        // 1000 / 480 * 4.8 = 10.
        w->load = static_cast<double>(w->spanSum) * 0.001 / static_cast<double>(w->sampleSum) * (rate / 10000.0);
        if (w->load > w->maxLoad)
            w->maxLoad = w->load;
    }
}
