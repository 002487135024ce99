// The properties the units answer beyond the SDK's: the Cocoa view, parameter texts, clump names,
// offline render, the instrument count and the private records the editor reads and writes.
#include "KT_AUCore.h"

#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_MacUtils.h"
#include "KT_ModuleInfo.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_ProcessDescription.h"
#include "KT_parameter.h"

#include <cstring>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace AUIds = KT_ViewProtocol::AU;
using KT_ViewProtocol::AUValueTextRecord;

namespace {

// The host looks this class up by name in the bundle that the Cocoa view property points to, so
// the string must match the class name exactly.
constexpr const char* kViewFactoryClass = "KT_Brindlesky_CocoaViewFactoryAUv2";

// The caller owns the returned string. Text that is not valid UTF-8 is read as Mac Roman, which
// has a character for each byte value.
CFStringRef newString(const char* text)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    return s ? s : CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
}

// The range is half open: base itself is parameter 0, and base + kParameterRange is already
// outside. Callers may therefore subtract base without wrapping below zero.
bool isParameterRange(AudioUnitPropertyID id, uint32_t base)
{
    return id >= base && id < base + AUIds::kParameterRange;
}

// Copies bytes, so the untyped buffer needs no particular alignment. The type of the argument
// decides how many bytes are written, which is why callers cast to the exact width the property
// announces. Use it with trivially copyable types only.
template <typename T>
void put(void* out, const T& value)
{
    std::memcpy(out, &value, sizeof value);
}

} // namespace

// An id can lie inside a property range and still name no parameter, because the range is fixed
// and the list is as long as the engine makes it. Callers turn the null into an invalid-parameter
// error.
KT_parameter* KT_AUCore::fullParameter(uint32_t index)
{
    if (!mAudioMan || index >= static_cast<uint32_t>(mAudioMan->getNumParameters(false)))
        return nullptr;
    return mAudioMan->getParamInfo(static_cast<int>(index), false);
}

// For a data parameter max is not a value limit but the block's length in bytes: a max of 512
// gives 512, and zero or a negative max gives 0. Other kinds travel as one float.
UInt32 KT_AUCore::valueSize(const KT_parameter& p)
{
    if (p.kind() == KT_parameter::kKindData)
        return p.max > 0 ? static_cast<UInt32>(p.max) : 0;
    return sizeof(float);
}

void KT_AUCore::prepareState()
{
    if (mStatePrepared)
        return;
    mPreparedState.clear();
    // Goes in as a hint and is read back as the length of the returned bytes.
    int length = KT_ViewProtocol::kStateLengthHint;
    const char* bytes = nullptr;
    try {
        bytes = mAudioMan->getStateInfo(length, true, nullptr);
    } catch (const std::exception& e) {
        debugPrint("KT_AUCore: no state for the editor: %s", e.what());
    }
    if (bytes && length > 0)
        mPreparedState.assign(bytes, bytes + length);
    // Set after a failure too: the size is then 0 and the read that follows copies nothing, rather
    // than the engine being asked again in between.
    mStatePrepared = true;
}

// Works in two stages: the first switch answers without an engine, the rest needs one. The sizes
// given here are a contract with getProperty, which is not told how large the caller's buffer is,
// so a change to one must be made in the other. Only the state and the per-parameter values are
// reported as writable.
std::optional<OSStatus> KT_AUCore::getPropertyInfo(AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement,
                                                   UInt32& size, bool& writable)
{
    writable = false;
    switch (id) {
    // The structure has room for one class name, which is all getProperty fills in.
    case kAudioUnitProperty_CocoaUI: size = sizeof(AudioUnitCocoaViewInfo); return noErr;
    case kAudioUnitProperty_ParameterStringFromValue: size = sizeof(AudioUnitParameterStringFromValue); return noErr;
    case kAudioUnitProperty_ParameterClumpName: size = sizeof(AudioUnitParameterNameInfo); return noErr;
    case kMusicDeviceProperty_InstrumentCount: size = sizeof(UInt32); return noErr;
    default: break;
    }
    if (!mAudioMan)
        return std::nullopt;
    switch (id) {
    case AUIds::k_AudioMan: size = KT_ViewProtocol::kAddressSize; return noErr;
    case AUIds::k_ParamInfoList:
        size = static_cast<UInt32>(mAudioMan->getNumParameters(false)) * KT_ViewProtocol::kParameterRecordSize;
        return noErr;
    case AUIds::k_ModuleList:
        size = static_cast<UInt32>(mAudioMan->getNumModules()) * KT_ViewProtocol::kModuleRecordSize;
        return noErr;
    case AUIds::k_ValueString:
    case AUIds::k_AlternativeValueString: size = KT_ViewProtocol::kValueTextRecordSize; return noErr;
    case AUIds::k_ProcessDescription: size = KT_ViewProtocol::kProcessDescriptionSize; return noErr;
    case AUIds::k_State:
        // The size query itself takes the snapshot. Asking for the size again before reading keeps
        // the same snapshot, so the announced size and the delivered bytes agree.
        prepareState();
        size = static_cast<UInt32>(mPreparedState.size());
        writable = true;
        return noErr;
    case AUIds::k_ProcessID: size = KT_ViewProtocol::kProcessIDSize; return noErr;
    default: break;
    }
    if (isParameterRange(id, AUIds::k_ComplexValue)) {
        KT_parameter* p = fullParameter(id - AUIds::k_ComplexValue);
        // An index past the list is answered with an error here; returning an empty answer would
        // pass a private id on to the SDK.
        if (!p)
            return kAudioUnitErr_InvalidParameter;
        size = valueSize(*p);
        writable = true;
        return noErr;
    }
    if (isParameterRange(id, AUIds::k_ParamInfo)) {
        if (!fullParameter(id - AUIds::k_ParamInfo))
            return kAudioUnitErr_InvalidParameter;
        size = KT_ViewProtocol::kParameterRecordSize;
        return noErr;
    }
    return std::nullopt;
}

// Writes the answer into the caller's buffer, which must have at least the size getPropertyInfo
// gave for the same id. An empty result hands the request to the SDK, as happens for scopes other
// than global and for ids not handled here.
std::optional<OSStatus> KT_AUCore::getProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                               void* out)
{
    if (scope != kAudioUnitScope_Global || !out)
        return std::nullopt;
    switch (id) {
    case kAudioUnitProperty_CocoaUI: {
        const std::string bundle = KT_MacUtils::getBundlePath();
        if (bundle.empty())
            return kAudio_FileNotFoundError;
        AudioUnitCocoaViewInfo info { newString(bundle.c_str()), { newString(kViewFactoryClass) } };
        put(out, info);
        return noErr;
    }
    case kMusicDeviceProperty_InstrumentCount:
        if (element != 0)
            return std::nullopt;
        // The explicit UInt32 makes put write the four bytes that getPropertyInfo announced.
        put(out, UInt32(0));
        return noErr;
    default: break;
    }
    if (!mAudioMan)
        return std::nullopt;
    switch (id) {
    case kAudioUnitProperty_ParameterStringFromValue: {
        if (element != 0)
            return std::nullopt;
        auto* request = static_cast<AudioUnitParameterStringFromValue*>(out);
        // The request carries a host parameter id, while the text calls below take the engine's
        // own ParamID, so the id is resolved first.
        KT_parameter* p = describe(request->inParamID);
        if (!p)
            return kAudioUnitErr_InvalidParameter;
        KT_ValueToString::Result result;
        // Without a value in the request, the text is that of the parameter's current value.
        if (request->inValue) {
            const KT_ValueToString::Value value = KT_ValueToString::Value::fromFloat(*request->inValue);
            result = mAudioMan->getDisplayStringForValue(p->ParamID, &value, 0);
        } else {
            result = mAudioMan->getDisplayString(p->ParamID, 0);
        }
        // Ownership of the new string passes to the host, so it is not released here.
        request->outString = newString(result.toString().c_str());
        return noErr;
    }
    case kAudioUnitProperty_ParameterClumpName: {
        auto* request = static_cast<AudioUnitParameterNameInfo*>(out);
        // Clump ids start at 1 and module indices at 0, so clump 3 is module 2. Id 0 would give
        // index -1 and is left to the SDK, as is an id without a module.
        KT_ModuleInfo* module = request->inID >= 1 ? mAudioMan->getModuleInfo(static_cast<int>(request->inID) - 1)
                                                   : nullptr;
        if (!module)
            return std::nullopt;
        // The name field has a fixed size and may be filled to its last byte. The extra zeroed
        // byte ends the copy in that case, which strlen and newString rely on.
        char full[sizeof module->displayName + 1] = {};
        std::memcpy(full, module->displayName, sizeof module->displayName);
        char shortName[sizeof module->shortNames + 1] = {};
        std::memcpy(shortName, module->shortNames, sizeof module->shortNames);
        // The short name is used only when the full one does not fit. For a full name of 10 bytes,
        // a desired length of 4 gives the short name and 10 gives the full one; zero or a negative
        // length sets no limit.
        const bool wantsShort = request->inDesiredLength > 0
            && static_cast<size_t>(request->inDesiredLength) < std::strlen(full);
        request->outName = newString(wantsShort ? shortName : full);
        return noErr;
    }
    // Hands out the engine's address, not a copy. It can be used only inside this process, which
    // k_ProcessID lets a reader check.
    case AUIds::k_AudioMan: put(out, mAudioMan); return noErr;
    case AUIds::k_ParamInfoList: {
        const int n = mAudioMan->getNumParameters(false);
        auto* records = static_cast<unsigned char*>(out);
        for (int i = 0; i < n; ++i) {
            KT_parameter* p = mAudioMan->getParamInfo(i, false);
            // Record i starts at i times the record size, so a reader can find a parameter by its
            // full-list index alone. A missing entry is zeroed instead of skipped, since skipping
            // would shift the ones after it or leave old bytes in the buffer.
            unsigned char* at = records + static_cast<size_t>(i) * KT_ViewProtocol::kParameterRecordSize;
            if (p)
                std::memcpy(at, p, KT_ViewProtocol::kParameterRecordSize);
            else
                std::memset(at, 0, KT_ViewProtocol::kParameterRecordSize);
        }
        return noErr;
    }
    case AUIds::k_ModuleList: {
        const int m = mAudioMan->getNumModules();
        KT_ModuleInfo* first = mAudioMan->getModuleInfo(0);
        // One copy takes the whole list, which needs the engine's modules to lie one after another
        // in memory, each exactly kModuleRecordSize long. With no modules the announced size is 0
        // and nothing is written.
        if (m > 0 && first)
            std::memcpy(out, first, static_cast<size_t>(m) * KT_ViewProtocol::kModuleRecordSize);
        return noErr;
    }
    case AUIds::k_ValueString:
    case AUIds::k_AlternativeValueString: {
        // The record goes both ways: the caller fills in the index, value and flags, plus the unit
        // for an alternative text, and finds the text in the same record afterwards.
        auto* record = static_cast<AUValueTextRecord*>(out);
        const KT_ValueToString::Result result = id == AUIds::k_ValueString
            ? mAudioMan->getValueString(record->index, &record->value, record->formatFlags)
            : mAudioMan->getAlternativeValueString(record->index, &record->value, record->alternativeUnit,
                                                   record->formatFlags);
        // A plain byte copy, so the result type must stay trivially copyable and must fit the
        // record's result field.
        std::memcpy(&record->result, &result, sizeof result);
        return noErr;
    }
    case AUIds::k_ProcessDescription:
        std::memcpy(out, mAudioMan->getPluginConfig(), KT_ViewProtocol::kProcessDescriptionSize);
        return noErr;
    case AUIds::k_State:
        // Reading ends the snapshot's term: the next size query fetches the state anew. The bytes
        // themselves stay, so a second read without a size query delivers the same state again.
        mStatePrepared = false;
        if (!mPreparedState.empty())
            std::memcpy(out, mPreparedState.data(), mPreparedState.size());
        return noErr;
    // The cast fixes the answer at eight bytes, whatever the width of the system's process id
    // type.
    case AUIds::k_ProcessID: put(out, static_cast<int64_t>(getpid())); return noErr;
    default: break;
    }
    if (isParameterRange(id, AUIds::k_ComplexValue)) {
        const uint32_t i = id - AUIds::k_ComplexValue;
        KT_parameter* p = fullParameter(i);
        if (!p)
            return kAudioUnitErr_InvalidParameter;
        // A data parameter is copied as a block of valueSize bytes, the length getPropertyInfo
        // announced; the other kinds are delivered as their plain, not normalised, value.
        if (p->kind() == KT_parameter::kKindData) {
            if (const void* block = mAudioMan->getParameterValueComplex(static_cast<int>(i)))
                std::memcpy(out, block, valueSize(*p));
        } else {
            put(out, mAudioMan->getParameterValue(static_cast<int>(i), false));
        }
        return noErr;
    }
    if (isParameterRange(id, AUIds::k_ParamInfo)) {
        KT_parameter* p = fullParameter(id - AUIds::k_ParamInfo);
        if (!p)
            return kAudioUnitErr_InvalidParameter;
        std::memcpy(out, p, KT_ViewProtocol::kParameterRecordSize);
        return noErr;
    }
    return std::nullopt;
}

// Values and the state written here go directly to the engine, not through the SDK's parameter
// store. An empty result passes the request on to the SDK.
std::optional<OSStatus> KT_AUCore::setProperty(AudioUnitPropertyID id, AudioUnitScope, AudioUnitElement,
                                               const void* data, UInt32 size)
{
    // Comes before the engine check because setOfflineRender answers the host even when there is
    // no engine.
    if (id == kAudioUnitProperty_OfflineRender)
        return setOfflineRender(data, size);
    if (!mAudioMan)
        return std::nullopt;
    if (id == AUIds::k_State) {
        if (!data)
            return kAudio_ParamError;
        if (!mAudioMan->restoreHostState(data, static_cast<int>(size), false)) {
            debugPrint(KT_LogLevel::error, "KT_AUCore::setProperty: the state is damaged; nothing was loaded");
            return kAudioUnitErr_InvalidPropertyValue;
        }
        return noErr;
    }
    if (id == AUIds::k_InstanceFlag) {
        UInt32 on = 0;
        if (!data || size < sizeof on)
            return kAudio_ParamError;
        // The flag is copied out instead of read through a cast pointer, as the caller's buffer
        // may be unaligned; any nonzero value counts as on.
        std::memcpy(&on, data, sizeof on);
        mAudioMan->setInstanceFlag(on != 0);
        return noErr;
    }
    if (isParameterRange(id, AUIds::k_ComplexValue)) {
        const uint32_t i = id - AUIds::k_ComplexValue;
        KT_parameter* p = fullParameter(i);
        if (!p)
            return kAudioUnitErr_InvalidParameter;
        // The caller's size is checked before anything is read from its buffer.
        const UInt32 needed = valueSize(*p);
        if (!data || size < needed) {
            debugPrint("KT_AUCore: value of parameter %d needs %d bytes, got %d", static_cast<int>(i),
                       static_cast<int>(needed), static_cast<int>(size));
            return kAudio_ParamError;
        }
        if (p->kind() == KT_parameter::kKindData) {
            // Passes the length the parameter needs, not the caller's: of 600 bytes sent for a
            // 512-byte block, the engine is told of the first 512.
            mAudioMan->setParameterValueComplex(static_cast<int>(i), data, static_cast<int>(needed));
        } else {
            float value;
            std::memcpy(&value, data, sizeof value);
            // Values outside the range are pulled to its nearest end, not refused: with a range of
            // 0 to 1, 1.7 is set as 1 and -0.2 as 0.
            if (value < p->min)
                value = p->min;
            else if (value > p->max)
                value = p->max;
            mAudioMan->setParameterValue(static_cast<int>(i), false, value);
        }
        return noErr;
    }
    return std::nullopt;
}

// Reports success in each case, including missing or short data and a missing engine; the render
// mode then stays as it was. With valid data, any nonzero value selects mode 1 and zero selects
// mode 0.
OSStatus KT_AUCore::setOfflineRender(const void* data, UInt32 size)
{
    debugPrint("AU OFFLINE");
    if (!data || size < sizeof(UInt32)) {
        debugPrint("is NULL");
        return noErr;
    }
    UInt32 offline;
    std::memcpy(&offline, data, sizeof offline);
    if (!mAudioMan)
        return noErr;
    if (offline) {
        debugPrint("is %d", static_cast<int>(offline));
        mAudioMan->setRenderMode(1);
    } else {
        mAudioMan->setRenderMode(0);
    }
    return noErr;
}
