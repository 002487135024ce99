// The Audio Unit stand-in as a host sees it: components and instances, the channel check, formats,
// render with pulled input, in-place and bypass, MIDI dispatch, host musical context, the class-info
// dictionary, and listeners delivered through the run loop.
#include "AUCocoaUIView.h"
#include "AUListener.h"
#include "AUMIDIEffectBase.h"
#include "AudioComponent.h"
#include "CFNumber.h"
#include "MusicDeviceBase.h"
#include "PlatformRunLoop.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

namespace {

// Shares its third code with the second component in the registry test, which lets one search by
// that code alone match both.
constexpr AudioComponentDescription kEffectDesc { kAudioUnitType_MusicEffect, fourCharCode("tEst"),
                                                  fourCharCode("Kttt"), 0, 0 };

// Effect under test: it doubles its input and writes each overridden MIDI handler call down as
// text, so tests can compare plain numbers and strings. The fixture reaches these records through
// mEffect.
class TestEffect : public ausdk::AUMIDIEffectBase {
public:
    explicit TestEffect(AudioComponentInstance ci)
        : AUMIDIEffectBase(ci, true)
    {
        // Tests set stream formats, callbacks and element names straight after creation, some
        // without ever initializing the unit, so the elements have to exist once the constructor
        // ends.
        CreateElements();
    }
    // Returns the number of pairs and hands out the table only if a pointer was passed. Each pair
    // is inputs, then outputs: mono to mono, mono to stereo, stereo to stereo. Two in and one out
    // is not listed, and the initialization test relies on that.
    UInt32 SupportedNumChannels(const AUChannelInfo** out) override
    {
        // Static because the caller keeps reading the table through the pointer after this method
        // has returned.
        static const AUChannelInfo pairs[] = { { 1, 1 }, { 1, 2 }, { 2, 2 } };
        if (out)
            *out = pairs;
        return 3;
    }
    // Allows format changes on each scope and at any moment, including after initialization, which
    // the render test makes use of.
    bool StreamFormatWritable(AudioUnitScope, AudioUnitElement) override { return true; }
    // Applies a fixed gain of 2, so 0.25 becomes 0.5. The gain makes processed audio easy to tell
    // from bypassed audio.
    OSStatus ProcessBufferLists(AudioUnitRenderActionFlags&, const AudioBufferList& in, AudioBufferList& out,
                                UInt32 frames) override
    {
        ++mProcessed;
        // Equal data pointers mean the base passed the same memory as input and output. Only the
        // first buffer is compared.
        mSameBuffers = in.mBuffers[0].mData == out.mBuffers[0].mData;
        for (UInt32 b = 0; b < out.mNumberBuffers; ++b) {
            // An output without a matching input reads input buffer 0, so with one input and two
            // outputs, output 1 also takes its samples from input 0.
            const auto* src = static_cast<const float*>(in.mBuffers[b < in.mNumberBuffers ? b : 0].mData);
            auto* dst = static_cast<float*>(out.mBuffers[b].mData);
            for (UInt32 i = 0; i < frames; ++i)
                dst[i] = 2.0f * src[i];
        }
        return noErr;
    }
    // The only handler that records the sample offset, so the note-on entry is the one that shows
    // whether the offset gets through.
    OSStatus HandleNoteOn(UInt8 ch, UInt8 note, UInt8 vel, UInt32 off) override
    {
        return log("on " + std::to_string(ch) + " " + std::to_string(note) + " " + std::to_string(vel) + " @"
                   + std::to_string(off));
    }
    OSStatus HandleNoteOff(UInt8 ch, UInt8 note, UInt8, UInt32) override
    {
        return log("off " + std::to_string(ch) + " " + std::to_string(note));
    }
    OSStatus HandleControlChange(UInt8 ch, UInt8 cc, UInt8 v, UInt32) override
    {
        return log("cc " + std::to_string(ch) + " " + std::to_string(cc) + " " + std::to_string(v));
    }
    OSStatus HandlePitchWheel(UInt8, UInt8 lsb, UInt8 msb, UInt32) override
    {
        // Joins two 7-bit halves into one 14-bit value: msb 64 and lsb 0 give 64 * 128 + 0 = 8192,
        // the centre position of the wheel.
        return log("bend " + std::to_string(msb * 128 + lsb));
    }
    OSStatus HandleChannelPressure(UInt8, UInt8 v, UInt32) override { return log("pressure " + std::to_string(v)); }
    OSStatus HandlePolyPressure(UInt8, UInt8 k, UInt8 v, UInt32) override
    {
        return log("poly " + std::to_string(k) + " " + std::to_string(v));
    }
    OSStatus HandleProgramChange(UInt8, UInt8 p) override { return log("program " + std::to_string(p)); }
    OSStatus HandleAllNotesOff(UInt8 ch) override { return log("all notes off " + std::to_string(ch)); }
    OSStatus HandleAllSoundOff(UInt8 ch) override { return log("all sound off " + std::to_string(ch)); }

    // Returns noErr so that a handler can record and report success in one statement.
    OSStatus log(const std::string& text)
    {
        mEvents.push_back(text);
        return noErr;
    }
    // Kept in call order. The MIDI test compares the whole list, so a missing, extra or reordered
    // dispatch fails it.
    std::vector<std::string> mEvents;
    // Counts calls, not frames. Repeated and bypassed renders must leave it unchanged.
    int mProcessed = 0;
    bool mSameBuffers = false;
};

// Plays the host's side of the input: a callback that supplies samples and counts how often it is
// asked. The unit is given the address of this object, so it must stay alive for as long as
// renders can pull from it.
struct Source {
    float value = 0.25f;
    int pulls = 0;
    // Static to match the C callback type; the object comes back through the first argument. It
    // writes into the buffers it is given, so each mData must already have room for the requested
    // frames.
    static OSStatus render(void* self, AudioUnitRenderActionFlags*, const AudioTimeStamp*, UInt32, UInt32 frames,
                           AudioBufferList* io)
    {
        auto* s = static_cast<Source*>(self);
        ++s->pulls;
        // Adds the buffer index to the value, giving 0.25 in channel 0 and 1.25 in channel 1, so
        // swapped or duplicated channels show up in the result.
        for (UInt32 b = 0; b < io->mNumberBuffers; ++b)
            for (UInt32 i = 0; i < frames; ++i)
                static_cast<float*>(io->mBuffers[b].mData)[i] = s->value + float(b);
        return noErr;
    }
};

// Gives each test a fresh, uninitialized unit. Tests call AudioUnitInitialize themselves because
// several of them check what happens before it.
class AUStandIn : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Takes the factory directly, so these tests do not depend on the registrations made in
        // the registry test.
        ASSERT_EQ(AudioComponentInstanceNewWithFactory(&ausdk::AUBaseFactory<TestEffect>::Factory, &kEffectDesc, &mUnit),
                  noErr);
        // The cast holds because the factory above builds a TestEffect. The pointer does not own
        // the object and must not be used once the unit is disposed of.
        mEffect = static_cast<TestEffect*>(mUnit->mAU);
    }
    void TearDown() override { AudioComponentInstanceDispose(mUnit); }

    // Sets element 0 only, at 48000 Hz. It returns the status instead of asserting, so callers can
    // state which result they expect.
    OSStatus setChannels(AudioUnitScope scope, UInt32 channels)
    {
        const AudioStreamBasicDescription f = makeCanonicalFormat(48000, channels);
        return AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, scope, 0, &f, sizeof f);
    }
    // Returns void because ASSERT_EQ can only be used in such a function. A failure here leaves
    // this helper but does not by itself end the calling test.
    void connect(Source& source)
    {
        const AURenderCallbackStruct cb { &Source::render, &source };
        ASSERT_EQ(AudioUnitSetProperty(mUnit, kAudioUnitProperty_SetRenderCallback, kAudioUnitScope_Input, 0, &cb,
                                       sizeof cb),
                  noErr);
    }

    AudioUnit mUnit = nullptr;
    TestEffect* mEffect = nullptr;
};

// AudioBufferList is declared with room for one buffer, and longer lists continue past its end.
// This struct repeats that layout with space for two, so the count must stay first and the buffers
// must follow it directly.
struct TwoBuffers {
    UInt32 count = 2;
    AudioBuffer buffers[2];
    AudioBufferList* list() { return reinterpret_cast<AudioBufferList*>(this); }
};

} // namespace

TEST(AudioComponent, RegistryFindsByDescriptionWithWildcards)
{
    const AudioComponentDescription other { kAudioUnitType_MusicDevice, fourCharCode("othr"), fourCharCode("Kttt"), 0, 0 };
    // Registrations last as long as the process (there is no unregistering): made once, however often this runs.
    static const AudioComponent effect = AudioComponentRegister(&kEffectDesc, CFSTR("Test: Effect"), 1,
                                                                &ausdk::AUBaseFactory<TestEffect>::Factory);
    // Must come after the effect's registration, since the search below expects the effect first
    // and the device second.
    static const AudioComponent device = AudioComponentRegister(&other, CFSTR("Test: Device"), 1,
                                                                &ausdk::AUBaseFactory<TestEffect>::Factory);
    // Zero fields match anything, so this description selects by the third code alone.
    const AudioComponentDescription byMaker { 0, 0, fourCharCode("Kttt"), 0, 0 };
    EXPECT_EQ(AudioComponentFindNext(nullptr, &byMaker), effect);
    // Passing the previous result continues the search after it: effect, then device, then null at
    // the end.
    EXPECT_EQ(AudioComponentFindNext(effect, &byMaker), device);
    EXPECT_EQ(AudioComponentFindNext(device, &byMaker), nullptr);
    // A fully specified description skips the effect, although that was registered earlier.
    EXPECT_EQ(AudioComponentFindNext(nullptr, &other), device);

    AudioComponentInstance instance = nullptr;
    ASSERT_EQ(AudioComponentInstanceNew(device, &instance), noErr);
    ASSERT_NE(instance->mAU, nullptr);
    // Both components use the same factory, so the subtype can only be right if the instance
    // carries the description of the component it was made from.
    EXPECT_EQ(instance->mAU->GetComponentDescription().componentSubType, fourCharCode("othr"));
    EXPECT_EQ(AudioComponentInstanceDispose(instance), noErr);
}

TEST_F(AUStandIn, InitializeChecksTheChannelPairsAndRenderNeedsAnInput)
{
    ASSERT_EQ(setChannels(kAudioUnitScope_Input, 2), noErr);
    ASSERT_EQ(setChannels(kAudioUnitScope_Output, 1), noErr);
    // Each format was accepted on its own. The combination of two in and one out is first refused
    // here, as it is missing from the effect's table.
    EXPECT_EQ(AudioUnitInitialize(mUnit), kAudioUnitErr_FormatNotSupported);
    ASSERT_EQ(setChannels(kAudioUnitScope_Input, 1), noErr);
    ASSERT_EQ(setChannels(kAudioUnitScope_Output, 2), noErr);
    ASSERT_EQ(AudioUnitInitialize(mUnit), noErr);

    AudioTimeStamp ts;
    TwoBuffers out;
    // Null data asks the unit to supply the memory; 64 * 4 is the byte size of 64 float frames.
    out.buffers[0] = out.buffers[1] = { 1, 64 * 4, nullptr };
    // No callback was connected in this test, so a correctly initialized unit still has nothing to
    // pull from.
    EXPECT_EQ(AudioUnitRender(mUnit, nullptr, &ts, 0, 64, out.list()), kAudioUnitErr_NoConnection);
    // One frame above the limit. The expected error is the frame count and not the missing input,
    // so the size check has to come first.
    EXPECT_EQ(AudioUnitRender(mUnit, nullptr, &ts, 0, ausdk::AUBase::kDefaultMaxFramesPerSlice + 1, out.list()), kAudioUnitErr_TooManyFramesToProcess);
}

TEST_F(AUStandIn, RenderPullsTheInputIntoHostOrUnitBuffers)
{
    Source source;
    connect(source);
    ASSERT_EQ(setChannels(kAudioUnitScope_Input, 2), noErr);
    ASSERT_EQ(setChannels(kAudioUnitScope_Output, 2), noErr);
    ASSERT_EQ(AudioUnitInitialize(mUnit), noErr);
    EXPECT_EQ(setChannels(kAudioUnitScope_Output, 1), noErr) << "the base lets the unit decide";
    // Restores two outputs before rendering. The accepted change to one output would otherwise
    // leave a pair the effect does not list.
    ASSERT_EQ(setChannels(kAudioUnitScope_Output, 2), noErr);

    // Host buffers: the result lands in them.
    std::vector<float> left(64, -1.0f), right(64, -1.0f);
    // The vectors start at -1, a value neither the source nor the gain produces here, so untouched
    // samples would be noticed.
    TwoBuffers out;
    out.buffers[0] = { 1, 64 * 4, left.data() };
    out.buffers[1] = { 1, 64 * 4, right.data() };
    AudioTimeStamp ts;
    ts.mSampleTime = 0;
    ASSERT_EQ(AudioUnitRender(mUnit, nullptr, &ts, 0, 64, out.list()), noErr);
    // The last frame on the left is 0.25 * 2 = 0.5 and the first on the right is 1.25 * 2 = 2.5,
    // which covers both ends of the slice and both channels.
    EXPECT_EQ(left[63], 0.5f);
    EXPECT_EQ(right[0], 2.5f);
    EXPECT_TRUE(mEffect->mSameBuffers) << "equal channel counts process in place";

    // The same time stamp again renders nothing new.
    ASSERT_EQ(AudioUnitRender(mUnit, nullptr, &ts, 0, 64, out.list()), noErr);
    EXPECT_EQ(source.pulls, 1);

    // Null data pointers receive the unit's own buffers.
    out.buffers[0].mData = out.buffers[1].mData = nullptr;
    // A new sample time is needed here, or the call would count as a repeat of the slice before.
    ts.mSampleTime = 64;
    ASSERT_EQ(AudioUnitRender(mUnit, nullptr, &ts, 0, 32, out.list()), noErr);
    // Stops the test before the next line would read through a null pointer.
    ASSERT_NE(out.buffers[0].mData, nullptr);
    EXPECT_EQ(static_cast<float*>(out.buffers[1].mData)[31], 2.5f);

    // Bypassed: the input passes unchanged and the unit's processing is not called.
    const UInt32 on = 1;
    ASSERT_EQ(AudioUnitSetProperty(mUnit, kAudioUnitProperty_BypassEffect, kAudioUnitScope_Global, 0, &on, 4), noErr);
    // The previous render put the unit's own pointers into the list, so the host's buffers have to
    // be set again for the result to land in the vectors.
    out.buffers[0] = { 1, 64 * 4, left.data() };
    out.buffers[1] = { 1, 64 * 4, right.data() };
    ts.mSampleTime = 128;
    ASSERT_EQ(AudioUnitRender(mUnit, nullptr, &ts, 0, 64, out.list()), noErr);
    EXPECT_EQ(left[0], 0.25f);
    // The renders at times 0 and 64 were processed. The repeat at time 0 and the bypassed render
    // at 128 add nothing, which leaves 2.
    EXPECT_EQ(mEffect->mProcessed, 2);
}

TEST_F(AUStandIn, MidiIsRefusedBeforeInitialisationAndThenDispatched)
{
    EXPECT_EQ(MusicDeviceMIDIEvent(mUnit, 0x90, 60, 100, 0), kAudioUnitErr_Uninitialized);
    ASSERT_EQ(AudioUnitInitialize(mUnit), noErr);
    // The high four bits of the status select the message and the low four the channel: 0x91 is a
    // note-on for channel 1, counted from zero. Controllers 123 and 120 have handlers of their
    // own, while 64 goes to the general one.
    const struct {
        UInt32 status, d1, d2;
    } messages[] = {
        { 0x91, 60, 100 }, { 0x81, 60, 12 }, { 0xB2, 64, 127 }, { 0xB2, 123, 0 }, { 0xB2, 120, 0 },
        { 0xB2, 121, 0 },  { 0xE0, 0, 64 },  { 0xD0, 127, 0 },  { 0xA0, 61, 5 },  { 0xC0, 7, 0 },
    };
    for (auto& m : messages)
        EXPECT_EQ(MusicDeviceMIDIEvent(mUnit, m.status, m.d1, m.d2, 17), noErr);
    // Ten messages give nine entries: controller 121 is accepted but reaches none of the recording
    // handlers.
    const std::vector<std::string> expected = { "on 1 60 100 @17", "off 1 60", "cc 2 64 127", "all notes off 2",
                                                "all sound off 2", "bend 8192", "pressure 127", "poly 61 5",
                                                "program 7" };
    EXPECT_EQ(mEffect->mEvents, expected);
    const UInt8 sysex[] = { 0xF0, 0x7E, 0xF7 };
    // Only the return value is tested, since the event list was compared before this call.
    EXPECT_EQ(MusicDeviceSysEx(mUnit, sysex, 3), noErr);
}

namespace {
// Supplies beat and tempo alone. It writes through both pointers without a check, so the caller
// must pass both.
struct Host {
    static OSStatus beat(void*, Float64* beat, Float64* tempo)
    {
        *beat = 17.5;
        *tempo = 98;
        return noErr;
    }
};
} // namespace

TEST_F(AUStandIn, HostMusicalContextIsAbsentUntilTheHostGivesIt)
{
    Float64 beat = 0, tempo = 0;
    // The effect must get an error here rather than zeros that look like a real position.
    EXPECT_NE(mEffect->CallHostBeatAndTempo(&beat, &tempo), noErr);
    HostCallbackInfo info { nullptr, &Host::beat, nullptr, nullptr };
    ASSERT_EQ(AudioUnitSetProperty(mUnit, kAudioUnitProperty_HostCallbacks, kAudioUnitScope_Global, 0, &info,
                                   sizeof info),
              noErr);
    ASSERT_EQ(mEffect->CallHostBeatAndTempo(&beat, &tempo), noErr);
    EXPECT_EQ(beat, 17.5);
    EXPECT_EQ(tempo, 98.0);
    Boolean playing = true;
    // Installing one callback does not make the others available: the transport entry is still
    // null, so this request has to fail.
    EXPECT_NE(mEffect->CallHostTransportState(&playing, nullptr, nullptr, nullptr, nullptr, nullptr), noErr);
}

TEST_F(AUStandIn, ClassInfoRoundTripsAndRefusesForeignDictionaries)
{
    // Parameter value, preset name and element name are the three pieces of state followed through
    // the save and restore.
    mEffect->Globals()->SetParameter(3, 0.75f);
    // A negative number marks a user preset, which is identified by its name and not by a place in
    // a factory list.
    const AUPreset preset { -1, CFSTR("Warm") };
    ASSERT_EQ(AudioUnitSetProperty(mUnit, kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &preset,
                                   sizeof preset),
              noErr);
    CFStringRef name = CFSTR("Key In");
    ASSERT_EQ(AudioUnitSetProperty(mUnit, kAudioUnitProperty_ElementName, kAudioUnitScope_Input, 0, &name, sizeof name),
              noErr);
    CFPropertyListRef state = nullptr;
    UInt32 size = sizeof state;
    ASSERT_EQ(AudioUnitGetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, &size), noErr);
    // Only another view of the same object. The reference belongs to this test through state and
    // is released once, at the end.
    auto dict = static_cast<CFDictionaryRef>(state);
    EXPECT_TRUE(CFEqual(CFDictionaryGetValue(dict, CFSTR("name")), CFSTR("Warm")));

    int elementCountChanges = 0;
    // Captures nothing, so it converts to a plain function pointer, and the counter travels as
    // user data. Other scopes are filtered out to leave the input notifications alone.
    auto listener = [](void* count, AudioUnit, AudioUnitPropertyID, AudioUnitScope scope, AudioUnitElement) {
        if (scope == kAudioUnitScope_Input)
            ++*static_cast<int*>(count);
    };
    AudioUnitAddPropertyListener(mUnit, kAudioUnitProperty_ElementCount, listener, &elementCountChanges);
    // Overwrites the saved values first. Otherwise the checks after the restore would pass even if
    // nothing had been restored.
    mEffect->Globals()->SetParameter(3, 0.0f);
    mEffect->GetInput(0)->SetName(nullptr);
    ASSERT_EQ(AudioUnitSetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state, sizeof state),
              noErr);
    EXPECT_EQ(mEffect->Globals()->GetParameter(3), 0.75f);
    EXPECT_TRUE(CFEqual(mEffect->GetInput(0)->GetName(), CFSTR("Key In")));
    EXPECT_EQ(elementCountChanges, 1);

    // Copying keeps the other entries valid, so the changed subtype is the only reason for the
    // refusal. Capacity 0 sets no size limit.
    CFMutableDictionaryRef foreign = CFDictionaryCreateMutableCopy(nullptr, 0, dict);
    const SInt32 otherSubtype = 1;
    CFNumberRef n = CFNumberCreate(nullptr, kCFNumberSInt32Type, &otherSubtype);
    CFDictionarySetValue(foreign, CFSTR("subtype"), n);
    EXPECT_EQ(AudioUnitSetProperty(mUnit, kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &foreign,
                                   sizeof foreign),
              kAudioUnitErr_InvalidPropertyValue);
    CFRelease(n);
    CFRelease(foreign);
    CFRelease(state);
}

TEST_F(AUStandIn, ShortReadBuffersGetOnlyTheirPart)
{
    UInt32 size = 0;
    Boolean writable = false;
    ASSERT_EQ(AudioUnitGetPropertyInfo(mUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &size,
                                       &writable),
              noErr);
    EXPECT_EQ(size, sizeof(AudioStreamBasicDescription));
    Float64 rateOnly = 0;
    // Room for 8 bytes only, which is exactly the sample rate, the first field of the format. The
    // read succeeds with that part.
    UInt32 small = sizeof rateOnly;
    ASSERT_EQ(AudioUnitGetProperty(mUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &rateOnly, &small),
              noErr);
    // This test sets no format, so the value is the unit's initial rate and not the 48000 used by
    // setChannels.
    EXPECT_EQ(rateOnly, 44100.0);
    // The same short size that is fine for reading is refused for writing, because it would give
    // only part of a format.
    EXPECT_EQ(AudioUnitSetProperty(mUnit, kAudioUnitProperty_StreamFormat, kAudioUnitScope_Output, 0, &rateOnly, 8),
              kAudio_ParamError);
    EXPECT_EQ(AudioUnitGetProperty(mUnit, 99999, kAudioUnitScope_Global, 0, &rateOnly, &small),
              kAudioUnitErr_InvalidProperty);
}

namespace {
// Collects deliveries from both kinds of listener, with values and property identifiers kept apart
// and in order of arrival.
struct Heard {
    std::vector<std::pair<AudioUnitParameterID, float>> values;
    std::vector<AudioUnitPropertyID> properties;
    static void onParameter(void* self, void*, const AudioUnitParameter* p, AudioUnitParameterValue v)
    {
        static_cast<Heard*>(self)->values.emplace_back(p->mParameterID, v);
    }
    static void onEvent(void* self, void*, const AudioUnitEvent* e, UInt64, AudioUnitParameterValue v)
    {
        // The argument is a union, so the event type must be checked before choosing which member
        // to read. Every other type is read as a parameter event.
        if (e->mEventType == kAudioUnitEvent_PropertyChange)
            static_cast<Heard*>(self)->properties.push_back(e->mArgument.mProperty.mPropertyID);
        else
            static_cast<Heard*>(self)->values.emplace_back(e->mArgument.mParameter.mParameterID, v);
    }
};
} // namespace

TEST_F(AUStandIn, ListenersHearCoalescedChangesOnTheirRunLoop)
{
    // Three separate receivers: one hears both parameters, one belongs to the listener that makes
    // the changes, and one takes property events.
    Heard heard, sender, events;
    AUParameterListenerRef listener = nullptr, sending = nullptr;
    AUEventListenerRef eventListener = nullptr;
    auto& loop = platform::RunLoop::current();
    ASSERT_EQ(AUListenerCreate(&Heard::onParameter, &heard, &loop, platform::RunLoopMode::Default, 0.01f, &listener), noErr);
    ASSERT_EQ(AUListenerCreate(&Heard::onParameter, &sender, &loop, platform::RunLoopMode::Default, 0.01f, &sending), noErr);
    ASSERT_EQ(AUEventListenerCreate(&Heard::onEvent, &events, &loop, platform::RunLoopMode::Default, 0, 0.01f,
                                    &eventListener),
              noErr);
    const AudioUnitParameter p5 { mUnit, 5, kAudioUnitScope_Global, 0 };
    const AudioUnitParameter p6 { mUnit, 6, kAudioUnitScope_Global, 0 };
    AUListenerAddParameter(listener, nullptr, &p5);
    AUListenerAddParameter(listener, nullptr, &p6);
    // This listener subscribes to parameter 5 and is also named as the sender below, so its
    // silence comes from being the sender and not from a missing subscription.
    AUListenerAddParameter(sending, nullptr, &p5);
    AudioUnitEvent latency {};
    latency.mEventType = kAudioUnitEvent_PropertyChange;
    latency.mArgument.mProperty = { mUnit, kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0 };
    AUEventListenerAddEventType(eventListener, nullptr, &latency);

    // Parameter 5 is set twice with 6 in between. One delivery per parameter is expected, carrying
    // the latest value: 0.3 for 5, not 0.1.
    ASSERT_EQ(AUParameterSet(sending, nullptr, &p5, 0.1f, 0), noErr);
    ASSERT_EQ(AUParameterSet(sending, nullptr, &p6, 0.6f, 0), noErr);
    ASSERT_EQ(AUParameterSet(sending, nullptr, &p5, 0.3f, 0), noErr);
    // Two latency changes should merge into one event, and the tail time change has no subscriber.
    mEffect->PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
    mEffect->PropertyChanged(kAudioUnitProperty_Latency, kAudioUnitScope_Global, 0);
    mEffect->PropertyChanged(kAudioUnitProperty_TailTime, kAudioUnitScope_Global, 0);
    EXPECT_TRUE(heard.values.empty()) << "nothing is delivered outside the run loop";
    AudioUnitParameterValue stored = 0;
    // The value itself is stored at once; only the notifications wait for the run loop.
    AudioUnitGetParameter(mUnit, 5, kAudioUnitScope_Global, 0, &stored);
    EXPECT_EQ(stored, 0.3f);

    // Runs for five times the 0.01 s interval given to the listeners, leaving time for the queue
    // to be delivered.
    loop.runFor(0.05);
    const std::vector<std::pair<AudioUnitParameterID, float>> expected = { { 5, 0.3f }, { 6, 0.6f } };
    EXPECT_EQ(heard.values, expected);
    EXPECT_TRUE(sender.values.empty()) << "the sending listener does not hear its own change";
    EXPECT_EQ(events.properties, std::vector<AudioUnitPropertyID>{ kAudioUnitProperty_Latency });

    // The listeners hold addresses of local objects, so they are disposed of before those go out
    // of scope.
    AUListenerDispose(listener);
    AUListenerDispose(sending);
    AUListenerDispose(eventListener);
    AUParameterSet(nullptr, nullptr, &p5, 0.9f, 0);
    loop.runFor(0.02);
    // Still the two earlier entries: a change made after disposal is not delivered.
    EXPECT_EQ(heard.values.size(), 2u);
}

TEST_F(AUStandIn, RemovingASubscriptionDropsItsQueuedDeliveries)
{
    Heard heard;
    AUParameterListenerRef listener = nullptr;
    auto& loop = platform::RunLoop::current();
    ASSERT_EQ(AUListenerCreate(&Heard::onParameter, &heard, &loop, platform::RunLoopMode::Default, 0.01f, &listener), noErr);
    const AudioUnitParameter p5 { mUnit, 5, kAudioUnitScope_Global, 0 };
    const AudioUnitParameter p6 { mUnit, 6, kAudioUnitScope_Global, 0 };
    // Used only for their addresses, which tell the subscriptions apart. Their values are never
    // read.
    int objectA = 0, objectB = 0;
    AUListenerAddParameter(listener, &objectA, &p5);
    AUListenerAddParameter(listener, &objectB, &p5);
    AUListenerAddParameter(listener, &objectA, &p6);

    // A null sender excludes no listener, so all three subscriptions have a value queued.
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &p5, 0.5f, 0), noErr);
    ASSERT_EQ(AUParameterSet(nullptr, nullptr, &p6, 0.6f, 0), noErr);
    // Comes before the run loop turns, while the values are still waiting.
    ASSERT_EQ(AUListenerRemoveParameter(listener, &objectA, &p5), noErr);
    loop.runFor(0.05);
    // Only the removed pair (object A, parameter 5) loses its queued value.
    std::vector<std::pair<AudioUnitParameterID, float>> heardValues = heard.values;
    // Sorting keeps the test independent of the order in which different subscriptions are served.
    std::sort(heardValues.begin(), heardValues.end());
    // One 5 remains from object B and one 6 from object A. Removing by parameter alone would lose
    // the 5, removing by object alone would lose the 6, and removing nothing would show 5 twice.
    const std::vector<std::pair<AudioUnitParameterID, float>> expected = { { 5, 0.5f }, { 6, 0.6f } };
    EXPECT_EQ(heardValues, expected);
    AUListenerDispose(listener);
}

namespace {
// Instrument with no inputs and two outputs. Each note is packed into one number, group * 1000 +
// pitch, with stops negative, so a single list shows kind, group, pitch and order.
class TestDevice : public ausdk::MusicDeviceBase {
public:
    explicit TestDevice(AudioComponentInstance ci)
        : MusicDeviceBase(ci, 0, 2)
    {
    }
    // Uses the pitch as the note's identifier, so a later stop yields the same number with a minus
    // sign. The pointer for the identifier must not be null.
    OSStatus StartNote(MusicDeviceInstrumentID, MusicDeviceGroupID g, NoteInstanceID* id, UInt32,
                       const MusicDeviceNoteParams& p) override
    {
        *id = static_cast<NoteInstanceID>(p.mPitch);
        notes.push_back(int(g) * 1000 + int(p.mPitch));
        return noErr;
    }
    OSStatus StopNote(MusicDeviceGroupID g, NoteInstanceID id, UInt32) override
    {
        notes.push_back(-(int(g) * 1000 + int(id)));
        return noErr;
    }
    // Counts calls and leaves the buffers alone, as the test only asks how often rendering
    // happens.
    OSStatus Render(AudioUnitRenderActionFlags&, const AudioTimeStamp&, UInt32) override
    {
        ++renders;
        return noErr;
    }
    std::vector<int> notes;
    int renders = 0;
};
} // namespace

TEST(MusicDeviceBaseTest, NotesBecomeStartAndStopAndEachTimeStampRendersOnce)
{
    AudioComponentInstance unit = nullptr;
    const AudioComponentDescription desc { kAudioUnitType_MusicDevice, fourCharCode("tDev"), fourCharCode("Kttt"), 0, 0 };
    ASSERT_EQ(AudioComponentInstanceNewWithFactory(&ausdk::AUBaseFactory<TestDevice>::Factory, &desc, &unit), noErr);
    auto* device = static_cast<TestDevice*>(unit->mAU);
    UInt32 count = 0, size = sizeof count;
    ASSERT_EQ(AudioUnitGetProperty(unit, kAudioUnitProperty_ElementCount, kAudioUnitScope_Output, 0, &count, &size), noErr);
    EXPECT_EQ(count, 2u);
    ASSERT_EQ(AudioUnitGetProperty(unit, kMusicDeviceProperty_InstrumentCount, kAudioUnitScope_Global, 0, &count, &size),
              noErr);
    EXPECT_EQ(count, 0u);
    ASSERT_EQ(AudioUnitInitialize(unit), noErr);
    // Group 3 and pitch 60 give 3060. The second message is a note-on with velocity 0, which must
    // arrive as a stop; the third stops pitch 62, which never started, and is still passed on.
    MusicDeviceMIDIEvent(unit, 0x93, 60, 90, 0);
    MusicDeviceMIDIEvent(unit, 0x93, 60, 0, 0);
    MusicDeviceMIDIEvent(unit, 0x83, 62, 0, 0);
    EXPECT_EQ(device->notes, (std::vector<int>{ 3060, -3060, -3062 }));

    AudioTimeStamp ts;
    TwoBuffers out;
    out.buffers[0] = out.buffers[1] = { 1, 0, nullptr };
    EXPECT_EQ(AudioUnitRender(unit, nullptr, &ts, 0, 16, out.list()), noErr);
    // Output 1 is requested for the same time stamp as output 0, so it must be served from the
    // render already done.
    EXPECT_EQ(AudioUnitRender(unit, nullptr, &ts, 1, 16, out.list()), noErr);
    EXPECT_EQ(device->renders, 1);
    // Two outputs have the indices 0 and 1, so 2 is the first one out of range.
    EXPECT_EQ(AudioUnitRender(unit, nullptr, &ts, 2, 16, out.list()), kAudioUnitErr_InvalidElement);
    AudioComponentInstanceDispose(unit);
}

namespace {
// Its text is the only thing that tells one factory from another; it makes no view.
struct NamedFactory : AUCocoaUIBase {
    explicit NamedFactory(std::string text) : text(std::move(text)) {}
    std::string text;
    unsigned interfaceVersion() override { return 0; }
    std::string description() override { return text; }
    std::unique_ptr<AUCocoaUIView> uiViewForAudioUnit(AudioUnit, float, float) override { return nullptr; }
};
} // namespace

TEST(AUCocoaUI, FactoriesAreFoundByClassNameOnly)
{
    const auto first = []() -> std::unique_ptr<AUCocoaUIBase> { return std::make_unique<NamedFactory>("first"); };
    const auto second = []() -> std::unique_ptr<AUCocoaUIBase> { return std::make_unique<NamedFactory>("second"); };
    EXPECT_EQ(AUCocoaUIRegisterFactory(nullptr, first), kAudio_ParamError);
    EXPECT_EQ(AUCocoaUIRegisterFactory("", first), kAudio_ParamError);
    EXPECT_EQ(AUCocoaUIRegisterFactory("TestViewFactory", nullptr), kAudio_ParamError);
    // The name appeared in a refused registration just above, so this also shows that a refused
    // call leaves no entry behind.
    EXPECT_EQ(AUCocoaUICreateFactory("TestViewFactory"), nullptr);

    ASSERT_EQ(AUCocoaUIRegisterFactory("TestViewFactory", first), noErr);
    auto made = AUCocoaUICreateFactory("TestViewFactory");
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->description(), "first");
    EXPECT_EQ(AUCocoaUICreateFactory("testviewfactory"), nullptr) << "class names are exact";
    EXPECT_EQ(AUCocoaUICreateFactory(nullptr), nullptr);

    // Registering a name again succeeds and replaces the earlier entry, so the next lookup yields
    // the second factory.
    ASSERT_EQ(AUCocoaUIRegisterFactory("TestViewFactory", second), noErr);
    EXPECT_EQ(AUCocoaUICreateFactory("TestViewFactory")->description(), "second");
    AUCocoaUIUnregisterFactory("TestViewFactory");
    EXPECT_EQ(AUCocoaUICreateFactory("TestViewFactory"), nullptr);
    EXPECT_NE(made, nullptr) << "a factory already made outlives its registration";
}
