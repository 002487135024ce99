#pragma once
// The sustain pedal for everything behind it in the MIDI event chain: while
// the pedal (controller 64) is down on a channel, note-offs of that channel
// are held back and counted per key; the pedal's release, or all notes off,
// sends them on. It renders nothing and has no parameters.

#include "KT_AudioObject.h"

#include <cstdint>

class KT_MIDI_Hold : public KT_AudioObject {
public:
    enum Mode : uint8_t {
        /** Note-offs wait for the pedal's release; the pedal events themselves go no further. */
        kModeSimple = 0,
        /** As simple, but keys the player holds down again keep their note-offs past the release, and the
            release is passed on as event 11 before and event 12 after the note-offs it lets go. The
            product's mode. */
        kModeKeyTracking = 1,
    };

    static constexpr int kChannels = 16;
    static constexpr int kKeys = 128;
    static constexpr float kPedalDownValue = 64.0f;

    /** A hold module in the given mode; nothing held, pedals up. [main] */
    KT_MIDI_Hold(KT_AudioMan* owner, const char* name, Mode mode);

    /** Holds, releases or passes on one event given as its fields. [audio] Events of channels outside 0..15
        and notes whose key lies outside 0..127 are passed on untouched. */
    void dispatchMidiFields(int type, int id, int sampleOffset, float value1, float value2) override;

    int getParamStructSize() override { return 1; }
    int getParamValuesSize() override { return 1; }
    /** A process function that does nothing: the module only works on events. [main] */
    KT_ProcessFunction getProcessFunction(KT_ProcessInfo* info) override;

    /** How many note-offs are held for the key; 0 outside the tables. [any] */
    int heldNoteOffs(int channel, int key) const;

    /** When set, every event is passed on unchanged. */
    uint8_t passThrough = 0;

private:
    void dispatchSimple(int type, int channel, int sampleOffset, float value1, float value2);
    void dispatchKeyTracking(int type, int channel, int sampleOffset, float value1, float value2);
    /** Sends the held note-offs of the channel's keys (of every key, or only of keys not down) and clears
        their counts. */
    void releaseHeld(int channel, int sampleOffset, bool skipKeysDown);
    void sendNoteOffs(int channel, int sampleOffset, float key, int count);

    Mode mode;
    bool pedalDown[kChannels] = {};
    int32_t heldOffs[kChannels][kKeys] = {};
    int32_t keyDown[kChannels][kKeys] = {};
};
