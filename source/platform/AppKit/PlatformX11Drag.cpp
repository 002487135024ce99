/*
 * Carries drags in both directions between this process and other X11 programs, over the XDND
 * protocol. Incoming: X11Drag reads enter, position, leave and drop messages sent to its proxy
 * window, fetches the source's file list once and drives a DraggingSession from it, answering with
 * status and finished messages. Outgoing: XdndSource looks for the window under the pointer, sends
 * it the same messages and serves the data as owner of the XDND selection. When that window
 * belongs to one of our own bridges, found through localBridges(), the messages are skipped and
 * the session talks to the bridge's destination directly. Each side has its own X connection,
 * drained from the run loop, and must be destroyed before the session or destination it refers to.
 * The free functions at the top and middle translate between pasteboard items and the bytes that
 * travel.
 */
#include "PlatformX11Drag.h"

#include "PlatformHostView.h"
#include "PlatformRunLoop.h"
#include "PlatformX11Clipboard.h"
#include "PlatformX11Support.h"
#include "PlatformX11Transfer.h"
#include "PlatformURL.h"

#include <xcb/xcb.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

namespace platform {

// Turns a text/uri-list into paths, in order and with duplicates kept. Lines that give no usable
// path are dropped, so the result may be shorter than the list or empty.
std::vector<std::string> pathsFromUriList(const std::string& text)
{
    std::vector<std::string> paths;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // A line that starts with # is a comment in this format.
        if (line.empty() || line[0] == '#')
            continue;
        // A path with an escaped NUL names no file anyone can open.
        if (std::optional<std::string> path = URL(line).path();
            path && !path->empty() && path->find('\0') == std::string::npos)
            paths.push_back(*path);
    }
    return paths;
}

std::optional<std::string> directSaveFolder(const std::string& url)
{
    std::string text = url;
    // File managers name this machine as the URL's host.
    char host[256] = {};
    // One byte less than the buffer is offered, so the last zero stays and the name is terminated
    // even if it was cut.
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') {
        const std::string prefix = std::string("file://") + host + "/";
        if (text.compare(0, prefix.size(), prefix) == 0)
            text = "file:///" + text.substr(prefix.size());
    }
    const std::optional<std::string> path = URL(text).path();
    if (!path || path->empty() || (*path)[0] != '/' || path->find('\0') != std::string::npos)
        return std::nullopt;
    const std::filesystem::path folder = std::filesystem::path(*path).parent_path();
    std::error_code error;
    // The error_code overload reports a failed lookup as false instead of throwing, so an
    // unreadable path is refused like a missing one.
    if (folder.empty() || !std::filesystem::is_directory(folder, error))
        return std::nullopt;
    return folder.string();
}

// Builds a single file name from the first item's string: the first line only, with no path
// separators or control characters. "a/b\nc" gives "a_b".
std::string suggestedSaveName(Pasteboard& pasteboard)
{
    std::string name;
    if (!pasteboard.pasteboardItems().empty())
        name = pasteboard.pasteboardItems().front()->stringForType(kPasteboardTypeString).value_or("");
    if (const size_t end = name.find_first_of("\r\n"); end != std::string::npos)
        name.resize(end);
    // The cast matters where char is signed: bytes of 0x80 and up would compare as negative and be
    // replaced, which would ruin UTF-8 names.
    for (char& c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = '_';
    // These names cannot name a new file: the empty one has nothing to create, and the dots mean
    // the folder itself and its parent.
    if (name.empty() || name == "." || name == "..")
        name = "Untitled";
    return name;
}

// Has the promise providers write their files into the folder. The result is true as soon as one
// item delivers its content, so true does not mean that every promised file was written.
bool writePromisedFiles(Pasteboard& pasteboard, const std::string& folder)
{
    // A copy of the list keeps the items alive and the loop valid while providers run.
    const std::vector<std::shared_ptr<PasteboardItem>> items = pasteboard.pasteboardItems();
    if (items.empty())
        return false;
    // Providers find the destination where a file manager's drop puts it: the paste location.
    items.front()->setString(kPasteboardTypePasteLocation, URL::fileURLWithPath(folder, true).absoluteString());
    bool wrote = false;
    for (const std::shared_ptr<PasteboardItem>& item : items) {
        if (!item->hasType(kPasteboardTypePromisedFileURL))
            continue;
        // Asked for its effect on the provider; the value is not used. Success is judged by the
        // content type below.
        item->stringForType(kPasteboardTypePromisedFileURL);
        const std::string contentType
            = item->stringForType(kPasteboardTypePromisedFileContentType).value_or(kPasteboardTypeFileURL);
        // The content type is itself a pasteboard type of the item, file URL when the item names
        // none. A value for it counts as a delivered file.
        if (item->stringForType(contentType))
            wrote = true;
    }
    return wrote;
}

// Makes one item for each path, because a pasteboard item holds a single file URL. An empty or
// unusable list gives no items.
std::vector<std::shared_ptr<PasteboardItem>> fileItemsFromUriList(const std::string& text)
{
    std::vector<std::shared_ptr<PasteboardItem>> items;
    for (const std::string& path : pathsFromUriList(text)) {
        auto item = std::make_shared<PasteboardItem>();
        item->setString(kPasteboardTypeFileURL, URL::fileURLWithPath(path).absoluteString());
        items.push_back(std::move(item));
    }
    return items;
}

// The reverse of pathsFromUriList: each URL is followed by CRLF, also the last. Items without a
// file URL are passed over, and the result is empty if none has one.
std::string uriListOf(Pasteboard& pasteboard)
{
    std::string list;
    for (const std::shared_ptr<PasteboardItem>& item : pasteboard.pasteboardItems())
        if (std::optional<std::string> url = item->stringForType(kPasteboardTypeFileURL))
            list += *url + "\r\n";
    return list;
}

namespace {

// Announced on our windows and in XdndEnter; a target that speaks a newer version is treated as
// this one.
constexpr uint32_t kXdndVersion = 5;

/** The atoms both sides of XDND use. */
struct XdndAtoms {
    explicit XdndAtoms(xcb_connection_t* c)
        : mAware(x11::atom(c, "XdndAware"))
        , mProxyAtom(x11::atom(c, "XdndProxy"))
        , mEnter(x11::atom(c, "XdndEnter"))
        , mPosition(x11::atom(c, "XdndPosition"))
        , mStatus(x11::atom(c, "XdndStatus"))
        , mLeave(x11::atom(c, "XdndLeave"))
        , mDrop(x11::atom(c, "XdndDrop"))
        , mFinished(x11::atom(c, "XdndFinished"))
        , mSelection(x11::atom(c, "XdndSelection"))
        , mCopy(x11::atom(c, "XdndActionCopy"))
        , mMove(x11::atom(c, "XdndActionMove"))
        , mLink(x11::atom(c, "XdndActionLink"))
        , mPrivate(x11::atom(c, "XdndActionPrivate"))
    {
    }
    /** The drag operation of an action; none for an action this side does not know. */
    std::optional<uint32_t> operationOf(xcb_atom_t action) const
    {
        // The callers treat an unknown action differently: maskFor takes it as a copy, while a
        // finished message that names one counts as no operation.
        if (action == mCopy)
            return kDragOperationCopy;
        if (action == mMove)
            return kDragOperationMove;
        if (action == mLink)
            return kDragOperationLink;
        if (action == mPrivate)
            return kDragOperationPrivate;
        return std::nullopt;
    }
    const xcb_atom_t mAware, mProxyAtom, mEnter, mPosition, mStatus, mLeave, mDrop, mFinished, mSelection, mCopy, mMove,
        mLink, mPrivate;
};

class X11Drag;

/** The bridges of this process: a drag of ours over one of their windows stays in process. [main] */
std::vector<X11Drag*>& localBridges()
{
    static std::vector<X11Drag*> bridges;
    return bridges;
}

// Receives drags for one window. It owns the connection it is given and closes it at the end. The
// target window is not its own, so messages are redirected to a small proxy window that this
// connection created.
class X11Drag final : public X11DragBridge, private XdndAtoms {
public:
    X11Drag(xcb_connection_t* c, xcb_window_t target, DraggingDestination& destination)
        : XdndAtoms(c)
        , mConn(c)
        , mTarget(target)
        , mDestination(destination)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        mRoot = screen->root;
        mProxy = xcb_generate_id(c);
        // Property changes: long values arrive in pieces.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        // An input-only window outside the screen that is not mapped here: it exists to receive
        // client messages and the selection's data.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, mProxy, mRoot, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        mUriList = x11::atom(c, "text/uri-list");
        mTransfer = x11::atom(c, "KT_XDND_TRANSFER");
        const uint32_t version = kXdndVersion;
        // Both windows carry both properties. A source follows XdndProxy from the target, and the
        // protocol has it check that the proxy's own XdndProxy names the proxy itself, which shows
        // that the property is not left over from a dead program.
        for (xcb_window_t w : { mTarget, mProxy }) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, mAware, XCB_ATOM_ATOM, 32, 1, &version);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, mProxyAtom, XCB_ATOM_WINDOW, 32, 1, &mProxy);
        }
        xcb_flush(c);
        mSource = std::make_unique<RunLoopSource>(xcb_get_file_descriptor(c), &X11Drag::onReadable, this);
        RunLoop::current().addSource(*mSource, RunLoopMode::Common);
        localBridges().push_back(this);
    }

    ~X11Drag() override
    {
        std::erase(localBridges(), this);
        // The run loop source watches the connection's descriptor, so it has to go before the
        // connection is closed.
        mSource.reset();
        // xcb allocates events with malloc and leaves them to the caller. Those still waiting here
        // were not reached by drain().
        for (xcb_generic_event_t* event : mDeferred)
            std::free(event);
        if (mSession)
            mSession->cancel({});
        mSession.reset();
        xcb_delete_property(mConn, mTarget, mAware);
        xcb_delete_property(mConn, mTarget, mProxyAtom);
        xcb_destroy_window(mConn, mProxy);
        xcb_disconnect(mConn);
    }

    uint64_t proxyWindow() const override { return mProxy; }
    xcb_window_t targetWindow() const { return mTarget; }
    DraggingDestination& destination() const { return mDestination; }

    /** The point in the target window, origin bottom left. */
    cg::Point windowPoint(int16_t rootX, int16_t rootY)
    {
        // The server translates, since the target may be nested in a window manager's frame. The
        // point stays at its default when either reply is missing, for example because the window
        // is gone.
        xcb_translate_coordinates_reply_t* t
            = xcb_translate_coordinates_reply(mConn, xcb_translate_coordinates(mConn, mRoot, mTarget, rootX, rootY), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(mConn, xcb_get_geometry(mConn, mTarget), nullptr);
        cg::Point p;
        // X counts y down from the top: in a window 600 high, a dst_y of 100 becomes 500.
        if (t && g)
            p = { double(t->dst_x), double(g->height) - double(t->dst_y) };
        std::free(t);
        std::free(g);
        return p;
    }

private:
    static void onReadable(RunLoopSource&, int, short, void* context) { static_cast<X11Drag*>(context)->drain(); }

    // Handles deferred messages before new ones, which keeps them in order of arrival: whatever
    // fetchUriList set aside came before what xcb still has queued.
    void drain()
    {
        for (;;) {
            xcb_generic_event_t* event = nullptr;
            if (!mDeferred.empty()) {
                // Taken out of the vector before it is handled, because handling a position may
                // fetch the list and append to mDeferred.
                event = mDeferred.front();
                mDeferred.erase(mDeferred.begin());
            } else if ((event = xcb_poll_for_event(mConn)) == nullptr) {
                break;
            }
            handle(event);
            std::free(event);
        }
        xcb_flush(mConn);
    }

    void handle(xcb_generic_event_t* event)
    {
        // The top bit marks events that came through SendEvent. XDND messages and selection
        // answers from other programs have it set, so it is masked off before comparing.
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (notify->requestor == mProxy) {
                // Only recorded here; the loop in fetchUriList waits for this flag and then looks
                // at the property.
                mNotified = true;
                mNotifiedProperty = notify->property;
            }
            return;
        }
        if (type != XCB_CLIENT_MESSAGE)
            return;
        const auto* msg = reinterpret_cast<xcb_client_message_event_t*>(event);
        const uint32_t* l = msg->data.data32;
        if (msg->type == mEnter)
            enter(l);
        else if (msg->type == mPosition)
            position(l);
        else if (msg->type == mLeave)
            leave(l);
        else if (msg->type == mDrop)
            drop(l);
    }

    // A new enter replaces whatever drag was there, even if its leave never came. No data is
    // fetched yet, since the conversion needs the timestamp that the first position brings.
    void enter(const uint32_t* l)
    {
        if (mSession)
            mSession->cancel({});
        mSession.reset();
        mDragSource = l[0];
        mFetched = false;
    }

    // Translates the source's action into the operations the destination may choose from. Copy and
    // unknown actions give copy and generic; move, link and private allow just themselves.
    uint32_t maskFor(xcb_atom_t action) const
    {
        // A copy, or an action we do not know, allows what a copy allows.
        const uint32_t operation = operationOf(action).value_or(kDragOperationCopy);
        return operation == kDragOperationCopy ? kDragOperationCopy | kDragOperationGeneric : operation;
    }

    // Generic and anything else without an action of its own goes out as a copy, the counterpart
    // of maskFor.
    xcb_atom_t actionFor(uint32_t operation) const
    {
        switch (operation) {
        case kDragOperationMove:
            return mMove;
        case kDragOperationLink:
            return mLink;
        case kDragOperationPrivate:
            return mPrivate;
        default:
            return mCopy;
        }
    }

    // The first position after an enter fetches the files and starts the session; later ones only
    // move it. A status goes back every time, also without a session, because a source may hold
    // its next position until it has one.
    void position(const uint32_t* l)
    {
        if (l[0] != mDragSource)
            return;
        const xcb_timestamp_t time = l[3];
        if (!mFetched) {
            // Set before the fetch, so a source that failed to deliver is not asked again, with
            // another wait, at each movement.
            mFetched = true;
            mSession = DraggingSession::beginForeign(fileItemsFromUriList(fetchUriList(time)), maskFor(l[4]));
        }
        uint32_t operation = kDragOperationNone;
        if (mSession) {
            // The root point is packed as x in the high and y in the low 16 bits: 0x012C00C8 is
            // 300, 200. The int16_t casts bring back the sign of negative coordinates.
            const int16_t rootX = int16_t(l[2] >> 16);
            const int16_t rootY = int16_t(l[2] & 0xFFFF);
            operation = mSession->moveTo(&mDestination, windowPoint(rootX, rootY), DraggingContext::OutsideApplication);
        }
        // The fields are our window, the accept bit, an empty rectangle in two zeros and the
        // action. The empty rectangle asks the source to keep sending positions wherever the
        // pointer goes.
        sendToSource(mStatus, { mTarget, operation != kDragOperationNone ? 1u : 0u, 0, 0,
                                  operation != kDragOperationNone ? actionFor(operation) : 0u });
    }

    void leave(const uint32_t* l)
    {
        if (l[0] != mDragSource)
            return;
        if (mSession)
            mSession->cancel({});
        mSession.reset();
        mDragSource = 0;
    }

    void drop(const uint32_t* l)
    {
        if (l[0] != mDragSource)
            return;
        // Without a session the drop is still answered, as refused, so that the source does not
        // have to wait for its timeout.
        uint32_t performed = kDragOperationNone;
        if (mSession)
            performed = mSession->drop({});
        mSession.reset();
        sendToSource(mFinished, { mTarget, performed != kDragOperationNone ? 1u : 0u,
                                    performed != kDragOperationNone ? actionFor(performed) : 0u, 0, 0 });
        // Cleared last, because sendToSource takes its receiver from it. Later messages of this
        // drag no longer match.
        mDragSource = 0;
    }

    // Asks the source for the list and waits for it, blocking the run loop meanwhile. Returns an
    // empty string on timeout, a broken connection, a refusal or data that is not made of bytes.
    std::string fetchUriList(xcb_timestamp_t time)
    {
        // Cleared before the request, so that an earlier answer is not taken for this one.
        mNotified = false;
        xcb_convert_selection(mConn, mProxy, mSelection, mUriList, mTransfer, time);
        xcb_flush(mConn);
        // The source answers at once; a source that does not gives an empty drag rather than a hang.
        const double deadline = x11::seconds() + 2.0;
        while (!mNotified) {
            const double left = deadline - x11::seconds();
            if (left <= 0 || xcb_connection_has_error(mConn))
                return {};
            pollfd fd { xcb_get_file_descriptor(mConn), POLLIN, 0 };
            // The extra millisecond rounds up: with 0.0004 seconds left the product truncates to
            // 0, and poll would return at once and spin until the deadline.
            poll(&fd, 1, int(left * 1000) + 1);
            while (xcb_generic_event_t* event = xcb_poll_for_event(mConn)) {
                // Only the selection's answer is taken here; drag messages wait for the next pass.
                if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                    handle(event);
                    std::free(event);
                } else
                    mDeferred.push_back(event);
                // Events behind the answer stay in xcb's queue, after the deferred ones.
                if (mNotified)
                    break;
            }
        }
        // A source that cannot convert to the type answers without a property.
        if (mNotifiedProperty == XCB_ATOM_NONE)
            return {};
        // Drag messages that come while a long list arrives in pieces wait for the next pass.
        const std::optional<x11::Transfer> list = x11::readTransfer(
            mConn, mProxy, mTransfer, [this](xcb_generic_event_t* event) { mDeferred.push_back(event); });
        if (!list || list->format != 8)
            return {};
        return std::string(list->bytes.begin(), list->bytes.end());
    }

    // The source is both the receiver and the window named in the message. Nothing is sent once
    // the drag is over and mDragSource is 0.
    void sendToSource(xcb_atom_t type, std::initializer_list<uint32_t> data)
    {
        if (mDragSource != 0)
            x11::sendClientMessage(mConn, mDragSource, mDragSource, type, data);
    }

    xcb_connection_t* mConn;
    xcb_window_t mTarget;
    DraggingDestination& mDestination;
    xcb_window_t mRoot = 0;
    xcb_window_t mProxy = 0;
    xcb_atom_t mUriList = 0, mTransfer = 0;
    std::unique_ptr<RunLoopSource> mSource;
    // Exists from the first position until the leave, the drop or the next enter.
    std::unique_ptr<DraggingSession> mSession;
    // The window that sent the last enter, 0 between drags. Position, leave and drop messages from
    // other windows are ignored.
    xcb_window_t mDragSource = 0;
    bool mFetched = false;
    bool mNotified = false;
    xcb_atom_t mNotifiedProperty = XCB_ATOM_NONE;
    // Events held back during a fetch, oldest first. They are owned here until drain() or the
    // destructor frees them.
    std::vector<xcb_generic_event_t*> mDeferred;
};

} // namespace

// Opens a separate connection for the bridge and hands it over. Null when the display cannot be
// reached.
std::unique_ptr<X11DragBridge> X11DragBridge::create(uint64_t window, DraggingDestination& destination, const char* display)
{
    xcb_connection_t* c = x11::connect(display);
    if (c == nullptr)
        return nullptr;
    return std::make_unique<X11Drag>(c, xcb_window_t(window), destination);
}

// ---- drags of ours to other programs ----

namespace {

// All three get the same bytes from dragTargetValue; they are offered in this order.
const char* const kTextTargets[] = { "UTF8_STRING", "text/plain;charset=utf-8", "text/plain" };

bool isTextTarget(const std::string& target)
{
    return std::find(std::begin(kTextTargets), std::end(kTextTargets), target) != std::end(kTextTargets);
}

/** Types that stay in the process: promises would write files, and where a paste goes means nothing to
    other programs. */
bool isPrivateType(const std::string& type)
{
    return type == kPasteboardTypePromisedFileURL || type == kPasteboardTypePromisedFileContentType
        || type == kPasteboardTypePasteLocation;
}

} // namespace

// Lists what a drag offers, in order: files, the text names, our own format for whole items, then
// other types as first seen and without duplicates. Items with {string, A} and {string, A, B} give
// three text names, our format, A and B. The order matters, as the first three go into XdndEnter
// itself.
std::vector<std::string> offeredDragTargets(Pasteboard& pasteboard)
{
    bool files = false, text = false;
    std::vector<std::string> others;
    for (const std::shared_ptr<PasteboardItem>& item : pasteboard.pasteboardItems())
        for (const std::string& type : item->types()) {
            if (type == kPasteboardTypeFileURL)
                files = true;
            else if (type == kPasteboardTypeString)
                text = true;
            else if (!isPrivateType(type) && std::find(others.begin(), others.end(), type) == others.end())
                others.push_back(type);
        }
    std::vector<std::string> targets;
    if (files)
        targets.emplace_back(kPasteboardTypeFileURL);
    if (text)
        targets.insert(targets.end(), std::begin(kTextTargets), std::end(kTextTargets));
    if (!pasteboard.pasteboardItems().empty())
        targets.emplace_back(kX11PasteboardTarget);
    targets.insert(targets.end(), others.begin(), others.end());
    return targets;
}

std::optional<std::vector<uint8_t>> dragTargetValue(Pasteboard& pasteboard, const std::string& target)
{
    // Checking against the offer first keeps private types in: a request for a promised file URL
    // ends here, before a provider is asked.
    const std::vector<std::string> offered = offeredDragTargets(pasteboard);
    if (std::find(offered.begin(), offered.end(), target) == offered.end())
        return std::nullopt;
    if (target == kX11PasteboardTarget)
        return encodePasteboardItems(pasteboard);
    if (target == kPasteboardTypeFileURL) {
        const std::string list = uriListOf(pasteboard);
        return std::vector<uint8_t>(list.begin(), list.end());
    }
    if (isTextTarget(target)) {
        // Strings of several items are joined by line feeds: "a" and "b" give "a\nb". Nothing is
        // put in front while the text is still empty.
        std::string text;
        for (const std::shared_ptr<PasteboardItem>& item : pasteboard.pasteboardItems())
            if (std::optional<std::string> value = item->stringForType(kPasteboardTypeString))
                text += (text.empty() ? "" : "\n") + *value;
        return std::vector<uint8_t>(text.begin(), text.end());
    }
    // For other types the first item that has the type answers alone, as arbitrary data cannot be
    // joined.
    for (const std::shared_ptr<PasteboardItem>& item : pasteboard.pasteboardItems())
        if (item->hasType(target))
            return item->dataForType(target);
    return std::nullopt;
}

namespace {

// Runs one outgoing drag. Every way out goes through the session's drop or cancel followed by
// end(), so the session hears of the result once. It owns the connection but only refers to the
// session, which has to outlive it because the destructor may still cancel.
class XdndSource final : public X11DragSource, private XdndAtoms {
public:
    XdndSource(xcb_connection_t* c, DraggingSession& session)
        : XdndAtoms(c)
        , mConn(c)
        , mSession(session)
        , mTimeout(RunLoop::now() + 1e9, 1e9, &XdndSource::onTimeout, this)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        mRoot = screen->root;
        mScreenHeight = screen->height_in_pixels;
        mWindow = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, mWindow, mRoot, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        mTypeList = x11::atom(c, "XdndTypeList");
        mTargetsAtom = x11::atom(c, "TARGETS");
        // The atoms and names are filled in step, so an index found in one is valid in the other.
        // answer() relies on this.
        for (const std::string& target : offeredDragTargets(session.draggingPasteboard())) {
            mOffered.push_back(x11::atom(c, target.c_str()));
            mOfferedNames.push_back(target);
        }
        Pasteboard& pasteboard = session.draggingPasteboard();
        if (std::any_of(pasteboard.pasteboardItems().begin(), pasteboard.pasteboardItems().end(),
                [](const std::shared_ptr<PasteboardItem>& item) { return item->hasType(kPasteboardTypePromisedFileURL); })) {
            // Promised files reach a file manager through the direct-save protocol, which starts from a name.
            mDirectSave = x11::atom(c, kXdndDirectSave);
            mOffered.push_back(mDirectSave);
            mOfferedNames.push_back(kXdndDirectSave);
            const std::string name = suggestedSaveName(pasteboard);
            // In the direct-save exchange this property first holds the suggested name. The file
            // manager then overwrites it with the full URL, which saveDirect reads back.
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, mDirectSave, x11::atom(c, "text/plain"), 8,
                uint32_t(name.size()), name.data());
        }
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, mWindow, mTypeList, XCB_ATOM_ATOM, 32, uint32_t(mOffered.size()),
            mOffered.data());
        // Targets fetch the dragged data by converting this selection, so our window has to own it
        // before the first message goes out.
        xcb_set_selection_owner(c, mWindow, mSelection, XCB_CURRENT_TIME);
        mSender = std::make_unique<x11::TransferSender>(c);
        xcb_flush(c);
        mSource = std::make_unique<RunLoopSource>(xcb_get_file_descriptor(c), &XdndSource::onReadable, this);
        RunLoop::current().addSource(*mSource, RunLoopMode::Common);
        RunLoop::current().addTimer(mTimeout, RunLoopMode::Common);
        // Answers xcb read while it waited for a reply wait in its queue, not on the descriptor.
        mQueued = std::make_unique<RunLoopObserver>([this] { drain(); });
        RunLoop::current().addObserver(*mQueued, RunLoopMode::Common);
    }

    ~XdndSource() override
    {
        // An unfinished drag is cancelled while the connection still works, so that the target
        // gets its leave and the session is told.
        if (!mEnded)
            cancel();
        mTimeout.invalidate();
        mQueued.reset();
        mSource.reset();
        mSender.reset();
        xcb_destroy_window(mConn, mWindow);
        xcb_disconnect(mConn);
    }

    // Follows the pointer. Does nothing once the drop is sent, because the target is then fixed
    // and only its answer counts.
    void moveTo(cg::Point screenPoint, uint32_t modifierFlags) override
    {
        if (mEnded || mDropping)
            return;
        mRootX = int16_t(std::lround(screenPoint.x));
        // Screen points count up from the bottom and X counts down from the top: on a screen 1080
        // high, y 80 becomes 1000.
        mRootY = int16_t(std::lround(mScreenHeight - screenPoint.y));
        mScreenPoint = screenPoint;
        mShift = (modifierFlags & kModifierShift) != 0;
        const Target target = targetAt(mRootX, mRootY);
        if (target.window != mTarget.window) {
            // Has to come before the new target is stored, since the leave message goes to
            // whatever mTarget holds.
            leave();
            mTarget = target;
            mAccepted = false;
            mWaitingForStatus = false;
            // The top byte carries the version and bit 0 says that there are more than three
            // types, so the target has to read XdndTypeList. Version 5 with six types gives
            // 0x05000001. Unused type slots are 0.
            if (mTarget.window != 0 && mTarget.local == nullptr)
                send(mEnter, { mWindow, (mTarget.version << 24) | (mOffered.size() > 3 ? 1u : 0u), offered(0), offered(1), offered(2) });
        }
        if (mTarget.local != nullptr) {
            const uint32_t operation = mSession.moveTo(&mTarget.local->destination(),
                mTarget.local->windowPoint(mRootX, mRootY), DraggingContext::WithinApplication);
            mAccepted = operation != kDragOperationNone;
            return;
        }
        mSession.moveTo(nullptr, {}, DraggingContext::OutsideApplication);
        if (mTarget.window == 0)
            return;
        // One position at a time: the next waits for the answer to this one.
        if (mWaitingForStatus)
            mPositionPending = true;
        else
            sendPosition();
    }

    // Over one of our windows, or with no willing target, the drag ends here. Otherwise it stays
    // open until handle() sees XdndFinished or onTimeout gives up.
    void drop() override
    {
        if (mEnded || mDropping)
            return;
        if (mTarget.local != nullptr) {
            mSession.drop(mScreenPoint);
            end();
            return;
        }
        if (mTarget.window == 0 || !mAccepted) {
            leave();
            mSession.drop(mScreenPoint, kDragOperationNone);
            end();
            return;
        }
        mDropping = true;
        send(mDrop, { mWindow, 0, XCB_CURRENT_TIME, 0, 0 });
        mTimeout.setNextFire(RunLoop::now() + kFinishTimeout);
    }

    void cancel() override
    {
        if (mEnded)
            return;
        leave();
        mSession.cancel(mScreenPoint);
        end();
    }

    uint64_t currentTarget() const override { return mTarget.window; }
    bool isAccepted() const override { return mAccepted; }
    uint64_t sourceWindow() const override { return mWindow; }

private:
    // A window of 0 means no target. Messages are sent to the proxy, which equals the window when
    // it has none. A non-null local is the bridge of ours that serves the window; it is not owned.
    struct Target {
        xcb_window_t window = 0;
        xcb_window_t proxy = 0;
        uint32_t version = 0;
        X11Drag* local = nullptr;
    };

    static void onReadable(RunLoopSource&, int, short, void* context) { static_cast<XdndSource*>(context)->drain(); }

    static void onTimeout(RunLoopTimer& timer, void* context)
    {
        // Pushed far into the future again, which is how this timer is kept idle between drops.
        timer.setNextFire(RunLoop::now() + 1e9);
        auto* self = static_cast<XdndSource*>(context);
        // The target never finished: the drop counts as refused.
        if (self->mDropping && !self->mEnded) {
            self->mSession.drop(self->mScreenPoint, kDragOperationNone);
            self->end();
        }
    }

    uint32_t offered(size_t i) const { return i < mOffered.size() ? mOffered[i] : 0u; }

    void drain()
    {
        x11::drainEvents(mConn, [this](xcb_generic_event_t* event) { handle(event); });
    }

    void handle(xcb_generic_event_t* event)
    {
        // The sender goes first, as it takes the events that belong to its own unfinished
        // transfers.
        if (mSender->handle(event))
            return;
        const uint8_t type = event->response_type & 0x7f;
        // Tested before mEnded, so requests still queued when the drag ended get an answer too.
        if (type == XCB_SELECTION_REQUEST) {
            answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
            return;
        }
        if (type != XCB_CLIENT_MESSAGE || mEnded)
            return;
        const auto* msg = reinterpret_cast<xcb_client_message_event_t*>(event);
        const uint32_t* l = msg->data.data32;
        // The first field names the target window. This drops late answers from a window the
        // pointer has already left, which would otherwise change the state of the new target.
        if (l[0] != mTarget.window || mTarget.local != nullptr)
            return;
        if (msg->type == mStatus) {
            mAccepted = (l[1] & 1) != 0;
            mStatusAction = l[4];
            mWaitingForStatus = false;
            if (mPositionPending && !mDropping) {
                mPositionPending = false;
                sendPosition();
            }
        } else if (msg->type == mFinished && mDropping) {
            // Before version 5 the answer carries no result: the accepted action stands.
            const bool success = mTarget.version < 5 || (l[1] & 1) != 0;
            // Version 5 names the performed action in the message. For a version 4 target the
            // action of its last status is used instead.
            const uint32_t action = mTarget.version >= 5 ? l[2] : mStatusAction;
            mSession.drop(mScreenPoint, success ? operationOf(action).value_or(kDragOperationNone) : kDragOperationNone);
            end();
        }
    }

    void sendPosition()
    {
        mWaitingForStatus = true;
        // The point is packed the way position() unpacks it: 300, 200 gives 0x012C00C8. The
        // uint16_t casts keep the sign bits of a negative y out of the x half: -1 becomes 0xFFFF.
        send(mPosition, { mWindow, 0, (uint32_t(uint16_t(mRootX)) << 16) | uint16_t(mRootY), XCB_CURRENT_TIME,
                            suggestedAction() });
    }

    /** What the drag suggests: a move with Shift where the source allows it, else copy, move, link or the
        private action, the first the source allows. */
    xcb_atom_t suggestedAction() const
    {
        const uint32_t mask = mSession.draggingSourceOperationMask();
        if (mShift && (mask & kDragOperationMove))
            return mMove;
        // Generic has no XDND action of its own and is suggested as a copy.
        if (mask & (kDragOperationCopy | kDragOperationGeneric))
            return mCopy;
        if (mask & kDragOperationMove)
            return mMove;
        if (mask & kDragOperationLink)
            return mLink;
        return mPrivate;
    }

    /** The window under the pointer leaves the drag: XdndLeave for another program, draggingExited: for
        ours. */
    void leave()
    {
        if (mTarget.local != nullptr)
            mSession.moveTo(nullptr, {}, DraggingContext::OutsideApplication);
        else if (mTarget.window != 0)
            send(mLeave, { mWindow, 0, 0, 0, 0 });
        // Reset only after the message, because send() takes its addresses from mTarget.
        mTarget = {};
        mAccepted = false;
        mWaitingForStatus = false;
        mPositionPending = false;
    }

    // Closes the drag: the timeout is parked and the selection given up. From here on moveTo, drop
    // and cancel do nothing.
    void end()
    {
        mEnded = true;
        mDropping = false;
        mTimeout.setNextFire(RunLoop::now() + 1e9);
        xcb_set_selection_owner(mConn, XCB_NONE, mSelection, XCB_CURRENT_TIME);
        xcb_flush(mConn);
    }

    /** The XdndAware window under a root point (the first one from the root down) with its version and proxy;
        none when no window there speaks XDND 3 or later. */
    Target targetAt(int16_t x, int16_t y)
    {
        xcb_window_t window = mRoot;
        // Each round asks which child of the current window holds the point and goes one level
        // down. This passes through window manager frames, which do not announce XDND, to the
        // program's window inside. The bound of 32 stops a very deep tree.
        for (int depth = 0; depth < 32; ++depth) {
            xcb_translate_coordinates_reply_t* t
                = xcb_translate_coordinates_reply(mConn, xcb_translate_coordinates(mConn, mRoot, window, x, y), nullptr);
            const xcb_window_t child = t ? t->child : xcb_window_t(XCB_NONE);
            std::free(t);
            // Ends at the innermost window, at our own source window, or when the reply failed
            // because a window vanished on the way.
            if (child == XCB_NONE || child == mWindow)
                return {};
            window = child;
            if (const uint32_t version = awareVersion(window)) {
                Target target { window, proxyOf(window), std::min<uint32_t>(version, kXdndVersion), nullptr };
                // Either match marks the window as ours: the one a bridge was made for, or one
                // whose messages go to a bridge's proxy.
                for (X11Drag* bridge : localBridges())
                    if (bridge->targetWindow() == window || bridge->proxyWindow() == target.proxy)
                        target.local = bridge;
                return target;
            }
        }
        return {};
    }

    // Reads the first 32-bit value of a property. A missing property, another type or format and a
    // vanished window all give 0, so callers cannot tell these from a stored 0.
    uint32_t windowProperty(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        xcb_get_property_reply_t* r
            = xcb_get_property_reply(mConn, xcb_get_property(mConn, 0, window, property, type, 0, 1), nullptr);
        uint32_t value = 0;
        if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
            value = *static_cast<const uint32_t*>(xcb_get_property_value(r));
        std::free(r);
        return value;
    }

    // Returns 0 for windows that are not aware and for versions below 3 alike, so targetAt keeps
    // looking further down.
    uint32_t awareVersion(xcb_window_t window)
    {
        const uint32_t version = windowProperty(window, mAware, XCB_ATOM_ATOM);
        return version >= 3 ? version : 0;
    }

    xcb_window_t proxyOf(xcb_window_t window)
    {
        const xcb_window_t proxy = windowProperty(window, mProxyAtom, XCB_ATOM_WINDOW);
        return proxy != 0 ? proxy : window;
    }

    // Delivered to the proxy, while the message itself names the real target window.
    void send(xcb_atom_t type, std::initializer_list<uint32_t> data)
    {
        x11::sendClientMessage(mConn, mTarget.proxy, mTarget.window, type, data);
    }

    // Serves one request for the selection: the list of targets, a direct save, or the data of an
    // offered type. The data is written to the requestor's window first and the notification
    // follows, since the requestor reads the property when it is notified.
    void answer(const xcb_selection_request_event_t& request)
    {
        // Old clients may leave the property out; the selection conventions then use the target
        // atom as the property's name.
        const xcb_atom_t property = request.property != xcb_atom_t(XCB_ATOM_NONE) ? request.property : request.target;
        bool ok = false;
        if (request.selection == mSelection && request.owner == mWindow) {
            if (request.target == mTargetsAtom) {
                std::vector<xcb_atom_t> targets { mTargetsAtom };
                targets.insert(targets.end(), mOffered.begin(), mOffered.end());
                xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_ATOM, 32,
                    uint32_t(targets.size()), targets.data());
                ok = true;
            } else if (mDirectSave != XCB_ATOM_NONE && request.target == mDirectSave) {
                // The direct-save protocol answers with one letter, S for success and E for an
                // error. Either is a valid answer, so the request itself succeeds in both cases.
                const char result = saveDirect() ? 'S' : 'E';
                xcb_change_property(mConn, XCB_PROP_MODE_REPLACE, request.requestor, property, XCB_ATOM_STRING, 8, 1, &result);
                ok = true;
            } else {
                for (size_t i = 0; i < mOffered.size() && !ok; ++i) {
                    if (mOffered[i] != request.target)
                        continue;
                    const std::optional<std::vector<uint8_t>> value
                        = dragTargetValue(mSession.draggingPasteboard(), mOfferedNames[i]);
                    ok = value.has_value();
                    if (ok)
                        mSender->put(request.requestor, property, request.target, 8, value->data(), value->size());
                }
            }
        }
        // A refusal is sent as well, with no property, so the requestor does not wait for data
        // that will not come.
        x11::notifySelection(mConn, request, ok ? property : xcb_atom_t(XCB_ATOM_NONE));
        xcb_flush(mConn);
    }

    /** Writes the promised files where the file manager's URL on our window points. */
    bool saveDirect()
    {
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            mConn, xcb_get_property(mConn, 0, mWindow, mDirectSave, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        std::string url;
        if (r && r->format == 8)
            url.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
        std::free(r);
        const std::optional<std::string> folder = directSaveFolder(url);
        return folder && writePromisedFiles(mSession.draggingPasteboard(), *folder);
    }

    xcb_connection_t* mConn;
    DraggingSession& mSession;
    // Limits the wait for XdndFinished. It is armed in drop() and otherwise set 1e9 seconds ahead.
    RunLoopTimer mTimeout;
    std::unique_ptr<RunLoopSource> mSource;
    std::unique_ptr<RunLoopObserver> mQueued;
    xcb_window_t mRoot = 0;
    xcb_window_t mWindow = 0;
    double mScreenHeight = 0;
    xcb_atom_t mTypeList = 0, mTargetsAtom = 0;
    std::vector<xcb_atom_t> mOffered;
    std::vector<std::string> mOfferedNames;
    // Stays none when no item promises a file; answer() then does not take the direct-save path.
    xcb_atom_t mDirectSave = XCB_ATOM_NONE;
    std::unique_ptr<x11::TransferSender> mSender;
    Target mTarget;
    int16_t mRootX = 0;
    int16_t mRootY = 0;
    cg::Point mScreenPoint;
    bool mShift = false;
    bool mAccepted = false;
    // True between a position and its status. At most one position is unanswered at a time, and
    // mPositionPending remembers that the pointer has moved since.
    bool mWaitingForStatus = false;
    bool mPositionPending = false;
    bool mDropping = false;
    bool mEnded = false;
    // The action of the last status, needed for targets whose finished message does not name one.
    xcb_atom_t mStatusAction = 0;
};

} // namespace

// Null when the display cannot be reached. Otherwise the new source owns the connection and the
// drag's data is on offer at once.
std::unique_ptr<X11DragSource> X11DragSource::create(DraggingSession& session, const char* display)
{
    xcb_connection_t* c = x11::connect(display);
    if (c == nullptr)
        return nullptr;
    return std::make_unique<XdndSource>(c, session);
}

} // namespace platform
