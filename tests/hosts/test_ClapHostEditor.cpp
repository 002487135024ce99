// The built Brindlesky.clap's editor in a real X server (Xvfb in the test run):
// the fake host creates it, asks its size, gives it a parent window of its
// own and drives it only through its main loop (a watched descriptor, else a
// timer; a host with neither leaves it to the module's own thread). A knob
// drag comes back as a gesture begin, values and an end in the output events
// of a flush (on the audio thread, or the main thread while inactive);
// destroy leaves nothing in the window or the loop.
// Skips without an X server.
#include "ChildProcess.h"
#include "ClapHost.h"
#include "ModuleLoading.h"
#include "ProductSkin.h"
#include "../KinetoneFrame/runtime/LogCapture.h"
#include "LiveHeap.h"
#include "TempFolder.h"
#include "TestHome.h"
#include "ThreadCensus.h"
#include "X11TestHost.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/syscall.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <chrono>
#include <cstdlib>

using namespace clap_test;

namespace {

class ClapHostEditor : public X11HostFixture {
protected:
    void SetUp() override
    {
        connectHost(1200, 600);
        if (!host)
            return;
        handle = dlopen(KT_CLAP_MODULE, kt_test::moduleLoadFlags());
        ASSERT_NE(handle, nullptr) << dlerror();
        entry = static_cast<const clap_plugin_entry_t*>(dlsym(handle, "clap_entry"));
        ASSERT_NE(entry, nullptr);
        ASSERT_TRUE(entry->init(KT_CLAP_MODULE));
        entered = true;
        factory = static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID));
        ASSERT_NE(factory, nullptr);
    }
    void TearDown() override
    {
        if (instance && instance->plugin && active)
            instance->deactivate();
        instance.reset();
        clapHost.reset();
        if (entered)
            entry->deinit();
        disconnectHost();
    }
    /** An initialised instance, active unless asked otherwise, for a host offering what the caller set on it. */
    Instance& make(const std::function<void(FakeHost&)>& configure = {}, bool activate = true)
    {
        clapHost = std::make_unique<FakeHost>();
        if (configure)
            configure(*clapHost);
        const clap_plugin_t* plugin = factory->create_plugin(factory, clapHost->clapHost(), "com.y-zo.Brindlesky");
        EXPECT_NE(plugin, nullptr);
        instance = std::make_unique<Instance>(*clapHost, plugin);
        EXPECT_TRUE(instance->init());
        active = activate;
        if (activate) {
            EXPECT_TRUE(instance->activate(48000, 512));
        }
        gui = instance->extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        EXPECT_NE(gui, nullptr);
        return *instance;
    }
    bool setParent() { return setParent(parent); }
    bool setParent(xcb_window_t into)
    {
        clap_window_t window {};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = into;
        return gui->set_parent(instance->plugin, &window);
    }
    /** The events a flush of the parameters hands out: on the audio thread while active, else on the main
        thread, as hosts call it. */
    OutputEvents flush()
    {
        const auto* params = instance->extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        InputEvents in;
        OutputEvents out;
        const auto call = [&] { params->flush(instance->plugin, in.list(), out.list()); };
        if (active)
            clapHost->onAudioThread(call);
        else
            call();
        return out;
    }
    /** Drags the knob skin's Mix knob up with the first button, the host's loop running between the events. */
    void dragMixKnob(Instance& plugin, xcb_window_t editor)
    {
        dragUp(editor, 50, 50, [&plugin](double seconds) { plugin.runMainLoop(seconds); });
    }
    void writeKnobSkin()
    {
        const std::filesystem::path scripts = home.localData / "y-zo/Brindlesky/Scripts";
        std::filesystem::create_directories(scripts);
        std::ofstream(scripts / "Brindlesky.txt")
            << "CONTROL type='Pane' name='Main' bounds='0.00 0.00 400.00 200.00' parent='root' layerMask='ffffffff'\n"
               "CONTROL type='Knob' name='Mix' bounds='20.00 20.00 60.00 60.00' parent='Main' layerMask='ffffffff'\n"
               "PARAMETER control='Mix' port='Knob Value' module='Delay' parameter='Mix'\n";
    }

    kt_test::TestHome home;
    void* handle = nullptr;
    const clap_plugin_entry_t* entry = nullptr;
    bool entered = false;
    const clap_plugin_factory_t* factory = nullptr;
    std::unique_ptr<FakeHost> clapHost;
    std::unique_ptr<Instance> instance;
    const clap_plugin_gui_t* gui = nullptr;
    bool active = false;
};

} // namespace

TEST_F(ClapHostEditor, EmbedsAtItsSizeInTheHostsWindowAndDestroyLeavesNothing)
{
    Instance& plugin = make();
    const clap_plugin_t* p = plugin.plugin;
    EXPECT_TRUE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, false));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_X11, true));
    EXPECT_FALSE(gui->is_api_supported(p, CLAP_WINDOW_API_COCOA, false));
    uint32_t width = 0, height = 0;
    EXPECT_FALSE(gui->get_size(p, &width, &height)) << "refused before create";
    EXPECT_FALSE(setParent()) << "refused before create";
    EXPECT_FALSE(gui->create(p, CLAP_WINDOW_API_X11, true));
    EXPECT_TRUE(clapHost->fds.empty());
    const size_t timersBefore = clapHost->timers.size();

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
        EXPECT_EQ(clapHost->fds.size(), 1u) << "the host watches the editor's loop";
        ASSERT_TRUE(gui->get_size(p, &width, &height));
        EXPECT_GT(width, 0u);
        EXPECT_GT(height, 0u);
        EXPECT_FALSE(gui->set_scale(p, 2.0));
        EXPECT_FALSE(gui->can_resize(p));
        clap_gui_resize_hints_t hints {};
        hints.can_resize_horizontally = hints.can_resize_vertically = true;
        ASSERT_TRUE(gui->get_resize_hints(p, &hints)) << "hosts warn when the hints are refused";
        EXPECT_FALSE(hints.can_resize_horizontally);
        EXPECT_FALSE(hints.can_resize_vertically);
        EXPECT_TRUE(hints.preserve_aspect_ratio);
        EXPECT_EQ(hints.aspect_ratio_width, width);
        EXPECT_EQ(hints.aspect_ratio_height, height);
        ASSERT_TRUE(setParent());
        xcb_aux_sync();
        const std::vector<xcb_window_t> children = childrenOf(parent);
        ASSERT_EQ(children.size(), 1u);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(host, xcb_get_geometry(host, children[0]), nullptr);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->width, width);
        EXPECT_EQ(g->height, height);
        free(g);
        plugin.runMainLoop(0.3);

        gui->destroy(p);
        xcb_aux_sync();
        EXPECT_TRUE(childrenOf(parent).empty());
        EXPECT_TRUE(clapHost->fds.empty());
        EXPECT_EQ(clapHost->timers.size(), timersBefore);
    }
    EXPECT_TRUE(clapHost->wrongThreadCalls().empty());
}

TEST_F(ClapHostEditor, AKnobDragReachesTheHostAsGestureBeginValuesAndEndWhateverLoopTheHostLends)
{
    struct Case {
        const char* name;
        bool fd;
        bool timer;
        bool active;
    };
    for (const Case& c : { Case { "descriptor", true, true, true }, Case { "timer", false, true, true },
                           Case { "neither", false, false, true }, Case { "inactive", true, true, false } }) {
        SCOPED_TRACE(c.name);
        writeKnobSkin();
        Instance& plugin = make([&](FakeHost& h) {
            h.offerPosixFd = c.fd;
            h.offerTimerSupport = c.timer;
        }, c.active);
        const size_t timersBefore = clapHost->timers.size();
        ASSERT_TRUE(gui->create(plugin.plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_EQ(clapHost->fds.size(), c.fd ? 1u : 0u);
        EXPECT_EQ(clapHost->timers.size(), timersBefore + (!c.fd && c.timer ? 1u : 0u));
        ASSERT_TRUE(setParent());
        xcb_aux_sync();
        const std::vector<xcb_window_t> children = childrenOf(parent);
        ASSERT_EQ(children.size(), 1u);
        const xcb_window_t editor = children[0];
        plugin.runMainLoop(0.4);
        dragMixKnob(plugin, editor);

        std::vector<std::pair<uint16_t, clap_id>> seen;
        std::vector<double> values;
        ASSERT_TRUE(kt_test::eventually([&] {
            plugin.runMainLoop(0.02);
            const OutputEvents out = flush();
            for (size_t i = 0; i < out.events.size(); ++i) {
                const clap_event_header_t& h = out.header(i);
                if (h.type == CLAP_EVENT_PARAM_VALUE) {
                    seen.emplace_back(h.type, out.as<clap_event_param_value_t>(i).param_id);
                    values.push_back(out.as<clap_event_param_value_t>(i).value);
                } else if (h.type == CLAP_EVENT_PARAM_GESTURE_BEGIN || h.type == CLAP_EVENT_PARAM_GESTURE_END) {
                    seen.emplace_back(h.type, out.as<clap_event_param_gesture_t>(i).param_id);
                }
            }
            return !seen.empty() && seen.back().first == CLAP_EVENT_PARAM_GESTURE_END;
        }, 10.0)) << "the release ends the gesture";

        ASSERT_GE(seen.size(), 3u);
        EXPECT_EQ(seen.front().first, CLAP_EVENT_PARAM_GESTURE_BEGIN);
        const clap_id id = seen.front().second;
        for (size_t i = 1; i + 1 < seen.size(); ++i) {
            EXPECT_EQ(seen[i].first, CLAP_EVENT_PARAM_VALUE) << i;
            EXPECT_EQ(seen[i].second, id);
        }
        EXPECT_EQ(seen.back().second, id);
        const auto* params = plugin.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
        clap_param_info_t info {};
        bool found = false;
        for (uint32_t i = 0; i < params->count(plugin.plugin) && !found; ++i)
            found = params->get_info(plugin.plugin, i, &info) && info.id == id;
        ASSERT_TRUE(found);
        EXPECT_NE(std::string(info.name).find("Mix"), std::string::npos) << info.name;
        double engineValue = 0;
        ASSERT_TRUE(params->get_value(plugin.plugin, id, &engineValue));
        EXPECT_DOUBLE_EQ(engineValue, values.back()) << "the flush set the engine to the last value";
        EXPECT_GT(clapHost->flushRequests.load(), 0);
        // The drag changed the project: the host hears so on its main thread, whatever thread ran the editor.
        EXPECT_TRUE(kt_test::eventually([&] {
            plugin.runMainLoop(0.02);
            return clapHost->dirtyMarks.load() > 0;
        }, 10.0)) << "state.mark_dirty never came";

        gui->destroy(plugin.plugin);
        xcb_aux_sync();
        EXPECT_TRUE(childrenOf(parent).empty());
        EXPECT_TRUE(clapHost->fds.empty());
        EXPECT_EQ(clapHost->timers.size(), timersBefore);
        for (const std::string& call : clapHost->wrongThreadCalls())
            ADD_FAILURE() << call << " on the wrong thread";
        if (c.active)
            plugin.deactivate();
        instance.reset();
    }
}

// Hosts take state.mark_dirty as a changed project. The host restoring its own state (as it opens a session)
// and the editor opened and closed again change nothing the user did: no mark. A drag in the editor does.
TEST_F(ClapHostEditor, OnlyWhatTheUserDoesMarksTheProjectChanged)
{
    kt_test::installProductSkin(home.localData);
    Instance& plugin = make();
    const auto* state = plugin.extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    MemoryOStream saved;
    ASSERT_TRUE(state->save(plugin.plugin, saved.stream()));
    // The session's state names the preset it was saved with.
    std::string text(saved.bytes.begin(), saved.bytes.end());
    ASSERT_EQ(text.rfind("#pgm=", 0), 0u);
    text = "#pgm=Long Tape" + text.substr(text.find('\n'));
    MemoryIStream in(std::vector<unsigned char>(text.begin(), text.end()));
    ASSERT_TRUE(state->load(plugin.plugin, in.stream()));
    plugin.runMainLoop(0.3);
    EXPECT_EQ(clapHost->dirtyMarks.load(), 0) << "the host's own state load";

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(gui->create(plugin.plugin, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(setParent());
        gui->show(plugin.plugin);
        plugin.runMainLoop(0.5);
        gui->destroy(plugin.plugin);
        plugin.runMainLoop(0.3);
    }
    EXPECT_EQ(clapHost->dirtyMarks.load(), 0) << "the editor opened and closed";

    writeKnobSkin();
    ASSERT_TRUE(gui->create(plugin.plugin, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(setParent());
    xcb_aux_sync();
    ASSERT_EQ(childrenOf(parent).size(), 1u);
    plugin.runMainLoop(0.4);
    dragMixKnob(plugin, childrenOf(parent)[0]);
    bool ended = false;
    EXPECT_TRUE(kt_test::eventually([&] {
        plugin.runMainLoop(0.02);
        const OutputEvents out = flush();
        for (size_t i = 0; i < out.events.size(); ++i)
            ended |= out.header(i).type == CLAP_EVENT_PARAM_GESTURE_END;
        return ended && clapHost->dirtyMarks.load() > 0;
    }, 10.0)) << "the drag never marked the project";
    gui->destroy(plugin.plugin);
    EXPECT_TRUE(clapHost->wrongThreadCalls().empty());
}

TEST_F(ClapHostEditor, OpensOnTheProductsOwnSkinAtItsSize)
{
    kt_test::installProductSkin(home.localData);
    Instance& plugin = make();
    const clap_plugin_t* p = plugin.plugin;
    LogCapture log;
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    uint32_t width = 0, height = 0;
    ASSERT_TRUE(gui->get_size(p, &width, &height));
    EXPECT_EQ(width, 1040u);
    EXPECT_EQ(height, 410u);
    ASSERT_TRUE(setParent());
    plugin.runMainLoop(0.3);
    gui->destroy(p);
    EXPECT_EQ(kt_test::skinComplaint(log.take()), "");
}

TEST_F(ClapHostEditor, ASecondSetParentMovesTheEditorIntoTheNewWindowOrAnswersFalse)
{
    Instance& plugin = make();
    const clap_plugin_t* p = plugin.plugin;
    ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
    ASSERT_TRUE(setParent());
    xcb_aux_sync();
    ASSERT_EQ(childrenOf(parent).size(), 1u);
    const xcb_window_t editor = childrenOf(parent)[0];
    plugin.runMainLoop(0.2);

    const xcb_window_t second = xcb_generate_id(host);
    const uint32_t values[] = { screen->white_pixel };
    xcb_create_window(host, XCB_COPY_FROM_PARENT, second, screen->root, 0, 0, 1100, 500, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
    xcb_map_window(host, second);
    xcb_aux_sync();

    EXPECT_TRUE(setParent(parent)) << "the window it is in";
    ASSERT_TRUE(setParent(second));
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty()) << "it left the first window";
    ASSERT_EQ(childrenOf(second).size(), 1u);
    EXPECT_EQ(childrenOf(second)[0], editor) << "the same editor window moved";
    plugin.runMainLoop(0.2);
    bool painted = false;
    for (int y = 2; y < 200 && !painted; y += 16)
        for (int x = 2; x < 400 && !painted; x += 16)
            painted = pixelAt(editor, x, y) != (screen->white_pixel & 0xFFFFFF);
    EXPECT_TRUE(painted) << "it draws in its new window";

    EXPECT_FALSE(setParent(xcb_generate_id(host))) << "a window that does not exist cannot take it";
    xcb_aux_sync();
    EXPECT_EQ(childrenOf(second).size(), 1u) << "and it stays where it was";
    gui->destroy(p);
    xcb_destroy_window(host, second);
}

// An editor opened and closed again and again (as a user does in a session) leaves nothing behind: what
// the editors of the process share is bounded, so the live heap after many cycles stays where it was after
// the first few.
TEST_F(ClapHostEditor, OpeningAndClosingTheEditorFiftyTimesDoesNotGrowTheHeap)
{
    kt_test::installProductSkin(home.localData);
    Instance& plugin = make();
    const clap_plugin_t* p = plugin.plugin;
    size_t atTen = 0;
    for (int cycle = 1; cycle <= 50; ++cycle) {
        ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(setParent());
        gui->show(p);
        plugin.runMainLoop(0.05);
        gui->destroy(p);
        plugin.runMainLoop(0.01);
        if (cycle == 10)
            atTen = kt_test::liveHeapBytes();
    }
    const size_t atFifty = kt_test::liveHeapBytes();
    EXPECT_LT(double(atFifty) - double(atTen), 1024.0 * 1024.0)
        << "cycle 10: " << atTen << " bytes, cycle 50: " << atFifty;
}

// A host that lends neither timer nor descriptor support leaves the editor to the module's own thread: the
// editor paints every time, within a few seconds, without a single call from the host.
TEST_F(ClapHostEditor, OnTheModulesOwnThreadTheEditorPaintsEveryTime)
{
    kt_test::installProductSkin(home.localData);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        Instance& plugin = make([](FakeHost& h) {
            h.offerPosixFd = false;
            h.offerTimerSupport = false;
        });
        const clap_plugin_t* p = plugin.plugin;
        ASSERT_TRUE(gui->create(p, CLAP_WINDOW_API_X11, false));
        ASSERT_TRUE(setParent());
        ASSERT_TRUE(gui->show(p));
        xcb_aux_sync();
        ASSERT_EQ(childrenOf(parent).size(), 1u);
        const xcb_window_t editor = childrenOf(parent)[0];
        const auto painted = [&] {
            for (int y = 2; y < 410; y += 16)
                for (int x = 2; x < 1040; x += 16)
                    if (pixelAt(editor, x, y) != (screen->white_pixel & 0xFFFFFF))
                        return true;
            return false;
        };
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        bool seen = painted();
        while (!seen && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            seen = painted();
        }
        EXPECT_TRUE(seen) << "the editor never painted";
        gui->destroy(p);
        plugin.deactivate();
        instance.reset();
        xcb_aux_sync();
    }
}

namespace {

// Whether the module's own thread is out of its sleep (a poll on its loop's descriptor), that is in a pass.
bool messageThreadIsInAPass()
{
    const long call = kt_test::systemCallOfThreadNamed(kt_test::kMessageThreadName);
    return kt_test::threadsNamed(kt_test::kMessageThreadName) == 1 && call != SYS_poll && call != SYS_ppoll;
}

} // namespace

// A host that lends no timer ends through exit with the editor open, while the module's own thread is in a pass
// that draws the editor's text: the process ends with status 0 (the sanitizer build reports any use of what exit
// destroyed, and ends the process with another status). Each host is a process of its own: this test run again.
TEST_F(ClapHostEditor, AHostThatExitsWhileThePluginsThreadDrawsEndsWell)
{
    kt_test::installProductSkin(home.localData);
    if (const char* passesFirst = std::getenv("KT_EXITING_HOST_PASSES")) {
        Instance& plugin = make([](FakeHost& h) {
            h.offerPosixFd = false;
            h.offerTimerSupport = false;
        });
        if (!gui->create(plugin.plugin, CLAP_WINDOW_API_X11, false) || !setParent() || !gui->show(plugin.plugin))
            _exit(3);
        // Some passes drawn first, so that the exit comes in a later one too, with the faces loaded.
        for (int pass = 0; pass < std::atoi(passesFirst); ++pass)
            if (!kt_test::eventually(messageThreadIsInAPass)
                || !kt_test::eventually([] { return !messageThreadIsInAPass(); }))
                _exit(4);
        if (!kt_test::eventually(messageThreadIsInAPass))
            _exit(4);
        std::exit(0);
    }
    for (int passesFirst = 0; passesFirst < 4; ++passesFirst) {
        SCOPED_TRACE(passesFirst);
        const kt_test::TempFolder folder("kt-clap-exit");
        // The child's home is left behind by its exit: it goes inside this folder, which is removed here.
        std::vector<std::string> environment { "KT_EXITING_HOST_PASSES=" + std::to_string(passesFirst),
                                               "TMPDIR=" + folder.path().string() };
        for (char** e = environ; *e; ++e)
            environment.emplace_back(*e);
        const kt_test::ChildResult host = kt_test::runChild(
            { "/proc/self/exe", "--gtest_filter=ClapHostEditor.AHostThatExitsWhileThePluginsThreadDrawsEndsWell" },
            folder.path(), environment);
        EXPECT_EQ(host.status, 0) << host.err;
    }
}
