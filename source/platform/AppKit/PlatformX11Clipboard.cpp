/*
 * Mirrors a pasteboard onto the X11 CLIPBOARD selection and back. A local change claims the
 * selection, and requests from other clients are then answered from the pasteboard's current
 * content; a synchronize goes the other way and imports what another owner offers. Both directions
 * share one connection and one event handler, so a wait for another owner's reply keeps answering
 * requests meanwhile. The encode and decode functions give the private target its byte form, and a
 * flag set during imports keeps imported content from being claimed as a local copy.
 */
#include "PlatformX11Clipboard.h"

#include "PlatformRunLoop.h"
#include "PlatformX11Drag.h"
#include "PlatformX11Support.h"
#include "PlatformX11Transfer.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace platform {

// ---- the private type's bytes ----

namespace {

constexpr char kMagic[4] = { 'Y', 'Z', 'P', 'B' };
// Far above any clipboard the editor writes; a count or length beyond the bytes left is damage anyway.
constexpr size_t kMaxBytes = 64u << 20;

// Writes the low byte first whatever the machine's byte order, so 258 becomes 2, 1, 0, 0.
// Reader::u32 must mirror this order.
void putU32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// A cursor over untrusted bytes. It keeps pos at or below bytes.size(), so the subtraction that
// gives the bytes left cannot wrap around; whoever creates it must start it within the bytes.
struct Reader {
    const std::vector<uint8_t>& bytes;
    size_t pos = 0;
    bool u32(uint32_t& v)
    {
        if (bytes.size() - pos < 4)
            return false;
        v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(bytes[pos + static_cast<size_t>(i)]) << (8 * i);
        pos += 4;
        return true;
    }
    // Reads a length and then that many bytes. The length is compared with what is left rather
    // than added to pos first, so a huge value cannot overflow. When the length is too large, pos
    // has already moved past it, so a caller must give up after a failure, as
    // decodePasteboardItems does.
    bool block(std::vector<uint8_t>& out)
    {
        uint32_t n = 0;
        if (!u32(n) || bytes.size() - pos < n)
            return false;
        out.assign(bytes.begin() + static_cast<std::ptrdiff_t>(pos), bytes.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
        return true;
    }
};

} // namespace

// Layout: the four header bytes, the item count, then per item a type count and, per type, a
// length and name followed by a length and value. One item with a 2-byte type name and a 3-byte
// value takes 8 + 4 + (4 + 2) + (4 + 3) = 25 bytes. A change here needs the same change in
// decodePasteboardItems.
std::vector<uint8_t> encodePasteboardItems(Pasteboard& pasteboard)
{
    std::vector<uint8_t> out(kMagic, kMagic + 4);
    const std::vector<std::shared_ptr<PasteboardItem>>& items = pasteboard.pasteboardItems();
    putU32(out, static_cast<uint32_t>(items.size()));
    for (const std::shared_ptr<PasteboardItem>& item : items) {
        // The values are collected before anything is written for the item, because a type may be
        // skipped or supply no data, and the count must match the entries that follow it.
        std::vector<std::pair<std::string, std::vector<uint8_t>>> values;
        for (const std::string& type : item->types()) {
            if (type == kPasteboardTypePromisedFileURL)
                continue;
            if (std::optional<std::vector<uint8_t>> data = item->dataForType(type))
                values.emplace_back(type, std::move(*data));
        }
        putU32(out, static_cast<uint32_t>(values.size()));
        for (const auto& [type, data] : values) {
            putU32(out, static_cast<uint32_t>(type.size()));
            out.insert(out.end(), type.begin(), type.end());
            putU32(out, static_cast<uint32_t>(data.size()));
            out.insert(out.end(), data.begin(), data.end());
        }
    }
    return out;
}

std::optional<std::vector<std::shared_ptr<PasteboardItem>>> decodePasteboardItems(const std::vector<uint8_t>& bytes)
{
    // Eight bytes are the header and the item count, the shortest valid form; it decodes to an
    // empty list, which differs from no result.
    if (bytes.size() < 8 || bytes.size() > kMaxBytes || std::memcmp(bytes.data(), kMagic, 4) != 0)
        return std::nullopt;
    Reader in { bytes, 4 };
    uint32_t count = 0;
    // Every item takes at least 4 bytes: a count beyond that is damage, not a reason to allocate.
    if (!in.u32(count) || count > (bytes.size() - in.pos) / 4)
        return std::nullopt;
    std::vector<std::shared_ptr<PasteboardItem>> items;
    items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t types = 0;
        // A type takes at least its two 4-byte lengths, so 20 bytes left allow at most 2 types.
        // This bounds the loop before anything is read.
        if (!in.u32(types) || types > (bytes.size() - in.pos) / 8)
            return std::nullopt;
        auto item = std::make_shared<PasteboardItem>();
        for (uint32_t t = 0; t < types; ++t) {
            std::vector<uint8_t> type;
            std::vector<uint8_t> data;
            if (!in.block(type) || !in.block(data) || type.empty())
                return std::nullopt;
            item->setData(std::string(type.begin(), type.end()), std::move(data));
        }
        items.push_back(std::move(item));
    }
    // The counts must use up the bytes exactly; anything left over rejects the whole value.
    if (in.pos != bytes.size())
        return std::nullopt;
    return items;
}

// ---- the bridge ----

namespace {

class X11Bridge final : public X11ClipboardBridge {
public:
    // Takes over the connection, which the destructor closes, but only refers to the pasteboard,
    // which must therefore outlive the bridge.
    X11Bridge(xcb_connection_t* c, Pasteboard& pasteboard)
        : mConn(c)
        , mPasteboard(pasteboard)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        mWindow = xcb_generate_id(c);
        // Property changes on this window are how the X selection protocol signals each further
        // piece of a long value, so a large import depends on this mask.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, mWindow, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        mClipboard = x11::atom(c, "CLIPBOARD");
        mUtf8 = x11::atom(c, "UTF8_STRING");
        mTargets = x11::atom(c, "TARGETS");
        mPrivate = x11::atom(c, kX11PasteboardTarget);
        mUriList = x11::atom(c, kPasteboardTypeFileURL);
        mProperty = x11::atom(c, "KT_CLIPBOARD_TRANSFER");
        mSender = std::make_unique<x11::TransferSender>(c);
        xcb_flush(c);
        mSource = std::make_unique<RunLoopSource>(xcb_get_file_descriptor(c), &X11Bridge::onReadable, this);
        RunLoop::current().addSource(*mSource, RunLoopMode::Common);
        // Requests xcb read while the editor waited for a reply (reading the clipboard's owner) wait in its
        // queue, not on the descriptor.
        mQueued = std::make_unique<RunLoopObserver>([this] { drain(); });
        RunLoop::current().addObserver(*mQueued, RunLoopMode::Common);
        mPasteboard.onChange = [this](Pasteboard&) { pasteboardChanged(); };
        mPasteboard.onSynchronize = [this](Pasteboard&) { importSelection(mSynchronizeTimeout); };
    }

    // The pasteboard's hooks capture this object and go first, so that no change reaches a bridge
    // being torn down. The run-loop observer, the source and the sender all work on the connection
    // and must be gone before it is closed.
    ~X11Bridge() override
    {
        mPasteboard.onChange = nullptr;
        mPasteboard.onSynchronize = nullptr;
        mQueued.reset();
        mSource.reset();
        mSender.reset();
        xcb_destroy_window(mConn, mWindow);
        xcb_disconnect(mConn);
    }

    bool ownsSelection() const override { return mOwned; }

    void setSynchronizeTimeout(double seconds) override { mSynchronizeTimeout = seconds; }

    // All conversions share one deadline: with a timeout of 1 second, a target list that takes 0.4
    // leaves 0.6 for the values.
    bool importSelection(double timeoutSeconds) override
    {
        xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(mConn, xcb_get_selection_owner(mConn, mClipboard), nullptr);
        const xcb_window_t owner = r ? r->owner : xcb_window_t(XCB_WINDOW_NONE);
        std::free(r);
        // When this window is the owner, the pasteboard is itself the origin of the selection and
        // there is nothing to fetch.
        if (owner == XCB_WINDOW_NONE || owner == mWindow)
            return false;
        const double deadline = x11::seconds() + timeoutSeconds;
        // The richest form the owner offers: another editor's items whole, then files, then text. An owner
        // that does not list its targets is asked for each in turn.
        std::vector<xcb_atom_t> wanted = { mPrivate, mUriList, mUtf8 };
        if (std::optional<x11::Transfer> targets = convert(mTargets, deadline); targets && targets->format == 32) {
            std::vector<xcb_atom_t> offered(targets->bytes.size() / 4);
            std::memcpy(offered.data(), targets->bytes.data(), offered.size() * 4);
            // Erasing keeps the remaining targets in their order of preference. If the owner lists
            // none of the three, nothing is asked for and the import answers false.
            std::erase_if(wanted, [&](xcb_atom_t a) { return std::find(offered.begin(), offered.end(), a) == offered.end(); });
        }
        for (xcb_atom_t target : wanted) {
            std::optional<x11::Transfer> data = convert(target, deadline);
            // A target that fails, has another unit size or yields no items is passed over for the
            // next, poorer form.
            if (!data || data->format != 8)
                continue;
            if (owner == mImportedOwner && target == mImportedTarget && data->bytes == mImportedBytes
                && mPasteboard.changeCount() == mImportedCount)
                return false; // what the pasteboard already holds from that owner
            std::vector<std::shared_ptr<PasteboardItem>> items = itemsOf(target, data->bytes);
            if (items.empty())
                continue;
            // The change count is recorded only after the replacement, so that it stands for the
            // imported content. A later local change makes it differ, and the same bytes from the
            // same owner are then imported again.
            replaceContents(items);
            mImportedOwner = owner;
            mImportedTarget = target;
            mImportedBytes = std::move(data->bytes);
            mImportedCount = mPasteboard.changeCount();
            return true;
        }
        return false;
    }

private:
    static void onReadable(RunLoopSource&, int, short, void* context) { static_cast<X11Bridge*>(context)->drain(); }

    void drain()
    {
        x11::drainEvents(mConn, [this](xcb_generic_event_t* event) { handle(event); });
    }

    // Runs for events from the run loop and also for those that arrive while convert waits. The
    // sender sees each event first, since values it is still sending advance through events as
    // well.
    void handle(xcb_generic_event_t* event)
    {
        if (mSender->handle(event))
            return;
        // The top bit marks events sent by another client, as selection notifications are: 159
        // becomes 31, XCB_SELECTION_NOTIFY. Without the mask those would match no case.
        switch (event->response_type & 0x7f) {
        case XCB_SELECTION_REQUEST:
            answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            break;
        // Only the ownership ends here; the pasteboard keeps its content until an import replaces
        // it.
        case XCB_SELECTION_CLEAR:
            if (reinterpret_cast<xcb_selection_clear_event_t*>(event)->selection == mClipboard)
                mOwned = false;
            break;
        case XCB_SELECTION_NOTIFY: {
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (notify->requestor == mWindow) {
                mNotified = true;
                mNotifiedProperty = notify->property;
            }
            break;
        }
        default:
            break;
        }
    }

    void answer(const xcb_selection_request_event_t& request)
    {
        // Older clients may name no property; the selection convention is then to use the target
        // atom as the property.
        xcb_atom_t property = request.property != xcb_atom_t(XCB_ATOM_NONE) ? request.property : request.target;
        bool ok = false;
        if (request.selection == mClipboard && mOwned) {
            if (request.target == mTargets) {
                std::vector<xcb_atom_t> targets = { mTargets, mUtf8, mPrivate };
                // Files are offered only when there are some, in line with the refusal of an empty
                // list below.
                if (!uriList().empty())
                    targets.push_back(mUriList);
                xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                    uint32_t(targets.size()), targets.data());
                ok = true;
            } else if (request.target == mUriList) {
                const std::string list = uriList();
                ok = !list.empty();
                if (ok)
                    put(request, property, mUriList, list);
            } else if (request.target == mUtf8) {
                const std::optional<std::string> text = mPasteboard.stringForType(kPasteboardTypeString);
                ok = text.has_value();
                if (ok)
                    put(request, property, mUtf8, *text);
            } else if (request.target == mPrivate) {
                const std::vector<uint8_t> bytes = encodePasteboardItems(mPasteboard);
                ok = true;
                mSender->put(request.requestor, property, mPrivate, 8, bytes.data(), bytes.size());
            }
        }
        // Must follow the writing of the property, because the requestor reads it on this notice.
        // A property of none tells it that the request is refused.
        x11::notifySelection(mConn, request, ok ? property : xcb_atom_t(XCB_ATOM_NONE));
    }

    void put(const xcb_selection_request_event_t& request, xcb_atom_t property, xcb_atom_t type, const std::string& value)
    {
        mSender->put(request.requestor, property, type, 8, reinterpret_cast<const uint8_t*>(value.data()), value.size());
    }

    // Asks the owner for one target and waits for its notification, which handle records in
    // mNotified and mNotifiedProperty. Gives none on a timeout, a broken connection or a refusal.
    std::optional<x11::Transfer> convert(xcb_atom_t target, double deadline)
    {
        // Cleared before the request so that the answer to an earlier conversion does not end this
        // wait.
        mNotified = false;
        xcb_convert_selection(mConn, mWindow, mClipboard, target, mProperty, XCB_CURRENT_TIME);
        xcb_flush(mConn);
        while (!mNotified) {
            const double left = deadline - x11::seconds();
            if (left <= 0 || xcb_connection_has_error(mConn))
                return std::nullopt;
            pollfd fd { xcb_get_file_descriptor(mConn), POLLIN, 0 };
            // The added millisecond rounds up: 0.0004 seconds left would otherwise give a timeout
            // of 0 and make the loop spin until the deadline.
            poll(&fd, 1, int(left * 1000) + 1);
            drain();
        }
        if (mNotifiedProperty == XCB_ATOM_NONE)
            return std::nullopt;
        // Values of any size: long ones come in pieces while other requests are still answered.
        return x11::readTransfer(mConn, mWindow, mProperty, [this](xcb_generic_event_t* event) {
            handle(event);
            // The callback has to free the event itself here, after handle is done with it.
            std::free(event);
        });
    }

    /** The pasteboard items another owner's bytes of the target stand for; none when they hold nothing usable. */
    std::vector<std::shared_ptr<PasteboardItem>> itemsOf(xcb_atom_t target, const std::vector<uint8_t>& bytes) const
    {
        // Damaged bytes become an empty list, which makes importSelection go on to the next
        // target.
        if (target == mPrivate)
            return decodePasteboardItems(bytes).value_or(std::vector<std::shared_ptr<PasteboardItem>>());
        if (target == mUriList)
            return fileItemsFromUriList(std::string(bytes.begin(), bytes.end()));
        auto item = std::make_shared<PasteboardItem>();
        item->setString(kPasteboardTypeString, std::string(bytes.begin(), bytes.end()));
        return { item };
    }

    std::string uriList() const { return uriListOf(mPasteboard); }

    void replaceContents(const std::vector<std::shared_ptr<PasteboardItem>>& items)
    {
        // Clearing and writing can call pasteboardChanged; the flag makes it return, so the bridge
        // does not take CLIPBOARD away from the client it has just read.
        mImporting = true;
        mPasteboard.clearContents();
        mPasteboard.writeObjects(items);
        mImporting = false;
    }

    void pasteboardChanged()
    {
        if (mImporting || mPasteboard.pasteboardItems().empty())
            return;
        xcb_set_selection_owner(mConn, mWindow, mClipboard, XCB_CURRENT_TIME);
        // Setting the owner has no reply of its own, so the server is asked who owns the selection
        // now. The round trip also sends the buffered request; a missing reply counts as not
        // owned.
        xcb_get_selection_owner_reply_t* r = xcb_get_selection_owner_reply(mConn, xcb_get_selection_owner(mConn, mClipboard), nullptr);
        mOwned = r && r->owner == mWindow;
        std::free(r);
    }

    xcb_connection_t* mConn;
    Pasteboard& mPasteboard;
    xcb_window_t mWindow = 0;
    xcb_atom_t mClipboard = 0, mUtf8 = 0, mTargets = 0, mPrivate = 0, mUriList = 0, mProperty = 0;
    std::unique_ptr<x11::TransferSender> mSender;
    std::unique_ptr<RunLoopSource> mSource;
    std::unique_ptr<RunLoopObserver> mQueued;
    bool mOwned = false;
    bool mImporting = false;
    bool mNotified = false;
    xcb_atom_t mNotifiedProperty = XCB_ATOM_NONE;
    // In seconds, and used only for the pasteboard's synchronize; direct callers of
    // importSelection pass their own timeout.
    double mSynchronizeTimeout = 1.0;
    // What the last import read, so that asking again while nobody copied changes nothing.
    xcb_window_t mImportedOwner = XCB_WINDOW_NONE;
    xcb_atom_t mImportedTarget = XCB_ATOM_NONE;
    std::vector<uint8_t> mImportedBytes;
    // Before the first import the comparison cannot match whatever the count is, since
    // mImportedOwner is none and importSelection has already returned for a selection without an
    // owner.
    long mImportedCount = -1;
};

} // namespace

std::unique_ptr<X11ClipboardBridge> X11ClipboardBridge::create(Pasteboard& pasteboard, const char* display)
{
    xcb_connection_t* c = x11::connect(display);
    if (c == nullptr)
        return nullptr;
    return std::make_unique<X11Bridge>(c, pasteboard);
}

std::shared_ptr<X11ClipboardBridge> X11ClipboardBridge::general(const char* display)
{
    // A weak pointer, so the bridge lives only as long as some caller holds it; the next call
    // after that connects anew. While one is alive, the display argument has no effect. A failed
    // connection stores null, so a later call tries again.
    static std::weak_ptr<X11ClipboardBridge> shared;
    if (std::shared_ptr<X11ClipboardBridge> bridge = shared.lock())
        return bridge;
    std::shared_ptr<X11ClipboardBridge> bridge = create(Pasteboard::general(), display);
    shared = bridge;
    return bridge;
}

} // namespace platform
