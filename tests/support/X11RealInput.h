#pragma once
// Input as the X server's own devices give it, through the XTEST extension
// (Xvfb has it), on the host's connection in tests: the pointer moves and
// clicks where it is, keys go where the server's keyboard focus sends them.
// Unlike events a client sends to a window of its choice, these reach the
// window the server picks, carry the server's times and change its focus
// state as a user's would. The pointer and the keyboard focus are put back as
// they were when the object goes.

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <cstdint>
#include <cstdlib>
#include <initializer_list>
#include <vector>

class X11RealInput {
public:
    explicit X11RealInput(xcb_connection_t* c)
        : mConn(c)
    {
        mRoot = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_test_id);
        mAvailable = ext && ext->present;
        if (xcb_query_pointer_reply_t* p = xcb_query_pointer_reply(c, xcb_query_pointer(c, mRoot), nullptr)) {
            mStartX = p->root_x;
            mStartY = p->root_y;
            free(p);
        }
    }
    ~X11RealInput()
    {
        if (!mAvailable)
            return;
        xcb_warp_pointer(mConn, XCB_NONE, mRoot, 0, 0, 0, 0, mStartX, mStartY);
        xcb_set_input_focus(mConn, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_INPUT_FOCUS_POINTER_ROOT, XCB_CURRENT_TIME);
        sync();
    }
    X11RealInput(const X11RealInput&) = delete;
    X11RealInput& operator=(const X11RealInput&) = delete;

    /** Whether the server has XTEST (without it the tests that need it skip). */
    bool available() const { return mAvailable; }

    /** The pointer to (x, y) of the screen, top left origin, as a mouse moves it. */
    void pointerTo(int16_t x, int16_t y)
    {
        xcb_test_fake_input(mConn, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, mRoot, x, y, 0);
        sync();
    }
    /** A press and release of the button where the pointer is. */
    void click(uint8_t button = 1)
    {
        fake(XCB_BUTTON_PRESS, button);
        fake(XCB_BUTTON_RELEASE, button);
        sync();
    }
    /** The button goes down (true) or up where the pointer is, as a hand holding it and letting go. */
    void button(uint8_t button, bool down)
    {
        fake(down ? XCB_BUTTON_PRESS : XCB_BUTTON_RELEASE, button);
        sync();
    }
    /** The key pressed and released with the modifier keys held around it (pressed in order, released in
        reverse), as typed. */
    void type(xcb_keycode_t key, std::initializer_list<xcb_keycode_t> held = {})
    {
        const std::vector<xcb_keycode_t> modifiers(held);
        for (xcb_keycode_t m : modifiers)
            fake(XCB_KEY_PRESS, m);
        fake(XCB_KEY_PRESS, key);
        fake(XCB_KEY_RELEASE, key);
        for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m)
            fake(XCB_KEY_RELEASE, *m);
        sync();
    }

    /** Whether this client can take the pointer and the keyboard now, both given back at once: no other client
        holds either. */
    bool canGrabPointerAndKeyboard()
    {
        xcb_grab_pointer_reply_t* p = xcb_grab_pointer_reply(mConn,
            xcb_grab_pointer(mConn, 0, mRoot, 0, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE,
                XCB_CURRENT_TIME),
            nullptr);
        xcb_grab_keyboard_reply_t* k = xcb_grab_keyboard_reply(mConn,
            xcb_grab_keyboard(mConn, 0, mRoot, XCB_CURRENT_TIME, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC), nullptr);
        const bool both = p && p->status == XCB_GRAB_STATUS_SUCCESS && k && k->status == XCB_GRAB_STATUS_SUCCESS;
        free(p);
        free(k);
        xcb_ungrab_pointer(mConn, XCB_CURRENT_TIME);
        xcb_ungrab_keyboard(mConn, XCB_CURRENT_TIME);
        sync();
        return both;
    }

private:
    /** A key or button event (its code: the key's or the button's number). */
    void fake(uint8_t type, uint8_t code)
    {
        xcb_test_fake_input(mConn, type, code, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }
    /** A round trip: the server has made the input events. */
    void sync() { free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr)); }

    xcb_connection_t* mConn;
    xcb_window_t mRoot = XCB_NONE;
    bool mAvailable = false;
    int16_t mStartX = 0, mStartY = 0;
};
