/*
 * Turns raw MIDI messages into calls on virtual handlers that a unit overrides. MIDIEvent cuts the
 * message into its parts, HandleMIDIEvent picks the handler, and the handler's status goes
 * straight back to the caller. Both steps run on the calling thread with nothing queued, and the
 * sample offset is handed on for the override to apply.
 */
#include "AUMIDIBase.h"

namespace ausdk {

namespace {
constexpr UInt8 kNoteOff = 0x80;
constexpr UInt8 kNoteOn = 0x90;
constexpr UInt8 kPolyPressure = 0xA0;
constexpr UInt8 kControlChange = 0xB0;
constexpr UInt8 kProgramChange = 0xC0;
constexpr UInt8 kChannelPressure = 0xD0;
constexpr UInt8 kPitchWheel = 0xE0;
} // namespace

AUMIDIBase::AUMIDIBase(AUBase& base)
    : mBase(base)
{
}

AUMIDIBase::~AUMIDIBase() = default;

OSStatus AUMIDIBase::MIDIEvent(UInt32 status, UInt32 data1, UInt32 data2, UInt32 offsetSampleFrame)
{
    // The masks keep later stages in range whatever the caller passes: 0x95 becomes message 0x90
    // on channel 5, and data bytes stay within 0 to 127.
    return HandleMIDIEvent(static_cast<UInt8>(status & 0xF0), static_cast<UInt8>(status & 0x0F),
                           static_cast<UInt8>(data1 & 0x7F), static_cast<UInt8>(data2 & 0x7F), offsetSampleFrame);
}

OSStatus AUMIDIBase::SysEx(const UInt8* data, UInt32 length)
{
    return HandleSysEx(data, length);
}

OSStatus AUMIDIBase::HandleMIDIEvent(UInt8 status, UInt8 channel, UInt8 data1, UInt8 data2, UInt32 offset)
{
    switch (status) {
    case kNoteOn: return HandleNoteOn(channel, data1, data2, offset);
    case kNoteOff: return HandleNoteOff(channel, data1, data2, offset);
    case kPolyPressure: return HandlePolyPressure(channel, data1, data2, offset);
    case kControlChange:
        // These channel-mode handlers take no value or offset, so both are dropped here.
        // Controllers 122 and 124 to 127 arrive as ordinary control changes.
        switch (data1) {
        case 120: return HandleAllSoundOff(channel);
        case 121: return HandleResetAllControllers(channel);
        case 123: return HandleAllNotesOff(channel);
        default: return HandleControlChange(channel, data1, data2, offset);
        }
    case kProgramChange: return HandleProgramChange(channel, data1);
    case kChannelPressure: return HandleChannelPressure(channel, data1, offset);
    // The low seven bits come first: data 0 and 64 mean 64 * 128 + 0 = 8192, the wheel's centre.
    case kPitchWheel: return HandlePitchWheel(channel, data1, data2, offset);
    // System messages (0xF0) and status values below 0x80 end here and count as handled.
    default: return noErr;
    }
}

OSStatus AUMIDIBase::HandleNoteOn(UInt8, UInt8, UInt8, UInt32) { return noErr; }
OSStatus AUMIDIBase::HandleNoteOff(UInt8, UInt8, UInt8, UInt32) { return noErr; }
OSStatus AUMIDIBase::HandleControlChange(UInt8, UInt8, UInt8, UInt32) { return noErr; }
OSStatus AUMIDIBase::HandlePitchWheel(UInt8, UInt8, UInt8, UInt32) { return noErr; }
OSStatus AUMIDIBase::HandleChannelPressure(UInt8, UInt8, UInt32) { return noErr; }
OSStatus AUMIDIBase::HandleProgramChange(UInt8, UInt8) { return noErr; }
OSStatus AUMIDIBase::HandlePolyPressure(UInt8, UInt8, UInt8, UInt32) { return noErr; }
OSStatus AUMIDIBase::HandleResetAllControllers(UInt8) { return noErr; }
OSStatus AUMIDIBase::HandleAllNotesOff(UInt8) { return noErr; }
OSStatus AUMIDIBase::HandleAllSoundOff(UInt8) { return noErr; }
OSStatus AUMIDIBase::HandleSysEx(const UInt8*, UInt32) { return noErr; }

} // namespace ausdk
