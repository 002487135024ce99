// The CLAP editor's bridge without a window: edits become ring events that the
// audio thread hands to the host (gesture begins at once, values and ends at
// the end of the view's tick), edited values answer the controls until the
// engine shows them, a host that never flushes loses an event after its
// flush requests, and the editor's calls that need no X server.
#include "ClapFixture.h"

#include "KT_CLAP_View_Interface.h"
#include "KT_Headless_ViewMan.h"
#include "KT_parameter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

using namespace clap_test;

namespace {

/** The bridge with what reaches its controls and preset list recorded. */
class RecordingView : public KT_CLAP_View_Interface {
public:
    using KT_CLAP_View_Interface::KT_CLAP_View_Interface;
    void extern_setParameter(int id, const void* value, bool isAutomationIndex) override
    {
        const KT_parameter* p = getParamInfo(id, false);
        if (p && p->kind() != KT_parameter::kKindData && value) {
            float number = 0;
            std::memcpy(&number, value, sizeof number);
            shown.emplace_back(id, number);
        }
        KT_CLAP_View_Interface::extern_setParameter(id, value, isAutomationIndex);
    }
    void presentPresetChanged() override { ++presets; }
    void updateModulationSourceUsage(bool all) override
    {
        usageUpdates.push_back(all);
        KT_CLAP_View_Interface::updateModulationSourceUsage(all);
    }
    std::vector<std::pair<int, float>> shown;
    int presets = 0;
    std::vector<bool> usageUpdates;
};

class ClapViewInterface : public ClapFixture {
protected:
    void SetUp() override
    {
        ClapFixture::SetUp();
        instance = &make();
        ASSERT_TRUE(instance->activate(48000, 512));
        plugin = &pluginOf(*instance);
        view = std::make_unique<RecordingView>(plugin);
    }
    void TearDown() override
    {
        viewMan.reset();
        view.reset();
        if (instance)
            instance->deactivate();
        ClapFixture::TearDown();
    }
    /** The view manager connects (and edits the engine's "GUI opens" itself); what that sent is flushed. */
    void connect()
    {
        viewMan = std::make_unique<KT_Headless_ViewMan>(view.get());
        view->idleTick();
        flush();
        view->idleTick();
        host.flushRequests = 0;
        // "GUI opens" is an operation the engine does not keep: its edited value stays in flight.
        settledInFlight = view->valuesInFlight();
    }
    size_t settledInFlight = 0;
    const KT_parameter& mix()
    {
        const KT_parameter* p = view->findParameter("Delay", "Mix");
        EXPECT_NE(p, nullptr);
        return *p;
    }
    float engineValue(int id) { return plugin->getAudioMan()->getParameterValue(id, false); }
    void edit(int id, float value) { view->view_setParameter(id, &value); }
    /** What an audio-thread flush hands the host: (type, host id, value) in order. */
    struct Seen {
        uint16_t type;
        clap_id id;
        double value;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> flush()
    {
        const auto* params = instance->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        InputEvents in;
        OutputEvents out;
        host.onAudioThread([&] { params->flush(instance->plugin, in.list(), out.list()); });
        return seenIn(out);
    }
    /** What one block with the transport playing hands the host. */
    std::vector<Seen> playBlock()
    {
        AudioBlock audio(64, 2, false);
        InputEvents in;
        OutputEvents out;
        const clap_event_transport_t playing = transportEvent(120.0, 4, 4, true);
        instance->process(audio, 64, in, out, &playing);
        return seenIn(out);
    }
    static std::vector<Seen> seenIn(const OutputEvents& out)
    {
        std::vector<Seen> seen;
        for (size_t i = 0; i < out.events.size(); ++i) {
            const uint16_t type = out.header(i).type;
            if (type == CLAP_EVENT_PARAM_VALUE)
                seen.push_back({ type, out.as<clap_event_param_value_t>(i).param_id,
                                 out.as<clap_event_param_value_t>(i).value });
            else if (type == CLAP_EVENT_PARAM_GESTURE_BEGIN || type == CLAP_EVENT_PARAM_GESTURE_END)
                seen.push_back({ type, out.as<clap_event_param_gesture_t>(i).param_id, 0.0 });
        }
        return seen;
    }

    Instance* instance = nullptr;
    KT_CLAP_Plugin* plugin = nullptr;
    std::unique_ptr<RecordingView> view;
    std::unique_ptr<KT_Headless_ViewMan> viewMan;
};

} // namespace

TEST_F(ClapViewInterface, ADragBetweenTwoTicksSendsItsBeginAtOnceThenTheLastValueAndTheEnd)
{
    connect();
    const KT_parameter& p = mix();
    const clap_id hostId = clap_id(p.publishedIndex);
    const float before = engineValue(p.ParamID);
    const float last = p.min + (p.max - p.min) * 0.75f;

    view->setParameterGesture(p.ParamID, true);
    for (int step = 1; step <= 50; ++step)
        edit(p.ParamID, p.min + (p.max - p.min) * 0.015f * float(step));
    edit(p.ParamID, last);
    view->setParameterGesture(p.ParamID, false);
    EXPECT_EQ(flush(), (std::vector<Seen> { { CLAP_EVENT_PARAM_GESTURE_BEGIN, hostId, 0.0 } }));
    EXPECT_FLOAT_EQ(engineValue(p.ParamID), before) << "the engine takes edits from the ring only";
    EXPECT_FLOAT_EQ(*static_cast<const float*>(view->getParameterValue(p.ParamID)), last)
        << "the controls see the edited value meanwhile";

    view->idleTick();
    EXPECT_EQ(flush(), (std::vector<Seen> { { CLAP_EVENT_PARAM_VALUE, hostId, double(last) },
                                            { CLAP_EVENT_PARAM_GESTURE_END, hostId, 0.0 } }));
    EXPECT_FLOAT_EQ(engineValue(p.ParamID), last);
    EXPECT_EQ(view->valuesInFlight(), settledInFlight + 1) << "retired at the tick after the engine shows it";
    view->idleTick();
    EXPECT_EQ(view->valuesInFlight(), settledInFlight);
    EXPECT_TRUE(flush().empty());
    EXPECT_GT(host.flushRequests.load(), 0);
}

TEST_F(ClapViewInterface, AParameterSentAtOnceSendsEveryValueAndItsEndAtOnce)
{
    connect();
    // The editor's copy of the record, marked as the engine could mark it.
    const KT_parameter& p = *view->getParamInfo(mix().ParamID, false);
    const_cast<KT_parameter&>(p).flags2 |= 0x100;
    const clap_id hostId = clap_id(p.publishedIndex);
    view->setParameterGesture(p.ParamID, true);
    edit(p.ParamID, p.min);
    edit(p.ParamID, p.max);
    view->setParameterGesture(p.ParamID, false);
    EXPECT_EQ(view->pendingEventCount(), 0u);
    EXPECT_EQ(flush(), (std::vector<Seen> { { CLAP_EVENT_PARAM_GESTURE_BEGIN, hostId, 0.0 },
                                            { CLAP_EVENT_PARAM_VALUE, hostId, double(p.min) },
                                            { CLAP_EVENT_PARAM_VALUE, hostId, double(p.max) },
                                            { CLAP_EVENT_PARAM_GESTURE_END, hostId, 0.0 } }));
}

TEST_F(ClapViewInterface, InFlightValuesOnlyForChangesAndNothingBeforeTheFirstConnection)
{
    // The tables are empty before the first connection: nothing is known, nothing happens.
    for (int id : { 0, 1, 40 })
        edit(id, 1.0f);
    EXPECT_EQ(view->pendingEventCount(), 0u);
    EXPECT_FALSE(view->isEngineConnected());

    connect();
    const KT_parameter& p = mix();
    edit(p.ParamID, engineValue(p.ParamID));
    EXPECT_EQ(view->valuesInFlight(), settledInFlight) << "the engine already shows it";
    EXPECT_EQ(view->pendingEventCount(), 1u) << "the host still hears of it";
    EXPECT_TRUE(view->isEngineConnected());
}

TEST_F(ClapViewInterface, AHostThatNeverFlushesLosesTheEventAfterItsFlushRequests)
{
    connect();
    const KT_parameter& p = mix();
    for (uint32_t i = 0; i < 255; ++i)
        ASSERT_TRUE(plugin->pushGuiEvent({ p.ParamID, 0.0f, false, 0, CLAP_EVENT_PARAM_GESTURE_BEGIN }));
    host.flushRequests = 0;
    view->setParameterGesture(p.ParamID, true);
    EXPECT_EQ(host.flushRequests.load(), KT_CLAP_View_Interface::kFlushAttempts + 1);
    EXPECT_EQ(plugin->guiEventsWaiting(), 255u);
    int reports = 0;
    for (const auto& line : host.logLines())
        reports += line.second.find("Host didn't react to our request to flush the parameters") != std::string::npos;
    EXPECT_EQ(reports, 1);

    // A value that finds the ring full is lost to the host, not to the engine.
    const float edited = engineValue(p.ParamID) == p.max ? p.min : p.max;
    edit(p.ParamID, edited);
    view->idleTick();
    EXPECT_FLOAT_EQ(engineValue(p.ParamID), edited);

    // Once the host flushes, edits go through again.
    EXPECT_EQ(flush().size(), 255u);
    view->setParameterGesture(p.ParamID, false);
    view->idleTick();
    EXPECT_EQ(flush().size(), 1u);
}

TEST_F(ClapViewInterface, StateLoadsRescanValuesAndTheEditorAnswersWithoutAWindow)
{
    connect();
    const std::vector<uint8_t> state = view->getStateInfo("Presets");
    ASSERT_FALSE(state.empty());
    host.paramRescans.clear();
    view->setStateInfo(state.data(), int(state.size()), "Presets");
    EXPECT_EQ(host.paramRescans, (std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES }));

    const auto* gui = instance->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(gui->is_api_supported(instance->plugin, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(instance->plugin, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(instance->plugin, CLAP_WINDOW_API_COCOA, false));
    const char* api = nullptr;
    bool floating = true;
    EXPECT_FALSE(gui->get_preferred_api(instance->plugin, &api, &floating));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(gui->get_size(instance->plugin, &w, &h)) << "refused before create";
}

TEST_F(ClapViewInterface, EngineChangesFromTheAudioThreadReachTheControlsOnTheTickWithTheValueThen)
{
    connect();
    const KT_parameter& p = mix();
    KT_EditorNoticeQueue& notices = plugin->getEditorNotices();
    AudioBlock audio(64, 2, true);
    InputEvents in;
    OutputEvents out;
    in.add(paramValueEvent(0, clap_id(p.publishedIndex), double(p.max)));
    instance->process(audio, 64, in, out);
    view->shown.clear();
    view->applyEngineNotices(notices);
    EXPECT_TRUE(view->shown.empty()) << "nothing is kept while no editor is open";

    notices.open(true);
    instance->process(audio, 64, in, out);
    plugin->getAudioMan()->setParameterValue(p.ParamID, false, p.min); // changed again before the tick
    view->applyEngineNotices(notices);
    ASSERT_FALSE(view->shown.empty());
    EXPECT_EQ(view->shown.front(), std::make_pair(int(p.ParamID), p.min)) << "the value is read at the tick";
    EXPECT_EQ(view->presets, 0);

    // A state load is a full refresh: every shown parameter and the preset name.
    MemoryOStream saved;
    const auto* state = instance->extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    ASSERT_TRUE(state->save(instance->plugin, saved.stream()));
    MemoryIStream load(saved.bytes);
    ASSERT_TRUE(state->load(instance->plugin, load.stream()));
    view->shown.clear();
    view->applyEngineNotices(notices);
    EXPECT_GT(view->shown.size(), 10u);
    EXPECT_EQ(view->presets, 1);
    notices.open(false);
}

TEST_F(ClapViewInterface, AnEditedModuleSelectorRefreshesTheModulesInUseOnlyOnceTheAudioThreadHasAppliedIt)
{
    // The product has no source selector of its own: Mix, marked as one (flag 0x40) in the engine's record
    // and the editor's copy, plays its part.
    connect();
    const KT_parameter& selector = mix();
    const KT_parameter* engineMix = plugin->getAudioMan()->getParamInfo(selector.ParamID, false);
    ASSERT_NE(engineMix, nullptr);
    const_cast<KT_parameter*>(engineMix)->flags |= 0x40;
    const_cast<KT_parameter&>(selector).flags |= 0x40;
    ASSERT_TRUE(KT_View_Interface::selectsModules(selector));
    const KT_parameter* other = nullptr;
    for (int id = 0; id < view->getNumParameters() && !other; ++id)
        if (const KT_parameter* p = view->getParamInfo(id, false); p && p->kind() == KT_parameter::kKindContinuous
            && (p->flags & KT_parameter::kAutomatable) && !KT_View_Interface::selectsModules(*p) && p->max > p->min)
            other = p;
    ASSERT_NE(other, nullptr);
    KT_EditorNoticeQueue& notices = plugin->getEditorNotices();
    notices.open(true);

    edit(other->ParamID, other->max);
    view->idleTick();
    flush();
    view->applyEngineNotices(notices);
    EXPECT_TRUE(view->usageUpdates.empty()) << "another parameter refreshes nothing";

    edit(selector.ParamID, selector.max);
    view->idleTick();
    view->applyEngineNotices(notices);
    EXPECT_TRUE(view->usageUpdates.empty()) << "the engine has not applied the edit yet";
    flush();
    EXPECT_FLOAT_EQ(engineValue(selector.ParamID), selector.max);
    view->applyEngineNotices(notices);
    EXPECT_EQ(view->usageUpdates, (std::vector<bool> { false })) << "changed sources only";
    view->applyEngineNotices(notices);
    EXPECT_EQ(view->usageUpdates.size(), 1u) << "once per applied edit";
    notices.open(false);
    const_cast<KT_parameter*>(engineMix)->flags &= ~0x40u;
}

// Some hosts take their project as changed only when the plug-in says so (parameter events alone, with the
// transport stopped, leave it unmodified): each edit in the editor and each preset the editor loads calls
// the host's state.mark_dirty, on the main thread; the editor's own bookkeeping (its opening counted in the
// engine) does not.
TEST_F(ClapViewInterface, EditsAndPresetLoadsInTheEditorMarkTheHostsProjectChanged)
{
    host.dirtyMarks = 0;
    connect();
    EXPECT_EQ(host.dirtyMarks.load(), 0) << "opening the editor changes nothing of the project";
    const KT_parameter& p = mix();
    view->setParameterGesture(p.ParamID, true);
    edit(p.ParamID, 0.25f);
    edit(p.ParamID, 0.5f);
    view->setParameterGesture(p.ParamID, false);
    EXPECT_EQ(host.dirtyMarks.load(), 2);

    const std::vector<uint8_t> state = view->getStateInfo("Presets");
    ASSERT_FALSE(state.empty());
    view->setStateInfo(state.data(), int(state.size()), "Presets");
    EXPECT_EQ(host.dirtyMarks.load(), 3);
    view->setStateInfo(nullptr, 0, "Presets");
    EXPECT_EQ(host.dirtyMarks.load(), 3) << "nothing loaded, nothing changed";
    // A preset saved or renamed in the editor names the state anew.
    view->setStringParameterByName("PCore", "PFile", "Long Tape.z2i");
    EXPECT_EQ(host.dirtyMarks.load(), 4);
    EXPECT_TRUE(host.wrongThreadCalls().empty());
}

// Hosts take every parameter value event the plug-in sends for the user's edit, and some mark their project
// changed for each (and for a rescan while they load their own state). A state the host loads (as it opens a
// session), the plug-in active or not and its editor open, is not echoed back, whatever blocks, flushes and
// idle steps follow: the host reads the loaded values when it asks for them. A drag in the editor still sends
// its gesture and value, and marks the project.
TEST_F(ClapViewInterface, AStateTheHostLoadsSendsNoValueEventAndMarksNothingUnlikeADrag)
{
    connect();
    const KT_parameter& p = mix();
    const clap_id hostId = clap_id(p.publishedIndex);
    KT_AudioMan& engine = *plugin->getAudioMan();
    const auto* state = instance->extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    const auto* params = instance->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    engine.setParameterValue(p.ParamID, false, p.max);
    MemoryOStream saved;
    ASSERT_TRUE(state->save(instance->plugin, saved.stream()));
    TestClock::seconds += 2.0; // long after start-up, where nothing else keeps engine changes from the host

    for (const bool active : { true, false }) {
        SCOPED_TRACE(active ? "active" : "inactive");
        engine.setParameterValue(p.ParamID, false, p.min);
        if (!active)
            instance->deactivate();
        host.dirtyMarks = 0;
        host.paramRescans.clear();
        MemoryIStream in(saved.bytes);
        ASSERT_TRUE(state->load(instance->plugin, in.stream()));
        std::vector<Seen> seen;
        const auto idle = [&] {
            KT_CLAP_Plugin::onEngineIdle(plugin);
            instance->plugin->on_main_thread(instance->plugin);
            view->idleTick();
        };
        idle();
        if (!active) {
            // An inactive plug-in is flushed on the main thread, then the host starts it again.
            InputEvents none;
            OutputEvents out;
            params->flush(instance->plugin, none.list(), out.list());
            for (const Seen& event : seenIn(out))
                seen.push_back(event);
            ASSERT_TRUE(instance->activate(48000, 512));
        }
        for (int block = 0; block < 3; ++block) {
            for (const Seen& event : playBlock())
                seen.push_back(event);
            for (const Seen& event : flush())
                seen.push_back(event);
            idle();
        }
        EXPECT_TRUE(seen.empty()) << seen.size() << " events, the first for parameter " << seen.front().id;
        EXPECT_EQ(host.dirtyMarks.load(), 0);
        EXPECT_TRUE(host.paramRescans.empty());
        double value = -1;
        ASSERT_TRUE(params->get_value(instance->plugin, hostId, &value));
        EXPECT_DOUBLE_EQ(value, double(p.max));
    }

    const float dragged = p.min + (p.max - p.min) * 0.25f;
    view->setParameterGesture(p.ParamID, true);
    edit(p.ParamID, dragged);
    view->setParameterGesture(p.ParamID, false);
    view->idleTick();
    EXPECT_EQ(flush(), (std::vector<Seen> { { CLAP_EVENT_PARAM_GESTURE_BEGIN, hostId, 0.0 },
                                            { CLAP_EVENT_PARAM_VALUE, hostId, double(dragged) },
                                            { CLAP_EVENT_PARAM_GESTURE_END, hostId, 0.0 } }));
    EXPECT_EQ(host.dirtyMarks.load(), 1);
    EXPECT_TRUE(host.wrongThreadCalls().empty());
}

// A flush that meets a value a settle is still putting into the engine stops there and leaves it, with all
// behind it, in the ring: the settle asks the host for another flush when it ends, and that one delivers it.
TEST_F(ClapViewInterface, ASettleThatLeavesValueEventsInTheRingAsksForAFlushWhenItEnds)
{
    connect();
    const KT_parameter& p = mix();
    const clap_id hostId = clap_id(p.publishedIndex);
    const float edited = engineValue(p.ParamID) == p.max ? p.min : p.max;
    edit(p.ParamID, edited);
    view->idleTick();
    ASSERT_EQ(plugin->guiEventsWaiting(), 1u) << "the value waits in the ring";
    host.flushRequests = 0;
    // The settle stops as it puts the value into the engine; the audio thread's flush runs meanwhile.
    std::vector<Seen> duringTheSettle { { 0, 0, -1.0 } };
    engineOf(*instance).onNextSet = [&] { duringTheSettle = flush(); };
    const auto* params = instance->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    double read = -1;
    ASSERT_TRUE(params->get_value(instance->plugin, hostId, &read)); // settles the edit
    EXPECT_DOUBLE_EQ(read, double(edited));
    EXPECT_TRUE(duringTheSettle.empty()) << "the flush met the value while the settle applied it";
    EXPECT_EQ(plugin->guiEventsWaiting(), 1u);
    EXPECT_EQ(host.flushRequests.load(), 1);
    EXPECT_EQ(flush(), (std::vector<Seen> { { CLAP_EVENT_PARAM_VALUE, hostId, double(edited) } }));
    EXPECT_EQ(host.flushRequests.load(), 1) << "nothing left behind, nothing asked";
    EXPECT_TRUE(host.wrongThreadCalls().empty());
}

// A host that never processes while its transport is stopped (and ignores request_flush): the editor's edits
// still reach the engine before a state is saved, a value read or a state loaded, and the host hears of them
// once it flushes, without an older edit landing over a newer change.
class ClapNeverProcessingHost : public ClapViewInterface {
protected:
    /** The editor opens; nothing of it is flushed. */
    void open()
    {
        viewMan = std::make_unique<KT_Headless_ViewMan>(view.get());
        view->idleTick();
    }
    /** A drag on Mix to value, its values held back for the end of the tick unless tick. */
    void drag(float value, bool tick)
    {
        const KT_parameter& p = mix();
        view->setParameterGesture(p.ParamID, true);
        edit(p.ParamID, (value + p.min) * 0.5f);
        edit(p.ParamID, value);
        view->setParameterGesture(p.ParamID, false);
        if (tick)
            view->idleTick();
    }
    std::vector<unsigned char> saveState(Instance& from)
    {
        const auto* state = from.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
        MemoryOStream out;
        EXPECT_TRUE(state->save(from.plugin, out.stream()));
        return out.bytes;
    }
    /** Mix as the host reads it from an instance. */
    double hostValue(Instance& of)
    {
        const auto* params = of.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        double value = -1;
        EXPECT_TRUE(params->get_value(of.plugin, clap_id(mix().publishedIndex), &value));
        return value;
    }
    /** Mix in a fresh instance that loaded the state. */
    double restored(const std::vector<unsigned char>& bytes)
    {
        Instance& fresh = make();
        const auto* state = fresh.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
        MemoryIStream in(bytes);
        EXPECT_TRUE(state->load(fresh.plugin, in.stream()));
        return double(pluginOf(fresh).getAudioMan()->getParameterValue(mix().ParamID, false));
    }
    float otherThan(float value) { return value == mix().max ? mix().min : mix().max; }
};

TEST_F(ClapNeverProcessingHost, AnEditIsInTheSavedStateWhetherHeldBackOrWaitingInTheRing)
{
    open();
    const KT_parameter& p = mix();
    float value = otherThan(engineValue(p.ParamID));
    for (const bool tick : { false, true }) {
        SCOPED_TRACE(tick ? "waiting in the ring" : "held back until the end of the tick");
        value = otherThan(value);
        drag(value, tick);
        const std::vector<unsigned char> saved = saveState(*instance);
        EXPECT_DOUBLE_EQ(restored(saved), double(value)) << "the saved state holds the edit";
        EXPECT_DOUBLE_EQ(hostValue(*instance), double(value));
    }
    // The host flushes at last: it hears of both drags, and the engine keeps the last edit.
    view->idleTick();
    std::vector<double> reported;
    for (const Seen& seen : flush())
        if (seen.type == CLAP_EVENT_PARAM_VALUE && seen.id == clap_id(p.publishedIndex))
            reported.push_back(seen.value);
    ASSERT_FALSE(reported.empty());
    EXPECT_DOUBLE_EQ(reported.back(), double(value));
    EXPECT_FLOAT_EQ(engineValue(p.ParamID), value);
    EXPECT_TRUE(host.wrongThreadCalls().empty());
}

TEST_F(ClapNeverProcessingHost, AValueReadByTheHostIsTheEditorsEdit)
{
    open();
    const float value = otherThan(engineValue(mix().ParamID));
    drag(value, false);
    EXPECT_DOUBLE_EQ(hostValue(*instance), double(value));
    EXPECT_FLOAT_EQ(engineValue(mix().ParamID), value);
}

// A load that follows an edit stands over it, whether the editor or the host loads: in the engine, in the
// saved state, and in what the host hears when it empties the ring afterwards, with its transport stopped or
// at the next block at play. The edit's events are still sent, but a value event carries the loaded value:
// the host's panel, undo and automation lane must not take the value the load replaced.
TEST_F(ClapNeverProcessingHost, AStateLoadedAfterAnEditStandsOverIt)
{
    open();
    const KT_parameter& p = mix();
    const float loadedValue = engineValue(p.ParamID);
    const std::vector<uint8_t> preset = view->getStateInfo("Presets");
    const std::vector<unsigned char> hostState = saveState(*instance);
    ASSERT_FALSE(preset.empty());
    // The same settings as a preset file in the host's browser: the engine's text without the host's line.
    const std::string stateText(hostState.begin(), hostState.end());
    const std::filesystem::path presetFile = home.root() / "Loaded Over.z2i";
    kt_test::TestHome::writeFile(presetFile, stateText.substr(stateText.find('\n') + 1));

    struct Load {
        const char* name;
        std::function<void()> run;
    };
    const auto* state = instance->extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    const auto* presets = instance->extension<clap_plugin_preset_load_t>(CLAP_EXT_PRESET_LOAD);
    ASSERT_NE(presets, nullptr);
    const Load loads[] = {
        { "a preset loaded from the editor",
            [&] { view->setStateInfo(preset.data(), int(preset.size()), "Presets"); } },
        { "a state loaded by the host",
            [&] {
                MemoryIStream in(hostState);
                EXPECT_TRUE(state->load(instance->plugin, in.stream()));
            } },
        { "a preset loaded from the host's browser",
            [&] {
                EXPECT_TRUE(presets->from_location(
                    instance->plugin, CLAP_PRESET_DISCOVERY_LOCATION_FILE, presetFile.c_str(), nullptr));
            } },
    };
    struct Reader {
        const char* name;
        std::function<std::vector<Seen>()> read;
    };
    const Reader readers[] = {
        { "a flush with the transport stopped", [&] { return flush(); } },
        { "the next block at play", [&] { return playBlock(); } },
    };
    for (const Load& load : loads) {
        for (const Reader& reader : readers) {
            for (const bool tick : { false, true }) {
                SCOPED_TRACE(std::string(load.name) + ", then " + reader.name
                    + (tick ? ", the edit in the ring" : ", the edit held back"));
                drag(otherThan(loadedValue), tick);
                load.run();
                EXPECT_DOUBLE_EQ(restored(saveState(*instance)), double(loadedValue));
                view->idleTick();
                size_t valueEvents = 0;
                for (const Seen& seen : reader.read()) {
                    if (seen.type != CLAP_EVENT_PARAM_VALUE || seen.id != clap_id(p.publishedIndex))
                        continue;
                    ++valueEvents;
                    EXPECT_DOUBLE_EQ(seen.value, double(loadedValue))
                        << "the host is told the value the load replaced";
                }
                EXPECT_GT(valueEvents, 0u) << "the host still hears of the edit";
                EXPECT_FLOAT_EQ(engineValue(p.ParamID), loadedValue) << "the sent edit did not undo the load";
                EXPECT_DOUBLE_EQ(hostValue(*instance), double(loadedValue));
            }
        }
    }
}

// The ring filled with value events, one for each parameter the editor may change as far as there are
// parameters and the rest repeating them: a settle records and applies every one (the last value of each
// parameter), and the host then hears each parameter's value.
TEST_F(ClapNeverProcessingHost, EveryValueInAFullRingIsSettledAndReachesTheHost)
{
    open();
    flush(); // what the editor's opening sent
    ASSERT_EQ(plugin->guiEventsWaiting(), 0u);
    std::vector<const KT_parameter*> editable;
    for (int id = 0; id < view->getNumParameters(); ++id)
        if (const KT_parameter* q = view->getParamInfo(id, false); q
            && q->kind() == KT_parameter::kKindContinuous && (q->flags & KT_parameter::kAutomatable)
            && q->publishedIndex >= 0 && q->max > q->min && !KT_View_Interface::selectsModules(*q))
            editable.push_back(q);
    ASSERT_FALSE(editable.empty());
    // Between its bounds and away from what it holds, so that an unapplied value shows.
    const auto target = [&](const KT_parameter& q, uint32_t lap) {
        const float at = engineValue(q.ParamID);
        const float a = q.min + (q.max - q.min) * (0.25f + 0.125f * float(lap % 3));
        return a == at ? q.min + (q.max - q.min) * 0.875f : a;
    };
    std::map<int32_t, float> last;
    const uint32_t room = KT_SpscRing<KT_CLAP_Plugin::GuiParameterEvent, 256>::kCapacity - 1;
    for (uint32_t i = 0; i < room; ++i) {
        const KT_parameter& q = *editable[i % editable.size()];
        const float value = target(q, uint32_t(i / editable.size()));
        ASSERT_TRUE(plugin->pushGuiEvent({ q.ParamID, value, true, 0, CLAP_EVENT_PARAM_VALUE })) << i;
        last[q.ParamID] = value;
    }
    EXPECT_FALSE(
        plugin->pushGuiEvent({ editable[0]->ParamID, 0.0f, false, 0, CLAP_EVENT_PARAM_GESTURE_BEGIN }))
        << "the ring is full";

    plugin->settleGuiEdits();
    for (const auto& [id, value] : last)
        EXPECT_FLOAT_EQ(engineValue(id), value) << view->getParamInfo(id, false)->longName;

    std::map<clap_id, double> heard;
    size_t events = 0;
    for (const Seen& seen : flush())
        if (seen.type == CLAP_EVENT_PARAM_VALUE) {
            heard[seen.id] = seen.value;
            ++events;
        }
    EXPECT_EQ(events, size_t(room));
    for (const auto& [id, value] : last)
        EXPECT_FLOAT_EQ(float(heard[clap_id(view->getParamInfo(id, false)->publishedIndex)]), value)
            << view->getParamInfo(id, false)->longName;
    for (const auto& [id, value] : last)
        EXPECT_FLOAT_EQ(engineValue(id), value) << "the flush applied nothing older over the settle";
}

// The audio thread empties the ring while the main thread edits and reads values back: every read is the last
// edit, and the last edit is what the engine keeps.
TEST_F(ClapNeverProcessingHost, EditsReadBackWhileTheAudioThreadProcessesAreNeverOlderOnes)
{
    open();
    const KT_parameter& p = mix();
    const auto* params = instance->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    std::atomic<bool> stop { false };
    bool edited = false;
    float last = 0.0f;
    int stale = 0;
    AudioBlock audio(64, 2, false);
    InputEvents in;
    host.onAudioThreadWhile(
        [&] {
            while (!stop.load()) {
                OutputEvents out;
                instance->processHere(audio, 64, in, out);
            }
        },
        [&] {
            if (edited)
                return;
            for (int i = 0; i < 3000; ++i) {
                last = p.min + (p.max - p.min) * float(i % 97) / 96.0f;
                edit(p.ParamID, last);
                view->idleTick();
                double read = -1;
                if (i % 3 == 0 && params->get_value(instance->plugin, clap_id(p.publishedIndex), &read)
                    && read != double(last))
                    ++stale;
            }
            edited = true;
            stop = true;
        });
    EXPECT_EQ(stale, 0);
    view->idleTick();
    flush();
    EXPECT_FLOAT_EQ(engineValue(p.ParamID), last);
}
