#pragma once
// Small helpers the X11 bridges and ports of this layer share (internal).

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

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

/** A client message of format 32 about a window, sent to a window (no event mask: its creator gets it), then
    flushed. */
inline void sendClientMessage(xcb_connection_t* c, xcb_window_t to, xcb_window_t window, xcb_atom_t type,
    std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t msg {};
    msg.response_type = XCB_CLIENT_MESSAGE;
    msg.format = 32;
    msg.window = window;
    msg.type = type;
    size_t i = 0;
    for (uint32_t v : data)
        if (i < 5)
            msg.data.data32[i++] = v;
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&msg));
    xcb_flush(c);
}

/** Tells a selection's requestor that its value is in the property (none: the request is refused). */
inline void notifySelection(xcb_connection_t* c, const xcb_selection_request_event_t& request, xcb_atom_t property)
{
    xcb_selection_notify_event_t notify {};
    notify.response_type = XCB_SELECTION_NOTIFY;
    notify.time = request.time;
    notify.requestor = request.requestor;
    notify.selection = request.selection;
    notify.target = request.target;
    notify.property = property;
    xcb_send_event(c, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
}

} // namespace platform::x11
