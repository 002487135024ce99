/*
 * Drives plug-ins built on the helper layer's frame through the function pointers of
 * clap_plugin_t, as a host does, and compares what reaches the plug-in with what is answered and
 * reported. JournalPlugin sits on the inner side and notes forwarded operations in a journal;
 * FakeClapHost sits on the outer side and collects log lines, extension queries and calls to the
 * host. The tests make calls in right and wrong orders, on right and wrong threads, then check
 * return values, journal and log together. Plug-ins refer to both host and journal, which must
 * outlive them. What the fake host offers has to be set before init, since the frame looks
 * extensions up there.
 */
#include "ClapPlugin.h"
#include "ClapStreams.h"
#include "FakeClapHost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

namespace {

using clap::helpers::CheckingLevel;
using clap::helpers::MisbehaviourHandler;

// Ends with a null pointer because the descriptor carries no count for its features.
const char* const kFeatures[] = { CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, nullptr };
// Handed to the frame by address; the life-cycle test expects the plug-in record to point at this
// very object.
const clap_plugin_descriptor_t kDescriptor = { CLAP_VERSION_INIT, "com.example.test", "Test", "", "", "", "",
                                               "1.0", "", kFeatures };

// A plug-in that writes every operation the frame forwards into a journal the test keeps.
template <CheckingLevel Level, MisbehaviourHandler Handler = MisbehaviourHandler::Ignore>
class JournalPlugin : public clap::helpers::Plugin<Handler, Level> {
public:
    // Keeps a reference to the journal, not a copy, so the test can still read the entries after
    // the plug-in is gone.
    JournalPlugin(const clap_host_t* host, std::vector<std::string>& journal)
        : clap::helpers::Plugin<Handler, Level>(&kDescriptor, host)
        , mJournal(journal)
    {
    }
    // Writes into the test's journal while the object dies, which is how the tests see that
    // destroy really freed the plug-in and that deactivate came before it.
    ~JournalPlugin() override { mJournal.push_back("destructor"); }

    // Read on each reset, so a test can set it any time after creation.
    bool throwInReset = false;
    double badDefault = 0.5; // default of parameter 20; outside 0…1 it is implausible

    using clap::helpers::PluginFrame::host;

protected:
    // note returns nothing in this class, so the comma operator supplies the answer. The entry is
    // written first, which means a journal entry proves that the frame forwarded the call.
    bool init() override { return note("init"), true; }
    bool activate(double, uint32_t, uint32_t) override { return note("activate"), true; }
    void deactivate() override { note("deactivate"); }
    bool startProcessing() override { return note("start"), true; }
    void stopProcessing() override { note("stop"); }
    clap_process_status process(const clap_process_t*) override { return note("process"), CLAP_PROCESS_CONTINUE; }
    void reset() override
    {
        note("reset");
        if (throwInReset)
            throw std::runtime_error("boom");
    }

    bool implementsLatency() const override { return true; }
    uint32_t latencyGet() const override { return 42; }

    bool implementsState() const override { return true; }
    bool stateSave(const clap_ostream_t* stream) override { return clap::helpers::writeAll(stream, "state", 5); }

    bool implementsAudioPorts() const override { return true; }
    // The count alone is enough here: the tests never ask for a port's details, they need audio
    // ports to be implemented so that port activation is offered as well.
    uint32_t audioPortsCount(bool) const override { return 1; }

    bool implementsParams() const override { return true; }
    uint32_t paramsCount() const override { return 2; }
    // Index 0 gives id 10 and index 1 gives id 20. Ids differ from indices, so code that confuses
    // the two fails the tests.
    bool paramsInfo(uint32_t index, clap_param_info_t* info) const override
    {
        if (index >= 2)
            return false;
        // Leaves min_value at 0, so the range is 0 to 1 and a badDefault of 2.0 lies above it.
        std::memset(info, 0, sizeof *info);
        info->id = index == 0 ? 10 : 20;
        std::snprintf(info->name, sizeof info->name, "Param %u", info->id);
        info->max_value = 1.0;
        info->default_value = index == 0 ? 0.0 : badDefault;
        return true;
    }
    // Answers with the id as the value, so reading parameter 10 must give 10.0. An unknown id is
    // answered with false.
    bool paramsValue(clap_id id, double* value) override
    {
        *value = id;
        return id == 10 || id == 20;
    }

    // Mirrors each report into the journal as "log", the severity number and the text. Tests that
    // compare operations drop entries by the prefix "log ", so no operation may be noted under a
    // name that starts that way.
    void onLogMessage(clap_log_severity severity, const char* message) noexcept override
    {
        mJournal.push_back("log " + std::to_string(severity) + ": " + message);
    }

private:
    void note(const char* what) { mJournal.push_back(what); }
    std::vector<std::string>& mJournal;
};

// A plug-in with an editor of either kind that notes each editor operation the frame forwards.
class GuiJournalPlugin : public JournalPlugin<CheckingLevel::Minimal> {
public:
    // Passes the one journal on and also keeps its own reference, because the base class's is
    // private. Editor entries and life-cycle entries thus land in a single sequence.
    GuiJournalPlugin(const clap_host_t* host, std::vector<std::string>& journal)
        : JournalPlugin(host, journal)
        , mGuiJournal(journal)
    {
    }

protected:
    bool implementsGui() const override { return true; }
    bool guiIsApiSupported(const char*, bool) override { return true; }
    // Notes the two kinds of window under different names, so the journal shows which one the
    // frame passed on.
    bool guiCreate(const char*, bool floating) override { return note(floating ? "create floating" : "create"); }
    void guiDestroy() override { note("destroy"); }
    bool guiGetSize(uint32_t* w, uint32_t* h) override { return *w = 100, *h = 50, note("get_size"); }
    bool guiAdjustSize(uint32_t* w, uint32_t* h) override { return *w = 100, *h = 50, note("adjust_size"); }
    bool guiSetSize(uint32_t, uint32_t) override { return note("set_size"); }
    bool guiSetParent(const clap_window_t*) override { return note("set_parent"); }
    bool guiSetTransient(const clap_window_t*) override { return note("set_transient"); }
    void guiSuggestTitle(const char*) override { note("suggest_title"); }
    bool guiShow() override { return note("show"); }

private:
    // Hides the base class's private note and returns true, so that an editor operation can be
    // noted and accepted in one expression.
    bool note(const char* what) { return mGuiJournal.push_back(what), true; }
    std::vector<std::string>& mGuiJournal;
};

// The cast is unchecked: the caller must name the record type that belongs to the id. A null
// answer stays null, so tests compare the result with nullptr before using it.
template <class P>
const P* extensionOf(const clap_plugin_t* p, const char* id)
{
    return static_cast<const P*>(p->get_extension(p, id));
}

// The audio side of a block the way a host fills it: one stereo in and out, events from the list.
struct Block {
    float left[16] {}, right[16] {};
    float* channels[2] { left, right };
    // Input and output point at the same channel arrays, as in processing in place.
    clap_audio_buffer_t in { channels, nullptr, 2, 0, 0 };
    clap_audio_buffer_t out { channels, nullptr, 2, 0, 0 };
    FakeInputEvents events;
    // A block of 16 frames, matching the length of the arrays, with no transport and no output
    // event list. The pointers lead to members of this same Block, so a copy would still refer to
    // the original.
    clap_process_t process { 0, 16, nullptr, &in, &out, 1, 1, &events.list, nullptr };
};

// Each test gets a fresh host and journal. The plug-in refers to both, so a test has to destroy it
// before the fixture goes away.
class ClapPluginFrame : public ::testing::Test {
protected:
    FakeClapHost host;
    std::vector<std::string> journal;

    // The caller gets the C record and releases the plug-in through p->destroy, never with delete.
    // made gives access to the C++ object for its switches and its host proxy, and dangles after
    // destroy.
    template <CheckingLevel Level>
    const clap_plugin_t* create(JournalPlugin<Level>** made = nullptr)
    {
        auto* plugin = new JournalPlugin<Level>(&host.host, journal);
        if (made)
            *made = plugin;
        return plugin->clapPlugin();
    }
    // Compares whole entries, so a mirrored report that mentions "process" is not taken for a
    // forwarded process call.
    bool contains(const std::string& entry) const
    {
        for (const auto& j : journal)
            if (j == entry)
                return true;
        return false;
    }
};

TEST_F(ClapPluginFrame, AHostDrivesTheWholeLifeCycleThroughTheCRecords)
{
    JournalPlugin<CheckingLevel::Maximal>* made = nullptr;
    const clap_plugin_t* p = create<CheckingLevel::Maximal>(&made);
    EXPECT_EQ(p->desc, &kDescriptor);
    // plugin_data is a void pointer, so the expected address has to be that of the PluginFrame
    // base, which need not equal the address of the derived object.
    EXPECT_EQ(p->plugin_data, static_cast<clap::helpers::PluginFrame*>(made));
    EXPECT_TRUE(host.asked.empty()) << "creation must not call back into the host";

    ASSERT_TRUE(p->init(p));
    EXPECT_FALSE(host.asked.empty());

    const auto* params = extensionOf<clap_plugin_params_t>(p, CLAP_EXT_PARAMS);
    ASSERT_NE(params, nullptr);
    EXPECT_EQ(params->count(p), 2u);
    clap_param_info_t info;
    ASSERT_TRUE(params->get_info(p, 1, &info));
    EXPECT_EQ(info.id, 20u);
    EXPECT_STREQ(info.name, "Param 20");
    EXPECT_FALSE(params->get_info(p, 2, &info));
    // Must be refused without a report: the log is expected to hold one line at the end, and the
    // save to a null stream accounts for it.
    EXPECT_FALSE(params->get_info(p, 0, nullptr));
    double value = 0;
    EXPECT_TRUE(params->get_value(p, 10, &value));
    EXPECT_EQ(value, 10.0);

    const auto* latency = extensionOf<clap_plugin_latency_t>(p, CLAP_EXT_LATENCY);
    ASSERT_NE(latency, nullptr);
    EXPECT_EQ(latency->get(p), 42u);

    const auto* state = extensionOf<clap_plugin_state_t>(p, CLAP_EXT_STATE);
    ASSERT_NE(state, nullptr);
    std::string saved;
    // Accepts at most two bytes a call, so the five bytes arrive as "st", "at" and "e". A save
    // that ignored the returned count would leave just "st".
    clap_ostream_t out { &saved, [](const clap_ostream_t* s, const void* b, uint64_t n) -> int64_t {
                            const uint64_t take = n < 2 ? n : 2; // a host that takes two bytes at a time
                            static_cast<std::string*>(s->ctx)->append(static_cast<const char*>(b), take);
                            return static_cast<int64_t>(take);
                        } };
    EXPECT_TRUE(state->save(p, &out));
    EXPECT_EQ(saved, "state");
    EXPECT_FALSE(state->save(p, nullptr));

    // Audio-port activation comes with audio ports, under both ids, and refuses.
    const auto* activation = extensionOf<clap_plugin_audio_ports_activation_t>(p, CLAP_EXT_AUDIO_PORTS_ACTIVATION);
    ASSERT_NE(activation, nullptr);
    EXPECT_EQ(p->get_extension(p, CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT), activation);
    // JournalPlugin overrides nothing for port activation, so these refusals are the frame's
    // default answers.
    EXPECT_FALSE(activation->can_activate_while_processing(p));
    EXPECT_FALSE(activation->set_active(p, true, 0, false, 32));

    // JournalPlugin does not claim any of these, and the frame must answer null for them rather
    // than hand out a record whose operations lead nowhere.
    for (const char* absent : { CLAP_EXT_GUI, CLAP_EXT_NOTE_PORTS, CLAP_EXT_TAIL, CLAP_EXT_RENDER,
                                CLAP_EXT_PRESET_LOAD, "clap.unknown" })
        EXPECT_EQ(p->get_extension(p, absent), nullptr) << absent;
    EXPECT_EQ(p->get_extension(p, nullptr), nullptr);

    ASSERT_TRUE(p->activate(p, 48000.0, 1, 512));
    // The Maximal level reports calls from the wrong thread, and the log must end with a single
    // line, so the host's idea of the thread has to change around start, process, reset and stop.
    host.audioThread();
    ASSERT_TRUE(p->start_processing(p));
    Block block;
    EXPECT_EQ(p->process(p, &block.process), CLAP_PROCESS_CONTINUE);
    p->reset(p);
    p->stop_processing(p);
    host.mainThread();
    p->deactivate(p);
    p->destroy(p);

    const std::vector<std::string> expected { "init", "activate", "start", "process", "reset", "stop",
                                              "deactivate", "destructor" };
    // Drops the mirrored reports. rfind with position 0 can match at the start alone, which makes
    // it a prefix test.
    std::vector<std::string> operations;
    for (const auto& j : journal)
        if (j.rfind("log ", 0) != 0)
            operations.push_back(j);
    EXPECT_EQ(operations, expected);
    ASSERT_EQ(host.logLines.size(), 1u);
    EXPECT_EQ(host.logLines[0].text, "Host called clap_plugin_state.save without a usable stream");
}

TEST_F(ClapPluginFrame, UnsafeCallsAreRefusedAtEveryLevelAndReportedFromMinimalOn)
{
    // tag is a null pointer that is never read; its type carries the level, because create needs
    // it as a template argument and a function parameter would not be a constant.
    auto run = [&](auto* tag, bool reports) {
        using Level = std::remove_pointer_t<decltype(tag)>;
        journal.clear();
        host.logLines.clear();
        // Every run makes its own plug-in, since the level is fixed in the type.
        const clap_plugin_t* p = create<Level::value>();
        Block block;
        // Before init the host's log is not known yet: the report goes to standard error.
        testing::internal::CaptureStderr();
        EXPECT_EQ(p->activate(p, 48000.0, 1, 512), false) << "activate before init";
        const std::string early = testing::internal::GetCapturedStderr();
        EXPECT_EQ(early.find("Host called clap_plugin.activate before clap_plugin.init") != std::string::npos, reports);
        ASSERT_TRUE(p->init(p));
        EXPECT_EQ(p->process(p, &block.process), CLAP_PROCESS_ERROR) << "process before activate";
        EXPECT_EQ(p->process(p, &block.process), CLAP_PROCESS_ERROR);
        EXPECT_FALSE(p->start_processing(p)) << "start before activate";
        EXPECT_FALSE(p->activate(p, 0.0, 1, 512)) << "zero sample rate";
        ASSERT_TRUE(p->activate(p, 44100.0, 1, 512));
        EXPECT_FALSE(p->activate(p, 44100.0, 1, 512)) << "second activate";
        EXPECT_EQ(p->process(p, &block.process), CLAP_PROCESS_ERROR) << "process before start_processing";
        p->destroy(p); // while active: deactivated first

        EXPECT_FALSE(contains("process"));
        // Of the four activate calls in this run, one is valid. The ones before init, with a zero
        // rate and while already active must not reach the plug-in.
        int activates = 0;
        for (const auto& j : journal)
            activates += j == "activate";
        EXPECT_EQ(activates, 1);
        // Guards the index size() - 2 below, which would wrap round on a shorter journal.
        ASSERT_GE(journal.size(), 2u);
        // Deactivate and destructor must be neighbours at the end, so the report about destroying
        // an active plug-in, which is mirrored into the same journal, cannot fall between them.
        EXPECT_EQ(journal[journal.size() - 2], "deactivate");
        EXPECT_EQ(journal.back(), "destructor");
        // Without checking, the refusals above still hold but the log stays empty, so the counts
        // below do not apply.
        if (!reports) {
            EXPECT_TRUE(host.logLines.empty());
            return;
        }
        // Every fault once, the repeated process before activate included.
        EXPECT_EQ(host.linesWith("clap_plugin.process while the plug-in was not active"), 1);
        EXPECT_EQ(host.linesWith("activate while the plug-in was active"), 1);
        EXPECT_EQ(host.linesWith("invalid sample rate"), 1);
        EXPECT_EQ(host.linesWith("process before start_processing"), 1);
        EXPECT_EQ(host.linesWith("destroyed the plug-in while it was active"), 1);
        // The early activate is not among these lines, as it went to standard error. What did
        // reach the log blames the host, including the destroy while active.
        for (const auto& line : host.logLines)
            EXPECT_EQ(line.severity, CLAP_LOG_HOST_MISBEHAVING) << line.text;
    };
    run(static_cast<std::integral_constant<CheckingLevel, CheckingLevel::None>*>(nullptr), false);
    run(static_cast<std::integral_constant<CheckingLevel, CheckingLevel::Minimal>*>(nullptr), true);
    run(static_cast<std::integral_constant<CheckingLevel, CheckingLevel::Maximal>*>(nullptr), true);
}

// The test itself runs on one thread; only the fake host's answers change. Each pass makes the
// same wrong calls, and the level alone decides whether they are reported, while return values and
// forwarding stay the same.
TEST_F(ClapPluginFrame, WrongThreadsAreReportedOnlyAtTheMaximalLevelAndTheCallStillRuns)
{
    for (bool maximal : { false, true }) {
        journal.clear();
        host.logLines.clear();
        host.mainThread();
        const clap_plugin_t* p
            = maximal ? create<CheckingLevel::Maximal>() : create<CheckingLevel::Minimal>();
        ASSERT_TRUE(p->init(p));
        host.audioThread(); // activate from the audio thread
        EXPECT_TRUE(p->activate(p, 48000.0, 1, 512));
        host.mainThread(); // processing from the main thread
        EXPECT_TRUE(p->start_processing(p));
        Block block;
        EXPECT_EQ(p->process(p, &block.process), CLAP_PROCESS_CONTINUE);
        EXPECT_TRUE(contains("process"));
        p->stop_processing(p);
        p->deactivate(p);
        p->destroy(p);

        // Each of the three calls is made once on the wrong thread, so Maximal gives one line for
        // each and Minimal gives none.
        const int expected = maximal ? 1 : 0;
        EXPECT_EQ(host.linesWith("Host called clap_plugin.activate outside the main thread"), expected);
        EXPECT_EQ(host.linesWith("Host called clap_plugin.process outside the audio thread"), expected);
        EXPECT_EQ(host.linesWith("Host called clap_plugin.start_processing outside the audio thread"), expected);
    }
}

TEST_F(ClapPluginFrame, WithoutTheHostsThreadCheckNoThreadIsBlamed)
{
    // Set before init, because the fake host reads the flag when it is asked for the extension.
    host.offerThreadCheck = false;
    const clap_plugin_t* p = create<CheckingLevel::Maximal>();
    ASSERT_TRUE(p->init(p));
    // The same wrong-thread activate that Maximal reports when the host offers its thread check.
    // Without that extension the frame cannot tell, so the log must stay empty.
    host.audioThread();
    EXPECT_TRUE(p->activate(p, 48000.0, 1, 512));
    p->deactivate(p);
    p->destroy(p);
    EXPECT_TRUE(host.logLines.empty());
}

TEST_F(ClapPluginFrame, AnExceptionBecomesAReportAndTheErrorAnswer)
{
    JournalPlugin<CheckingLevel::Minimal>* made = nullptr;
    const clap_plugin_t* p = create<CheckingLevel::Minimal>(&made);
    made->throwInReset = true;
    ASSERT_TRUE(p->init(p));
    ASSERT_TRUE(p->activate(p, 48000.0, 1, 512));
    // reset returns nothing, so the log is the one place where the host can learn of the failure.
    // The call comes while the host says main thread, which Minimal does not report, leaving the
    // exception as the single log line.
    p->reset(p); // throws inside
    ASSERT_EQ(host.logLines.size(), 1u);
    EXPECT_EQ(host.logLines[0].severity, CLAP_LOG_PLUGIN_MISBEHAVING);
    EXPECT_NE(host.logLines[0].text.find("clap_plugin.reset"), std::string::npos);
    EXPECT_NE(host.logLines[0].text.find("boom"), std::string::npos);
    // 6 is the value of CLAP_LOG_PLUGIN_MISBEHAVING, and onLogMessage writes it as a number.
    EXPECT_TRUE(contains("log 6: " + host.logLines[0].text)) << "the plug-in's mirror hears the report too";
    // Still usable afterwards.
    ASSERT_TRUE(p->start_processing(p));
    Block block;
    EXPECT_EQ(p->process(p, &block.process), CLAP_PROCESS_CONTINUE);
    p->stop_processing(p);
    p->deactivate(p);
    p->destroy(p);
}

TEST_F(ClapPluginFrame, TheMaximalLevelChecksParameterIdsInEventsAndOurOwnDescriptions)
{
    for (bool maximal : { false, true }) {
        host.logLines.clear();
        // The level is part of the plug-in's type, so each pass fills one of these pointers and
        // the other stays null.
        JournalPlugin<CheckingLevel::Maximal>* maxPlugin = nullptr;
        JournalPlugin<CheckingLevel::Minimal>* minPlugin = nullptr;
        const clap_plugin_t* p
            = maximal ? create<CheckingLevel::Maximal>(&maxPlugin) : create<CheckingLevel::Minimal>(&minPlugin);
        // Set before init, so that the bad description is in place whenever the frame looks at it.
        if (maxPlugin)
            maxPlugin->badDefault = 2.0;
        if (minPlugin)
            minPlugin->badDefault = 2.0;
        ASSERT_TRUE(p->init(p));
        ASSERT_TRUE(p->activate(p, 48000.0, 1, 512));
        host.audioThread();
        ASSERT_TRUE(p->start_processing(p));
        Block block;
        // 10 is a parameter of JournalPlugin and 99 is not, so one event must pass unreported and
        // the other must be named in the log.
        for (clap_id id : { 10u, 99u }) {
            clap_event_param_value_t event {};
            event.header = { sizeof event, 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_PARAM_VALUE, 0 };
            event.param_id = id;
            block.events.add(event);
        }
        clap_event_param_value_t foreign {}; // another event space: not ours to judge
        // Type and layout are those of a core parameter event and just the space id, 7, differs. A
        // check that looked at the type alone would report 12345.
        foreign.header = { sizeof foreign, 0, 7, CLAP_EVENT_PARAM_VALUE, 0 };
        foreign.param_id = 12345;
        block.events.add(foreign);
        // An unknown id is reported but does not stop the block: process runs and gives its normal
        // answer at both levels.
        EXPECT_EQ(p->process(p, &block.process), CLAP_PROCESS_CONTINUE);
        p->stop_processing(p);
        host.mainThread();
        clap_param_info_t info;
        const auto* params = extensionOf<clap_plugin_params_t>(p, CLAP_EXT_PARAMS);
        EXPECT_TRUE(params->get_info(p, 1, &info));
        p->deactivate(p);
        p->destroy(p);

        EXPECT_EQ(host.linesWith("unknown parameter id 99"), maximal ? 1 : 0);
        EXPECT_EQ(host.linesWith("unknown parameter id 10"), 0);
        EXPECT_EQ(host.linesWith("12345"), 0);
        // A default of 2.0 in a range of 0 to 1 is the plug-in's own mistake. get_info still
        // succeeds, and Maximal reports it once.
        EXPECT_EQ(host.linesWith("Parameter 20 (Param 20) has an implausible range"), maximal ? 1 : 0);
    }
}

TEST_F(ClapPluginFrame, ReportsGoToStandardErrorWithoutAHostLog)
{
    // With no log to be had at init, the frame has to fall back to standard error even after init.
    host.offerLog = false;
    const clap_plugin_t* p = create<CheckingLevel::Minimal>();
    ASSERT_TRUE(p->init(p));
    testing::internal::CaptureStderr();
    // The plug-in was never activated, so this call provokes the report that the capture is
    // waiting for.
    p->deactivate(p);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Host called clap_plugin.deactivate while the plug-in was not active"), std::string::npos);
    p->destroy(p);
}

TEST_F(ClapPluginFrame, ARecordWithoutItsPluginIsRefused)
{
    const clap_plugin_t* p = create<CheckingLevel::Maximal>();
    // A copy keeps the working function pointers and loses only the link to the C++ object, so the
    // calls do reach the frame's entry points and must be refused there.
    clap_plugin_t orphan = *p;
    orphan.plugin_data = nullptr;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(orphan.init(&orphan));
    EXPECT_EQ(orphan.get_extension(&orphan, CLAP_EXT_PARAMS), nullptr);
    // Here the record itself is null, not just its plugin_data.
    EXPECT_EQ(orphan.process(nullptr, nullptr), CLAP_PROCESS_ERROR);
    // Ends the capture and drops the text; this test makes no demand on the wording.
    testing::internal::GetCapturedStderr();
    // The original record still has its plugin_data, so the plug-in can be released in the normal
    // way.
    p->destroy(p);
    EXPECT_EQ(journal.back(), "destructor");
}

TEST_F(ClapPluginFrame, ExtensionsAskedBeforeInitAreAnsweredAndReported)
{
    const clap_plugin_t* p = create<CheckingLevel::Minimal>();
    testing::internal::CaptureStderr();
    // Unlike activate, which is refused before init, this query is reported and still gets its
    // record.
    EXPECT_NE(p->get_extension(p, CLAP_EXT_PARAMS), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Host called clap_plugin.get_extension before clap_plugin.init"),
              std::string::npos);
    p->destroy(p);
}

TEST_F(ClapPluginFrame, TheHostProxyLooksUpAtInitAndChecksItsOwnCalls)
{
    // Static, so the record outlives the proxy that keeps its address. Both operations are filled
    // with lambdas that do nothing, as the test checks which record was found and never calls it.
    static const clap_host_preset_load_t compatPresetLoad { [](const clap_host_t*, uint32_t, const char*,
                                                               const char*, int32_t, const char*) {},
                                                            [](const clap_host_t*, uint32_t, const char*,
                                                               const char*) {} };
    host.presetLoadCompat = &compatPresetLoad;
    JournalPlugin<CheckingLevel::Maximal>* made = nullptr;
    const clap_plugin_t* p = create<CheckingLevel::Maximal>(&made);
    // A reference taken before init: the same proxy must show the host's extensions afterwards. It
    // is not to be used after destroy.
    const auto& proxy = made->host();
    EXPECT_FALSE(proxy.canUseHostLog()) << "nothing is looked up before init";
    ASSERT_TRUE(p->init(p));

    EXPECT_TRUE(proxy.canUseHostLog());
    EXPECT_TRUE(proxy.canUseThreadCheck());
    // The fake host answers null for the params id, which the paramsRescan call below relies on.
    EXPECT_FALSE(proxy.canUseParams());
    EXPECT_EQ(proxy.hostPresetLoad(), &compatPresetLoad);
    // The stable id is asked first.
    auto stable = std::find(host.asked.begin(), host.asked.end(), CLAP_EXT_PRESET_LOAD);
    auto compat = std::find(host.asked.begin(), host.asked.end(), CLAP_EXT_PRESET_LOAD_COMPAT);
    ASSERT_NE(stable, host.asked.end());
    EXPECT_LT(stable, compat);
    EXPECT_STREQ(proxy.name(), "Fake Host");

    // On the main thread, asking the pool is the plug-in's fault; the call still goes out.
    EXPECT_TRUE(proxy.threadPoolRequestExec(3));
    EXPECT_EQ(host.linesWith("thread_pool.request_exec called outside the audio thread"), 1);
    EXPECT_EQ(host.logLines.back().severity, CLAP_LOG_PLUGIN_MISBEHAVING);
    proxy.latencyChanged();
    proxy.requestRestart();
    proxy.paramsRescan(CLAP_PARAM_RESCAN_VALUES); // the host has no params extension: nothing happens
    // The misplaced pool request is in the list although it was reported, and paramsRescan has
    // left no entry.
    const std::vector<std::string> calls { "thread_pool.request_exec 3", "latency.changed", "request_restart" };
    EXPECT_EQ(host.calls, calls);
    EXPECT_EQ(host.linesWith("latency.changed called outside"), 0);
    p->destroy(p);
}

TEST_F(ClapPluginFrame, AnExtensionWithAMissingOperationIsNotUsed)
{
    // The host still offers the extension record, but its operation is null. The proxy keeps the
    // record, so hostThreadPool is not null, yet it must answer false to both the query and the
    // request rather than call through the null pointer.
    host.threadPoolExt.request_exec = nullptr;
    JournalPlugin<CheckingLevel::Maximal>* made = nullptr;
    const clap_plugin_t* p = create<CheckingLevel::Maximal>(&made);
    ASSERT_TRUE(p->init(p));
    EXPECT_NE(made->host().hostThreadPool(), nullptr);
    EXPECT_FALSE(made->host().canUseThreadPool());
    EXPECT_FALSE(made->host().threadPoolRequestExec(2));
    EXPECT_TRUE(host.calls.empty());
    p->destroy(p);
}

// The lambda builds its own host and plug-in because it runs in a child process. The log is
// withheld so that the report goes to standard error, the text that EXPECT_DEATH matches. There is
// no destroy, as the process is expected to end inside deactivate.
TEST(ClapPluginFrameDeath, TheTerminateHandlerStopsAfterReporting)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto misuse = [] {
        FakeClapHost host;
        host.offerLog = false;
        std::vector<std::string> journal;
        auto* plugin = new JournalPlugin<CheckingLevel::Minimal, MisbehaviourHandler::Terminate>(&host.host, journal);
        const clap_plugin_t* p = plugin->clapPlugin();
        p->init(p);
        p->deactivate(p);
    };
    EXPECT_DEATH(misuse(), "clap_plugin.deactivate while the plug-in was not active");
}

} // namespace

TEST_F(ClapPluginFrame, TheEditorsCallsAreTakenOnlyInTheirOrder)
{
    // create makes JournalPlugin objects, so the editor plug-in is built here; p->destroy releases
    // it just the same.
    const clap_plugin_t* p = (new GuiJournalPlugin(&host.host, journal))->clapPlugin();
    ASSERT_TRUE(p->init(p));
    const auto* gui = extensionOf<clap_plugin_gui_t>(p, CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    clap_window_t window {};
    window.api = CLAP_WINDOW_API_X11;
    window.x11 = 42;
    uint32_t w = 0, h = 0;
    // Returns the operations noted since the last call and empties the journal, so each stage
    // compares its own calls. Log entries and init are left out.
    const auto operations = [&] {
        std::vector<std::string> out;
        for (const auto& j : journal)
            if (j.rfind("log ", 0) != 0 && j != "init")
                out.push_back(j);
        journal.clear();
        return out;
    };

    EXPECT_FALSE(gui->get_size(p, &w, &h));
    EXPECT_FALSE(gui->set_parent(p, &window));
    EXPECT_FALSE(gui->show(p));
    gui->destroy(p);
    EXPECT_TRUE(operations().empty()) << "nothing reaches the plug-in before create";
    // host.logLines is never cleared in this test, so each of these counts covers everything from
    // the start up to that point.
    EXPECT_EQ(host.linesWith("clap_plugin_gui.get_size() was called without a prior call to clap_plugin_gui.create()"),
              1);
    EXPECT_EQ(host.linesWith("clap_plugin_gui.destroy() was called without a prior call"), 1);

    // Embedded: a parent, no transient or title; a size only when resizable.
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    // Refused while an editor exists, and it must not reach the plug-in: the list below holds a
    // single "create".
    EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_X11, false));
    EXPECT_TRUE(gui->get_size(p, &w, &h));
    EXPECT_FALSE(gui->set_size(p, 100, 50));
    EXPECT_FALSE(gui->set_transient(p, &window));
    gui->suggest_title(p, "title");
    EXPECT_TRUE(gui->set_parent(p, &window));
    EXPECT_TRUE(gui->set_parent(p, &window)) << "a second parent is reported and still passed on";
    // A null window is refused, so the list below has two set_parent entries and not three.
    EXPECT_FALSE(gui->set_parent(p, nullptr));
    gui->destroy(p);
    EXPECT_EQ(operations(), (std::vector<std::string> { "create", "get_size", "set_parent", "set_parent", "destroy" }));
    EXPECT_EQ(host.linesWith("already created"), 1);
    EXPECT_EQ(host.linesWith("clap_plugin_gui.set_size() was called but the gui is not resizable"), 1);
    EXPECT_EQ(host.linesWith("set_transient() was called while the gui is not floating"), 1);
    EXPECT_EQ(host.linesWith("suggest_title() was called while the gui is not floating"), 1);
    EXPECT_EQ(host.linesWith("set_parent() was called twice"), 1);

    // Floating: the other way round; after destroy the calls are refused again.
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->set_parent(p, &window));
    EXPECT_TRUE(gui->set_transient(p, &window));
    gui->suggest_title(p, "title");
    gui->destroy(p);
    // destroy has put the frame back to where it was before create, so show is refused and leaves
    // no entry after "destroy".
    EXPECT_FALSE(gui->show(p));
    EXPECT_EQ(operations(), (std::vector<std::string> { "create floating", "set_transient", "suggest_title", "destroy" }));
    EXPECT_EQ(host.linesWith("set_parent() was called while the gui is floating"), 1);
    p->destroy(p);
}
