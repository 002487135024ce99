// The effect as a host drives it: creation through the factory, channel configuration, rendering with
// and without the host's musical context, MIDI, the class-info state, parameters, the properties beyond
// the SDK's and the private records the editor reads.
#include "AUHost.h"
#include "AUListener.h"
#include "CFData.h"
#include "CFNumber.h"
#include "KT_AudioMan.h"
#include "KT_DataFolders.h"
#include "KT_ModuleInfo.h"
#include "KT_ParaMan.h"
#include "KT_PrivateViewProtocol.h"
#include "KT_ProcessDescription.h"
#include "KT_ProcessInfo.h"
#include "KT_parameter.h"
#include "KinetoneAU.h"
#include "PlatformRunLoop.h"
#include "ThreadAllocations.h"
#include "UnsmoothedParameter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace authost;
namespace AUIds = KT_ViewProtocol::AU;

namespace {

// Drives the unit through the host's calls and reads the outcome from the engine behind it. The
// unit starts uninitialised, so each test chooses its own formats and connection before
// initialising.
class Effect : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Checked first because the next line follows the pointer. The cast holds because the unit
        // comes from KinetoneAUFactory.
        ASSERT_NE(unit.get(), nullptr);
        au = static_cast<KinetoneAU*>(unit.get()->mAU);
        engine = au->core().audioMan();
        ASSERT_NE(engine, nullptr);
    }
    // Formats and the input connection are set before initialising, since the format is locked
    // afterwards and a render without a connected input fails.
    void initialiseStereo()
    {
        ASSERT_EQ(unit.setChannels(kAudioUnitScope_Input, 2), noErr);
        ASSERT_EQ(unit.setChannels(kAudioUnitScope_Output, 2), noErr);
        ASSERT_EQ(unit.connect(source), noErr);
        ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    }
    // The engine's own record of the current block. Its fields show what the last render passed
    // in, so tests read it after rendering.
    KT_ProcessInfo* info() { return engine->getProcessInfo(); }
    // The engine's state as two MIDI programs, "0:0 Warm" and "0:1 Wide".
    void installPrograms()
    {
        const auto folder = SFindProductDirectory(24, 1, engine->getPluginConfig(), kFolderCreate);
        ASSERT_TRUE(folder);
        int length = 0;
        // The length comes back through the reference, and the string is built with it instead of
        // relying on a terminator.
        const char* text = engine->getStateInfo(length, false, nullptr);
        const std::string state(text, size_t(length));
        // Both files hold the same state, so the two programs differ in name only. Each stream is
        // a temporary that closes at the end of its statement, so the files are complete before
        // the programs are built from the folder.
        for (const char* name : { "Warm.z2i", "Wide.z2i" })
            std::ofstream(std::filesystem::path(folder->string()) / name, std::ios::binary) << state;
        engine->createMidiPrograms();
    }
    // Declared before the unit, so the engine finds the temporary home from its construction on
    // and the folder outlives it.
    TempHome home;
    ManualClock clock;
    Unit unit { &KinetoneAUFactory, kEffect };
    KinetoneAU* au = nullptr;
    KT_AudioMan* engine = nullptr;
    InputSource source;
};

} // namespace

TEST_F(Effect, FactoryMakesAnEngagedEngineAndMirrorsThePublishedValues)
{
    EXPECT_STREQ(engine->getPluginAPI(), "AU MIDIEffect");
    EXPECT_EQ(engine->getPluginID(), static_cast<int32_t>(kSubType));
    EXPECT_EQ(engine->getEngineState(), KT_AudioMan::kStateEngaged);
    const int published = engine->getNumParameters(true);
    ASSERT_GT(published, 0);
    // Exact comparison is intended: the unit's global scope must hold the very values the engine
    // reports, under the same published index.
    for (int i = 0; i < published; ++i)
        EXPECT_EQ(au->Globals()->GetParameter(i), engine->getParameterValue(i, true)) << i;
    AUPreset preset {};
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_PresentPreset, preset), noErr);
    EXPECT_EQ(preset.presetNumber, 0);
    EXPECT_EQ(platform::toUTF8(preset.presetName), "initialize");
    CFRelease(preset.presetName);
    UInt32 inputs = 0;
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_ElementCount, inputs, kAudioUnitScope_Input), noErr);
    EXPECT_EQ(inputs, 1u) << "one input bus in the product's description: no sidechain";
}

TEST_F(Effect, PublishesTheChannelPairsTheDescriptionAllows)
{
    std::vector<unsigned char> bytes;
    ASSERT_EQ(unit.read(kAudioUnitProperty_SupportedNumChannels, bytes), noErr);
    // The raw size is checked before the bytes are read as an array of three records.
    ASSERT_EQ(bytes.size(), 3 * sizeof(AUChannelInfo));
    const auto* pairs = reinterpret_cast<const AUChannelInfo*>(bytes.data());
    // Input count first, then output count. Two in and one out is absent, which matches the
    // refusal in the initialisation test that follows.
    const SInt16 expected[3][2] = { { 1, 1 }, { 1, 2 }, { 2, 2 } };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pairs[i].inChannels, expected[i][0]);
        EXPECT_EQ(pairs[i].outChannels, expected[i][1]);
    }
}

TEST_F(Effect, InitializeRefusesBadChannelConfigurationsAndLocksTheFormat)
{
    // Channel counts of 3 and 0 and a second output bus are turned down when the format is set,
    // before initialisation is even tried.
    EXPECT_EQ(unit.setChannels(kAudioUnitScope_Output, 3), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit.setChannels(kAudioUnitScope_Output, 0), kAudioUnitErr_InvalidParameter);
    EXPECT_EQ(unit.setChannels(kAudioUnitScope_Output, 2, 1), kAudioUnitErr_InvalidElement);
    // The first pair is accepted as a format on each bus but fails as a combination, so its error
    // appears only at initialisation.
    const struct {
        UInt32 in, out;
        OSStatus expected;
    } cases[] = {
        { 2, 1, kAudioUnitErr_FailedInitialization },
        { 1, 2, noErr },
        { 2, 2, noErr },
        { 1, 1, noErr },
    };
    for (auto& c : cases) {
        // An initialised unit refuses format changes, so each round has to release it first. The
        // result is ignored because in the first round there is nothing to release.
        AudioUnitUninitialize(unit.get());
        ASSERT_EQ(unit.setChannels(kAudioUnitScope_Input, c.in), noErr);
        ASSERT_EQ(unit.setChannels(kAudioUnitScope_Output, c.out), noErr);
        EXPECT_EQ(AudioUnitInitialize(unit.get()), c.expected) << c.in << " in, " << c.out << " out";
    }
    // The last case left the unit initialised. Both formats here would otherwise be possible, so
    // the refusal comes from the lock and not from the values.
    EXPECT_EQ(unit.setChannels(kAudioUnitScope_Output, 2), kAudioUnitErr_Initialized);
    EXPECT_EQ(unit.setChannels(kAudioUnitScope_Input, 1, 0, 44100), kAudioUnitErr_Initialized);
}

TEST_F(Effect, InitializeSetsTheSampleRateFields)
{
    ASSERT_EQ(unit.setChannels(kAudioUnitScope_Input, 2, 0, 96000), noErr);
    ASSERT_EQ(unit.setChannels(kAudioUnitScope_Output, 2, 0, 96000), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    EXPECT_EQ(info()->sampleRateDouble, 96000.0);
    // The double, float and integer fields are compared separately, each in its own type. The
    // float sample time is expected as a float division, because rounding the double result could
    // differ in the last bit.
    EXPECT_EQ(info()->sampleRate, 96000.0f);
    EXPECT_EQ(info()->sampleRateInt, 96000);
    EXPECT_EQ(info()->sampleTimeDouble, 1.0 / 96000.0);
    EXPECT_EQ(info()->sampleTime, 1.0f / 96000.0f);
}

TEST_F(Effect, RenderNeedsAConnectedMainInput)
{
    // Initialising without a source succeeds; the missing connection shows up only when a block is
    // rendered.
    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    HostBuffers out(2, 512);
    EXPECT_EQ(unit.render(out, 512), kAudioUnitErr_NoConnection);
}

TEST_F(Effect, RenderWithoutHostCallbacksPlaysIn120And4_4AndGivesAMonoOutputToBothSides)
{
    // Mono on both sides, so the engine's stereo pointers have to be filled from one buffer.
    ASSERT_EQ(unit.setChannels(kAudioUnitScope_Input, 1), noErr);
    ASSERT_EQ(unit.setChannels(kAudioUnitScope_Output, 1), noErr);
    ASSERT_EQ(unit.connect(source), noErr);
    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    HostBuffers out(1, 512);
    ASSERT_EQ(unit.render(out, 512), noErr);
    EXPECT_EQ(info()->numSamples, 512);
    EXPECT_EQ(info()->tempo, 120.0);
    EXPECT_EQ(info()->QuartersPerBar, 4.0f);
    EXPECT_EQ(info()->HostPlaying, 0);
    EXPECT_EQ(info()->loopActive, 0);
    EXPECT_EQ(info()->loopStartQuarter, 0.0);
    // Both output pointers lead to the single host buffer, and the null entry after them ends the
    // list. The input side repeats its one buffer in the same way.
    EXPECT_EQ(info()->outputs[0], info()->outputs[1]);
    EXPECT_EQ(info()->outputs[2], nullptr);
    EXPECT_EQ(info()->inputs[0], info()->inputs[1]);
    for (float s : out.samples[0])
        EXPECT_TRUE(std::isfinite(s));
}

// From initialisation the host may render on its own thread, so changes from other threads wait for the blocks;
// once the host uninitialises the unit no block comes, and a change from the main thread reaches the modules
// at once.
TEST_F(Effect, ChangesWaitForTheBlocksOnlyWhileTheUnitIsInitialised)
{
    KT_ParaMan* core = engine->getParaMan();
    ASSERT_NE(core, nullptr);
    // The checks below compare module values exactly and right after a change, so the parameter
    // must be one whose value is not smoothed.
    const int index = kt_test::firstUnsmoothedContinuous(*engine);
    ASSERT_GE(index, 0);
    const KT_parameter* p = engine->getParamInfo(index, false);
    // Reads the value the modules work with, which may lag behind the value the engine reports
    // while a change is waiting.
    const auto moduleValue = [&] { return core->getBlock()->values[index]; };
    // `first` is an end of the range the module is not at, and `second` is the middle. For a range
    // of 0 to 1 that gives 0 or 1 and then 0.5, so each step is a visible change.
    const float first = moduleValue() == p->max ? p->min : p->max;
    const float second = (p->min + p->max) * 0.5f;

    initialiseStereo();
    EXPECT_TRUE(core->handsOver()) << "initialised: a block may come on another thread";
    HostBuffers out(2, 256);
    // Renders one block on another thread, as a host would, and joins it so that the change below
    // comes from a thread that does not render.
    std::thread([&] { EXPECT_EQ(unit.render(out, 256), noErr); }).join();
    engine->setParameterValue(index, false, first);
    EXPECT_NE(moduleValue(), first) << "waits for the next block";

    ASSERT_EQ(AudioUnitUninitialize(unit.get()), noErr);
    EXPECT_EQ(moduleValue(), first) << "what waited goes in when rendering stops";
    EXPECT_FALSE(core->handsOver());
    engine->setParameterValue(index, false, second);
    EXPECT_EQ(moduleValue(), second) << "no block comes: the change applies at once";

    ASSERT_EQ(AudioUnitInitialize(unit.get()), noErr);
    EXPECT_TRUE(core->handsOver());
}

TEST_F(Effect, RenderPassesStereoBuffersAndRepeatsAShortInputList)
{
    initialiseStereo();
    HostBuffers out(2, 256);
    ASSERT_EQ(unit.render(out, 256), noErr);
    // Different pointers show that the two channels are not folded into one, as they are in the
    // mono case.
    EXPECT_NE(info()->outputs[0], info()->outputs[1]);
    EXPECT_EQ(info()->outputs[2], nullptr);
    EXPECT_NE(info()->inputs[0], info()->inputs[1]);

    source.buffersOffered = 1; // a stereo bus whose list carries one buffer
    ASSERT_EQ(unit.render(out, 256), noErr);
    EXPECT_EQ(info()->inputs[0], info()->inputs[1]);
    EXPECT_EQ(info()->inputs[2], nullptr);

    // The render body itself: an output list without buffers gives no output pointers.
    HostBuffers none(0, 256);
    HostBuffers input(2, 256);
    // The flag starts out set, so finding it cleared afterwards proves that the render body
    // changed it.
    AudioUnitRenderActionFlags flags = kAudioUnitRenderAction_OutputIsSilence;
    // Called directly with lists made here, because a normal render would not bring an output list
    // without buffers.
    au->ProcessBufferLists16742(flags, *input.list(), *none.list(), 256);
    EXPECT_EQ(flags, 0u);
    EXPECT_EQ(info()->outputs[0], nullptr);
    EXPECT_EQ(info()->outputs[1], nullptr);
    // The engine gets the address of the caller's own samples, so no copy lies between the host's
    // input and the engine.
    EXPECT_EQ(info()->inputs[1], input.samples[1].data());
}

TEST_F(Effect, RenderTakesTheHostsTransportLoopAndMeter)
{
    initialiseStereo();
    Transport transport;
    transport.playing = true;
    transport.cycling = true;
    transport.cycleStart = 8;
    transport.cycleEnd = 16;
    transport.beat = 9.5;
    transport.tempo = 97;
    // Six eighths make 6 * 4 / 8 = 3 quarters per bar, the value expected below. The other numbers
    // all differ from the defaults of 120 and 4, so a field that was not taken over would show.
    transport.numerator = 6;
    transport.denominator = 8;
    transport.downBeat = 9;
    // The three flags choose which host callbacks are offered; here all of them are present.
    ASSERT_EQ(unit.offer(transport, true, true, true), noErr);
    HostBuffers out(2, 128);
    ASSERT_EQ(unit.render(out, 128), noErr);
    EXPECT_EQ(info()->loopStartQuarter, 8.0);
    EXPECT_EQ(info()->loopEndQuarter, 16.0);
    EXPECT_EQ(info()->loopActive, 1);
    EXPECT_EQ(info()->QuartersPerBar, 3.0f);
    EXPECT_EQ(info()->tempo, 97.0);
    EXPECT_EQ(info()->UpBeatQuarter, 9.0);
    EXPECT_EQ(info()->HostPlaying, 1);

    // Only the beat-and-tempo callback: no loop, the meter stays 4/4.
    ASSERT_EQ(unit.offer(transport, true, false, false), noErr);
    ASSERT_EQ(unit.render(out, 128), noErr);
    // The loop was active in the previous block, so this also shows that the old loop and meter
    // are not carried over once the host stops offering them. The tempo still comes from the
    // remaining callback.
    EXPECT_EQ(info()->loopActive, 0);
    EXPECT_EQ(info()->QuartersPerBar, 4.0f);
    EXPECT_EQ(info()->tempo, 97.0);
}

TEST_F(Effect, BypassedRendersPassTheInputWithoutTheEngine)
{
    initialiseStereo();
    // Bypass is set after initialising and before the first render, so the engine's sample count
    // is still at its starting 0 when it is checked at the end.
    const UInt32 on = 1;
    ASSERT_EQ(unit.write(kAudioUnitProperty_BypassEffect, on), noErr);
    source.level = 0.125f;
    HostBuffers out(2, 64);
    ASSERT_EQ(unit.render(out, 64), noErr);
    // One sample from inside the block must equal the source level exactly, as the input is passed
    // on without processing.
    EXPECT_EQ(out.samples[0][10], 0.125f);
    EXPECT_EQ(info()->numSamples, 0) << "the engine did not render";
}

TEST_F(Effect, MidiIsRefusedBeforeInitialisationAndTakenAfter)
{
    EXPECT_EQ(MusicDeviceMIDIEvent(unit.get(), 0x90, 60, 100, 0), kAudioUnitErr_Uninitialized);
    initialiseStereo();
    // Covers the channel message kinds: note on, note on with velocity 0, which MIDI treats as
    // note off, note off, controllers, pitch bend, channel and key pressure, the two channel mode
    // messages 123 and 120, and a program change.
    const UInt32 messages[][3] = { { 0x90, 60, 100 }, { 0x90, 60, 0 }, { 0x80, 61, 64 }, { 0xB0, 64, 127 },
                                   { 0xB0, 1, 20 },   { 0xE0, 0, 64 }, { 0xD0, 127, 0 }, { 0xA0, 60, 10 },
                                   { 0xB0, 123, 0 },  { 0xB0, 120, 0 }, { 0xC0, 3, 0 } };
    for (auto& m : messages)
        EXPECT_EQ(MusicDeviceMIDIEvent(unit.get(), m[0], m[1], m[2], 5), noErr);
    // The events were sent with an offset of 5 frames, inside this block of 64, so the render has
    // to work through them.
    HostBuffers out(2, 64);
    EXPECT_EQ(unit.render(out, 64), noErr);
}

// Hosts send MIDI from their render thread: a program change there allocates nothing, and the host hears of the
// program's name as the present preset from the main thread's next tick.
TEST_F(Effect, AProgramChangeOnTheRenderThreadAllocatesNothingAndIsAnnouncedFromTheMainThread)
{
    // Without the hooks the count would mean nothing, so the test is skipped instead of passing
    // emptily.
    if (!kt_test::ThreadAllocations::available())
        GTEST_SKIP() << "allocations are counted through the sanitizer's hooks";
    // Files are written and programs built before the watched thread starts, so their allocations
    // are not counted.
    installPrograms();
    initialiseStereo();

    kt_test::ThreadAllocations allocations;
    // Starts at -1, as does the status, so a thread that never reached the call could not look
    // like a success.
    int counted = -1;
    OSStatus status = -1;
    std::thread render([&] {
        // Only the MIDI call lies between start and stop. The results are kept and checked after
        // the join, so the test macros do not add to the count.
        allocations.watchThisThread();
        status = MusicDeviceMIDIEvent(unit.get(), 0xC0, 1, 0, 0);
        allocations.stop();
        counted = allocations.counted();
    });
    render.join();
    EXPECT_EQ(status, noErr);
    EXPECT_EQ(counted, 0);
    // The main thread's tick, which carries the announcement the render thread could not make
    // itself.
    engine->notifyHost(KT_HostCode::kTimerTick, 0);
    AUPreset preset {};
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_PresentPreset, preset), noErr);
    // Program 1 is the second program, as counting starts at 0.
    EXPECT_EQ(platform::toUTF8(preset.presetName), "0:1 Wide");
    CFRelease(preset.presetName);
}

// A state saved after the render thread took a program change, before the main thread's tick announces it, is
// named after the program its values are. A name the host gives the present preset afterwards names the state
// until the next program change.
TEST_F(Effect, AStateIsNamedAfterTheProgramItsValuesAre)
{
    installPrograms();
    initialiseStereo();
    // Sends the change from a separate thread and waits for it, without a tick, so each caller
    // decides whether the announcement has happened yet.
    const auto changeProgram = [&](UInt32 program) {
        std::thread render([&] { EXPECT_EQ(MusicDeviceMIDIEvent(unit.get(), 0xC0, program, 0, 0), noErr); });
        render.join();
    };
    // Saves the state as a host would and returns its name, or an empty text if it has none. The
    // name belongs to the dictionary, so it is copied before the dictionary is released.
    const auto savedName = [&] {
        CFPropertyListRef state = nullptr;
        UInt32 size = sizeof state;
        EXPECT_EQ(AudioUnitGetProperty(unit.get(), kAudioUnitProperty_ClassInfo, kAudioUnitScope_Global, 0, &state,
                                       &size),
                  noErr);
        const auto name = static_cast<CFStringRef>(CFDictionaryGetValue(static_cast<CFDictionaryRef>(state),
                                                                        CFSTR("name")));
        const std::string text = name ? platform::toUTF8(name) : std::string();
        CFRelease(state);
        return text;
    };
    // The name is right before the tick, and the tick in between must not change it.
    changeProgram(1);
    EXPECT_EQ(savedName(), "0:1 Wide");
    engine->notifyHost(KT_HostCode::kTimerTick, 0);
    EXPECT_EQ(savedName(), "0:1 Wide");
    const AUPreset mine { -1, CFSTR("Mine") };
    ASSERT_EQ(AudioUnitSetProperty(unit.get(), kAudioUnitProperty_PresentPreset, kAudioUnitScope_Global, 0, &mine,
                                   sizeof mine),
              noErr);
    EXPECT_EQ(savedName(), "Mine");
    // A new program change replaces the name the host gave, again without waiting for a tick.
    changeProgram(0);
    EXPECT_EQ(savedName(), "0:0 Warm");
}

TEST_F(Effect, NoteCallsQueueWithTheNoteNumberAsId)
{
    initialiseStereo();
    NoteInstanceID id = 0;
    // Two arguments: pitch 64.7 and velocity 90. The id expected below is 64, so the fraction is
    // cut off and not rounded to 65.
    const MusicDeviceNoteParams params { 2, 64.7f, 90 };
    ASSERT_EQ(MusicDeviceStartNote(unit.get(), 0, 3, &id, 0, &params), noErr);
    EXPECT_EQ(id, 64u);
    // The note is ended by the id that starting it returned, in the same group 3.
    EXPECT_EQ(MusicDeviceStopNote(unit.get(), 3, id, 0), noErr);
}

TEST_F(Effect, OfflineRenderSwitchesTheEngineMode)
{
    const UInt32 offline = 1, realtime = 0;
    ASSERT_EQ(unit.write(kAudioUnitProperty_OfflineRender, offline), noErr);
    EXPECT_EQ(engine->getRenderMode(), 1);
    ASSERT_EQ(unit.write(kAudioUnitProperty_OfflineRender, realtime), noErr);
    EXPECT_EQ(engine->getRenderMode(), 0);
    // A null value of size 0 is how a host clears a property. It is accepted and leaves the engine
    // in realtime mode.
    EXPECT_EQ(AudioUnitSetProperty(unit.get(), kAudioUnitProperty_OfflineRender, kAudioUnitScope_Global, 0, nullptr, 0),
              noErr);
    EXPECT_EQ(engine->getRenderMode(), 0);
}

TEST_F(Effect, TailLatencyAndPresets)
{
    Float64 tail = 0, latency = -1;
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_TailTime, tail), noErr);
    EXPECT_EQ(tail, 4.0);
    // The rate is set first because latency is reported in seconds. A latency of 480 samples, for
    // example, would be 480 / 48000 = 0.01.
    ASSERT_EQ(unit.setChannels(kAudioUnitScope_Output, 2, 0, 48000), noErr);
    ASSERT_EQ(unit.readValue(kAudioUnitProperty_Latency, latency), noErr);
    EXPECT_DOUBLE_EQ(latency, engine->getPluginConfig()->latencySamples / 48000.0);
    OSStatus status = noErr;
    unit.sizeOf(kAudioUnitProperty_FactoryPresets, kAudioUnitScope_Global, 0, nullptr, &status);
    EXPECT_EQ(status, kAudioUnitErr_InvalidProperty);
    // A number of 0 or more names a factory preset. The unit offers no such list, so the write is
    // refused, whereas a preset numbered -1 is taken as the user's own.
    const AUPreset factory { 2, CFSTR("x") };
    EXPECT_EQ(unit.write(kAudioUnitProperty_PresentPreset, factory), kAudioUnitErr_InvalidProperty);
}
