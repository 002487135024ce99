// Level meters of the main input and the output, the engine reset, the host
// bypass with its latency-matched delay lines, the multi-channel render entry
// and the registry of auxiliary objects.
#include "KT_AudioMan.h"

#include "KT_Log.h"
#include "KT_MainLoopCircuit.h"
#include "KT_ParaMan.h"
#include "KT_ProcessInfo.h"
#include "KT_SampleDelay.h"
#include "KT_SharedValue.h"
#include "KT_StopWatch.h"

#include "PlatformCpu.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>

#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace {

// Length of each bypass line in samples; renderBypass reads at most 4095 samples back.
constexpr int kBypassDelaySize = 4096;

// -160 below 1e-8; otherwise 6.0377364 x a fast base-2 logarithm of the mantissa and exponent.
float decibels(float x)
{
    // Also catches 0, whose logarithm doesn't exist.
    if (x < 1e-8f)
        return -160.0f;
    uint32_t bits;
    // Copying the bits avoids reading a float through an integer pointer, which the language
    // doesn't allow.
    std::memcpy(&bits, &x, sizeof bits);
    const int exponent = int((bits >> 23) & 0xff);
    // Puts the exponent of 1.0 on the mantissa, so that m lies from 1 up to but not including 2.
    const uint32_t mantissaBits = (bits & 0x7fffffu) | 0x3f800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    // The polynomial runs from 1 at m = 1 to 2 at m = 2, which is why 128 is subtracted and not
    // 127. For 1.0 this gives 127 - 128 + 1 = 0 dB; for 0.5 it gives -1, about -6.04 dB.
    const float log2 = float(exponent - 128) + (-1.0f / 3.0f * m + 2.0f) * m - 2.0f / 3.0f;
    return 6.0377364f * log2;
}

// One channel: four running maxima (one per position in a group of four) and the sum of squares.
void measure(const float* samples, int count, float start, float maxima[4], float& sum)
{
    // Samples after the last full group of four are not read. Without a full group the maxima stay
    // at the start value and the sum is 0.
    const int groups = count / 4;
#if defined(__SSE__)
    __m128 m = _mm_set1_ps(start);
    __m128 squares = _mm_setzero_ps();
    const __m128 decay = _mm_set1_ps(0.997f);
    // Clears the sign bit, which gives the absolute value of all four samples at once.
    const __m128 absMask = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    for (int g = 0; g < groups; ++g) {
        // The unaligned load is needed because the buffers come with no promise of 16-byte
        // alignment.
        const __m128 x = _mm_loadu_ps(samples + 4 * g);
        // The maxima decay once per group, before the new samples are compared: over 64 samples,
        // 16 groups, an old maximum falls to about 0.953 of itself.
        m = _mm_max_ps(_mm_mul_ps(m, decay), _mm_and_ps(x, absMask));
        squares = _mm_add_ps(squares, _mm_mul_ps(x, x));
    }
    float lanes[4];
    _mm_storeu_ps(maxima, m);
    _mm_storeu_ps(lanes, squares);
    sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
#else
    // Uses the same four lanes and decay as the branch above; a change to one must be made in
    // both, or the meters will differ between builds.
    float lanes[4] = { 0, 0, 0, 0 };
    for (int k = 0; k < 4; ++k)
        maxima[k] = start;
    for (int g = 0; g < groups; ++g) {
        for (int k = 0; k < 4; ++k) {
            const float x = samples[4 * g + k];
            maxima[k] = std::max(maxima[k] * 0.997f, std::fabs(x));
            lanes[k] += x * x;
        }
    }
    sum = lanes[0] + lanes[1] + lanes[2] + lanes[3];
#endif
}

} // namespace

// Phase 0 measures the inputs, any other phase the outputs. Each side has two places in mMeterDb,
// first the level and then the peak. The previous levels and peaks are the starting point, so the
// result depends on being called once per block.
void KT_AudioMan::updateMeters(int phase, int channels, int samples)
{
    KT_ProcessInfo* info = processInfo;
    if (!info)
        return;
    float* const* buffers = phase == 0 ? info->inputs : info->outputs;
    float* levels = phase == 0 ? mInputLevels : mOutputLevels;
    float* peaks = phase == 0 ? mInputPeaks : mOutputPeaks;
    float* db = mMeterDb + (phase == 0 ? 0 : 2);
    // Levels and decibel meters are read on other threads (editor, host): relaxed atomic stores.
    if (phase == 0 && description.inputBusses == 0) {
        for (int c = 0; c < kMeterChannels; ++c)
            KT_Shared::store(levels[c], 0.0f);
        std::fill(peaks, peaks + kMeterChannels, -1.0f);
        KT_Shared::store(db[0], -100.0f);
        KT_Shared::store(db[1], -100.0f);
        return;
    }
    channels = std::clamp(channels, 0, kMeterChannels);
    // Keeps the division below from dividing by 0 when a block is empty.
    const int count = std::max(samples, 1);
    float loudest = 0.0f;
    float highest = 0.0f;
    for (int c = 0; c < channels; ++c) {
        // A level of -1 marks a channel without a signal path, as opposed to 0 for a silent one.
        if (!buffers[c]) {
            peaks[c] = 0.0f;
            KT_Shared::store(levels[c], -1.0f);
            continue;
        }
        float maxima[4];
        float sum = 0.0f;
        measure(buffers[c], samples, peaks[c] * 0.999f, maxima, sum);
        float meanSquare = sum * 0.03f / float(count);
        // In silence the level therefore settles near 0.005 instead of running down to 0.
        if (meanSquare == 0.0f)
            meanSquare = FLT_EPSILON;
        // At a steady RMS value r the level settles at sqrt(0.03) x r / 0.07, about 2.47 r. The
        // decay is applied per call, so its speed in time follows the block size.
        KT_Shared::store(levels[c], levels[c] * 0.93f + std::sqrt(meanSquare));
        // The mean of the four running maxima, so a single high sample weighs a quarter of a
        // sustained peak.
        peaks[c] = (maxima[0] + maxima[1] + maxima[2] + maxima[3]) * 0.25f;
        loudest = std::max(loudest, levels[c]);
        highest = std::max(highest, peaks[c]);
    }
    for (int c = channels; c < kMeterChannels; ++c) {
        peaks[c] = 0.0f;
        KT_Shared::store(levels[c], -1.0f);
    }
    // Both values come from the highest channel, not from a sum; with no measured channel they are
    // -160.
    KT_Shared::store(db[0], decibels(loudest));
    KT_Shared::store(db[1], decibels(highest));
}

// The first call does the work. While the counter is not 0, further calls just count and set
// resetHappened.
void KT_AudioMan::reset()
{
    resetHappened = true;
    if (mResetCounter != 0) {
        ++mResetCounter;
        return;
    }
    mResetCounter = 1;
    // Clears 192 floats for one channel and 256 from two channels up.
    if (mWorkBuffer)
        std::fill(mWorkBuffer, mWorkBuffer + std::min<size_t>(256, size_t(description.channelsPerBusMax) * 192), 0.0f);
    if (processInfo && processInfo->channelBlock)
        std::fill(processInfo->channelBlock, processInfo->channelBlock + 128, 0.0f);
    // getMidiInputDelay subtracts this carry, so the delay starts again from its full value.
    mCarry = 0;
    mHeldInput = 16;
    mRenderedTotal = 0;
    mMultiChannel.reset(description.channelsPerBusMax == 1 ? 4 : 0);
    if (mainCircuit)
        mainCircuit->initTree();
    // The output level is kept in percent and becomes a factor here: 80 gives 0.8.
    if (mMainLoop)
        mOutputLevel = mMainLoop->getOutputLevel() * 0.01f;
    if (reportMask == 4)
        idle();
}

void KT_AudioMan::setBypass(bool bypassed)
{
    // Compares with the host's last request, not with mBypass, so a repeated request leaves
    // mBypass alone even if it was changed in between.
    if (bypassed == mHostBypass)
        return;
    mHostBypass = bypassed;
    mBypass = bypassed;
}

void KT_AudioMan::registerObject(KT_Object* object)
{
    // Takes the first free place, without a check for duplicates. When the table is full, the
    // object is not registered and the caller isn't told.
    for (KT_Object*& place : mRegistered) {
        if (!place) {
            place = object;
            return;
        }
    }
}

KT_Object* KT_AudioMan::findRegisteredObject(const char* name)
{
    for (KT_Object* object : mRegistered) {
        // Places are filled from the front without gaps, so the first empty one ends the list.
        // Clearing a place in the middle would hide the objects behind it.
        if (!object)
            break;
        if (name && std::strcmp(object->getName(), name) == 0)
            return object;
    }
    return nullptr;
}

void KT_AudioMan::createInputDelays()
{
    // Lines that exist are kept with their contents, so calling this again allocates nothing new.
    for (sampleDelay<float>*& line : mInputDelays) {
        if (!line)
            line = new sampleDelay<float>(kBypassDelaySize);
    }
}

// Fills the same lines that renderBypass reads, so that bypass can begin with earlier input
// instead of a gap. renderBypass writes its own input; calling both for one block would store that
// block twice.
void KT_AudioMan::writeInputDelays()
{
    KT_ProcessInfo* info = processInfo;
    if (!info)
        return;
    const int channels = std::min<int>(int(description.channelsPerBusMax), kMaxChannels);
    for (int c = 0; c < channels; ++c) {
        if (mInputDelays[c] && info->inputs[c])
            mInputDelays[c]->write(info->inputs[c], info->numSamples);
    }
}

void KT_AudioMan::renderBypass()
{
    KT_ProcessInfo* info = processInfo;
    if (!info)
        return;
    const int n = std::max(info->numSamples, 0);
    const int latency = int(description.latencySamples);
    const int channels = std::min<int>(int(description.channelsPerBusMax), kMaxChannels);
    int passed = 0;
    // Stops at the first channel without a line, input or output; that channel's output and those
    // after it are not written.
    for (; passed < channels; ++passed) {
        sampleDelay<float>* line = mInputDelays[passed];
        const float* in = info->inputs[passed];
        float* out = info->outputs[passed];
        if (!line || !in || !out)
            break;
        line->set(latency);
        // The line can't reach further back than its size: a latency of 5000 is read at 4095.
        const int delay = std::min(latency, kBypassDelaySize - 1);
        // Write before read, so the bypassed signal comes out exactly the reported latency late and
        // lines up with the processed signal when the host switches bypass (in and out may share memory).
        for (int j = 0; j < n; ++j) {
            line->write(in[j]);
            out[j] = line->read(delay);
        }
    }
    for (int c = 0; c < kMeterChannels; ++c) {
        // Passed channels show 0 and the rest -1, the same mark updateMeters uses for a channel
        // without a buffer. The decibel values are not changed here.
        KT_Shared::store(mInputLevels[c], c < passed ? 0.0f : -1.0f);
        mInputPeaks[c] = 0.0f;
        KT_Shared::store(mOutputLevels[c], c < passed ? 0.0f : -1.0f);
        mOutputPeaks[c] = 0.0f;
    }
}

void KT_AudioMan::renderMultiChannel()
{
    KT_ProcessInfo* info = processInfo;
    if (!info || !mMainLoop)
        return;
    // Acts until the end of the method, so it must stay a named object; an unnamed one would end
    // at once.
    const platform::DenormalsOff denormalsOff;
    const int n = std::max(info->numSamples, 0);
    const int channels = std::min<int>(int(description.channelsPerBusMax), kMaxChannels);
    KT_ModuleSlot slot = mainSlot();
    if (mParameterRefreshRequested)
        refreshParameterTables();
    rebuildModuleListsIfDue(slot);
    if (mStopWatch)
        mStopWatch->startStop(KT_StopWatch::kModeStart, n, info->sampleRateDouble);
    // Measured before rendering, because the outputs may share memory with the inputs and would
    // overwrite them.
    updateMeters(0, channels, n);
    mMultiChannel.entry = slot;
    mMultiChannel.outputLevelPercent = mMainLoop->getOutputLevel();
    const int rendered = mMultiChannel.render(this, info);
    // Fades by 3 percent per call, whatever the block length.
    KT_Shared::store(mMidiActivity, mMidiActivity * 0.97f);
    finishBlock(n, channels, uint32_t(rendered));
}
