// The saved state: the envelope with its program line, reproducible saves,
// loads that find the program line anywhere, the four-byte rule, refusals,
// the initial restore and host preset loads, and memory running out under
// each of the host's state calls, the browser's preset loads and the
// instance's creation.
#include "ClapFixture.h"

#include "ChildProcess.h"
#include "DamagedStates.h"
#include "LogCapture.h"
#include "OutOfMemorySweep.h"
#include "TempFolder.h"

#include "KT_CLAP_View_Interface.h"
#include "KT_Headless_ViewMan.h"
#include "KT_MemoryRecord.h"
#include "KT_ParaMan.h"
#include "KT_ParamBlock.h"
#include "KT_parameter.h"
#include "ModulePresetList.h"

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

using namespace clap_test;

namespace {

namespace fs = std::filesystem;

class ClapState : public ClapFixture {
protected:
    std::vector<unsigned char> save(Instance& instance, uint64_t chunk = 7)
    {
        const auto* state = instance.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
        MemoryOStream out(chunk);
        EXPECT_TRUE(state->save(instance.plugin, out.stream()));
        return out.bytes;
    }
    bool load(Instance& instance, std::vector<unsigned char> bytes, uint64_t chunk = 7)
    {
        const auto* state = instance.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
        MemoryIStream in(std::move(bytes), chunk);
        return state->load(instance.plugin, in.stream());
    }
    static std::vector<unsigned char> bytesOf(const std::string& text)
    {
        return std::vector<unsigned char>(text.begin(), text.end());
    }
    static std::string textOf(const std::vector<unsigned char>& bytes)
    {
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(ClapState, ASaveBeginsWithTheProgramLine)
{
    Instance& instance = make();
    const std::string text = textOf(save(instance));
    EXPECT_EQ(text.rfind("#pgm=initialize\n", 0), 0u) << text.substr(0, 40);
    EXPECT_NE(text.find("#KT="), std::string::npos);
}

TEST_F(ClapState, SaveLoadSaveIsReproducibleAndRestoresTheName)
{
    Instance& first = make();
    engineOf(first).setPresetFileName("Tape Echo.z2i");
    const std::vector<unsigned char> saved = save(first, 13);
    EXPECT_EQ(textOf(saved).rfind("#pgm=Tape Echo.z2i\n", 0), 0u);

    Instance& second = make();
    ASSERT_TRUE(load(second, saved, 5));
    EXPECT_EQ(engineOf(second).getPresetFileName(), "Tape Echo.z2i");
    EXPECT_EQ(save(second, 1 << 20), saved);
}

TEST_F(ClapState, EmptyShortAndBrokenStreamsAreRefusedWithoutChange)
{
    Instance& instance = make();
    engineOf(instance).setPresetFileName("Kept.z2i");
    EXPECT_FALSE(load(instance, {}));
    EXPECT_FALSE(load(instance, bytesOf("abc")));
    EXPECT_FALSE(load(instance, { 0, 0, 0, 0 }));
    const auto* state = instance.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    MemoryIStream broken(bytesOf("#pgm=Other\n#KT=1\n"), 3);
    broken.failAt = 6;
    EXPECT_FALSE(state->load(instance.plugin, broken.stream()));
    EXPECT_EQ(engineOf(instance).getPresetFileName(), "Kept.z2i");
}

TEST_F(ClapState, TheProgramLineIsFoundAfterOtherBytes)
{
    Instance& saver = make();
    std::vector<unsigned char> saved = save(saver);
    std::vector<unsigned char> wrapped = bytesOf("junk in front ");
    wrapped.insert(wrapped.end(), saved.begin(), saved.end());
    Instance& instance = make();
    engineOf(instance).setPresetFileName("Before.z2i");
    ASSERT_TRUE(load(instance, wrapped));
    EXPECT_EQ(engineOf(instance).getPresetFileName(), "initialize");
}

TEST_F(ClapState, AnEmptyProgramNameIsLoggedAndTheStateStillApplies)
{
    Instance& saver = make();
    std::string text = textOf(save(saver));
    text = "#pgm=\n" + text.substr(text.find('\n') + 1);
    Instance& instance = make();
    engineOf(instance).setPresetFileName("Before.z2i");
    LogCapture capture;
    ASSERT_TRUE(load(instance, bytesOf(text)));
    EXPECT_NE(capture.take().find("CLAP::parseProgramNameHeader: failure due to start >= end"), std::string::npos);
    // The state itself was applied: its own preset name replaced the one before.
    EXPECT_EQ(engineOf(instance).getPresetFileName(), "initialize");
}

TEST_F(ClapState, ALeadingLengthWordIsSkippedAndRandomBytesDoNoHarm)
{
    Instance& saver = make();
    std::string body = textOf(save(saver));
    body = body.substr(body.find('\n') + 1);
    std::vector<unsigned char> withWord = { 0x10, 0, 0, 0 };
    withWord.insert(withWord.end(), body.begin(), body.end());
    Instance& instance = make();
    EXPECT_TRUE(load(instance, withWord));

    std::mt19937 random(3);
    for (int round = 0; round < 20; ++round) {
        std::vector<unsigned char> noise(size_t(random() % 3000) + 5);
        for (auto& b : noise)
            b = static_cast<unsigned char>(random());
        load(instance, noise);
    }
    // Still a working instance that saves a readable state.
    EXPECT_EQ(textOf(save(instance)).rfind("#pgm=", 0), 0u);
}

// Damaged bytes break no rule of the host's: each refusal is told as a warning, none as the host misbehaving.
TEST_F(ClapState, DamagedStatesAreRefusedWithAWarning)
{
    Instance& saver = make();
    const std::vector<std::pair<std::string, std::string>> damaged = kt_test::damagedStates(textOf(save(saver)));
    ASSERT_FALSE(damaged.empty());
    Instance& instance = make();
    for (const auto& [what, bytes] : damaged)
        EXPECT_FALSE(load(instance, bytesOf(bytes), 4096)) << what;
    size_t warnings = 0;
    for (const auto& [severity, line] : host.logLines()) {
        EXPECT_NE(severity, CLAP_LOG_HOST_MISBEHAVING) << line;
        warnings += severity == CLAP_LOG_WARNING && line.find("the state is damaged") != std::string::npos;
    }
    EXPECT_EQ(warnings, damaged.size());
}

TEST_F(ClapState, OnlyALoadSoonAfterStartUpIsTheInitialRestore)
{
    Instance& saver = make();
    const std::vector<unsigned char> saved = save(saver);
    Instance& instance = make();
    engineOf(instance).restores.clear(); // the engine's own reload at start-up
    ASSERT_TRUE(load(instance, saved));
    ASSERT_EQ(engineOf(instance).restores.size(), 1u);
    EXPECT_TRUE(engineOf(instance).restores[0]);
    TestClock::seconds += 1.6;
    ASSERT_TRUE(load(instance, saved));
    ASSERT_EQ(engineOf(instance).restores.size(), 2u);
    EXPECT_FALSE(engineOf(instance).restores[1]);
}

TEST_F(ClapState, APresetLoadNeedsAFile)
{
    Instance& instance = make();
    const auto* presets = instance.extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    ASSERT_NE(presets, nullptr);
    EXPECT_FALSE(presets->from_location(instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_PLUGIN, nullptr, "key"));
    EXPECT_TRUE(host.logged("KT_CLAP_Plugin::presetLoadFromLocation failed because the location kind isn't a file on disk"));
    const std::string missing = (home.root() / "missing.z2i").string();
    EXPECT_FALSE(presets->from_location(instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, missing.c_str(), nullptr));

    Instance& saver = make();
    engineOf(saver).setPresetFileName("Saved.z2i");
    std::string text = textOf(save(saver));
    const auto file = home.root() / "Warm Tape.z2i";
    kt_test::TestHome::writeFile(file, text.substr(text.find('\n') + 1));
    EXPECT_TRUE(presets->from_location(instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, file.c_str(), nullptr));
}

} // namespace

// The host saves its project on the main thread while its audio thread changes MIDI programs block after block.
// The program line and the state after it come from one view: each save is the whole save of one program, its
// name line that program's, never a name read beside the change that rewrites it.
TEST_F(ClapState, SavesBesideProgramChangesOnTheAudioThreadNameTheProgramTheyHold)
{
    {
        Instance& source = make();
        RecordingEngine& engine = engineOf(source);
        const fs::path folder = home.localData / "Library/Audio/Presets/y-zo/Brindlesky/MIDI Programs";
        fs::create_directories(folder);
        const auto preset = [&](const char* file) {
            const std::string text = textOf(save(source, 1 << 20));
            std::ofstream(folder / file, std::ios::binary) << text.substr(text.find('\n') + 1);
        };
        preset("Warm.z2i");
        for (int i = 0; i < engine.getNumParameters(false); ++i) {
            const KT_parameter* p = engine.getParamInfo(i, false);
            if (p && p->kind() == KT_parameter::kKindContinuous && (p->flags & KT_parameter::kAutomatable))
                engine.setParameterValue(i, false, p->min + 0.37f * (p->max - p->min));
        }
        preset("Wide.z2i");
        instances.clear(); // the programs are listed as the next first instance starts
    }
    Instance& instance = make();
    RecordingEngine& engine = engineOf(instance);
    // What a save of each program gives while nothing runs.
    std::vector<unsigned char> saved[2];
    for (int program : { 0, 1 }) {
        ASSERT_TRUE(engine.setMidiProgram(program, nullptr));
        saved[program] = save(instance, 1 << 20);
    }
    ASSERT_EQ(textOf(saved[0]).rfind("#pgm=0:0 Warm\n", 0), 0u) << textOf(saved[0]).substr(0, 40);
    ASSERT_EQ(textOf(saved[1]).rfind("#pgm=0:1 Wide\n", 0), 0u) << textOf(saved[1]).substr(0, 40);

    ASSERT_TRUE(instance.activate(48000.0, 64));
    constexpr int kSaves = 300;
    std::atomic<bool> stop { false };
    int saves = 0, mixed = 0;
    host.onAudioThreadWhile(
        [&] {
            AudioBlock audio(64, 2, false);
            for (uint8_t program = 1; !stop.load(); program ^= 1) {
                InputEvents in;
                in.add(midiEvent(0, 0xC0, program, 0));
                OutputEvents out;
                instance.processHere(audio, 64, in, out);
            }
        },
        [&] {
            if (saves == kSaves)
                return;
            const std::vector<unsigned char> bytes = save(instance, 1 << 20);
            if (bytes != saved[0] && bytes != saved[1]) {
                if (mixed++ == 0)
                    ADD_FAILURE() << "a save of no one program: " << textOf(bytes).substr(0, 40);
            }
            if (++saves == kSaves)
                stop.store(true);
        });
    instance.deactivate();
    EXPECT_EQ(saves, kSaves);
    EXPECT_EQ(mixed, 0);
    EXPECT_GT(engine.programs.size(), 2u) << "programs changed while the saves ran";
}

// ---- running out of memory

namespace {

class ClapOutOfMemory : public ClapState {
protected:
    /** An instance as a host has it between blocks: created, initialised and active. */
    Instance& fresh()
    {
        Instance& instance = make();
        EXPECT_TRUE(instance.activate(48000.0, 64));
        return instance;
    }
    /** The last instance made goes, as a host deactivates and destroys it. */
    void drop()
    {
        instances.back()->deactivate();
        instances.pop_back();
    }
    /** An instance as a host has it between blocks: created, initialised and active; it goes as the host
        deactivates and destroys it. */
    class Hosted : public kt_test::HostedInstance {
    public:
        explicit Hosted(ClapOutOfMemory& test)
            : test(test)
            , instance(test.make())
        {
            EXPECT_TRUE(instance.activate(48000.0, 64));
        }
        ~Hosted() override
        {
            instance.deactivate();
            std::erase_if(test.instances, [this](const auto& made) { return made.get() == &instance; });
        }
        KT_AudioMan& engine() override { return engineOf(instance); }
        bool restore(const std::string& state, bool first) override
        {
            if (!first)
                TestClock::seconds += 2.0;
            return test.load(instance, bytesOf(state), 1 << 20);
        }
        std::optional<std::string> save() override
        {
            const auto* state = instance.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
            MemoryOStream out(1 << 20);
            if (!state->save(instance.plugin, out.stream()))
                return std::nullopt;
            return textOf(out.bytes);
        }
        void process(const KT_parameter* moved, float to) override
        {
            AudioBlock audio(64, 2, false);
            InputEvents in;
            if (moved)
                in.add(paramValueEvent(0, clap_id(moved->publishedIndex), to));
            OutputEvents out;
            instance.process(audio, 64, in, out);
        }
        // A rename asks the host to read the values again.
        size_t presetNotices() override { return test.host.paramRescans.size(); }
        size_t caughtThrows() override
        {
            size_t caught = 0;
            for (const auto& [severity, line] : test.host.logLines())
                caught += severity == CLAP_LOG_PLUGIN_MISBEHAVING && line.find("exception caught") != std::string::npos;
            return caught;
        }

        ClapOutOfMemory& test;
        Instance& instance;
    };
    /** The instance with the editor's preset list over its bridge, as a user's browser loads presets. */
    class Browsing : public Hosted {
    public:
        explicit Browsing(ClapOutOfMemory& test)
            : Hosted(test)
            , view(&pluginOf(instance))
            , viewMan(&view)
            , list(&viewMan, "Presets", "main", 0)
        {
        }
        KT_CLAP_View_Interface view;
        KT_Headless_ViewMan viewMan;
        ModulePresetList list;
    };
    /** The states of the sweep, the grown ones also as preset files (without the program line) in presets. */
    kt_test::SweptStates sweptStates(std::vector<std::string>& presets)
    {
        Hosted source(*this);
        kt_test::SweptStates states = kt_test::sweptStates(source);
        for (size_t i = 0; i < states.grown.size(); ++i) {
            const std::string& state = states.grown[i].state;
            presets.push_back((home.root() / ("Grown " + std::to_string(i) + ".z2i")).string());
            std::ofstream(presets.back(), std::ios::binary) << state.substr(state.find('\n') + 1);
        }
        return states;
    }
};

} // namespace

// Each grown state through the host's state calls; the host's first restore of two binary sections and a MIDI
// program change to them, and a preset file with a script loaded through the preset-load extension (see
// kt_test::sweep).
TEST_F(ClapOutOfMemory, EachAllocationOfAHostsCallMayFailAndTheInstanceStaysWhole)
{
    std::vector<std::string> presets;
    const kt_test::SweptStates states = sweptStates(presets);
    const kt_test::SweptState& script = states.grown[2];
    const kt_test::SweptState& sections = states.grown[3];
    ASSERT_EQ(script.what, "a script with arrays");
    ASSERT_EQ(sections.what, "two binary sections");
    const fs::path programs = home.localData / "Library/Audio/Presets/y-zo/Brindlesky/MIDI Programs";
    fs::create_directories(programs);
    fs::copy_file(presets[3], programs / "Grown.z2i");
    // Lists the programs for the instances after it, which then start with their first buffers.
    instances.clear();
    make();

    std::vector<kt_test::HostCall> calls = kt_test::restoresAndSaves("CLAP state.load", "CLAP state.save", states);
    calls.push_back(kt_test::restoring("the host's first CLAP state.load (" + sections.what + ")",
                                       nullptr, sections.state, true));
    calls.push_back({ "a MIDI program change (" + sections.what + ")", kt_test::holding(states.earlier),
                      [](kt_test::HostedInstance& hosted, std::string&) -> std::optional<bool> {
                          AudioBlock audio(64, 2, false);
                          InputEvents in;
                          in.add(midiEvent(0, 0xC0, 0, 0));
                          OutputEvents out;
                          static_cast<Hosted&>(hosted).instance.process(audio, 64, in, out);
                          return std::nullopt;
                      },
                      sections.state });
    calls.push_back({ "a CLAP preset load (" + script.what + ")", kt_test::holding(states.earlier),
                      [preset = presets[2]](kt_test::HostedInstance& hosted, std::string&) -> std::optional<bool> {
                          const Instance& i = static_cast<Hosted&>(hosted).instance;
                          const auto* load = i.extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
                          return load->from_location(i.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, preset.c_str(),
                                                     nullptr);
                      },
                      script.state });
    kt_test::sweepEach([this] { return std::make_unique<Hosted>(*this); }, calls);
}

// Each grown state as a preset file that the editor's preset list loads (see kt_test::sweep).
TEST_F(ClapOutOfMemory, EachAllocationOfAPresetListLoadMayFailAndTheInstanceStaysWhole)
{
    std::vector<std::string> presets;
    const kt_test::SweptStates states = sweptStates(presets);
    std::vector<kt_test::HostCall> calls;
    for (size_t i = 0; i < states.grown.size(); ++i) {
        calls.push_back({ "a preset list load (" + states.grown[i].what + ")", kt_test::holding(states.earlier),
                          [preset = presets[i]](kt_test::HostedInstance& hosted, std::string&) -> std::optional<bool> {
                              return static_cast<Browsing&>(hosted).list.loadPath(preset);
                          },
                          states.grown[i].state });
    }
    kt_test::sweepEach([this] { return std::make_unique<Browsing>(*this); }, calls);
}

// A host loads a state whose binary section declares the most a reader takes, while the process may grow by
// less: the load answers false, and the instance saves what it held before and goes (nothing written into or
// freed from a block it no longer has). The same state loads where memory is left.
TEST_F(ClapOutOfMemory, AStateLargerThanTheMemoryLeftFailsToLoadAndTheInstanceSavesAndGoes)
{
    constexpr int kLargestSection = 32000000;
    constexpr size_t kRoomLeft = 16u << 20;
    Instance& saver = make();
    const std::vector<unsigned char> large
        = bytesOf(kt_test::withSectionChanged(textOf(save(saver, 1 << 20)), [](const std::string& section) {
              return kt_test::declaring(section, kLargestSection);
          }));
    TestClock::seconds += 2.0;
    ASSERT_TRUE(load(saver, large, 1 << 20));
    instances.clear();

    const kt_test::TempFolder folder("kt-oom");
    const kt_test::ChildEnd end = kt_test::runInAChild([&] {
        Instance& instance = make();
        TestClock::seconds += 2.0;
        const std::vector<unsigned char> before = save(instance, 1 << 20);
        if (!kt_test::limitDataSize(kRoomLeft)) {
            std::fprintf(stderr, "the data size (%zu bytes) cannot be limited\n", kt_test::dataSize());
            _exit(3);
        }
        const bool loaded = load(instance, large, 1 << 20);
        const bool same = save(instance, 1 << 20) == before;
        instances.clear();
        std::fprintf(stderr, "loaded: %d, the save as before: %d\n", int(loaded), int(same));
        _exit(loaded ? 4 : same ? 0 : 5);
    }, folder.path());
    kt_test::expectExitedWithZero(end);
}

namespace {

// Preset files as a host or the browser loads them, while memory runs out.
class ClapLoadOutOfMemory : public ClapOutOfMemory {
protected:
    /** A preset file of the product named name: with grown, its meta texts outgrow their first buffers (the
        allocator throws its text) and its binary section declares more than the first record buffer holds (the
        reading says it was not read whole). */
    fs::path presetFile(const std::string& name, bool grown)
    {
        Instance& source = make();
        engineOf(source).setPresetFileName(name);
        std::string text = textOf(save(source, 1 << 20));
        if (grown) {
            text.insert(text.find('\n') + 1, "/*@Meta\nCategories:\n'" + std::string(1500, 'c') + "'\n*/\n");
            TestClock::seconds += 2.0;
            EXPECT_TRUE(load(source, bytesOf(text), 1 << 20));
            text = kt_test::withSectionChanged(textOf(save(source, 1 << 20)),
                                               [](const std::string& section) { return kt_test::declaring(section, 65536); });
        }
        instances.pop_back();
        const fs::path path = home.root() / name;
        std::ofstream(path, std::ios::binary) << text.substr(text.find('\n') + 1);
        return path;
    }
    /** The host's load of a preset file through its preset-load extension. */
    static bool hostLoads(Instance& instance, const fs::path& preset)
    {
        const auto* presets = instance.extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
        return presets->from_location(instance.plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, preset.c_str(), nullptr);
    }
    /** The frame's reports of a throw out of the plug-in, from the host's log line first on. */
    std::vector<std::string> thrownSince(size_t first) const
    {
        std::vector<std::string> reports;
        const auto lines = host.logLines();
        for (size_t i = first; i < lines.size(); ++i)
            if (lines[i].second.find("exception caught") != std::string::npos)
                reports.push_back(lines[i].second);
        return reports;
    }
};

/** The lines of a captured log that report an error, but for a buffer's report that its allocation failed. */
std::vector<std::string> errorLines(const std::string& log)
{
    std::vector<std::string> lines;
    for (size_t at = 0; at < log.size();) {
        const size_t end = std::min(log.find('\n', at), log.size());
        const std::string line = log.substr(at, end - at);
        if ((line.rfind("ERROR", 0) == 0 || line.rfind("Error", 0) == 0)
            && line.find(": no memory for a") == std::string::npos)
            lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

// The editor's bridge with the browser's "Presets" list as the editor's preset manager would make it.
class BrowsingView : public KT_CLAP_View_Interface {
public:
    using KT_CLAP_View_Interface::KT_CLAP_View_Interface;
    KT_PresetListBase* getModulePresetList(const char* moduleName) override
    {
        return list && std::string(moduleName) == "Presets" ? list
                                                             : KT_CLAP_View_Interface::getModulePresetList(moduleName);
    }
    KT_PresetListBase* list = nullptr;
};

} // namespace

// A host loads a preset file through its preset-load extension while memory runs out at each allocation of the
// load in turn: the load answers false without a throw and with one error line, and the instance saves what it
// saved before; tried again with memory to spare, it loads.
TEST_F(ClapLoadOutOfMemory, APresetLoadThatRunsOutOfMemoryAnswersFalseAndChangesNothing)
{
    const fs::path preset = presetFile("Long.z2i", true);
    std::vector<unsigned char> loaded;
    {
        Instance& instance = fresh();
        ASSERT_TRUE(hostLoads(instance, preset));
        loaded = save(instance, 1 << 20);
        drop();
    }
    long failed = 0;
    for (long n = 1;; ++n) {
        Instance& instance = fresh();
        const std::vector<unsigned char> before = save(instance, 1 << 20);
        const size_t reports = host.logLines().size();
        LogCapture log;
        KT_MemoryRecord::failAllocation(n);
        const bool answer = hostLoads(instance, preset);
        const bool reached = !KT_MemoryRecord::failurePending();
        KT_MemoryRecord::failAllocation(0);
        const std::string text = log.take();
        if (!reached) {
            EXPECT_TRUE(answer) << "the load fails with memory to spare";
            drop();
            break;
        }
        ++failed;
        SCOPED_TRACE(testing::Message() << "allocation " << n << " failed");
        EXPECT_FALSE(answer);
        EXPECT_EQ(textOf(save(instance, 1 << 20)), textOf(before));
        EXPECT_EQ(errorLines(text).size(), 1u) << text;
        EXPECT_EQ(thrownSince(reports), std::vector<std::string>());
        EXPECT_TRUE(hostLoads(instance, preset));
        EXPECT_TRUE(save(instance, 1 << 20) == loaded);
        drop();
    }
    std::printf("out of memory at each of %ld allocations of a preset load\n", failed);
}

// The editor's browser loads a preset file while memory runs out at each allocation of its load in turn: nothing
// is thrown at the browser's caller, the engine refuses the file whole (one error line) or loads it whole, the
// browser shows the preset the engine holds, and it follows the preset the host loads afterwards.
TEST_F(ClapLoadOutOfMemory, TheBrowsersLoadThatRunsOutOfMemoryShowsWhatTheEngineHoldsAndFollowsTheHost)
{
    const fs::path preset = presetFile("Long.z2i", true);
    const fs::path earlier = presetFile("Earlier.z2i", false);
    const fs::path later = presetFile("Later.z2i", false);
    std::vector<unsigned char> loaded; // what the load leaves with memory to spare
    // The browser's load with memory running out at its n-th allocation (none for 0), in an editor over a fresh
    // instance that holds the earlier preset; whether the load got there.
    const auto browse = [&](Instance& instance, long n) {
        EXPECT_TRUE(hostLoads(instance, earlier));
        BrowsingView view(&pluginOf(instance));
        KT_Headless_ViewMan viewMan(&view);
        ModulePresetList list(&viewMan, "Presets", "main", 0);
        view.list = &list;
        view.presentPresetChanged(); // as the editor opens
        list.tick();
        EXPECT_EQ(list.getCurrentPresetName(), "Earlier");
        const std::vector<unsigned char> before = save(instance, 1 << 20);
        const auto shown = [&] { return list.getCurrentPresetName() + list.getCurrentPresetExtension(); };

        LogCapture log;
        bool threw = false;
        KT_MemoryRecord::failAllocation(n);
        try {
            list.loadPresetFile(preset.string());
        } catch (...) {
            threw = true;
        }
        const bool reached = n > 0 && !KT_MemoryRecord::failurePending();
        KT_MemoryRecord::failAllocation(0);
        const std::string text = log.take();
        const std::string holds = engineOf(instance).getPresetFileName();
        const std::vector<unsigned char> after = save(instance, 1 << 20);
        EXPECT_FALSE(threw);
        EXPECT_EQ(shown(), holds);
        if (!reached) {
            EXPECT_EQ(holds, "Long.z2i") << "the load fails with memory to spare";
            loaded = after;
            return false;
        }
        // Refused whole, or loaded whole when what failed came after the load (the undo's record of it).
        if (holds == "Long.z2i") {
            EXPECT_EQ(textOf(after), textOf(loaded));
        } else {
            EXPECT_EQ(holds, "Earlier.z2i");
            EXPECT_EQ(textOf(after), textOf(before)) << "a refused load changed the instance";
            EXPECT_EQ(errorLines(text).size(), 1u) << text;
        }
        // The editor's refresh after the host's load tells the browser the engine's preset.
        EXPECT_TRUE(hostLoads(instance, later));
        view.presentPresetChanged();
        list.tick();
        EXPECT_EQ(shown(), "Later.z2i");
        return true;
    };
    browse(fresh(), 0);
    drop();
    long failed = 0;
    for (long n = 1;; ++n) {
        SCOPED_TRACE(testing::Message() << "allocation " << n << " failed");
        const bool reached = browse(fresh(), n);
        drop();
        if (!reached)
            break;
        ++failed;
    }
    std::printf("out of memory at each of %ld allocations of a load from the browser\n", failed);
}

// A host creates and initialises the product's first instance (which lists the MIDI programs) while memory runs
// out at each allocation in turn, and destroys it: nothing the instance had allocated stays behind.
TEST_F(ClapOutOfMemory, ACreationThatRunsOutOfMemoryLeavesNoBlockAfterTheDestroy)
{
    {
        Instance& source = make();
        const std::string text = textOf(save(source, 1 << 20));
        const fs::path programs = home.localData / "Library/Audio/Presets/y-zo/Brindlesky/MIDI Programs";
        fs::create_directories(programs);
        for (const char* name : { "Warm.z2i", "Wide.z2i" })
            std::ofstream(programs / name, std::ios::binary) << text.substr(text.find('\n') + 1);
        instances.clear();
    }
    long failed = 0;
    for (long n = 1;; ++n) {
        // What the product's record keeps for the process goes too: every block left is the instance's.
        KT_InstanceRecs::clearAll();
        const int before = KT_MemoryRecord::counts().tracked;
        KT_MemoryRecord::failAllocation(n);
        const clap_plugin_t* plugin = factory->create_plugin(factory, host.clapHost(), "com.y-zo.Brindlesky");
        const bool initialised = plugin && plugin->init(plugin);
        const bool reached = !KT_MemoryRecord::failurePending();
        KT_MemoryRecord::failAllocation(0);
        if (plugin)
            plugin->destroy(plugin);
        KT_InstanceRecs::clearAll();
        if (!reached) {
            EXPECT_TRUE(initialised) << "the creation fails with memory to spare";
            break;
        }
        ++failed;
        EXPECT_EQ(KT_MemoryRecord::counts().tracked, before) << "blocks left after allocation " << n << " failed";
    }
    std::printf("out of memory at each of %ld allocations of a creation\n", failed);
}
