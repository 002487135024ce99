#pragma once
// The host's side in tests of X11 windows (Xvfb in the test run): a second
// connection that makes the parent window, reads window trees and pixels back,
// sends button events and pumps the current run loop until a condition holds.
// The tests skip without an X server.

#include "PlatformRunLoop.h"
#include "X11Keys.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

class X11HostFixture : public ::testing::Test {
protected:
    /** Connects and maps a white parent window of the size; skips the test without an X server. */
    void connectHost(uint16_t parentWidth, uint16_t parentHeight)
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
        host = xcb_connect(nullptr, nullptr);
        if (const int error = xcb_connection_has_error(host)) {
            xcb_disconnect(host);
            host = nullptr;
            GTEST_SKIP() << "no X server reachable (xcb error " << error << ")";
        }
        screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
        parent = xcb_generate_id(host);
        const uint32_t values[] = { screen->white_pixel };
        xcb_create_window(host, XCB_COPY_FROM_PARENT, parent, screen->root, 0, 0, parentWidth, parentHeight, 0,
            XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL, values);
        xcb_map_window(host, parent);
        xcb_aux_sync();
    }
    /** Destroys the parent window and disconnects. */
    void disconnectHost()
    {
        if (clockConnection) {
            xcb_disconnect(clockConnection);
            clockConnection = nullptr;
        }
        if (!host)
            return;
        if (parent)
            xcb_destroy_window(host, parent);
        xcb_disconnect(host);
        host = nullptr;
    }

    /** A round trip: everything sent before has reached the server. */
    void xcb_aux_sync() { free(xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr)); }
    /** The window that has the server's keyboard focus now. */
    xcb_window_t inputFocus()
    {
        xcb_get_input_focus_reply_t* f = xcb_get_input_focus_reply(host, xcb_get_input_focus(host), nullptr);
        const xcb_window_t w = f ? f->focus : xcb_window_t(XCB_NONE);
        free(f);
        return w;
    }

    /** Pumps the current run loop until the condition holds (a minute at most: a busy machine and its
        virtual display only take longer, so the bound is for a condition that never comes). */
    static bool pumpUntil(const std::function<bool()>& done)
    {
        const double deadline = platform::RunLoop::now() + 60;
        while (!done()) {
            if (platform::RunLoop::now() > deadline)
                return false;
            platform::RunLoop::current().runFor(0.01);
        }
        return true;
    }

    std::vector<xcb_window_t> childrenOf(xcb_window_t w)
    {
        std::vector<xcb_window_t> out;
        if (xcb_query_tree_reply_t* t = xcb_query_tree_reply(host, xcb_query_tree(host, w), nullptr)) {
            const xcb_window_t* c = xcb_query_tree_children(t);
            out.assign(c, c + xcb_query_tree_children_length(t));
            free(t);
        }
        return out;
    }

    /** The pixel at (x, y from the top) of a window, as 0xRRGGBB. */
    uint32_t pixelAt(xcb_window_t w, int x, int y)
    {
        xcb_get_image_reply_t* r = xcb_get_image_reply(
            host, xcb_get_image(host, XCB_IMAGE_FORMAT_Z_PIXMAP, w, int16_t(x), int16_t(y), 1, 1, ~0u), nullptr);
        if (!r)
            return 0xDEADBEEF;
        uint32_t v = 0;
        std::memcpy(&v, xcb_get_image_data(r), 4);
        free(r);
        return v & 0xFFFFFF;
    }

    /** A button press or release at (x, y from the top) of the window. */
    void sendButtonTo(xcb_window_t window, bool press, uint8_t button, int16_t x, int16_t y, uint16_t state,
        uint32_t time)
    {
        xcb_button_press_event_t e {};
        e.detail = button;
        sendPointerEvent(e, press ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE,
            press ? XCB_EVENT_MASK_BUTTON_PRESS : XCB_EVENT_MASK_BUTTON_RELEASE, window, x, y, state, time);
    }
    /** A click of the first button at (x, y from the top) of the window, two seconds after the last one (never
        part of a double click). */
    void clickAt(xcb_window_t window, int x, int y)
    {
        sendButtonTo(window, true, 1, int16_t(x), int16_t(y), 0, clickTime += 2000);
        sendButtonTo(window, false, 1, int16_t(x), int16_t(y), XCB_BUTTON_MASK_1, clickTime += 50);
    }
    /** A pointer motion to (x, y from the top) of the window with the button state (a drag while a button
        is held). */
    void sendMotionTo(xcb_window_t window, int16_t x, int16_t y, uint16_t state, uint32_t time)
    {
        xcb_motion_notify_event_t e {};
        sendPointerEvent(e, XCB_MOTION_NOTIFY, XCB_EVENT_MASK_POINTER_MOTION, window, x, y, state, time);
    }
    /** A drag with the first button from (x, y): pressed, moved up 8 pixels five times, released 40 pixels
        above; the host's loop runs (pump, for the seconds given) after the press and after each move, so the
        editor takes the events one by one as from a hand. */
    void dragUp(xcb_window_t window, int16_t x, int16_t y, const std::function<void(double)>& pump)
    {
        sendButtonTo(window, true, 1, x, y, 0, 1000);
        pump(0.1);
        for (int i = 1; i <= 5; ++i) {
            sendMotionTo(window, x, int16_t(y - 8 * i), XCB_BUTTON_MASK_1, uint32_t(1000 + 20 * i));
            pump(0.05);
        }
        sendButtonTo(window, false, 1, x, int16_t(y - 40), XCB_BUTTON_MASK_1, 1200);
    }
    /** Fills the pointer fields the button and motion events share and sends the event to the window. */
    template <class Event>
    void sendPointerEvent(Event& e, uint8_t type, uint32_t mask, xcb_window_t window, int16_t x, int16_t y,
        uint16_t state, uint32_t time)
    {
        e.response_type = type;
        e.time = time;
        e.root = screen->root;
        e.event = window;
        e.event_x = x;
        e.event_y = y;
        e.state = state;
        e.same_screen = 1;
        xcb_send_event(host, 0, window, mask, reinterpret_cast<const char*>(&e));
        xcb_flush(host);
    }

    /** The key that gives the keysym without modifiers on the server's keyboard; 0 when none does. */
    xcb_keycode_t keycodeOf(uint32_t keysym) { return kt_test::keycodeOf(host, keysym); }
    /** A press and a release of the keysym's key sent to the window, with a modifier state, the pointer at
        (x, y from the top) of the window; each event has a time of its own, as a keyboard's do. */
    void sendKeyTo(xcb_window_t window, uint32_t keysym, uint16_t state = 0, int16_t x = 0, int16_t y = 0)
    {
        const xcb_keycode_t code = keycodeOf(keysym);
        ASSERT_NE(code, 0) << "no key gives keysym " << keysym;
        kt_test::sendKeyPressAndRelease(host, screen->root, window, code, state, x, y, keyboardTime);
        xcb_flush(host);
    }
    /** A press (or a release) of the keysym's key sent to the window, with a modifier state; the server has it
        when this returns. */
    void sendKeyEventTo(xcb_window_t window, uint32_t keysym, bool press, uint16_t state = 0)
    {
        const xcb_keycode_t code = keycodeOf(keysym);
        ASSERT_NE(code, 0) << "no key gives keysym " << keysym;
        kt_test::sendKeyEvent(host, screen->root, window, code, press, state, 0, 0, keyboardTime);
        xcb_aux_sync();
    }
    /** As sendKeyEventTo, the event stamped with the server's time given: a keyboard's event of that moment. */
    void sendKeyEventAt(xcb_window_t window, uint32_t keysym, bool press, uint16_t state, uint32_t serverTime)
    {
        const xcb_keycode_t code = keycodeOf(keysym);
        ASSERT_NE(code, 0) << "no key gives keysym " << keysym;
        uint32_t before = serverTime - 1; // the event is stamped with the time after it
        kt_test::sendKeyEvent(host, screen->root, window, code, press, state, 0, 0, before);
        xcb_aux_sync();
    }
    /** The X server's time now, on the clock it stamps events with: a property change on a window of a connection
        of its own comes back with it (the host's connection keeps its events). */
    uint32_t serverTime()
    {
        if (!clockConnection) {
            clockConnection = xcb_connect(nullptr, nullptr);
            const xcb_screen_t* root = xcb_setup_roots_iterator(xcb_get_setup(clockConnection)).data;
            clockWindow = xcb_generate_id(clockConnection);
            const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_create_window(clockConnection, 0, clockWindow, root->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        }
        xcb_change_property(clockConnection, XCB_PROP_MODE_APPEND, clockWindow, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
            0, nullptr);
        xcb_flush(clockConnection);
        while (xcb_generic_event_t* e = xcb_wait_for_event(clockConnection)) {
            const bool property = (e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const uint32_t time = property ? reinterpret_cast<xcb_property_notify_event_t*>(e)->time : 0;
            free(e);
            if (property)
                return time;
        }
        ADD_FAILURE() << "the clock's connection to the X server broke";
        return 0;
    }
    /** Each character of an ASCII text as its key (letters and digits as they are, no Shift). */
    void typeTo(xcb_window_t window, const char* text)
    {
        for (const char* c = text; *c; ++c)
            sendKeyTo(window, uint32_t(static_cast<unsigned char>(*c)));
    }
    /** A mapped child window of the parent that listens to nothing, as a host's bare window for an editor. */
    xcb_window_t makeBareWindow(xcb_window_t in, int16_t x, int16_t y, uint16_t width, uint16_t height)
    {
        const xcb_window_t w = xcb_generate_id(host);
        xcb_create_window(host, XCB_COPY_FROM_PARENT, w, in, x, y, width, height, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
            screen->root_visual, 0, nullptr);
        xcb_map_window(host, w);
        xcb_aux_sync();
        return w;
    }
    /** The host hears the keys sent to the window, as hosts do for their shortcuts. */
    void listenToKeys(xcb_window_t w)
    {
        const uint32_t mask = XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE;
        xcb_change_window_attributes(host, w, XCB_CW_EVENT_MASK, &mask);
    }
    /** Tells the view's window, as an XEmbed embedder does, that it has the embedder's keys (XEMBED_FOCUS_IN) or
        has them no more (XEMBED_FOCUS_OUT). */
    void sendXEmbedFocus(xcb_window_t view, bool in)
    {
        xcb_intern_atom_reply_t* xembed = xcb_intern_atom_reply(host, xcb_intern_atom(host, 0, 7, "_XEMBED"), nullptr);
        ASSERT_NE(xembed, nullptr);
        xcb_client_message_event_t message {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = view;
        message.type = xembed->atom;
        message.data.data32[1] = in ? 4 : 5;
        free(xembed);
        xcb_send_event(host, 0, view, 0, reinterpret_cast<const char*>(&message));
        xcb_flush(host);
    }
    /** The key presses and releases the host's connection has received since the last call. */
    std::vector<xcb_key_press_event_t> takeKeyEvents()
    {
        std::vector<xcb_key_press_event_t> keys;
        while (xcb_generic_event_t* ev = xcb_poll_for_event(host)) {
            const uint8_t type = ev->response_type & 0x7f;
            if (type == XCB_KEY_PRESS || type == XCB_KEY_RELEASE)
                keys.push_back(*reinterpret_cast<xcb_key_press_event_t*>(ev));
            free(ev);
        }
        return keys;
    }

    /** A host window that hands every key it is sent on to its child, as Ardour's VST 3 window does: each key
        event the host's connection has received is sent to the child as it is but for its window, as many
        times as asked. Returns how many events were taken. */
    size_t handKeysBack(xcb_window_t child, int copies = 1)
    {
        std::vector<xcb_key_press_event_t> keys = takeKeyEvents();
        for (int copy = 0; copy < copies; ++copy)
            for (xcb_key_press_event_t k : keys) {
                const bool press = (k.response_type & 0x7f) == XCB_KEY_PRESS;
                k.response_type &= 0x7f;
                k.event = child;
                k.child = XCB_WINDOW_NONE;
                xcb_send_event(host, 0, child, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
                    reinterpret_cast<const char*>(&k));
            }
        xcb_flush(host);
        return keys.size();
    }
    /** Waits until the view has handled all the host sent its window so far and the host has all the view sent in
        answer: an exposure sent last is drawn (`draws` counts the view's drawing), then the view's connection
        and the host's make a round trip. False when the view never draws. (A template: the tests of hosts that
        load the module see no host view.) */
    template <class HostView>
    bool settle(HostView& view, const std::function<int()>& draws)
    {
        const int before = draws();
        xcb_clear_area(host, 1, xcb_window_t(view.nativeHandle()), 0, 0, 1, 1);
        xcb_flush(host);
        if (!pumpUntil([&] { return draws() > before; }))
            return false;
        view.mouseLocation(); // what the view sent has reached the server
        view.processPendingEvents(); // and what came back meanwhile (its focus changes) is handled
        xcb_aux_sync();
        return true;
    }

    /** The window's position in its parent and its size. */
    struct WindowGeometry {
        int x = 0, y = 0, width = 0, height = 0;
    };
    WindowGeometry geometryOf(xcb_window_t w)
    {
        WindowGeometry out;
        if (xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(host, xcb_get_geometry(host, w), nullptr)) {
            out = { g->x, g->y, g->width, g->height };
            free(g);
        }
        return out;
    }

    xcb_connection_t* host = nullptr;
    xcb_screen_t* screen = nullptr;
    xcb_window_t parent = 0;
    uint32_t keyboardTime = 1000; // the time of the last key sent
    xcb_connection_t* clockConnection = nullptr; // serverTime's
    xcb_window_t clockWindow = 0;
    uint32_t clickTime = 1000; // the time of the last click's release
};
