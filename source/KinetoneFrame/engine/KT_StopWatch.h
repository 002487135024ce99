#pragma once
// Measures the share of real time that rendering takes: started before and
// stopped after each host block, it keeps the time and sample count of the
// last 200 stops and works out the load in percent over that window.

#include "KT_AudioObject.h"

#include <atomic>
#include <cstdint>

class KT_StopWatch : public KT_AudioObject {
public:
    static constexpr int kRingSize = 200;
    static constexpr int kModeStart = 0;
    static constexpr int kModeStop = 1;

    /** A stop watch of the given mode measuring on outer (itself when null); not running. [main] */
    KT_StopWatch(KT_AudioMan* owner, const char* name, int mode, KT_StopWatch* outer);
    /** "StopWatch", running from now. [main] */
    KT_StopWatch();
    /** Logs the highest load seen. [main] */
    ~KT_StopWatch() override;

    int getParamStructSize() override { return 0; }
    int getParamValuesSize() override { return 0; }
    /** As a module: starts or stops the outer watch per sub-block with its mode. [audio] */
    void process(int* start, int* count, KT_ModuleSlot* slot, KT_ProcessInfo* info) override;

    /** Starts (mode 0) or stops (mode 1) the outermost watch; a stop records samples of rendering at
        rate and updates the load. Starting a running or stopping an idle watch only logs. [audio] */
    void startStop(int mode, int samples, double rate);
    /** Host clock ticks since the start (to the stop when not running). [any] */
    uint64_t elapsed();
    /** The last load in percent. [any] */
    double getLoad() { return measuring()->load; }
    double getMaxLoad() { return measuring()->maxLoad; }

    struct Entry {
        uint64_t span;
        uint64_t samples;
    };

    int mode = kModeStart;
    KT_StopWatch* outer = nullptr;
    // Read by the engine timer's render watchdog on another thread while the render starts and stops.
    std::atomic<bool> running { false };
    std::atomic<uint64_t> startTime { 0 };
    std::atomic<uint64_t> stopTime { 0 };
    Entry ring[kRingSize] {};
    int index = 0;
    uint64_t spanSum = 0;
    uint64_t sampleSum = 0;
    double load = 0.0;
    double maxLoad = 0.0;

protected:
    /** The host clock; tests replace it. [any] */
    virtual uint64_t now();

private:
    KT_StopWatch* measuring();
};
