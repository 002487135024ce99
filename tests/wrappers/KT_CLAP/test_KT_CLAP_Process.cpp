// The audio side: the process record, host events reaching the engine in
// their windows (and forwarded), transport, editor events and engine
// parameter changes back to the host.
#include "ClapFixture.h"

#include "KT_ParaMan.h"
#include "KT_parameter.h"
#include "LogCapture.h"

#include <algorithm>
#include <random>

using namespace clap_test;

namespace {

// Plays the host's audio side. A test fills in with events, run() sends them with one stereo
// block, and the recording engine's lists show which calls they became, while out holds what went
// back to the host. In the other direction, editor events, engine notifications and meter changes
// are pushed into the plug-in and appear in out after the next block, or in the fake host's
// counters after onEngineIdle(). run() clears out but not in, so a test that runs several blocks
// must clear in itself or the same events are sent again.
class ClapProcess : public ClapFixture {
protected:
    // Each call makes a further instance, so tests that need a fresh engine per case call it
    // inside their loop. EXPECT is used because the function returns a reference, which ASSERT
    // does not allow.
    Instance& active(uint32_t maxFrames = 512)
    {
        Instance& instance = make();
        EXPECT_TRUE(instance.activate(48000.0, maxFrames));
        return instance;
    }
    clap_process_status run(Instance& instance, uint32_t frames, const clap_event_transport_t* transport = nullptr)
    {
        // At least one frame is allocated, so a block of 0 frames still comes with real buffers.
        AudioBlock audio(std::max(frames, 1u), 2, false);
        out.events.clear();
        const clap_process_status status = instance.process(audio, frames, in, out, transport);
        // The output is examined on each block, so every test that uses run() also checks the
        // audio.
        EXPECT_TRUE(audio.outputIsClean(frames));
        return status;
    }
    // The published id and engine index of the first automatable, continuous parameter.
    const KT_parameter* automatable(Instance& instance)
    {
        KT_AudioMan& engine = engineOf(instance);
        for (int i = 0; i < engine.getNumParameters(true); ++i) {
            const KT_parameter* p = engine.getParamInfo(i, true);
            // The caller gets the engine's own description, with ParamID for engine calls and
            // publishedIndex for the host. The result is null when nothing fits, and callers
            // assert on it before use.
            if (p && (p->flags & KT_parameter::kAutomatable) && p->kind() == KT_parameter::kKindContinuous)
                return p;
        }
        return nullptr;
    }
    InputEvents in;
    OutputEvents out;
};

TEST_F(ClapProcess, WithoutTransportTheEngineSees110BeatsIn4)
{
    Instance& instance = active();
    ASSERT_EQ(run(instance, 256), CLAP_PROCESS_CONTINUE);
    // The record is fetched once and read again after later blocks, so the engine has to update it
    // in place.
    const KT_ProcessInfo* info = engineOf(instance).getProcessInfo();
    EXPECT_EQ(info->tempo, 110.0);
    EXPECT_EQ(info->QuartersPerBar, 4.0f);
    EXPECT_EQ(info->numSamples, 256);

    const clap_event_transport_t transport = transportEvent(90.0, 6, 8, true, 10.0);
    ASSERT_EQ(run(instance, 256, &transport), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(info->tempo, 90.0);
    // A bar of 6/8 is 6 * 4 / 8 = 3 quarters.
    EXPECT_EQ(info->QuartersPerBar, 3.0f);
    EXPECT_EQ(info->HostPlaying, 1);
}

// The block's transport is a typed record, whole whatever its header says (Qtractor leaves the header zero): the
// host's tempo and play state reach the engine either way. Each value counts only with its flag; a value the
// host does not flag keeps what the engine has without a transport (110 BPM, 4 quarters per bar, position 0).
TEST_F(ClapProcess, TheBlocksTransportIsReadWhateverItsHeaderEachValueByItsFlag)
{
    // Loop flags are left out on purpose of the comparison: the cases below take single bits away
    // from this set, and what is missing then has one cause.
    constexpr uint32_t kAll = CLAP_TRANSPORT_HAS_TEMPO | CLAP_TRANSPORT_HAS_BEATS_TIMELINE
        | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE | CLAP_TRANSPORT_HAS_TIME_SIGNATURE | CLAP_TRANSPORT_IS_PLAYING;
    struct Case {
        const char* what;
        bool zeroHeader;
        uint32_t flags;
        double tempo;
        double expectTempo;
        float expectQuartersPerBar;
        double expectQuarter;
    };
    const Case cases[] = {
        { "header filled", false, kAll, 120.0, 120.0, 3.0f, 10.0 },
        { "header zero", true, kAll, 120.0, 120.0, 3.0f, 10.0 },
        { "no tempo flag", true, kAll & ~uint32_t(CLAP_TRANSPORT_HAS_TEMPO), 120.0, 110.0, 3.0f, 10.0 },
        { "tempo 0 flagged", false, kAll, 0.0, 110.0, 3.0f, 10.0 },
        { "no time signature flag", true, kAll & ~uint32_t(CLAP_TRANSPORT_HAS_TIME_SIGNATURE), 120.0, 120.0, 4.0f,
          10.0 },
        { "no beats timeline", true, kAll & ~uint32_t(CLAP_TRANSPORT_HAS_BEATS_TIMELINE), 120.0, 120.0, 3.0f, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new instance for each case: values left by the previous transport would otherwise hide
        // whether an unflagged value falls back to the default.
        Instance& instance = active();
        const KT_ProcessInfo* info = engineOf(instance).getProcessInfo();
        clap_event_transport_t transport = transportEvent(c.tempo, 3, 4, true, 10.0);
        // Beat and second positions are fixed-point numbers, hence the factors. The values fit
        // together: bars of three quarters put a bar start at 9, and quarter 10 at 120 BPM is
        // second 5.
        transport.bar_start = 9 * CLAP_BEATTIME_FACTOR;
        transport.song_pos_seconds = 5 * CLAP_SECTIME_FACTOR;
        // This replaces the flags set by transportEvent(), so the case alone decides which values
        // count.
        transport.flags = c.flags;
        if (c.zeroHeader)
            transport.header = {};
        ASSERT_EQ(run(instance, 256, &transport), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(info->tempo, c.expectTempo);
        EXPECT_EQ(info->QuartersPerBar, c.expectQuartersPerBar);
        EXPECT_EQ(info->HostPlaying, 1) << "the play state is seen";
        EXPECT_EQ(info->inQuarter, c.expectQuarter);
        // The second block differs in the play flag alone, so HostPlaying must follow that bit and
        // not the mere presence of a transport.
        transport.flags &= ~uint32_t(CLAP_TRANSPORT_IS_PLAYING);
        ASSERT_EQ(run(instance, 256, &transport), CLAP_PROCESS_CONTINUE);
        EXPECT_EQ(info->HostPlaying, 0) << "and its stop";
    }
}

TEST_F(ClapProcess, TransportThatStopsLoopingClearsTheLoop)
{
    Instance& instance = active();
    clap_event_transport_t transport = transportEvent(120.0, 4, 4, true, 0.0);
    transport.flags |= CLAP_TRANSPORT_IS_LOOP_ACTIVE;
    // The loop positions are fixed-point beats as well: 4 times the factor must reach the engine
    // as 4.0 quarters.
    transport.loop_start_beats = 4 * CLAP_BEATTIME_FACTOR;
    transport.loop_end_beats = 8 * CLAP_BEATTIME_FACTOR;
    run(instance, 128, &transport);
    const KT_ProcessInfo* info = engineOf(instance).getProcessInfo();
    EXPECT_EQ(info->loopActive, 1);
    EXPECT_EQ(info->loopStartQuarter, 4.0);
    EXPECT_EQ(info->loopEndQuarter, 8.0);
    // The start and end positions stay in the record; the cleared flag alone has to switch the
    // loop off.
    transport.flags &= ~uint32_t(CLAP_TRANSPORT_IS_LOOP_ACTIVE);
    run(instance, 128, &transport);
    EXPECT_EQ(info->loopActive, 0);
    // A time signature without denominator does not divide by zero.
    transport.tsig_denom = 0;
    EXPECT_EQ(run(instance, 128, &transport), CLAP_PROCESS_CONTINUE);
}

TEST_F(ClapProcess, NoteVelocitiesMapOntoMidiAndEveryNoteEventIsForwarded)
{
    Instance& instance = active();
    RecordingEngine& engine = engineOf(instance);
    // CLAP velocities of 0 to 1 become MIDI velocities of 1 to 127. The lower end is 1 because a
    // MIDI note-on of velocity 0 means note-off, so 0.0 must arrive as 1 and 1.0 as 127.
    in.add(noteEvent(CLAP_EVENT_NOTE_ON, 0, 60, 0.0));
    in.add(noteEvent(CLAP_EVENT_NOTE_ON, 10, 62, 1.0, 3));
    in.add(noteEvent(CLAP_EVENT_NOTE_OFF, 20, 60, 0.5));
    in.add(midiEvent(30, 0x91, 64, 0));
    in.add(midiEvent(40, 0x92, 65, 100));
    clap_event_midi_sysex_t sysex {};
    const uint8_t bytes[3] = { 0xF0, 0x7E, 0xF7 };
    sysex.header = { sizeof sysex, 50, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_MIDI_SYSEX, 0 };
    // The event carries a pointer to the bytes, so the array has to live until the block has been
    // processed.
    sysex.buffer = bytes;
    sysex.size = 3;
    in.add(sysex);
    clap_event_note_t foreign = noteEvent(CLAP_EVENT_NOTE_ON, 60, 70, 1.0);
    // Event types have their meaning within a space, so the same type number in space 7 is not a
    // note. This event is added last so that input and output indices still match in the
    // comparison below.
    foreign.header.space_id = 7;
    in.add(foreign);
    run(instance, 256);

    // Seven events go in and five become engine values: three CLAP notes and two MIDI notes. The
    // sysex message is forwarded only, and the foreign event is dropped.
    ASSERT_EQ(engine.values.size(), 5u);
    EXPECT_EQ(engine.values[0].field2, 1.0f) << "a note-on of velocity 0 is the softest note, not a note-off";
    EXPECT_EQ(engine.values[0].field1, 60.0f);
    EXPECT_EQ(engine.values[1].field2, 127.0f);
    EXPECT_EQ(engine.values[1].id, 3);
    // The note-off was sent with velocity 0.5, yet its value is 0: the release velocity is not
    // passed on here.
    EXPECT_EQ(engine.values[2].field2, 0.0f);
    EXPECT_EQ(engine.values[3].field2, 0.0f) << "a MIDI note-on of velocity 0 ends the note";
    EXPECT_EQ(engine.values[3].id, 1);
    EXPECT_EQ(engine.values[4].field2, 100.0f);
    // Everything but the foreign event comes back unchanged, in order.
    ASSERT_EQ(out.events.size(), 6u);
    // Whole events are compared byte by byte, header included, with the length taken from the
    // header's own size field.
    for (size_t i = 0; i < 6; ++i)
        EXPECT_EQ(out.events[i], std::vector<unsigned char>(
                                     reinterpret_cast<const unsigned char*>(in.list()->get(in.list(), uint32_t(i))),
                                     reinterpret_cast<const unsigned char*>(in.list()->get(in.list(), uint32_t(i)))
                                         + in.list()->get(in.list(), uint32_t(i))->size));
}

TEST_F(ClapProcess, MidiChannelMessagesReachTheirEngineOperations)
{
    Instance& instance = active();
    RecordingEngine& engine = engineOf(instance);
    // The low four bits of the status byte are the channel: 0xB2 is a controller message on
    // channel 2, which the engine's learn record must show as id 2 with controller number 7.
    in.add(midiEvent(0, 0xB2, 7, 99));
    in.add(midiEvent(1, 0xC0, 5, 0));
    in.add(midiEvent(2, 0xE1, 0, 64));
    in.add(midiEvent(3, 0xA0, 60, 127));
    // 0xF8 is the MIDI clock, a system message without a channel. It must not join the pitch bend
    // in raw, which is expected to hold one entry.
    in.add(midiEvent(4, 0xF8, 0, 0));
    run(instance, 64);
    ASSERT_EQ(engine.learns.size(), 1u);
    EXPECT_EQ(engine.learns[0].id, 2);
    EXPECT_EQ(engine.learns[0].field1, 7.0f);
    EXPECT_EQ(engine.programs, std::vector<int> { 5 });
    ASSERT_EQ(engine.raw.size(), 1u);
    EXPECT_EQ(engine.raw[0].type, 0xE1);
    // The pitch bend's own decoding queues an event too; the pressure is the host's.
    const auto pressure = std::find_if(engine.values.begin(), engine.values.end(),
                                       [](const auto& call) { return call.type == KT_MidiEvent::kPressure; });
    ASSERT_NE(pressure, engine.values.end());
    EXPECT_EQ(pressure->field1, 60.0f);
    // The pressure byte 127 is scaled to 1.0, the same 0 to 1 range in which CLAP expressions
    // arrive.
    EXPECT_FLOAT_EQ(pressure->field2, 1.0f);
}

TEST_F(ClapProcess, ExpressionsBecomeEngineEventsWithTheirValues)
{
    Instance& instance = active();
    RecordingEngine& engine = engineOf(instance);
    clap_event_note_expression_t e {};
    e.header = { sizeof e, 5, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_NOTE_EXPRESSION, 0 };
    // One record is filled, added, changed and added again; key, channel and note id stay the same
    // for both events.
    e.expression_id = CLAP_NOTE_EXPRESSION_TUNING;
    e.note_id = 9;
    e.channel = 2;
    e.key = 61;
    e.value = -3.5;
    in.add(e);
    e.expression_id = CLAP_NOTE_EXPRESSION_PRESSURE;
    e.value = 0.25;
    in.add(e);
    run(instance, 64);
    // The two expressions take different ways: tuning arrives in events with its double value,
    // pressure in values like a MIDI pressure message.
    ASSERT_GE(engine.events.size(), 1u);
    const KT_MidiEvent& tuning = engine.events[0];
    EXPECT_EQ(tuning.type, KT_MidiEvent::kNoteTuning);
    EXPECT_EQ(tuning.id, 2);
    EXPECT_EQ(tuning.key, 61);
    EXPECT_EQ(tuning.noteId, 9);
    // -3.5 is negative and must pass without clamping. It is exact in float as well as double, so
    // plain equality is enough for both fields.
    EXPECT_EQ(tuning.value, -3.5);
    EXPECT_EQ(tuning.field2, -3.5f);
    ASSERT_EQ(engine.values.size(), 1u);
    EXPECT_EQ(engine.values[0].type, KT_MidiEvent::kPressure);
    EXPECT_EQ(engine.values[0].field2, 0.25f);
    EXPECT_EQ(out.ofType(CLAP_EVENT_NOTE_EXPRESSION).size(), 2u);
}

TEST_F(ClapProcess, EventsAreDeliveredOnceInTheirWindowsWithOffsets)
{
    Instance& instance = active();
    RecordingEngine& engine = engineOf(instance);
    // The times cover the first frame, the last frame of 256 and two in between, in the rising
    // order CLAP asks for.
    for (uint32_t t : { 0u, 100u, 200u, 255u })
        in.add(noteEvent(CLAP_EVENT_NOTE_ON, t, int16_t(40 + t % 50), 0.5));
    run(instance, 256);
    // A count of four shows that no event is lost or repeated when the block is split. Positions
    // 200 and 255 handed on unchanged would fail the bound below, so the timestamps must be
    // relative to a window.
    ASSERT_EQ(engine.values.size(), 4u);
    // Each event's offset lies inside the engine's current window of at most 64 samples.
    for (const auto& call : engine.values)
        EXPECT_LT(call.timestamp, 64u + 64u);
}

TEST_F(ClapProcess, AnEventBeforeItsWindowIsLoggedAndStillDelivered)
{
    Instance& instance = active();
    RecordingEngine& engine = engineOf(instance);
    in.add(noteEvent(CLAP_EVENT_NOTE_ON, 200, 60, 0.5));
    in.add(noteEvent(CLAP_EVENT_NOTE_ON, 10, 61, 0.5)); // the host broke the time order
    // The capture has to exist before the block runs, since the line is written during processing.
    LogCapture capture;
    run(instance, 256);
    const std::string text = capture.take();
    // The line names the event's index and time: index 1 at frame 10, which comes after an event
    // at 200.
    EXPECT_NE(text.find("out of order event 1 - 10"), std::string::npos) << text;
    ASSERT_EQ(engine.values.size(), 2u);
    EXPECT_EQ(engine.values[1].field1, 61.0f);
}

TEST_F(ClapProcess, ABlockOfNoFramesRendersNothing)
{
    Instance& instance = active();
    in.add(noteEvent(CLAP_EVENT_NOTE_ON, 0, 60, 0.5));
    // The note at frame 0 has no frame to sound in, so it must not reach the engine although the
    // call itself succeeds.
    EXPECT_EQ(run(instance, 0), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(engineOf(instance).values.empty());
}

TEST_F(ClapProcess, HostValuesWithAndWithoutCookiesSetTheParameter)
{
    Instance& instance = active();
    const KT_parameter* p = automatable(instance);
    ASSERT_NE(p, nullptr);
    const clap_id id = clap_id(p->publishedIndex);
    // The middle of the range is tried first and the minimum afterwards, so the second value is a
    // visible change from the first.
    const double mid = (double(p->min) + double(p->max)) / 2.0;
    in.add(paramValueEvent(0, id, mid, nullptr));
    run(instance, 64);
    EXPECT_FLOAT_EQ(engineOf(instance).getParameterValue(p->ParamID, false), float(mid));
    in.clear();
    // A cookie the plug-in never gave out, pointing at an unrelated int. The id has to decide;
    // treating the pointer as a parameter would read foreign memory.
    int cookie = 0;
    in.add(paramValueEvent(0, id, double(p->min), &cookie));
    run(instance, 64);
    EXPECT_FLOAT_EQ(engineOf(instance).getParameterValue(p->ParamID, false), p->min);
    in.clear();
    // An id that no parameter has must be dropped with a log line and not stop the block.
    in.add(paramValueEvent(0, 999999, 0.5));
    run(instance, 64);
    EXPECT_TRUE(host.logged("host automating unknown parameter"));
}

TEST_F(ClapProcess, AnEditorGestureHoldsOffHostAutomation)
{
    Instance& instance = active();
    const KT_parameter* p = automatable(instance);
    ASSERT_NE(p, nullptr);
    KT_CLAP_Plugin& plugin = pluginOf(instance);
    const clap_id id = clap_id(p->publishedIndex);
    // The editor holds the maximum while the host sends the minimum, so a host value that slips
    // through is seen at once.
    const float held = p->max;
    // Editor events name the parameter by the engine's ParamID. On the way out it is translated to
    // the published index, which the param_id check below confirms.
    plugin.pushGuiEvent({ p->ParamID, 0.0f, false, 0, CLAP_EVENT_PARAM_GESTURE_BEGIN });
    plugin.pushGuiEvent({ p->ParamID, held, true, 0, CLAP_EVENT_PARAM_VALUE });
    run(instance, 64);
    ASSERT_EQ(out.ofType(CLAP_EVENT_PARAM_GESTURE_BEGIN).size(), 1u);
    ASSERT_EQ(out.ofType(CLAP_EVENT_PARAM_VALUE).size(), 1u);
    EXPECT_EQ(out.as<clap_event_param_value_t>(out.ofType(CLAP_EVENT_PARAM_VALUE)[0]).param_id, id);

    // The gesture begun in the previous block is still open, so the host's value is ignored
    // without ending the block or the gesture.
    in.add(paramValueEvent(0, id, double(p->min)));
    run(instance, 64);
    EXPECT_FLOAT_EQ(engineOf(instance).getParameterValue(p->ParamID, false), held);

    // Without this the host's minimum would be sent again together with the end of the gesture,
    // and the last step would prove nothing.
    in.clear();
    plugin.pushGuiEvent({ p->ParamID, 0.0f, false, 0, CLAP_EVENT_PARAM_GESTURE_END });
    run(instance, 64);
    EXPECT_EQ(out.ofType(CLAP_EVENT_PARAM_GESTURE_END).size(), 1u);
    // The end went out with the previous block, so this one is the first in which the host may set
    // the parameter again.
    in.add(paramValueEvent(0, id, double(p->min)));
    run(instance, 64);
    EXPECT_FLOAT_EQ(engineOf(instance).getParameterValue(p->ParamID, false), p->min);
}

TEST_F(ClapProcess, FlushAppliesHostValuesOutsideProcessing)
{
    // The instance is made but not activated: flush is the host's way to deliver values when no
    // blocks run.
    Instance& instance = make();
    const KT_parameter* p = automatable(instance);
    ASSERT_NE(p, nullptr);
    in.add(paramValueEvent(0, clap_id(p->publishedIndex), double(p->max)));
    // flush handles parameter events; the note in the same list must leave no trace in the engine.
    in.add(noteEvent(CLAP_EVENT_NOTE_ON, 0, 60, 1.0));
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    params->flush(instance.plugin, in.list(), out.list());
    EXPECT_FLOAT_EQ(engineOf(instance).getParameterValue(p->ParamID, false), p->max);
    EXPECT_TRUE(engineOf(instance).values.empty());
}

// Stop-processing keeps the instance active, and the host's audio thread may end there and its id go to a
// later thread: from the stop until the next block no thread applies changes itself, that one included.
TEST_F(ClapProcess, AfterStopProcessingNoThreadCountsAsTheAudioThread)
{
    Instance& instance = active();
    KT_ParaMan* core = engineOf(instance).getParaMan();
    ASSERT_NE(core, nullptr);
    run(instance, 64);
    // Both flags start with the opposite of what is expected, so a lambda that never ran would
    // fail the test.
    bool whileProcessing = true;
    bool afterStop = false;
    host.onAudioThread([&] {
        // handsOver() tells whether the calling thread must leave a change to the audio thread.
        // After a block the audio thread gets false and applies its changes itself.
        whileProcessing = core->handsOver();
        instance.plugin->stop_processing(instance.plugin);
        afterStop = core->handsOver();
    });
    EXPECT_FALSE(whileProcessing);
    EXPECT_TRUE(afterStop);
    EXPECT_TRUE(core->handsOver()) << "the main thread waits for the blocks too";
    bool restarted = true;
    host.onAudioThread([&] { instance.plugin->start_processing(instance.plugin); });
    run(instance, 64);
    // Restarting is followed by a block before the question is asked, because the thread is
    // recognised by processing and not by start_processing() alone.
    host.onAudioThread([&] { restarted = core->handsOver(); });
    EXPECT_FALSE(restarted) << "the next block names the audio thread again";
}

TEST_F(ClapProcess, EngineChangesReachTheHostOnlyForAutomatableParametersAndAfterStartUp)
{
    Instance& instance = active();
    KT_CLAP_Plugin& plugin = pluginOf(instance);
    RecordingEngine& engine = engineOf(instance);
    const KT_parameter* p = automatable(instance);
    ASSERT_NE(p, nullptr);
    // A meter change reported during render is no edit: hosts take every value event for one (some mark
    // their project changed), so a meter the host sees makes it re-read the values on the next idle step;
    // one it does not see makes nothing.
    const KT_parameter* hidden = nullptr;
    // The list behind false is searched here, unlike in automatable(), since a parameter the host
    // cannot automate need not be in the published one.
    for (int i = 0; i < engine.getNumParameters(false) && !hidden; ++i) {
        const KT_parameter* q = engine.getParamInfo(i, false);
        if (q && !(q->flags & KT_parameter::kAutomatable))
            hidden = q;
    }
    ASSERT_NE(hidden, nullptr);
    // Work left waiting by start-up is done here, so the rescans counted below come from the meter
    // changes alone.
    KT_CLAP_Plugin::onEngineIdle(&plugin);
    for (const KT_parameter* meter : { hidden, p }) {
        SCOPED_TRACE(meter->longName);
        host.paramRescans.clear();
        host.onAudioThread([&] { plugin.parameterChanged(meter->ParamID, 0.5f); });
        run(instance, 64);
        EXPECT_TRUE(out.ofType(CLAP_EVENT_PARAM_VALUE).empty());
        KT_CLAP_Plugin::onEngineIdle(&plugin);
        // The automatable parameter must cause exactly one rescan of values, the hidden one none
        // at all.
        EXPECT_EQ(host.paramRescans, meter == p ? std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES }
                                                : std::vector<uint32_t> {});
    }
    EXPECT_EQ(host.dirtyMarks.load(), 0);

    // An engine change made on the main thread waits for the next block; inside the start-up window it stays
    // away from the host.
    engine.notifyHost(KT_HostCode::kParameterChanged, p->ParamID);
    run(instance, 64);
    EXPECT_TRUE(out.ofType(CLAP_EVENT_PARAM_VALUE).empty());
    // The window is measured on the test clock, so moving it two seconds ahead ends start-up
    // without a real wait. The identical notification before and after the step shows that time
    // alone makes the difference.
    TestClock::seconds += 2.0;
    engine.notifyHost(KT_HostCode::kParameterChanged, p->ParamID);
    run(instance, 64);
    ASSERT_EQ(out.ofType(CLAP_EVENT_PARAM_VALUE).size(), 1u);
    // The flag tells the host not to write the change into its automation, as it came from the
    // engine and not from the user's hand.
    EXPECT_EQ(out.as<clap_event_param_value_t>(out.ofType(CLAP_EVENT_PARAM_VALUE)[0]).header.flags,
              uint32_t(CLAP_EVENT_DONT_RECORD));
}

TEST_F(ClapProcess, VoiceEndsBecomeNoteEndEvents)
{
    Instance& instance = active();
    // One number carries both values: 3 * 65536 + 64 = 196672, and dividing by 65536 gives channel
    // 3 with key 64 as the remainder.
    host.onAudioThread([&] { engineOf(instance).notifyHost(9, 3 * 65536 + 64); });
    run(instance, 32);
    ASSERT_EQ(out.ofType(CLAP_EVENT_NOTE_END).size(), 1u);
    const auto& end = out.as<clap_event_note_t>(out.ofType(CLAP_EVENT_NOTE_END)[0]);
    EXPECT_EQ(end.channel, 3);
    EXPECT_EQ(end.key, 64);
    // The end is placed on the last frame of the block that reports it, which is 31 for 32 frames.
    EXPECT_EQ(end.header.time, 31u);
}

TEST_F(ClapProcess, AllValuesChangedOnTheAudioThreadRescansOnTheNextIdle)
{
    Instance& instance = active();
    host.onAudioThread([&] { engineOf(instance).notifyHost(KT_HostCode::kAllParametersChanged, 0); });
    // A rescan belongs to the main thread in CLAP, so nothing may reach the host while the audio
    // thread is making the call. The message waits for the idle step below.
    EXPECT_TRUE(host.paramRescans.empty());
    KT_CLAP_Plugin::onEngineIdle(&pluginOf(instance));
    EXPECT_EQ(host.paramRescans, std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES });
    EXPECT_EQ(host.dirtyMarks.load(), 0) << "a rescan is no change the user made";
    EXPECT_GE(host.voiceInfoChanges.load(), 1);
}

TEST_F(ClapProcess, AFullRingDropsTheMessageWithItsLine)
{
    Instance& instance = active();
    LogCapture capture;
    host.onAudioThread([&] {
        // Nothing empties the ring while this loop runs. 4095 messages fit, the last of the 4096
        // finds no room and is dropped with a log line.
        for (int i = 0; i < 4096; ++i)
            engineOf(instance).notifyHost(KT_HostCode::kTitlesChanged, 0);
    });
    const std::string text = capture.take();
    EXPECT_NE(text.find("CLAP: Host Callback couldn't be enqueued and will be dropped!"), std::string::npos);
    KT_CLAP_Plugin::onEngineIdle(&pluginOf(instance));
    // The waiting messages are not merged: each of the 4095 that were kept leads to a rescan of
    // its own.
    EXPECT_EQ(host.paramRescans.size(), 4095u);
}

TEST_F(ClapProcess, RandomAudioAtSeveralRatesAndBlockSizesStaysClean)
{
    // The fixed seed repeats the same noise in each run, so a failure can be reproduced.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    for (double rate : { 44100.0, 96000.0 }) {
        Instance& instance = make();
        ASSERT_TRUE(instance.activate(rate, 4096));
        // The sizes mix multiples of 16 (64, 4096) with odd ones (1, 17, 333) and go up to the
        // activated maximum; a larger block would break the promise made to activate().
        for (uint32_t frames : { 1u, 17u, 64u, 333u, 4096u }) {
            for (bool inPlace : { false, true }) {
                AudioBlock audio(frames, 2, inPlace);
                for (uint32_t c = 0; c < 2; ++c)
                    for (float& s : audio.input(c))
                        s = sample(random);
                // This test calls process() directly and not through run(), so the note of the
                // previous size has to be removed here; its time could lie outside a smaller
                // block.
                in.clear();
                // Half the block length is always a valid frame: 0 for 1 frame, 8 for 17 and 2048
                // for 4096.
                in.add(noteEvent(CLAP_EVENT_NOTE_ON, frames / 2, 60, 0.8));
                ASSERT_EQ(instance.process(audio, frames, in, out), CLAP_PROCESS_CONTINUE);
                EXPECT_TRUE(audio.outputIsClean(frames)) << rate << " " << frames << " " << inPlace;
            }
        }
        // reset() comes before deactivate() because CLAP allows it on an active instance only.
        instance.reset();
        instance.deactivate();
    }
}

} // namespace
