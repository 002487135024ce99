#include "KT_ParaMan.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_ParaManEngine.h"
#include "KT_ParameterBounds.h"
#include "KT_ProcessInfo.h"
#include "KT_ScriptMath.h"
#include "KT_SharedValue.h"
#include "KT_Unicode.h"
#include "KT_parameter.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

static_assert(sizeof(KT_ModSourceInfo) == sizeof(KT_NameCell) && offsetof(KT_ModSourceInfo, name) == 0,
              "source records are handed out as name cells");

namespace {

bool isSpacer(char c)
{
    return c == ' ' || c == '_';
}

// Blanks and underscores do not count on either side, and a name that is used up matches: the query may
// carry more after it.
bool looseMatch(const char* name, const char* query)
{
    while (*name) {
        if (isSpacer(*name)) {
            ++name;
            continue;
        }
        if (isSpacer(*query)) {
            ++query;
            continue;
        }
        if (*name != *query)
            return false;
        ++name;
        ++query;
    }
    return true;
}

bool isIntegerKind(int kind)
{
    return kind == KT_parameter::kKindInteger || kind == KT_parameter::kKindReference;
}

} // namespace

bool KT_ParaMan::smoothingActive(int state) const
{
    for (int k = 0; k < mBlock->activeSmoothing; ++k) {
        if (mBlock->activeList[k] == state)
            return true;
    }
    return false;
}

void KT_ParaMan::setParam(int index, bool immediate, float value, float extra)
{
    if (!mBlock || !mParamsInfo)
        return;
    immediate = immediate || setsImmediately() || mNesting > 0;
    if (index < 0 || index >= mN) {
        debugPrint(KT_LogLevel::warning, "Can't set Parmeter with ID %d\n", index);
        return;
    }
    KT_parameter& p = mParamsInfo[index];
    const int kind = p.kind();
    if (kind == KT_parameter::kKindData)
        return;
    if (kind == KT_parameter::kKindMeter) {
        debugPrint("KT_ParaMan::setParam k_meter %d %s\n", index, p.longName);
        return;
    }
    // Scripts and MIDI reach this point without the engine's checks: a NaN must not reach a module.
    if (std::isnan(value)) {
        debugPrint(KT_LogLevel::warning, "ALERT! NAN passed to KT_ParaMan::setParam for id: %d", index);
        return;
    }
    // The bounds are read atomically: the editor may change a meta depth's range meanwhile.
    const KT_ParameterBounds bounds = KT_ParameterBounds::load(p);
    if (value > bounds.max) {
        value = bounds.max;
    } else if (value < bounds.min) {
        if (std::strcmp(p.longName, "Revision") == 0)
            debugPrint("Preset for rev %d loaded into rev %d, %s", KT_ScriptMath::toInt(value),
                       KT_ScriptMath::toInt(bounds.min), p.longName);
        else
            debugPrint("value < pinfo.minValue %s %f < %f", p.longName, double(value), double(bounds.min));
        value = bounds.min;
    }
    if (handsOver()) {
        handOver(index, immediate, value);
        return;
    }
    // This change is the latest one: a load's stop of the smoothing asked for before it goes first (it
    // would freeze the ramp this change starts), and an older value another thread left waiting for this
    // parameter must neither answer for it nor be applied over it by the next block.
    takeStopRequest();
    settleHandedOver(index);
    applyChange(index, immediate, value, extra);
}

// The change itself, on the audio thread while it processes (or on the caller's while it does not): the
// values, the smoothing states and the modules' storage have this one writer.
void KT_ParaMan::applyChange(int index, bool immediate, float value, float extra)
{
    KT_parameter& p = mParamsInfo[index];
    const int kind = p.kind();
    immediate = immediate || mBlock->activeSmoothing == -1;
    float* values = mBlock->values;
    if (mBlock->smoothingIndex[index] < 0) {
        KT_Shared::store(values[index], value);
    } else if (!smoothedChange(index, p, value, immediate)) {
        moduleReaction(index, p, value, extra);
        return;
    }
    if (isIntegerKind(kind))
        KT_Shared::store(values[index], std::floor(value + 0.5f));
    writeStorage(index, p, value);
    moduleReaction(index, p, value, extra);
}

namespace {

constexpr uint64_t kSlotWaiting = uint64_t(1) << 32;
constexpr uint64_t kSlotImmediate = uint64_t(1) << 33;

uint64_t slotOf(float value, bool immediate)
{
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits | kSlotWaiting | (immediate ? kSlotImmediate : 0);
}

float slotValue(uint64_t slot)
{
    const uint32_t bits = uint32_t(slot);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

} // namespace

bool KT_ParaMan::handsOver() const
{
    if (!mHandOverSlots)
        return false;
    const std::thread::id audio = mAudioThread.load(std::memory_order_acquire);
    if (audio == std::thread::id())
        return mProcessingActive.load(std::memory_order_acquire);
    return audio != std::this_thread::get_id();
}

void KT_ParaMan::handOver(int index, bool immediate, float value)
{
    // The slot first, then its word's bit: the audio thread that finds the bit finds the value.
    mHandOverSlots[size_t(index)].store(slotOf(value, immediate), std::memory_order_release);
    mHandOverWords[size_t(index) >> 6].fetch_or(uint64_t(1) << (index & 63), std::memory_order_release);
    mHandOverAny.store(true, std::memory_order_release);
}

bool KT_ParaMan::handedOverValue(int index, float& value) const
{
    if (!mHandOverSlots)
        return false;
    const uint64_t slot = mHandOverSlots[size_t(index)].load(std::memory_order_acquire);
    if (!(slot & kSlotWaiting))
        return false;
    value = slotValue(slot);
    return true;
}

void KT_ParaMan::settleHandedOver(int index)
{
    if (!mHandOverSlots)
        return;
    std::atomic<uint64_t>& slot = mHandOverSlots[size_t(index)];
    // The word's bit may stay: the per-block function skips a slot that no longer waits.
    if (slot.load(std::memory_order_relaxed) & kSlotWaiting)
        slot.fetch_and(~(kSlotWaiting | kSlotImmediate), std::memory_order_acq_rel);
}

void KT_ParaMan::takeStopRequest()
{
    if (mStopSmoothingRequested.load(std::memory_order_relaxed)
        && mStopSmoothingRequested.exchange(false, std::memory_order_acquire))
        stopSmoothingNow();
}

void KT_ParaMan::applyHandedOver()
{
    if (!mHandOverSlots || !mBlock || !mParamsInfo)
        return;
    takeStopRequest();
    if (!mHandOverAny.load(std::memory_order_relaxed) || !mHandOverAny.exchange(false, std::memory_order_acquire))
        return;
    const float rate = sampleRate();
    for (int w = 0; w < mHandOverWordCount; ++w) {
        if (mHandOverWords[size_t(w)].load(std::memory_order_relaxed) == 0)
            continue;
        uint64_t bits = mHandOverWords[size_t(w)].exchange(0, std::memory_order_acquire);
        // A load asks for the stop before it hands over its first value: once a word shows one of its
        // values the request shows too, and it is taken before that value applies, never a block later.
        takeStopRequest();
        while (bits) {
            const int index = w * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            std::atomic<uint64_t>& slot = mHandOverSlots[size_t(index)];
            uint64_t taken = slot.load(std::memory_order_acquire);
            if (!(taken & kSlotWaiting) || index >= mN)
                continue;
            applyChange(index, (taken & kSlotImmediate) != 0, slotValue(taken), rate);
            // The mark goes only when no newer value arrived meanwhile; a newer one has set its bit again
            // and waits for the next block. Until now readers saw the waiting value, which is the applied one.
            slot.compare_exchange_strong(taken, taken & ~(kSlotWaiting | kSlotImmediate), std::memory_order_acq_rel);
        }
    }
}

void KT_ParaMan::processingStarted()
{
    mAudioThread.store(std::thread::id(), std::memory_order_release);
    mProcessingActive.store(true, std::memory_order_release);
}

void KT_ParaMan::processingPaused()
{
    // A pause of processing that never ran (a host that stops processing an inactive or never-activated
    // instance) changes nothing: no block would come to apply what waited, so changes stay direct.
    const bool running = mProcessingActive.load(std::memory_order_acquire)
        || mAudioThread.load(std::memory_order_acquire) != std::thread::id();
    if (!running)
        return;
    // Processing still runs (also when only the first block had said so): changes go on waiting.
    mProcessingActive.store(true, std::memory_order_release);
    mAudioThread.store(std::thread::id(), std::memory_order_release);
}

void KT_ParaMan::processingStopped()
{
    mProcessingActive.store(false, std::memory_order_release);
    mAudioThread.store(std::thread::id(), std::memory_order_release);
    applyHandedOver();
}

uint32_t KT_ParaMan::flagsOf(const KT_parameter& p)
{
    return p.loadFlags();
}

void KT_ParaMan::markFlags(KT_parameter& p, uint32_t bits, bool on)
{
    std::atomic_ref<uint32_t> flags(p.flags);
    if (on)
        flags.fetch_or(bits, std::memory_order_relaxed);
    else
        flags.fetch_and(~bits, std::memory_order_relaxed);
}

// Starts, redirects or ends the ramp of a smoothed parameter. True when the value takes effect now (the
// caller writes the storage), false when the block processing will carry it there.
bool KT_ParaMan::smoothedChange(int index, KT_parameter& p, float value, bool immediate)
{
    const int s = mBlock->smoothingIndex[index];
    KT_SmoothState& state = mBlock->smoothing[s];
    float* values = mBlock->values;
    const bool listed = smoothingActive(s);
    if (!listed && state.stepsLeft > 0) {
        state.stepsLeft = 0;
        state.step = 0;
        KT_Shared::store(state.target, value);
        KT_Shared::store(values[index], value);
    }
    float factor = 0.02f;
    int steps = 50;
    if (immediate) {
        KT_Shared::store(values[index], value);
        factor = 1;
        steps = 1;
    }
    const float oldTarget = state.target;
    const int oldSteps = state.stepsLeft;
    KT_Shared::store(state.target, value);
    float delta = value - values[index];
    if (delta == 0 && !listed)
        immediate = true;
    if (flagsOf(p) & 0x200) {
        const float range = p.max - p.min;
        const float other = delta >= 0 ? delta - range : delta + range;
        if (std::fabs(other) < std::fabs(delta))
            delta = other;
    }
    if (value != oldTarget) {
        state.step = factor * delta;
        state.stepsLeft = steps;
    }
    if (oldSteps > 0) {
        if (!immediate)
            return false;
        KT_Shared::store(values[index], value);
        return true;
    }
    if (immediate) {
        state.stepsLeft = 0;
        state.step = 0;
        KT_Shared::store(values[index], value);
        if (void* storage = mBlock->storage[index])
            *static_cast<float*>(storage) = value;
        return true;
    }
    if (mBlock->activeSmoothing < 0)
        mBlock->activeSmoothing = 0;
    if (!listed)
        mBlock->activeList[mBlock->activeSmoothing++] = s;
    return false;
}

void KT_ParaMan::writeStorage(int index, const KT_parameter& p, float value)
{
    void* storage = mBlock->storage[index];
    if (!storage)
        return;
    const int kind = p.kind();
    if (isIntegerKind(kind)) {
        KT_Shared::store(*static_cast<int32_t*>(storage), static_cast<int32_t>(mBlock->values[index]));
        if ((flagsOf(p) & KT_parameter::kModSource) && isModuleInUse(p.moduleIndex))
            updateModSourceUsage(false);
    } else if (kind == KT_parameter::kKindContinuous) {
        KT_Shared::store(*static_cast<float*>(storage), value);
    }
}

void KT_ParaMan::moduleReaction(int index, KT_parameter& p, float value, float extra)
{
    const int kind = p.kind();
    const uint32_t flags = flagsOf(p);
    if ((flags & KT_parameter::kSetAfterCopy) || !mBlock->storage[index]) {
        float given = isIntegerKind(kind) ? std::floor(value + 0.5f) : value;
        float changed = given;
        moduleSetParameter(p.moduleIndex, p.indexInModule, &changed, extra);
        if (kind == KT_parameter::kKindReference && changed != given && !std::isnan(changed))
            KT_Shared::store(mBlock->values[index], changed);
    }
    if (flags & 0x20) {
        // The module's circuits fetch its process function again.
        if (KT_AudioObject* module = moduleAt(p.moduleIndex))
            module->sendMessage(0, kMessageProcessFunction, module->getModuleIndex(), module->getParameterValues());
    }
}

int KT_ParaMan::setParameterValueComplex(int index, const void* data, int length)
{
    if (!data) {
        debugPrint("KT_ParaMan::setParameterValueComplex with NULL data");
        return 0;
    }
    if (!mParamsInfo || index < 0 || index >= mN) {
        debugPrint("WTF? KT_ParaMan::setParameterValueComplex Param %d is NULL", index);
        return 0;
    }
    KT_parameter& p = mParamsInfo[index];
    if (p.kind() != KT_parameter::kKindData)
        return 0;
    const int capacity = static_cast<int>(p.max);
    const bool text = p.type == KT_parameter::kTypeTextBlock;
    if (length < 0 || (!text && length > capacity)) {
        debugPrint(KT_LogLevel::warning, "ALERT! PARAMAN COMPLEX PARAM TOO BIG (%d - %d) - %s %s", length, capacity,
                   moduleName(p.moduleIndex), p.longName);
        return 0;
    }
    size_t copy = size_t(length == 0 || length > capacity ? capacity : length);
    if (text) {
        const int count = (length > 0 && length < capacity) ? length : capacity;
        const size_t used = strnlen(static_cast<const char*>(data), size_t(count));
        if (used >= size_t(count)) {
            debugPrint(KT_LogLevel::warning, "ALERT! KT_AudioMan::setParameterValueComplex text too long for %s (%d)", p.longName, count);
            KT_STD::printBacktrace();
            return 0;
        }
        // The text and its terminator; nothing past the caller's text is read.
        copy = used + 1;
    }
    const int local = p.indexInModule;
    KT_AudioObject* module = moduleAt(p.moduleIndex);
    void* storage = module ? module->getParameterPointer(local) : nullptr;
    if (storage) {
        // A program change fills the block on the audio thread while a state being saved copies it.
        KT_Shared::storeBytes(storage, data, copy);
        if (text)
            KT_Shared::storeBytes(static_cast<char*>(storage) + copy, nullptr, size_t(capacity) - copy);
        if (!(flagsOf(p) & KT_parameter::kSetAfterCopy))
            return 1;
    }
    if (module && module != this)
        module->setParameterComplex(local, data, length);
    if (flagsOf(p) & KT_parameter::kSetAfterCopy) {
        float zero = 0;
        moduleSetParameter(p.moduleIndex, local, &zero, sampleRate());
    }
    return 1;
}

float KT_ParaMan::sampleRate() const
{
    return mInfo ? mInfo->sampleRate : 44100.0f;
}

float KT_ParaMan::getParameterValue(int index, bool published)
{
    if (!mBlock || !mParamsInfo)
        return 0;
    if (published) {
        if (index < 0 || index >= mNumPublished)
            return 0;
        index = mBlock->publishedIndex[index];
    }
    if (index < 0 || index >= mN)
        return 0;
    const KT_parameter& p = mParamsInfo[index];
    // A change still waiting for the audio thread is the value the caller must see (it is what a state
    // saved now holds and what the next block applies).
    float handed = 0;
    if (handedOverValue(index, handed))
        return isIntegerKind(p.kind()) ? std::floor(handed + 0.5f) : handed;
    const int s = mBlock->smoothingIndex[index];
    if (s >= 0)
        return KT_Shared::load(mBlock->smoothing[s].target);
    void* storage = mBlock->storage[index];
    if (storage && p.kind() == KT_parameter::kKindInteger)
        return float(KT_Shared::load(*static_cast<int32_t*>(storage)));
    if (storage && p.kind() == KT_parameter::kKindMeter)
        return KT_Shared::load(*static_cast<float*>(storage));
    return KT_Shared::load(mBlock->values[index]);
}

void* KT_ParaMan::getParameterValuePointer(int index)
{
    if (!mBlock || index < 0 || index >= mN)
        return nullptr;
    return mBlock->storage[index];
}

void KT_ParaMan::setParameterValuePointer(int index, void* pointer)
{
    if (!mBlock || index < 0 || index >= mN)
        return;
    mBlock->storage[index] = pointer;
}

int KT_ParaMan::getValueStrings(int index, const KT_NameCell** names)
{
    *names = nullptr;
    if (!mParamsInfo || index < 0 || index >= mN)
        return 0;
    const KT_parameter& p = mParamsInfo[index];
    if ((p.flags & KT_parameter::kModSource) && p.max <= float(mNumSources)) {
        // Never more names than there are records, whatever the maximum says.
        const bool vca = p.flags & KT_parameter::kModSourceSecondNames;
        const int records = vca ? mNumVCA : mNumSources;
        *names = reinterpret_cast<const KT_NameCell*>(vca ? mVCARecords : mSourceRecords);
        const int count = std::min(int(p.max) + 1, records);
        return std::max(count, 0);
    }
    if (p.kind() != KT_parameter::kKindInteger)
        return 0;
    if (p.moduleIndex != moduleIndex) {
        KT_AudioObject* module = moduleAt(p.moduleIndex);
        return module ? module->getValueStrings(p.indexInModule, names) : 0;
    }
    using namespace KT_CoreParams;
    const int position = p.indexInModule - fixedBase();
    switch (position) {
    case API:
        *names = &mPluginAPI;
        return 1;
    case Arch:
        *names = &mArchitecture;
        return 1;
    case BranchN:
        *names = &mBranch;
        return 1;
    case HashSh:
        *names = &mHash;
        return 1;
    case CtrlA:
    case CtrlB:
        *names = mControllerNames.data();
        return int(mControllerNames.size());
    default:
        return fixedValueNames(position, names);
    }
}

int KT_ParaMan::findModuleIn(const char* name, int from, int to, bool loose)
{
    for (int index = from; index < to; ++index) {
        const KT_AudioObject* module = moduleAt(index);
        if (!module)
            continue;
        const char* display = module->getDisplayName();
        if (loose ? looseMatch(display, name) : std::strcmp(display, name) == 0) {
            mLastFoundModule = index;
            return index;
        }
    }
    return -1;
}

int KT_ParaMan::findModuleIndex(const char* name)
{
    if (!name)
        return -1;
    if (std::strcmp(name, "Current") == 0)
        return mCurrentModule;
    if (std::strcmp(name, "Selected") == 0)
        return mSelectedModule > 0 ? mSelectedModule : mCurrentModule;
    const int count = countModules();
    const int last = std::clamp(mLastFoundModule, 0, count);
    int found = findModuleIn(name, last, count, false);
    if (found < 0)
        found = findModuleIn(name, 0, last, false);
    if (found < 0)
        found = findModuleIn(name, 0, count, true);
    return found;
}

int KT_ParaMan::findParameterIndex(int module, const char* name)
{
    if (!name || !mParamsInfo)
        return -1;
    KT_AudioObject* owning = moduleAt(module);
    if (!owning)
        return -1;
    const int base = owning->getParameterBase();
    const int count = owning->getNumParameters(false);
    if (count <= 0 || base < 0 || base + count > mN)
        return -1;
    for (int pass = 0; pass < 2; ++pass) {
        int cursor = mFindParameterCursor;
        if (cursor < base || cursor >= base + count)
            cursor = base;
        for (int k = 0; k < count; ++k) {
            const char* longName = mParamsInfo[cursor].longName;
            if (pass == 0 ? std::strcmp(longName, name) == 0 : looseMatch(longName, name)) {
                mFindParameterCursor = cursor;
                return cursor;
            }
            cursor = cursor + 1 < base + count ? cursor + 1 : base;
            mFindParameterCursor = cursor;
        }
    }
    return -1;
}

void KT_ParaMan::setProgram(int program, bool quiet)
{
    KT_ProcessInfo* info = mInfo ? mInfo : (owner ? owner->getProcessInfo() : nullptr);
    // A program change sets it on the audio thread while a state being saved reads it.
    if (!quiet && info && KT_Shared::load(info->currentProgram) != program)
        sendMessage(0, kMessageProgram, program, nullptr);
    KT_Shared::store(mProgram, int32_t(program));
    if (info)
        KT_Shared::store(info->currentProgram, int32_t(program));
}

void KT_ParaMan::receiveCom(const char* subject, const char* text)
{
    if (!subject || !text || !mParamsInfo)
        return;
    const bool lock = std::strcmp(subject, "lock Parameter") == 0;
    if (!lock && std::strcmp(subject, "unlock Parameter") != 0)
        return;
    char* end = nullptr;
    errno = 0;
    const long index = std::strtol(text, &end, 10);
    if (end == text || errno != 0 || index < 0 || index >= mN)
        return;
    KT_parameter& p = mParamsInfo[index];
    if (lock) {
        markFlags(p, KT_parameter::kLocked, true);
        debugPrint("locked %s", p.longName);
    } else {
        markFlags(p, KT_parameter::kLocked, false);
        debugPrint("unlocked %s", p.longName);
    }
}

void KT_ParaMan::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageModulePaste && data) {
        const int selected = mSelectedModule;
        mSelectedModule = value;
        const char* text = static_cast<const char*>(data);
        readSetting(text, int(std::strlen(text)), 2);
        mSelectedModule = selected;
    } else if (message == kMessageProgram) {
        setProgram(value, true);
    }
    KT_AudioObject::receiveMessage(sender, message, value, data);
}

void KT_ParaMan::convertTextToUTF8(char* text, int capacity, int codePage)
{
    if (!text || capacity <= 0)
        return;
    std::string source(text, strnlen(text, size_t(capacity)));
    std::string result = KT_STD::convertToUTF8(source.c_str(), codePage);
    while (result.size() + 1 > size_t(capacity) && !source.empty()) {
        source.pop_back();
        result = KT_STD::convertToUTF8(source.c_str(), codePage);
    }
    std::memcpy(text, result.c_str(), result.size() + 1);
}

int KT_ParaMan::currentTarget(int coordinate, int targetNumber) const
{
    return mBlock->xyTargets[coordinate * mT + targetNumber].target;
}

void KT_ParaMan::setParameter(const int* index, float* value, int* extra)
{
    (void)extra;
    const int i = *index;
    if (i < mX)
        return;
    int r = i - mX;
    if (r < 3 * mX * mT) {
        const int coordinate = r / (3 * mT);
        const int targetNumber = (r % (3 * mT)) / 3;
        if (r % 3 != 0) {
            setMatrixSlot(coordinate, targetNumber, currentTarget(coordinate, targetNumber));
            return;
        }
        int target = int(*value);
        // A pad moves a float parameter that has storage to add its offset to, and never one of the pads'
        // own amounts (that would set the pad again from inside its own change).
        const int padsEnd = parameterBase + mX + 3 * mX * mT;
        const bool valid = target == -1
            || (target >= 3 * mX * mT && target < mN && mParamsInfo[target].kind() == KT_parameter::kKindContinuous
                && mBlock->storage[target] && !(target >= parameterBase && target < padsEnd));
        if (!valid) {
            target = -1;
            *value = -1;
        }
        setMatrixSlot(coordinate, targetNumber, target);
        return;
    }
    r -= 3 * mX * mT;
    if (r < 2)
        return;
    r -= 2;
    if (r < 5 * mC) {
        if (r % 5 != 0)
            return;
        int target = int(*value);
        const int self = parameterBase + i;
        bool valid = target == -1;
        if (!valid && target >= self && target < mN && mParamsInfo[target].kind() == KT_parameter::kKindContinuous) {
            KT_AudioObject* module = moduleAt(mParamsInfo[target].moduleIndex);
            valid = module && module->getCircuitIndex() >= 0;
        }
        if (!valid) {
            target = -1;
            *value = -1;
        }
        KT_ProcessInfo* info = mInfo;
        if (info && info->matrixSlots && r / 5 < info->numMatrixSlots)
            info->matrixSlots[r / 5].target = target;
        if (mEngine)
            mEngine->requestModulationUpdate();
        return;
    }
    r -= 5 * mC;
    switch (r) {
    case KT_CoreParams::CtrlA:
    case KT_CoreParams::CtrlB:
        if (owner)
            owner->notifyHost(8, 0);
        break;
    case KT_CoreParams::MidiC:
        if (!mEngine)
            break;
        switch (mMidiCommand[1]) {
        case 0:
            mEngine->removeMidiAssign(mMidiCommand[0]);
            break;
        case 1:
            mEngine->setMidiLearnParameter(mMidiCommand[0]);
            break;
        case 3:
            mEngine->addMidiLearnParameter(mMidiCommand[0]);
            break;
        case 4:
            mEngine->clearMidiAssigns();
            break;
        default:
            break;
        }
        break;
    case KT_CoreParams::PFile:
        if (!mLoading && owner)
            owner->notifyHost(2, 0);
        break;
    default:
        break;
    }
}
