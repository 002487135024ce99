// The X11 host view against a real X server (Xvfb in the test run): a second
// connection plays the host, makes the parent window, sends input and reads the
// window's pixels back.
#include "PlatformCursor.h"
#include "PlatformHostView.h"
#include "PlatformRunLoop.h"
#include "TempFolder.h"
#include "X11RealInput.h"
#include "X11TestHost.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;

namespace {

struct Recorder : HostViewDelegate {
    std::vector<std::string> calls;
    std::vector<Event> events;
    std::vector<std::string> eventNames;
    std::vector<cg::Rect> drawn;
    int draws = 0;
    void drawRect(HostView&, const cg::Rect& dirty, const std::vector<cg::Rect>&, cg::Port& port) override
    {
        ++draws;
        drawn.push_back(dirty);
        port.setFillRGBA(0, 1, 0, 1);
        port.fillRect({ 0, 0, 1000, 1000 });
        port.setFillRGBA(0, 0, 1, 1);
        port.fillRect({ 0, 0, 10, 10 }); // bottom left
    }
    void record(const char* what, const Event& e)
    {
        calls.push_back(what);
        eventNames.push_back(what);
        events.push_back(e);
    }
    void mouseDown(HostView&, const Event& e) override { record("down", e); }
    void mouseUp(HostView&, const Event& e) override { record("up", e); }
    void rightMouseDown(HostView&, const Event& e) override { record("rdown", e); }
    void scrollWheel(HostView&, const Event& e) override { record("wheel", e); }
    bool usesKeys = true;
    bool keyDown(HostView&, const Event& e) override
    {
        record("key", e);
        return usesKeys;
    }
    void mouseDownInWindowOutsideView(HostView&, const Event& e) override { record("outside", e); }
    void windowDidBecomeKey(HostView&) override { calls.push_back("become-key"); }
    void windowDidResignKey(HostView&) override { calls.push_back("resign-key"); }
    void viewWillMoveToWindow(HostView&, bool in) override { calls.push_back(in ? "will-enter" : "will-leave"); }
    void pressLost(HostView&) override { calls.push_back("lost"); }
    int lost() const { return int(std::count(calls.begin(), calls.end(), "lost")); }
};

class X11View : public X11HostFixture {
protected:
    std::unique_ptr<HostView> view;
    Recorder rec;

    void SetUp() override
    {
        connectHost(300, 200);
        if (!host)
            return;
        view = HostView::create(HostView::Backend::X11, 120, 80);
        ASSERT_NE(view, nullptr);
        view->setDelegate(&rec);
    }

    void TearDown() override
    {
        view.reset();
        disconnectHost();
    }

    void sendButton(bool press, uint8_t button, int16_t x, int16_t y, uint16_t state, uint32_t time)
    {
        sendButtonTo(xcb_window_t(view->nativeHandle()), press, button, x, y, state, time);
    }

    /** The view in the parent under an XEmbed embedder's focus: the server's focus is in the embedder's own
        window (proxy), and the embedder has told the view that it has the keys. */
    void embedUnderAnEmbeddersFocus(xcb_window_t& proxy)
    {
        proxy = makeBareWindow(parent, 0, 0, 1, 1);
        ASSERT_TRUE(view->attachToParent(parent));
        ASSERT_TRUE(pumpUntil([&] { return rec.draws > 0; })); // mapped
        xcb_set_input_focus(host, XCB_INPUT_FOCUS_PARENT, proxy, XCB_CURRENT_TIME);
        sendXEmbedFocus(xcb_window_t(view->nativeHandle()), true);
        ASSERT_TRUE(pumpUntil([&] { return view->isKeyWindow(); }));
    }

    void sendKey(uint8_t keycode, uint16_t state)
    {
        xcb_key_press_event_t e {};
        e.response_type = XCB_KEY_PRESS;
        e.detail = keycode;
        e.root = screen->root;
        e.event = xcb_window_t(view->nativeHandle());
        e.state = state;
        e.same_screen = 1;
        xcb_send_event(host, 0, e.event, XCB_EVENT_MASK_KEY_PRESS, reinterpret_cast<const char*>(&e));
        xcb_flush(host);
    }
};

TEST_F(X11View, EmbedsInTheParentAtItsSizeAndPaintsOnExpose)
{
    ASSERT_TRUE(view->attachToParent(parent));
    EXPECT_FALSE(view->attachToParent(parent)) << "already in a window";
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    ASSERT_NE(win, 0u);
    EXPECT_EQ(childrenOf(parent), std::vector<xcb_window_t> { win });
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(host, xcb_get_geometry(host, win), nullptr);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->width, 120);
    EXPECT_EQ(g->height, 80);
    free(g);
    const xcb_atom_t info = [&] {
        auto* r = xcb_intern_atom_reply(host, xcb_intern_atom(host, 1, 12, "_XEMBED_INFO"), nullptr);
        const xcb_atom_t a = r ? r->atom : 0;
        free(r);
        return a;
    }();
    xcb_get_property_reply_t* p = xcb_get_property_reply(host, xcb_get_property(host, 0, win, info, info, 0, 2), nullptr);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(xcb_get_property_value_length(p), 8);
    free(p);

    ASSERT_TRUE(pumpUntil([&] { return rec.draws > 0; }));
    xcb_aux_sync();
    EXPECT_EQ(pixelAt(win, 60, 10), 0x00FF00u);
    EXPECT_EQ(pixelAt(win, 2, 78), 0x0000FFu) << "the port's origin is the bottom left";
    EXPECT_EQ(pixelAt(win, 2, 2), 0x00FF00u);
    const std::vector<uint8_t> px = view->pixels(); // the back buffer, for screenshots
    ASSERT_EQ(px.size(), 120u * 80 * 4);
    EXPECT_EQ(px[(79 * 120 + 2) * 4 + 2], 255) << "blue at the bottom left";
    EXPECT_EQ(px[(2 * 120 + 2) * 4 + 1], 255) << "green above";
    EXPECT_EQ(px[(2 * 120 + 2) * 4 + 3], 255) << "opaque";

    // An exposure of part of the window is drawn again, as a bottom-left rectangle.
    rec.drawn.clear();
    const int before = rec.draws;
    xcb_clear_area(host, 1, win, 10, 20, 30, 40);
    xcb_flush(host);
    ASSERT_TRUE(pumpUntil([&] { return rec.draws > before; }));
    ASSERT_FALSE(rec.drawn.empty());
    EXPECT_EQ(rec.drawn[0].x, 10);
    EXPECT_EQ(rec.drawn[0].y, 80 - 60);
    EXPECT_EQ(rec.drawn[0].w, 30);
    EXPECT_EQ(rec.drawn[0].h, 40);
    ASSERT_NE(view->screen(), nullptr);
    EXPECT_EQ(view->screen()->frame.w, screen->width_in_pixels);
    EXPECT_EQ(view->screen()->colorSpace->name, "sRGB");
}

TEST_F(X11View, ClicksWheelAndKeysReachTheDelegateTranslated)
{
    ASSERT_TRUE(view->attachToParent(parent));
    sendButton(true, 1, 10, 20, 0x04 /* Control */, 1000);
    sendButton(false, 1, 10, 20, 0x04, 1050);
    sendButton(true, 1, 11, 20, 0, 1200);
    sendButton(true, 3, 50, 70, 0, 3000);
    sendButton(true, 4, 5, 5, 0x01, 3100);
    ASSERT_TRUE(pumpUntil([&] { return rec.events.size() >= 5; }));
    ASSERT_EQ(rec.eventNames, (std::vector<std::string> { "down", "up", "down", "rdown", "wheel" }));
    const Event& first = rec.events[0];
    EXPECT_EQ(first.location.x, 10);
    EXPECT_EQ(first.location.y, 60) << "80 high, 20 from the top";
    EXPECT_EQ(first.modifierFlags, uint32_t(kModifierCommand));
    EXPECT_EQ(first.clickCount, 1);
    EXPECT_EQ(rec.events[1].clickCount, 1);
    EXPECT_EQ(rec.events[2].clickCount, 2) << "a second press 0.2 s later is a double click";
    EXPECT_DOUBLE_EQ(rec.events[2].timestamp - first.timestamp, 0.2);
    EXPECT_EQ(rec.events[3].buttonNumber, 1);
    EXPECT_EQ(rec.events[3].clickCount, 1);
    EXPECT_EQ(rec.events[4].deltaY, 1);
    EXPECT_EQ(rec.events[4].modifierFlags, uint32_t(kModifierShift));

    const uint8_t left = keycodeOf(XK_Left), a = keycodeOf(XK_a);
    ASSERT_NE(left, 0);
    ASSERT_NE(a, 0);
    sendKey(left, 0);
    sendKey(a, 0x04); // Control+A arrives as Command with the letter
    ASSERT_TRUE(pumpUntil([&] { return rec.events.size() >= 7; }));
    EXPECT_EQ(rec.events[5].keyCode, kKeyCodeLeftArrow);
    EXPECT_EQ(rec.events[5].characters, "");
    EXPECT_EQ(rec.events[6].characters, "a");
    EXPECT_EQ(rec.events[6].modifierFlags, uint32_t(kModifierCommand));
}

// An event that came while the view waited for a reply (here a pointer query; in an editor cairo's drawing)
// was read into xcb's queue and no longer shows on the connection: the view handles it before the loop next
// waits, not when some later event comes (it waited for one).
TEST_F(X11View, AnEventReadWhileTheViewWaitedForAReplyIsHandled)
{
    ASSERT_TRUE(view->attachToParent(parent));
    ASSERT_TRUE(pumpUntil([&] { return rec.draws > 0; }));
    ASSERT_TRUE(settle(*view, [&] { return rec.draws; }));
    const size_t before = rec.events.size();
    sendButton(true, 1, 10, 20, 0, 1000);
    xcb_aux_sync(); // the press is on its way to the view before the view asks
    view->mouseLocation();
    ASSERT_TRUE(pumpUntil([&] { return rec.events.size() > before; }));
    EXPECT_EQ(rec.eventNames.back(), "down");
}

TEST_F(X11View, KeysTheEditorDoesNotUseReachTheHostsWindowWithTheirRelease)
{
    // The host listens to keys on its own window, as hosts do for their shortcuts.
    const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
    xcb_change_window_attributes(host, parent, XCB_CW_EVENT_MASK, &mask);
    ASSERT_TRUE(view->attachToParent(parent));
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    const uint8_t space = keycodeOf(XK_space);

    std::vector<std::string> hostGot;
    auto readHost = [&] {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(host)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE) {
                const auto& k = *reinterpret_cast<xcb_key_press_event_t*>(ev);
                if (k.event == parent)
                    hostGot.push_back(std::string(type == XCB_KEY_PRESS ? "press " : "release ")
                        + std::to_string(k.detail) + (k.child == win ? " from the view" : ""));
            }
            free(ev);
        }
    };

    rec.usesKeys = true;
    sendKeyTo(win, XK_a);
    ASSERT_TRUE(pumpUntil([&] { return rec.events.size() >= 1; }));
    rec.usesKeys = false;
    sendKeyTo(win, XK_space);
    ASSERT_TRUE(pumpUntil([&] {
        readHost();
        return hostGot.size() >= 2;
    }));
    EXPECT_EQ(hostGot, (std::vector<std::string> { "press " + std::to_string(space) + " from the view",
                           "release " + std::to_string(space) + " from the view" }))
        << "the used key and its release stay with the editor";
}

// A host may put the editor into a bare window of its own, inside the window whose shortcuts it runs: an
// unused key (Ctrl+S, its save) goes up to the nearest window that hears keys, at its place there.
TEST_F(X11View, KeysTheEditorDoesNotUseReachTheWindowAboveABareHostWindow)
{
    listenToKeys(parent);
    const xcb_window_t bare = makeBareWindow(parent, 30, 40, 150, 100);
    ASSERT_TRUE(view->attachToParent(bare));
    rec.usesKeys = false;
    sendKeyTo(xcb_window_t(view->nativeHandle()), XK_s, 0x04 /* Control */, 5, 6);
    std::vector<std::string> hostGot;
    ASSERT_TRUE(pumpUntil([&] {
        for (const xcb_key_press_event_t& k : takeKeyEvents())
            hostGot.push_back(std::string((k.response_type & 0x7f) == XCB_KEY_PRESS ? "press" : "release")
                + (k.event == parent ? " in the host's window" : " elsewhere") + " at " + std::to_string(k.event_x)
                + "," + std::to_string(k.event_y));
        return hostGot.size() >= 2;
    }));
    EXPECT_EQ(hostGot, (std::vector<std::string> { "press in the host's window at 35,46",
                           "release in the host's window at 35,46" }));
    view->detach();
    xcb_destroy_window(host, bare);
}

// Ardour's VST 3 window hands every key it is sent back to the editor's window. A key the editor does not use
// reaches the host once; the copy that comes back, once or twice, is no new key and goes nowhere. The next
// press of the same key is a key of its own. A key a host sends without a time is the host's already: the
// editor sees it, the host does not get it back.
TEST_F(X11View, AKeyTheHostHandsBackIsNoNewKeyAndDoesNotGoRound)
{
    listenToKeys(parent);
    ASSERT_TRUE(view->attachToParent(parent));
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    rec.usesKeys = false;
    const auto keysSeen = [&] { return std::count(rec.calls.begin(), rec.calls.end(), "key"); };
    for (const int copies : { 1, 2, 1 }) {
        SCOPED_TRACE("a press handed back " + std::to_string(copies) + " times, at " + std::to_string(keyboardTime));
        const auto before = keysSeen();
        sendKeyTo(win, XK_x);
        size_t passedOn = 0; // the press and its release
        ASSERT_TRUE(pumpUntil([&] {
            passedOn += handKeysBack(win, copies);
            return passedOn >= 2;
        }));
        ASSERT_TRUE(settle(*view, [&] { return rec.draws; }));
        EXPECT_EQ(keysSeen() - before, 1) << "one press, one key for the editor";
        EXPECT_TRUE(takeKeyEvents().empty()) << "the copies went on to the host again";
    }

    const auto before = keysSeen();
    sendKey(keycodeOf(XK_x), 0);
    ASSERT_TRUE(settle(*view, [&] { return rec.draws; }));
    EXPECT_EQ(keysSeen() - before, 1);
    EXPECT_TRUE(takeKeyEvents().empty()) << "a key without a time went back to the host that sent it";
}

namespace {

/** A host built on Qt as far as its shortcuts go: they run for a key that reaches one of its windows while
    its top-level window is active, that is while the keyboard focus is in it and not in a foreign window
    inside it (the focus changes the window hears, in order with the keys). */
struct QtShortcutHost {
    xcb_window_t top = 0;
    std::vector<xcb_window_t> windows;
    xcb_keycode_t key = 0;
    bool active = false;
    int fired = 0, keysWhileInactive = 0;

    void read(xcb_connection_t* c)
    {
        while (xcb_generic_event_t* ev = xcb_poll_for_event(c)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_FOCUS_IN || type == XCB_FOCUS_OUT) {
                const auto& f = *reinterpret_cast<xcb_focus_in_event_t*>(ev);
                if (f.event == top && f.detail != XCB_NOTIFY_DETAIL_POINTER)
                    active = type == XCB_FOCUS_IN;
            } else if (type == XCB_KEY_PRESS) {
                const auto& k = *reinterpret_cast<xcb_key_press_event_t*>(ev);
                if (k.detail == key && (k.state & XCB_MOD_MASK_CONTROL)
                    && std::find(windows.begin(), windows.end(), k.event) != windows.end())
                    ++(active ? fired : keysWhileInactive);
            }
            free(ev);
        }
    }
};

/** Sets a window property of 32-bit values. */
void setProperty(xcb_connection_t* c, xcb_window_t w, const char* name, std::vector<uint32_t> values)
{
    xcb_intern_atom_reply_t* a = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    ASSERT_NE(a, nullptr);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, a->atom, a->atom, 32, uint32_t(values.size()), values.data());
    free(a);
}

} // namespace

// Qtractor's CLAP editor window: with the editor holding the keyboard focus, Ctrl+S is the editor's first; it
// does not use it, so the host's top-level window gets the focus back and then the key, and the host saves.
// The Control pressed on the way leaves the focus with the editor (Ctrl+A in its text field stays its own).
// Under a window manager the host's top-level is the window it manages (WM_STATE), not the manager's frame.
TEST_F(X11View, AKeyTheEditorDoesNotUseRunsAQtHostsShortcutFromItsTopLevelWindow)
{
    for (const bool underAWindowManager : { false, true }) {
        SCOPED_TRACE(underAWindowManager ? "in a frame of a window manager" : "without a window manager");
        // parent is the manager's frame, or the host's top-level itself; the editor sits in a native child
        // window of the top-level that hears keys, as Qt's do.
        const xcb_window_t top = underAWindowManager ? makeBareWindow(parent, 0, 20, 280, 180) : parent;
        if (underAWindowManager)
            setProperty(host, top, "WM_STATE", { 1, 0 });
        const xcb_window_t native = makeBareWindow(top, 10, 10, 200, 150);
        const uint32_t topMask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_FOCUS_CHANGE;
        xcb_change_window_attributes(host, top, XCB_CW_EVENT_MASK, &topMask);
        listenToKeys(native);
        QtShortcutHost qt { top, { top, native }, keycodeOf(XK_s) };

        ASSERT_TRUE(view->attachToParent(native));
        const xcb_window_t win = xcb_window_t(view->nativeHandle());
        ASSERT_TRUE(pumpUntil([&] { return rec.draws > 0; })); // mapped
        xcb_set_input_focus(host, XCB_INPUT_FOCUS_PARENT, top, XCB_CURRENT_TIME); // a click into the host
        xcb_flush(host);
        ASSERT_TRUE(pumpUntil([&] {
            qt.read(host);
            return qt.active;
        }));
        view->makeKey(); // a click into the editor
        ASSERT_TRUE(pumpUntil([&] {
            qt.read(host);
            return view->isKeyWindow() && !qt.active;
        }));

        rec.usesKeys = false;
        sendKeyTo(win, XK_Control_L);
        ASSERT_TRUE(settle(*view, [&] { return rec.draws; }));
        EXPECT_TRUE(view->isKeyWindow()) << "a lone modifier keeps the focus in the editor";
        sendKeyTo(win, XK_s, XCB_MOD_MASK_CONTROL);
        ASSERT_TRUE(pumpUntil([&] {
            qt.read(host);
            return qt.fired + qt.keysWhileInactive > 0;
        }));
        EXPECT_EQ(qt.fired, 1) << "the host's window was not active when the key came";
        ASSERT_TRUE(pumpUntil([&] { return !view->isKeyWindow(); })) << "the keyboard is the host's now";

        view->detach();
        xcb_destroy_window(host, underAWindowManager ? top : native);
        rec = Recorder {};
        view->setDelegate(&rec);
    }
}

// An XEmbed embedder keeps the server's focus in a window of its own and tells the editor it has the keys by a
// message: a key the editor does not use goes on and the focus stays where the embedder keeps it.
TEST_F(X11View, UnderAnEmbeddersFocusAnUnusedKeyLeavesTheFocusAlone)
{
    listenToKeys(parent);
    xcb_window_t proxy = 0;
    embedUnderAnEmbeddersFocus(proxy);
    if (HasFatalFailure())
        return;
    const xcb_window_t win = xcb_window_t(view->nativeHandle());

    rec.usesKeys = false;
    sendKeyTo(win, XK_space);
    ASSERT_TRUE(pumpUntil([&] { return takeKeyEvents().size() >= 2; })) << "the key went on";
    ASSERT_TRUE(settle(*view, [&] { return rec.draws; }));
    EXPECT_EQ(inputFocus(), proxy);
}

// A click in the view gives it the server's focus even while an embedder that keeps the focus in a window of its
// own has told it that it has the keys: after the click the keys reach the view wherever the pointer is.
TEST_F(X11View, AClickTakesTheServersFocusFromAnEmbedderThatSaidTheViewHasTheKeys)
{
    xcb_window_t proxy = 0;
    embedUnderAnEmbeddersFocus(proxy);
    if (HasFatalFailure())
        return;
    const xcb_window_t win = xcb_window_t(view->nativeHandle());

    sendButton(true, 1, 10, 20, 0, 1000);
    sendButton(false, 1, 10, 20, 0, 1050);
    ASSERT_TRUE(pumpUntil([&] { return inputFocus() == win; })) << "the focus stayed in the embedder's window";
    EXPECT_TRUE(view->isKeyWindow());
}

// An embedder that takes its keys elsewhere (XEMBED_FOCUS_OUT) takes them from the editor also while the view holds
// the server's focus after a click in it: the view resigns key, the server's focus goes back to the host's window,
// and a dead key the editor held is forgotten, so the next letter is plain.
TEST_F(X11View, AnEmbeddersFocusOutTakesTheKeysAndTheHeldDeadKeyWhileTheViewHoldsTheServersFocus)
{
    kt_test::EnvironmentChange locale;
    locale.set("LC_ALL", "en_US.UTF-8"); // the compose table's
    locale.unset("XCOMPOSEFILE");
    const kt_test::SpareKeys deadKeys(host, { XK_dead_acute });
    ASSERT_TRUE(deadKeys.ok()) << "the server's keyboard has no key to spare";
    view = HostView::create(HostView::Backend::X11, 120, 80); // reads the keyboard with its dead key
    view->setDelegate(&rec);
    xcb_window_t proxy = 0;
    embedUnderAnEmbeddersFocus(proxy);
    if (HasFatalFailure())
        return;
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    const auto typed = [&](uint32_t keysym) {
        const size_t before = rec.events.size();
        sendKeyTo(win, keysym);
        EXPECT_TRUE(pumpUntil([&] {
            return std::count(rec.eventNames.begin() + long(before), rec.eventNames.end(), "key") > 0;
        }));
        for (size_t i = rec.events.size(); i-- > before;)
            if (rec.eventNames[i] == "key" && rec.events[i].type == EventType::KeyDown)
                return rec.events[i].characters;
        return std::string("(no key)");
    };
    sendButton(true, 1, 10, 20, 0, 1000);
    sendButton(false, 1, 10, 20, 0, 1050);
    ASSERT_TRUE(pumpUntil([&] { return inputFocus() == win && view->isKeyWindow(); }));
    typed(XK_dead_acute);
    ASSERT_EQ(typed(XK_e), "\xC3\xA9") << "no compose table: the sequence cannot show";

    typed(XK_dead_acute); // the editor holds the sequence
    rec.calls.clear();
    sendXEmbedFocus(win, false);
    EXPECT_TRUE(pumpUntil([&] { return !view->isKeyWindow(); })) << "the view stayed key";
    EXPECT_TRUE(pumpUntil([&] { return inputFocus() != win; })) << "the server's focus stayed in the view";
    EXPECT_EQ(std::count(rec.calls.begin(), rec.calls.end(), "resign-key"), 1);
    sendXEmbedFocus(win, true); // the keys come back without a click
    ASSERT_TRUE(pumpUntil([&] { return view->isKeyWindow(); }));
    EXPECT_EQ(typed(XK_e), "e") << "the accent held before the focus went out came back with it";
}

// A host that hands each key both ways, its call and the window's event, on a German keyboard whose dead keys the
// editor's entry composes: what a dead key and the next key type comes from the window's event, whichever way
// delivers first, a tap at a time or a press at a time; the host's copies (its plain "o" for the key the window
// made "ô", its own text for the dead key) act nowhere. Shift and AltGr keys type once too. Each window event is
// handled before the next step (a wheel step sent after it is seen); the wait for a copy stands still.
TEST_F(X11View, AKeyHandedBothWaysTypesWhatTheWindowComposesInAnyOrder)
{
    kt_test::EnvironmentChange locale;
    locale.set("LC_ALL", "de_DE.UTF-8"); // the compose table's
    locale.unset("XCOMPOSEFILE");
    const kt_test::KeyboardLayout german("de");
    ASSERT_TRUE(german.ok()) << "the X server's keyboard did not take the German layout";
    struct Typist : Recorder { // an entry: every key used, what it types kept (a dead key types nothing)
        std::string typed;
        bool keyDown(HostView& v, const Event& e) override
        {
            typed += e.characters;
            return Recorder::keyDown(v, e);
        }
    } typist;
    view = HostView::create(HostView::Backend::X11, 120, 80); // reads the German keyboard
    ASSERT_NE(view, nullptr);
    view->setDelegate(&typist);
    double keyNow = 100;
    view->setKeyClock([&] { return keyNow; });
    ASSERT_TRUE(view->attachToParent(parent));
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    uint32_t wheelTime = 5000;
    const auto windowKey = [&](bool down, uint32_t keysym, uint16_t state) {
        const size_t wheels = size_t(std::count(typist.eventNames.begin(), typist.eventNames.end(), "wheel"));
        sendKeyEventTo(win, keysym, down, state);
        sendButton(true, 4, 5, 5, 0, wheelTime += 10);
        ASSERT_TRUE(pumpUntil([&] {
            return size_t(std::count(typist.eventNames.begin(), typist.eventNames.end(), "wheel")) > wheels;
        }));
    };

    struct Key {
        uint32_t keysym;
        uint16_t state; // X: Shift 0x01, AltGr (the third level) 0x80
        const char* hostText; // what the host's call types ("": nothing, as for a dead key)
        uint16_t hostCode;
    };
    const Key deadCircumflex { XK_dead_circumflex, 0, "", kKeyCodeNone }, o { XK_o, 0, "o", kKeyCodeNone },
        space { XK_space, 0, " ", kKeyCodeSpace }, shift1 { XK_1, 0x01, "!", kKeyCodeNone },
        altGrQ { XK_q, 0x80, "@", kKeyCodeNone };
    const Key circumflexTyped { XK_dead_circumflex, 0, "^", kKeyCodeNone }; // a host that types the accent
    // Each key's deliveries: W the window's event, H the host's call; + a press, - a release.
    const struct {
        const char* what;
        std::vector<Key> keys;
        const char* order;
        const char* typed;
    } cases[] = {
        { "dead circumflex, o: the host's tap first", { deadCircumflex, o }, "H+ H- W+ W-", "\u00f4" },
        { "dead circumflex, o: the window's tap first", { deadCircumflex, o }, "W+ W- H+ H-", "\u00f4" },
        { "dead circumflex, o: the host's press first", { deadCircumflex, o }, "H+ W+ H- W-", "\u00f4" },
        { "dead circumflex, o: the window's press first", { deadCircumflex, o }, "W+ H+ W- H-", "\u00f4" },
        { "dead circumflex the host types, o: the window first", { circumflexTyped, o }, "W+ W- H+ H-", "\u00f4" },
        { "dead circumflex, Space: the host's tap first", { deadCircumflex, space }, "H+ H- W+ W-", "^" },
        { "dead circumflex, Space: the window's tap first", { deadCircumflex, space }, "W+ W- H+ H-", "^" },
        { "Shift+1, AltGr+Q: the host's taps first", { shift1, altGrQ }, "H+ H- W+ W-", "!@" },
        { "Shift+1, AltGr+Q: the window's taps first", { shift1, altGrQ }, "W+ W- H+ H-", "!@" },
        { "o twice", { o, o }, "H+ H- W+ W-", "oo" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        typist.typed.clear();
        for (const Key& key : c.keys)
            for (const char* step = c.order; *step; ++step) {
                if (*step != 'W' && *step != 'H')
                    continue;
                const bool down = step[1] == '+';
                if (*step == 'W') {
                    windowKey(down, key.keysym, key.state);
                    continue;
                }
                Event call;
                call.type = down ? EventType::KeyDown : EventType::KeyUp;
                call.characters = call.charactersIgnoringModifiers = key.hostText;
                call.keyCode = key.hostCode;
                call.modifierFlags = key.state & 0x01 ? uint32_t(kModifierShift) : 0;
                EXPECT_TRUE(view->hostKey(call));
            }
        EXPECT_EQ(typist.typed, c.typed);
        keyNow += HostView::kKeyCopyWait + 0.01; // nothing left waits into the next case
    }
}

// The host's call of a key comes at once, the window's copy of it is read late, behind a busy main thread: the copy
// carries the server's time of the press, which the view maps onto its key clock by the events the server stamped
// (its own property changes among them), and the two pair. A copy stamped on a clock of its sender's own tells
// nothing: read that late it is another key.
TEST_F(X11View, AWindowsCopyReadLatePairsByTheServersTimeOfThePress)
{
    double busy = 0; // how far the key clock has run ahead of the loop's: the time the main thread was busy
    view->setKeyClock([&] { return RunLoop::now() + busy; });
    ASSERT_TRUE(view->attachToParent(parent));
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    uint32_t wheelTime = 5000;
    // A wheel step sent after an event is seen after it: everything before it has been read.
    const auto readAll = [&] {
        const size_t wheels = size_t(std::count(rec.eventNames.begin(), rec.eventNames.end(), "wheel"));
        sendButton(true, 4, 5, 5, 0, wheelTime += 10);
        ASSERT_TRUE(pumpUntil([&] {
            return size_t(std::count(rec.eventNames.begin(), rec.eventNames.end(), "wheel")) > wheels;
        }));
    };
    readAll();
    const struct {
        const char* what;
        bool serverStamp;
        int presses;
    } cases[] = {
        { "stamped with the server's time", true, 1 },
        { "stamped on the sender's own clock", false, 2 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto typed = [&] {
            return std::count_if(rec.events.begin(), rec.events.end(),
                [](const Event& e) { return e.type == EventType::KeyDown && e.characters == "o"; });
        };
        const auto before = typed();
        const uint32_t pressed = c.serverStamp ? serverTime() : ++keyboardTime;
        Event call;
        call.type = EventType::KeyDown;
        call.characters = call.charactersIgnoringModifiers = "o";
        EXPECT_TRUE(view->hostKey(call));
        busy += HostView::kKeyCopyWait + 0.1;
        sendKeyEventAt(win, XK_o, true, 0, pressed);
        readAll();
        EXPECT_EQ(typed() - before, c.presses);
        busy += HostView::kKeyCopyLate + 1; // nothing left waits into the next case
    }
}

// The focus request of a click carries the click's time: a focus change the host made after the click, before the
// view read it, stays. A click with nothing after it takes the focus.
TEST_F(X11View, AClicksFocusRequestCarriesTheClicksTime)
{
    X11RealInput input(host);
    if (!input.available())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(view->attachToParent(parent));
    ASSERT_TRUE(pumpUntil([&] { return rec.draws > 0; })); // mapped
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    // The server's time: a property change's on a window of the host's own.
    const xcb_window_t clock = xcb_generate_id(host);
    const uint32_t propertyChanges = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(host, 0, clock, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT,
        XCB_CW_EVENT_MASK, &propertyChanges);
    const auto serverTime = [&] {
        xcb_change_property(host, XCB_PROP_MODE_APPEND, clock, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(host);
        xcb_timestamp_t time = 0;
        while (xcb_generic_event_t* ev = xcb_wait_for_event(host)) {
            const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
            const bool mine = (ev->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->window == clock;
            time = mine ? p->time : 0;
            free(ev);
            if (mine)
                break;
        }
        return time;
    };

    xcb_set_input_focus(host, XCB_INPUT_FOCUS_PARENT, parent, XCB_CURRENT_TIME);
    input.pointerTo(60, 40); // the view stands at the parent's origin, the parent at the screen's
    input.click(); // made by the server, not yet read by the view
    const xcb_timestamp_t clicked = serverTime();
    while (serverTime() <= clicked) { } // the server's clock is past the click
    xcb_set_input_focus(host, XCB_INPUT_FOCUS_PARENT, parent, XCB_CURRENT_TIME); // the host, after the click
    xcb_aux_sync();
    ASSERT_TRUE(pumpUntil([&] { return std::count(rec.calls.begin(), rec.calls.end(), "down") == 1; }));
    view->mouseLocation(); // what the view asked for has reached the server
    EXPECT_EQ(inputFocus(), parent) << "the click's request undid the host's later focus change";

    input.click();
    EXPECT_TRUE(pumpUntil([&] { return inputFocus() == win && view->isKeyWindow(); }));
    xcb_destroy_window(host, clock);
}

TEST_F(X11View, FocusMakesTheWindowKey)
{
    ASSERT_TRUE(view->attachToParent(parent));
    ASSERT_TRUE(pumpUntil([&] { return rec.draws > 0; })); // mapped
    view->makeKey();
    ASSERT_TRUE(pumpUntil([&] { return view->isKeyWindow(); }));
    xcb_set_input_focus(host, XCB_INPUT_FOCUS_PARENT, parent, XCB_CURRENT_TIME);
    xcb_flush(host);
    ASSERT_TRUE(pumpUntil([&] { return !view->isKeyWindow(); }));
    std::vector<std::string> keys;
    for (const std::string& c : rec.calls)
        if (c.find("key") != std::string::npos)
            keys.push_back(c);
    EXPECT_EQ(keys, (std::vector<std::string> { "become-key", "resign-key" }));
}

TEST_F(X11View, DetachingLeavesTheWindowAndTheHostClosingItsWindowToo)
{
    ASSERT_TRUE(view->attachToParent(parent));
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    view->detach();
    EXPECT_FALSE(view->hasWindow());
    EXPECT_EQ(view->screen(), nullptr);
    xcb_aux_sync();
    EXPECT_TRUE(childrenOf(parent).empty());
    EXPECT_EQ(rec.calls, (std::vector<std::string> { "will-enter", "will-leave" }));
    (void)win;

    // In again, then the host destroys its window with the view in it.
    rec.calls.clear();
    ASSERT_TRUE(view->attachToParent(parent));
    xcb_destroy_window(host, parent);
    parent = 0;
    xcb_flush(host);
    ASSERT_TRUE(pumpUntil([&] { return !view->hasWindow(); }));
    EXPECT_EQ(rec.calls, (std::vector<std::string> { "will-enter", "will-leave" }));
    EXPECT_FALSE(view->attachToParent(0xFFFFFF)) << "a window that does not exist";
    EXPECT_FALSE(view->hasWindow());
}

TEST_F(X11View, WithoutAParentTheViewGetsATopLevelWindowWhoseOtherClicksGoToTheMonitor)
{
    view->setFrameSize(100, 60);
    ASSERT_TRUE(view->attachToParent(0));
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    xcb_query_tree_reply_t* t = xcb_query_tree_reply(host, xcb_query_tree(host, win), nullptr);
    ASSERT_NE(t, nullptr);
    const xcb_window_t top = t->parent;
    EXPECT_NE(top, screen->root);
    free(t);
    const cg::Rect frame = view->windowFrame();
    EXPECT_EQ(frame.w, 100);
    EXPECT_EQ(frame.h, 60);
    const cg::Rect inWindow = view->frameInWindow();
    EXPECT_EQ(inWindow.x, 0);
    EXPECT_EQ(inWindow.y, 0);

    // A press on the top-level window itself (outside the view) reaches the monitor only.
    xcb_button_press_event_t e {};
    e.response_type = XCB_BUTTON_PRESS;
    e.detail = 1;
    e.root = screen->root;
    e.event = top;
    e.same_screen = 1;
    xcb_send_event(host, 0, top, XCB_EVENT_MASK_BUTTON_PRESS, reinterpret_cast<const char*>(&e));
    xcb_flush(host);
    ASSERT_TRUE(pumpUntil([&] { return !rec.events.empty(); }));
    EXPECT_EQ(rec.eventNames, std::vector<std::string> { "outside" });

    // Cursors: system ones by theme name and an ARGB one from an image; neither breaks the connection.
    Cursor::system(SystemCursor::PointingHand)->set();
    uint8_t* px = new uint8_t[16 * 16 * 4];
    std::memset(px, 0xFF, 16 * 16 * 4);
    auto image = Image::createWithCGImage(
        std::make_shared<cg::Image>(16, 16, px, [](uint8_t* p) { delete[] p; }, true, nullptr), 16, 16);
    auto own = Cursor::createWithImage(*image, { 3, 4 });
    own->set();
    Cursor::system(SystemCursor::Arrow)->set();
    view->display();
    view->processPendingEvents();
    EXPECT_TRUE(view->hasWindow());
    EXPECT_GE(MainDisplay::refreshRate(), 0);
}

} // namespace

// A press in the view whose release will not come to it (another client's grab took the pointer or the keyboard,
// the window was unmapped, the pointer shows the button up with no release seen) is lost once; a press that drags
// with its button held, leaves the window the ordinary way and is released is not.
TEST_F(X11View, APressThatLosesThePointerIsLostOnceAndAReleasedOneNever)
{
    ASSERT_TRUE(view->attachToParent(parent));
    ASSERT_TRUE(pumpUntil([&] { return rec.draws > 0; })); // mapped
    const xcb_window_t win = xcb_window_t(view->nativeHandle());
    uint8_t button = 1;
    uint16_t held = XCB_BUTTON_MASK_1;
    const auto crossing = [&](uint8_t type, uint8_t mode) {
        xcb_leave_notify_event_t e {};
        e.response_type = type;
        e.root = screen->root;
        e.event = win;
        e.event_x = 10;
        e.event_y = 10;
        e.state = held;
        e.mode = mode;
        e.detail = XCB_NOTIFY_DETAIL_ANCESTOR;
        e.same_screen_focus = 2; // same screen
        xcb_send_event(host, 0, win, type == XCB_LEAVE_NOTIFY ? XCB_EVENT_MASK_LEAVE_WINDOW : XCB_EVENT_MASK_ENTER_WINDOW,
            reinterpret_cast<const char*>(&e));
        xcb_flush(host);
    };
    const auto focusOut = [&](uint8_t mode) {
        xcb_focus_out_event_t e {};
        e.response_type = XCB_FOCUS_OUT;
        e.detail = XCB_NOTIFY_DETAIL_NONLINEAR;
        e.event = win;
        e.mode = mode;
        xcb_send_event(host, 0, win, XCB_EVENT_MASK_FOCUS_CHANGE, reinterpret_cast<const char*>(&e));
        xcb_flush(host);
    };
    const struct {
        const char* name;
        std::function<void()> loses;
    } cases[] = {
        { "another client's grab takes the pointer", [&] { crossing(XCB_LEAVE_NOTIFY, XCB_NOTIFY_MODE_GRAB); } },
        { "a grab ends while the press is held", [&] { crossing(XCB_ENTER_NOTIFY, XCB_NOTIFY_MODE_UNGRAB); } },
        { "the host grabs the keyboard", [&] { focusOut(XCB_NOTIFY_MODE_GRAB); } },
        { "a move shows the button up", [&] { sendMotionTo(win, 12, 10, 0, 0); } },
        { "the host unmaps the window", [&] { xcb_unmap_window(host, win), xcb_flush(host); } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rec.calls.clear();
        sendButton(true, button, 10, 10, 0, 1000);
        sendMotionTo(win, 11, 10, held, 0);
        crossing(XCB_LEAVE_NOTIFY, XCB_NOTIFY_MODE_NORMAL);
        focusOut(XCB_NOTIFY_MODE_NORMAL);
        sendButton(false, button, 10, 10, held, 1100);
        sendButton(true, button, 10, 10, 0, 1200);
        // The view has taken all that before the press is lost (it asks the server how things stand now).
        const char* down = button == 1 ? "down" : "rdown";
        ASSERT_TRUE(pumpUntil([&] { return std::count(rec.calls.begin(), rec.calls.end(), down) == 2; }));
        xcb_aux_sync();
        view->processPendingEvents();
        c.loses();
        c.loses();
        ASSERT_TRUE(pumpUntil([&] { return rec.lost() > 0; }));
        xcb_aux_sync(); // the events the host made are on their way to the view
        view->processPendingEvents();
        std::vector<std::string> presses;
        std::copy_if(rec.calls.begin(), rec.calls.end(), std::back_inserter(presses),
            [](const std::string& call) { return call == "down" || call == "rdown" || call == "up" || call == "lost"; });
        EXPECT_EQ(presses,
            button == 1 ? (std::vector<std::string> { "down", "up", "down", "lost" })
                        : (std::vector<std::string> { "rdown", "rdown", "lost" }));
        xcb_map_window(host, win);
        xcb_flush(host);
        // The right button's press is lost the same way.
        button = button == 1 ? 3 : 1;
        held = button == 1 ? XCB_BUTTON_MASK_1 : XCB_BUTTON_MASK_3;
    }
}

// A press the hand still holds when the host hides its window with the view in it: the server ends the press's
// grab and the release will go elsewhere, so the press is lost then, not at the next visit of the pointer.
TEST_F(X11View, APressIsLostWhenTheHostHidesItsWindowUnderIt)
{
    X11RealInput input(host);
    if (!input.available())
        GTEST_SKIP() << "the X server has no XTEST";
    ASSERT_TRUE(view->attachToParent(parent));
    ASSERT_TRUE(pumpUntil([&] { return rec.draws > 0; })); // mapped
    input.pointerTo(60, 40); // the view stands at the parent's origin, the parent at the screen's
    input.button(1, true);
    ASSERT_TRUE(pumpUntil([&] { return view->isKeyWindow(); })); // the press took the keyboard
    xcb_unmap_window(host, parent);
    xcb_flush(host);
    EXPECT_TRUE(pumpUntil([&] { return rec.lost() == 1; }));
    input.button(1, false);
    xcb_map_window(host, parent);
    xcb_flush(host);
    xcb_aux_sync();
    view->processPendingEvents();
    EXPECT_EQ(rec.lost(), 1);
}
