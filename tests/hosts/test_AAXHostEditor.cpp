// The AAX editor in the in-process host: the host creates the editor object
// through the description's procedure, initialises it and lends it a view
// container (off-screen here); the editor registers with its effect, tells
// the host its size, sends edits as normalised host values with touch and
// release, passes Control+Option+Command clicks to the host, and is told of
// host and engine changes on the main thread only.
#include "AAXHostObjects.h"

#include "AAX_CEffectGUI.h"
#include "AAX_CEffectParameters.h"
#include "AAX_Description.h"
#include "Brindlesky_AudioMan.h"
#include "KT_AAX_Describe.h"
#include "KT_AAX_EffectGUI_Cocoa.h"
#include "KT_AAX_Parameters.h"
#include "KT_AAX_ViewInterface.h"
#include "KT_CocoaEditorWindow.h"
#include "KT_Cocoa_ViewMan.h"
#include "KT_AudioMan.h"
#include "KT_ViewControl.h"
#include "KT_parameter.h"
#include "KnobSkin.h"
#include "LogCapture.h"
#include "TestHome.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Touches and releases go into one shared list in arrival order, so a test can check their
// sequence as well as their presence.
class RecordingAutomation : public AAX_IAutomationDelegate {
public:
    AAX_Result TouchParameter(AAX_CParamID id) override
    {
        calls.push_back(std::string("touch ") + id);
        return AAX_SUCCESS;
    }
    AAX_Result ReleaseParameter(AAX_CParamID id) override
    {
        calls.push_back(std::string("release ") + id);
        return AAX_SUCCESS;
    }
    std::vector<std::string> calls;
};

// Supplies the automation delegate on top of the plain host controller. The pointer is borrowed,
// and SetUp fills it before the instance is initialised.
class EditorController : public HostController {
public:
    AAX_IAutomationDelegate* GetAutomationDelegate() const override { return automation; }
    AAX_IAutomationDelegate* automation = nullptr;
};

class RecordingContainer : public AAX_IViewContainer {
public:
    void* GetPtr() override { return native; }
    AAX_Result SetViewSize(AAX_Point& size) override
    {
        sizes.push_back(size);
        return AAX_SUCCESS;
    }
    AAX_Result GetModifiers(uint32_t* modifiers) override
    {
        *modifiers = hostModifiers;
        return AAX_SUCCESS;
    }
    // Stores the id as a string copy together with the modifier word it was given, so the record
    // stays valid after the call ends.
    AAX_Result HandleParameterMouseDown(AAX_CParamID id, uint32_t modifiers) override
    {
        clicks.emplace_back(id, modifiers);
        return AAX_ERROR_NULL_OBJECT; // the editor takes the click as handled whatever the host says
    }
    // A null native view gives the editor no parent window to attach to.
    void* native = nullptr;
    // The click test hands the editor 14 and expects this word in the record, so it must differ
    // from the modifiers the tests pass in.
    uint32_t hostModifiers = 0x1234;
    // One entry per SetViewSize call, so the length shows how often the editor announced its size.
    std::vector<AAX_Point> sizes;
    std::vector<std::pair<std::string, uint32_t>> clicks;
};

/** The view interface with what reaches its controls recorded, with the thread it came on. */
class RecordingViewInterface : public KT_AAX_ViewInterface {
public:
    using KT_AAX_ViewInterface::KT_AAX_ViewInterface;
    using KT_AAX_ViewInterface::extern_setParameter;
    // Notes the id and the calling thread first, then runs the base version, so the real controls
    // are still updated.
    void extern_setParameter(int id, const void* value, bool published) override
    {
        shown.push_back(id);
        threads.insert(std::this_thread::get_id());
        KT_AAX_ViewInterface::extern_setParameter(id, value, published);
    }
    // Keeps order and repeats: a parameter refreshed twice appears twice.
    std::vector<int> shown;
    // Being a set, it equals a one-element set exactly when all recorded calls came from that one
    // thread.
    std::set<std::thread::id> threads;
};

class RecordingGUI : public KT_AAX_EffectGUI_Cocoa {
public:
    // The downcast is valid because makeViewInterface below creates this very type. The result is
    // null while no container is set.
    RecordingViewInterface* view() const { return static_cast<RecordingViewInterface*>(getViewInterface()); }

protected:
    // The base editor gets its view interface through this hook, which is how the recording form
    // is slipped in. It passes on GetEffectParameters(), so Initialize has to come before
    // SetViewContainer.
    std::unique_ptr<KT_AAX_ViewInterface> makeViewInterface() override
    {
        return std::make_unique<RecordingViewInterface>(GetEffectParameters(), this);
    }
};

class AAXHostEditor : public ::testing::Test {
protected:
    // Brings up the processing side only; the editor is left to the test. A failed ASSERT here
    // skips the test body, but TearDown still runs.
    void SetUp() override
    {
        // The skin has to exist before an editor opens. Its 760 by 420 size is what the first test
        // expects as the root frame.
        kt_test::writeKnobSkin(home.localData, 760, 420);

        ASSERT_EQ(GetEffectDescriptions(&collection), AAX_SUCCESS);
        ASSERT_FALSE(collection.effects.empty()); // the product's record first
        effect = collection.effects[0].second;
        auto create = reinterpret_cast<AAX_CCreateProc>(effect->procPtr(AAX_eProcPtrID_Create_EffectParameters));
        ASSERT_NE(create, nullptr);
        instance.reset(static_cast<AAX_CEffectParameters*>(create()));
        // A second, typed pointer to the object that instance owns; it must not be deleted or used
        // after instance is reset.
        params = static_cast<KT_AAX_Parameters*>(instance.get());
        // Set before Initialize so the delegate is already there whenever the instance asks its
        // controller for it.
        controller.automation = &automation;
        ASSERT_EQ(instance->Initialize(&controller), AAX_SUCCESS);
        engine = params->getAudioMan();
        ASSERT_NE(engine, nullptr);
    }
    // The editor goes first because it was initialised with a pointer to the instance. Both null
    // checks matter: a test may fail before opening an editor, and SetUp may stop before creating
    // the instance.
    void TearDown() override
    {
        if (gui) {
            gui->Uninitialize();
            gui.reset();
        }
        if (instance)
            instance->Uninitialize();
        instance.reset();
    }
    /** Opens the editor as the host does; the recording form unless the product's own is asked for. */
    void open(bool productEditor = false)
    {
        if (productEditor) {
            auto createGUI = reinterpret_cast<AAX_CCreateProc>(effect->procPtr(AAX_eProcPtrID_Create_EffectGUI));
            ASSERT_NE(createGUI, nullptr);
            gui.reset(static_cast<AAX_CEffectGUI*>(createGUI()));
        } else {
            gui = std::make_unique<RecordingGUI>();
        }
        // A failed ASSERT in this helper leaves open() but not the calling test.
        ASSERT_EQ(gui->Initialize(instance.get()), AAX_SUCCESS);
        ASSERT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    }
    // Requires open() in its recording form and a container still set; otherwise the cast is wrong
    // or the dereferenced pointer is null. Fetch it anew after changing the container instead of
    // keeping the reference.
    RecordingViewInterface& view() { return *static_cast<RecordingGUI&>(*gui).view(); }
    KT_AAX_EffectGUI_Cocoa& editor() { return static_cast<KT_AAX_EffectGUI_Cocoa&>(*gui); }
    /** The engine's first parameter that passes the test, or null. */
    template <class Pred>
    const KT_parameter* findParameter(Pred pred)
    {
        // Walks the engine's own numbering (false), not the published one, and skips indices that
        // have no parameter record.
        for (int i = 0; i < engine->getNumParameters(false); ++i)
            if (const KT_parameter* p = engine->getParamInfo(i, false); p && pred(*p))
                return p;
        return nullptr;
    }
    double hostValue(const KT_parameter& p)
    {
        // Starts at -1, outside the normalised range of 0 to 1, so a read that leaves it untouched
        // can't pass for a real value.
        double value = -1;
        EXPECT_EQ(instance->GetParameterNormalizedValue(KT_AAX_Parameters::formatParameterID(&p), &value),
            AAX_SUCCESS);
        return value;
    }

    // TearDown resets gui and instance while the controller, automation and container they were
    // given are still alive. Of the members, home is destroyed last, as it is declared first.
    kt_test::TestHome home;
    AAX_RecordedCollection collection;
    AAX_RecordedEffect* effect = nullptr;
    std::unique_ptr<AAX_CEffectParameters> instance;
    KT_AAX_Parameters* params = nullptr;
    Brindlesky_AudioMan* engine = nullptr;
    EditorController controller;
    RecordingAutomation automation;
    RecordingContainer container;
    std::unique_ptr<AAX_CEffectGUI> gui;
};

} // namespace

TEST_F(AAXHostEditor, TheHostsEditorOpensWithEngineAccessAnnouncesItsSizeAndClosesUnregistered)
{
    // Starts capturing before the editor is created, and is read after it closes, so the text
    // spans the editor's whole life.
    LogCapture log;
    auto createGUI = reinterpret_cast<AAX_CCreateProc>(effect->procPtr(AAX_eProcPtrID_Create_EffectGUI));
    ASSERT_NE(createGUI, nullptr);
    gui.reset(static_cast<AAX_CEffectGUI*>(createGUI()));
    AAX_Point size;
    // With no container yet, the editor answers with a default of 300 by 300; the same default
    // returns after the container is removed.
    EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.vert, 300.0f);
    EXPECT_EQ(size.horz, 300.0f);

    ASSERT_EQ(gui->Initialize(instance.get()), AAX_SUCCESS);
    ASSERT_EQ(gui->SetViewContainer(&container), AAX_SUCCESS);
    KT_AAX_ViewInterface* link = editor().getViewInterface();
    ASSERT_NE(link, nullptr);
    EXPECT_EQ(params->getViewLink(), static_cast<KT_AAX_ViewLink*>(link));
    EXPECT_EQ(link->getAudioMan(), static_cast<KT_AudioMan*>(engine));
    EXPECT_EQ(link->getNumModules(), engine->getNumModules());
    EXPECT_EQ(link->getNumParameters(), engine->getNumParameters(false));
    EXPECT_EQ(link->getPatchExtension(), "tfx");
    EXPECT_TRUE(link->getNativePatch("Presets/x.tfx").empty());

    const KT_ViewControl* root = editor().getEditorWindow()->viewMan().getRootControl();
    ASSERT_NE(root, nullptr);
    // A reference into the root control, so it is read only before the container is taken away.
    const KT_Rect& frame = *root->getPosition();
    ASSERT_EQ(container.sizes.size(), 1u);
    EXPECT_EQ(container.sizes[0].vert, frame.h) << "vert is the height";
    EXPECT_EQ(container.sizes[0].horz, frame.w);
    EXPECT_EQ(frame.w, 760.0f) << "the skin's root";
    EXPECT_EQ(frame.h, 420.0f);
    EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.vert, frame.h);
    EXPECT_EQ(size.horz, frame.w);

    ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS);
    EXPECT_EQ(params->getViewLink(), nullptr) << "the view interface unregisters when it goes";
    EXPECT_EQ(editor().getViewInterface(), nullptr);
    EXPECT_EQ(gui->GetViewSize(&size), AAX_SUCCESS);
    EXPECT_EQ(size.vert, 300.0f);
    ASSERT_EQ(gui->SetViewContainer(nullptr), AAX_SUCCESS) << "a second removal changes nothing";
    const std::string text = log.take();
    EXPECT_NE(text.find("Running View with AudioMan access."), std::string::npos);
    EXPECT_NE(text.find("Hello CreateViewContents"), std::string::npos);
}

TEST_F(AAXHostEditor, EditsReachTheHostNormalisedBetweenTouchAndRelease)
{
    open();
    // Needs max above min so the normalising division has a non-zero span, and a published index
    // so the host knows the parameter.
    const KT_parameter* automatable = findParameter([](const KT_parameter& p) {
        return (p.flags & KT_parameter::kAutomatable) && p.kind() == KT_parameter::kKindContinuous && p.max > p.min
            && p.publishedIndex >= 0;
    });
    ASSERT_NE(automatable, nullptr);
    const KT_parameter& p = *automatable;
    const std::string hostId = KT_AAX_Parameters::formatParameterID(&p);
    const float span = p.max - p.min;
    struct Case {
        float value;
        double normalised;
    };
    // Views send values in the parameter's own range. For a range of -12 to 12 the span is 24: 12
    // gives 1.0, -36 is held at 0.0, 36 is held at 1.0, and -6 gives 0.25.
    for (const Case& c : { Case { p.max, 1.0 }, Case { p.min - span, 0.0 }, Case { p.max + span, 1.0 },
                           Case { p.min + span * 0.25f, 0.25 } }) {
        SCOPED_TRACE(c.value);
        automation.calls.clear();
        view().setParameterGesture(p.ParamID, true);
        view().view_setParameter(p.ParamID, &c.value);
        view().setParameterGesture(p.ParamID, false);
        EXPECT_NEAR(hostValue(p), c.normalised, 1e-6);
        // Exactly two entries: setting the value in between adds no touch or release of its own.
        EXPECT_EQ(automation.calls, (std::vector<std::string> { "touch " + hostId, "release " + hostId }));
    }

    // The host's value is read back in the parameter's range.
    ASSERT_EQ(instance->SetParameterNormalizedValue(hostId.c_str(), 0.5), AAX_SUCCESS);
    const void* value = view().getParameterValue(p.ParamID);
    ASSERT_NE(value, nullptr);
    EXPECT_FLOAT_EQ(*static_cast<const float*>(value), p.min + span * 0.5f);

    // An engine-only parameter goes through the private records, and gets no gesture.
    const KT_parameter* engineOnly = findParameter([](const KT_parameter& q) {
        return !(q.flags & KT_parameter::kAutomatable) && q.kind() == KT_parameter::kKindContinuous
            && q.max > q.min && !(q.flags & KT_parameter::kInternal);
    });
    ASSERT_NE(engineOnly, nullptr);
    automation.calls.clear();
    const float target = engineOnly->max;
    view().setParameterGesture(engineOnly->ParamID, true);
    view().view_setParameter(engineOnly->ParamID, &target);
    // Checked in the engine directly and then through the view, so both sides must agree on the
    // new value.
    EXPECT_FLOAT_EQ(engine->getParameterValue(engineOnly->ParamID, false), target);
    EXPECT_FLOAT_EQ(*static_cast<const float*>(view().getParameterValue(engineOnly->ParamID)), target);
    EXPECT_TRUE(automation.calls.empty());

    // Value texts come from the engine through the text records.
    const KT_ValueToString::Value tagged = KT_ValueToString::Value::fromFloat(p.max);
    const KT_ValueToString::Result expected = engine->getValueString(p.ParamID, &tagged, 0);
    EXPECT_EQ(std::string(view().getEngineValueString(p.ParamID, &tagged, 0).value),
        std::string(expected.value));
    // An unknown id gives an empty string, not null, which EXPECT_STREQ would reject.
    EXPECT_STREQ(view().getEngineValueString(-1, &tagged, 0).value, "");
}

TEST_F(AAXHostEditor, OnlyAControlOptionCommandClickGoesToTheHost)
{
    open();
    const KT_parameter* p = findParameter([](const KT_parameter& q) {
        return (q.flags & KT_parameter::kAutomatable) && q.publishedIndex >= 0;
    });
    ASSERT_NE(p, nullptr);
    struct Case {
        int modifiers;
        bool toHost;
    };
    // The match is exact: 14 is 8+4+2, 15 has one bit more and 6 lacks the 8, so the last two stay
    // with the editor, as does a plain click.
    for (const Case& c : { Case { 14, true }, Case { 15, false }, Case { 0, false }, Case { 6, false } }) {
        SCOPED_TRACE(c.modifiers);
        container.clicks.clear();
        EXPECT_EQ(view().hostParameterRequest(p->ParamID, c.modifiers), c.toHost);
        if (c.toHost)
            EXPECT_EQ(container.clicks, (std::vector<std::pair<std::string, uint32_t>> {
                                             { KT_AAX_Parameters::formatParameterID(p), container.hostModifiers } }))
                << "the host's own modifier word";
        else
            EXPECT_TRUE(container.clicks.empty());
    }
}

TEST_F(AAXHostEditor, HostParameterUpdatesRefreshThePublishedIndexTheirIdNames)
{
    open();
    // The last published index, by its id in both cases (31, "1f" and "1F", when there are enough).
    const int last = std::min(31, engine->getNumParameters(true) - 1);
    // Looked up by published index (true), while the view is refreshed by ParamID, so the expected
    // values below come from these records.
    const KT_parameter* pLast = engine->getParamInfo(last, true);
    const KT_parameter* p0 = engine->getParamInfo(0, true);
    ASSERT_NE(pLast, nullptr);
    ASSERT_NE(p0, nullptr);
    ASSERT_GT(last, 9) << "an id with a letter";
    const std::string lower = KT_AAX_Parameters::parameterID(last);
    std::string upper = lower;
    for (char& c : upper)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    ASSERT_NE(lower, upper);
    struct Case {
        const char* id;
        int shown; // engine index, -1: nothing
    };
    // Ids are read as hexadecimal published indices. "zz" has no hex digit and falls to index 0,
    // like the master bypass. "1000000001" is 68719476737, which cut to 32 bits would become the
    // valid index 1, yet must refresh nothing. "7fffff" is 8388607, far past the last parameter.
    for (const Case& c : { Case { lower.c_str(), pLast->ParamID }, Case { upper.c_str(), pLast->ParamID },
                           Case { "MasterBypassID", p0->ParamID }, Case { "zz", p0->ParamID },
                           Case { "1000000001", -1 }, Case { "7fffff", -1 } }) {
        SCOPED_TRACE(c.id);
        view().shown.clear();
        // Succeeds even for ids that refresh nothing.
        EXPECT_EQ(gui->ParameterUpdated(c.id), AAX_SUCCESS);
        EXPECT_EQ(view().shown, c.shown < 0 ? std::vector<int> {} : std::vector<int> { c.shown });
    }

    // The host's initial pass covers every host parameter, the master bypass included.
    view().shown.clear();
    gui->SetViewContainer(&container);
    EXPECT_FALSE(view().shown.empty());
}

TEST_F(AAXHostEditor, AStateLoadShowsEveryShownParameterAndEngineChangesArriveOnTheMainThreadOnly)
{
    open();
    const std::vector<uint8_t> state = view().getStateInfo("Presets");
    ASSERT_FALSE(state.empty());
    view().shown.clear();
    // Loads back the state just taken, so parameters must be shown again even though their values
    // haven't changed.
    view().setStateInfo(state.data(), int(state.size()), "Presets");
    std::set<int> expected;
    for (int i = 0; i < engine->getNumParameters(false); ++i) {
        const KT_parameter* p = engine->getParamInfo(i, false);
        if (p && p->kind() != KT_parameter::kKindMeter && !(p->flags & (0x400u | 0x10000000u)))
            expected.insert(i);
    }
    // Compared as sets, so neither the order nor repeated refreshes matter.
    EXPECT_EQ(std::set<int>(view().shown.begin(), view().shown.end()), expected);

    // An engine-side change reported on another thread waits for the main thread's engine tick.
    const KT_parameter* engineOnly = findParameter([](const KT_parameter& q) {
        return q.publishedIndex < 0 && q.kind() == KT_parameter::kKindContinuous;
    });
    ASSERT_NE(engineOnly, nullptr);
    view().shown.clear();
    view().threads.clear();
    // Joining at once means the report has finished before the next line looks, so an empty list
    // shows the change was held back, not merely late.
    std::thread([&] { params->parameterChangedByEngine(engineOnly->ParamID); }).join();
    EXPECT_TRUE(view().shown.empty());
    // The tick is run by hand on the test's own thread, which plays the main thread; this call
    // delivers the waiting change, exactly once.
    KT_AAX_Parameters::audioManHostCallback(KT_HostCode::kTimerTick, 0, params);
    EXPECT_EQ(view().shown, std::vector<int> { engineOnly->ParamID });
    EXPECT_EQ(view().threads, std::set<std::thread::id> { std::this_thread::get_id() });

    // After the editor closed nothing reaches it (its notices would reach freed memory).
    gui->SetViewContainer(nullptr);
    // No check follows because view() would be null here; the test passes if the report and the
    // tick both return normally.
    std::thread([&] { params->parameterChangedByEngine(engineOnly->ParamID); }).join();
    KT_AAX_Parameters::audioManHostCallback(KT_HostCode::kTimerTick, 0, params);
}
