#pragma once
// The engine's second render entry: renders the main circuit in chunks of 16
// to 64 samples with a fixed latency of 16 samples, split between an input and
// an output side, into up to 16 buses of channels taken from the circuit block.

#include "KT_ModuleSlot.h"

#include <cstdint>

class KT_AudioMan;
struct KT_ProcessInfo;

class KT_MultiChannelRenderer {
public:
    static constexpr int kMaxChannels = 16;
    static constexpr int kLatency = 16;

    KT_MultiChannelRenderer();

    /** Channels per bus by layout: 0 one stereo bus, 1 two stereo buses, 2 one bus of 8, 3 a stereo bus and
        15 mono buses, 4 sixteen mono buses; other numbers change nothing. [main] [audio] */
    void setLayout(int layout);
    /** Layout, cleared latency buffer, counters 0 and 16, level not set. [main] [audio] */
    void reset(int layout);
    /** Renders the process record's block through the loaded circuit entry; the samples rendered in chunks.
        [audio] Allocates nothing. */
    int render(KT_AudioMan* engine, KT_ProcessInfo* info);
    /** Copies count = min(chunk, block - outputPos) samples of every bus channel to the host outputs at
        outputPos; returns count. [audio] */
    int copyBuffers(int chunk, KT_ProcessInfo* info);

    KT_ModuleSlot entry {};
    float outputLevelPercent = 100.0f; // the main circuit's, set before each render
    int channelsPerBus[kMaxChannels] {};
    int bufferIndex[kMaxChannels] {};
    float outLatencyBuffer[kMaxChannels][kLatency] {};
    int inLatencyCounter = 0;
    int outLatencyCounter = kLatency;
    int outputPos = 0;
    float level = -1.0f;

private:
    int numChannels() const;
    int mBlock = 0;
    int mOverflowStart = 0; // rendered samples of the last chunk that did not fit the host block
    int mOverflow = 0;
};
