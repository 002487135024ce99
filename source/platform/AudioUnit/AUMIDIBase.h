#pragma once
// The MIDI half of a unit: parses channel messages into the note,
// controller, pitch-wheel, pressure and program handlers (controllers 120,
// 121 and 123 to their channel-mode handlers). Every handler does nothing in
// the base; system-exclusive messages are accepted and ignored.

#include "AudioUnitTypes.h"

namespace ausdk {

class AUBase;

class AUMIDIBase {
public:
    explicit AUMIDIBase(AUBase& base);
    virtual ~AUMIDIBase();

    /** Splits status into message and channel and calls the handler. [audio] [any] */
    OSStatus MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame);
    OSStatus SysEx(const UInt8* data, UInt32 length);

    virtual OSStatus HandleMIDIEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 offsetSampleFrame);
    virtual OSStatus HandleNoteOn(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 offsetSampleFrame);
    virtual OSStatus HandleNoteOff(UInt8 channel, UInt8 note, UInt8 velocity, UInt32 offsetSampleFrame);
    virtual OSStatus HandleControlChange(UInt8 channel, UInt8 controller, UInt8 value, UInt32 offsetSampleFrame);
    virtual OSStatus HandlePitchWheel(UInt8 channel, UInt8 lsb, UInt8 msb, UInt32 offsetSampleFrame);
    virtual OSStatus HandleChannelPressure(UInt8 channel, UInt8 value, UInt32 offsetSampleFrame);
    virtual OSStatus HandleProgramChange(UInt8 channel, UInt8 program);
    virtual OSStatus HandlePolyPressure(UInt8 channel, UInt8 key, UInt8 value, UInt32 offsetSampleFrame);
    virtual OSStatus HandleResetAllControllers(UInt8 channel);
    virtual OSStatus HandleAllNotesOff(UInt8 channel);
    virtual OSStatus HandleAllSoundOff(UInt8 channel);
    virtual OSStatus HandleSysEx(const UInt8* data, UInt32 length);

    AUBase& GetAUBase() const { return mBase; }

private:
    AUBase& mBase;
};

} // namespace ausdk
