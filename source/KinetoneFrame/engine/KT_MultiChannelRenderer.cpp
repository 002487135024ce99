/*
 * Host blocks of any length are rendered in chunks that are multiples of 16 samples. Input samples
 * too few for a chunk are only counted, in inLatencyCounter, and rendered samples too many for the
 * block wait in outLatencyBuffer; between renders the two counters add up to 16. render sends each
 * chunk's events, runs the circuit through entry and lets copyBuffers place the result behind the
 * held samples, which are then written to the front of the block. The level ramp comes last, over
 * the finished output.
 */
#include "KT_MultiChannelRenderer.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ProcessInfo.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace {

// The first renders of a process are traced to the log.
std::atomic<int> sTraced { 0 };
constexpr int kTracedRenders = 19;

} // namespace

KT_MultiChannelRenderer::KT_MultiChannelRenderer()
{
    for (int c = 0; c < kMaxChannels; ++c)
        bufferIndex[c] = c;
    setLayout(0);
}

void KT_MultiChannelRenderer::setLayout(int layout)
{
    int buses[kMaxChannels] {};
    switch (layout) {
    case 0:
        buses[0] = 2;
        break;
    case 1:
        buses[0] = buses[1] = 2;
        break;
    case 2:
        buses[0] = 8;
        break;
    case 3:
        buses[0] = 2;
        std::fill(buses + 1, buses + kMaxChannels, 1);
        break;
    case 4:
        std::fill(buses, buses + kMaxChannels, 1);
        break;
    default:
        // Leaves before the copy, so an unknown number keeps the current layout.
        return;
    }
    std::copy(buses, buses + kMaxChannels, channelsPerBus);
}

void KT_MultiChannelRenderer::reset(int layout)
{
    setLayout(layout);
    std::memset(outLatencyBuffer, 0, sizeof outLatencyBuffer);
    inLatencyCounter = 0;
    outLatencyCounter = kLatency;
    level = -1.0f;
}

int KT_MultiChannelRenderer::numChannels() const
{
    int total = 0;
    for (int bus = 0; bus < kMaxChannels; ++bus)
        total += channelsPerBus[bus];
    // Layout 3 adds up to 2 + 15 = 17 channels, one more than the channel arrays hold, hence the
    // limit.
    return std::min(total, kMaxChannels);
}

int KT_MultiChannelRenderer::copyBuffers(int chunk, KT_ProcessInfo* info)
{
    const int count = std::max(0, std::min(chunk, mBlock - outputPos));
    const int channels = numChannels();
    for (int c = 0; c < channels && count > 0; ++c) {
        float* out = info->outputs[c];
        if (!out || (c > 0 && out == info->outputs[c - 1]))
            continue;
        std::memcpy(out + outputPos, info->circuitInputBlock + 64 * bufferIndex[c], sizeof(float) * size_t(count));
    }
    outputPos += count;
    return count;
}

int KT_MultiChannelRenderer::render(KT_AudioMan* engine, KT_ProcessInfo* info)
{
    const bool trace = sTraced.load(std::memory_order_relaxed) < kTracedRenders && sTraced.fetch_add(1) < kTracedRenders;
    mBlock = std::max(info->numSamples, 0);
    const int n = mBlock;
    if (trace) {
        debugPrint("KT_MultiChannelRenderer::render %d", n);
        debugPrint("start inLatencyCounter %d outLatencyCounter %d", inLatencyCounter, outLatencyCounter);
    }
    // Counters that do not add up would shift the output against the input, so the split restarts
    // with everything on the output side.
    if (inLatencyCounter + outLatencyCounter != kLatency) {
        inLatencyCounter = 0;
        outLatencyCounter = kLatency;
    }
    const int channels = numChannels();
    outputPos = outLatencyCounter;
    int pending = inLatencyCounter + n;
    int rendered = 0;
    mOverflowStart = 0;
    mOverflow = 0;
    while (pending >= kLatency) {
        std::memset(info->circuitInputBlock, 0, sizeof(float) * 64 * size_t(channels));
        // Rounds down to a multiple of 16. A block of 100 with counters 0 and 16 gives chunks of
        // 64 and 32, leaves 4 samples pending and has 12 rendered samples over: again 16.
        const int chunk = std::min(64, pending & ~(kLatency - 1));
        inLatencyCounter = 0;
        info->beginBlock(unsigned(chunk));
        engine->dispatchEventsInWindow(uint32_t(rendered), uint32_t(rendered + chunk));
        if (entry.processFunction) {
            int first = 0;
            // The process function counts in steps of 16 samples, so a chunk of 48 is passed as 3.
            int count = chunk / kLatency;
            entry.processFunction(&first, &count, &entry, info);
        }
        const int copied = copyBuffers(chunk, info);
        // Overwritten by each chunk, as only the last one can run over the end of the block.
        mOverflowStart = copied;
        mOverflow = chunk - copied;
        pending -= chunk;
        rendered += chunk;
        info->endBlock();
    }
    inLatencyCounter = pending;

    // The oldest held samples go to the start of the block; the last chunk's overflow is held instead.
    const int fromHold = std::min(n, outLatencyCounter);
    for (int c = 0; c < channels; ++c) {
        float* out = info->outputs[c];
        if (out && !(c > 0 && out == info->outputs[c - 1]))
            std::memcpy(out, outLatencyBuffer[c], sizeof(float) * size_t(fromHold));
        // The ranges can overlap: a block of 10 moves the 6 samples still held to the front.
        std::memmove(outLatencyBuffer[c], outLatencyBuffer[c] + fromHold, sizeof(float) * size_t(kLatency - fromHold));
    }
    int fill = outLatencyCounter - fromHold;
    const int overflow = std::min(mOverflow, kLatency - fill);
    for (int c = 0; c < channels && overflow > 0; ++c)
        std::memcpy(outLatencyBuffer[c] + fill, info->circuitInputBlock + 64 * bufferIndex[c] + mOverflowStart,
                    sizeof(float) * size_t(overflow));
    outLatencyCounter = fill + std::max(overflow, 0);

    const float target = outputLevelPercent * 0.01f;
    // A level of -1 means none has been set since the reset; the first block then starts at the
    // target instead of fading in from a meaningless value.
    if (level == -1.0f)
        level = target;
    for (int c = 0; c < std::min(channelsPerBus[0], kMaxChannels) && n > 0; ++c) {
        float* out = info->outputs[c];
        // Neighbouring channels may share one output buffer, and scaling it for both would apply
        // the gain twice.
        if (!out || (c > 0 && out == info->outputs[c - 1]))
            continue;
        const float step = (target - level) / float(n);
        for (int i = 0; i < n; ++i)
            out[i] *= level + float(i + 1) * step;
    }
    level = target;
    if (trace)
        debugPrint("post everything inLatencyCounter %d outLatencyCounter %d", inLatencyCounter, outLatencyCounter);
    return rendered;
}
