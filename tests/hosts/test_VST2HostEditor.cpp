// The built module's VST 2 editor in a real X server (Xvfb in the test run):
// the host opens it into a parent window of its own with effEditOpen, reads
// its rectangle, drives it only through effEditIdle and closes it. Edits come
// back as beginEdit, automation and endEdit; while the editor is open the
// latency announcement comes inside an idle call, and when idle calls stop
// the private thread takes the work back. Skips without an X server.
#include "EntryKeys.h"
#include "ModuleLoading.h"
#include "ProductSkin.h"
#include "QualitySwitch.h"
#include "ThreadCensus.h"
#include "VST2Records.h"

#include "../KinetoneFrame/runtime/LogCapture.h"
#include "X11TestHost.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Call {
    std::string text;
    std::string thread;
    bool insideIdle;
};

std::mutex gMutex;
std::vector<Call> gCalls;
std::atomic<bool> gAcceptSize { true };
thread_local bool tInsideIdle = false;

void record(std::string text)
{
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    std::lock_guard<std::mutex> lock(gMutex);
    gCalls.push_back({ std::move(text), name, tInsideIdle });
}

std::vector<Call> calls()
{
    std::lock_guard<std::mutex> lock(gMutex);
    return gCalls;
}

/** The gesture begins, automation values and gesture ends among the calls, in the order the host got them. */
std::vector<Call> editCalls()
{
    std::vector<Call> edits;
    for (const Call& c : calls())
        if (c.text.rfind("begin ", 0) == 0 || c.text.rfind("automate ", 0) == 0 || c.text.rfind("end ", 0) == 0)
            edits.push_back(c);
    return edits;
}

VstIntPtr hostCallback(AEffect*, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
    switch (opcode) {
    case audioMasterVersion:
        return kVstVersion;
    case audioMasterGetProductString:
        std::strcpy(static_cast<char*>(ptr), "Fake VST2 Host");
        return 1;
    case audioMasterAutomate:
        record("automate " + std::to_string(index) + " " + std::to_string(opt));
        return 1;
    case audioMasterBeginEdit:
        record("begin " + std::to_string(index));
        return 1;
    case audioMasterEndEdit:
        record("end " + std::to_string(index));
        return 1;
    case audioMasterSizeWindow:
        record("size " + std::to_string(index) + " " + std::to_string(value));
        return gAcceptSize ? 1 : 0;
    case audioMasterIOChanged:
        record("iochanged");
        return 1;
    case audioMasterUpdateDisplay:
        record("updatedisplay");
        return 1;
    case audioMasterCanDo:
        return -1;
    default:
        return 0;
    }
}

class VST2HostEditor : public X11HostFixture {
protected:
    void SetUp() override
    {
        connectHost(1200, 600);
        if (!host)
            return;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gCalls.clear();
        }
        gAcceptSize = true;
        handle = dlopen(KT_VST2_MODULE, kt_test::moduleLoadFlags());
        ASSERT_NE(handle, nullptr) << dlerror();
        auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(handle, "VSTPluginMain"));
        ASSERT_NE(entry, nullptr);
        effect = entry(hostCallback);
        ASSERT_NE(effect, nullptr);
        call(effOpen);
        call(effSetSampleRate, 0, 0, nullptr, 48000.0f);
        call(effSetBlockSize, 0, 512);
        ASSERT_TRUE(effect->flags & effFlagsHasEditor);
    }
    void TearDown() override
    {
        if (effect)
            call(effClose);
        if (handle)
            dlclose(handle);
        disconnectHost();
    }
    VstIntPtr call(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return effect->dispatcher(effect, opcode, index, value, ptr, opt);
    }
    /** The host's idle calls, every 20 ms for the time given. */
    void idleFor(double seconds)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            tInsideIdle = true;
            call(effEditIdle);
            tInsideIdle = false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    template <class Done> bool idleUntil(Done done, double seconds = 60.0)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            idleFor(0.02);
        }
        return true;
    }
    void* parentPointer() const { return reinterpret_cast<void*>(uintptr_t(parent)); }
    /** A skin of one pane with the Mix knob at (20, 20, 60 × 60). */
    void writeMixKnobScript()
    {
        const std::filesystem::path scripts
            = std::filesystem::path(home.path()) / "usr/local/share/y-zo/Brindlesky/Scripts";
        std::filesystem::create_directories(scripts);
        std::ofstream(scripts / "Brindlesky.txt")
            << "CONTROL type='Pane' name='Main' bounds='0.00 0.00 400.00 200.00' parent='root' layerMask='ffffffff'\n"
               "CONTROL type='Knob' name='Mix' bounds='20.00 20.00 60.00 60.00' parent='Main' layerMask='ffffffff'\n"
               "PARAMETER control='Mix' port='Knob Value' module='Delay' parameter='Mix'\n";
    }
    /** How often the host was asked to refresh its display, which hosts take as a changed project. */
    static int displayUpdates()
    {
        int n = 0;
        for (const Call& c : calls())
            n += c.text == "updatedisplay";
        return n;
    }
    /** The fake host as the entry scenarios drive it: keys through effEditKeyDown and effEditKeyUp, and sent on
        to the editor's window. */
    entry_keys::Host entryHost(xcb_window_t editor)
    {
        return {
            [this](bool down, const entry_keys::Key& key) {
                return call(down ? effEditKeyDown : effEditKeyUp, VstInt32(key.character), key.virtualKey, nullptr,
                           float(key.modifiers))
                    == 1;
            },
            [this, editor](int x, int y) { clickAt(editor, x, y); },
            [this](double seconds) { idleFor(seconds); },
            [this, editor](int x, int y) { return pixelAt(editor, x, y); },
            std::filesystem::path(home.path()),
            [this, editor](bool down, uint32_t keysym, uint16_t state, uint32_t time) {
                sendKeyEventAt(editor, keysym, down, state, time);
                tInsideIdle = true;
                call(effEditIdle);
                tInsideIdle = false;
            },
            [this] { return serverTime(); },
        };
    }
    /** Drags the Mix knob up with the first button, idling between the events. */
    void dragMixKnob(xcb_window_t editor)
    {
        dragUp(editor, 50, 50, [this](double seconds) { idleFor(seconds); });
    }

    TempHome home;
    void* handle = nullptr;
    AEffect* effect = nullptr;
};

} // namespace

TEST_F(VST2HostEditor, OpensAsTheParentsChildAtItsRectangleAndClosesWithoutTrace)
{
    ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
    ERect* rect = nullptr;
    ASSERT_EQ(call(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->top, 0);
    EXPECT_EQ(rect->left, 0);
    EXPECT_GT(rect->right, 0);
    EXPECT_GT(rect->bottom, 0);
    bool sized = false;
    for (const Call& c : calls())
        sized |= c.text == "size " + std::to_string(rect->right) + " " + std::to_string(rect->bottom);
    EXPECT_TRUE(sized) << "the host is asked for the editor's size";
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(host, xcb_get_geometry(host, children[0]), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(int(g->width), rect->right);
    EXPECT_EQ(int(g->height), rect->bottom);
    free(g);
    idleFor(0.3);
    call(effEditClose);
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty());
    call(effEditClose);

    ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1) << "opens again";
    xcb_aux_sync();
    EXPECT_EQ(childrenOf(parent).size(), 1u);
    call(effEditClose);
}

TEST_F(VST2HostEditor, AKnobDragReachesTheHostAsOneGesture)
{
    writeMixKnobScript();
    ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    idleFor(0.5);
    const size_t before = calls().size();

    const xcb_window_t editor = children[0];
    dragMixKnob(editor);
    ASSERT_TRUE(idleUntil([&] {
        const auto all = calls();
        return all.size() > before && all.back().text.rfind("end ", 0) == 0;
    })) << "the release ends the gesture";

    std::vector<std::string> edits;
    char mainThread[16] = {};
    pthread_getname_np(pthread_self(), mainThread, sizeof mainThread);
    for (const Call& c : editCalls()) {
        edits.push_back(c.text);
        EXPECT_EQ(c.thread, mainThread) << c.text << ": an editor on the host's main thread edits at once";
    }
    ASSERT_GE(edits.size(), 3u);
    ASSERT_EQ(edits.front().rfind("begin ", 0), 0u) << edits.front();
    const std::string index = edits.front().substr(6);
    EXPECT_EQ(edits.back(), "end " + index);
    for (size_t i = 1; i + 1 < edits.size(); ++i) {
        ASSERT_EQ(edits[i].rfind("automate " + index + " ", 0), 0u) << edits[i];
        const double v = std::stod(edits[i].substr(10 + index.size()));
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
    char name[64] = {};
    call(effGetParamName, std::stoi(index), 0, name);
    EXPECT_NE(std::string(name).find("Mix"), std::string::npos) << name;
    call(effEditClose);
}

// VST 2 has no call of its own for a changed project: hosts take audioMasterUpdateDisplay as one. The host
// restoring its own chunk (as it opens a project) and the editor opened and closed again change nothing the
// user did: no refresh asked for. A drag in the editor does ask.
TEST_F(VST2HostEditor, OnlyWhatTheUserDoesMarksTheProjectChanged)
{
    kt_test::installProductSkin(std::filesystem::path(home.path()) / "usr/local/share");
    void* data = nullptr;
    const VstIntPtr size = call(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    std::string chunk(static_cast<const char*>(data), size_t(size));
    ASSERT_EQ(chunk.rfind("#pgm=", 0), 0u);
    chunk = "#pgm=Long Tape" + chunk.substr(chunk.find('\n'));
    ASSERT_EQ(call(effSetChunk, 0, VstIntPtr(chunk.size()), chunk.data()), 1);
    char name[kVstMaxProgNameLen] = {};
    call(effGetProgramName, 0, 0, name);
    EXPECT_STREQ(name, "Long Tape");
    EXPECT_EQ(displayUpdates(), 0) << "the host's own chunk";

    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
        idleFor(0.5);
        call(effEditClose);
    }
    EXPECT_EQ(displayUpdates(), 0) << "the editor opened and closed";

    writeMixKnobScript();
    ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
    xcb_aux_sync();
    ASSERT_EQ(childrenOf(parent).size(), 1u);
    idleFor(0.4);
    dragMixKnob(childrenOf(parent)[0]);
    EXPECT_TRUE(idleUntil([] { return displayUpdates() > 0; })) << "the drag never marked the project";
    call(effEditClose);
}

TEST_F(VST2HostEditor, WhileOpenTheLatencyChangeComesInsideIdleCalls)
{
    const int quality = kt_test::qualityEngineIndex(handle, effect);
    ASSERT_GE(quality, 0);
    ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
    idleFor(0.2);
    effect->setParameter(effect, 10000 + quality, 1.0f);
    ASSERT_TRUE(idleUntil([] {
        for (const Call& c : calls())
            if (c.text == "iochanged")
                return true;
        return false;
    }));
    for (const Call& c : calls()) {
        if (c.text == "iochanged") {
            EXPECT_TRUE(c.insideIdle) << "announced from " << c.thread;
        }
    }

    // Idle calls stop: the private thread takes the work back and notices the next change, which the host hears
    // of inside its next call on its own thread (a program query here), never from the private thread.
    {
        std::lock_guard<std::mutex> lock(gMutex);
        gCalls.clear();
    }
    effect->setParameter(effect, 10000 + quality, 0.0f);
    const auto announced = [] {
        for (const Call& c : calls())
            if (c.text == "iochanged")
                return true;
        return false;
    };
    ASSERT_TRUE(kt_test::eventually([&] {
        call(effGetProgram);
        return announced();
    }));
    char mainThread[16] = {};
    pthread_getname_np(pthread_self(), mainThread, sizeof mainThread);
    for (const Call& c : calls()) {
        if (c.text == "iochanged") {
            EXPECT_EQ(c.thread, mainThread);
        }
    }
    call(effEditClose);
}

TEST_F(VST2HostEditor, TheSizeIsAnnouncedAgainAtTheFirstIdleCallAndARefusalIsReported)
{
    for (const bool accept : { true, false }) {
        SCOPED_TRACE(accept);
        gAcceptSize = accept;
        {
            std::lock_guard<std::mutex> lock(gMutex);
            gCalls.clear();
        }
        ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
        ERect* rect = nullptr;
        ASSERT_EQ(call(effEditGetRect, 0, 0, &rect), 1);
        const std::string size = "size " + std::to_string(rect->right) + " " + std::to_string(rect->bottom);
        const auto sizeCalls = [&] {
            int n = 0;
            for (const Call& c : calls())
                n += c.text == size;
            return n;
        };
        EXPECT_EQ(sizeCalls(), 1) << "asked once while opening";
        // The module's console lines go to its log (standard error here), never to standard output.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        idleFor(0.1);
        const std::string printed = testing::internal::GetCapturedStderr();
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        EXPECT_EQ(sizeCalls(), 2) << "and once more at the first idle call";
        EXPECT_NE(printed.find("editVST->sizeWindow ( " + std::to_string(rect->right) + ", "
                      + std::to_string(rect->bottom) + " );"),
            std::string::npos) << printed;
        EXPECT_EQ(printed.find("resize failed!") != std::string::npos, !accept);
        idleFor(0.1);
        EXPECT_EQ(sizeCalls(), 2) << "not again";
        call(effEditClose);
    }
}

TEST_F(VST2HostEditor, OpensOnTheProductsOwnSkinAtItsRectangle)
{
    kt_test::installProductSkin(std::filesystem::path(home.path()) / "usr/local/share");
    LogCapture log;
    ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
    ERect* rect = nullptr;
    ASSERT_EQ(call(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right, 1040);
    EXPECT_EQ(rect->bottom, 410);
    idleFor(0.3);
    call(effEditClose);
    EXPECT_EQ(kt_test::skinComplaint(log.take()), "");
}

// Some hosts open, idle and close the editor on an event-loop thread of their own, neither the thread that
// loaded the module nor the process's main thread: the editor's X connection and view timer must then run
// from those idle calls. Such a host need not have prepared that thread for recording automation (Ardour 7
// reads its tempo map there, which only its own prepared threads have): the drag reaches it on its processing
// thread, begin, values and end in the order they were made.
TEST_F(VST2HostEditor, OpenedIdledAndClosedOnAnotherThreadItPaintsAndEdits)
{
    writeMixKnobScript();
    call(effMainsChanged, 0, 1);
    std::atomic<bool> processing { true };
    std::thread audioThread([&] {
        pthread_setname_np(pthread_self(), "HostAudio");
        float left[256] {}, right[256] {};
        float* buffers[2] = { left, right };
        while (processing.load()) {
            effect->processReplacing(effect, buffers, buffers, 256);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    bool opened = false;
    bool painted = false;
    bool ended = false;
    std::thread editorThread([&] {
        pthread_setname_np(pthread_self(), "HostVSTLoop");
        opened = call(effEditOpen, 0, 0, parentPointer()) == 1;
        if (!opened)
            return;
        xcb_aux_sync();
        const std::vector<xcb_window_t> children = childrenOf(parent);
        if (children.size() != 1) {
            call(effEditClose);
            return;
        }
        const xcb_window_t editor = children[0];
        ERect* rect = nullptr;
        call(effEditGetRect, 0, 0, &rect);
        const int width = rect ? rect->right : 0;
        const int height = rect ? rect->bottom : 0;
        // Painted: some pixel of the window differs from the parent's white background showing through.
        painted = idleUntil([&] {
            for (int y = 2; y < height; y += 16)
                for (int x = 2; x < width; x += 16)
                    if (pixelAt(editor, x, y) != (screen->white_pixel & 0xFFFFFF))
                        return true;
            return false;
        });

        const size_t before = calls().size();
        dragMixKnob(editor);
        ended = idleUntil([&] {
            const auto all = calls();
            return std::any_of(all.begin() + std::ptrdiff_t(std::min(before, all.size())), all.end(),
                               [](const Call& c) { return c.text.rfind("end ", 0) == 0; });
        });
        call(effEditClose);
    });
    editorThread.join();
    processing = false;
    audioThread.join();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(painted) << "the editor painted into its window";
    EXPECT_TRUE(ended) << "the drag ended its gesture";
    std::vector<std::string> edits;
    for (const Call& c : editCalls()) {
        edits.push_back(c.text);
        EXPECT_EQ(c.thread, "HostAudio") << c.text << " reaches the host on its processing thread";
    }
    ASSERT_GE(edits.size(), 3u);
    EXPECT_EQ(edits.front().rfind("begin ", 0), 0u) << edits.front();
    EXPECT_EQ(edits.back().rfind("end ", 0), 0u) << edits.back();
    for (size_t i = 1; i + 1 < edits.size(); ++i)
        EXPECT_EQ(edits[i].rfind("automate ", 0), 0u) << edits[i];
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty());
}

// A host that puts the editor into a bare window of its own inside the window whose shortcuts it runs (as
// Ardour does), and offers keys to the editor through effEditKeyDown too: after a click in the editor, a key
// the editor does not use (Ctrl+S, the host's save) is answered as unused and, sent to the editor's window,
// reaches the host's window; a key it uses (Ctrl+Z, its undo; an arrow moving from the clicked knob) is
// answered as used.
TEST_F(VST2HostEditor, KeysTheEditorDoesNotUseReachTheHostsShortcuts)
{
    writeMixKnobScript();
    listenToKeys(parent);
    const xcb_window_t bare = makeBareWindow(parent, 0, 0, 400, 200);
    ASSERT_EQ(call(effEditOpen, 0, 0, reinterpret_cast<void*>(uintptr_t(bare))), 1);
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(bare);
    ASSERT_EQ(children.size(), 1u);
    const xcb_window_t editor = children[0];
    idleFor(0.2);
    sendButtonTo(editor, true, 1, 50, 50, 0, 1000);
    sendButtonTo(editor, false, 1, 50, 50, XCB_BUTTON_MASK_1, 1050);
    ASSERT_TRUE(idleUntil([&] {
        for (const Call& c : calls())
            if (c.text.rfind("end ", 0) == 0)
                return true;
        return false;
    })) << "the click reached the knob";

    const struct {
        const char* what;
        VstInt32 character;
        VstIntPtr virt;
        float modifiers;
        VstIntPtr used;
    } keys[] = {
        { "Ctrl+S", 's', 0, float(MODIFIER_COMMAND), 0 },
        { "Ctrl+P", 'p', 0, float(MODIFIER_COMMAND), 0 },
        { "Ctrl+Z", 'z', 0, float(MODIFIER_COMMAND), 1 },
        { "Left", 0, VKEY_LEFT, 0, 1 },
    };
    for (const auto& key : keys)
        EXPECT_EQ(call(effEditKeyDown, key.character, key.virt, nullptr, key.modifiers), key.used) << key.what;

    std::vector<std::string> hostGot;
    sendKeyTo(editor, XK_s, 0x04 /* Control */);
    ASSERT_TRUE(idleUntil([&] {
        for (const xcb_key_press_event_t& k : takeKeyEvents())
            hostGot.push_back(std::string((k.response_type & 0x7f) == XCB_KEY_PRESS ? "press" : "release")
                + (k.event == parent ? " in the host's window" : " elsewhere"));
        return hostGot.size() >= 2;
    })) << "Ctrl+S never reached the host's window";
    EXPECT_EQ(hostGot, (std::vector<std::string> { "press in the host's window", "release in the host's window" }));
    call(effEditClose);
    xcb_destroy_window(host, bare);
    xcb_aux_sync();
}

// A host that offers its keys through effEditKeyDown and effEditKeyUp, the editor on the product's skin: while the save
// dialog or the search field's entry is open every key is used and acts there (letters, Space, Backspace, Return,
// Escape typed or ending it; Ctrl+S, Ctrl+P and F5 typing nothing); with nothing open Ctrl+S is the host's. A key
// the host hands both ways, its call and the window's event sent on to the editor, on a German keyboard, types once
// whatever its modifiers and script ("!" from Shift+1, "Ö", "@" from AltGr+Q, "€") and whichever way delivers
// first, a press or a whole tap at a time; the dead circumflex then "o" types "ô", not the host's plain "o"; and "o"
// pressed twice types twice.
TEST_F(VST2HostEditor, WhileAnEntryIsOpenEveryKeyTheHostOffersActsThereAndAKeyHandedBothWaysTypesOnce)
{
    const kt_test::KeyboardLayout german("de");
    ASSERT_TRUE(german.ok()) << "the X server's keyboard did not take the German layout";
    kt_test::EnvironmentChange locale;
    locale.set("LC_ALL", entry_keys::kComposeLocale); // read when the editor's window is made
    locale.unset("XCOMPOSEFILE");
    entry_keys::installSkinAndLocale(std::filesystem::path(home.path()) / "usr/local/share");
    ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    const xcb_window_t editor = children[0];
    idleFor(0.3);
    entry_keys::Scenario user(entryHost(editor));
    user.saveDialog();
    user.searchField();
    user.keysHandedBothWays(entry_keys::germanKeysBothWays(), entry_keys::kGermanKeysTyped);
    call(effEditClose);
}

// A host that processes audio (its own thread, in real time) while the user saves presets from the editor's save
// control, and saves its project on a thread of its own meanwhile: every preset file is whole and leaves out the
// parameters that belong to the instance (0x8000: the core module's display and controller settings, the "LMem"
// and "Sticker" modules); every project state the host took, during the saves and after them, keeps them.
TEST_F(VST2HostEditor, PresetsSavedWhileTheHostProcessesLeaveOutTheInstanceTheProjectKeepsIt)
{
    const char* const instanceLines[]
        = { "\nPagesOn=", "\nUI_op=", "\nGFile=", "\nCtrlA=", "\nCtrlB=", "\n#cm=LMem\n", "\n#cm=Sticker\n" };
    const std::filesystem::path data = std::filesystem::path(home.path()) / "usr/local/share";
    entry_keys::installSkinAndLocale(data);
    constexpr VstInt32 kFrames = 512;
    call(effMainsChanged, 0, 1);
    call(effStartProcess);
    std::atomic<bool> stop { false };
    std::thread audio([&] {
        std::vector<float> inL(kFrames, 0.1f), inR(kFrames, -0.1f), outL(kFrames), outR(kFrames);
        float* ins[2] = { inL.data(), inR.data() };
        float* outs[2] = { outL.data(), outR.data() };
        while (!stop.load()) {
            effect->processReplacing(effect, ins, outs, kFrames);
            std::this_thread::sleep_for(std::chrono::microseconds(kFrames * 1000000 / 48000));
        }
    });
    std::atomic<int> projects { 0 };
    std::atomic<int> projectsWithoutInstance { 0 };
    std::thread project([&] {
        while (!stop.load()) {
            void* chunk = nullptr;
            const VstIntPtr size = call(effGetChunk, 0, 0, &chunk);
            const std::string text
                = chunk && size > 0 ? std::string(static_cast<const char*>(chunk), size_t(size)) : std::string();
            ++projects;
            for (const char* line : instanceLines)
                if (text.find(line) == std::string::npos) {
                    ++projectsWithoutInstance;
                    break;
                }
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
    });

    ASSERT_EQ(call(effEditOpen, 0, 0, parentPointer()), 1);
    xcb_aux_sync();
    const std::vector<xcb_window_t> children = childrenOf(parent);
    ASSERT_EQ(children.size(), 1u);
    const xcb_window_t editor = children[0];
    idleFor(0.3);
    entry_keys::Scenario user(entryHost(editor));
    const auto savedFile = [&](const std::string& name) {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(home.path(), ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            if (it->path().filename() == name + ".z2i") {
                std::ifstream in(it->path(), std::ios::binary);
                return std::string(std::istreambuf_iterator<char>(in), {});
            }
        return std::string();
    };
    for (int take = 1; take <= 3; ++take) {
        SCOPED_TRACE(take);
        const std::string name = "Take " + std::to_string(take);
        clickAt(editor, 755, 22); // the save button beside the preset name
        ASSERT_TRUE(user.waitFor(true)) << "the save dialog did not open";
        for (int i = 0; i < 64; ++i)
            user.press({ "Backspace", entry_keys::kBackspace, 0, 0 });
        user.type(name);
        user.press({ "Return", entry_keys::kReturn, 0, 0 });
        ASSERT_TRUE(user.waitFor(false)) << "Return did not end the dialog";
        ASSERT_TRUE(idleUntil([&] { return !savedFile(name).empty(); })) << "no preset " << name;
        const std::string file = savedFile(name);
        const size_t end = file.find_last_not_of('\0');
        ASSERT_NE(end, std::string::npos);
        EXPECT_EQ(file.find('\0'), file.find_first_of('\0', end)) << "a zero byte inside the file";
        EXPECT_NE(file.find("\n#cm=Delay\n"), std::string::npos) << file;
        EXPECT_NE(file.find("$$$$"), std::string::npos) << "the binary section";
        for (const char* line : instanceLines)
            EXPECT_EQ(file.find(line), std::string::npos) << "the preset holds " << line;
    }
    call(effEditClose);
    stop = true;
    audio.join();
    project.join();
    EXPECT_GT(projects.load(), 3);
    EXPECT_EQ(projectsWithoutInstance.load(), 0) << "a project state saved beside a preset save lost the instance";
    void* chunk = nullptr;
    const VstIntPtr size = call(effGetChunk, 0, 0, &chunk);
    ASSERT_GT(size, 0);
    const std::string text(static_cast<const char*>(chunk), size_t(size));
    for (const char* line : instanceLines)
        EXPECT_NE(text.find(line), std::string::npos) << "the project lacks " << line;
    call(effStopProcess);
    call(effMainsChanged, 0, 0);
}
