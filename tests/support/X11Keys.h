#pragma once
// The server's keyboard as tests that send key events see it, a key sent to a window, and the layout switched.
#include <xcb/xcb.h>

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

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

/** A press (or a release) of the key sent to the window (not flushed), with a modifier state, the pointer at (x, y
    from the top) of the window; the event has a time of its own, as a keyboard's do. */
inline void sendKeyEvent(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window, xcb_keycode_t code,
    bool press, uint16_t state, int16_t x, int16_t y, uint32_t& time)
{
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

/** A press and a release of the key sent to the window, as sendKeyEvent. */
inline void sendKeyPressAndRelease(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
    xcb_keycode_t code, uint16_t state, int16_t x, int16_t y, uint32_t& time)
{
    for (const bool press : { true, false })
        sendKeyEvent(connection, root, window, code, press, state, x, y, time);
}

/** Keysyms put on keys of the server's keyboard that give nothing (as a user's layout has dead keys), through the
    core mapping request; the keys get back what they had when the object goes. Every client hears the change. */
class SpareKeys {
public:
    SpareKeys(xcb_connection_t* connection, std::initializer_list<uint32_t> keysyms)
        : mConn(connection)
    {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const auto count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* r = xcb_get_keyboard_mapping_reply(
            connection, xcb_get_keyboard_mapping(connection, setup->min_keycode, count), nullptr);
        if (!r)
            return;
        mWidth = r->keysyms_per_keycode;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
        // The highest keys first: the low ones are the layout's, and a test may look some up by their keysyms.
        auto next = keysyms.begin();
        for (int k = count - 1; k >= 0 && next != keysyms.end() && mWidth > 0; --k) {
            bool empty = true;
            for (int level = 0; level < mWidth; ++level)
                empty = empty && syms[k * mWidth + level] == 0;
            if (!empty)
                continue;
            const auto code = xcb_keycode_t(setup->min_keycode + k);
            mCodes.push_back(code);
            put(code, *next++);
        }
        free(r);
        if (next != keysyms.end())
            mCodes.clear(); // not keys enough: ok() says so; those set are put back
        free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
    }
    ~SpareKeys()
    {
        for (const xcb_keycode_t code : mSet)
            put(code, 0);
        free(xcb_get_input_focus_reply(mConn, xcb_get_input_focus(mConn), nullptr));
    }
    SpareKeys(const SpareKeys&) = delete;
    SpareKeys& operator=(const SpareKeys&) = delete;

    /** Whether every keysym has a key. */
    bool ok() const { return !mCodes.empty(); }

private:
    /** The key gives the keysym at every level (0: nothing). */
    void put(xcb_keycode_t code, uint32_t keysym)
    {
        const std::vector<xcb_keysym_t> levels(size_t(mWidth), keysym);
        xcb_change_keyboard_mapping(mConn, 1, code, mWidth, levels.data());
        if (keysym)
            mSet.push_back(code);
    }

    xcb_connection_t* mConn;
    uint8_t mWidth = 0;
    std::vector<xcb_keycode_t> mCodes;
    std::vector<xcb_keycode_t> mSet;
};

/** The server's keyboard with another XKB layout ("de": AltGr+Q gives "@"), set as a user's switch sets it (the
    xkbcomp and setxkbmap tools that come with the X server); the keymap it had, kept in a file in TMPDIR meanwhile,
    comes back when the object goes. Every client hears the change. */
class KeyboardLayout {
public:
    explicit KeyboardLayout(const std::string& layout)
    {
        const char* display = std::getenv("DISPLAY");
        const char* folder = std::getenv("TMPDIR");
        if (!display || !*display)
            return;
        mDisplay = display;
        mSaved = std::string(folder && *folder ? folder : "/tmp") + "/kt-keymap-XXXXXX";
        const int fd = mkstemp(mSaved.data());
        if (fd < 0) {
            mSaved.clear();
            return;
        }
        close(fd);
        if (!run("xkbcomp -w 0 -xkb " + quoted(mDisplay) + " " + quoted(mSaved)))
            return;
        mKept = true;
        mOk = run("setxkbmap -display " + quoted(mDisplay) + " -layout " + quoted(layout));
    }
    ~KeyboardLayout()
    {
        if (mKept)
            run("xkbcomp -w 0 " + quoted(mSaved) + " " + quoted(mDisplay));
        if (!mSaved.empty())
            std::remove(mSaved.c_str());
    }
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    /** Whether the layout is the server's now. */
    bool ok() const { return mOk; }

private:
    static std::string quoted(const std::string& text) { return "'" + text + "'"; }
    static bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

    std::string mDisplay;
    std::string mSaved;
    bool mKept = false;
    bool mOk = false;
};

} // namespace kt_test
