// Drops from another X client through XDND: a test window of the same process
// plays a file manager dragging a file onto a window with a drag bridge.
#include "PlatformPasteboard.h"
#include "PlatformRunLoop.h"
#include "PlatformX11Support.h"
#include "PlatformURL.h"
#include "PlatformX11Drag.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

using namespace platform;
using platform::x11::atom;

namespace {

struct Receiver : DraggingDestination {
    std::vector<std::string> calls;
    std::vector<std::string> dropped;
    cg::Point lastPoint;
    uint32_t draggingEntered(DraggingInfo& info) override
    {
        calls.push_back("entered");
        lastPoint = info.draggingLocation();
        return kDragOperationCopy;
    }
    uint32_t draggingUpdated(DraggingInfo& info) override
    {
        calls.push_back("updated");
        lastPoint = info.draggingLocation();
        return kDragOperationCopy;
    }
    void draggingExited(DraggingInfo&) override { calls.push_back("exited"); }
    bool prepareForDragOperation(DraggingInfo&) override { return true; }
    bool performDragOperation(DraggingInfo& info) override
    {
        for (const auto& item : info.draggingPasteboard().pasteboardItems())
            if (auto url = item->stringForType(kPasteboardTypeFileURL))
                dropped.push_back(URL(*url).path().value_or(""));
        calls.push_back("perform");
        return true;
    }
    void draggingEnded(DraggingInfo&) override { calls.push_back("ended"); }
};

void sendMessage(xcb_connection_t* c, xcb_window_t to, xcb_window_t window, xcb_atom_t type, std::initializer_list<uint32_t> data)
{
    xcb_client_message_event_t msg {};
    msg.response_type = XCB_CLIENT_MESSAGE;
    msg.format = 32;
    msg.window = window;
    msg.type = type;
    size_t i = 0;
    for (uint32_t v : data)
        msg.data.data32[i++] = v;
    xcb_send_event(c, 0, to, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&msg));
    xcb_flush(c);
}

} // namespace

TEST(X11Drag, AFileUrlDroppedFromAnotherClientReachesTheReceiver)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
    xcb_connection_t* host = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(host)) {
        xcb_disconnect(host);
        GTEST_SKIP() << "no X server reachable";
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    const xcb_window_t target = xcb_generate_id(host);
    xcb_create_window(host, XCB_COPY_FROM_PARENT, target, screen->root, 50, 60, 200, 100, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(host, target);
    xcb_flush(host);

    Receiver receiver;
    auto bridge = X11DragBridge::create(target, receiver);
    ASSERT_TRUE(bridge);

    std::atomic<bool> finished { false };
    std::atomic<bool> accepted { false };
    std::atomic<bool> dropAccepted { false };
    std::thread fileManager([&] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_window_t source = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t proxyAtom = atom(c, "XdndProxy"), selection = atom(c, "XdndSelection"),
                         uriList = atom(c, "text/uri-list"), copy = atom(c, "XdndActionCopy");
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, target, proxyAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const xcb_window_t proxy = p && xcb_get_property_value_length(p) == 4
            ? *static_cast<xcb_window_t*>(xcb_get_property_value(p))
            : target;
        std::free(p);
        xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
        sendMessage(c, proxy, target, atom(c, "XdndEnter"), { source, 5u << 24, uriList, 0, 0 });
        sendMessage(c, proxy, target, atom(c, "XdndPosition"), { source, 0, uint32_t((60 << 16) | 80), 0, copy });
        const xcb_atom_t status = atom(c, "XdndStatus"), finishedAtom = atom(c, "XdndFinished");
        bool dropped = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
                const char list[] = "# dragged\r\nfile:///tmp/kt%20drop/a.wav\r\nhttp://example.org/x\r\n";
                xcb_change_property(c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, uriList, 8, sizeof list - 1, list);
                xcb_selection_notify_event_t n {};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.requestor = req->requestor;
                n.selection = req->selection;
                n.target = req->target;
                n.property = req->property;
                n.time = req->time;
                xcb_send_event(c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
                xcb_flush(c);
            } else if (type == XCB_CLIENT_MESSAGE) {
                const auto* msg = reinterpret_cast<xcb_client_message_event_t*>(e);
                if (msg->type == status && !dropped) {
                    accepted = (msg->data.data32[1] & 1) != 0;
                    dropped = true;
                    sendMessage(c, proxy, target, atom(c, "XdndDrop"), { source, 0, 0, 0, 0 });
                } else if (msg->type == finishedAtom) {
                    dropAccepted = (msg->data.data32[1] & 1) != 0;
                    finished = true;
                }
            }
            std::free(e);
        }
        xcb_disconnect(c);
    });
    const double deadline = RunLoop::now() + 15;
    while (!finished && RunLoop::now() < deadline)
        RunLoop::current().runFor(0.01, RunLoopMode::Default);
    fileManager.join();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(receiver.dropped, (std::vector<std::string> { "/tmp/kt drop/a.wav" }));
    EXPECT_EQ(receiver.calls.front(), "entered");
    EXPECT_EQ(receiver.calls.back(), "ended");
    EXPECT_DOUBLE_EQ(receiver.lastPoint.x, 10) << "root (60, 80) in the window at (50, 60)";
    EXPECT_DOUBLE_EQ(receiver.lastPoint.y, 100 - 20) << "from the bottom";
    bridge.reset();
    xcb_destroy_window(host, target);
    xcb_disconnect(host);
}
