// The audio-thread side: host buffers and transport into the engine's process
// record, the render, the legacy process call, and the block's MIDI.
#include "VST2TestHost.h"

#include "KT_ProcessInfo.h"

#include <cmath>
#include <thread>

using namespace vst2_test;

namespace {

class Processing : public HostedVST2 {
protected:
    void SetUp() override
    {
        HostedVST2::SetUp();
        dispatch(effMainsChanged, 0, 1);
        info = engine->getProcessInfo();
    }
    void processBlock(int frames = 256)
    {
        aeffect->processReplacing(aeffect, ins, outs, frames);
    }
    void send(std::initializer_list<std::array<int, 4>> messages) // status, data 1, data 2, offset
    {
        std::vector<VstMidiEvent> midi;
        for (const auto& m : messages) {
            VstMidiEvent e {};
            e.type = kVstMidiType;
            e.byteSize = sizeof(VstMidiEvent);
            e.midiData[0] = char(m[0]);
            e.midiData[1] = char(m[1]);
            e.midiData[2] = char(m[2]);
            e.deltaFrames = m[3];
            midi.push_back(e);
        }
        std::vector<char> storage(sizeof(VstEvents) + midi.size() * sizeof(VstEvent*));
        auto* events = reinterpret_cast<VstEvents*>(storage.data());
        events->numEvents = int(midi.size());
        for (size_t i = 0; i < midi.size(); ++i)
            events->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
        EXPECT_EQ(dispatch(effProcessEvents, 0, 0, events), 1);
    }

    float inL[512] {}, inR[512] {}, outL[512] {}, outR[512] {};
    float* ins[2] = { inL, inR };
    float* outs[2] = { outL, outR };
    KT_ProcessInfo* info = nullptr;
};

} // namespace

TEST_F(Processing, PlainStereoBuffersReachTheEngineAndRenderFinite)
{
    for (int i = 0; i < 512; ++i)
        inL[i] = inR[i] = 0.5f * std::sin(0.05f * float(i));
    outL[0] = 12345.0f;
    for (int block = 0; block < 8; ++block)
        processBlock(512);
    EXPECT_EQ(info->inputs[0], inL);
    EXPECT_EQ(info->inputs[1], inR);
    EXPECT_EQ(info->outputs[0], outL);
    EXPECT_EQ(info->outputs[1], outR);
    EXPECT_EQ(info->sideChains[0], nullptr);
    EXPECT_EQ(info->numSamples, 512);
    EXPECT_NE(outL[0], 12345.0f);
    for (int i = 0; i < 512; ++i)
        ASSERT_TRUE(std::isfinite(outL[i]) && std::isfinite(outR[i])) << i;
}

TEST_F(Processing, EmptyBlocksLeaveTheBuffersAlone)
{
    outL[0] = 7.0f;
    processBlock(0);
    processBlock(-3);
    EXPECT_EQ(outL[0], 7.0f);
    EXPECT_EQ(info->numSamples, 0);
}

TEST_F(Processing, LegacyProcessReplacesLikeProcessReplacing)
{
    outL[0] = 1.0e6f;
    aeffect->process(aeffect, ins, outs, 64);
    EXPECT_EQ(info->numSamples, 64);
    EXPECT_LT(std::fabs(outL[0]), 1.0f);
}

TEST_F(Processing, MonoOutputArrangementFeedsBothEngineOutputs)
{
    VstSpeakerArrangement in {}, out {};
    in.type = kSpeakerArrStereo;
    in.numChannels = 2;
    out.type = kSpeakerArrMono;
    out.numChannels = 1;
    ASSERT_EQ(dispatch(effSetSpeakerArrangement, 0, reinterpret_cast<VstIntPtr>(&in), &out), 1);
    processBlock(64);
    EXPECT_EQ(info->outputs[0], outL);
    EXPECT_EQ(info->outputs[1], outL);
    EXPECT_EQ(info->inputs[0], inL);
    EXPECT_EQ(info->inputs[1], inR);
    EXPECT_EQ(info->sideChains[0], nullptr);
    EXPECT_EQ(info->outputs[2], nullptr);
}

// Each value of the host's time information counts only with its valid flag; one the host leaves out keeps
// what the engine has without time information (120 BPM, 4/4, position and bar start 0, no loop).
TEST_F(Processing, TransportComesFromTheHostsTimeInfoEachValueWithItsValidFlag)
{
    constexpr VstInt32 kValid = kVstPpqPosValid | kVstTempoValid | kVstBarsValid | kVstCyclePosValid | kVstTimeSigValid;
    struct Case {
        const char* what;
        bool hasTime;
        double tempo;
        int numerator, denominator;
        VstInt32 flags;
        double expectTempo;
        float expectQuartersPerBar;
        int expectPlaying;
        double expectQuarter, expectBarStart;
        int expectLoop;
    };
    const Case cases[] = {
        { "no time info", false, 0, 0, 0, 0, 120.0, 4.0f, 0, 0.0, 0.0, 0 },
        { "tempo 0 counts as 120", true, 0.0, 4, 4, kValid | kVstTransportPlaying, 120.0, 4.0f, 1, 8.5, 8.0, 0 },
        { "6/8", true, 90.0, 6, 8, kValid, 90.0, 3.0f, 0, 8.5, 8.0, 0 },
        { "7/4 playing in a loop", true, 140.0, 7, 4, kValid | kVstTransportPlaying | kVstTransportCycleActive, 140.0,
          7.0f, 1, 8.5, 8.0, 1 },
        { "no time signature keeps four quarters", true, 100.0, 0, 0, kValid, 100.0, 4.0f, 0, 8.5, 8.0, 0 },
        { "no valid flags", true, 90.0, 6, 8, kVstTransportPlaying | kVstTransportCycleActive, 120.0, 4.0f, 1, 0.0,
          0.0, 0 },
        { "only the tempo valid", true, 90.0, 6, 8, kVstTempoValid | kVstTransportPlaying, 90.0, 4.0f, 1, 0.0, 0.0,
          0 },
        { "only the signature valid", true, 90.0, 6, 8, kVstTimeSigValid, 120.0, 3.0f, 0, 0.0, 0.0, 0 },
        { "position without its bar start", true, 90.0, 6, 8, kVstPpqPosValid | kVstTempoValid, 90.0, 4.0f, 0, 8.5,
          0.0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gHost.hasTime = c.hasTime;
        gHost.time.tempo = c.tempo;
        gHost.time.timeSigNumerator = c.numerator;
        gHost.time.timeSigDenominator = c.denominator;
        gHost.time.flags = c.flags;
        gHost.time.ppqPos = 8.5;
        gHost.time.barStartPos = 8.0;
        gHost.time.cycleStartPos = 4.0;
        gHost.time.cycleEndPos = 12.0;
        processBlock(64);
        EXPECT_DOUBLE_EQ(info->tempo, c.expectTempo);
        EXPECT_FLOAT_EQ(info->QuartersPerBar, c.expectQuartersPerBar);
        EXPECT_EQ(info->HostPlaying != 0, c.expectPlaying != 0);
        EXPECT_DOUBLE_EQ(info->inQuarter, c.expectQuarter);
        EXPECT_DOUBLE_EQ(info->UpBeatQuarter, c.expectBarStart);
        EXPECT_EQ(info->loopActive, c.expectLoop);
        if (c.expectLoop) {
            EXPECT_DOUBLE_EQ(info->loopStartQuarter, 4.0);
            EXPECT_DOUBLE_EQ(info->loopEndQuarter, 12.0);
        }
    }
    // The request asks for the fields the engine uses.
    EXPECT_GT(gHost.calls[audioMasterGetTime], 0);
}

TEST_F(Processing, ChannelMessagesBecomeEngineEvents)
{
    engine->events.clear();
    send({ { 0x91, 60, 100, 5 }, { 0x91, 60, 0, 6 }, { 0x82, 61, 64, 7 }, { 0xA0, 62, 127, 8 }, { 0xD3, 127, 0, 9 },
           { 0xE0, 0x00, 0x40, 10 }, { 0xE0, 0x00, 0x00, 11 }, { 0xB4, 7, 99, 12 }, { 0xF8, 0, 0, 13 },
           { 0x45, 1, 2, 14 }, { 0x90, 64, 80, -4 } });
    const std::vector<RecordingEngine::Event>& e = engine->events;
    ASSERT_EQ(e.size(), 8u);
    auto expect = [&](size_t i, int type, int channel, uint32_t time, float first, float second) {
        EXPECT_EQ(e[i].type, type) << i;
        EXPECT_EQ(e[i].channel, channel) << i;
        EXPECT_EQ(e[i].time, time) << i;
        EXPECT_FLOAT_EQ(e[i].first, first) << i;
        EXPECT_FLOAT_EQ(e[i].second, second) << i;
    };
    expect(0, 0, 1, 5, 60, 100);
    expect(1, 0, 1, 6, 60, 0); // note on with velocity 0 ends the note
    expect(2, 0, 2, 7, 61, 0);
    expect(3, 6, 0, 8, 62, 1.0f);
    expect(4, 6, 3, 9, -1, 1.0f);
    expect(5, 4, 0, 10, 0, 0.0f); // centre
    expect(6, 4, 0, 11, 0, -1.0f); // lowest
    expect(7, 0, 0, 0, 64, 80); // an offset before the block plays at its start
    EXPECT_EQ(engine->calls, std::vector<std::string> { "learn 4 7 99 @12" });
}

// A program change the engine takes renames the program at once; the host, which takes
// audioMasterUpdateDisplay as a changed project, hears of it once, inside its next dispatcher call outside
// processing: never from the audio thread's processEvents or start and stop, nor from the engine's tick (the
// module's own thread while the host lends no loop).
TEST_F(Processing, ProgramChangeTheEngineAcceptsRenamesTheProgramAndMarksTheProjectOnceInTheHostsNextCall)
{
    const auto tick = [&] { effect->audioManHostCallback(KT_HostCode::kTimerTick, 0); };
    send({ { 0xC0, 5, 0, 0 } });
    EXPECT_EQ(engine->calls, std::vector<std::string> { "program 5" });
    EXPECT_EQ(effect->getCurrentProgramName(), "initialize");
    dispatch(effIdle);
    EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 0) << "a program the engine does not take changes nothing";

    engine->acceptProgram = true;
    for (const VstInt32 opcode : { effIdle, effEditIdle, effGetProgram }) {
        SCOPED_TRACE(opcode);
        gHost.calls.clear();
        send({ { 0xC0, 6, 0, 0 }, { 0xC0, 7, 0, 9 } });
        EXPECT_EQ(effect->getCurrentProgramName(), "Bank program 7");
        dispatch(effStartProcess);
        processBlock();
        dispatch(effStopProcess);
        tick();
        EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 0) << "nothing from processing or the tick";
        dispatch(opcode);
        EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 1);
        dispatch(opcode);
        tick();
        EXPECT_EQ(gHost.calls[audioMasterUpdateDisplay], 1) << "one for the change";
    }
}

// Hosts send more than processing from their audio thread: after a MIDI program change, a tail-size or program
// query and effSetProgram. What the host is owed then (the program change's audioMasterUpdateDisplay, a latency
// change's audioMasterIOChanged) waits there and goes out once, inside its next call from its main thread.
TEST_F(Processing, MarksOwedOnTheAudioThreadGoOutInsideTheHostsNextMainThreadCall)
{
    engine->acceptProgram = true;
    engine->getPluginConfig()->latencySamples = 77;
    gHost.marks.clear();
    std::thread::id audioThread;
    std::thread audio([&] {
        audioThread = std::this_thread::get_id();
        send({ { 0xC0, 6, 0, 0 } });
        processBlock();
        effect->audioManHostCallback(KT_HostCode::kLatencyChanged, 0);
        dispatch(effGetTailSize);
        dispatch(effSetProgram, 0, 0);
        dispatch(effGetProgram);
        processBlock();
    });
    audio.join();
    EXPECT_EQ(effect->getCurrentProgramName(), "Bank program 6");
    EXPECT_EQ(aeffect->initialDelay, 77);
    EXPECT_TRUE(gHost.marks.empty()) << "nothing on the audio thread";

    dispatch(effEditIdle);
    const std::thread::id main = std::this_thread::get_id();
    const std::vector<FakeHost::Mark> sent { { audioMasterIOChanged, main }, { audioMasterUpdateDisplay, main } };
    EXPECT_EQ(gHost.marks, sent);
    dispatch(effIdle);
    EXPECT_EQ(gHost.marks, sent) << "each once";
}

TEST_F(Processing, EventListsWithHolesAndOtherTypesAreSkipped)
{
    VstMidiSysexEvent sysex {};
    sysex.type = kVstSysExType;
    VstEvents events {};
    events.numEvents = 2;
    events.events[0] = nullptr;
    events.events[1] = reinterpret_cast<VstEvent*>(&sysex);
    engine->events.clear();
    EXPECT_EQ(dispatch(effProcessEvents, 0, 0, &events), 1);
    EXPECT_TRUE(engine->events.empty());
}
