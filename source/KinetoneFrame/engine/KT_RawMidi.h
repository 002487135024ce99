#pragma once
// Turns raw MIDI channel messages into the engine's calls: notes, pressure and
// pitch bend become events; control and program changes go to the engine's
// MIDI-learn and MIDI-program handling.

#include <cstdint>

/** What raw MIDI is decoded into; the audio manager implements it. */
class KT_RawMidiTarget {
public:
    virtual ~KT_RawMidiTarget() = default;

    /** Builds an event from its values and queues it. [any] False when it was refused or dropped. */
    virtual bool addMidiEventValues(int type, int id, uint32_t timestamp, float field1, float field2) = 0;
    /** A control change (channel 0..15, controller and value 0..127). [any] */
    virtual void midiLearn(int channel, int controller, int value, uint32_t timestamp) = 0;
    /** A program change (0..127) of the current bank. [any] */
    virtual void midiProgramChange(int program) = 0;
};

/** Decodes the channel message at bytes (status first) and hands it to target. [any] Returns the number of
    bytes the message takes (3 or 2), or 0 for a data byte where the status belongs and for system messages,
    which are ignored. Data bytes are taken as 7-bit values whatever their top bit. */
int KT_addRawMidi(const uint8_t* bytes, uint32_t timestamp, KT_RawMidiTarget& target);
