// process: the last point of a queue, controller, pitch-bend, program and bypass parameters, note events,
// transport, bus mapping, bypass pass-through, the meter changes sent back and the restart an offline first
// block leaves to the main thread.
#include "VST3TestComponent.h"

#include "KT_ParaMan.h"
#include "KT_ProcessInfo.h"

#include <cmath>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// Drives blocks, normally of 64 stereo samples, through the component's process call and checks
// what reached the engine and what came back to the host. SetUp prepares buffers and lists; a test
// typically queues input with change or by adding events, calls run, then reads the engine's
// recorded calls, its process record or the output list. run empties the two input lists but
// leaves outChanges and the bus settings alone, so these carry over to the next block of the same
// test. The buses hold raw pointers into the vectors, which must therefore not be resized after
// SetUp.
class VST3Process : public ComponentFixture {
protected:
    void SetUp() override
    {
        // The base fixture goes first because the lines below already use its component.
        ComponentFixture::SetUp();
        ProcessSetup setup{kRealtime, kSample32, kBlock, 48000.0};
        ASSERT_EQ(component->setupProcessing(setup), kResultOk);
        for (int c = 0; c < 2; ++c) {
            // Channel 0 holds 0.25 and channel 1 holds 0.5, so swapped or duplicated channels show
            // up in a comparison.
            in[c].assign(kBlock, 0.25f * float(c + 1));
            out[c].assign(kBlock, 9.0f); // stale memory
            inPtr[c] = in[c].data();
            outPtr[c] = out[c].data();
        }
        inBus.numChannels = outBus.numChannels = 2;
        inBus.channelBuffers32 = inPtr;
        outBus.channelBuffers32 = outPtr;
        inChanges = owned(new vst3_host::ParameterChanges);
        outChanges = owned(new vst3_host::ParameterChanges);
        events = owned(new vst3_host::EventList);
    }

    /** One block with whatever the test put in the change and event lists. */
    void run(ProcessContext* context = nullptr, int32 samples = kBlock)
    {
        // Value initialisation leaves the fields not set below at zero or null.
        ProcessData data{};
        data.numSamples = samples;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        data.inputParameterChanges = inChanges.get();
        data.outputParameterChanges = outChanges.get();
        data.inputEvents = events.get();
        data.processContext = context;
        // A failed ASSERT returns from run alone: the calling test goes on, and the two lists
        // below keep their contents.
        ASSERT_EQ(component->process(data), kResultOk);
        inChanges->clear();
        events->clear();
    }

    void change(ParamID id, std::initializer_list<std::pair<int32, double>> points)
    {
        int32 index = 0;
        IParamValueQueue* queue = inChanges->addParameterData(id, index);
        ASSERT_NE(queue, nullptr);
        // Offsets are in samples and values are normalised. The queue's index variable is reused
        // as addPoint's output argument, since the position of the new point is not needed.
        for (auto [offset, value] : points)
            queue->addPoint(offset, value, index);
    }

    static constexpr int32 kBlock = 64;
    std::vector<float> in[2], out[2];
    float* inPtr[2] = {};
    float* outPtr[2] = {};
    AudioBusBuffers inBus{}, outBus{};
    IPtr<vst3_host::ParameterChanges> inChanges, outChanges;
    IPtr<vst3_host::EventList> events;
};

} // namespace

// Processing off while the component stays active: the thread that processed may end and its id go to a
// later thread, so it stops counting as the audio thread; changes wait for the next block until deactivation.
TEST_F(VST3Process, ProcessingOffEndsTheAudioThreadsStanding)
{
    KT_ParaMan* core = engine()->getParaMan();
    ASSERT_NE(core, nullptr);
    ASSERT_EQ(component->setActive(true), kResultOk);
    ASSERT_EQ(component->setProcessing(true), kResultOk);
    run();
    EXPECT_FALSE(core->handsOver()) << "this thread processes";
    ASSERT_EQ(component->setProcessing(false), kResultOk);
    // The component is still active here, so it is the end of processing alone that turns the
    // answer to true.
    EXPECT_TRUE(core->handsOver());
    ASSERT_EQ(component->setProcessing(true), kResultOk);
    run();
    EXPECT_FALSE(core->handsOver()) << "the next block names the audio thread again";
    ASSERT_EQ(component->setActive(false), kResultOk);
    EXPECT_FALSE(core->handsOver());
}

TEST_F(VST3Process, OnlyTheLastPointOfAQueueApplies)
{
    const int level = engine()->param("Gain", "Level");
    const KT_parameter* record = engine()->getParamInfo(level);
    // Level spans 0 to 2, so the last point, 0.3, becomes 0.6; applying the first would give 0.2.
    change(ParamID(record->publishedIndex), {{0, 0.1}, {20, 0.2}, {63, 0.3}});
    // Controller ids are the base plus controller times 16 plus channel: 17 is controller 1 and
    // channel index 1. The earlier point at offset 5 must produce no event, hence the single call
    // expected below.
    change(KT_VST3_Processor::kControllerIdBase + 17, {{5, 0.0}, {40, 1.0}});
    run();
    EXPECT_FLOAT_EQ(engine()->getParameterValue(level, false), 0.6f);
    ASSERT_EQ(engine()->midi.size(), 1u);
    const MidiCall& learn = engine()->midi[0];
    EXPECT_EQ(learn.type, -1);
    EXPECT_EQ(learn.channel, 1) << "200017 is controller 1 on channel 2";
    EXPECT_FLOAT_EQ(learn.first, 1.0f);
    EXPECT_FLOAT_EQ(learn.second, 127.0f);
    EXPECT_EQ(learn.offset, 40) << "the controller event carries its point's offset";
    EXPECT_EQ(component->getPendingRestartFlags(), 0u);

    // Engine parameters are also reachable by 100000 + engine index.
    change(KT_VST3_Processor::kEngineIdBase + ParamID(level), {{0, 1.0}});
    run();
    EXPECT_FLOAT_EQ(engine()->getParameterValue(level, false), 2.0f);
}

TEST_F(VST3Process, ControllerParameters)
{
    // Controller 0 on channel 0, which is bank select; its normalised 1.0 arrives as 127.
    change(200000, {{3, 1.0}});
    // 2064 is 129 times 16, the VST 3 pitch-bend controller on channel 0; the next two ids are
    // channels 1 and 2.
    change(202064, {{0, 0.5}});
    change(202064 + 1, {{0, 0.0}});
    change(202064 + 2, {{0, 1.0}});
    run();
    // Calls follow the order in which the queues were added, not their offsets: the controller at
    // offset 3 comes before the bends at offset 0.
    ASSERT_EQ(engine()->midi.size(), 4u);
    EXPECT_EQ(engine()->midi[0].type, -1);
    EXPECT_FLOAT_EQ(engine()->midi[0].second, 127.0f);
    EXPECT_EQ(component->getPendingRestartFlags(), uint32(kParamTitlesChanged)) << "bank select renames programs";
    // A bend maps from 0..1 to -1..1 as twice the value minus one, so 0.5 is the centre, 0.
    const float bends[] = {0.0f, -1.0f, 1.0f};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(engine()->midi[size_t(i + 1)].type, 4);
        EXPECT_EQ(engine()->midi[size_t(i + 1)].channel, i);
        EXPECT_FLOAT_EQ(engine()->midi[size_t(i + 1)].second, bends[i]);
    }
    EXPECT_DOUBLE_EQ(component->getParamNormalized(200000), 1.0);
}

TEST_F(VST3Process, ProgramChangeOnceAndBypassAboveAHalf)
{
    change(400001, {{0, 5.0 / 127.0}});
    run();
    // The same program sent again must not reach the engine a second time; 5/127 stands for
    // program 5.
    change(400001, {{0, 5.0 / 127.0}});
    run();
    EXPECT_EQ(engine()->programs, std::vector<int>{5});
    EXPECT_EQ(component->getPendingRestartFlags(), uint32(kParamValuesChanged | kParamTitlesChanged));

    // Exactly 0.5 still counts as off; the switch needs a value above it.
    change(400000, {{0, 0.5}});
    run();
    EXPECT_FALSE(engine()->isHostBypassed());
    change(400000, {{0, 0.51}});
    run();
    EXPECT_TRUE(engine()->isHostBypassed());

    // Under this host name the program id is refused and logged like the unknown id 399999, and no
    // program change reaches the engine.
    restart("Cubase");
    LogCapture log;
    change(400001, {{0, 5.0 / 127.0}});
    change(399999, {{0, 0.5}});
    run();
    const std::string text = log.take();
    EXPECT_NE(text.find("VST3 got bad parameter 400001"), std::string::npos);
    EXPECT_NE(text.find("VST3 got bad parameter 399999"), std::string::npos);
    EXPECT_TRUE(engine()->programs.empty());
}

TEST_F(VST3Process, BypassPassesTheInputThroughToSeparateOutputs)
{
    // The bypass arrives with the very block it must already affect: all 64 samples have to
    // replace the 9.0 left in the outputs.
    change(400000, {{0, 1.0}});
    run();
    for (int c = 0; c < 2; ++c)
        for (float v : out[c])
            ASSERT_FLOAT_EQ(v, in[c][0]) << "channel " << c;
}

TEST_F(VST3Process, NoteEvents)
{
    // Pitch 130 is limited to 127 and 50 cents add a half, giving 127.5. Velocity 0.5 becomes 63.5
    // on the 0..127 scale.
    Event high = vst3_host::noteOn(7, 20, 130, 0.5f, 50.0f);
    Event nan = vst3_host::noteOn(8, 2, 60, 1.0f, std::numeric_limits<float>::quiet_NaN());
    Event off = vst3_host::noteOff(9, 3, 61);
    Event pressure{};
    pressure.type = Event::kPolyPressureEvent;
    pressure.sampleOffset = 11;
    pressure.polyPressure = PolyPressureEvent{4, 62, 0.75f, -1};
    // A data event yields no call, so five events in make four calls out.
    Event sysex{};
    sysex.type = Event::kDataEvent;
    for (Event* e : {&high, &nan, &off, &pressure, &sysex})
        events->addEvent(*e);
    run();
    const auto& midi = engine()->midi;
    ASSERT_EQ(midi.size(), 4u);
    EXPECT_EQ(midi[0].type, 0);
    EXPECT_EQ(midi[0].channel, 0) << "channel 20 becomes 0";
    EXPECT_EQ(midi[0].offset, 7);
    EXPECT_FLOAT_EQ(midi[0].first, 127.5f);
    EXPECT_FLOAT_EQ(midi[0].second, 63.5f);
    EXPECT_FLOAT_EQ(midi[1].first, 60.0f) << "a NaN tuning is ignored";
    EXPECT_FLOAT_EQ(midi[2].second, 0.0f) << "note off";
    EXPECT_EQ(midi[2].channel, 3);
    EXPECT_EQ(midi[3].type, 6);
    EXPECT_FLOAT_EQ(midi[3].first, 62.0f);
    // Pressure stays on its 0..1 scale, unlike note velocity.
    EXPECT_FLOAT_EQ(midi[3].second, 0.75f);
}

TEST_F(VST3Process, TransportTempoAndSignature)
{
    KT_ProcessInfo* info = engine()->getProcessInfo();
    // The tempo passed is 0, which must not replace the engine's 120 BPM.
    ProcessContext context = vst3_host::playingContext(48000.0, 0.0, 8.0);
    context.timeSigNumerator = 6;
    context.timeSigDenominator = 8;
    run(&context);
    EXPECT_DOUBLE_EQ(info->tempo, 120.0);
    // Six eighths are 6 * 4 / 8 = 3 quarters.
    EXPECT_FLOAT_EQ(info->QuartersPerBar, 3.0f);
    EXPECT_EQ(info->HostPlaying, 1);
    EXPECT_DOUBLE_EQ(info->UpBeatQuarter, context.barPositionMusic);
    // Without a context the signature falls back to 4/4 instead of keeping the 6/8 of the block
    // before.
    run(nullptr);
    EXPECT_DOUBLE_EQ(info->tempo, 120.0);
    EXPECT_FLOAT_EQ(info->QuartersPerBar, 4.0f);
}

// Each value of the context counts only with its valid flag; one the host leaves out keeps what the engine has
// without a context (120 BPM, 4/4, position and bar start 0).
TEST_F(VST3Process, EachContextValueCountsOnlyWithItsValidFlag)
{
    using PC = ProcessContext;
    constexpr uint32 kAll = PC::kPlaying | PC::kTempoValid | PC::kTimeSigValid | PC::kProjectTimeMusicValid
        | PC::kBarPositionValid;
    struct Case {
        const char* what;
        uint32 state;
        double expectTempo;
        float expectQuartersPerBar;
        double expectQuarter, expectBarStart;
    };
    const Case cases[] = {
        { "every value valid", kAll, 97.0, 3.0f, 10.0, 8.0 },
        { "no tempo flag", kAll & ~uint32(PC::kTempoValid), 120.0, 3.0f, 10.0, 8.0 },
        { "no signature flag", kAll & ~uint32(PC::kTimeSigValid), 97.0, 4.0f, 10.0, 8.0 },
        { "no position flag", kAll & ~uint32(PC::kProjectTimeMusicValid), 97.0, 3.0f, 0.0, 8.0 },
        { "no bar flag", kAll & ~uint32(PC::kBarPositionValid), 97.0, 3.0f, 10.0, 0.0 },
        { "only playing", PC::kPlaying, 120.0, 4.0f, 0.0, 0.0 },
    };
    KT_ProcessInfo* info = engine()->getProcessInfo();
    // The cases share one engine, so they also show that nothing lingers: the second expects 120
    // right after the first has set 97.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProcessContext context = vst3_host::playingContext(48000.0, 97.0, 10.0);
        context.timeSigNumerator = 6;
        context.timeSigDenominator = 8;
        // The context still holds 97 BPM, 6/8 and its positions; clearing a flag is all that makes
        // a value count as left out.
        context.state = c.state;
        run(&context);
        EXPECT_DOUBLE_EQ(info->tempo, c.expectTempo);
        EXPECT_FLOAT_EQ(info->QuartersPerBar, c.expectQuartersPerBar);
        EXPECT_DOUBLE_EQ(info->inQuarter, c.expectQuarter);
        EXPECT_DOUBLE_EQ(info->UpBeatQuarter, c.expectBarStart);
        EXPECT_EQ(info->HostPlaying, 1);
    }
}

TEST_F(VST3Process, BusesMapOntoTheProcessRecord)
{
    KT_ProcessInfo* info = engine()->getProcessInfo();
    outBus.numChannels = 1;
    run();
    EXPECT_EQ(info->outputs[0], outPtr[0]);
    // Both pointers are the same buffer, while the input keeps its two separate channels.
    EXPECT_EQ(info->outputs[1], outPtr[0]) << "a mono output feeds both engine channels";
    EXPECT_EQ(info->inputs[1], inPtr[1]);

    const int renders = engine()->renders;
    run(nullptr, 0);
    EXPECT_EQ(engine()->renders, renders + 1) << "a block of 0 samples still renders";
    EXPECT_EQ(info->outputs[0], nullptr);

    // With no output channels process still answers kResultOk, which run asserts, but the render
    // count stays put.
    outBus.numChannels = 0;
    run();
    EXPECT_EQ(engine()->renders, renders + 1) << "no output: no render";
}

TEST_F(VST3Process, MeterChangesGoBackToTheHost)
{
    const int level = engine()->param("Gain", "Level");
    const KT_parameter* record = engine()->getParamInfo(level);
    // The engine reports the plain value 1.0; on the 0 to 2 range the host must receive 0.5.
    component->parameterChanged(level, 1.0f);
    run();
    ASSERT_EQ(outChanges->getParameterCount(), 1);
    IParamValueQueue* queue = outChanges->getParameterData(0);
    EXPECT_EQ(queue->getParameterId(), ParamID(record->publishedIndex));
    // Starting both at -1 shows that getPoint really wrote them, since 0 is a valid offset.
    int32 offset = -1;
    ParamValue value = -1;
    ASSERT_EQ(queue->getPoint(0, offset, value), kResultOk);
    EXPECT_EQ(offset, 0);
    EXPECT_DOUBLE_EQ(value, 0.5);
    // run does not empty this list, so without the clear the first change would still be counted
    // after the next block.
    outChanges->clear();
    run();
    EXPECT_EQ(outChanges->getParameterCount(), 0) << "sent once";
    for (int i = 0; i < 2000; ++i)
        component->parameterChanged(level, 0.5f);
    run(); // the full list drops the rest silently and empties
    run();
}

TEST_F(VST3Process, AnOfflineFirstBlockLeavesTheRestartToTheMainThreadTick)
{
    // The first offline block runs the engine timer's work on the audio thread; restartComponent, which the
    // timer's code 11 sends, belongs to the main thread and waits for its next tick.
    ProcessSetup offline{kOffline, kSample32, kBlock, 48000.0};
    ASSERT_EQ(component->setupProcessing(offline), kResultOk);
    engine()->notifyHost(KT_HostCode::kAllParametersChanged, 0);
    run();
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(handler->calls.empty()) << handler->calls.front();
    // Ticking from the test's own thread, outside process, delivers the held restart exactly once.
    engine()->timerTick();
    ASSERT_EQ(handler->calls.size(), 1u);
    EXPECT_EQ(handler->calls[0].rfind("restart ", 0), 0u);
}
