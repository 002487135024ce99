/*
 * Routes both note-off messages and zero-velocity note-ons to StopNote, other note-ons to
 * StartNote, and passes property queries it doesn't answer itself on to AUBase.
 */
#include "MusicDeviceBase.h"

#include <cstring>

namespace ausdk {

// AUBase is the first base class, so it is fully built before AUMIDIBase receives a reference to
// it.
MusicDeviceBase::MusicDeviceBase(AudioComponentInstance instance, UInt32 numInputs, UInt32 numOutputs,
                                 UInt32 numGroups)
    : AUBase(instance, numInputs, numOutputs, numGroups)
    , AUMIDIBase(*static_cast<AUBase*>(this))
{
}

OSStatus MusicDeviceBase::HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 offsetSampleFrame)
{
    // MIDI lets a note-on with velocity 0 stand for a note-off; without this test such a key
    // release would start a silent note.
    if (velocity == 0)
        return StopNote(channel, note, offsetSampleFrame);
    // The leading 2 counts the arguments that follow, pitch and velocity: note 60 at velocity 100
    // gives { 2, 60.0, 100.0 }.
    const MusicDeviceNoteParams params { 2, static_cast<Float32>(note), static_cast<Float32>(velocity) };
    // The id StartNote writes here is dropped, since StopNote goes by channel and note number.
    NoteInstanceID id = 0;
    return StartNote(0, channel, &id, offsetSampleFrame, params);
}

OSStatus MusicDeviceBase::HandleNoteOff(UInt8 channel, UInt8 note, UInt8, UInt32 offsetSampleFrame)
{
    return StopNote(channel, note, offsetSampleFrame);
}

OSStatus MusicDeviceBase::GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                          UInt32& size, bool& writable)
{
    if (id == kMusicDeviceProperty_InstrumentCount) {
        if (scope != kAudioUnitScope_Global)
            return kAudioUnitErr_InvalidScope;
        size = sizeof(UInt32);
        writable = false;
        return noErr;
    }
    return AUBase::GetPropertyInfo(id, scope, element, size, writable);
}

OSStatus MusicDeviceBase::GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                                      void* outData)
{
    if (id == kMusicDeviceProperty_InstrumentCount) {
        const UInt32 none = 0;
        // The caller's buffer must hold at least four bytes, the size GetPropertyInfo reports.
        std::memcpy(outData, &none, sizeof none);
        return noErr;
    }
    return AUBase::GetProperty(id, scope, element, outData);
}

} // namespace ausdk
