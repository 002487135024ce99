#pragma once
// The engine's one timed input record: notes, controllers, pitch bend,
// pressure, per-note expressions, sustain and all-notes-off all travel as a
// KT_MidiEvent from the wrappers through the event queue to the modules.

#include "KT_Serializable.h"

#include <cstdint>

class KT_MidiEvent : public KT_Serializable {
public:
    /** Event types held in `type`. */
    enum : int32_t {
        kNote = 0, ///< velocity 0 is a note off
        kNoteOff = 1,
        kController = 3,
        kPitchBend = 4,
        kModWheel = 5,
        kPressure = 6,
        kAllNotesOff = 8,
        kParameterChange = 9, ///< parameter index in `id`; applied at once, never queued
        kSustain = 10,
        kSustainReleasedBefore = 11, ///< sent by the hold module before the notes a pedal release lets go
        kSustainReleasedAfter = 12, ///< sent by the hold module after them
        kSpecialController1 = 18,
        kSpecialController2 = 19,
        kNoteVolume = 20,
        kNotePan = 21,
        kNoteTuning = 22,
        kNoteExpression = 23,
        kNoteBrightness = 24,
        kRemovedDuplicate = 30, ///< a note the duplicate pass took out
    };

    static constexpr int32_t kSerializedMarker = 999;
    static constexpr int kSerializedSize = 40;

    KT_MidiEvent() = default;
    KT_MidiEvent(const KT_MidiEvent&) = default;
    KT_MidiEvent& operator=(const KT_MidiEvent&) = default;
    ~KT_MidiEvent() override = default;

    /** Builds a record from its five values and fills the derived fields (key, channel, controller, value)
        as the type asks. [any] Never fails. */
    static KT_MidiEvent fromValues(int32_t type, int32_t id, uint32_t timestamp, float field1, float field2);

    /** True for the types the event queue carries (0, 1, 3..6, 8, 10, 18..24). [any] */
    static bool isQueuedType(int32_t type);

    /** The serialised length, 40 bytes. [any] */
    int getSerializedSize() const override;
    /** Writes the ten serialised words (marker 999 first; `value` is not written). [any] A failed write shows in
        the stream's state. */
    std::ostream& serialize(std::ostream& out) const override;
    /** Reads a record written by serialize. [any] A stream that does not start with the marker, or ends early,
        leaves the record unchanged. */
    std::istream& deserialize(std::istream& in) override;

    int32_t type = 0;
    int32_t id = 0;
    float field1 = 0.0f;
    float field2 = 0.0f;
    uint32_t timestamp = 0;
    int32_t key = -1;
    int32_t channel = 0;
    int32_t noteId = -1;
    int32_t controller = 0;
    double value = 0.0;
};

static_assert(sizeof(KT_MidiEvent) == 56, "the queue's slots and the wrappers rely on a 56-byte record");
