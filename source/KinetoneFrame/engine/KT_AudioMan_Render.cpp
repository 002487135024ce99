// The render loop: the host block in sub-blocks of at most 64 samples on the
// 16-sample grid, bridged by the 16-sample latency buffer when the host's block
// is not a multiple of 16 (stereo path here, every other case on the general
// path), the per-block channel routing and the preset fade after state loads.
// Nothing here allocates or locks (the MIDI take aside); flush-to-zero and
// denormals-are-zero are on for the whole call.
#include "KT_AudioMan.h"

#include "KT_CircuitObject.h"
#include "KT_Log.h"
#include "KT_MainLoopCircuit.h"
#include "KT_MidiEventQueue.h"
#include "KT_ParaMan.h"
#include "KT_ProcessInfo.h"
#include "KT_StopWatch.h"

#include "PlatformCpu.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kSub = 64;
constexpr int kGrid = 16;

int countChannels(float* const* pointers)
{
    int count = 0;
    for (int c = 0; c < KT_ProcessInfo::kMaxChannels; ++c)
        count += pointers[c] != nullptr;
    return count;
}

void copySamples(float* to, const float* from, int count)
{
    if (count > 0)
        std::memcpy(to, from, sizeof(float) * size_t(count));
}

// How one sub-block consumes the host input: the h waiting samples come first, then len - h fresh ones; the
// delay then takes all that is left when that fits (at most 16), else the next h.
struct InputStep {
    int held;     // samples waiting in the delay before the sub-block
    int from;     // first fresh host sample
    int after;    // host samples consumed after the sub-block and the refill
    int newHeld;  // samples waiting afterwards
};

InputStep inputStep(int held, int consumed, int len, int n)
{
    InputStep step { held, consumed, 0, held };
    const int position = consumed + len - held;
    const int left = n - position;
    step.newHeld = left <= kGrid ? std::max(left, 0) : held;
    step.after = position + step.newHeld;
    return step;
}

// After a sub-block: what went to the host, what the output hold keeps, where the next one starts.
void endSubBlock(KT_ProcessInfo* info, int len, int toHost, int& written, int& carry, int& start, int& rem)
{
    written += toHost;
    if (toHost < len)
        carry = len - toHost;
    start += len;
    rem -= len;
    info->endBlock();
}

void stageInput(float* delay, const float* host, float* block, int len, const InputStep& step)
{
    copySamples(block, delay, step.held);
    copySamples(block + step.held, host + step.from, len - step.held);
    copySamples(delay, host + step.from + len - step.held, step.newHeld);
}

// The fade-in's step over a host block of n samples: at most 0.0005 of full scale a sample, less where the
// rest of the way to full gain is shorter.
float fadeInStep(float gain, int n)
{
    return std::min(0.0005f, (1.0f - gain) / float(n));
}

} // namespace

float* KT_AudioMan::outputHold(int channel)
{
    return mWorkBuffer + kGrid * channel;
}

float* KT_AudioMan::sideChainDelay(int channel)
{
    const int stride = std::max<int>(2, int(description.channelsPerBusMax));
    return mWorkBuffer + kGrid * stride + kGrid * channel;
}

float* KT_AudioMan::inputDelay(int channel)
{
    const int stride = std::max<int>(2, int(description.channelsPerBusMax));
    return mWorkBuffer + 2 * kGrid * stride + kGrid * channel;
}

KT_ModuleSlot KT_AudioMan::mainSlot()
{
    return KT_ModuleSlot::forRoot(mainCircuit, processInfo);
}

void KT_AudioMan::rebuildModuleListsIfDue(KT_ModuleSlot& slot)
{
    if (mModuleListRebuildRequested.load(std::memory_order_relaxed)
        && mModuleListRebuildRequested.exchange(false, std::memory_order_relaxed))
        mModuleListCountdown = 0;
    if (mModuleListCountdown > 0 || fadeStage() == 0)
        return;
    mMainLoop->collectActiveModules(&slot, processInfo);
    mModuleListCountdown = int(processInfo->sampleRate) >> 4;
}

void KT_AudioMan::refreshParameterTables()
{
    mModuleListCountdown = 0;
    mParameterRefreshRequested = false;
}

void KT_AudioMan::processingStarted()
{
    if (mParaMan)
        mParaMan->processingStarted();
}

void KT_AudioMan::processingStopped()
{
    if (mParaMan)
        mParaMan->processingStopped();
    // No block may follow to apply what a save held back: it is tried once more here. Every wrapper calls this on
    // its main thread while no render runs; it still waits for no save: what a save holds back stays owed for
    // the next block, and a load or restore meanwhile drops it.
    applyOwedProgram();
}

void KT_AudioMan::processingPaused()
{
    if (mParaMan)
        mParaMan->processingPaused();
}

void KT_AudioMan::beginStateLoad()
{
    beginMute();
    mStateLoading = true;
}

void KT_AudioMan::endStateLoad()
{
    mStateLoading = false;
    endMute();
}

void KT_AudioMan::beginMute()
{
    mMutes.fetch_add(1);
    mFadeGain = 0.0f;
    mPresetFadeStage = 0;
}

void KT_AudioMan::endMute()
{
    // Only the last one out starts the fade: a program block inside a load must not let sound through before
    // the load's values are in. A stage another end stores late is harmless: fadeStage reads 0 while any is in.
    if (mMutes.fetch_sub(1) == 1)
        mPresetFadeStage = 1;
}

int KT_AudioMan::fadeStage() const
{
    return mMutes.load() > 0 ? 0 : mPresetFadeStage.load();
}

void KT_AudioMan::fadeCircuitInput(float* block, int channels, int start, int len, int n, int stage) const
{
    // What enters the circuit is faded as what leaves it: the delay lines take silence while the output is
    // muted and the input rising with the output's fade-in after, never fragments or a step mid-wave that
    // would be heard one delay time later.
    const float gain = mFadeGain.load(std::memory_order_relaxed);
    if (stage == 4 && gain == 1.0f)
        return;
    const float step = stage == 4 ? fadeInStep(gain, n) : 0.0f;
    for (int c = 0; c < channels; ++c) {
        float* x = block + c * kSub;
        if (stage != 4) {
            std::fill(x, x + len, 0.0f);
            continue;
        }
        for (int i = 0; i < len; ++i)
            x[i] *= std::min(1.0f, gain + step * float(start + i + 1));
    }
}

void KT_AudioMan::finishBlock(int samples, int channels, uint32_t rendered)
{
    requeueLateEvents(rendered);
    updateMeters(1, channels, samples);
    if (mParaMan)
        mParaMan->pollMeterParameters(samples);
    if (mStopWatch) {
        mStopWatch->startStop(KT_StopWatch::kModeStop, samples, processInfo->sampleRateDouble);
        if (mParaMan)
            mParaMan->setCPULoad(float(mStopWatch->getLoad()));
    }
    mRenderedTotal += samples;
}

void KT_AudioMan::render()
{
    KT_ProcessInfo* info = processInfo;
    if (!info || !mMainLoop)
        return;
    const platform::DenormalsOff denormalsOff;
    info->numOutputs = countChannels(info->outputs);
    info->numInputs = countChannels(info->inputs);
    info->numSideChains = countChannels(info->sideChains);
    info->hintInputsAboveTwo = 0;
    info->hintEvenSurround = 0;

    mRendering = true;
    if (mStateLoading)
        debugPrint("ALERT RENDER INTERRUPTS PRESET"); // the other side of a load beside the audio thread: normal
    if (mFirstRender) {
        if (getRenderMode() == 1)
            runTimerWork(false);
        mFadeGain = 1.0f;
        mPresetFadeStage = 4;
        mTailCaptured = false;
        std::fill(std::begin(mTail), std::end(mTail), 0.0f);
        std::fill(std::begin(mLastOutput), std::end(mLastOutput), 0.0f);
    }
    if (mModulationClearRequested) {
        mModulationClearRequested = false;
        sendMessage(0, KT_AudioObject::kMessageClearControllers, 0, nullptr);
    }
    mMidiQueue->take();
    mMidiQueue->sortBatch();
    mMidiQueue->removeDuplicateNotes();
    // A program change a save held back in an earlier block comes before this block's events.
    applyOwedProgram();
    if (mBypass) {
        mRendering = false;
        return;
    }
    mResetCounter = 0;
    if (mParameterRefreshRequested)
        refreshParameterTables();

    const int n = std::max(info->numSamples, 0);
    if (engineProperties[kPropertyBaseLatency] == 0) {
        if (n % kGrid == 0) {
            renderIncompleteChunk(true);
            applyPresetFade(n);
            mRendering = false;
            return;
        }
        // A host whose blocks are not a multiple of 16 needs the latency buffer, from now on. This block
        // switches it on; the preference, the latency the host is told and the editor's notice follow in the
        // timer work, off the audio thread.
        engineProperties[kPropertyBaseLatency].store(1, std::memory_order_relaxed);
        mBaseLatencySwitchedAt.store(std::max(n, 1), std::memory_order_release);
    }
    if (description.channelsPerBusMax > 2) {
        renderIncompleteChunk(false);
    } else {
        renderStereo(n);
    }
    applyPresetFade(n);
    mRendering = false;
}

void KT_AudioMan::renderStereo(int n)
{
    KT_ProcessInfo* info = processInfo;
    if (mStopWatch)
        mStopWatch->startStop(KT_StopWatch::kModeStart, n, info->sampleRateDouble);
    updateMeters(0, 2, n);

    float* out0 = info->outputs[0];
    float* out1 = info->outputs[1] ? info->outputs[1] : out0;
    const float* in0 = info->inputs[0];
    const float* in1 = info->inputs[1] ? info->inputs[1] : in0;
    const float* sc0 = info->sideChains[0];
    const float* sc1 = info->sideChains[1] ? info->sideChains[1] : sc0;
    const bool mono = out1 == out0;
    const int firstFree = in0 && sc0 ? 4 : 2;
    const int blockChannels = channelCapacity + int(description.channelsPerBusMax);

    KT_ModuleSlot slot = mainSlot();
    const KT_ProcessFunction process = slot.processFunction;
    float target = mMainLoop->getOutputLevel() * 0.01f;
    if (mono)
        target *= 0.5f;
    float g = mOutputLevel;
    const float step = n > 0 ? (target - g) / float(n) : 0.0f;

    if (mCarry + mHeldInput != kGrid)
        mHeldInput = kGrid - mCarry;
    int rem = n - mCarry;
    if (rem >= kGrid) {
        info->setBlockSize(unsigned(rem));
        mModuleListCountdown -= rem;
    }
    rebuildModuleListsIfDue(slot);

    float* block = info->circuitInputBlock;
    float* hold0 = outputHold(0);
    float* hold1 = outputHold(1);
    int consumed = 0;
    int written = 0;
    int start = 0;
    const bool renders = rem > 0;
    if (renders && out0) {
        for (int i = 0; i < mCarry; ++i) {
            if (mono) {
                out0[i] = hold0[i] + hold1[i];
            } else {
                out0[i] = hold0[i];
                out1[i] = hold1[i];
            }
        }
    }
    if (renders)
        written = mCarry;

    while (rem > 0) {
        int len = kSub;
        if (rem < kSub) {
            len = (rem + kGrid - 1) & ~(kGrid - 1);
            mCarry = len - rem;
        }
        info->beginBlock(unsigned(len));

        const InputStep in = inputStep(mHeldInput, consumed, len, n);
        if (!in0) {
            std::fill(block, block + len, 0.0f);
            std::fill(block + kSub, block + kSub + len, 0.0f);
        } else {
            if (sc0) {
                stageInput(sideChainDelay(0), sc0, block + 2 * kSub, len, in);
                stageInput(sideChainDelay(1), sc1, block + 3 * kSub, len, in);
            }
            stageInput(inputDelay(0), in0, block, len, in);
            stageInput(inputDelay(1), in1, block + kSub, len, in);
        }
        consumed = in.after;
        mHeldInput = in.newHeld;
        for (int c = firstFree; c + 1 < blockChannels; c += 2)
            std::fill(block + c * kSub, block + (c + 2) * kSub, 0.0f);
        if (blockChannels > firstFree && (blockChannels - firstFree) % 2 == 1)
            std::fill(block + (blockChannels - 1) * kSub, block + blockChannels * kSub, 0.0f);

        dispatchEventsInWindow(uint32_t(start), uint32_t(start + len));
        const int stage = fadeStage();
        fadeCircuitInput(block, firstFree, start, len, n, stage);
        if (stage != 0 && process) {
            int first = 0;
            int count = stage == 4 ? len / kGrid : 1;
            process(&first, &count, &slot, info);
        }
        const int clean = kSub + len;
        flushNonFinite(block, &clean);

        const float* b0 = block;
        const float* b1 = block + kSub;
        const int toHost = std::min(len, n - written);
        for (int i = 0; i < toHost; ++i) {
            if (out0) {
                if (mono) {
                    out0[written + i] = (b0[i] + b1[i]) * g;
                } else {
                    out0[written + i] = b0[i] * g;
                    out1[written + i] = b1[i] * g;
                }
            }
            g += step;
        }
        for (int i = toHost; i < len; ++i) {
            hold0[i - toHost] = b0[i] * g;
            hold1[i - toHost] = b1[i] * g;
            g += step;
        }
        endSubBlock(info, len, toHost, written, mCarry, start, rem);
    }

    if (!renders) {
        // Nothing rendered: the whole block waits in the delays, the host is served from the hold.
        if (sc0) {
            copySamples(sideChainDelay(0) + mHeldInput, sc0, n);
            copySamples(sideChainDelay(1) + mHeldInput, sc1, n);
        }
        if (in0) {
            copySamples(inputDelay(0) + mHeldInput, in0, n);
            copySamples(inputDelay(1) + mHeldInput, in1, n);
        }
        mHeldInput += n;
        for (int i = 0; i < n && out0; ++i) {
            if (mono) {
                out0[i] = hold0[i] + hold1[i];
            } else {
                out0[i] = hold0[i];
                out1[i] = hold1[i];
            }
        }
        std::memmove(hold0, hold0 + n, sizeof(float) * size_t(kGrid - n));
        std::memmove(hold1, hold1 + n, sizeof(float) * size_t(kGrid - n));
    }
    mCarry = kGrid - mHeldInput;
    mOutputLevel = g;
    finishBlock(n, 2, uint32_t(start));
}

void KT_AudioMan::handleMultichannelSettings(float* const* inputs, float* const* outputs)
{
    KT_ProcessInfo* info = processInfo;
    const int numInputs = info->numInputs;
    const int numOutputs = info->numOutputs;
    for (int c = 0; c < kMaxChannels; ++c) {
        mInputMap[c] = inputs[c] ? c : -1;
        mOutputMap[c] = outputs[c] ? c : -1;
        mPassThrough[c] = 0;
    }
    info->hintMonoOutput = 0;
    info->hintMonoInput = 0;
    info->hintInputsAboveTwo = numInputs > 2 ? 1 : 0;
    info->hintEvenSurround = numInputs == 4 || numInputs == 6 || numInputs == 8 ? 1 : 0;
    if (numInputs < 3 && (numInputs == 1 || inputs[0] == inputs[1]))
        info->hintMonoInput = 1;
    if (numOutputs < 3) {
        if (numOutputs == 1 || outputs[0] == outputs[1]) {
            info->hintMonoOutput = 1;
            std::fill(std::begin(mChannelPositions), std::end(mChannelPositions), 0.0f);
            for (int c = 1; c < kMaxChannels; ++c) {
                if (inputs[c])
                    mInputMap[c] = 0;
                if (outputs[c])
                    mOutputMap[c] = 0;
            }
            mLayoutCode = 7.0f;
        } else {
            mChannelPositions[0] = -1.0f;
            mChannelPositions[1] = 1.0f;
            for (int c = 2; c < kMaxChannels; ++c) {
                mInputMap[c] = -1;
                mOutputMap[c] = -1;
                mPassThrough[c] = 1;
            }
            mLayoutCode = 3.0f;
        }
    } else {
        const int odd = numInputs % 2;
        mChannelPositions[0] = -1.0f;
        mChannelPositions[1] = 1.0f;
        mChannelPositions[2] = 0.0f;
        mChannelPositions[3] = 0.0f;
        int c = 4 - odd;
        for (int pair = 2; pair <= 7 && c < kMaxChannels; ++pair) {
            mChannelPositions[c++] = -float(pair);
            if (c < kMaxChannels)
                mChannelPositions[c++] = float(pair);
        }
        mLayoutCode = float(odd);
    }
    info->channelPositions = mChannelPositions;
}

void KT_AudioMan::renderIncompleteChunk(bool direct)
{
    KT_ProcessInfo* info = processInfo;
    const int n = std::max(info->numSamples, 0);
    const int channels = std::min<int>(int(description.channelsPerBusMax), kMaxChannels);
    const int blockChannels = channelCapacity + channels;
    if (mStopWatch)
        mStopWatch->startStop(KT_StopWatch::kModeStart, n, info->sampleRateDouble);
    updateMeters(0, channels, n);
    handleMultichannelSettings(info->inputs, info->outputs);

    KT_ModuleSlot slot = mainSlot();
    const KT_ProcessFunction process = slot.processFunction;
    const float target = mMainLoop->getOutputLevel() * 0.01f;
    float g = mOutputLevel;
    const float step = n > 0 ? (target - g) / float(n) : 0.0f;

    int rem = n;
    if (!direct) {
        if (mCarry + mHeldInput != kGrid)
            mHeldInput = kGrid - mCarry;
        rem = n - mCarry;
    }
    if (rem > 0) {
        info->setBlockSize(unsigned(rem));
        mModuleListCountdown -= rem;
    }
    rebuildModuleListsIfDue(slot);

    float* block = info->circuitInputBlock;
    int consumed = 0;
    int written = 0;
    int start = 0;
    const bool renders = rem > 0;
    const int held = direct ? 0 : mCarry;
    if (renders) {
        for (int c = 0; c < channels; ++c) {
            if (mOutputMap[c] >= 0 && info->outputs[c])
                copySamples(info->outputs[c], outputHold(c), held);
        }
        written = held;
    }

    while (rem > 0) {
        int len = std::min(rem, kSub);
        if (!direct && rem < kSub) {
            len = (rem + kGrid - 1) & ~(kGrid - 1);
            mCarry = len - rem;
        }
        info->beginBlock(unsigned(len));

        const InputStep in = direct ? InputStep { 0, consumed, consumed + len, 0 }
                                    : inputStep(mHeldInput, consumed, len, n);
        for (int c = 0; c < channels; ++c) {
            float* dst = block + c * kSub;
            const int source = mInputMap[c];
            const float* host = source >= 0 ? info->inputs[source] : nullptr;
            if (!host) {
                std::fill(dst, dst + len, 0.0f);
            } else if (direct) {
                copySamples(dst, host + consumed, len);
                if (const float* side = info->sideChains[source]; side && channels + c < blockChannels)
                    copySamples(block + (channels + c) * kSub, side + consumed, len);
            } else {
                stageInput(inputDelay(c), host, dst, len, in);
            }
        }
        consumed = in.after;
        if (!direct) {
            mHeldInput = in.newHeld;
            std::fill(block + channels * kSub, block + blockChannels * kSub, 0.0f);
        }

        dispatchEventsInWindow(uint32_t(start), uint32_t(start + len));
        const int stage = fadeStage();
        fadeCircuitInput(block, blockChannels, start, len, n, stage);
        if (stage != 0 && process) {
            int first = 0;
            int count = stage == 4 ? len / kGrid : 1;
            process(&first, &count, &slot, info);
        }

        const int toHost = std::min(len, n - written);
        float gain = g;
        for (int c = 0; c < channels; ++c) {
            const int source = mOutputMap[c];
            if (source < 0)
                continue;
            float* src = block + source * kSub;
            flushNonFiniteBlocks(src, (len + 3) / 4);
            float* out = info->outputs[c];
            if (!out)
                continue;
            gain = g;
            for (int i = 0; i < toHost; ++i) {
                gain += step;
                out[written + i] = src[i] * gain;
            }
            float* hold = outputHold(c);
            for (int i = toHost; i < len; ++i) {
                gain += step;
                hold[i - toHost] = src[i] * gain;
            }
        }
        g += step * float(len);
        endSubBlock(info, len, toHost, written, mCarry, start, rem);
    }

    // Pass-through channels carry their input, 16 samples late while the latency buffer is on.
    int ringIndex = mPassRingIndex;
    for (int c = 0; c < channels; ++c) {
        float* out = info->outputs[c];
        if (!mPassThrough[c] || !out)
            continue;
        const float* in = info->inputs[c];
        if (direct) {
            if (in)
                copySamples(out, in, n);
            else
                std::fill(out, out + n, 0.0f);
            continue;
        }
        float* ring = inputDelay(c);
        int index = mPassRingIndex;
        for (int i = 0; i < n; ++i) {
            const float next = in ? in[i] : 0.0f;
            out[i] = ring[index];
            ring[index] = next;
            index = (index + 1) & (kGrid - 1);
        }
        ringIndex = index;
    }

    if (!direct) {
        if (!renders) {
            for (int c = 0; c < channels; ++c) {
                const int source = mInputMap[c];
                if (const float* host = source >= 0 ? info->inputs[source] : nullptr)
                    copySamples(inputDelay(c) + mHeldInput, host, n);
            }
            mHeldInput += n;
            for (int c = 0; c < channels; ++c) {
                float* hold = outputHold(c);
                if (mOutputMap[c] >= 0 && info->outputs[c])
                    copySamples(info->outputs[c], hold, n);
                std::memmove(hold, hold + n, sizeof(float) * size_t(kGrid - n));
            }
        }
        mPassRingIndex = ringIndex;
        mCarry = kGrid - mHeldInput;
        mOutputLevel = g;
    } else {
        mOutputLevel = target;
    }
    finishBlock(n, channels, uint32_t(start));
}

void KT_AudioMan::applyPresetFade(int samples)
{
    KT_ProcessInfo* info = processInfo;
    if (!info || samples <= 0)
        return;
    // The output channels up to the first missing one; a buffer given twice (mono) is faded once.
    const int limit = std::min<int>(int(description.channelsPerBusMax), kMaxChannels);
    int channels = 0;
    while (channels < limit && info->outputs[channels])
        ++channels;
    auto repeated = [&](int c) { return c > 0 && info->outputs[c] == info->outputs[c - 1]; };

    // One view of the fade for the whole block; a mute that comes meanwhile keeps its gain.
    const int stage = fadeStage();
    const float from = mFadeGain.load();
    float gainNow = from;
    if (from == 0.0f) {
        if (!mTailCaptured)
            std::copy(std::begin(mLastOutput), std::end(mLastOutput), std::begin(mTail));
        mTailCaptured = true;
    }
    if (from != 1.0f) {
        float step = 0.0f;
        if (stage == 4) {
            step = fadeInStep(from, samples);
            mTailCaptured = false;
        }
        float reached = from;
        for (int c = 0; c < channels; ++c) {
            if (repeated(c))
                continue;
            float* out = info->outputs[c];
            float gain = from;
            float tail = mTail[c];
            for (int i = 0; i < samples; ++i) {
                gain += step;
                tail *= 0.99f;
                out[i] = out[i] * gain + tail;
            }
            mTail[c] = tail;
            reached = gain;
        }
        gainNow = reached > 0.99999f ? 1.0f : reached;
        float expected = from;
        mFadeGain.compare_exchange_strong(expected, gainNow);
        if (stage >= 1 && stage <= 3 && ++mPresetFadeStage == 2) {
            mPresetFadeResetting = true;
            reset();
            mPresetFadeResetting = false;
        }
    }
    if (gainNow == 1.0f && stage != 4) {
        debugPrint("PresetFadeStage != presetFade_FadeIn: %d", stage);
        mPresetFadeStage = 4;
        mTailCaptured = false;
        std::fill(std::begin(mTail), std::end(mTail), 0.0f);
        std::fill(std::begin(mLastOutput), std::end(mLastOutput), 0.0f);
    }
    for (int c = 0; c < channels; ++c)
        mLastOutput[c] = info->outputs[c][samples - 1];
    mFirstRender = false;
}
