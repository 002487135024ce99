/*
 * Keeps the process-wide list of registered components, creates and disposes of instances, and
 * carries host calls to the unit behind an instance. Registration and search share one list under
 * one lock. Creating an instance runs the factory, then Open, which has to set the instance's mAU
 * before any unit call can succeed. From then on the AudioUnit and MusicDevice functions go
 * through onUnit, which checks the handle and turns exceptions into status codes. Only Dispose
 * calls Close directly, with its own catch.
 */
#include "AudioComponent.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <vector>

// One registry entry. Its address is the AudioComponent handle given to callers, so an entry must
// never move or be copied to a new place.
struct OpaqueAudioComponent {
    AudioComponentDescription mDescription;
    // Holds its own reference, taken with CFRetain at registration.
    CFStringRef mName;
    UInt32 mVersion;
    AudioComponentFactoryFunction mFactory;
};

namespace {

// Guards the list returned by registry(); take it before calling registry() and hold it while
// iterating.
std::mutex sRegistryLock;
std::vector<std::unique_ptr<OpaqueAudioComponent>>& registry()
{
    // Built on first use, so registration from another file's static initialiser finds a live
    // list. The unique_ptr elements keep each entry's address fixed when the vector grows.
    static std::vector<std::unique_ptr<OpaqueAudioComponent>> components;
    return components;
}

constexpr int kReportedFaults = 8;

// Zero is a wildcard only in want, not in have. Asking for type 'aumf' with the other two fields
// zero accepts each 'aumf' component, whatever its subtype and manufacturer. The flag fields are
// not compared.
bool matches(const AudioComponentDescription& want, const AudioComponentDescription& have)
{
    return (want.componentType == 0 || want.componentType == have.componentType)
        && (want.componentSubType == 0 || want.componentSubType == have.componentSubType)
        && (want.componentManufacturer == 0 || want.componentManufacturer == have.componentManufacturer);
}

// Runs f on the unit, answering a status for every failure.
template <typename F>
OSStatus onUnit(AudioUnit unit, F&& f) noexcept
{
    // mAU stays null until Open has succeeded, so a half-made instance is refused here as well as
    // a null handle.
    if (!unit || !unit->mAU)
        return kAudio_ParamError;
    // The function is noexcept, so an exception that got past this block would end the process.
    try {
        return f(*unit->mAU);
    } catch (...) {
        return ausdk::statusOfCurrentException();
    }
}

} // namespace

namespace ausdk {

OSStatus statusOfCurrentException() noexcept
{
    // A thrown status is the unit's answer; anything else is a fault, reported (the first few only, so a
    // failing render cannot flood the host's console from the audio thread).
    static std::atomic<int> faults{0};
    // fetch_add gives each failing thread its own number without a lock. Numbers 0 to 6 print
    // plainly, 7 prints with the closing note, and from 8 on nothing is printed.
    const auto report = [](const char* what) {
        const int n = faults.fetch_add(1);
        if (n < kReportedFaults)
            std::fprintf(stderr, "[AU] a unit call failed: %s%s\n", what,
                         n + 1 == kReportedFaults ? " (later failures are not reported)" : "");
    };
    try {
        // Rethrows the exception in flight so that its type can be sorted below. This works only
        // inside a catch block; with no current exception, throw ends the process.
        throw;
    } catch (OSStatus status) {
        return status;
    } catch (const std::bad_alloc&) {
        // This handler has to come before the std::exception one, which is its base class and
        // would otherwise answer kAudio_ParamError.
        report("out of memory");
        return kAudio_MemFullError;
    } catch (const std::exception& e) {
        report(e.what());
        return kAudio_ParamError;
    } catch (...) {
        report("unknown exception");
        return kAudio_ParamError;
    }
}

} // namespace ausdk

AudioComponent AudioComponentRegister(const AudioComponentDescription* description, CFStringRef name, UInt32 version,
                                      AudioComponentFactoryFunction factory)
{
    if (!description || !factory)
        return nullptr;
    std::lock_guard<std::mutex> guard(sRegistryLock);
    // Duplicates are not looked for: registering the same description twice gives two entries,
    // found one after the other in registration order.
    registry().push_back(std::make_unique<OpaqueAudioComponent>(
        OpaqueAudioComponent { *description, static_cast<CFStringRef>(CFRetain(name)), version, factory }));
    // The pointer stays valid after the lock is released, because entries are never removed from
    // the list.
    return registry().back().get();
}

AudioComponent AudioComponentFindNext(AudioComponent after, const AudioComponentDescription* description)
{
    std::lock_guard<std::mutex> guard(sRegistryLock);
    auto& all = registry();
    auto it = all.begin();
    if (after) {
        // A handle that is not in the list leaves the iterator at the end, so the search answers
        // null instead of starting over.
        it = std::find_if(all.begin(), all.end(), [&](auto& c) { return c.get() == after; });
        if (it != all.end())
            ++it;
    }
    // All fields are zero, so a null description matches every component and the call simply walks
    // the list.
    const AudioComponentDescription any {};
    for (; it < all.end(); ++it)
        if (matches(description ? *description : any, (*it)->mDescription))
            return it->get();
    return nullptr;
}

OSStatus AudioComponentGetDescription(AudioComponent component, AudioComponentDescription* outDescription)
{
    if (!component || !outDescription)
        return kAudio_ParamError;
    *outDescription = component->mDescription;
    return noErr;
}

// Runs factory, Open and publication in that order. *outInstance is null from the argument check
// until Open has succeeded, so a caller never receives a handle to a unit that failed to
// construct.
OSStatus AudioComponentInstanceNewWithFactory(AudioComponentFactoryFunction factory,
                                              const AudioComponentDescription* description,
                                              AudioComponentInstance* outInstance)
{
    if (!factory || !description || !outInstance)
        return kAudio_ParamError;
    *outInstance = nullptr;
    // The cast from void* relies on the factory returning the address of the interface itself, as
    // AUBaseFactory does by keeping the interface as the first member of its memory.
    auto* plugIn = static_cast<AudioComponentPlugInInterface*>(factory(description));
    // AUBaseFactory answers null only when its allocation fails, hence the out-of-memory status.
    if (!plugIn)
        return kAudio_MemFullError;
    auto* instance = new OpaqueAudioComponentInstance();
    instance->mDescription = *description;
    instance->mPlugIn = plugIn;
    // Open receives the instance because it stores the constructed unit in instance->mAU.
    const OSStatus result = plugIn->Open(plugIn, instance);
    if (result != noErr) {
        // Close is needed even after a failed Open, since it is what frees the interface's memory.
        // AUBaseFactory leaves its object pointer null in that case, so no destructor runs twice.
        // The status from Open is the one reported.
        plugIn->Close(plugIn);
        delete instance;
        return result;
    }
    *outInstance = instance;
    return noErr;
}

OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentInstance* outInstance)
{
    if (!component)
        return kAudio_ParamError;
    return AudioComponentInstanceNewWithFactory(component->mFactory, &component->mDescription, outInstance);
}

OSStatus AudioComponentInstanceDispose(AudioComponentInstance instance)
{
    if (!instance)
        return kAudio_ParamError;
    OSStatus result = noErr;
    if (instance->mPlugIn) {
        try {
            // Close comes before the delete because the unit was constructed with this instance
            // and may use it until its destructor ends.
            result = instance->mPlugIn->Close(instance->mPlugIn);
        } catch (...) {
            result = ausdk::statusOfCurrentException();
        }
    }
    // The instance is freed even when Close fails, so the handle is dead after this call whatever
    // status comes back.
    delete instance;
    return result;
}

OSStatus AudioUnitInitialize(AudioUnit unit)
{
    return onUnit(unit, [](ausdk::AUBase& au) { return au.DoInitialize(); });
}

OSStatus AudioUnitUninitialize(AudioUnit unit)
{
    return onUnit(unit, [](ausdk::AUBase& au) {
        au.DoCleanup();
        // Cleanup yields no status of its own; a failure shows only if DoCleanup throws.
        return noErr;
    });
}

OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element)
{
    return onUnit(unit, [&](ausdk::AUBase& au) { return au.Reset(scope, element); });
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable)
{
    return onUnit(unit, [&](ausdk::AUBase& au) {
        // Local variables take the answer, so the caller's values stay untouched on failure and
        // either pointer may be null.
        UInt32 size = 0;
        bool writable = false;
        const OSStatus result = au.GetPropertyInfo(id, scope, element, size, writable);
        if (result == noErr) {
            if (outDataSize)
                *outDataSize = size;
            if (outWritable)
                *outWritable = writable;
        }
        return result;
    });
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* outData, UInt32* ioDataSize)
{
    if (!ioDataSize)
        return kAudio_ParamError;
    return onUnit(unit, [&](ausdk::AUBase& au) {
        UInt32 size = 0;
        bool writable = false;
        OSStatus result = au.GetPropertyInfo(id, scope, element, size, writable);
        if (result != noErr)
            return result;
        // A null buffer makes this a size query: the caller learns how much to allocate and
        // nothing is read.
        if (!outData) {
            *ioDataSize = size;
            return noErr;
        }
        // The unit always writes the whole property: a short caller buffer gets a copy of its part.
        if (*ioDataSize < size) {
            // With 20 bytes offered for a 40-byte stream format, the first 20 are copied and
            // *ioDataSize stays 20. If this allocation throws, onUnit answers kAudio_MemFullError.
            std::vector<unsigned char> whole(size);
            result = au.GetProperty(id, scope, element, whole.data());
            if (result == noErr)
                std::memcpy(outData, whole.data(), *ioDataSize);
            return result;
        }
        result = au.GetProperty(id, scope, element, outData);
        // A larger buffer is reported down to the real size: 64 bytes offered for a 40-byte
        // property comes back as 40.
        if (result == noErr)
            *ioDataSize = size;
        return result;
    });
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* inData, UInt32 inDataSize)
{
    return onUnit(unit, [&](ausdk::AUBase& au) {
        const OSStatus result = au.SetProperty(id, scope, element, inData, inDataSize);
        // Listeners are told only after the new value is in place, and a refused write announces
        // nothing.
        if (result == noErr)
            au.PropertyChanged(id, scope, element);
        return result;
    });
}

OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                      void* refCon)
{
    return onUnit(unit, [&](ausdk::AUBase& au) { return au.AddPropertyListener(id, proc, refCon); });
}

OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc, void* refCon)
{
    return onUnit(unit, [&](ausdk::AUBase& au) { return au.RemovePropertyListener(id, proc, refCon); });
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue* outValue)
{
    if (!outValue)
        return kAudio_ParamError;
    return onUnit(unit, [&](ausdk::AUBase& au) { return au.GetParameter(id, scope, element, *outValue); });
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue value, UInt32 bufferOffset)
{
    return onUnit(unit, [&](ausdk::AUBase& au) { return au.SetParameter(id, scope, element, value, bufferOffset); });
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* timeStamp,
                         UInt32 outputBus, UInt32 frames, AudioBufferList* ioData)
{
    if (!timeStamp || !ioData)
        return kAudio_ParamError;
    return onUnit(unit, [&](ausdk::AUBase& au) {
        // The unit works on a copy, so the caller may pass no flags at all; that counts as 0.
        AudioUnitRenderActionFlags flags = ioActionFlags ? *ioActionFlags : 0;
        const OSStatus result = au.DoRender(flags, *timeStamp, outputBus, frames, *ioData);
        // Flags are copied back for an error status too, but not when DoRender throws, because the
        // exception skips this line.
        if (ioActionFlags)
            *ioActionFlags = flags;
        return result;
    });
}

OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
{
    return onUnit(unit, [&](ausdk::AUBase& au) {
        // An uninitialised unit is refused here, before its MIDI handlers can run. The other three
        // MusicDevice calls do the same.
        if (!au.IsInitialized())
            return kAudioUnitErr_Uninitialized;
        return au.MIDIEvent(status, data1, data2, offsetSampleFrame);
    });
}

OSStatus MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length)
{
    return onUnit(unit, [&](ausdk::AUBase& au) {
        if (!au.IsInitialized())
            return kAudioUnitErr_Uninitialized;
        return au.SysEx(data, length);
    });
}

OSStatus MusicDeviceStartNote(AudioUnit unit, MusicDeviceInstrumentID instrument, MusicDeviceGroupID group,
                              NoteInstanceID* outNoteInstanceID, UInt32 offsetSampleFrame,
                              const MusicDeviceNoteParams* params)
{
    // Checked before onUnit because the pointer is dereferenced below to pass the parameters by
    // reference.
    if (!params)
        return kAudio_ParamError;
    return onUnit(unit, [&](ausdk::AUBase& au) {
        if (!au.IsInitialized())
            return kAudioUnitErr_Uninitialized;
        return au.StartNote(instrument, group, outNoteInstanceID, offsetSampleFrame, *params);
    });
}

OSStatus MusicDeviceStopNote(AudioUnit unit, MusicDeviceGroupID group, NoteInstanceID noteInstanceID,
                             UInt32 offsetSampleFrame)
{
    return onUnit(unit, [&](ausdk::AUBase& au) {
        if (!au.IsInitialized())
            return kAudioUnitErr_Uninitialized;
        return au.StopNote(group, noteInstanceID, offsetSampleFrame);
    });
}
