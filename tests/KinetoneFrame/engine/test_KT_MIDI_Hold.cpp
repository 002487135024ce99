/*
 * Drives the MIDI hold through its chain input and checks what reaches the element behind it.
 * While the sustain pedal of a channel is down, note-offs are held and counted per key; they come
 * out when the pedal goes up or all notes are switched off. Simple mode then sends every held
 * note-off, whereas key tracking keeps those of keys pressed again and puts marks around the rest.
 * Events with a channel or key outside the tables, and everything while passThrough is set, go on
 * unchanged.
 */
#include "KT_MIDI_Hold.h"
#include "KT_MidiEvent.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

// The module behind the hold in the chain: records what comes through.
class Behind : public KT_MidiEventChain {
public:
    void receiveMidiFields(int type, int id, int offset, float value1, float value2) override
    {
        // Each event becomes type:id:value1/value2@offset and a blank. Both values are cut to
        // whole numbers, so a pitch bend of 0.5 shows as 0.
        seen += std::to_string(type) + ":" + std::to_string(id) + ":" + std::to_string(int(value1)) + "/"
            + std::to_string(int(value2)) + "@" + std::to_string(offset) + " ";
    }
    std::string seen;
};

class HoldChain {
public:
    explicit HoldChain(KT_MIDI_Hold::Mode mode)
        : hold(nullptr, "Hold: MIDI Hold", mode)
    {
        // The hold points at a member of this same object, so a copied HoldChain would still send
        // to the original's recorder.
        hold.KT_MidiEventChain::next = &behind;
    }
    // A velocity of 0 makes the event a note-off.
    HoldChain& note(int key, int velocity, int offset = 0, int channel = 0)
    {
        hold.dispatchMidiFields(KT_MidiEvent::kNote, channel, offset, float(key), float(velocity));
        return *this;
    }
    HoldChain& pedal(int value, int offset = 0, int channel = 0)
    {
        // value1 carries the controller number, 64 for sustain, and value2 the pedal position.
        hold.dispatchMidiFields(KT_MidiEvent::kSustain, channel, offset, 64.0f, float(value));
        return *this;
    }
    HoldChain& allNotesOff(int offset = 0, int channel = 0)
    {
        hold.dispatchMidiFields(KT_MidiEvent::kAllNotesOff, channel, offset, 123.0f, 0.0f);
        return *this;
    }
    // Empties the record as well, so each expectation covers only the events since the previous
    // call.
    std::string take()
    {
        std::string s = behind.seen;
        behind.seen.clear();
        return s;
    }

    KT_MIDI_Hold hold;
    Behind behind;
};

} // namespace

TEST(MidiHold, IsAMidiModuleThatRendersNothing)
{
    KT_MIDI_Hold hold(nullptr, "Hold: MIDI Hold", KT_MIDI_Hold::kModeKeyTracking);
    EXPECT_EQ(hold.flags & 0x20010, 0x20010);
    EXPECT_EQ(hold.numParameters, 0);
    EXPECT_EQ(hold.numChannels, 0);
    EXPECT_EQ(hold.getParamStructSize(), 1);
    EXPECT_EQ(hold.getParamValuesSize(), 1);
    EXPECT_STREQ(hold.getShortName(), "Hold");
    ASSERT_NE(hold.getProcessFunction(nullptr), nullptr);
}

TEST(MidiHold, KeyTrackingPedalReleaseSendsTheHeldNoteOffsBetweenItsMarks)
{
    HoldChain c(KT_MIDI_Hold::kModeKeyTracking);
    // Both note-offs for key 60 are held, though only one note-on came before: they are counted,
    // not merged into one.
    c.pedal(127, 0).note(60, 100, 1).note(60, 0, 2).note(60, 0, 3);
    EXPECT_EQ(c.take(), "0:0:60/100@1 ");
    EXPECT_EQ(c.hold.heldNoteOffs(0, 60), 2);
    c.pedal(0, 9);
    // Types 11 and 12 are the marks around the released note-offs. All carry the offset of the
    // pedal event, 9, and not the offsets at which the note-offs came in.
    EXPECT_EQ(c.take(), "11:0:0/0@9 0:0:60/0@9 0:0:60/0@9 12:0:0/0@9 ");
    EXPECT_EQ(c.hold.heldNoteOffs(0, 60), 0);
}

TEST(MidiHold, SimplePedalReleaseSendsTheHeldNoteOffsAndSwallowsThePedal)
{
    HoldChain c(KT_MIDI_Hold::kModeSimple);
    c.pedal(64).note(60, 100).note(60, 0).note(60, 0);
    EXPECT_EQ(c.take(), "0:0:60/100@0 ");
    // 64 is the lowest value that counts as down, so 63 releases. No marks are sent in this mode.
    c.pedal(63, 5);
    EXPECT_EQ(c.take(), "0:0:60/0@5 0:0:60/0@5 ");
}

TEST(MidiHold, KeyTrackingKeepsTheNoteOffsOfAKeyHeldAgain)
{
    HoldChain c(KT_MIDI_Hold::kModeKeyTracking);
    // Key 60 is released and pressed again under the pedal, key 62 only released. When the pedal
    // goes up, 62 gets its note-off, while 60 must sound on because the key is still down.
    c.pedal(100).note(60, 100).note(60, 0).note(60, 90).note(62, 80).note(62, 0);
    EXPECT_EQ(c.take(), "0:0:60/100@0 0:0:60/90@0 0:0:62/80@0 ");
    c.pedal(0, 4);
    EXPECT_EQ(c.take(), "11:0:0/0@4 0:0:62/0@4 12:0:0/0@4 ");
    // The player lets go of 60: its held note-off and this one.
    c.note(60, 0, 7);
    // Two note-offs now answer the two note-ons that went out for key 60.
    EXPECT_EQ(c.take(), "0:0:60/0@7 0:0:60/0@7 ");
    // Nothing held: a note-off with the pedal up comes out once.
    c.note(61, 0, 8);
    EXPECT_EQ(c.take(), "0:0:61/0@8 ");
}

TEST(MidiHold, PedalThresholdAndChannelsAreSeparate)
{
    struct Case {
        KT_MIDI_Hold::Mode mode;
        int pedal;
        const char* out;
    };
    // With the pedal value at 63, key tracking sends its pair of marks even though nothing was
    // held.
    const Case cases[] = {
        { KT_MIDI_Hold::kModeSimple, 63, "0:1:60/0@0 " }, // 63 is up: the note-off passes at once
        { KT_MIDI_Hold::kModeSimple, 64, "" },
        { KT_MIDI_Hold::kModeKeyTracking, 63, "11:1:0/0@0 12:1:0/0@0 0:1:60/0@0 " },
        { KT_MIDI_Hold::kModeKeyTracking, 64, "" },
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << int(k.mode) << " " << k.pedal);
        HoldChain c(k.mode);
        c.pedal(k.pedal, 0, 1).note(60, 0, 0, 1);
        EXPECT_EQ(c.take(), k.out);
        // The pedal of channel 1 holds nothing on channel 2.
        c.note(60, 0, 0, 2);
        EXPECT_EQ(c.take(), "0:2:60/0@0 ");
    }
}

TEST(MidiHold, AllNotesOffSendsEveryHeldNoteOffFirst)
{
    for (KT_MIDI_Hold::Mode mode : { KT_MIDI_Hold::kModeSimple, KT_MIDI_Hold::kModeKeyTracking }) {
        SCOPED_TRACE(int(mode));
        HoldChain c(mode);
        c.pedal(127).note(64, 0).note(40, 0).note(64, 0);
        c.take();
        c.allNotesOff(3);
        // Held note-offs come out in key order, 40 before 64, although 64 was released first. The
        // all-notes-off event follows them.
        EXPECT_EQ(c.take(), "0:0:40/0@3 0:0:64/0@3 0:0:64/0@3 8:0:123/0@3 ");
        EXPECT_EQ(c.hold.heldNoteOffs(0, 64), 0);
        // The pedal is still down: the next note-off is held again.
        c.note(50, 0);
        EXPECT_EQ(c.take(), "");
    }
}

TEST(MidiHold, EventsOutsideTheTablesPassUntouched)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        int type;
        int channel;
        float value1;
    };
    // 127.6 must pass as it is and not be cut to key 127, and NaN must not reach a table index.
    const Case cases[] = {
        { KT_MidiEvent::kNote, 16, 60.0f },
        { KT_MidiEvent::kNote, -1, 60.0f },
        { KT_MidiEvent::kNote, 0, -1.0f }, // the wildcard key
        { KT_MidiEvent::kNote, 0, 128.0f },
        { KT_MidiEvent::kNote, 0, 127.6f },
        { KT_MidiEvent::kNote, 0, nan },
        { KT_MidiEvent::kSustain, 16, 64.0f },
        { KT_MidiEvent::kAllNotesOff, 99, 123.0f },
    };
    for (KT_MIDI_Hold::Mode mode : { KT_MIDI_Hold::kModeSimple, KT_MIDI_Hold::kModeKeyTracking }) {
        for (const Case& k : cases) {
            SCOPED_TRACE(testing::Message() << int(mode) << " " << k.type << " " << k.channel << " " << k.value1);
            HoldChain c(mode);
            // With the pedal of channel 0 down, a key wrongly taken as valid would be held, and
            // the call count below would stay at 0.
            c.pedal(127, 0, 0);
            int calls = 0;
            // Keeps value1 as a float, because the int conversion in Behind would lose the
            // fraction of 127.6 and is undefined for NaN.
            struct Counter : KT_MidiEventChain {
                int* calls;
                float value1 = 0;
                void receiveMidiFields(int, int, int, float v1, float) override
                {
                    ++*calls;
                    value1 = v1;
                }
            } counter;
            counter.calls = &calls;
            c.hold.KT_MidiEventChain::next = &counter;
            c.hold.dispatchMidiFields(k.type, k.channel, 0, k.value1, 0.0f);
            EXPECT_EQ(calls, 1);
            // NaN is not equal to itself, so that case needs its own test.
            EXPECT_TRUE(counter.value1 == k.value1 || (std::isnan(k.value1) && std::isnan(counter.value1)));
        }
    }
}

TEST(MidiHold, PassThroughAndOtherTypesGoOnUnchanged)
{
    HoldChain c(KT_MIDI_Hold::kModeKeyTracking);
    c.hold.dispatchMidiFields(KT_MidiEvent::kPitchBend, 3, 2, 0.0f, 0.5f);
    c.hold.dispatchMidiFields(KT_MidiEvent::kRemovedDuplicate, 0, 1, 60.0f, 100.0f);
    EXPECT_EQ(c.take(), "4:3:0/0@2 30:0:60/100@1 ");
    // From here the pedal itself comes through as type 10, and the note-off after it is not held.
    c.hold.passThrough = 1;
    c.pedal(127).note(60, 0);
    EXPECT_EQ(c.take(), "10:0:64/127@0 0:0:60/0@0 ");
}
