/*
 * Filters MIDI events so that note-offs wait while a channel's pedal is down. An event is first
 * checked against the table limits; what the module tracks goes to the handler of the current
 * mode, and the rest is forwarded unchanged. Both handlers share the pedal state and the per-key
 * counts of held note-offs, which one release routine sends on and clears.
 */
#include "KT_MIDI_Hold.h"

#include "KT_MidiEvent.h"

#include <cmath>

namespace {

void processNothing(int*, int*, KT_ModuleSlot*, KT_ProcessInfo*) { }

// The key of a note event, or -1 when it has none the tables can hold (the wildcard -1, NaN,
// anything outside 0..127).
int keyOf(float value1)
{
    // The range test is negated because comparisons with NaN are false, so NaN ends up here too.
    if (!(value1 >= -0.5f && value1 < 127.5f))
        return -1;
    // Rounds to the nearest key: 59.5 gives 60, 127.4 gives 127.
    return static_cast<int>(std::floor(value1 + 0.5f));
}

} // namespace

KT_MIDI_Hold::KT_MIDI_Hold(KT_AudioMan* owner, const char* name, Mode mode_)
    : KT_AudioObject(owner, name)
    , mode(mode_)
{
    configure(kKindMidiEvents | kKindPerChannelGroup, 0, 0, 0, 0);
}

KT_ProcessFunction KT_MIDI_Hold::getProcessFunction(KT_ProcessInfo*)
{
    return processNothing;
}

int KT_MIDI_Hold::heldNoteOffs(int channel, int key) const
{
    if (channel < 0 || channel >= kChannels || key < 0 || key >= kKeys)
        return 0;
    return heldOffs[channel][key];
}

void KT_MIDI_Hold::dispatchMidiFields(int type, int id, int sampleOffset, float value1, float value2)
{
    const bool tracked = type == KT_MidiEvent::kNote || type == KT_MidiEvent::kSustain
        || type == KT_MidiEvent::kAllNotesOff;
    // The handlers index their tables unchecked, so this test has to come before them. The key is
    // checked for notes only, since the other tracked types do not use value1 as one.
    const bool outsideTables
        = id < 0 || id >= kChannels || (type == KT_MidiEvent::kNote && keyOf(value1) < 0);
    if (passThrough || !tracked || outsideTables) {
        forwardMidiFields(type, id, sampleOffset, value1, value2);
        return;
    }
    if (mode == kModeKeyTracking)
        dispatchKeyTracking(type, id, sampleOffset, value1, value2);
    else
        dispatchSimple(type, id, sampleOffset, value1, value2);
}

void KT_MIDI_Hold::dispatchSimple(int type, int c, int offset, float value1, float value2)
{
    switch (type) {
    case KT_MidiEvent::kSustain:
        pedalDown[c] = value2 >= kPedalDownValue;
        if (!pedalDown[c])
            releaseHeld(c, offset, false);
        return;
    case KT_MidiEvent::kAllNotesOff:
        // The held note-offs go out ahead of the all-notes-off event itself; the pedal state stays
        // as it was.
        releaseHeld(c, offset, false);
        break;
    case KT_MidiEvent::kNote:
        if (value2 == 0.0f && pedalDown[c]) {
            ++heldOffs[c][keyOf(value1)];
            return;
        }
        break;
    }
    forwardMidiFields(type, c, offset, value1, value2);
}

void KT_MIDI_Hold::dispatchKeyTracking(int type, int c, int offset, float value1, float value2)
{
    switch (type) {
    case KT_MidiEvent::kNote: {
        const int key = keyOf(value1);
        keyDown[c][key] = value2 != 0.0f;
        if (value2 != 0.0f)
            break;
        if (pedalDown[c]) {
            ++heldOffs[c][key];
        } else {
            // Sends this note-off plus those a pedal release left behind because the key was down.
            // Press, release and press a key again under the pedal, then lift the pedal: one stays
            // held, and the final key release sends 1 + 1 = 2.
            sendNoteOffs(c, offset, value1, heldOffs[c][key] + 1);
            heldOffs[c][key] = 0;
        }
        return;
    }
    case KT_MidiEvent::kSustain:
        if (value2 >= kPedalDownValue) {
            pedalDown[c] = true;
            return;
        }
        pedalDown[c] = false;
        forwardMidiFields(KT_MidiEvent::kSustainReleasedBefore, c, offset, 0.0f, 0.0f);
        releaseHeld(c, offset, true);
        forwardMidiFields(KT_MidiEvent::kSustainReleasedAfter, c, offset, 0.0f, 0.0f);
        return;
    case KT_MidiEvent::kAllNotesOff:
        releaseHeld(c, offset, false);
        break;
    }
    forwardMidiFields(type, c, offset, value1, value2);
}

void KT_MIDI_Hold::releaseHeld(int c, int offset, bool skipKeysDown)
{
    for (int k = 0; k < kKeys; ++k) {
        if (skipKeysDown && keyDown[c][k])
            continue;
        sendNoteOffs(c, offset, float(k), heldOffs[c][k]);
        heldOffs[c][k] = 0;
    }
}

void KT_MIDI_Hold::sendNoteOffs(int c, int offset, float key, int count)
{
    for (int i = 0; i < count; ++i)
        forwardMidiFields(KT_MidiEvent::kNote, c, offset, key, 0.0f);
}
