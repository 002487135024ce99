// Drops from another X client through XDND: a test window of the same process
// plays a file manager dragging a file onto a window with a drag bridge.
#include "PlatformHostView.h"
#include "PlatformPasteboard.h"
#include "PlatformRunLoop.h"
#include "PlatformX11Support.h"
#include "PlatformURL.h"
#include "PlatformX11Drag.h"

#include "TempFolder.h"
#include "X11DropTarget.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

using namespace platform;
using platform::x11::atom;
using x11test::ForeignTarget;
using x11test::sendMessage;

namespace {

// Logs the callbacks in the order they come and agrees to a copy each time. The point is stored on
// entering and updating, not on the drop, so after a drop it still holds the last hover position.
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
    // Agrees without logging, so the call lists the tests expect have no entry between the hover
    // and "perform".
    bool prepareForDragOperation(DraggingInfo&) override { return true; }
    bool performDragOperation(DraggingInfo& info) override
    {
        // Items without a file URL are skipped. A URL that yields no path still adds an empty
        // entry, so it would show up in the comparison instead of vanishing.
        for (const auto& item : info.draggingPasteboard().pasteboardItems())
            if (auto url = item->stringForType(kPasteboardTypeFileURL))
                dropped.push_back(URL(*url).path().value_or(""));
        calls.push_back("perform");
        return true;
    }
    void draggingEnded(DraggingInfo&) override { calls.push_back("ended"); }
};


} // namespace

// Two threads play the two programs. The main thread owns the window and runs the loop that lets
// the bridge answer, while the other thread speaks XDND by hand on its own connection: enter,
// position, drop after the first status, then wait for the finished message.
TEST(X11Drag, AFileUrlDroppedFromAnotherClientReachesTheReceiver)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
    xcb_connection_t* host = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(host)) {
        // xcb_connect hands back an object even when it fails, and that object still has to be
        // released.
        xcb_disconnect(host);
        GTEST_SKIP() << "no X server reachable";
    }
    // This points into the setup data of the host connection, and the file manager thread reads it
    // too, so host must stay open until that thread has been joined.
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(host)).data;
    const xcb_window_t target = xcb_generate_id(host);
    xcb_create_window(host, XCB_COPY_FROM_PARENT, target, screen->root, 50, 60, 200, 100, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(host, target);
    // Requests wait in this connection's buffer until flushed. The other connection is about to
    // name this window, so the server has to be told of it first.
    xcb_flush(host);

    Receiver receiver;
    auto bridge = X11DragBridge::create(target, receiver);
    ASSERT_TRUE(bridge);

    // Written by the file manager thread and read here. Finished is set last, after the drop's
    // answer is stored, and it ends the loops on both sides.
    std::atomic<bool> finished { false };
    std::atomic<bool> accepted { false };
    std::atomic<bool> dropAccepted { false };
    std::thread fileManager([&] {
        xcb_connection_t* c = xcb_connect(nullptr, nullptr);
        const xcb_window_t source = xcb_generate_id(c);
        // An unmapped window is enough here: it owns the selection and is the address that
        // requests and answers come back to.
        xcb_create_window(c, XCB_COPY_FROM_PARENT, source, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, 0, nullptr);
        const xcb_atom_t proxyAtom = atom(c, "XdndProxy"), selection = atom(c, "XdndSelection"),
                         uriList = atom(c, "text/uri-list"), copy = atom(c, "XdndActionCopy");
        // A window may name another one to receive its XDND messages. Without the property the
        // value length is 0 and the target itself is used. The messages below still name the real
        // target, so both ids are passed along.
        xcb_get_property_reply_t* p = xcb_get_property_reply(
            c, xcb_get_property(c, 0, target, proxyAtom, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const xcb_window_t proxy = p && xcb_get_property_value_length(p) == 4
            ? *static_cast<xcb_window_t*>(xcb_get_property_value(p))
            : target;
        std::free(p);
        // Ownership comes before the enter message, so a receiver that asks for the data as soon
        // as it hears of the drag finds an owner to answer.
        xcb_set_selection_owner(c, source, selection, XCB_CURRENT_TIME);
        // The top byte of the second value is the protocol version, 5. Its lowest bit stays clear,
        // which says there are at most three types and that they stand in the last three slots,
        // here just the uri-list.
        sendMessage(c, proxy, target, atom(c, "XdndEnter"), { source, 5u << 24, uriList, 0, 0 });
        // The third value packs the root position, x in the upper 16 bits and y in the lower: (60,
        // 80).
        sendMessage(c, proxy, target, atom(c, "XdndPosition"), { source, 0, uint32_t((60 << 16) | 80), 0, copy });
        const xcb_atom_t status = atom(c, "XdndStatus"), finishedAtom = atom(c, "XdndFinished");
        // Several status messages may arrive, but the drop must be sent once.
        bool dropped = false;
        // The limit lets the thread end when no answer comes; otherwise the join below would hang.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!finished && std::chrono::steady_clock::now() < deadline) {
            xcb_generic_event_t* e = xcb_poll_for_event(c);
            if (!e) {
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
                continue;
            }
            // Events sent by another client carry the top bit of the type, as XDND messages do.
            // Without the mask they would match none of the types below.
            const uint8_t type = e->response_type & 0x7f;
            if (type == XCB_SELECTION_REQUEST) {
                const auto* req = reinterpret_cast<xcb_selection_request_event_t*>(e);
                // Three lines of which one should arrive: the comment and the http address are to
                // be left out, and %20 is to come out as a space in the path.
                const char list[] = "# dragged\r\nfile:///tmp/kt%20drop/a.wav\r\nhttp://example.org/x\r\n";
                // The data is written before the notify goes out, since the requestor reads the
                // property as soon as it is told. The length leaves out the terminating zero of
                // the literal.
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
                    // Bit 0 of a status message says whether the target would take a drop here. It
                    // is kept for the check at the end.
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
    // The bridge is served by this thread's loop, so the loop has to turn until the exchange is
    // over. Joining first would block the very answers the other thread waits for.
    const double deadline = RunLoop::now() + 60;
    while (!finished && RunLoop::now() < deadline)
        RunLoop::current().runFor(0.01, RunLoopMode::Default);
    fileManager.join();
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(dropAccepted);
    EXPECT_EQ(receiver.dropped, (std::vector<std::string> { "/tmp/kt drop/a.wav" }));
    EXPECT_EQ(receiver.calls.front(), "entered");
    EXPECT_EQ(receiver.calls.back(), "ended");
    EXPECT_DOUBLE_EQ(receiver.lastPoint.x, 10) << "root (60, 80) in the window at (50, 60)";
    // Root y 80 is 20 below the window's top edge at 60. Counted upwards in a window 100 high,
    // that makes 80.
    EXPECT_DOUBLE_EQ(receiver.lastPoint.y, 100 - 20) << "from the bottom";
    bridge.reset();
    xcb_destroy_window(host, target);
    xcb_disconnect(host);
}

// ---- drags of ours to other programs ----

namespace {

// Keeps each ending in a list instead of the last one alone, so a session that ended twice would
// fail the comparison with a single entry.
struct EndingSource : DraggingSource {
    uint32_t mask = kDragOperationCopy | kDragOperationMove | kDragOperationPrivate;
    std::vector<uint32_t> endings;
    uint32_t sourceOperationMask(DraggingSession&, DraggingContext) override { return mask; }
    void draggingSessionEnded(DraggingSession&, cg::Point, uint32_t operation) override { endings.push_back(operation); }
};

/** A file and a text item, and one with an own type of the editor. */
std::vector<DraggingItem> draggedItems()
{
    // Both items carry a string, which lets the test see how the texts are joined and that the
    // text types are listed once. The promised type is expected to appear as XdndDirectSave0, not
    // under its own name.
    auto file = std::make_shared<PasteboardItem>();
    file->setString(kPasteboardTypeFileURL, "file:///tmp/kt%20drag/a.wav");
    file->setString(kPasteboardTypeString, "a.wav");
    auto preset = std::make_shared<PasteboardItem>();
    preset->setString(kPasteboardTypeString, "Warm Tape");
    preset->setString("com.y-zo.preset", "P");
    preset->setString(kPasteboardTypePromisedFileURL, "never offered");
    return { { file, {} }, { preset, {} } };
}

// Drag points count y from the bottom of the screen and X counts it from the top, so the tests
// pass h minus the root y. The height is read before disconnecting because the setup data goes
// with the connection.
double screenHeight()
{
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const double h = xcb_setup_roots_iterator(xcb_get_setup(c)).data->height_in_pixels;
    xcb_disconnect(c);
    return h;
}

} // namespace

// Each case runs a whole drag with a fresh target and session: two positions, then the drop. The
// modifier flags decide the action suggested to the target, and its answer decides how the session
// ends.
TEST(X11DragOut, AnotherProgramsTargetHearsTheDragReadsTheItemsAndItsAnswerEndsTheSession)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
    const double h = screenHeight();
    struct Case {
        const char* what;
        bool accept;
        uint32_t flags;
        const char* suggested;
        uint32_t ending;
    } cases[] = {
        { "a copy", true, 0, "XdndActionCopy", kDragOperationCopy },
        { "Shift asks for a move", true, kModifierShift, "XdndActionMove", kDragOperationMove },
        { "a refusing target gets no drop", false, 0, "XdndActionCopy", kDragOperationNone },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ForeignTarget target(c.accept);
        EndingSource source;
        std::unique_ptr<DraggingSession> session = DraggingSession::begin(draggedItems(), &source);
        ASSERT_TRUE(session);
        std::unique_ptr<X11DragSource> drag = X11DragSource::create(*session);
        ASSERT_TRUE(drag);
        drag->moveTo({ 650, h - 520 }, c.flags); // root (650, 520): inside the target
        EXPECT_EQ(drag->currentTarget(), target.window);
        const double deadline = RunLoop::now() + 60;
        // Returns once at least n messages were heard or the time is up; the checks afterwards
        // show what is missing. The deadline is shared by all waits of one case.
        auto pumpUntilMessages = [&](size_t n) {
            while (RunLoop::now() < deadline && target.messagesNow().size() < n)
                RunLoop::current().runFor(0.01);
        };
        // The enter message and the first position.
        pumpUntilMessages(2);
        // The second position waits for the answer to the first; once it is through, so is that answer.
        drag->moveTo({ 660, h - 530 }, c.flags);
        pumpUntilMessages(3);
        EXPECT_EQ(drag->isAccepted(), c.accept);
        drag->drop();
        while (RunLoop::now() < deadline && source.endings.empty())
            RunLoop::current().runFor(0.01);
        EXPECT_EQ(source.endings, std::vector<uint32_t> { c.ending });
        EXPECT_TRUE(session->isEnded());
        // The session's ending does not prove that the target has already recorded the fourth
        // message, the drop or the leave, so that is waited for separately.
        pumpUntilMessages(4);
        // The drag source was created from the session and goes before it. The target stops last,
        // and its records are read directly only after that.
        drag.reset();
        session.reset();
        target.stop();
        const std::vector<std::string> expected = c.accept
            ? std::vector<std::string> { "enter", "position 650,520", "position 660,530", "drop" }
            : std::vector<std::string> { "enter", "position 650,520", "position 660,530", "leave" };
        EXPECT_EQ(target.messages, expected);
        EXPECT_EQ(target.suggested, c.suggested);
        const std::vector<std::string> offered { "text/uri-list", "UTF8_STRING", "text/plain;charset=utf-8", "text/plain",
            "application/x-y-zo-pasteboard", "com.y-zo.preset", "XdndDirectSave0" };
        EXPECT_EQ(target.enterTypes, offered) << "more than three: the list is on the source window";
        if (c.accept) {
            EXPECT_EQ(target.uriList, "file:///tmp/kt%20drag/a.wav\r\n");
            // The strings of both items, in item order, one per line.
            EXPECT_EQ(target.text, "a.wav\nWarm Tape");
            ASSERT_FALSE(target.targets.empty());
            EXPECT_EQ(target.targets.front(), "TARGETS");
            EXPECT_EQ(std::vector<std::string>(target.targets.begin() + 1, target.targets.end()), offered);
        }
    }
}

// One drag crosses a foreign window, then empty screen, and ends on a window with our own bridge.
// The foreign target must hear a leave and nothing of what follows, while our receiver is called
// directly, without messages through the loop.
TEST(X11DragOut, LeavingTheTargetTellsItAndOurOwnWindowsStayInProcess)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
    const double h = screenHeight();
    ForeignTarget target(true);
    // One of our windows with a drag bridge, at (100, 100).
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t ours = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, ours, screen->root, 100, 100, 200, 100, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    xcb_map_window(c, ours);
    // The reply to this query comes after the server has handled the earlier requests of this
    // connection, so the window exists and is mapped before the bridge and the drag look for it.
    free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    Receiver receiver;
    auto bridge = X11DragBridge::create(ours, receiver);
    ASSERT_TRUE(bridge);

    EndingSource source;
    std::unique_ptr<DraggingSession> session = DraggingSession::begin(draggedItems(), &source);
    std::unique_ptr<X11DragSource> drag = X11DragSource::create(*session);
    ASSERT_TRUE(drag);
    // The loop does not run between these moves and the drop. The foreign target's answer is
    // therefore not waited for, and the results for our own window must be there as soon as each
    // call returns.
    drag->moveTo({ 650, h - 520 }, 0);
    drag->moveTo({ 10, 10 }, 0); // over nothing that takes drags
    EXPECT_EQ(drag->currentTarget(), 0u);
    drag->moveTo({ 150, h - 130 }, 0); // root (150, 130): our window, (50, 70) in it from the bottom
    EXPECT_EQ(drag->currentTarget(), ours);
    EXPECT_TRUE(drag->isAccepted()) << "our receiver answers copy in process";
    drag->drop();
    EXPECT_EQ(source.endings, std::vector<uint32_t> { kDragOperationCopy });
    // There is no "updated" because the pointer moved just once over this window.
    EXPECT_EQ(receiver.calls, (std::vector<std::string> { "entered", "perform", "ended" }));
    EXPECT_DOUBLE_EQ(receiver.lastPoint.x, 50);
    EXPECT_DOUBLE_EQ(receiver.lastPoint.y, 70);
    drag.reset();
    session.reset();
    const double deadline = RunLoop::now() + 60;
    // The foreign target reads its messages at its own pace, so its leave may be recorded well
    // after the drag here is over.
    while (RunLoop::now() < deadline && target.messagesNow().size() < 3)
        RunLoop::current().runFor(0.01);
    target.stop();
    EXPECT_EQ(target.messages, (std::vector<std::string> { "enter", "position 650,520", "leave" }));
    bridge.reset();
    xcb_destroy_window(c, ours);
    xcb_disconnect(c);
}

namespace {

/** Writes its file into the paste location when the promise is read, as the editor's provider does. */
struct PresetWriter : PasteboardItemDataProvider {
    void provideDataForType(Pasteboard* pasteboard, PasteboardItem& item, const std::string&) override
    {
        // The location is an escaped URL and its path is the decoded form, hence the two spellings
        // of the file name below. The name is appended directly, so the location must end with a
        // slash. If no path can be taken from it, nothing is written and no URL is set.
        const std::string location = pasteboard->stringForType(kPasteboardTypePasteLocation).value_or("");
        if (const std::optional<std::string> folder = URL(location).path()) {
            // The temporary stream closes at the end of this statement, so the file is complete
            // before its URL is published.
            std::ofstream(*folder + "Warm Tape.preset") << "preset";
            item.setString(kPasteboardTypeFileURL, location + "Warm%20Tape.preset");
        }
    }
};

} // namespace

// The target supplies a folder, the promise is read after the drop, and the provider writes the
// file there. The target's record then holds the one-letter answer of the direct save protocol: S
// for success, E for an error.
TEST(X11DragOut, AFileManagerSavesPromisedFilesWhereItsDirectSaveUrlPoints)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X server (DISPLAY unset); the x11 tests run under xvfb-run";
    const double h = screenHeight();
    const kt_test::TempFolder temp("kt-xds-target");
    const std::filesystem::path& folder = temp.path();
    struct Case {
        const char* what;
        std::string folder;
        const char* answer;
        bool written;
    } cases[] = {
        { "an existing folder", folder.string(), "S", true },
        { "a folder that is not there", (folder / "missing").string(), "E", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The first case leaves its file behind, and the second expects none there. Removing a
        // file that does not exist is no error.
        std::filesystem::remove(folder / "Warm Tape.preset");
        ForeignTarget target(true, c.folder);
        EndingSource source;
        auto preset = std::make_shared<PasteboardItem>();
        // The slash cannot be part of a file name, so the proposed name should have an underscore
        // in its place. The file on disk is still named by the provider, not by this text.
        preset->setString(kPasteboardTypeString, "Warm/Tape");
        preset->setDataProvider(std::make_shared<PresetWriter>(), { kPasteboardTypePromisedFileURL });
        std::unique_ptr<DraggingSession> session = DraggingSession::begin({ { preset, {} } }, &source);
        ASSERT_TRUE(session);
        std::unique_ptr<X11DragSource> drag = X11DragSource::create(*session);
        ASSERT_TRUE(drag);
        drag->moveTo({ 650, h - 520 }, 0);
        const double deadline = RunLoop::now() + 60;
        // A drop before the target has accepted would end the drag with a leave, and the promise
        // would not be asked for.
        while (RunLoop::now() < deadline && !drag->isAccepted())
            RunLoop::current().runFor(0.01);
        drag->drop();
        while (RunLoop::now() < deadline && source.endings.empty())
            RunLoop::current().runFor(0.01);
        drag.reset();
        session.reset();
        target.stop();
        EXPECT_EQ(target.saveName, "Warm_Tape") << "one file name";
        EXPECT_EQ(target.saveAnswer, c.answer);
        // Both cases look in the existing folder, so the second also shows that a missing folder
        // does not make the file land in its parent.
        EXPECT_EQ(std::filesystem::exists(folder / "Warm Tape.preset"), c.written);
        EXPECT_EQ(target.uriList, "") << "a promise has no file to list before the drop";
    }
}
