// One instance's life cycle, ports and latency: configurations and port
// descriptions, requested configurations, note ports, wrapper hosts, timers,
// render mode and the latency-change restart.
#include "ClapFixture.h"

#include "KT_ParaMan.h"
#include "KT_ProcessDescription.h"

#include <cstring>
#include <string>

using namespace clap_test;

namespace {

// Drives an instance through the tables a host uses for ports, notes, rendering, timers and
// latency, and reads the outcome back from the engine or from the fake host's counters. Port
// changes go in through the configuration tables and are verified through the audio-ports table.
// The latency tests depend on the order of activate, process or notify, deactivate and activate
// again, because a change made while active is reported to the host later. Instances belong to the
// fixture, so a test that brings its own host must clear them before that host goes out of scope.
class ClapPlugin : public ClapFixture {};

// The fields follow the order of the CLAP struct. The type text and the map are stored as
// pointers, so both must outlive the calls that read the request.
clap_audio_port_configuration_request_t request(bool input, uint32_t port, uint32_t channels, const char* type,
                                                const uint8_t* map = nullptr)
{
    return { input, port, channels, type, map };
}

TEST_F(ClapPlugin, OffersMonoAndStereoWithStereoSelected)
{
    Instance& instance = make();
    const auto* configs = instance.extension<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    const auto* ports = instance.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(configs, nullptr);
    ASSERT_NE(ports, nullptr);
    // Id and index are the same number for both configurations, which is why select() below can be
    // given 0 for mono.
    ASSERT_EQ(configs->count(instance.plugin), 2u);
    clap_audio_ports_config_t config;
    ASSERT_TRUE(configs->get(instance.plugin, 0, &config));
    EXPECT_EQ(config.id, 0u);
    EXPECT_STREQ(config.name, "Mono");
    ASSERT_TRUE(configs->get(instance.plugin, 1, &config));
    EXPECT_EQ(config.id, 1u);
    EXPECT_STREQ(config.name, "Stereo");
    EXPECT_EQ(config.input_port_count, 1u);
    EXPECT_EQ(config.main_output_channel_count, 2u);
    EXPECT_FALSE(configs->get(instance.plugin, 2, &config));

    EXPECT_EQ(ports->count(instance.plugin, true), 1u);
    EXPECT_EQ(ports->count(instance.plugin, false), 1u);
    clap_audio_port_info_t info;
    ASSERT_TRUE(ports->get(instance.plugin, 0, true, &info));
    EXPECT_STREQ(info.name, "Main Input");
    // Nothing has been selected yet, so two channels here show that stereo is the state a new
    // instance starts in.
    EXPECT_EQ(info.channel_count, 2u);
    EXPECT_STREQ(info.port_type, "stereo");
    EXPECT_EQ(info.flags, uint32_t(CLAP_AUDIO_PORT_IS_MAIN));
    // The input names no output as its in-place partner, so the host gets no promise that the two
    // may share a buffer.
    EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
    ASSERT_TRUE(ports->get(instance.plugin, 0, false, &info));
    EXPECT_STREQ(info.name, "Main Output");
    EXPECT_FALSE(ports->get(instance.plugin, 1, true, &info));

    // The selection is made on an instance that is not activated and takes effect at once: the
    // next port query already answers with one channel.
    ASSERT_TRUE(configs->select(instance.plugin, 0));
    ASSERT_TRUE(ports->get(instance.plugin, 0, false, &info));
    EXPECT_EQ(info.channel_count, 1u);
    EXPECT_STREQ(info.port_type, "mono");
    EXPECT_FALSE(configs->select(instance.plugin, 5));
}

TEST_F(ClapPlugin, AppliesExactlyTheConfigurationsItCanServe)
{
    Instance& instance = make();
    const auto* configurable
        = instance.extension<clap_plugin_configurable_audio_ports_t>(CLAP_EXT_CONFIGURABLE_AUDIO_PORTS);
    const auto* configs = instance.extension<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    const auto* ports = instance.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    ASSERT_NE(configurable, nullptr);
    // Both maps hold the same two speakers, so only their order can make the one acceptable and
    // the other not.
    const uint8_t frontPair[2] = { CLAP_SURROUND_FL, CLAP_SURROUND_FR };
    const uint8_t swapped[2] = { CLAP_SURROUND_FR, CLAP_SURROUND_FL };
    struct Case {
        const char* what;
        std::vector<clap_audio_port_configuration_request_t> requests;
        bool accepted;
        uint32_t appliedChannels; // 0: apply answers false
    };
    // A request for one direction is enough, and the other direction follows it: "mono input only"
    // must leave one channel on the output too. When both directions are named they have to agree,
    // and a surround port also needs the front pair as its map, left first. One port that cannot
    // be served refuses the whole list, even when the first request alone would pass.
    const std::vector<Case> cases = {
        { "nothing asked: nothing to select", {}, false, 0 },
        { "no channels: nothing to select", { request(true, 0, 0, "") }, false, 0 },
        { "first port without channels", { request(true, 0, 0, ""), request(false, 0, 2, "stereo") }, false, 0 },
        { "mono in and out", { request(true, 0, 1, "mono"), request(false, 0, 1, "mono") }, true, 1 },
        { "stereo in and out", { request(true, 0, 2, "stereo"), request(false, 0, 2, "stereo") }, true, 2 },
        { "mono input only", { request(true, 0, 1, "mono") }, true, 1 },
        { "mono in, stereo out", { request(true, 0, 1, "mono"), request(false, 0, 2, "stereo") }, false, 0 },
        { "stereo in, mono out", { request(true, 0, 2, "stereo"), request(false, 0, 1, "mono") }, false, 0 },
        { "more channels than the product", { request(true, 0, 3, "surround") }, false, 0 },
        { "surround front pair", { request(true, 0, 2, "surround", frontPair) }, true, 2 },
        { "surround pair swapped", { request(true, 0, 1, "mono"), request(false, 0, 2, "surround", swapped) },
          false, 0 },
        { "surround without a map", { request(true, 0, 1, "surround") }, false, 0 },
        { "second output port", { request(true, 0, 1, "mono"), request(false, 1, 1, "mono") }, false, 0 },
        { "third input port", { request(true, 0, 1, "mono"), request(true, 2, 1, "mono") }, false, 0 },
    };
    // Reads back the real port state. EXPECT is used because the ASSERT macros return without a
    // value and cannot stand in a function that returns one.
    const auto channels = [&](bool input) {
        clap_audio_port_info_t info;
        EXPECT_TRUE(ports->get(instance.plugin, 0, input, &info));
        return info.channel_count;
    };
    for (const Case& c : cases) {
        // What the check accepts is exactly what applying carries out.
        EXPECT_EQ(c.accepted, c.appliedChannels != 0) << c.what;
        const uint32_t count = uint32_t(c.requests.size());
        // For the empty case data() may be null with a count of 0; the answer has to be false.
        EXPECT_EQ(configurable->can_apply_configuration(instance.plugin, c.requests.data(), count), c.accepted)
            << c.what;
        // Start from the configuration the first request does not name, so any change shows.
        const uint32_t before = !c.requests.empty() && c.requests[0].channel_count == 1 ? 1 : 0;
        ASSERT_TRUE(configs->select(instance.plugin, before));
        EXPECT_EQ(configurable->apply_configuration(instance.plugin, c.requests.data(), count), c.appliedChannels != 0)
            << c.what;
        // Configuration 0 has one channel and 1 has two, so a refused request must leave before +
        // 1. For "mono in, stereo out" the first request has one channel, before is 1 (stereo),
        // the call is refused and both directions must still show 2. For "mono in and out" before
        // is 1 as well, but the accepted request turns both to 1.
        const uint32_t expected = c.appliedChannels != 0 ? c.appliedChannels : before + 1;
        EXPECT_EQ(channels(true), expected) << c.what;
        EXPECT_EQ(channels(false), expected) << c.what;
    }
    // A null list with count 0 must be answered without reading through the pointer.
    EXPECT_FALSE(configurable->can_apply_configuration(instance.plugin, nullptr, 0));
    EXPECT_FALSE(configurable->apply_configuration(instance.plugin, nullptr, 0));
}

TEST_F(ClapPlugin, HasOneMidiInputOfAllThreeDialects)
{
    Instance& instance = make();
    const auto* notes = instance.extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    ASSERT_NE(notes, nullptr);
    EXPECT_EQ(notes->count(instance.plugin, true), 1u);
    EXPECT_EQ(notes->count(instance.plugin, false), 0u);
    clap_note_port_info_t info;
    ASSERT_TRUE(notes->get(instance.plugin, 0, true, &info));
    EXPECT_EQ(info.id, 0u);
    // The dialects are single bits: CLAP 1, MIDI 2 and MPE 4 add up to 7, so the MIDI 2.0 bit, 8,
    // is not set.
    EXPECT_EQ(info.supported_dialects, 7u);
    EXPECT_EQ(info.preferred_dialect, uint32_t(CLAP_NOTE_DIALECT_CLAP));
    EXPECT_STREQ(info.name, "MIDI Input");
    EXPECT_FALSE(notes->get(instance.plugin, 1, true, &info));
    // There are no output note ports, so even index 0 must fail in that direction.
    EXPECT_FALSE(notes->get(instance.plugin, 0, false, &info));
}

TEST_F(ClapPlugin, OffersTheExtensionsOfTheFrameAndNoOthers)
{
    Instance& instance = make();
    for (const char* id : { CLAP_EXT_LATENCY, CLAP_EXT_RENDER, CLAP_EXT_THREAD_POOL, CLAP_EXT_AUDIO_PORTS,
                            CLAP_EXT_AUDIO_PORTS_CONFIG, CLAP_EXT_CONFIGURABLE_AUDIO_PORTS, CLAP_EXT_PARAMS,
                            CLAP_EXT_REMOTE_CONTROLS, CLAP_EXT_NOTE_PORTS, CLAP_EXT_TIMER_SUPPORT,
                            CLAP_EXT_POSIX_FD_SUPPORT, CLAP_EXT_AUDIO_PORTS_ACTIVATION })
        EXPECT_NE(instance.plugin->get_extension(instance.plugin, id), nullptr) << id;
    // A null answer is how a plug-in tells the host that it lacks an extension; an id it has never
    // heard of must get the same answer.
    for (const char* id : { CLAP_EXT_VOICE_INFO, CLAP_EXT_TAIL, CLAP_EXT_STATE_CONTEXT, CLAP_EXT_NOTE_NAME, "clap.nothing" })
        EXPECT_EQ(instance.plugin->get_extension(instance.plugin, id), nullptr) << id;
    const auto* activation
        = instance.extension<clap_plugin_audio_ports_activation_t>(CLAP_EXT_AUDIO_PORTS_ACTIVATION);
    EXPECT_FALSE(activation->can_activate_while_processing(instance.plugin));
    // The table is present but refuses the change: input port 0 cannot be switched off, and the
    // host learns it from the false result.
    EXPECT_FALSE(activation->set_active(instance.plugin, true, 0, false, 32));
}

TEST_F(ClapPlugin, AWrapperHostNamesTheEngineInterface)
{
    // This host is a local and ends with the test body, while the fixture's instances would live
    // on until after it; hence the explicit clear at the end.
    FakeHost wrapper("Clap-As-AUV2-Wrapper");
    Instance& instance = make(wrapper);
    EXPECT_STREQ(engineOf(instance).getPluginAPI(), "AUv2*");
    EXPECT_STREQ(engineOf(instance).getHostName(), "Clap-As-AUV2-Wrapper");
    // A second instance on the fixture's own host exists side by side with the wrapped one, which
    // shows that the interface name belongs to the instance and not to the process.
    Instance& plain = make();
    EXPECT_STREQ(engineOf(plain).getPluginAPI(), "CLAP");
    instances.clear(); // before the wrapper host goes
}

TEST_F(ClapPlugin, EngagesWithTheListenerAndAFreshPresetName)
{
    Instance& instance = make();
    RecordingEngine& engine = engineOf(instance);
    // make() alone must bring the engine to the engaged state; no activation has taken place here.
    EXPECT_EQ(engine.getEngineState(), KT_AudioMan::kStateEngaged);
    EXPECT_EQ(engine.getRenderMode(), 0);
    const KT_parameter* file = engine.findParameter("PCore", "PFile");
    ASSERT_NE(file, nullptr);
    // The value of this parameter is a pointer to text, so null has to be ruled out before the
    // string comparisons.
    const auto* name = static_cast<const char*>(engine.getParameterValueComplex(file->ParamID));
    ASSERT_NE(name, nullptr);
    EXPECT_STRNE(name, "default.z2i");
    EXPECT_STRNE(name, "...");
}

TEST_F(ClapPlugin, ActivationSetsTheRateAndATimerThatDeactivationRemoves)
{
    Instance& instance = make();
    ASSERT_TRUE(instance.activate(96000.0, 512));
    const KT_ProcessInfo* info = engineOf(instance).getProcessInfo();
    EXPECT_EQ(info->sampleRateDouble, 96000.0);
    // The sample time is a float reciprocal and is compared with a float tolerance, while the rate
    // itself must arrive exactly.
    EXPECT_FLOAT_EQ(info->sampleTime, 1.0f / 96000.0f);
    EXPECT_EQ(info->sampleRateInt, 96000);
    ASSERT_EQ(host.timers.size(), 1u);
    // The map goes from timer id to period: one timer of 33 ms, about 30 ticks a second.
    EXPECT_EQ(host.timers.begin()->second, 33u);
    const auto* timer = instance.extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    // The tick carries the id the host handed out and has to come before deactivation, which takes
    // the timer away.
    timer->on_timer(instance.plugin, host.timers.begin()->first);
    instance.deactivate();
    EXPECT_TRUE(host.timers.empty());
}

TEST_F(ClapPlugin, RenderModeFollowsTheHost)
{
    Instance& instance = make();
    const auto* render = instance.extension<clap_plugin_render_t>(CLAP_EXT_RENDER);
    EXPECT_FALSE(render->has_hard_realtime_requirement(instance.plugin));
    EXPECT_TRUE(render->set(instance.plugin, CLAP_RENDER_OFFLINE));
    EXPECT_EQ(engineOf(instance).getRenderMode(), 1);
    EXPECT_TRUE(render->set(instance.plugin, CLAP_RENDER_REALTIME));
    EXPECT_EQ(engineOf(instance).getRenderMode(), 0);
    EXPECT_FALSE(render->set(instance.plugin, 7));
    // Realtime was set just before, so 0 shows that the refused mode 7 changed nothing.
    EXPECT_EQ(engineOf(instance).getRenderMode(), 0);
}

TEST_F(ClapPlugin, ALatencyChangeRestartsAndIsReportedOnceOnReactivation)
{
    Instance& instance = make();
    ASSERT_TRUE(instance.activate(48000.0, 256));
    // 107 from the engine and 16 from the base buffer give the 123 expected at the end.
    engineOf(instance).setLatency(107); // the base buffer's 16 on top
    // While the instance is active the change leads to a restart request and no more. The
    // latency-changed call is held back until the activation after it, because CLAP lets the
    // latency change only around activation.
    engineOf(instance).notifyHost(KT_HostCode::kLatencyChanged, 0);
    EXPECT_EQ(host.restartRequests.load(), 1);
    EXPECT_EQ(host.latencyChanges.load(), 0);
    instance.deactivate();
    ASSERT_TRUE(instance.activate(48000.0, 256));
    EXPECT_EQ(host.latencyChanges.load(), 1);
    const auto* latency = instance.extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    EXPECT_EQ(latency->get(instance.plugin), 123u);
    instance.deactivate();
    ASSERT_TRUE(instance.activate(48000.0, 256));
    // The second reactivation has no new latency to tell, so the counter must stay at 1; a report
    // on each activation would make it 2.
    EXPECT_EQ(host.latencyChanges.load(), 1);
}

// A block that is no multiple of 16 switches the base latency buffer on: the latency the host reads rises by
// 16 with that block, before the timer tells the host; an instance removed before a tick still stores the
// preference, so the next one starts with the buffer.
TEST_F(ClapPlugin, TheReportedLatencyRisesWithTheBlockThatSwitchesTheBaseBufferOn)
{
    Instance& instance = make();
    // The buffer has to be off at the start, or the rise by 16 could not be seen.
    engineOf(instance).setPreference("BaseLatencyBuffer16", "NO");
    ASSERT_TRUE(instance.activate(48000.0, 512));
    const auto* latency = instance.extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    const uint32_t before = latency->get(instance.plugin);
    AudioBlock audio(512, 2, false);
    InputEvents in;
    OutputEvents out;
    // 256 is 16 times 16 and leaves the latency alone; the 100 frames of the later call are 6
    // times 16 plus 4 and switch the buffer on. The same 512-frame audio block serves both calls.
    instance.process(audio, 256, in, out);
    EXPECT_EQ(latency->get(instance.plugin), before) << "blocks of sixteens need no buffer";
    instance.process(audio, 100, in, out);
    EXPECT_EQ(latency->get(instance.plugin), before + 16);
    EXPECT_EQ(host.restartRequests.load(), 0) << "the host is told on the timer";
    instance.deactivate();
    // From here on the instance and its latency table are gone; only the number kept in before may
    // still be used.
    instances.clear();

    Instance& next = make();
    EXPECT_EQ(engineOf(next).getEngineProperty(KT_AudioMan::kPropertyBaseLatency), 1);
    EXPECT_EQ(next.extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY)->get(next.plugin), before + 16);
}

TEST_F(ClapPlugin, AHostWithoutExtensionsStillGetsAWorkingInstance)
{
    FakeHost bare("Bare Host");
    // The offers are withdrawn before make(), so the instance never sees one of these extensions,
    // not even while starting up.
    bare.offerThreadCheck = bare.offerThreadPool = bare.offerTimerSupport = bare.offerLatency = false;
    bare.offerParams = bare.offerState = bare.offerVoiceInfo = false;
    Instance& instance = make(bare);
    ASSERT_TRUE(instance.activate(44100.0, 128));
    AudioBlock audio(128, 2, false);
    InputEvents in;
    OutputEvents out;
    EXPECT_EQ(instance.process(audio, 128, in, out), CLAP_PROCESS_CONTINUE);
    // No result is checked: with no parameter extension to call, the notification must simply
    // return.
    engineOf(instance).notifyHost(KT_HostCode::kAllParametersChanged, 0);
    instance.deactivate();
    instances.clear(); // before the bare host goes
}

} // namespace
