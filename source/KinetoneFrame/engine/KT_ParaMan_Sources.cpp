/*
 * Keeps count of the modulation sources in use, watches meter values and hands out pending
 * updates. Each selector pointing at a source raises its use counter, whose first and last use set
 * and clear the source's bit in modSourcesInUse; updateModSourceUsage rebuilds both from the
 * selectors' storage. Meters must be listed by collectMeterParameters before pollMeterParameters
 * can compare them with their last reported values.
 */
#include "KT_ParaMan.h"

#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_ParaManEngine.h"
#include "KT_ParameterChangeListener.h"
#include "KT_ProcessInfo.h"
#include "KT_SharedValue.h"
#include "KT_parameter.h"

#include <cmath>

namespace {

constexpr const char* kSourceFile = "source/KinetoneFrame/KT_ParaMan_Sources";
constexpr uint64_t kUsageOne = 0x3F800000u; // 1.0f: the word with no source bit
constexpr int kSourcesPerWord = 23;
constexpr int kLastSourceWithBit = 2 * kSourcesPerWord;

// Squeezes a level into four bits: 0 for a negative level or NaN, 1 below 0.001, otherwise 2 to
// 15. A level of 0.5 gives trunc(6.5) + 2 = 8, and 1.0 gives 15.
uint8_t levelCode(float level)
{
    if (!(level >= 0))
        return 0;
    level = level > 1.0f ? 1.0f : level;
    if (level < 0.001f)
        return 1;
    return static_cast<uint8_t>(std::trunc(level * 13.0f) + 2);
}

} // namespace

// Each 32-bit half of modSourcesInUse holds 23 source bits below the fixed bits of 1.0f, so either
// half read as a float stays from 1 to below 2. Source 25 is word 1, bit 1, and alone makes the
// high half 0x3F800002.
void KT_ParaMan::setModSourceBit(int source, bool on)
{
    KT_ProcessInfo* info = mInfo;
    if (!info || source < 1 || source > kLastSourceWithBit)
        return;
    const int word = (source - 1) / kSourcesPerWord;
    const uint64_t bit = uint64_t(1) << ((source - 1) % kSourcesPerWord);
    const int shift = 32 * word;
    uint64_t value = (info->modSourcesInUse >> shift) & 0x7FFFFF;
    value = on ? (value | bit) : (value & ~bit);
    info->modSourcesInUse = (info->modSourcesInUse & ~(uint64_t(0xFFFFFFFF) << shift)) | ((kUsageOne | value) << shift);
}

void KT_ParaMan::reserveModSource(int source)
{
    if (source < 1 || source > kNumUseCounters)
        return;
    mUseCounters[source - 1] = kReservedUse;
    setModSourceBit(source, true);
}

// The bit changes only at the counter's edges: 0 to 1 sets it, 1 to 0 clears it, and a release at
// 0 leaves 0. A reserved source is not counted, so its bit survives releases.
void KT_ParaMan::changeModSourceUse(int source, bool up)
{
    if (source < 1 || source > kNumUseCounters)
        return;
    int32_t& counter = mUseCounters[source - 1];
    const int32_t c = counter;
    if (c == kReservedUse) {
        setModSourceBit(source, true);
    } else if (up) {
        counter = c + 1;
        if (c == 0)
            setModSourceBit(source, true);
    } else {
        counter = c - 1;
        if (c <= 1) {
            counter = 0;
            setModSourceBit(source, false);
        }
    }
}

int KT_ParaMan::getModSourceUseCount(int source) const
{
    return source >= 1 && source <= kNumUseCounters ? mUseCounters[source - 1] : 0;
}

void KT_ParaMan::updateModSourceUsage(bool full)
{
    if (!mInfo || !mBlock || !mParamsInfo)
        return;
    mInfo->modSourcesInUse = kUsageOne | (kUsageOne << 32);
    for (int i = 0; i < kNumUseCounters; ++i) {
        if (mUseCounters[i] == kReservedUse)
            setModSourceBit(i + 1, true);
        else
            mUseCounters[i] = 0;
    }
    // From the first fixed core parameter downwards, wrapping round to the end.
    const int start = parameterBase + fixedBase();
    int cachedModule = -2;
    bool inUse = true;
    for (int k = 0; k < mN; ++k) {
        // The added mN keeps the index in range once start - k goes negative: with mN = 5 and
        // start = 1 the order is 1, 0, 4, 3, 2.
        const int j = ((start - k) % mN + mN) % mN;
        const KT_parameter& p = mParamsInfo[j];
        if (!(p.flags & KT_parameter::kModSource))
            continue;
        if (p.moduleIndex != cachedModule) {
            cachedModule = p.moduleIndex;
            inUse = isModuleInUse(p.moduleIndex);
        }
        int32_t* storage = static_cast<int32_t*>(mBlock->storage[j]);
        if (!storage || *storage == 0)
            continue;
        if (inUse) {
            int source = *storage;
            // Such a selector stores a position in mVCASources, not a source number; a position
            // out of range becomes 0, which changeModSourceUse ignores.
            if (p.flags & KT_parameter::kModSourceSecondNames)
                source = source >= 0 && source < mNumVCA ? mVCASources[source] : 0;
            changeModSourceUse(source, true);
        } else if (full) {
            mBlock->values[j] = p.defaultValue;
            *storage = static_cast<int32_t>(p.defaultValue);
        }
    }
}

void KT_ParaMan::releaseMeters()
{
    if (mMeterIndices)
        KT_STD::trackedFree(mMeterIndices, kSourceFile, __LINE__); // the block of both lists
    mMeterIndices = nullptr;
    mMeterValues = nullptr;
    mNumMeters = 0;
}

void KT_ParaMan::collectMeterParameters()
{
    if (!mParamsInfo) {
        releaseMeters();
        return;
    }
    int count = 0;
    for (int j = 0; j < mN; ++j)
        count += mParamsInfo[j].kind() == KT_parameter::kKindMeter ? 1 : 0;
    // Indices, then values, in one block; the old lists stay until it exists.
    const size_t entries = size_t(count > 0 ? count : 1);
    // Index and value take 4 bytes each: three meters need 24 bytes, with the values starting at
    // byte 12. Without meters, room for one entry is still requested.
    void* lists = KT_STD::trackedReplace(mMeterIndices, 8 * entries, 16, kSourceFile, __LINE__);
    mMeterIndices = static_cast<int32_t*>(lists);
    mMeterValues = reinterpret_cast<float*>(mMeterIndices + entries);
    mNumMeters = 0;
    for (int j = 0; j < mN; ++j) {
        if (mParamsInfo[j].kind() == KT_parameter::kKindMeter) {
            mMeterIndices[mNumMeters] = j;
            mMeterValues[mNumMeters++] = 0;
        }
    }
    if (mMeterInterval <= 0)
        mMeterInterval = kMeterPollDefault;
    mMeterCounter = 0;
}

void KT_ParaMan::setMeterPollInterval(int samples)
{
    if (samples <= 0) {
        debugPrint(KT_LogLevel::warning, "ALERT! KT_ParaMan::setMeterPollInterval %d refused, keeping %d samples", samples, mMeterInterval.load());
        return;
    }
    mMeterInterval = samples;
}

void KT_ParaMan::pollMeterParameters(int samples)
{
    // Read once, so that the tests and the modulo at the end agree even if setMeterPollInterval
    // changes the interval meanwhile.
    const int interval = mMeterInterval.load(std::memory_order_relaxed);
    if (!mBlock || samples <= 0 || interval <= 0)
        return;
    mMeterCounter += samples;
    if (mMeterCounter < interval)
        return;
    KT_ParameterChangeListener* listener = mMeterListener.load(std::memory_order_acquire);
    for (int k = 0; k < mNumMeters; ++k) {
        const int j = mMeterIndices[k];
        const float* storage = static_cast<const float*>(mBlock->storage[j]);
        // A meter's storage may be written off the audio thread (a load marks the preset outdated).
        const float value = KT_Shared::load(storage ? *storage : mBlock->values[j]);
        if (value != mMeterValues[k] || std::isnan(value)) {
            if (listener)
                listener->parameterChanged(j, value);
            mMeterValues[k] = value;
        }
    }
    // The remainder carries over: with an interval of 1000 and blocks of 512, the second call
    // polls at 1024 and leaves 24.
    mMeterCounter %= interval;
}

// 0 marks a free slot. The whole queue is searched before one is taken, since the same index may
// wait behind a hole; when none is free, the new index replaces the one in slot 0.
void KT_ParaMan::queueComplexUpdate(int index)
{
    int empty = -1;
    for (int k = 0; k < kComplexQueueSize; ++k) {
        if (mComplexQueue[k] == index)
            return;
        if (mComplexQueue[k] == 0 && empty < 0)
            empty = k;
    }
    mComplexQueue[empty < 0 ? 0 : empty] = index;
}

void* KT_ParaMan::getParameterData(int i)
{
    const int position = i - fixedBase();
    if (position == KT_CoreParams::Levels) {
        for (int channel = 0; channel < 16; ++channel) {
            const uint8_t in = levelCode(mEngine ? mEngine->getInputLevel(channel) : -1.0f);
            const uint8_t out = levelCode(mEngine ? mEngine->getOutputLevel(channel) : -1.0f);
            mLevels[channel] = static_cast<uint8_t>(in * 16 + out);
        }
        return mLevels;
    }
    if (position == KT_CoreParams::updCplx) {
        // Reading consumes: each call frees the lowest occupied slot and returns its index, or 0
        // when nothing waits. The next such call overwrites the result.
        mComplexCurrent = 0;
        for (int k = 0; k < kComplexQueueSize; ++k) {
            if (mComplexQueue[k] != 0) {
                mComplexCurrent = mComplexQueue[k];
                mComplexQueue[k] = 0;
                break;
            }
        }
        return &mComplexCurrent;
    }
    debugPrint(KT_LogLevel::warning, "KT_ParaMan::getParameterData ( int id ) wrong id!!!|n");
    return nullptr;
}
