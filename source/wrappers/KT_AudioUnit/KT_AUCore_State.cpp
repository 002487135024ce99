// The class-info state, the parameter id scheme and the parameter descriptions the host sees.
#include "KT_AUCore.h"

#include "CFData.h"
#include "CFDate.h"
#include "CFNumber.h"
#include "KT_AudioMan.h"
#include "KT_Log.h"
#include "KT_MemoryRecord.h"
#include "KT_NameCell.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

namespace {

// Ids below this base are positions in the engine's published list. Ids from the base upward are
// positions in its full list once the base is subtracted, so 3 is published entry 3 and 10003 is
// full-list entry 3. The editor's parameterChanged splits ids at the same 10000, and the two must
// stay equal.
constexpr AudioUnitParameterID kFullListBase = 10000;
// Seconds after mCreationTime during which a restore still counts as the initial one.
constexpr double kInitialRestoreWindow = 1.5;

// False for a missing key, a value that is not a number, or a number that does not fit 32 bits
// without loss. Callers must look at the result before they use out.
bool readInt32(CFDictionaryRef dict, CFStringRef key, int32_t& out)
{
    CFTypeRef v = CFDictionaryGetValue(dict, key);
    return v && CFGetTypeID(v) == CFNumberGetTypeID()
        && CFNumberGetValue(static_cast<CFNumberRef>(v), kCFNumberSInt32Type, &out);
}

// Text that is not valid UTF-8 makes the first creation return null; Mac Roman gives a character
// to each byte, so the second attempt still yields a string. The caller owns the result and
// releases it.
CFStringRef newString(const char* text)
{
    CFStringRef s = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
    return s ? s : CFStringCreateWithCString(nullptr, text, kCFStringEncodingMacRoman);
}

// With a range of 0 to 1, 1.2 becomes 1, -0.5 becomes 0 and 0.4 stays as it is.
float clampTo(const KT_parameter& p, float value)
{
    return value < p.min ? p.min : (value > p.max ? p.max : value);
}

} // namespace

// Only elapsed time decides, not whether a state was restored before: two restores within the
// window both count as initial.
bool KT_AUCore::isInitialRestore() const
{
    return CFAbsoluteTimeGetCurrent() - mCreationTime < kInitialRestoreWindow;
}

// Null means there is no engine or the engine has no parameter at that position, and callers treat
// the two alike. The flag handed to the engine picks the list: true for published, false for full.
KT_parameter* KT_AUCore::describe(AudioUnitParameterID id)
{
    if (!mAudioMan)
        return nullptr;
    if (id < kFullListBase)
        return mAudioMan->getParamInfo(static_cast<int>(id), true);
    return mAudioMan->getParamInfo(static_cast<int>(id - kFullListBase), false);
}

OSStatus KT_AUCore::saveState(CFPropertyListRef* outData)
{
    // The base builds the dictionary with the unit's identity and its own entries; the engine's
    // state is then added to it. Without an engine the base's dictionary is returned as it is.
    const OSStatus result = mUnit.AUBase::SaveState(outData);
    if (result != noErr || !mAudioMan)
        return result;
    int length = 0;
    const char* bytes = nullptr;
    KT_AudioMan::ViewedProgram viewed;
    // An exception leaves bytes null, so it ends in the same failure branch as an empty state and
    // does not travel on into the host.
    try {
        bytes = mAudioMan->getStateInfo(length, true, viewed);
    } catch (const std::exception& e) {
        debugPrint("KT_AUCore::saveState - no engine state: %s", e.what());
    }
    if (!bytes || length <= 0) {
        // A class-info without the engine's state would restore every value to its default: the save fails.
        debugPrint(KT_LogLevel::error, "KT_AUCore::saveState - the engine gave no state; nothing is saved");
        // The base has already handed over a dictionary that the caller would own. It is released
        // and the pointer cleared, so that the error comes with nothing left to free.
        if (*outData)
            CFRelease(*outData);
        *outData = nullptr;
        return kAudio_MemFullError;
    }
    // The base's SaveState creates a mutable dictionary and returns it through the immutable
    // property-list type, which is what makes this cast usable.
    auto dict = const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(*outData));
    // CFDataCreate copies the bytes, so the saved dictionary does not depend on the engine's
    // buffer afterwards.
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes), length);
    CFDictionarySetValue(dict, CFSTR("KT_STATE"), data);
    qz_CF_Release(data, __FILE__, __LINE__);
    // The state's name goes with its values: a program change the present preset has not caught up with
    // yet (it is announced at the next tick) names the state after the program its view holds.
    if (viewed.programChanges > mPresetProgramChanges) {
        // If the view was taken after 5 program changes and the present preset has followed only
        // 4, the view's name replaces the one the base wrote. Should the text not be valid UTF-8,
        // no string is made and the base's name stays.
        CFStringRef name = CFStringCreateWithCString(nullptr, viewed.presetName.c_str(), kCFStringEncodingUTF8);
        if (name) {
            CFDictionarySetValue(dict, CFSTR("name"), name);
            CFRelease(name);
        }
    }
    return noErr;
}

// Works in a fixed order: identity checks, engine state, preset name, then the base's own entries.
// The refusals all come before the name and the base's entries are touched, so a refused state
// leaves those as they were.
OSStatus KT_AUCore::restoreState(CFPropertyListRef plist)
{
    debugPrint(mKind == Kind::Effect ? "Kinetone::RestoreState" : "KinetoneMD::RestoreState");
    // Judged on entry, so that the time the restore itself takes cannot move it out of the window.
    const bool initial = isInitialRestore();
    if (!plist || CFGetTypeID(plist) != CFDictionaryGetTypeID())
        return kAudioUnitErr_InvalidPropertyValue;
    auto dict = static_cast<CFDictionaryRef>(plist);
    const AudioComponentDescription& own = mUnit.GetComponentDescription();
    // The identity codes are stored as signed 32-bit numbers while the component description holds
    // unsigned ones. A code whose first byte is 0x80 or more reads as negative here, hence the
    // casts back to OSType before comparing.
    int32_t type = 0, subtype = 0, manufacturer = 0;
    if (CFDictionaryContainsKey(dict, CFSTR("part")) || !readInt32(dict, CFSTR("type"), type)
        || !readInt32(dict, CFSTR("subtype"), subtype) || !readInt32(dict, CFSTR("manufacturer"), manufacturer)
        || static_cast<OSType>(type) != own.componentType || static_cast<OSType>(subtype) != own.componentSubType
        || static_cast<OSType>(manufacturer) != own.componentManufacturer)
        return kAudioUnitErr_InvalidPropertyValue;
    // A state entry that is not a data object is refused before anything changes.
    CFTypeRef state = CFDictionaryGetValue(dict, CFSTR("KT_STATE"));
    if (state && CFGetTypeID(state) != CFDataGetTypeID()) {
        debugPrint("RestoreState: KT_STATE is not data; nothing restored");
        return kAudioUnitErr_InvalidPropertyValue;
    }

    // A dictionary without KT_STATE is still accepted: the engine keeps its values and the
    // remaining entries are applied.
    if (state && mAudioMan) {
        auto data = static_cast<CFDataRef>(state);
        int32_t importID = 0;
        // For the music device the mere presence of a numeric KT_IMPORT_ID selects the import
        // path; the number itself is not used. The effect goes through restoreHostState whether
        // the key is there or not.
        if (mKind == Kind::MusicDevice && readInt32(dict, CFSTR("KT_IMPORT_ID"), importID))
            mAudioMan->importStateInfo(CFDataGetBytePtr(data));
        else if (!mAudioMan->restoreHostState(CFDataGetBytePtr(data), static_cast<int>(CFDataGetLength(data)),
                     initial)) {
            debugPrint(KT_LogLevel::error, "RestoreState: KT_STATE is damaged; nothing restored");
            return kAudioUnitErr_InvalidPropertyValue;
        }
    }
    CFTypeRef name = CFDictionaryGetValue(dict, CFSTR("name"));
    if (name && CFGetTypeID(name) == CFStringGetTypeID()) {
        setPresentPreset(static_cast<CFStringRef>(name));
    } else if (mKind == Kind::MusicDevice && mAudioMan) {
        // A state without a name makes the music device take the name the engine reports, which is
        // why this follows the engine's restore. The effect keeps its present preset in that case.
        char current[256] = {};
        mAudioMan->getPresetName(current, 256);
        presentPresetChanged(current);
    }
    int32_t quality = 0;
    if (readInt32(dict, CFSTR("render-quality"), quality)) {
        const UInt32 value = static_cast<UInt32>(quality);
        // The qualified call goes straight to the SDK base and past the unit's own SetProperty
        // override, which would offer the property to this core first.
        mUnit.AUBase::SetProperty(kAudioUnitProperty_RenderQuality, kAudioUnitScope_Global, 0, &value, sizeof value);
    }
    CFTypeRef load = CFDictionaryGetValue(dict, CFSTR("cpu-load"));
    float cpuLoad = 0.0f;
    if (load && CFGetTypeID(load) == CFNumberGetTypeID()
        && CFNumberGetValue(static_cast<CFNumberRef>(load), kCFNumberFloatType, &cpuLoad))
        mUnit.AUBase::SetProperty(kAudioUnitProperty_CPULoad, kAudioUnitScope_Global, 0, &cpuLoad, sizeof cpuLoad);
    CFTypeRef names = CFDictionaryGetValue(dict, CFSTR("element-name"));
    if (names && CFGetTypeID(names) == CFDictionaryGetTypeID()) {
        // Visits the global, input, output and group scopes, 0 to 3. Each scope's names are filed
        // under its number written as text, so the output scope is looked up under "2".
        for (long scope = kAudioUnitScope_Global; scope <= kAudioUnitScope_Group; ++scope) {
            char key[24];
            std::snprintf(key, sizeof key, "%ld", scope);
            CFStringRef keyString = newString(key);
            auto scopeNames = static_cast<CFDictionaryRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(names), keyString));
            CFRelease(keyString);
            if (mUnit.GetScope(static_cast<AudioUnitScope>(scope)).RestoreElementNames(scopeNames))
                mUnit.PropertyChanged(kAudioUnitProperty_ElementCount, static_cast<AudioUnitScope>(scope), 0);
        }
    }
    return noErr;
}

// The ids handed out are simply 0 to count - 1, all from the published list. Full-list ids are not
// listed, though getParameter and setParameter accept them. A null outList asks for the count
// alone.
OSStatus KT_AUCore::getParameterList(AudioUnitScope scope, AudioUnitParameterID* outList, UInt32& outCount)
{
    if (scope != kAudioUnitScope_Global || !mAudioMan)
        return mUnit.AUBase::GetParameterList(scope, outList, outCount);
    outCount = static_cast<UInt32>(std::max(0, mAudioMan->getNumParameters(true)));
    if (outList)
        for (UInt32 i = 0; i < outCount; ++i)
            outList[i] = i;
    return noErr;
}

OSStatus KT_AUCore::getParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info)
{
    if (scope != kAudioUnitScope_Global || !mAudioMan)
        return mUnit.AUBase::GetParameterInfo(scope, id, info);
    const bool device = mKind == Kind::MusicDevice;
    // The music device describes published parameters only; the effect also answers for full-list
    // ids.
    if (device && id >= kFullListBase)
        return kAudioUnitErr_InvalidParameter;
    KT_parameter* p = describe(id);
    if (!p)
        return kAudioUnitErr_InvalidParameter;
    std::memset(&info, 0, sizeof info);
    // The name field holds 52 bytes: at most 51 are copied and the last is left for the closing
    // zero.
    std::snprintf(info.name, sizeof info.name, "%.51s", p->longName);
    const int kind = p->kind();
    // A reference parameter is shown as indexed by the music device but as generic by the effect.
    const bool indexed = kind == KT_parameter::kKindInteger || (device && kind == KT_parameter::kKindReference);
    info.unit = indexed ? kAudioUnitParameterUnit_Indexed : kAudioUnitParameterUnit_Generic;
    // Clump 0 is reserved for the system, so module 0 becomes clump 1.
    info.clumpID = static_cast<UInt32>(p->moduleIndex + 1);
    info.minValue = p->min;
    info.maxValue = p->max;
    info.defaultValue = p->defaultValue;
    // Indexed parameters do not claim value strings, and meters are the one group the host may
    // read but not write.
    if (indexed)
        info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable
            | kAudioUnitParameterFlag_HasClump;
    else if (kind == KT_parameter::kKindMeter)
        info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_HasClump
            | kAudioUnitParameterFlag_ValuesHaveStrings | kAudioUnitParameterFlag_IsHighResolution;
    else
        info.flags = kAudioUnitParameterFlag_IsReadable | kAudioUnitParameterFlag_IsWritable
            | kAudioUnitParameterFlag_HasClump | kAudioUnitParameterFlag_ValuesHaveStrings
            | kAudioUnitParameterFlag_IsHighResolution;
    // CFNameRelease passes ownership of the string to the host, so it is not released here.
    // Full-list ids carry only the plain char name.
    if (id < kFullListBase) {
        info.flags |= kAudioUnitParameterFlag_HasCFNameString | kAudioUnitParameterFlag_CFNameRelease;
        info.cfNameString = newString(info.name);
    }
    return noErr;
}

// The value comes from the engine, not from the copy the SDK base keeps, so changes made by the
// engine or the editor are seen. It is clamped to the described range before the host gets it.
OSStatus KT_AUCore::getParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element, float& value)
{
    if (scope != kAudioUnitScope_Global || element != 0 || !mAudioMan)
        return mUnit.AUBase::GetParameter(id, scope, element, value);
    const bool published = id < kFullListBase;
    const int index = static_cast<int>(published ? id : id - kFullListBase);
    value = mAudioMan->getParameterValue(index, published);
    if (KT_parameter* p = describe(id))
        value = clampTo(*p, value);
    else
        debugPrint(KT_LogLevel::warning, published ? "Ouch! KinetoneMD::GetParameter 2 (automatable)" : "Ouch! KinetoneMD::GetParameter 1");
    return noErr;
}

// A published parameter is written twice, to the engine and to the SDK base's own copy. A
// full-list one goes to the engine alone, since the base is given no such ids by getParameterList.
OSStatus KT_AUCore::setParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                                 float value, UInt32 bufferOffset)
{
    if (!mAudioMan) {
        debugPrint(KT_LogLevel::warning, mKind == Kind::Effect ? "ALERT: AU MF revceives parameter change after AU is destroyed"
                                         : "ALERT: AU MD revceives parameter change after AU is destroyed");
        return mUnit.AUBase::SetParameter(id, scope, element, value, bufferOffset);
    }
    if (scope != kAudioUnitScope_Global || element != 0)
        return mUnit.AUBase::SetParameter(id, scope, element, value, bufferOffset);
    KT_parameter* p = describe(id);
    if (id >= kFullListBase) {
        if (!p) {
            debugPrint(KT_LogLevel::warning, "Ouch! KinetoneMD::SetParameter 1");
            return mUnit.AUBase::SetParameter(id, scope, element, value, bufferOffset);
        }
        mAudioMan->setParameterValue(static_cast<int>(id - kFullListBase), false, clampTo(*p, value));
        return noErr;
    }
    if (p)
        value = clampTo(*p, value);
    else
        debugPrint(KT_LogLevel::warning, "Ouch! KinetoneMD::SetParameter 2 (automatable)");
    mAudioMan->setParameterValue(static_cast<int>(id), true, value);
    // The base receives the clamped value, so that its copy agrees with what the engine was given.
    return mUnit.AUBase::SetParameter(id, scope, element, value, bufferOffset);
}

OSStatus KT_AUCore::getParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* outStrings)
{
    if (scope != kAudioUnitScope_Global || !mAudioMan)
        return mUnit.AUBase::GetParameterValueStrings(scope, id, outStrings);
    if (!outStrings)
        return noErr;
    const KT_NameCell* cells = nullptr;
    int count = 0;
    // The engine is asked for strings only once the id is known to exist; otherwise count stays 0
    // and the base answers.
    if (describe(id)) {
        const bool published = id < kFullListBase;
        count = mAudioMan->getValueStrings(static_cast<int>(published ? id : id - kFullListBase), &cells, published);
    }
    if (count <= 0 || !cells)
        return mUnit.AUBase::GetParameterValueStrings(scope, id, outStrings);
    CFMutableArrayRef array = CFArrayCreateMutable(nullptr, count, &kCFTypeArrayCallBacks);
    for (int i = 0; i < count; ++i) {
        // One byte longer than a cell and zeroed, so a cell filled to its last byte still ends in
        // a zero after the copy.
        char text[KT_NameCell::kSize + 1] = {};
        std::memcpy(text, cells[i].text, KT_NameCell::kSize); // a cell need not end in a zero
        CFStringRef s = newString(text);
        CFArrayAppendValue(array, s);
        // The array retains each string it takes, so the local reference is dropped. The array
        // itself is passed to the caller, who releases it.
        CFRelease(s);
    }
    *outStrings = array;
    return noErr;
}
