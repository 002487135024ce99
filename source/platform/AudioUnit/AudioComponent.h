#pragma once
// Components and the calls a host makes on a unit. A plug-in module's factory
// function hands out a plug-in interface (open, close, lookup); opening it
// constructs the unit in the interface's own memory. A host finds a
// registered component by description (or calls a factory it looked up
// itself), makes an instance and reaches the unit through the AudioUnit* and
// MusicDevice* calls, which dispatch in process and turn every exception into
// a status.

#include "AUBase.h"

#include <new>

using AudioComponentMethod = void* (*)();

/** What a component factory returns. */
struct AudioComponentPlugInInterface {
    OSStatus (*Open)(void* self, AudioComponentInstance instance);
    OSStatus (*Close)(void* self);
    /** No selector table here: calls reach the unit object directly, so lookup answers null. */
    AudioComponentMethod (*Lookup)(SInt16 selector);
    void* reserved;
};

using AudioComponentFactoryFunction = void* (*)(const AudioComponentDescription* description);

/** One instance of a component: its description, its plug-in interface and the unit once opened. */
struct OpaqueAudioComponentInstance {
    AudioComponentDescription mDescription;
    AudioComponentPlugInInterface* mPlugIn = nullptr;
    ausdk::AUBase* mAU = nullptr;
};

struct OpaqueAudioComponent;
using AudioComponent = OpaqueAudioComponent*;

/** Registers a component for the process; returns it. [main] */
AudioComponent AudioComponentRegister(const AudioComponentDescription* description, CFStringRef name, UInt32 version,
                                      AudioComponentFactoryFunction factory);
/** The next registered component after `after` (null: the first) matching the description; zero fields
    match anything. [any] Null when none is left. */
AudioComponent AudioComponentFindNext(AudioComponent after, const AudioComponentDescription* description);
/** The component's description. [any] */
OSStatus AudioComponentGetDescription(AudioComponent component, AudioComponentDescription* outDescription);
/** Makes and opens an instance of a registered component. [main] The unit's construction status on failure. */
OSStatus AudioComponentInstanceNew(AudioComponent component, AudioComponentInstance* outInstance);
/** Makes and opens an instance straight from a factory function, with the given description. [main] */
OSStatus AudioComponentInstanceNewWithFactory(AudioComponentFactoryFunction factory,
                                              const AudioComponentDescription* description,
                                              AudioComponentInstance* outInstance);
/** Closes the instance (destroying the unit) and frees it. [main] */
OSStatus AudioComponentInstanceDispose(AudioComponentInstance instance);

OSStatus AudioUnitInitialize(AudioUnit unit);
OSStatus AudioUnitUninitialize(AudioUnit unit);
OSStatus AudioUnitReset(AudioUnit unit, AudioUnitScope scope, AudioUnitElement element);
/** The property's size and whether it is writable (either out-argument may be null). [main] */
OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope,
                                  AudioUnitElement element, UInt32* outDataSize, Boolean* outWritable);
/** Reads a property: the size is asked first; a smaller buffer receives the first *ioDataSize bytes.
    *ioDataSize is set to the bytes written. [main] */
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              void* outData, UInt32* ioDataSize);
/** Writes a property; a successful write fires the property's change. [main] */
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                              const void* inData, UInt32 inDataSize);
OSStatus AudioUnitAddPropertyListener(AudioUnit unit, AudioUnitPropertyID id, AudioUnitPropertyListenerProc proc,
                                      void* refCon);
OSStatus AudioUnitRemovePropertyListenerWithUserData(AudioUnit unit, AudioUnitPropertyID id,
                                                     AudioUnitPropertyListenerProc proc, void* refCon);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue* outValue);
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                               AudioUnitParameterValue value, UInt32 bufferOffset);
/** Renders frames of an output bus into ioData (null data pointers receive the unit's buffers). [audio] */
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* ioActionFlags, const AudioTimeStamp* timeStamp,
                         UInt32 outputBus, UInt32 frames, AudioBufferList* ioData);

/** One channel MIDI message for the next render; kAudioUnitErr_Uninitialized before initialisation. [any] */
OSStatus MusicDeviceMIDIEvent(AudioUnit unit, UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
OSStatus MusicDeviceSysEx(AudioUnit unit, const UInt8* data, UInt32 length);
OSStatus MusicDeviceStartNote(AudioUnit unit, MusicDeviceInstrumentID instrument, MusicDeviceGroupID group,
                              NoteInstanceID* outNoteInstanceID, UInt32 offsetSampleFrame,
                              const MusicDeviceNoteParams* params);
OSStatus MusicDeviceStopNote(AudioUnit unit, MusicDeviceGroupID group, NoteInstanceID noteInstanceID,
                             UInt32 offsetSampleFrame);

namespace ausdk {

/** The status of the exception being handled (an OSStatus as thrown, -50 for anything else); anything but a
    thrown status is reported on standard error (the process's first 8 only). */
OSStatus statusOfCurrentException() noexcept;

/** The component factory of unit class T: construction places a T in the interface's own memory. */
template <class T>
class AUBaseFactory {
public:
    static void* Factory(const AudioComponentDescription*)
    {
        auto* memory = new (std::nothrow) Memory();
        if (!memory)
            return nullptr;
        memory->mInterface = { &Open, &Close, &Lookup, nullptr };
        return &memory->mInterface;
    }

private:
    struct Memory {
        AudioComponentPlugInInterface mInterface; // first, so the interface address is the memory's
        T* mObject = nullptr;
        alignas(T) unsigned char mStorage[sizeof(T)];
    };

    static OSStatus Open(void* self, AudioComponentInstance instance)
    {
        auto* memory = static_cast<Memory*>(self);
        try {
            memory->mObject = new (memory->mStorage) T(instance);
        } catch (...) {
            return statusOfCurrentException();
        }
        try {
            memory->mObject->PostConstructor();
        } catch (...) {
            memory->mObject->~T();
            memory->mObject = nullptr;
            return statusOfCurrentException();
        }
        instance->mAU = memory->mObject;
        return noErr;
    }

    static OSStatus Close(void* self)
    {
        auto* memory = static_cast<Memory*>(self);
        if (memory->mObject) {
            memory->mObject->PreDestructor();
            memory->mObject->~T();
        }
        delete memory;
        return noErr;
    }

    static AudioComponentMethod Lookup(SInt16) { return nullptr; }
};

} // namespace ausdk
