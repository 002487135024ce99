// The VST 2 editor without an X server: the rectangle, an open that cannot
// reach a window failing cleanly, no key taken while closed, and the view interface's
// edits reaching the host as beginEdit, automation and endEdit (from a host's
// editor thread while its processing and idle threads run, too).
#include "VST2TestHost.h"

#include "KT_Headless_ViewMan.h"
#include "KT_PresetListBase.h"
#include "KT_VST_Editor.h"
#include "KT_parameter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

using namespace vst2_test;

namespace {

class VST2Editor : public HostedVST2 {
protected:
    KT_VST_Editor* editor() { return static_cast<KT_VST_Editor*>(effect->getEditor()); }
    /** The first count automatable, non-data parameters of the engine with a range (fewer if it has fewer). */
    std::vector<const KT_parameter*> automatables(KT_View_Interface& vi, size_t count)
    {
        std::vector<const KT_parameter*> found;
        for (int id = 0; id < vi.getNumParameters() && found.size() < count; ++id) {
            const KT_parameter* p = vi.getParamInfo(id, false);
            if (p && (p->flags & KT_parameter::kAutomatable) && p->kind() == KT_parameter::kKindContinuous
                && p->max > p->min)
                found.push_back(p);
        }
        return found;
    }
    const KT_parameter* automatable(KT_View_Interface& vi)
    {
        const std::vector<const KT_parameter*> first = automatables(vi, 1);
        return first.empty() ? nullptr : first.front();
    }
};

} // namespace

TEST_F(VST2Editor, AnnouncedAndRectangleZeroUntilOpened)
{
    ASSERT_NE(editor(), nullptr);
    EXPECT_TRUE(aeffect->flags & effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_EQ(rect->bottom, 0);
    EXPECT_EQ(rect->right, 0);
    EXPECT_EQ(dispatch(effEditGetRect, 0, 0, nullptr), 0);
}

TEST_F(VST2Editor, AnOpenThatReachesNoWindowFailsAndLeavesNothing)
{
    // Without a display the window cannot be made; with one, 0x7ffffff0 names no window.
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(0x7ffffff0))), 0);
    EXPECT_FALSE(editor()->isOpen());
    EXPECT_EQ(editor()->getViewInterface(), nullptr);
    EXPECT_EQ(dispatch(effEditOpen, 0, 0, nullptr), 0) << "no parent";
    dispatch(effEditIdle);
    dispatch(effEditClose);
    dispatch(effEditClose);
    EXPECT_FALSE(editor()->isOpen());
    EXPECT_EQ(effect->getTimerOwner(), KT_TimerWork::Owner::None) << "the work is back where it was";
}

TEST_F(VST2Editor, ClosedItTakesNoKey)
{
    // Closed, nothing takes a key: the host handles it.
    EXPECT_EQ(dispatch(effEditKeyDown, 0, 44), 0);
    EXPECT_EQ(dispatch(effEditKeyDown, 'a', 0), 0);
    EXPECT_EQ(dispatch(effEditKeyUp, 'a', 0), 0);
}

TEST_F(VST2Editor, EditsAreGesturesAndAutomationOfThePublishedIndex)
{
    KT_VST_View_Interface vi(editor());
    KT_Headless_ViewMan viewMan(&vi);
    const KT_parameter* p = automatable(vi);
    ASSERT_NE(p, nullptr);
    const int id = p->ParamID;
    const std::string index = std::to_string(p->publishedIndex);
    gHost.edits.clear();
    vi.setParameterGesture(id, true);
    const float mid = p->min + 0.25f * (p->max - p->min);
    const float beyond = p->max + 10;
    vi.view_setParameter(id, &mid);
    vi.view_setParameter(id, &beyond);
    vi.setParameterGesture(id, false);
    const std::vector<std::string> expected = { "begin " + index, "automate " + index + " 0.2500",
        "automate " + index + " 1.0000", "end " + index };
    EXPECT_EQ(gHost.edits, expected);
    EXPECT_FLOAT_EQ(effect->getParameter(p->publishedIndex), 1.0f) << "the effect's own value follows";

    // A parameter the host does not automate stays between editor and engine.
    const KT_parameter* internal = nullptr;
    for (int i = 0; i < vi.getNumParameters() && !internal; ++i) {
        const KT_parameter* q = vi.getParamInfo(i, false);
        if (q && !(q->flags & KT_parameter::kAutomatable) && q->kind() == KT_parameter::kKindInteger)
            internal = q;
    }
    ASSERT_NE(internal, nullptr);
    gHost.edits.clear();
    const float one = 1;
    vi.setParameterGesture(internal->ParamID, true);
    vi.view_setParameter(internal->ParamID, &one);
    vi.setParameterGesture(internal->ParamID, false);
    EXPECT_TRUE(gHost.edits.empty());
}

// A host that runs the editor on a thread of its own, neither its main thread nor the one that made the
// instance, takes the edits on its processing thread: they wait there, in the editor's order, and go out at the
// start of its next block. Edits on the main thread go out at once, unless earlier ones still wait.
TEST_F(VST2Editor, EditsFromAHostsEditorThreadReachItInOrderOnItsProcessingThread)
{
    KT_VST_View_Interface vi(editor());
    KT_Headless_ViewMan viewMan(&vi);
    const KT_parameter* p = automatable(vi);
    ASSERT_NE(p, nullptr);
    const int id = p->ParamID;
    const std::string index = std::to_string(p->publishedIndex);
    const float quarter = p->min + 0.25f * (p->max - p->min);
    const float half = p->min + 0.5f * (p->max - p->min);
    dispatch(effMainsChanged, 0, 1);
    float left[64] {}, right[64] {};
    float* buffers[2] = { left, right };
    std::thread::id processing;
    const auto processBlock = [&] {
        std::thread audio([&] { aeffect->processReplacing(aeffect, buffers, buffers, 64); });
        processing = audio.get_id();
        audio.join();
    };
    gHost.edits.clear();
    gHost.editThreads.clear();

    std::thread hostEditorThread([&] {
        vi.setParameterGesture(id, true);
        vi.view_setParameter(id, &quarter);
        vi.view_setParameter(id, &half);
        vi.setParameterGesture(id, false);
        vi.setParameterGesture(id, true);
    });
    hostEditorThread.join();
    EXPECT_TRUE(gHost.edits.empty()) << "nothing from the editor's thread";
    EXPECT_FLOAT_EQ(effect->getParameter(p->publishedIndex), 0.5f) << "the effect takes the value at once";
    // The drag goes on from the main thread while its begin still waits: behind it.
    vi.view_setParameter(id, &quarter);
    vi.setParameterGesture(id, false);
    EXPECT_TRUE(gHost.edits.empty()) << "nothing passes the edits that wait";

    processBlock();
    const std::vector<std::string> expected = { "begin " + index, "automate " + index + " 0.2500",
        "automate " + index + " 0.5000", "end " + index, "begin " + index, "automate " + index + " 0.2500",
        "end " + index };
    EXPECT_EQ(gHost.edits, expected);
    EXPECT_EQ(gHost.editThreads, std::vector<std::thread::id>(expected.size(), processing));

    // Nothing waits any more: the main thread's edits go out at once, on it.
    gHost.edits.clear();
    gHost.editThreads.clear();
    vi.setParameterGesture(id, true);
    EXPECT_EQ(gHost.edits, std::vector<std::string> { "begin " + index });
    EXPECT_EQ(gHost.editThreads, std::vector<std::thread::id> { std::this_thread::get_id() });
    vi.setParameterGesture(id, false);
}

// A host that stops processing while the user drags: more edits than the ring holds wait beside it and keep
// their order, a run of values shortened to its newest; they move in as blocks empty the ring, with the host's
// next calls from its other threads.
TEST_F(VST2Editor, EditsBeyondTheRingWaitInOrderUntilTheHostProcessesAgain)
{
    KT_VST_View_Interface vi(editor());
    KT_Headless_ViewMan viewMan(&vi);
    const KT_parameter* p = automatable(vi);
    ASSERT_NE(p, nullptr);
    const int id = p->ParamID;
    const std::string index = std::to_string(p->publishedIndex);
    dispatch(effMainsChanged, 0, 1);
    gHost.edits.clear();
    constexpr int kValues = 3 * int(KT_VST_HostEdits::kSlots);
    std::thread hostEditorThread([&] {
        for (int drag = 0; drag < 2; ++drag) {
            vi.setParameterGesture(id, true);
            for (int i = 1; i <= kValues; ++i) {
                const float v = p->min + (p->max - p->min) * float(i) / float(kValues);
                vi.view_setParameter(id, &v);
            }
            vi.setParameterGesture(id, false);
        }
    });
    hostEditorThread.join();
    EXPECT_TRUE(gHost.edits.empty());

    float left[64] {}, right[64] {};
    float* buffers[2] = { left, right };
    for (int block = 0; block < 8; ++block) {
        std::thread audio([&] { aeffect->processReplacing(aeffect, buffers, buffers, 64); });
        audio.join();
        dispatch(effEditIdle);
    }
    ASSERT_FALSE(gHost.edits.empty());
    int begins = 0, ends = 0;
    double last = -1.0;
    bool open = false;
    for (const std::string& edit : gHost.edits) {
        if (edit == "begin " + index) {
            EXPECT_FALSE(open) << "a begin inside a gesture";
            open = true;
            ++begins;
            last = -1.0;
        } else if (edit == "end " + index) {
            EXPECT_TRUE(open) << "an end outside a gesture";
            EXPECT_EQ(last, 1.0) << "the drag's newest value came before its end";
            open = false;
            ++ends;
        } else {
            ASSERT_EQ(edit.rfind("automate " + index + " ", 0), 0u) << edit;
            EXPECT_TRUE(open) << "a value outside a gesture";
            const double v = std::stod(edit.substr(10 + index.size()));
            EXPECT_GT(v, last) << "values in the order they were made";
            last = v;
        }
    }
    EXPECT_EQ(begins, 2);
    EXPECT_EQ(ends, 2);
}

TEST_F(VST2Editor, PresetFileNamesReachThePresetList)
{
    // The product installs the process's preset manager with its editor controls; the framework's least list
    // shows what the bridge reports, so this test makes its lists with the framework's own manager.
    struct LeastManager {
        KT_PresetManager* before = &KT_PresetManager::getInstance();
        KT_PresetManager least;
        LeastManager() { KT_PresetManager::setInstance(&least); }
        ~LeastManager() { KT_PresetManager::setInstance(before); }
    } manager;
    KT_VST_View_Interface vi(editor());
    KT_Headless_ViewMan viewMan(&vi);
    vi.createModulePresetList("Presets", "main", 0, 0);
    auto* list = dynamic_cast<KT_LeastPresetList*>(vi.getModulePresetList("Presets"));
    ASSERT_NE(list, nullptr);
    const KT_parameter* file = vi.findParameter("PCore", "PFile");
    ASSERT_NE(file, nullptr);
    const struct {
        const char* text;
        bool reported;
        const char* name;
        const char* extension;
    } cases[] = { { "Lead.z2i", true, "Lead", "z2i" }, { "My.Lead.fxp", true, "My.Lead", "fxp" },
        { "Lead.fx", true, "Lead", "fx" }, { "Bass", false, "", "" } };
    for (const auto& c : cases) {
        list->pending = false;
        vi.setStringParameter(file, c.text);
        vi.presentPresetChanged();
        EXPECT_EQ(list->pending, c.reported) << c.text;
        if (c.reported) {
            EXPECT_EQ(list->pendingName, c.name);
            EXPECT_EQ(list->pendingExtension, c.extension);
        }
    }
    list->pending = false;
    vi.externSetPresetName(list->getCurrentPresetName().c_str());
    EXPECT_FALSE(list->pending) << "the same name changes nothing";
    vi.externSetPresetName("Other");
    EXPECT_TRUE(list->pending);
    EXPECT_EQ(list->pendingName, "Other");
    EXPECT_EQ(list->pendingExtension, "fxp");
}

TEST_F(VST2Editor, ProgramFileNamedAfterThePresetList)
{
    KT_VST_View_Interface vi(editor());
    KT_Headless_ViewMan viewMan(&vi);
    const std::vector<uint8_t> file = vi.getNativePatch("Presets");
    int length = 0;
    engine->getStateInfo(length, false, nullptr);
    ASSERT_EQ(file.size(), size_t(length) + 60);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "CcnK");
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 12), "FPCh");
    EXPECT_STREQ(reinterpret_cast<const char*>(file.data() + 28), "init");
}

// A host learns that its project changed from audioMasterUpdateDisplay: each edit of a parameter it knows and
// each preset the editor loads sends one; the editor's own bookkeeping (its opening counted in the engine)
// sends none. Whatever thread the edit or the timer pass runs on (the module's own while the host lends no idle
// calls), the mark goes out inside the host's next call, on its thread.
TEST_F(VST2Editor, EditsAndPresetLoadsInTheEditorMarkTheHostsProjectChangedInsideItsNextCall)
{
    KT_VST_View_Interface vi(editor());
    auto updates = [] { return gHost.calls[audioMasterUpdateDisplay]; };
    const int opened = updates();
    KT_Headless_ViewMan viewMan(&vi);
    dispatch(effEditIdle);
    EXPECT_EQ(updates(), opened) << "opening the editor changes nothing of the project";
    const KT_parameter* p = automatable(vi);
    ASSERT_NE(p, nullptr);
    const float mid = p->min + 0.25f * (p->max - p->min);
    vi.setParameterGesture(p->ParamID, true);
    vi.view_setParameter(p->ParamID, &mid);
    vi.setParameterGesture(p->ParamID, false);
    EXPECT_EQ(updates(), opened) << "not outside a host call";
    dispatch(effEditIdle);
    EXPECT_EQ(updates(), opened + 1);

    const std::vector<uint8_t> state = vi.getStateInfo("Presets");
    ASSERT_FALSE(state.empty());
    std::thread ours([&] { vi.setStateInfo(state.data(), int(state.size()), "Presets"); });
    ours.join();
    EXPECT_EQ(updates(), opened + 1) << "not from a thread of ours";
    gHost.marks.clear();
    dispatch(effGetProgram);
    EXPECT_EQ(updates(), opened + 2);
    ASSERT_EQ(gHost.marks.size(), 1u);
    EXPECT_EQ(gHost.marks[0].thread, std::this_thread::get_id());
}

namespace {

class VST2EditorThreads : public VST2Editor { };

} // namespace

// A host that runs the editor on a thread of its own, processes on another and calls effEditIdle from a third,
// all at once, while the user drags three knobs in turn (a click among the drags), the first drag made while the
// host does not process yet, so that it overflows the ring. Every edit reaches the host on its processing thread
// and in the editor's order: each drag a begin, values the editor made in the order it made them (an overflowed
// run shortened, never reordered), its newest value, and an end. The host and the effect end on the value each
// knob was last dragged to.
TEST_F(VST2EditorThreads, DragsFromTheEditorsThreadReachTheHostWhileItProcessesAndIdles)
{
    constexpr int kSlots = int(KT_VST_HostEdits::kSlots);
    KT_VST_View_Interface vi(editor());
    KT_Headless_ViewMan viewMan(&vi);
    const std::vector<const KT_parameter*> knobs = automatables(vi, 3);
    ASSERT_EQ(knobs.size(), 3u);
    struct Drag {
        int knob;
        int values; // 0: a click, begin and end alone
        float from, to;
    };
    const Drag table[] = {
        { 0, 3 * kSlots, 0.0f, 1.0f }, // first: the host does not process until two rings' worth wait
        { 1, 40, 0.9f, 0.2f },
        { 0, 0, 0.0f, 0.0f },
        { 2, kSlots + 7, 0.1f, 0.8f },
        { 1, 2 * kSlots, 0.2f, 0.95f },
        { 2, 1, 0.8f, 0.3f },
        { 0, 300, 1.0f, 0.35f },
    };
    std::vector<Drag> drags;
    for (int round = 0; round < 4; ++round)
        drags.insert(drags.end(), std::begin(table), std::end(table));
    const auto valueOf = [](const Drag& d, int i) { return d.from + (d.to - d.from) * float(i) / float(d.values); };

    dispatch(effMainsChanged, 0, 1);
    gHost.edits.clear();
    gHost.editThreads.clear();
    std::atomic<bool> hostProcesses { false };
    std::atomic<bool> editorDone { false };
    std::thread hostEditorThread([&] {
        for (const Drag& d : drags) {
            const KT_parameter* p = knobs[size_t(d.knob)];
            vi.setParameterGesture(p->ParamID, true);
            for (int i = 1; i <= d.values; ++i) {
                const float v = p->min + (p->max - p->min) * valueOf(d, i);
                vi.view_setParameter(p->ParamID, &v);
                if (i == 2 * kSlots && !hostProcesses.load()) {
                    hostProcesses = true;
                    hostProcesses.notify_one();
                }
            }
            vi.setParameterGesture(p->ParamID, false);
        }
        editorDone = true;
    });
    std::thread hostAudioThread([&] {
        hostProcesses.wait(false);
        float left[64] {}, right[64] {};
        float* buffers[2] = { left, right };
        while (!editorDone.load())
            aeffect->processReplacing(aeffect, buffers, buffers, 64);
    });
    std::thread hostIdleThread([&] {
        while (!editorDone.load())
            dispatch(effEditIdle);
    });
    const std::thread::id audioId = hostAudioThread.get_id();
    hostEditorThread.join();
    hostAudioThread.join();
    hostIdleThread.join();
    // Every edit reached the host on its processing thread (checked per phase: a joined thread's id may come
    // back for a later one).
    const auto sentOn = [](size_t from, std::thread::id processing) {
        for (size_t i = from; i < gHost.editThreads.size(); ++i)
            if (gHost.editThreads[i] != processing)
                return false;
        return true;
    };
    EXPECT_TRUE(sentOn(0, audioId)) << "an edit reached the host off its processing thread";
    // What still waits (beside the ring at most a begin, a value and an end per drag) goes out with the blocks
    // that follow, moved in by the host's calls between them.
    float left[64] {}, right[64] {};
    float* buffers[2] = { left, right };
    const int blocks = 2 + 3 * int(drags.size()) / (kSlots - 1);
    for (int block = 0; block < blocks; ++block) {
        const size_t before = gHost.editThreads.size();
        std::thread audio([&] { aeffect->processReplacing(aeffect, buffers, buffers, 64); });
        const std::thread::id id = audio.get_id();
        audio.join();
        EXPECT_TRUE(sentOn(before, id)) << "an edit reached the host off its processing thread";
        dispatch(effEditIdle);
    }

    // The host's edits read drag by drag: each value is one the drag made, later than the one before.
    size_t at = 0;
    int firstDragValues = 0;
    for (size_t n = 0; n < drags.size(); ++n) {
        SCOPED_TRACE("drag " + std::to_string(n));
        const Drag& d = drags[n];
        const std::string index = std::to_string(knobs[size_t(d.knob)]->publishedIndex);
        ASSERT_LT(at, gHost.edits.size()) << "edits lost";
        ASSERT_EQ(gHost.edits[at++], "begin " + index);
        int made = 0; // values of the drag matched so far
        int received = 0;
        while (at < gHost.edits.size() && gHost.edits[at].rfind("automate " + index + " ", 0) == 0) {
            const double v = std::stod(gHost.edits[at++].substr(10 + index.size()));
            while (made < d.values && std::abs(double(valueOf(d, made + 1)) - v) > 1e-4)
                ++made;
            ASSERT_LT(made, d.values) << "a value the drag did not make, or out of order: " << v;
            ++made;
            ++received;
        }
        EXPECT_EQ(made, d.values) << "the drag's newest value is not the last the host got before its end";
        ASSERT_LT(at, gHost.edits.size()) << "edits lost";
        ASSERT_EQ(gHost.edits[at++], "end " + index);
        if (n == 0)
            firstDragValues = received;
    }
    EXPECT_EQ(at, gHost.edits.size()) << "edits the editor did not make";
    EXPECT_LT(firstDragValues, 3 * kSlots) << "the first drag never overflowed the ring";
    for (size_t k = 0; k < knobs.size(); ++k) {
        float last = 0.0f;
        for (const Drag& d : drags)
            if (d.knob == int(k) && d.values > 0)
                last = d.to;
        EXPECT_NEAR(effect->getParameter(knobs[k]->publishedIndex), last, 1e-4) << "knob " << k;
    }
}
