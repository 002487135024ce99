// A CLAP host with the built Brindlesky.clap: dlopen it, read clap_entry,
// count init/deinit pairs, scan the factory, and drive instances through a
// whole session on the right threads: activation at several rates and block
// sizes, audio in place and apart, notes, MIDI, parameter values with and
// without cookies, transport and none, reset and reactivation. Also preset
// discovery in a temporary data folder, the state converters, and the one
// mark of the project a MIDI program change leaves, and the audio thread's
// allocations (none) at a program change, a value event and their notices.
#include "ClapHost.h"
#include "MidiPrograms.h"
#include "StateChecks.h"
#include "TestHome.h"
#include "ThreadAllocations.h"

#include <gtest/gtest.h>

#include "ModuleLoading.h"

#include <dlfcn.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <cctype>
#include <random>
#include <string>

using namespace clap_test;

namespace {

class ClapModule : public ::testing::Test {
protected:
    void SetUp() override
    {
        handle = dlopen(KT_CLAP_MODULE, kt_test::moduleLoadFlags());
        ASSERT_NE(handle, nullptr) << dlerror();
        entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
        ASSERT_NE(entry, nullptr);
    }
    // The module stays loaded, as most hosts keep it: the engine's process-wide objects (the message ring's
    // mutex) live as long as the module and would read as leaks after dlclose.
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
};

TEST_F(ClapModule, EntryIsVersion120AndCountsInitPairs)
{
    EXPECT_EQ(entry->clap_version.major, 1u);
    EXPECT_EQ(entry->clap_version.minor, 2u);
    EXPECT_EQ(entry->clap_version.revision, 0u);
    kt_test::TestHome home;
    ASSERT_TRUE(entry->init(KT_CLAP_MODULE));
    ASSERT_TRUE(entry->init(KT_CLAP_MODULE));
    const auto* factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    ASSERT_NE(factory, nullptr);
    ASSERT_EQ(factory->get_plugin_count(factory), 1u);
    const clap_plugin_descriptor_t* d = factory->get_plugin_descriptor(factory, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->id, "com.y-zo.Brindlesky");
    std::vector<std::string> features;
    for (const char* const* f = d->features; *f; ++f)
        features.emplace_back(*f);
    EXPECT_EQ(features, (std::vector<std::string> { "audio-effect", "bbd", "analogue", "delay", "modeless" }));
    const auto* converters = static_cast<const clap_plugin_state_converter_factory_t*>(
        entry->get_factory(CLAP_PLUGIN_STATE_CONVERTER_FACTORY_ID));
    EXPECT_EQ(converters->count(converters), 2u) << "a repeated init never doubles the converter list";
    entry->deinit();
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), d);
    entry->deinit();
    EXPECT_EQ(factory->get_plugin_descriptor(factory, 0), nullptr);
    entry->deinit(); // one deinit too many is ignored
}

class ClapSession : public ClapModule {
protected:
    void SetUp() override
    {
        ClapModule::SetUp();
        ASSERT_TRUE(entry->init(KT_CLAP_MODULE));
        factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
    }
    void TearDown() override
    {
        instances.clear();
        entry->deinit();
        EXPECT_TRUE(host.wrongThreadCalls().empty()) << host.wrongThreadCalls().front();
        ClapModule::TearDown();
    }
    Instance& make()
    {
        const clap_plugin_t* plugin = factory->create_plugin(factory, host.clapHost(), "com.y-zo.Brindlesky");
        EXPECT_NE(plugin, nullptr);
        instances.push_back(std::make_unique<Instance>(host, plugin));
        EXPECT_EQ(plugin->desc, factory->get_plugin_descriptor(factory, 0));
        EXPECT_TRUE(instances.back()->init());
        return *instances.back();
    }
    bool hostMisuseLogged() const
    {
        for (const auto& line : host.logLines())
            if (line.first == CLAP_LOG_HOST_MISBEHAVING)
                return true;
        return false;
    }

    kt_test::TestHome home;
    FakeHost host;
    const clap_plugin_factory_t* factory = nullptr;
    std::vector<std::unique_ptr<Instance>> instances;
};

TEST_F(ClapSession, PortsAndNotePortsAsDeclared)
{
    Instance& instance = make();
    const auto* configs = instance.extension<clap_plugin_audio_ports_config_t>(CLAP_EXT_AUDIO_PORTS_CONFIG);
    ASSERT_EQ(configs->count(instance.plugin), 2u);
    clap_audio_ports_config_t config;
    ASSERT_TRUE(configs->get(instance.plugin, 0, &config));
    EXPECT_STREQ(config.name, "Mono");
    ASSERT_TRUE(configs->get(instance.plugin, 1, &config));
    EXPECT_STREQ(config.name, "Stereo");
    const auto* ports = instance.extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    clap_audio_port_info_t port;
    ASSERT_TRUE(ports->get(instance.plugin, 0, true, &port));
    EXPECT_STREQ(port.name, "Main Input");
    EXPECT_EQ(port.channel_count, 2u);
    ASSERT_TRUE(ports->get(instance.plugin, 0, false, &port));
    EXPECT_STREQ(port.name, "Main Output");
    const auto* notes = instance.extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    clap_note_port_info_t note;
    ASSERT_TRUE(notes->get(instance.plugin, 0, true, &note));
    EXPECT_STREQ(note.name, "MIDI Input");
    EXPECT_EQ(note.supported_dialects, 7u);
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    ASSERT_GT(params->count(instance.plugin), 0u);
    EXPECT_FALSE(hostMisuseLogged());
}

TEST_F(ClapSession, AWholeSessionAtSeveralRatesAndBlockSizes)
{
    Instance& instance = make();
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    std::vector<clap_param_info_t> infos(params->count(instance.plugin));
    for (uint32_t i = 0; i < infos.size(); ++i)
        ASSERT_TRUE(params->get_info(instance.plugin, i, &infos[i]));
    std::mt19937 random(11);
    std::uniform_real_distribution<float> sample(-1.0f, 1.0f);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    int cookie = 0;
    for (double rate : { 44100.0, 48000.0, 96000.0 }) {
        ASSERT_TRUE(instance.activate(rate, 4096));
        int block = 0;
        for (uint32_t frames : { 1u, 32u, 100u, 512u, 4096u }) {
            for (bool inPlace : { false, true }) {
                AudioBlock audio(frames, 2, inPlace);
                for (uint32_t c = 0; c < 2; ++c)
                    for (float& s : audio.input(c))
                        s = sample(random);
                InputEvents in;
                OutputEvents out;
                const clap_param_info_t& info = infos[size_t(block) % infos.size()];
                const double value = info.min_value + unit(random) * (info.max_value - info.min_value);
                in.add(paramValueEvent(0, info.id, value, block % 2 ? &cookie : nullptr));
                in.add(noteEvent(CLAP_EVENT_NOTE_ON, 0, int16_t(48 + block % 24), unit(random)));
                in.add(midiEvent(frames / 2, 0x90, 67, 90));
                in.add(midiEvent(frames - 1, 0x80, 67, 0));
                const clap_event_transport_t transport = transportEvent(128.0, 4, 4, block % 3 != 0, block * 0.5);
                const clap_process_status status
                    = instance.process(audio, frames, in, out, block % 2 ? &transport : nullptr);
                EXPECT_EQ(status, CLAP_PROCESS_CONTINUE);
                EXPECT_TRUE(audio.outputIsClean(frames)) << rate << " " << frames << " " << inPlace;
                ++block;
            }
        }
        instance.reset();
        instance.deactivate();
    }
    EXPECT_FALSE(hostMisuseLogged()) << host.logLines().front().second;
}

TEST_F(ClapSession, InstancesModulatedOnEveryParameterAreDestroyedCleanly)
{
    // Several instances, as a validator makes them; each gets modulation on every published parameter,
    // with and without a note, and is destroyed while its modulators still hold their targets.
    for (int round = 0; round < 3; ++round) {
        Instance& instance = make();
        const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        const uint32_t count = params->count(instance.plugin);
        ASSERT_GT(count, 16u);
        ASSERT_TRUE(instance.activate(48000.0, 256));
        for (uint32_t i = 0; i < count; ++i) {
            clap_param_info_t info;
            ASSERT_TRUE(params->get_info(instance.plugin, i, &info));
            AudioBlock audio(256, 2, round == 1);
            InputEvents in;
            OutputEvents out;
            in.add(paramModEvent(0, info.id, 0.25 * (info.max_value - info.min_value)));
            in.add(paramModEvent(128, info.id, -0.1, 0, int16_t(60 + round)));
            EXPECT_EQ(instance.process(audio, 256, in, out), CLAP_PROCESS_CONTINUE);
        }
        instance.deactivate();
        instance.destroy(); // the modulators still hold their targets here
    }
    EXPECT_FALSE(hostMisuseLogged());
}

TEST_F(ClapSession, AnOfflineRenderLeavesTheMainThreadWorkToTheMainThread)
{
    Instance& instance = make();
    const auto* render = instance.extension<clap_plugin_render_t>(CLAP_EXT_RENDER);
    const auto* timer = instance.extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    ASSERT_NE(render, nullptr);
    ASSERT_NE(timer, nullptr);
    ASSERT_TRUE(render->set(instance.plugin, CLAP_RENDER_OFFLINE));
    ASSERT_TRUE(instance.activate(48000.0, 512));
    ASSERT_FALSE(host.timers.empty());
    const clap_id id = host.timers.begin()->first;
    // The host's main loop keeps firing the plug-in's timer while the audio thread renders.
    for (int block = 0; block < 8; ++block) {
        AudioBlock audio(512, 2, false);
        InputEvents in;
        OutputEvents out;
        EXPECT_EQ(instance.processWhile(audio, 512, in, out, [&] { timer->on_timer(instance.plugin, id); }),
                  CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(audio.outputIsClean(512));
    }
    instance.deactivate();
    for (const auto& line : host.logLines())
        EXPECT_EQ(line.second.find("outside the main thread"), std::string::npos) << line.second;
}

TEST_F(ClapSession, AWrongThreadCallIsReportedAndAnsweredSafely)
{
    Instance& instance = make();
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    uint32_t count = 0;
    host.onAudioThread([&] { count = params->count(instance.plugin); });
    EXPECT_GT(count, 0u);
    EXPECT_TRUE(host.logged("clap_plugin_params.count outside the main thread"));
    // Processing before activation is refused, not carried out.
    AudioBlock audio(64, 2, false);
    InputEvents in;
    OutputEvents out;
    EXPECT_EQ(instance.process(audio, 64, in, out), CLAP_PROCESS_ERROR);
}

TEST_F(ClapSession, StateSavesLoadsAndSavesTheSameBytes)
{
    Instance& first = make();
    const auto* state = first.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    ASSERT_NE(state, nullptr);
    MemoryOStream saved(7);
    ASSERT_TRUE(state->save(first.plugin, saved.stream()));
    const std::string text(saved.bytes.begin(), saved.bytes.end());
    EXPECT_EQ(text.rfind("#pgm=initialize\n", 0), 0u);

    Instance& second = make();
    MemoryIStream in(saved.bytes, 11);
    ASSERT_TRUE(state->load(second.plugin, in.stream()));
    MemoryOStream again(1u << 20);
    ASSERT_TRUE(state->save(second.plugin, again.stream()));
    EXPECT_EQ(again.bytes, saved.bytes);

    MemoryIStream empty({});
    EXPECT_FALSE(state->load(second.plugin, empty.stream()));
    std::mt19937 random(5);
    for (int round = 0; round < 10; ++round) {
        std::vector<unsigned char> noise(size_t(random() % 5000) + 1);
        for (auto& b : noise)
            b = static_cast<unsigned char>(random());
        MemoryIStream junk(noise, 13);
        state->load(second.plugin, junk.stream());
    }
    ASSERT_TRUE(second.activate(48000.0, 256));
    AudioBlock audio(256, 2, true);
    InputEvents events;
    OutputEvents out;
    EXPECT_EQ(second.process(audio, 256, events, out), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE(audio.outputIsClean(256));
    second.deactivate();
}

namespace {

/** Every parameter's value by id. */
std::map<clap_id, double> parameterValues(const Instance& instance)
{
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    std::map<clap_id, double> values;
    for (uint32_t i = 0; i < params->count(instance.plugin); ++i) {
        clap_param_info_t info {};
        double value = 0;
        if (params->get_info(instance.plugin, i, &info) && params->get_value(instance.plugin, info.id, &value))
            values[info.id] = value;
    }
    return values;
}

/** Moves every settable parameter a little away from where it is, so neither a default nor 0 passes for it. */
void moveEveryParameter(const Instance& instance)
{
    const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    InputEvents in;
    for (uint32_t i = 0; i < params->count(instance.plugin); ++i) {
        clap_param_info_t info {};
        double value = 0;
        if (!params->get_info(instance.plugin, i, &info) || (info.flags & CLAP_PARAM_IS_READONLY)
            || !params->get_value(instance.plugin, info.id, &value) || info.max_value <= info.min_value)
            continue;
        const double step = (info.flags & CLAP_PARAM_IS_STEPPED) ? 1.0 : (info.max_value - info.min_value) * 0.37;
        double moved = value + step;
        if (moved > info.max_value)
            moved = value - step >= info.min_value ? value - step : info.min_value;
        clap_event_param_value_t e {};
        e.header = { sizeof e, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
        e.param_id = info.id;
        e.note_id = -1;
        e.port_index = e.channel = e.key = -1;
        e.value = moved;
        in.add(e);
    }
    OutputEvents out;
    params->flush(instance.plugin, in.list(), out.list());
}

} // namespace

// A state that does not read whole and valid is refused and leaves every parameter as it was; a state
// whole but for a parameter line keeps that parameter's value.
TEST_F(ClapSession, ADamagedStateIsRefusedAndChangesNothing)
{
    Instance& source = make();
    moveEveryParameter(source);
    const auto* state = source.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    MemoryOStream saved(1u << 20);
    ASSERT_TRUE(state->save(source.plugin, saved.stream()));
    const std::string text(saved.bytes.begin(), saved.bytes.end());

    Instance& target = make();
    const std::map<clap_id, double> before = parameterValues(target);
    ASSERT_NE(before, parameterValues(source)) << "the saved values differ from the target's";

    const std::vector<std::pair<std::string, std::string>> damaged = kt_test::damagedStates(text);
    ASSERT_EQ(damaged.size(), 4u);
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        MemoryIStream in(std::vector<unsigned char>(bytes.begin(), bytes.end()), 13);
        EXPECT_FALSE(state->load(target.plugin, in.stream()));
        EXPECT_EQ(parameterValues(target), before) << "no parameter changed";
    }

    // One parameter line taken out of a whole state: that parameter keeps its value, the others load.
    const size_t middle = text.find('=', text.size() / 2);
    ASSERT_NE(middle, std::string::npos);
    const size_t lineStart = text.rfind('\n', middle) + 1;
    const std::string name = text.substr(lineStart, middle - lineStart);
    std::string without = text;
    without.erase(lineStart, text.find('\n', middle) + 1 - lineStart);
    MemoryIStream in(std::vector<unsigned char>(without.begin(), without.end()), 13);
    ASSERT_TRUE(state->load(target.plugin, in.stream()));
    const std::map<clap_id, double> after = parameterValues(target);
    const std::map<clap_id, double> wanted = parameterValues(source);
    int kept = 0;
    for (const auto& [id, value] : after) {
        if (value == wanted.at(id))
            continue;
        ++kept;
        EXPECT_EQ(value, before.at(id)) << "parameter " << id << " (the line of " << name << " was missing)";
    }
    EXPECT_EQ(kept, 1) << "only the parameter without a line kept its value";
}

// Two binary sections, as a damaged file or two states joined hold them: the last that decodes gives the data
// blocks, and a later one that fails neither frees nor overwrites what an earlier one gave.
TEST_F(ClapSession, AStateWithTwoBinarySectionsHoldsTheDataOfTheLastThatDecodes)
{
    Instance& instance = make();
    kt_test::expectTheWinningSectionLoads(
        savedState(instance), [&](const std::string& bytes) { return loadState(instance, bytes); },
        [&] { return savedState(instance); });
}

// A refused state puts back all it read, the preset's texts and program with the values; also one refused for
// want of memory.
TEST_F(ClapSession, ARefusedStateLeavesThePresetsTextsAsTheyWere)
{
    const auto loadAndSave = [&] {
        Instance& instance = make();
        return std::pair<kt_test::StateLoad, kt_test::StateSave>(
            [&instance](const std::string& bytes) { return loadState(instance, bytes); },
            [&instance] { return savedState(instance); });
    };
    const std::string state = savedState(make());
    const auto [load, save] = loadAndSave();
    kt_test::expectRefusedStatesChangeNothing(state, load, save);
    instances.clear(); // the child makes its own
    kt_test::expectAStateBeyondTheMemoryLeftChangesNothing(state, loadAndSave);
}

// Texts a preset file brings, longer than an older meta block keeps: whole in the host's save, and whole again
// in the save of a fresh instance the host restores from it.
TEST_F(ClapSession, APresetsLongTextsLastThroughTheHostsSaveAndRestore)
{
    const std::string file = (home.root() / "Long Texts.z2i").string();
    for (const auto& [what, texts] : kt_test::longMetaTexts()) {
        SCOPED_TRACE(what);
        Instance& loader = make();
        const std::string state = kt_test::withMetaBlock(savedState(loader), kt_test::metaLines(texts));
        kt_test::TestHome::writeFile(file, state.substr(state.find('\n') + 1));
        const auto* presets = loader.extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
        ASSERT_TRUE(presets->from_location(loader.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr));
        const std::string saved = savedState(loader);
        kt_test::expectMetaTexts(saved, texts);
        Instance& restored = make();
        ASSERT_TRUE(loadState(restored, saved));
        kt_test::expectMetaTexts(savedState(restored), texts);
    }
}

TEST_F(ClapSession, PresetDiscoveryFindsAUserPreset)
{
    const auto* discovery = static_cast<const clap_preset_discovery_factory_t*>(
        entry->get_factory(CLAP_PRESET_DISCOVERY_FACTORY_ID));
    ASSERT_NE(discovery, nullptr);
    FakeIndexer indexer;
    const clap_preset_discovery_provider_t* provider
        = discovery->create(discovery, indexer.indexer(), "com.y-zo.Brindlesky");
    ASSERT_NE(provider, nullptr);
    ASSERT_TRUE(provider->init(provider));
    ASSERT_FALSE(indexer.filetypes.empty());
    EXPECT_EQ(indexer.filetypes[0].extension, "z2i");
    const auto user = std::find_if(indexer.locations.begin(), indexer.locations.end(),
                                   [](const auto& l) { return l.name == "Brindlesky User Presets"; });
    ASSERT_NE(user, indexer.locations.end());
    const std::string file = user->location + "/Tape Echo.z2i";
    kt_test::TestHome::writeFile(file, "/*@Meta\n\nFavourites: 3\n\n*/\n#KT=1\n");
    FakeReceiver receiver;
    ASSERT_TRUE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), receiver.receiver()));
    EXPECT_EQ(receiver.names, std::vector<std::string> { "Tape Echo" });
    EXPECT_NE(std::find(receiver.features.begin(), receiver.features.end(), "favorite-3"), receiver.features.end());

    // What the user typed reaches the host's browser, not the file's escapes.
    const std::string typed = user->location + "/Typed.z2i";
    kt_test::TestHome::writeFile(typed, "/*@Meta\n\nBank:\n'Rock\\'n\\'Roll'\n\nAuthor:\n'O\\'Neil'\n\n"
                                        "Description:\n'C:\\\\new presets'\n\nCharacter:\n'80\\'s'\n\n*/\n#KT=1\n");
    FakeReceiver typedReceiver;
    ASSERT_TRUE(provider->get_metadata(provider, CLAP_PRESET_DISCOVERY_LOCATION_FILE, typed.c_str(),
                                       typedReceiver.receiver()));
    EXPECT_EQ(typedReceiver.creators, std::vector<std::string> { "O'Neil" });
    EXPECT_EQ(typedReceiver.description, "C:\\new presets");
    for (const char* feature : { "Rock'n'Roll", "80's" })
        EXPECT_NE(std::find(typedReceiver.features.begin(), typedReceiver.features.end(), feature),
                  typedReceiver.features.end())
            << feature;
    provider->destroy(provider);
}

TEST_F(ClapSession, ConvertersCopyAStateByteForByte)
{
    const auto* converters = static_cast<const clap_plugin_state_converter_factory_t*>(
        entry->get_factory(CLAP_PLUGIN_STATE_CONVERTER_FACTORY_ID));
    ASSERT_EQ(converters->count(converters), 2u);
    EXPECT_STREQ(converters->get_descriptor(converters, 0)->id, "com.y-zo.converter.Brindlesky.vst2->clap");
    EXPECT_STREQ(converters->get_descriptor(converters, 1)->id, "com.y-zo.converter.Brindlesky.vst3->clap");
    EXPECT_STREQ(converters->get_descriptor(converters, 0)->name, "Brindlesky Converter");
    EXPECT_STREQ(converters->get_descriptor(converters, 0)->description, "Official Converter");
    clap_plugin_state_converter_t* converter = converters->create(converters, converters->get_descriptor(converters, 1)->id);
    ASSERT_NE(converter, nullptr);
    std::vector<unsigned char> state(40000);
    for (size_t i = 0; i < state.size(); ++i)
        state[i] = static_cast<unsigned char>(i % 251);
    MemoryIStream source(state, 4099);
    MemoryOStream copy(1u << 20);
    char error[64] = "";
    ASSERT_TRUE(converter->convert_state(converter, source.stream(), copy.stream(), error, sizeof error));
    EXPECT_EQ(copy.bytes, state);
    converter->destroy(converter);
}

// A MIDI program change the plug-in takes is the user's choice of sound: the host's project is marked once, from
// its main thread (the callback the plug-in asks for, or the idle step), never from the audio thread; a program
// the plug-in does not hold marks nothing.
TEST_F(ClapSession, AProgramChangeTakenMarksTheProjectOnceFromTheMainThread)
{
    {
        Instance& source = make();
        moveEveryParameter(source);
        const std::string text = savedState(source);
        kt_test::installMidiPrograms(home.localData, text.substr(text.find('\n') + 1));
        instances.clear(); // the programs are listed as the next first instance starts
    }
    Instance& instance = make();
    ASSERT_TRUE(instance.activate(48000.0, 256));
    const auto block = [&](int program) {
        AudioBlock audio(256, 2, false);
        InputEvents in;
        if (program >= 0)
            in.add(midiEvent(0, 0xC0, uint8_t(program), 0));
        OutputEvents out;
        EXPECT_EQ(instance.process(audio, 256, in, out), CLAP_PROCESS_CONTINUE);
    };
    const struct {
        const char* what;
        int program;
        int marks;
    } cases[] = { { "a program the folder does not hold", 9, 0 }, { "the folder's program", 0, 1 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        host.dirtyMarks = 0;
        block(c.program);
        EXPECT_EQ(host.dirtyMarks, 0) << "nothing from the audio thread";
        for (int more = 0; more < 4; ++more)
            block(-1);
        instance.runMainLoop(0.3);
        EXPECT_EQ(host.dirtyMarks, c.marks);
    }
    instance.deactivate();
}


// The audio thread allocates nothing, also the first time it meets a MIDI program change, a value event or the
// notices to the host that follow them. Each case runs on an audio thread of its own, as a new host's is.
TEST_F(ClapSession, TheAudioThreadAllocatesNothingAtAProgramChangeAValueOrANotice)
{
    if (!kt_test::ThreadAllocations::available())
        GTEST_SKIP() << "allocations are counted through the sanitizer's hooks";
    {
        Instance& source = make();
        moveEveryParameter(source);
        const std::string text = savedState(source);
        kt_test::installMidiPrograms(home.localData, text.substr(text.find('\n') + 1));
        instances.clear();
    }
    make(); // the first instance lists the programs; they stay while it lives

    // An output list that keeps no copy: a copy would be the host's allocation, not the plug-in's.
    struct Notices {
        clap_output_events_t list { this, [](const clap_output_events_t* l, const clap_event_header_t*) {
                                       ++static_cast<Notices*>(l->ctx)->count;
                                       return true;
                                   } };
        int count = 0;
    };
    const struct {
        const char* what;
        int program;     // a MIDI program change, or -1
        bool valueEvent; // a value for the first automatable parameter
        bool noticed;    // the host hears of the values from the plug-in
    } cases[] = {
        { "plain blocks", -1, false, false },
        { "a program change and its notices", 1, false, true },
        { "a value event", -1, true, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakeHost newHost;
        Instance instance(newHost, factory->create_plugin(factory, newHost.clapHost(), "com.y-zo.Brindlesky"));
        ASSERT_TRUE(instance.init());
        const auto* params = instance.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        InputEvents events;
        if (c.program >= 0)
            events.add(midiEvent(0, 0xC0, uint8_t(c.program), 0));
        for (uint32_t i = 0; c.valueEvent && i < params->count(instance.plugin); ++i) {
            clap_param_info_t info {};
            if (params->get_info(instance.plugin, i, &info) && (info.flags & CLAP_PARAM_IS_AUTOMATABLE)
                && !(info.flags & CLAP_PARAM_IS_READONLY) && info.max_value > info.min_value) {
                events.add(paramValueEvent(0, info.id, info.max_value));
                break;
            }
        }
        ASSERT_EQ(events.list()->size(events.list()), uint32_t(c.program >= 0 || c.valueEvent));
        ASSERT_TRUE(instance.activate(48000.0, 256));
        kt_test::ThreadAllocations allocations;
        Notices notices;
        int counted = -1;
        std::optional<bool> threadLocals;
        newHost.onAudioThread([&] {
            AudioBlock audio(256, 2, false);
            const InputEvents none;
            const InputEvents* const blocks[] = { &none, &events, &none };
            allocations.watchThisThread();
            for (const InputEvents* in : blocks) {
                clap_process_t p {};
                p.frames_count = 256;
                p.audio_inputs = audio.inputBuffer();
                p.audio_outputs = audio.outputBuffer();
                p.audio_inputs_count = 1;
                p.audio_outputs_count = 1;
                p.in_events = in->list();
                p.out_events = &notices.list;
                instance.plugin->process(instance.plugin, &p);
            }
            allocations.stop();
            counted = allocations.counted();
            threadLocals = kt_test::moduleThreadLocalsMade(KT_CLAP_MODULE);
        });
        EXPECT_EQ(counted, 0);
        ASSERT_TRUE(threadLocals.has_value()) << "the module's thread-local variables are made lazily per thread";
        EXPECT_FALSE(*threadLocals) << "the loader allocated the module's thread-local block on the audio thread";
        if (c.noticed) {
            EXPECT_GT(notices.count, 0);
        }
        instance.deactivate();
        instance.destroy();
        EXPECT_TRUE(newHost.wrongThreadCalls().empty()) << newHost.wrongThreadCalls().front();
    }
}

} // namespace
