/*
 * Lays one set of overrides over whichever SDK base class it is given and forwards the host's
 * calls to the member mCore. A property call asks the core first and reaches SDKBase only when the
 * core gives no answer. Parameter and state calls go to the core alone, which calls the SDK's
 * AUBase itself for the cases it does not take. MIDI note handlers go through the virtual
 * StartNote and StopNote, so a derived class that overrides those also sees MIDI notes. The MIDI
 * channel travels as the group id on that path.
 */
#pragma once
// The overrides the effect and the music device share, on top of either SDK
// base: properties, parameters and state go to the unit's KT_AUCore (what it
// leaves goes to the SDK), notes and MIDI become engine events, no factory
// presets, a tail of 4 seconds, writable stream formats.

#include "KT_AUCore.h"

#include <utility>

// SDKBase must declare as virtual each method marked override here, the note and MIDI calls
// included, or the instantiation does not compile.
template <class SDKBase>
class KT_AUUnit : public SDKBase {
public:
    // The SDK base is constructed before mCore, which receives *this. A class derived from this
    // one is not yet constructed at that point.
    template <class... Args>
    explicit KT_AUUnit(KT_AUCore::Kind kind, Args&&... baseArguments)
        : SDKBase(std::forward<Args>(baseArguments)...)
        , mCore(*this, kind)
    {
    }

    KT_AUCore& core() { return mCore; }

    /** Rendering is over until the next Initialize: parameter changes from any thread apply directly again
        (those still waiting for a block first). [main] */
    void Cleanup() override
    {
        // The core stops first, before the base lets go of what it set up for rendering.
        mCore.processingStopped();
        SDKBase::Cleanup();
    }

    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, UInt32& size,
                             bool& writable) override
    {
        // The test asks whether there is an answer, not what it is: noErr, which is 0, ends the
        // call here, and so does an error the core returns. Only an empty answer reaches the SDK.
        // GetProperty and SetProperty work the same way.
        if (auto handled = mCore.getPropertyInfo(id, scope, element, size, writable))
            return *handled;
        return SDKBase::GetPropertyInfo(id, scope, element, size, writable);
    }
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, void* out) override
    {
        if (auto handled = mCore.getProperty(id, scope, element, out))
            return *handled;
        return SDKBase::GetProperty(id, scope, element, out);
    }
    OSStatus SetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element, const void* data,
                         UInt32 size) override
    {
        if (auto handled = mCore.setProperty(id, scope, element, data, size))
            return *handled;
        return SDKBase::SetProperty(id, scope, element, data, size);
    }
    OSStatus GetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue& value) override
    {
        return mCore.getParameter(id, scope, element, value);
    }
    OSStatus SetParameter(AudioUnitParameterID id, AudioUnitScope scope, AudioUnitElement element,
                          AudioUnitParameterValue value, UInt32 bufferOffset) override
    {
        return mCore.setParameter(id, scope, element, value, bufferOffset);
    }
    // Tells the SDK to accept scheduled parameter events, which it applies while rendering.
    bool CanScheduleParameters() const override { return true; }
    OSStatus GetParameterList(AudioUnitScope scope, AudioUnitParameterID* outList, UInt32& count) override
    {
        return mCore.getParameterList(scope, outList, count);
    }
    OSStatus GetParameterInfo(AudioUnitScope scope, AudioUnitParameterID id, AudioUnitParameterInfo& info) override
    {
        return mCore.getParameterInfo(scope, id, info);
    }
    OSStatus GetParameterValueStrings(AudioUnitScope scope, AudioUnitParameterID id, CFArrayRef* out) override
    {
        return mCore.getParameterValueStrings(scope, id, out);
    }
    OSStatus SaveState(CFPropertyListRef* outData) override { return mCore.saveState(outData); }
    OSStatus RestoreState(CFPropertyListRef plist) override { return mCore.restoreState(plist); }
    /** No factory presets. [main] */
    OSStatus GetPresets(CFArrayRef*) const override { return kAudioUnitErr_InvalidProperty; }
    OSStatus NewFactoryPresetSet(const AUPreset& preset) override { return SDKBase::NewFactoryPresetSet(preset); }
    Float64 GetTailTime() override { return 4.0; }
    bool SupportsTail() override { return true; }
    bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) override { return true; }

    OSStatus StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID group, NoteInstanceID* outNoteInstanceID,
                       UInt32 frame, const MusicDeviceNoteParams& params) override
    {
        return mCore.startNote(group, outNoteInstanceID, frame, params);
    }
    OSStatus StopNote(MusicDeviceGroupID group, NoteInstanceID noteInstanceID, UInt32 frame) override
    {
        return mCore.stopNote(group, noteInstanceID, frame);
    }
    OSStatus HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 frame) override
    {
        if (!mCore.audioMan())
            return noErr;
        // A note-on with velocity 0 is a note-off by MIDI convention.
        if (velocity == 0)
            return this->StopNote(channel, note, frame);
        // The 2 is the argument count, pitch and velocity. The mask keeps velocity within 0 to
        // 127.
        const MusicDeviceNoteParams params { 2, static_cast<Float32>(note), static_cast<Float32>(velocity & 0x7F) };
        // No note id is asked for, because the core uses the key number as the id: key 60 started
        // here is ended by StopNote with id 60, without any table of sounding notes.
        return this->StartNote(0, channel, nullptr, frame, params);
    }
    // The release velocity is dropped; the core ends each note with velocity 0.
    OSStatus HandleNoteOff(UInt8 channel, UInt8 note, UInt8, UInt32 frame) override
    {
        return this->StopNote(channel, note, frame);
    }
    OSStatus HandleControlChange(UInt8 channel, UInt8 controller, UInt8 value, UInt32 frame) override
    {
        return mCore.controlChange(channel, controller, value, frame);
    }
    OSStatus HandlePitchWheel(UInt8 channel, UInt8 lsb, UInt8 msb, UInt32 frame) override
    {
        return mCore.pitchWheel(channel, lsb, msb, frame);
    }
    OSStatus HandleChannelPressure(UInt8 channel, UInt8 value, UInt32 frame) override
    {
        // Channel pressure belongs to no single key. The -1 lies outside the MIDI keys 0 to 127
        // and so keeps it apart from the per-key pressure below, which passes the real key.
        return mCore.pressure(channel, -1.0f, value, frame);
    }
    OSStatus HandlePolyPressure(UInt8 channel, UInt8 key, UInt8 value, UInt32 frame) override
    {
        return mCore.pressure(channel, key, value, frame);
    }
    // The core takes the channel but does not use it, so a program change on one channel acts like
    // that on another.
    OSStatus HandleProgramChange(UInt8 channel, UInt8 program) override { return mCore.programChange(channel, program); }

protected:
    // As a member it is destroyed before the SDKBase part of the object it was built on.
    KT_AUCore mCore;
};
