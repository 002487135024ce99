// The built module's VST 3 editor in a real X server (Xvfb in the test run):
// the host makes a parent window, lends its Linux run loop through the frame,
// attaches the view and drives the editor only from that loop's callbacks;
// removing it leaves no child window and no registered handler. Skips without
// an X server.
#include "EntryKeys.h"
#include "IComponent.h"
#include "IPluginFactory.h"
#include "MemoryStream.h"
#include "ModuleLoading.h"
#include "QualitySwitch.h"
#include "ThreadCensus.h"
#include "VST3HostFrame.h"
#include "VST3HostObjects.h"
#include "VST3Module.h"

#include "../KinetoneFrame/runtime/LogCapture.h"
#include "ProductSkin.h"
#include "X11TestHost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using vst3_host::HostFrame;

class VST3HostEditor : public X11HostFixture {
protected:
    void SetUp() override
    {
        connectHost(1200, 600);
        if (!host)
            return;
        module.load();
        factory = module.factory;
        handle = module.handle;
        ASSERT_NE(factory, nullptr);
        PClassInfo info {};
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
        void* obj = nullptr;
        ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, &obj), kResultOk);
        component = owned(static_cast<IComponent*>(obj));
        app = owned(new vst3_host::HostApplication("Fake Host"));
        ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(app.get())), kResultOk);
        FUnknownPtr<IEditController> c(component.get());
        controller = c;
        handler = owned(new vst3_host::ComponentHandler);
        ASSERT_EQ(controller->setComponentHandler(handler.get()), kResultOk);
        loop = owned(new vst3_host::HostRunLoop);
        frame = owned(new HostFrame(loop));
    }
    void TearDown() override
    {
        frame = nullptr;
        if (component) {
            component->terminate();
            controller->setComponentHandler(nullptr);
        }
        controller = nullptr;
        component = nullptr;
        loop = nullptr;
        module.unload();
        disconnectHost();
    }

    /** The product's editor skin in the instance's data folder: one knob on the delay's "Mix". */
    void writeKnobSkin()
    {
        const std::filesystem::path scripts
            = std::filesystem::path(home.path()) / "usr/local/share/y-zo/Brindlesky/Scripts";
        std::filesystem::create_directories(scripts);
        std::ofstream(scripts / "Brindlesky.txt")
            << "COLOUR name='panel' rgba='304050ff'\n"
               "CONTROL type='Pane' name='Main' bounds='0.00 0.00 400.00 200.00' parent='root' layerMask='ffffffff'\n"
               "PROPERTY control='Main' name='colours' id='0' value='panel'\n"
               "CONTROL type='Knob' name='Mix' bounds='20.00 20.00 60.00 60.00' parent='Main' layerMask='ffffffff'\n"
               "PARAMETER control='Mix' port='Knob Value' module='Delay' parameter='Mix'\n";
    }

    /** Sets the delay's quality switch (1 high, more latency) in one processed block. */
    void setQuality(int quality, double value)
    {
        FUnknownPtr<IAudioProcessor> processor(component.get());
        vst3_host::processOneChange(processor.get(), ParamID(100000 + quality), value);
    }

    /** Lets the host's loop run for a while (the editor's ticks and X events arrive only through it). */
    void runHostLoop(double seconds)
    {
        loop->runUntil([] { return false; }, seconds);
    }

    /** The fake host as the entry scenarios drive it: keys through the view's onKeyDown and onKeyUp, and sent on
        to the editor's window. */
    entry_keys::Host entryHost(IPlugView* view, xcb_window_t editor)
    {
        return {
            [view](bool down, const entry_keys::Key& key) {
                const char16 character = char16(key.character);
                const int16 code = int16(key.virtualKey), modifiers = int16(key.modifiers);
                return (down ? view->onKeyDown(character, code, modifiers) : view->onKeyUp(character, code, modifiers))
                    == kResultOk;
            },
            [this, editor](int x, int y) { clickAt(editor, x, y); },
            [this](double seconds) { runHostLoop(seconds); },
            [this, editor](int x, int y) { return pixelAt(editor, x, y); },
            std::filesystem::path(home.path()),
            [this, editor](bool down, uint32_t keysym, uint16_t state, uint32_t time) {
                sendKeyEventAt(editor, keysym, down, state, time);
                bool passed = false; // one pass of the loop: the editor reads its window's events
                loop->runUntil([&] { return std::exchange(passed, true); }, 1.0);
            },
            [this] { return serverTime(); },
        };
    }

    /** Drags the knob skin's Mix knob up with the first button, the host's loop running between the events,
        until the release ends the gesture; false when it never does. */
    bool dragMixKnob(xcb_window_t editor)
    {
        dragUp(editor, 50, 50, [this](double seconds) { runHostLoop(seconds); });
        return loop->runUntil(
            [&] { return !handler->calls.empty() && handler->calls.back().rfind("end ", 0) == 0; }, 60.0);
    }

    TempHome home;
    vst3_host::LoadedModule module;
    void* handle = nullptr;
    IPluginFactory* factory = nullptr;
    IPtr<IComponent> component;
    IPtr<IEditController> controller;
    IPtr<vst3_host::HostApplication> app;
    IPtr<vst3_host::ComponentHandler> handler;
    IPtr<vst3_host::HostRunLoop> loop;
    IPtr<HostFrame> frame;
};

} // namespace

TEST_F(VST3HostEditor, OpensAsTheParentsChildAtItsSizeAndClosesWithoutTrace)
{
    IPtr<IPlugView> view = owned(controller->createView("editor"));
    ASSERT_TRUE(view);
    ASSERT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultOk);
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    ASSERT_TRUE(childrenOf(parent).empty());
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
        kResultOk);
    EXPECT_GE(loop->eventHandlerCount(), 1u) << "the editor's loop is watched by the host";
    EXPECT_GE(loop->timerCount(), 1u);
    ASSERT_FALSE(frame->requests.empty()) << "the host is asked for the editor's size";
    const ViewRect asked = frame->requests.back();
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    EXPECT_EQ(size.getWidth(), asked.getWidth());
    EXPECT_EQ(size.getHeight(), asked.getHeight());
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(host, xcb_get_geometry(host, children[0]), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(int(g->width), size.getWidth());
    EXPECT_EQ(int(g->height), size.getHeight());
    free(g);
    runHostLoop(0.3);

    ASSERT_EQ(view->removed(), kResultOk);
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty());
    EXPECT_EQ(loop->eventHandlerCount(), 0u);
    EXPECT_EQ(loop->timerCount(), 0u);

    // The same object opens again.
    ASSERT_EQ(view->setFrame(frame.get()), kResultOk);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
        kResultOk);
    xcb_aux_sync();
    EXPECT_EQ(childrenOf(parent).size(), 1u);
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
}

TEST_F(VST3HostEditor, AnotherParentTypeOrNoLoopBuildsNothing)
{
    IPtr<IPlugView> view = owned(controller->createView("editor"));
    ASSERT_TRUE(view);
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeNSView), kResultFalse);
    // Without a frame, a handler or a host context that lends a loop, nothing would drive the editor.
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
        kResultFalse);
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty());
    EXPECT_EQ(view->removed(), kResultOk);
}

TEST_F(VST3HostEditor, AParentThatIsNoWindowFailsCleanly)
{
    IPtr<IPlugView> view = owned(controller->createView("editor"));
    ASSERT_TRUE(view);
    view->setFrame(frame.get());
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(0x7ffffff0)), kPlatformTypeX11EmbedWindowID),
        kResultFalse);
    EXPECT_EQ(loop->eventHandlerCount(), 0u);
    EXPECT_EQ(loop->timerCount(), 0u);
    view->setFrame(nullptr);
}

TEST_F(VST3HostEditor, AKnobDragReachesTheHostAsOneGesture)
{
    writeKnobSkin();
    IPtr<IPlugView> view = owned(controller->createView("editor"));
    ASSERT_TRUE(view);
    view->setFrame(frame.get());
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
        kResultOk);
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    runHostLoop(0.5);
    handler->calls.clear();

    ASSERT_TRUE(dragMixKnob(children[0])) << "the release ends the gesture";

    const std::vector<std::string>& calls = handler->calls;
    ASSERT_GE(calls.size(), 3u);
    ASSERT_EQ(calls.front().rfind("begin ", 0), 0u) << calls.front();
    const std::string id = calls.front().substr(6);
    EXPECT_EQ(calls.back(), "end " + id);
    for (size_t i = 1; i + 1 < calls.size(); ++i) {
        ASSERT_EQ(calls[i].rfind("perform " + id + " ", 0), 0u) << calls[i];
        const double v = std::stod(calls[i].substr(9 + id.size()));
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    ParameterInfo info {};
    bool named = false;
    for (int32 i = 0; i < controller->getParameterCount() && !named; ++i)
        if (controller->getParameterInfo(i, info) == kResultOk && std::to_string(info.id) == id)
        {
            char8 title[128] = {};
            str16ToStr8(title, info.title, 128);
            named = std::string(title).find("Mix") != std::string::npos;
        }
    EXPECT_TRUE(named) << "the gesture is on the knob's published parameter " << id;
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
}

// Hosts take setDirty(true) as a changed project. The host restoring its own state in both faces (as it opens
// a project) and the editor opened and closed again change nothing the user did: no mark. A drag in the
// editor does.
TEST_F(VST3HostEditor, OnlyWhatTheUserDoesMarksTheProjectChanged)
{
    kt_test::installProductSkin(std::filesystem::path(home.path()) / "usr/local/share");
    IPtr<MemoryStream> saved = owned(new MemoryStream);
    ASSERT_EQ(component->getState(saved.get()), kResultOk);
    std::string text(saved->getData(), size_t(saved->getSize()));
    ASSERT_EQ(text.rfind("#pgm=", 0), 0u);
    text = "#pgm=Long Tape" + text.substr(text.find('\n'));
    IPtr<vst3_host::ReadOnlySubStream> state
        = owned(new vst3_host::ReadOnlySubStream(text.data(), int64(text.size())));
    ASSERT_EQ(component->setState(state.get()), kResultOk);
    state->seek(0, IBStream::kIBSeekSet, nullptr);
    ASSERT_EQ(controller->setComponentState(state.get()), kResultOk);
    runHostLoop(0.3);
    EXPECT_EQ(handler->dirtyMarks.load(), 0) << "the host's own state load";

    for (int round = 0; round < 2; ++round) {
        IPtr<IPlugView> view;
        ViewRect size;
        ASSERT_NO_FATAL_FAILURE(vst3_host::openEditor(controller, frame.get(), parent, view, size));
        runHostLoop(0.5);
        ASSERT_EQ(view->removed(), kResultOk);
        view->setFrame(nullptr);
        runHostLoop(0.2);
    }
    EXPECT_EQ(handler->dirtyMarks.load(), 0) << "the editor opened and closed";

    writeKnobSkin();
    IPtr<IPlugView> view;
    ViewRect size;
    ASSERT_NO_FATAL_FAILURE(vst3_host::openEditor(controller, frame.get(), parent, view, size));
    xcb_aux_sync();
    ASSERT_EQ(childrenOf(parent).size(), 1u);
    runHostLoop(0.4);
    ASSERT_TRUE(dragMixKnob(childrenOf(parent)[0]));
    EXPECT_GT(handler->dirtyMarks.load(), 0) << "the drag never marked the project";
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
}

TEST_F(VST3HostEditor, WhileOpenTheLatencyChangeComesOnlyFromTheHostsLoop)
{
    const int quality = kt_test::qualityEngineIndex(handle);
    ASSERT_GE(quality, 0);
    FUnknownPtr<IAudioProcessor> processor(component.get());
    ProcessSetup setup { kRealtime, kSample32, 512, 48000.0 };
    ASSERT_EQ(processor->setupProcessing(setup), kResultOk);
    ASSERT_EQ(component->setActive(true), kResultOk);
    ASSERT_TRUE(kt_test::eventually([] { return kt_test::threadsNamed(kt_test::kMessageThreadName) == 1; }));

    IPtr<IPlugView> view = owned(controller->createView("editor"));
    view->setFrame(frame.get());
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
        kResultOk);
    setQuality(quality, 1.0);
    vst3_host::ComponentHandler::Call restart;
    ASSERT_TRUE(loop->runUntil([&] { return handler->findRestart(kLatencyChanged, &restart); }, 60.0));
    EXPECT_TRUE(restart.insideHostLoop) << "announced from " << restart.thread;

    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    // Back where it ran before: the private thread announces the next change without the host's loop.
    const size_t seen = handler->recorded().size();
    setQuality(quality, 0.0);
    ASSERT_TRUE(kt_test::eventually([&] {
        const auto calls = handler->recorded();
        for (size_t i = seen; i < calls.size(); ++i)
            if (calls[i].text.rfind("restart ", 0) == 0 && (std::stoi(calls[i].text.substr(8)) & kLatencyChanged)) {
                restart = calls[i];
                return true;
            }
        return false;
    }));
    EXPECT_EQ(restart.thread, kt_test::kMessageThreadName);
    EXPECT_FALSE(restart.insideHostLoop);
    FUnknownPtr<IAudioProcessor>(component.get())->setProcessing(false);
    component->setActive(false);
}

TEST_F(VST3HostEditor, OpensOnTheProductsOwnSkinAtItsSize)
{
    kt_test::installProductSkin(std::filesystem::path(home.path()) / "usr/local/share");
    LogCapture log;
    IPtr<IPlugView> view;
    ViewRect size;
    ASSERT_NO_FATAL_FAILURE(vst3_host::openEditor(controller, frame.get(), parent, view, size));
    EXPECT_EQ(size.getWidth(), 1040);
    EXPECT_EQ(size.getHeight(), 410);
    runHostLoop(0.3);
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    EXPECT_EQ(kt_test::skinComplaint(log.take()), "");
}

// A host that offers its keys through onKeyDown and onKeyUp, the editor on the product's skin: while the save dialog
// or the search field's entry is open every key is used and acts there (letters, Space, Backspace, Return, Escape
// typed or ending it; Ctrl+S, Ctrl+P and F5 typing nothing); with nothing open Ctrl+S is the host's. A key the host
// hands both ways, its call and the window's event sent on to the editor (as Ardour's VST 3 window does), on a
// German keyboard, types once whatever its modifiers and script ("!" from Shift+1, "Ö", "@" from AltGr+Q, "€") and
// whichever way delivers first, a press or a whole tap at a time; the dead circumflex then "o" types "ô", not the
// host's plain "o"; and "o" pressed twice types twice.
TEST_F(VST3HostEditor, WhileAnEntryIsOpenEveryKeyTheHostOffersActsThereAndAKeyHandedBothWaysTypesOnce)
{
    const kt_test::KeyboardLayout german("de");
    ASSERT_TRUE(german.ok()) << "the X server's keyboard did not take the German layout";
    kt_test::EnvironmentChange locale;
    locale.set("LC_ALL", entry_keys::kComposeLocale); // read when the editor's window is made
    locale.unset("XCOMPOSEFILE");
    entry_keys::installSkinAndLocale(std::filesystem::path(home.path()) / "usr/local/share");
    IPtr<IPlugView> view;
    ViewRect size;
    ASSERT_NO_FATAL_FAILURE(vst3_host::openEditor(controller, frame.get(), parent, view, size));
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    const xcb_window_t editor = children[0];
    runHostLoop(0.3);
    entry_keys::Scenario user(entryHost(view, editor));
    user.saveDialog();
    user.searchField();
    user.keysHandedBothWays(entry_keys::germanKeysBothWays(), entry_keys::kGermanKeysTyped);
    ASSERT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
}
