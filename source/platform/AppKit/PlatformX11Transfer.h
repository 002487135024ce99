#pragma once
// Selection values of any size between X clients (internal). A value that
// does not fit one piece goes through the incremental protocol: the owner
// puts an INCR property holding the size, then one piece each time the
// requestor deletes the property, ending with an empty piece. The sender side
// follows the requestors' property deletions; the reader side waits for each
// new piece on its own window (whose event mask must include property
// changes).

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace platform::x11 {

/** Values longer than this go in pieces of at most this many bytes. */
inline constexpr size_t kTransferPiece = 256 * 1024;
/** The largest value read from another client; a larger one is refused. */
inline constexpr size_t kMaxTransferBytes = 64u << 20;
/** Seconds the two sides wait for each other between pieces. */
inline constexpr double kPieceTimeout = 2.0;

/** A selection value: its type, its format (8, 16 or 32) and its bytes. */
struct Transfer {
    xcb_atom_t type = XCB_ATOM_NONE;
    uint8_t format = 0;
    std::vector<uint8_t> bytes;
};

/** The owner's side: puts values into requestors' properties, in pieces when they are long. [main] */
class TransferSender {
public:
    explicit TransferSender(xcb_connection_t* c, size_t piece = kTransferPiece);
    ~TransferSender();
    TransferSender(const TransferSender&) = delete;
    TransferSender& operator=(const TransferSender&) = delete;

    /** Puts the value (bytes of elements of the format's size) into the requestor's property: whole when it
        fits one piece, else the INCR announcement, the pieces following as the requestor deletes them. The
        caller then notifies the requestor. */
    void put(xcb_window_t requestor, xcb_atom_t property, xcb_atom_t type, uint8_t format, const uint8_t* data, size_t size);
    /** Takes an event of the connection: true when it was a requestor's deletion that moved a transfer on. */
    bool handle(const xcb_generic_event_t* event);
    /** Transfers still waiting for their requestor. */
    size_t pending() const { return mPending.size(); }

private:
    struct Pending {
        xcb_window_t requestor;
        xcb_atom_t property;
        xcb_atom_t type;
        uint8_t format;
        std::vector<uint8_t> bytes;
        size_t offset = 0;
        double lastActivity = 0;
    };
    void dropStale();
    /** Drops the transfer and stops watching its requestor unless another transfer goes to it; the next one. */
    std::vector<Pending>::iterator finish(std::vector<Pending>::iterator it);
    void stopWatching(xcb_window_t requestor);

    xcb_connection_t* mConn;
    size_t mPiece;
    xcb_atom_t mIncr;
    std::vector<Pending> mPending;
};

/** The requestor's side: after the owner's notification, reads (and deletes) the property of our window,
    following the incremental protocol; each piece is awaited at most kPieceTimeout. Events of the connection
    that are not the awaited pieces go to `other`, which takes them (it frees or keeps them). None when the
    property is missing, a piece does not come, or the value grows beyond kMaxTransferBytes. [main] */
std::optional<Transfer> readTransfer(xcb_connection_t* c, xcb_window_t window, xcb_atom_t property,
    const std::function<void(xcb_generic_event_t*)>& other);

} // namespace platform::x11
