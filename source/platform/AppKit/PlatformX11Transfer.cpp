/*
 * Moves selection values between X clients through window properties, whole when they fit one
 * piece and by the INCR protocol when they do not. On the owner's side put keeps a copy of a long
 * value and announces its size; handle, fed with the connection's events, then writes one piece
 * for each deletion by the requestor. On the requestor's side readTransfer blocks in a loop of its
 * own, taking and deleting pieces until an empty one arrives. Both sides depend on property-change
 * events, which the sender selects on the requestor's window. Time limits end a transfer whose
 * other side goes quiet.
 */
#include "PlatformX11Transfer.h"

#include "PlatformX11Support.h"

#include <poll.h>

#include <algorithm>
#include <cstdlib>

namespace platform::x11 {

// ---- sender ----

TransferSender::TransferSender(xcb_connection_t* c, size_t piece)
    : mConn(c)
    , mPiece(std::max<size_t>(piece, 4))
    , mIncr(atom(c, "INCR"))
{
}

TransferSender::~TransferSender()
{
    for (const Pending& p : mPending)
        stopWatching(p.requestor);
    xcb_flush(mConn);
}

void TransferSender::put(
    xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, uint8_t format, const uint8_t* data, size_t size)
{
    dropStale();
    const size_t unit = format / 8;
    // A value of exactly mPiece bytes still goes whole. Nothing is flushed in put; the caller's
    // notification has to follow on the same connection.
    if (size <= mPiece) {
        xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, requestor, property, type, format, uint32_t(size / unit), data);
        return;
    }
    // A new request for the same property replaces one still running.
    std::erase_if(mPending, [&](const Pending& p) { return p.requestor == requestor && p.property == property; });
    // The requestor's deletions of the property ask for the next piece: watch them.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // Selected before the property is written: the requestor may delete the announcement at once,
    // and a deletion that came before the mask would go unseen and stall the transfer.
    xcb_change_window_attributes(mConn, requestor, XCB_CW_EVENT_MASK, &mask);
    const uint32_t announced = uint32_t(std::min<size_t>(size, UINT32_MAX));
    xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, requestor, property, mIncr, 32, 1, &announced);
    // The bytes are copied, so the caller's data need not outlive the call. The offset starts at 0
    // because the deletion of the announcement itself asks for the first piece.
    mPending.push_back({ requestor, property, type, format, std::vector<uint8_t>(data, data + size), 0, seconds() });
}

bool TransferSender::handle(const xcb_generic_event_t* event)
{
    // The top bit only marks an event sent by another client, so it is masked off.
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || mPending.empty())
        return false;
    const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
    if (notify->state != XCB_PROPERTY_DELETE)
        return false;
    const auto it = std::find_if(mPending.begin(), mPending.end(),
        [&](const Pending& p) { return p.requestor == notify->window && p.property == notify->atom; });
    if (it == mPending.end()) {
        dropStale();
        return false;
    }
    const size_t unit = it->format / 8;
    // Pieces hold whole elements; the last one is empty and ends the transfer.
    const size_t length = std::min(it->bytes.size() - it->offset, mPiece / unit * unit);
    // For example 10 bytes of format 8 with pieces of 4 go out as 4, 4, 2 and 0 bytes; format 32
    // with pieces of 6 sends 4 at a time.
    xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, it->requestor, it->property, it->type, it->format,
        uint32_t(length / unit), it->bytes.data() + it->offset);
    it->lastActivity = seconds();
    if (length == 0)
        finish(it);
    else
        it->offset += length;
    xcb_flush(mConn);
    dropStale();
    return true;
}

void TransferSender::dropStale()
{
    // A requestor that stopped reading (or went away) does not keep its value here for ever.
    const double now = seconds();
    for (auto it = mPending.begin(); it != mPending.end();) {
        // 5 * 2.0 gives 10 seconds without a deletion. There is no timer: the check runs when put
        // or handle is called.
        if (now - it->lastActivity > 5 * kPieceTimeout)
            it = finish(it);
        else
            ++it;
    }
}

std::vector<TransferSender::Pending>::iterator TransferSender::finish(std::vector<Pending>::iterator it)
{
    // Copied first, since the erase invalidates what the iterator points to.
    const xcb_window_t requestor = it->requestor;
    it = mPending.erase(it);
    if (std::none_of(mPending.begin(), mPending.end(), [&](const Pending& p) { return p.requestor == requestor; }))
        stopWatching(requestor);
    return it;
}

void TransferSender::stopWatching(xcb_window_t requestor)
{
    const uint32_t none = XCB_EVENT_MASK_NO_EVENT;
    xcb_change_window_attributes(mConn, requestor, XCB_CW_EVENT_MASK, &none);
}

// ---- reader ----

namespace {

/** Reads and deletes the property; none when it cannot be read whole within the limit. */
std::optional<Transfer> takeProperty(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property)
{
    // The length counts units of 4 bytes. The server deletes the property only when the reply
    // reaches its end, so a value over the limit stays in place.
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        c, xcb_get_property(c, 1, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, uint32_t(kMaxTransferBytes / 4)), nullptr);
    if (r == nullptr)
        return std::nullopt;
    std::optional<Transfer> out;
    // A missing property has type None and gives an empty Transfer, which callers can tell from a
    // failed read.
    if (r->bytes_after == 0 && (r->type == XCB_ATOM_NONE || r->format == 8 || r->format == 16 || r->format == 32)) {
        const auto* p = static_cast<const uint8_t*>(xcb_get_property_value(r));
        const int length = xcb_get_property_value_length(r);
        out.emplace(Transfer { r->type, r->format, std::vector<uint8_t>(p, p + length) });
    }
    std::free(r);
    return out;
}

} // namespace

std::optional<Transfer> readTransfer(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
    const std::function<void(xcb_generic_event_t*)>& other)
{
    // If this is an INCR announcement, deleting it tells the owner to send the first piece.
    std::optional<Transfer> first = takeProperty(c, window, property);
    xcb_flush(c);
    const xcb_atom_t incr = atom(c, "INCR");
    if (!first || first->type == XCB_ATOM_NONE)
        return std::nullopt;
    if (first->type != incr)
        return first;
    // Refuses a value announced as too large before waiting for it; the running total is checked
    // as well, since the announcement need not be exact.
    if (first->format == 32 && first->bytes.size() >= 4) {
        uint32_t announced = 0;
        std::copy_n(first->bytes.data(), 4, reinterpret_cast<uint8_t*>(&announced));
        if (announced > kMaxTransferBytes)
            return std::nullopt;
    }
    Transfer whole;
    double deadline = seconds() + kPieceTimeout;
    for (;;) {
        xcb_generic_event_t* event = xcb_poll_for_event(c);
        if (event == nullptr) {
            const double left = deadline - seconds();
            if (left <= 0 || xcb_connection_has_error(c))
                return std::nullopt;
            pollfd fd { xcb_get_file_descriptor(c), POLLIN, 0 };
            // Rounded up, so that 0.4 ms left waits 1 ms instead of spinning with a timeout of 0.
            poll(&fd, 1, int(left * 1000) + 1);
            continue;
        }
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY || notify->window != window || notify->atom != property) {
            if (other)
                other(event);
            else
                std::free(event);
            continue;
        }
        // Our own deletions are reported here too and bring no data.
        const bool newValue = notify->state == XCB_PROPERTY_NEW_VALUE;
        std::free(event);
        if (!newValue)
            continue;
        std::optional<Transfer> piece = takeProperty(c, window, property);
        xcb_flush(c);
        // A notification of a value read already (the deletion it follows came first) carries nothing.
        if (piece && piece->type == XCB_ATOM_NONE)
            continue;
        if (!piece || whole.bytes.size() + piece->bytes.size() > kMaxTransferBytes)
            return std::nullopt;
        // The empty piece ends the value. Its format counts only when no piece with data came
        // before.
        if (piece->bytes.empty()) {
            whole.type = piece->type;
            if (whole.format == 0)
                whole.format = piece->format;
            return whole;
        }
        whole.type = piece->type;
        whole.format = piece->format;
        whole.bytes.insert(whole.bytes.end(), piece->bytes.begin(), piece->bytes.end());
        // The limit applies to each piece, not to the whole value; unrelated events do not extend
        // it.
        deadline = seconds() + kPieceTimeout;
    }
}

} // namespace platform::x11
