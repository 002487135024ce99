#include "PlatformX11Drag.h"

#include "PlatformRunLoop.h"
#include "PlatformX11Support.h"
#include "PlatformURL.h"

#include <xcb/xcb.h>

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace platform {

std::vector<std::string> pathsFromUriList(const std::string& text)
{
    std::vector<std::string> paths;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        // A path with an escaped NUL names no file anyone can open.
        if (std::optional<std::string> path = URL(line).path();
            path && !path->empty() && path->find('\0') == std::string::npos)
            paths.push_back(*path);
    }
    return paths;
}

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

namespace {

constexpr uint32_t kXdndVersion = 5;

class X11Drag final : public X11DragBridge {
public:
    X11Drag(xcb_connection_t* c, xcb_window_t target, DraggingDestination& destination)
        : mConn(c)
        , mTarget(target)
        , mDestination(destination)
    {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        mRoot = screen->root;
        mProxy = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, mProxy, mRoot, -10, -10, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        mAware = x11::atom(c, "XdndAware");
        mProxyAtom = x11::atom(c, "XdndProxy");
        mEnter = x11::atom(c, "XdndEnter");
        mPosition = x11::atom(c, "XdndPosition");
        mStatus = x11::atom(c, "XdndStatus");
        mLeave = x11::atom(c, "XdndLeave");
        mDrop = x11::atom(c, "XdndDrop");
        mFinished = x11::atom(c, "XdndFinished");
        mSelection = x11::atom(c, "XdndSelection");
        mUriList = x11::atom(c, "text/uri-list");
        mCopy = x11::atom(c, "XdndActionCopy");
        mMove = x11::atom(c, "XdndActionMove");
        mLink = x11::atom(c, "XdndActionLink");
        mPrivate = x11::atom(c, "XdndActionPrivate");
        mTransfer = x11::atom(c, "KT_XDND_TRANSFER");
        const uint32_t version = kXdndVersion;
        for (xcb_window_t w : { mTarget, mProxy }) {
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, mAware, XCB_ATOM_ATOM, 32, 1, &version);
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, mProxyAtom, XCB_ATOM_WINDOW, 32, 1, &mProxy);
        }
        xcb_flush(c);
        mSource = std::make_unique<RunLoopSource>(xcb_get_file_descriptor(c), &X11Drag::onReadable, this);
        RunLoop::current().addSource(*mSource, RunLoopMode::Common);
    }

    ~X11Drag() override
    {
        mSource.reset();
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

private:
    static void onReadable(RunLoopSource&, int, short, void* context) { static_cast<X11Drag*>(context)->drain(); }

    void drain()
    {
        for (;;) {
            xcb_generic_event_t* event = nullptr;
            if (!mDeferred.empty()) {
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
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_SELECTION_NOTIFY) {
            const auto* notify = reinterpret_cast<xcb_selection_notify_event_t*>(event);
            if (notify->requestor == mProxy) {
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

    void enter(const uint32_t* l)
    {
        if (mSession)
            mSession->cancel({});
        mSession.reset();
        mDragSource = l[0];
        mFetched = false;
    }

    uint32_t maskFor(xcb_atom_t action) const
    {
        if (action == mMove)
            return kDragOperationMove;
        if (action == mLink)
            return kDragOperationLink;
        if (action == mPrivate)
            return kDragOperationPrivate;
        return kDragOperationCopy | kDragOperationGeneric;
    }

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

    void position(const uint32_t* l)
    {
        if (l[0] != mDragSource)
            return;
        const xcb_timestamp_t time = l[3];
        if (!mFetched) {
            mFetched = true;
            mSession = DraggingSession::beginForeign(fileItemsFromUriList(fetchUriList(time)), maskFor(l[4]));
        }
        uint32_t operation = kDragOperationNone;
        if (mSession) {
            const int16_t rootX = int16_t(l[2] >> 16);
            const int16_t rootY = int16_t(l[2] & 0xFFFF);
            operation = mSession->moveTo(&mDestination, windowPoint(rootX, rootY), DraggingContext::OutsideApplication);
        }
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
        uint32_t performed = kDragOperationNone;
        if (mSession)
            performed = mSession->drop({});
        mSession.reset();
        sendToSource(mFinished, { mTarget, performed != kDragOperationNone ? 1u : 0u,
                                    performed != kDragOperationNone ? actionFor(performed) : 0u, 0, 0 });
        mDragSource = 0;
    }

    /** The point in the target window, origin bottom left. */
    cg::Point windowPoint(int16_t rootX, int16_t rootY)
    {
        xcb_translate_coordinates_reply_t* t
            = xcb_translate_coordinates_reply(mConn, xcb_translate_coordinates(mConn, mRoot, mTarget, rootX, rootY), nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(mConn, xcb_get_geometry(mConn, mTarget), nullptr);
        cg::Point p;
        if (t && g)
            p = { double(t->dst_x), double(g->height) - double(t->dst_y) };
        std::free(t);
        std::free(g);
        return p;
    }

    std::string fetchUriList(xcb_timestamp_t time)
    {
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
            poll(&fd, 1, int(left * 1000) + 1);
            while (xcb_generic_event_t* event = xcb_poll_for_event(mConn)) {
                // Only the selection's answer is taken here; drag messages wait for the next pass.
                if ((event->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                    handle(event);
                    std::free(event);
                } else
                    mDeferred.push_back(event);
                if (mNotified)
                    break;
            }
        }
        std::string text;
        if (mNotifiedProperty != XCB_ATOM_NONE) {
            xcb_get_property_reply_t* r = xcb_get_property_reply(
                mConn, xcb_get_property(mConn, 1, mProxy, mTransfer, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20), nullptr);
            if (r && r->format == 8)
                text.assign(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
            std::free(r);
        }
        return text;
    }

    void sendToSource(xcb_atom_t type, std::initializer_list<uint32_t> data)
    {
        if (mDragSource == 0)
            return;
        xcb_client_message_event_t msg {};
        msg.response_type = XCB_CLIENT_MESSAGE;
        msg.format = 32;
        msg.window = mDragSource;
        msg.type = type;
        size_t i = 0;
        for (uint32_t v : data)
            msg.data.data32[i++] = v;
        xcb_send_event(mConn, 0, mDragSource, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&msg));
        xcb_flush(mConn);
    }

    xcb_connection_t* mConn;
    xcb_window_t mTarget;
    DraggingDestination& mDestination;
    xcb_window_t mRoot = 0;
    xcb_window_t mProxy = 0;
    xcb_atom_t mAware = 0, mProxyAtom = 0, mEnter = 0, mPosition = 0, mStatus = 0, mLeave = 0, mDrop = 0,
               mFinished = 0, mSelection = 0, mUriList = 0, mCopy = 0, mMove = 0, mLink = 0, mPrivate = 0,
               mTransfer = 0;
    std::unique_ptr<RunLoopSource> mSource;
    std::unique_ptr<DraggingSession> mSession;
    xcb_window_t mDragSource = 0;
    bool mFetched = false;
    bool mNotified = false;
    xcb_atom_t mNotifiedProperty = XCB_ATOM_NONE;
    std::vector<xcb_generic_event_t*> mDeferred;
};

} // namespace

std::unique_ptr<X11DragBridge> X11DragBridge::create(uint64_t window, DraggingDestination& destination, const char* display)
{
    xcb_connection_t* c = x11::connect(display);
    if (c == nullptr)
        return nullptr;
    return std::make_unique<X11Drag>(c, xcb_window_t(window), destination);
}

} // namespace platform
