#pragma once
// An instrument-type unit: the unit base first, the MIDI base second. Note-on
// and note-off messages become StartNote and StopNote; it answers the
// instrument count (0) itself.

#include "AUBase.h"
#include "AUMIDIBase.h"

namespace ausdk {

class MusicDeviceBase : public AUBase, public AUMIDIBase {
public:
    MusicDeviceBase(AudioComponentInstance instance, UInt32 numInputs, UInt32 numOutputs, UInt32 numGroups = 0);

    OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame) override
    {
        return AUMIDIBase::MIDIEvent(status, data1, data2, offsetSampleFrame);
    }
    OSStatus SysEx(const UInt8* data, UInt32 length) override { return AUMIDIBase::SysEx(data, length); }
    OSStatus HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 offsetSampleFrame) override;
    OSStatus HandleNoteOff(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 offsetSampleFrame) override;
    OSStatus GetPropertyInfo(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                             UInt32& outDataSize, bool& outWritable) override;
    OSStatus GetProperty(AudioUnitPropertyID id, AudioUnitScope scope, AudioUnitElement element,
                         void* outData) override;
};

} // namespace ausdk
