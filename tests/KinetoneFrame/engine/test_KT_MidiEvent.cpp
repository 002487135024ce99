/*
 * Checks how MIDI events are built, stored and read back, and how raw MIDI bytes turn into them.
 * fromValues takes a type, id, timestamp and two fields and derives key, channel, controller and
 * value from them; a round trip through a stream must arrive at the same derived fields. The raw
 * parser calls a target object instead of returning events, so a recording target rebuilds each
 * event with fromValues and keeps the hook calls as text for comparison.
 */
#include "KT_MidiEvent.h"
#include "KT_RawMidi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

TEST(MidiEvent, DerivedFieldsFollowTheType)
{
    struct Case {
        int32_t type;
        float field1;
        int32_t key;
        int32_t channel;
        int32_t controller;
        double value;
    };
    // A note's key is field1 rounded to the nearest whole number, so 59.6 gives 60, whereas a
    // controller number is cut off, so 7.9 gives 7. A key of -1 means that none was derived. The
    // last two types take neither channel nor value from the arguments, hence their zeros although
    // id 5 and 0.75 are passed in.
    const Case cases[] = {
        { KT_MidiEvent::kNote, 59.6f, 60, 5, 0, 0.75 },
        { KT_MidiEvent::kPressure, -1.0f, -1, 5, 0, 0.75 },
        { KT_MidiEvent::kController, 7.9f, -1, 5, 7, 0.75 },
        { KT_MidiEvent::kPitchBend, 0.0f, -1, 5, 0, 0.75 },
        { KT_MidiEvent::kSustain, 64.0f, -1, 5, 0, 0.75 },
        { KT_MidiEvent::kNoteTuning, 60.0f, -1, 0, 0, 0.0 }, // per-note values come from the host, not from here
        { KT_MidiEvent::kParameterChange, 0.5f, -1, 0, 0, 0.0 },
    };
    for (const Case& c : cases) {
        const KT_MidiEvent e = KT_MidiEvent::fromValues(c.type, 5, 17, c.field1, 0.75f);
        SCOPED_TRACE(c.type);
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.id, 5);
        EXPECT_EQ(e.timestamp, 17u);
        EXPECT_EQ(e.key, c.key);
        EXPECT_EQ(e.channel, c.channel);
        EXPECT_EQ(e.controller, c.controller);
        EXPECT_EQ(e.noteId, -1);
        EXPECT_EQ(e.value, c.value);
    }
}

TEST(MidiEvent, QueuedTypes)
{
    std::string accepted;
    // The range starts below the first type and runs past the last accepted one, 24, so both ends
    // and the gaps at 2, 7, 9 and 11 to 17 are covered.
    for (int type = -1; type <= 31; ++type)
        if (KT_MidiEvent::isQueuedType(type))
            accepted += std::to_string(type) + " ";
    EXPECT_EQ(accepted, "0 1 3 4 5 6 8 10 18 19 20 21 22 23 24 ");
}

TEST(MidiEvent, SerialisesToFortyBytesAndBack)
{
    // 4000000000 is larger than a signed 32-bit integer can hold (2147483647), so the round trip
    // also shows that the timestamp stays unsigned.
    KT_MidiEvent e = KT_MidiEvent::fromValues(KT_MidiEvent::kNote, 3, 4000000000u, 61.0f, 100.0f);
    e.noteId = 77;
    e.value = 0.123; // not part of the stored form
    EXPECT_EQ(e.getSerializedSize(), 40);
    std::ostringstream out;
    e.serialize(out);
    const std::string bytes = out.str();
    ASSERT_EQ(bytes.size(), 40u);
    int32_t words[2];
    std::memcpy(words, bytes.data(), 8);
    // The stored form opens with the marker 999, and the type follows in the second word. The next
    // test changes this marker to make a stream foreign.
    EXPECT_EQ(words[0], 999);
    EXPECT_EQ(words[1], KT_MidiEvent::kNote);

    KT_MidiEvent back;
    std::istringstream in(bytes);
    back.deserialize(in);
    EXPECT_EQ(back.type, e.type);
    EXPECT_EQ(back.id, 3);
    EXPECT_EQ(back.field1, 61.0f);
    EXPECT_EQ(back.field2, 100.0f);
    EXPECT_EQ(back.timestamp, 4000000000u);
    EXPECT_EQ(back.key, 61);
    EXPECT_EQ(back.channel, 3);
    EXPECT_EQ(back.noteId, 77);
    EXPECT_EQ(back.controller, 0);
    EXPECT_EQ(back.value, 0.0);
}

TEST(MidiEvent, ForeignOrShortStreamLeavesTheRecordUnchanged)
{
    KT_MidiEvent e = KT_MidiEvent::fromValues(KT_MidiEvent::kNote, 1, 2, 3.0f, 4.0f);
    std::ostringstream out;
    KT_MidiEvent::fromValues(KT_MidiEvent::kSustain, 9, 9, 64.0f, 127.0f).serialize(out);
    std::string foreign = out.str();
    const int32_t marker = 998;
    std::memcpy(foreign.data(), &marker, 4);
    // Three ways to fail: a wrong marker in front of otherwise complete data, a record cut one
    // 4-byte word short (36 of 40 bytes), and an empty stream. The short one starts with a valid
    // marker and type, so fields must not be taken over before the whole record has been read.
    const std::string inputs[] = { foreign, out.str().substr(0, 36), "" };
    for (const std::string& bytes : inputs) {
        std::istringstream in(bytes);
        // A fresh copy for each input keeps one failed read from hiding the effect of another.
        KT_MidiEvent target = e;
        target.deserialize(in);
        EXPECT_EQ(target.type, KT_MidiEvent::kNote);
        EXPECT_EQ(target.id, 1);
        EXPECT_EQ(target.field2, 4.0f);
        EXPECT_EQ(target.timestamp, 2u);
    }
}

namespace {

// Records what raw MIDI turns into.
class RecordingTarget : public KT_RawMidiTarget {
public:
    // Returning true tells the parser that the event was accepted.
    bool addMidiEventValues(int type, int id, uint32_t timestamp, float field1, float field2) override
    {
        events.push_back(KT_MidiEvent::fromValues(type, id, timestamp, field1, field2));
        return true;
    }
    void midiLearn(int channel, int controller, int value, uint32_t timestamp) override
    {
        calls.push_back("learn " + std::to_string(channel) + " " + std::to_string(controller) + " "
                        + std::to_string(value) + " " + std::to_string(timestamp));
    }
    void midiProgramChange(int program) override { calls.push_back("program " + std::to_string(program)); }

    std::vector<KT_MidiEvent> events;
    std::vector<std::string> calls;
};

} // namespace

TEST(RawMidi, ChannelMessagesBecomeEvents)
{
    struct Case {
        uint8_t bytes[3];
        int length;
        int32_t type;
        int32_t id;
        float field1;
        float field2;
    };
    // The low four bits of the status byte are the channel: 0x9F is a note on channel 15. Velocity
    // stays in its 0 to 127 range, while pressure is divided by 127. Pitch bend joins two 7-bit
    // halves, low half first, and is centred on 8192: 0x00 0x40 is 64 × 128 = 8192 and gives 0,
    // and 0x7F 0x7F is 16383 and gives 8191/8192. Channel pressure has no key, so field1 is -1,
    // and it uses two bytes, leaving the 0x55 unread.
    const Case cases[] = {
        { { 0x90, 0x3C, 0x00 }, 3, KT_MidiEvent::kNote, 0, 60.0f, 0.0f },
        { { 0x80, 0x3C, 0x40 }, 3, KT_MidiEvent::kNote, 0, 60.0f, 0.0f }, // release velocity dropped
        { { 0x9F, 0x3C, 0x64 }, 3, KT_MidiEvent::kNote, 15, 60.0f, 100.0f },
        { { 0xA2, 0x40, 0x7F }, 3, KT_MidiEvent::kPressure, 2, 64.0f, 1.0f },
        { { 0xD3, 0x7F, 0x55 }, 2, KT_MidiEvent::kPressure, 3, -1.0f, 1.0f },
        { { 0xE0, 0x00, 0x40 }, 3, KT_MidiEvent::kPitchBend, 0, 0.0f, 0.0f },
        { { 0xE0, 0x7F, 0x7F }, 3, KT_MidiEvent::kPitchBend, 0, 0.0f, 8191.0f / 8192.0f },
        { { 0xE0, 0x00, 0x00 }, 3, KT_MidiEvent::kPitchBend, 0, 0.0f, -1.0f },
        // data bytes with a stray top bit are read as their seven low bits
        { { 0x90, 0xBC, 0xE4 }, 3, KT_MidiEvent::kNote, 0, 60.0f, 100.0f },
        { { 0xE1, 0xFF, 0xFF }, 3, KT_MidiEvent::kPitchBend, 1, 0.0f, 8191.0f / 8192.0f },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << int(c.bytes[0]) << " " << int(c.bytes[1]) << " "
                                        << int(c.bytes[2]));
        RecordingTarget target;
        EXPECT_EQ(KT_addRawMidi(c.bytes, 33, target), c.length);
        ASSERT_EQ(target.events.size(), 1u);
        const KT_MidiEvent& e = target.events[0];
        EXPECT_EQ(e.type, c.type);
        EXPECT_EQ(e.id, c.id);
        EXPECT_EQ(e.timestamp, 33u);
        EXPECT_EQ(e.field1, c.field1);
        EXPECT_EQ(e.field2, c.field2);
        EXPECT_TRUE(target.calls.empty());
    }
}

TEST(RawMidi, ControlAndProgramChangesGoToTheirHooks)
{
    RecordingTarget target;
    // 0xFF and 0x85 have their top bit set and are masked to 127 and 5. The program hook is given
    // no channel, so the 2 in 0xC2 does not show up in the expected text.
    const uint8_t control[] = { 0xB4, 0x40, 0xFF };
    const uint8_t program[] = { 0xC2, 0x85 };
    EXPECT_EQ(KT_addRawMidi(control, 12, target), 3);
    EXPECT_EQ(KT_addRawMidi(program, 12, target), 2);
    EXPECT_TRUE(target.events.empty());
    EXPECT_EQ(target.calls, (std::vector<std::string> { "learn 4 64 127 12", "program 5" }));
}

TEST(RawMidi, SystemMessagesAndDataBytesAreIgnored)
{
    const uint8_t inputs[][3] = { { 0xF8, 0, 0 }, { 0xF0, 0x7E, 0x7F }, { 0x3C, 0x40, 0 }, { 0x00, 0, 0 } };
    for (const auto& bytes : inputs) {
        RecordingTarget target;
        // The return value is the number of bytes used, so 0 means that nothing was consumed. A
        // caller stepping through a buffer by this number would not advance.
        EXPECT_EQ(KT_addRawMidi(bytes, 0, target), 0);
        EXPECT_TRUE(target.events.empty());
        EXPECT_TRUE(target.calls.empty());
    }
    RecordingTarget target;
    EXPECT_EQ(KT_addRawMidi(nullptr, 0, target), 0);
}
