/*
 * Decodes one channel message per call by the upper half of its status byte and makes at most one
 * call on the target. No state is kept between calls, so each message needs its own status byte;
 * the returned length lets a caller step to the next one.
 */
#include "KT_RawMidi.h"

#include "KT_MidiEvent.h"

int KT_addRawMidi(const uint8_t* bytes, uint32_t timestamp, KT_RawMidiTarget& target)
{
    if (!bytes)
        return 0;
    const int status = bytes[0] & 0xF0;
    const int channel = bytes[0] & 0x0F;
    if (status < 0x80 || status == 0xF0)
        return 0;
    // A stray top bit in a data byte would otherwise turn into keys, controllers or bends
    // outside what every receiver expects.
    const int b1 = bytes[1] & 0x7F;
    // Program change and channel pressure carry one data byte, so bytes[2] is not touched for
    // them.
    const bool threeBytes = status != 0xC0 && status != 0xD0;
    const int b2 = threeBytes ? (bytes[2] & 0x7F) : 0;

    switch (status) {
    case 0x80:
        // A note-off is a note with velocity 0, the same event that a 0x90 message with velocity 0
        // produces.
        target.addMidiEventValues(KT_MidiEvent::kNote, channel, timestamp, float(b1), 0.0f);
        break;
    case 0x90:
        target.addMidiEventValues(KT_MidiEvent::kNote, channel, timestamp, float(b1), float(b2));
        break;
    case 0xA0:
        target.addMidiEventValues(KT_MidiEvent::kPressure, channel, timestamp, float(b1), float(b2) / 127.0f);
        break;
    case 0xB0:
        target.midiLearn(channel, b1, b2, timestamp);
        break;
    case 0xC0:
        target.midiProgramChange(b1);
        break;
    case 0xD0:
        // Key -1 sets channel pressure apart from the per-key pressure of 0xA0.
        target.addMidiEventValues(KT_MidiEvent::kPressure, channel, timestamp, -1.0f, float(b1) / 127.0f);
        break;
    case 0xE0:
        // The 14-bit value is centred on 8192: b2 = 64, b1 = 0 gives 0, both 0 gives -1, and both
        // 127 gives 8191 / 8192, just under 1.
        target.addMidiEventValues(KT_MidiEvent::kPitchBend, channel, timestamp, 0.0f,
                                  float((b2 << 7) + b1 - 8192) / 8192.0f);
        break;
    }
    return threeBytes ? 3 : 2;
}
