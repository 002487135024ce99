// Records as a host lays them out in memory: bytes written at the offsets of
// the binary interface read back through our declarations.
#include "IAudioProcessor.h"
#include "IEvents.h"
#include "ModuleEntry.h"
#include "ProcessContext.h"
#include "SpeakerArrangement.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Callers name T because it sets the number of bytes written: put<uint16> stores two, where a bare
// int literal would store four and run into the next field. Copying bytes also avoids any
// alignment demand on the offset.
template <class T>
void put(unsigned char* record, size_t offset, T value)
{
    std::memcpy(record + offset, &value, sizeof(T));
}

} // namespace

TEST(VST3Records, EventsWrittenByAHostReadBackByType)
{
    // The copies below take sizeof(Event) bytes, so the array may not be shorter than the record.
    // The common header ends at 20 and the payload of each event type starts at 24.
    alignas(8) unsigned char raw[48] = {};
    put<int32>(raw, 0, 0);
    put<int32>(raw, 4, 17);
    put<double>(raw, 8, 2.5);
    put<uint16>(raw, 16, Event::kIsLive);
    put<uint16>(raw, 18, Event::kNoteOnEvent);
    put<int16>(raw, 24, 3);
    put<int16>(raw, 26, 60);
    put<float>(raw, 28, 50.f);
    put<float>(raw, 32, 0.75f);
    put<int32>(raw, 36, 480);
    put<int32>(raw, 40, -1);
    Event e;
    std::memcpy(&e, raw, sizeof(e));
    EXPECT_EQ(e.sampleOffset, 17);
    EXPECT_EQ(e.ppqPosition, 2.5);
    EXPECT_EQ(e.flags, Event::kIsLive);
    EXPECT_EQ(e.noteOn.channel, 3);
    EXPECT_EQ(e.noteOn.pitch, 60);
    EXPECT_EQ(e.noteOn.tuning, 50.f);
    EXPECT_EQ(e.noteOn.velocity, 0.75f);
    EXPECT_EQ(e.noteOn.length, 480);
    EXPECT_EQ(e.noteOn.noteId, -1);

    // Note-off puts velocity before tuning.
    put<uint16>(raw, 18, Event::kNoteOffEvent);
    // Channel and pitch keep their places at 24 and 26. From 28 on the same bytes change meaning:
    // tuning, velocity, length, note id for note-on, but velocity, note id, tuning for note-off.
    put<float>(raw, 28, 0.25f);
    put<int32>(raw, 32, 9);
    put<float>(raw, 36, -12.f);
    std::memcpy(&e, raw, sizeof(e));
    EXPECT_EQ(e.noteOff.velocity, 0.25f);
    EXPECT_EQ(e.noteOff.noteId, 9);
    EXPECT_EQ(e.noteOff.tuning, -12.f);

    put<uint16>(raw, 18, Event::kPolyPressureEvent);
    put<float>(raw, 28, 0.5f);
    put<int32>(raw, 32, 4);
    std::memcpy(&e, raw, sizeof(e));
    EXPECT_EQ(e.polyPressure.pressure, 0.5f);
    EXPECT_EQ(e.polyPressure.noteId, 4);
}

TEST(VST3Records, ProcessContextFieldsSitWhereHostsWriteThem)
{
    alignas(8) unsigned char raw[112] = {};
    // The three flags are bits 1, 10 and 13, which add up to the 2 | 1024 | 8192 checked below.
    put<uint32>(raw, 0, ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid);
    put<double>(raw, 40, 16.0);
    put<double>(raw, 48, 12.0);
    put<double>(raw, 72, 97.5);
    put<int32>(raw, 80, 6);
    put<int32>(raw, 84, 8);
    // The frame rate is a pair of 32-bit words from 96 to 103, so the next field starts at 104.
    put<uint32>(raw, 96, 25);
    put<int32>(raw, 104, 11);
    ProcessContext context;
    std::memcpy(&context, raw, sizeof(context));
    EXPECT_EQ(context.state, 2u | 1024u | 8192u);
    EXPECT_EQ(context.projectTimeMusic, 16.0);
    EXPECT_EQ(context.barPositionMusic, 12.0);
    EXPECT_EQ(context.tempo, 97.5);
    EXPECT_EQ(context.timeSigNumerator, 6);
    EXPECT_EQ(context.timeSigDenominator, 8);
    EXPECT_EQ(context.frameRate.framesPerSecond, 25u);
    EXPECT_EQ(context.samplesToNextClock, 11);
}

TEST(VST3Records, SpeakerArrangementValuesAndChannelCounts)
{
    // value is the literal bit mask that hosts pass, written out so that a changed constant cannot
    // agree with itself.
    struct Case {
        SpeakerArrangement arr;
        uint64 value;
        int32 channels;
    };
    // Each speaker is one bit, so the channel count is the number of set bits: 0x63F has 2 + 2 + 4
    // = 8, and mono is the single bit 0x80000.
    const Case cases[] = {
        {SpeakerArr::kEmpty, 0x0, 0}, {SpeakerArr::kMono, 0x80000, 1}, {SpeakerArr::kStereo, 0x3, 2},
        {SpeakerArr::k30Music, 0x103, 3}, {SpeakerArr::k30Cine, 0x7, 3}, {SpeakerArr::k40Music, 0x33, 4},
        {SpeakerArr::k50, 0x37, 5}, {SpeakerArr::k51, 0x3F, 6}, {SpeakerArr::k60Music, 0x633, 6},
        {SpeakerArr::k70Music, 0x637, 7}, {SpeakerArr::k70Cine, 0xF7, 7}, {SpeakerArr::k71Music, 0x63F, 8},
        {SpeakerArr::k71Cine, 0xFF, 8}, {SpeakerArr::k81Music, 0x73F, 9},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.arr, c.value);
        EXPECT_EQ(SpeakerArr::getChannelCount(c.arr), c.channels) << std::hex << c.value;
    }
    // A host asking for a mono bus as (1 << 1) - 1 still means one channel.
    EXPECT_EQ(SpeakerArr::getChannelCount(0x1), 1);
}

namespace {
// The hooks receive nothing that belongs to the test, so they report through these variables, and
// sAccept lets the test choose what the entry hook answers.
int sEntered = 0;
int sLeft = 0;
void* sSeenHandle = nullptr;
bool sAccept = true;
bool onEntry(void* handle)
{
    ++sEntered;
    sSeenHandle = handle;
    return sAccept;
}
bool onExit()
{
    ++sLeft;
    return true;
}
} // namespace

TEST(VST3ModuleEntry, NestedEntriesRunTheHooksOnceAndARefusedEntryLeavesNothing)
{
    sEntered = sLeft = 0; // the hooks' counts are the process's
    int handle = 0;
    // A leave with no matching enter fails and does not run the hook; sLeft is still 0 further
    // down.
    EXPECT_FALSE(moduleLeave(onExit));
    ASSERT_TRUE(moduleEnter(&handle, onEntry));
    ASSERT_TRUE(moduleEnter(&handle, onEntry));
    EXPECT_EQ(sEntered, 1);
    EXPECT_EQ(sSeenHandle, &handle);
    EXPECT_EQ(moduleHandle(), &handle);
    // The first leave only undoes the nested enter. The second one matches the first enter, runs
    // the exit hook and clears the handle.
    EXPECT_TRUE(moduleLeave(onExit));
    EXPECT_EQ(sLeft, 0);
    EXPECT_TRUE(moduleLeave(onExit));
    EXPECT_EQ(sLeft, 1);
    EXPECT_EQ(moduleHandle(), nullptr);

    sAccept = false;
    // A refused entry is not counted, so the leave after it fails just as it does on a module
    // never entered.
    EXPECT_FALSE(moduleEnter(&handle, onEntry));
    EXPECT_EQ(moduleHandle(), nullptr);
    EXPECT_FALSE(moduleLeave(onExit));
    EXPECT_EQ(sLeft, 1);
    // The variable outlives the test, so a repeated run in the same process needs it back at true.
    sAccept = true;
}
