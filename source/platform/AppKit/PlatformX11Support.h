#pragma once
// Small helpers the X11 bridges and ports of this layer share (internal).

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform::x11 {

/** The atom of a name (made when missing); none when the server does not answer. */
inline xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

/** Seconds on the monotonic clock, for waits with a deadline. */
inline double seconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

/** A connection to the display (null: $DISPLAY); null when it cannot be made. */
inline xcb_connection_t* connect(const char* display)
{
    xcb_connection_t* c = xcb_connect(display, nullptr);
    if (c && !xcb_connection_has_error(c))
        return c;
    if (c)
        xcb_disconnect(c);
    return nullptr;
}

/** Hands every queued event to the handler (which must not keep it), then flushes. */
template <class Handler>
void drainEvents(xcb_connection_t* c, Handler&& handle)
{
    while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
        handle(event);
        std::free(event);
    }
    xcb_flush(c);
}

} // namespace platform::x11
