// The CLIPBOARD bridge against a real X server (Xvfb in the test run): another
// X client of the same process pastes what the editor copied, offers a text
// the editor reads, and a second editor reads the private type whole.
#include "PlatformPasteboard.h"
#include "PlatformRunLoop.h"
#include "PlatformX11Support.h"
#include "PlatformX11Clipboard.h"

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

/** Another program's connection with a window of its own. */
struct OtherClient {
    xcb_connection_t* c = nullptr;
    xcb_window_t window = 0;
    xcb_atom_t clipboard = 0, utf8 = 0, property = 0;

    bool open()
    {
        c = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(c))
            return false;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
        window = xcb_generate_id(c);
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard = atom(c, "CLIPBOARD");
        utf8 = atom(c, "UTF8_STRING");
        property = atom(c, "OTHER_PASTE");
        xcb_flush(c);
        return true;
    }
    ~OtherClient()
    {
        if (c)
            xcb_disconnect(c);
    }
};

class X11Clipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
        if (!other.open())
            GTEST_SKIP() << "no X server reachable";
        bridge = X11ClipboardBridge::create(board);
        ASSERT_TRUE(bridge);
    }
    Pasteboard board { "editor" };
    std::unique_ptr<X11ClipboardBridge> bridge;
    OtherClient other;
};

} // namespace

TEST_F(X11Clipboard, ATextCopiedInTheEditorIsPastedByAnotherClient)
{
    board.clearContents();
    board.setString("copied h\xC3\xA9re", kPasteboardTypeString);
    ASSERT_TRUE(bridge->ownsSelection());

    xcb_convert_selection(other.c, other.window, other.clipboard, other.utf8, other.property, XCB_CURRENT_TIME);
    xcb_flush(other.c);
    xcb_selection_notify_event_t notify {};
    bool got = false;
    const double deadline = RunLoop::now() + 10;
    while (!got && RunLoop::now() < deadline) {
        RunLoop::current().runFor(0.01, RunLoopMode::Default); // the editor answers
        while (xcb_generic_event_t* e = xcb_poll_for_event(other.c)) {
            if ((e->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                notify = *reinterpret_cast<xcb_selection_notify_event_t*>(e);
                got = true;
            }
            std::free(e);
        }
    }
    ASSERT_TRUE(got);
    ASSERT_EQ(notify.property, other.property);
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        other.c, xcb_get_property(other.c, 1, other.window, other.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024), nullptr);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, other.utf8);
    EXPECT_EQ(std::string(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r))),
        "copied h\xC3\xA9re");
    std::free(r);
}

TEST_F(X11Clipboard, TheEditorReadsAnotherOwnersTextAndLosesOwnership)
{
    board.setString("ours", kPasteboardTypeString);
    ASSERT_TRUE(bridge->ownsSelection());
    xcb_set_selection_owner(other.c, other.window, other.clipboard, XCB_CURRENT_TIME);
    xcb_flush(other.c);

    // The other program answers on its own thread while the editor waits.
    std::atomic<bool> done { false };
    std::thread owner([&] {
        while (!done) {
            xcb_generic_event_t* e = xcb_poll_for_event(other.c);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            if ((e->response_type & 0x7f) == XCB_SELECTION_REQUEST) {
                const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
                xcb_selection_notify_event_t n {};
                n.response_type = XCB_SELECTION_NOTIFY;
                n.requestor = req->requestor;
                n.selection = req->selection;
                n.target = req->target;
                n.time = req->time;
                n.property = XCB_ATOM_NONE;
                if (req->target == other.utf8) {
                    const char text[] = "from elsewhere";
                    xcb_change_property(other.c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, other.utf8, 8,
                        sizeof text - 1, text);
                    n.property = req->property;
                }
                xcb_send_event(other.c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
                xcb_flush(other.c);
            }
            std::free(e);
        }
    });
    const double deadline = RunLoop::now() + 10;
    while (bridge->ownsSelection() && RunLoop::now() < deadline)
        RunLoop::current().runFor(0.01, RunLoopMode::Default);
    EXPECT_FALSE(bridge->ownsSelection()) << "the selection clear reached the editor";
    const long before = board.changeCount();
    EXPECT_TRUE(bridge->importSelection(10));
    done = true;
    owner.join();
    EXPECT_EQ(board.stringForType(kPasteboardTypeString), "from elsewhere");
    EXPECT_EQ(board.changeCount(), before + 1);
    EXPECT_FALSE(bridge->ownsSelection()) << "an import does not take the selection back";
}

TEST_F(X11Clipboard, ASecondEditorReadsThePrivateTypeWhole)
{
    Pasteboard second("second editor");
    std::unique_ptr<X11ClipboardBridge> secondBridge;
    // The first editor's loop runs on its own thread, so it can answer while the second one waits.
    std::atomic<bool> ready { false };
    std::atomic<bool> done { false };
    std::thread first([&] {
        Pasteboard firstBoard("first editor");
        auto firstBridge = X11ClipboardBridge::create(firstBoard);
        auto item = std::make_shared<PasteboardItem>();
        item->setString(kPasteboardTypeString, "text");
        item->setString("com.y-zo.preset", "/presets/a.preset");
        firstBoard.clearContents();
        firstBoard.writeObjects({ item });
        ready = true;
        while (!done)
            RunLoop::current().runFor(0.01, RunLoopMode::Default);
    });
    const double deadline = RunLoop::now() + 10;
    while (!ready && RunLoop::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    secondBridge = X11ClipboardBridge::create(second);
    ASSERT_TRUE(secondBridge);
    const bool imported = secondBridge->importSelection(10);
    done = true;
    first.join();
    ASSERT_TRUE(imported);
    ASSERT_EQ(second.pasteboardItems().size(), 1u);
    EXPECT_EQ(second.pasteboardItems()[0]->stringForType("com.y-zo.preset"), "/presets/a.preset");
    EXPECT_EQ(second.stringForType(kPasteboardTypeString), "text");
}
