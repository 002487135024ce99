#pragma once
// The server's keyboard as tests that send key events see it, and a key sent to a window.
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>

namespace kt_test {

/** The key that gives the keysym without modifiers on the server's keyboard; 0 when none does. */
inline xcb_keycode_t keycodeOf(xcb_connection_t* connection, uint32_t keysym)
{
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const auto count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
    xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
        connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
    xcb_keycode_t found = 0;
    if (r) {
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        for (int k = 0; k < count && !found && r->keysyms_per_keycode > 0; ++k)
            if (syms[k * r->keysyms_per_keycode] == keysym)
                found = xcb_keycode_t(setup->min_keycode + k);
        free(r);
    }
    return found;
}

/** A press and a release of the key sent to the window (not flushed), with a modifier state, the pointer at (x, y
    from the top) of the window; each event has a time of its own, as a keyboard's do. */
inline void sendKeyPressAndRelease(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
    xcb_keycode_t code, uint16_t state, int16_t x, int16_t y, uint32_t& time)
{
    for (const bool press : { true, false }) {
        xcb_key_press_event_t e {};
        e.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
        e.detail = code;
        e.time = ++time;
        e.root = root;
        e.event = window;
        e.event_x = x;
        e.event_y = y;
        e.state = state;
        e.same_screen = 1;
        xcb_send_event(connection, 0, window, press ? XCB_EVENT_MASK_KEY_PRESS : XCB_EVENT_MASK_KEY_RELEASE,
            reinterpret_cast<const char*>(&e));
    }
}

} // namespace kt_test
