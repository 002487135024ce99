// The CLIPBOARD bridge against a real X server (Xvfb in the test run): another
// X client of the same process pastes what the editor copied, offers a text
// the editor reads, and a second editor reads the private type whole; long
// values go both ways in pieces (INCR).
#include "PlatformPasteboard.h"
#include "PlatformRunLoop.h"
#include "PlatformX11Support.h"
#include "PlatformX11Clipboard.h"
#include "PlatformX11Transfer.h"

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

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
        // Property changes: long values arrive in pieces.
        const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
            XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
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

/** The other program as CLIPBOARD's owner: it answers on a thread of its own, with the texts it holds per
    target (and the list of them for TARGETS when it lists its targets); other targets are refused. Texts longer
    than the piece size set go incrementally, written here by hand as another toolkit would (or only announced,
    when it stalls). */
class OwningClient {
public:
    OwningClient(OtherClient& other, bool listsTargets)
        : mOther(other)
        , mListsTargets(listsTargets)
    {
    }
    ~OwningClient() { stop(); }
    /** Sets the text of a target (before start, or while the thread waits between requests). */
    void offer(const char* target, std::string text)
    {
        std::lock_guard<std::mutex> lock(mLock);
        mOffers[atom(mOther.c, target)] = std::move(text);
    }
    /** Texts longer than this go in pieces of this size; stalling announces them and sends nothing. */
    void sendInPieces(size_t piece, bool stall = false)
    {
        mPiece = piece;
        mStall = stall;
    }
    void start()
    {
        xcb_set_selection_owner(mOther.c, mOther.window, mOther.clipboard, XCB_CURRENT_TIME);
        xcb_flush(mOther.c);
        mThread = std::thread([this] { run(); });
    }
    void stop()
    {
        mDone = true;
        if (mThread.joinable())
            mThread.join();
    }

private:
    void run()
    {
        const xcb_atom_t targets = atom(mOther.c, "TARGETS");
        while (!mDone) {
            xcb_generic_event_t* e = xcb_poll_for_event(mOther.c);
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
                std::lock_guard<std::mutex> lock(mLock);
                if (req->target == targets && mListsTargets) {
                    std::vector<xcb_atom_t> list = { targets };
                    for (const auto& offer : mOffers)
                        list.push_back(offer.first);
                    xcb_change_property(mOther.c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, XCB_ATOM_ATOM,
                        32, uint32_t(list.size()), list.data());
                    n.property = req->property;
                } else if (auto offer = mOffers.find(req->target);
                           offer != mOffers.end() && mPiece > 0 && offer->second.size() > mPiece) {
                    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
                    xcb_change_window_attributes(mOther.c, req->requestor, XCB_CW_EVENT_MASK, &mask);
                    const uint32_t size = uint32_t(offer->second.size());
                    xcb_change_property(mOther.c, XCB_PROP_MODE_REPLACE, req->requestor, req->property,
                        atom(mOther.c, "INCR"), 32, 1, &size);
                    mSending = { req->requestor, req->property, req->target, offer->second, 0 };
                    n.property = req->property;
                } else if (offer != mOffers.end()) {
                    xcb_change_property(mOther.c, XCB_PROP_MODE_REPLACE, req->requestor, req->property, req->target, 8,
                        uint32_t(offer->second.size()), offer->second.data());
                    n.property = req->property;
                }
                xcb_send_event(mOther.c, 0, req->requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
                xcb_flush(mOther.c);
            } else if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && !mStall) {
                // The requestor deleted the last piece: the next one, an empty one at the end.
                const auto* notify = reinterpret_cast<xcb_property_notify_event_t*>(e);
                if (notify->state == XCB_PROPERTY_DELETE && notify->window == mSending.requestor
                    && notify->atom == mSending.property) {
                    const size_t length = std::min(mPiece, mSending.text.size() - mSending.offset);
                    xcb_change_property(mOther.c, XCB_PROP_MODE_REPLACE, mSending.requestor, mSending.property,
                        mSending.type, 8, uint32_t(length), mSending.text.data() + mSending.offset);
                    mSending.offset += length;
                    if (length == 0)
                        mSending = {};
                    xcb_flush(mOther.c);
                }
            }
            std::free(e);
        }
    }

    struct Sending {
        xcb_window_t requestor = 0;
        xcb_atom_t property = 0, type = 0;
        std::string text;
        size_t offset = 0;
    };

    OtherClient& mOther;
    bool mListsTargets;
    size_t mPiece = 0;
    bool mStall = false;
    Sending mSending;
    std::mutex mLock;
    std::map<xcb_atom_t, std::string> mOffers;
    std::atomic<bool> mDone { false };
    std::thread mThread;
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
    /** The other program pastes the target from the editor, whose loop answers meanwhile: the property's
        type and bytes, or none when the editor refused. */
    std::optional<std::pair<xcb_atom_t, std::string>> pasteInOther(
        xcb_atom_t target, const std::function<void()>& onceAsked = {})
    {
        xcb_convert_selection(other.c, other.window, other.clipboard, target, other.property, XCB_CURRENT_TIME);
        xcb_flush(other.c);
        if (onceAsked)
            onceAsked();
        xcb_selection_notify_event_t notify {};
        bool got = false;
        const double deadline = RunLoop::now() + 60;
        while (!got && RunLoop::now() < deadline) {
            RunLoop::current().runFor(0.01, RunLoopMode::Default);
            while (xcb_generic_event_t* e = xcb_poll_for_event(other.c)) {
                if ((e->response_type & 0x7f) == XCB_SELECTION_NOTIFY) {
                    notify = *reinterpret_cast<xcb_selection_notify_event_t*>(e);
                    got = true;
                }
                std::free(e);
            }
        }
        if (!got || notify.property != other.property)
            return std::nullopt;
        xcb_get_property_reply_t* r = xcb_get_property_reply(
            other.c, xcb_get_property(other.c, 1, other.window, other.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 4096), nullptr);
        if (!r)
            return std::nullopt;
        std::pair<xcb_atom_t, std::string> out { r->type,
            std::string(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r))) };
        std::free(r);
        return out;
    }
    /** The other program pastes a long value: the editor announces it incrementally and the other program
        reads and deletes piece after piece, the editor's loop answering meanwhile. The bytes and the pieces'
        sizes; none when the editor refused or stopped. */
    std::optional<std::pair<std::string, std::vector<size_t>>> pasteLongInOther(xcb_atom_t target)
    {
        xcb_convert_selection(other.c, other.window, other.clipboard, target, other.property, XCB_CURRENT_TIME);
        xcb_flush(other.c);
        const xcb_atom_t incr = atom(other.c, "INCR");
        bool announced = false;
        std::pair<std::string, std::vector<size_t>> out;
        const double deadline = RunLoop::now() + 60;
        while (RunLoop::now() < deadline) {
            RunLoop::current().runFor(0.005, RunLoopMode::Default);
            while (xcb_generic_event_t* e = xcb_poll_for_event(other.c)) {
                const uint8_t type = e->response_type & 0x7f;
                const bool notified = type == XCB_SELECTION_NOTIFY
                    && reinterpret_cast<xcb_selection_notify_event_t*>(e)->property == other.property;
                const bool refused = type == XCB_SELECTION_NOTIFY && !notified;
                const bool piece = type == XCB_PROPERTY_NOTIFY && announced
                    && reinterpret_cast<xcb_property_notify_event_t*>(e)->state == XCB_PROPERTY_NEW_VALUE
                    && reinterpret_cast<xcb_property_notify_event_t*>(e)->atom == other.property;
                std::free(e);
                if (refused)
                    return std::nullopt;
                if (!notified && !piece)
                    continue;
                xcb_get_property_reply_t* r = xcb_get_property_reply(other.c,
                    xcb_get_property(other.c, 1, other.window, other.property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1u << 20), nullptr);
                xcb_flush(other.c);
                if (!r)
                    return std::nullopt;
                const std::string value(static_cast<const char*>(xcb_get_property_value(r)), size_t(xcb_get_property_value_length(r)));
                const xcb_atom_t valueType = r->type;
                std::free(r);
                if (notified) {
                    if (valueType != incr)
                        return std::nullopt; // sent whole
                    announced = true;
                } else if (valueType == XCB_ATOM_NONE) {
                    continue;
                } else if (value.empty()) {
                    return out;
                } else {
                    out.first += value;
                    out.second.push_back(value.size());
                }
            }
        }
        return std::nullopt;
    }
    void waitForSelectionLoss()
    {
        const double deadline = RunLoop::now() + 60;
        while (bridge->ownsSelection() && RunLoop::now() < deadline)
            RunLoop::current().runFor(0.01, RunLoopMode::Default);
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
    const auto pasted = pasteInOther(other.utf8);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->first, other.utf8);
    EXPECT_EQ(pasted->second, "copied h\xC3\xA9re");
    EXPECT_FALSE(pasteInOther(atom(other.c, kPasteboardTypeFileURL))) << "no files copied, no uri-list";
}

// The other program asks while the editor waits for a reply of its own (it reads the clipboard's owner): the
// request was read into xcb's queue with the reply and no longer shows on the connection. It is answered before
// the editor's loop next waits, not when some later event comes (the other program waited for one).
TEST_F(X11Clipboard, ARequestReadWhileTheEditorWaitedForAReplyIsAnswered)
{
    board.clearContents();
    board.setString("asked meanwhile", kPasteboardTypeString);
    ASSERT_TRUE(bridge->ownsSelection());
    const auto pasted = pasteInOther(other.utf8, [&] {
        // The request is on its way to the editor before the editor asks.
        std::free(xcb_get_input_focus_reply(other.c, xcb_get_input_focus(other.c), nullptr));
        EXPECT_FALSE(bridge->importSelection(0)) << "the editor owns the clipboard";
    });
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->second, "asked meanwhile");
}

TEST_F(X11Clipboard, FilesCopiedInTheEditorArePastedByAnotherClientAsAUriList)
{
    std::vector<std::shared_ptr<PasteboardItem>> items;
    for (const char* url : { "file:///presets/A.z2i", "file:///presets/B%20c.z2i" }) {
        items.push_back(std::make_shared<PasteboardItem>());
        items.back()->setString(kPasteboardTypeFileURL, url);
    }
    board.clearContents();
    board.writeObjects(items);
    ASSERT_TRUE(bridge->ownsSelection());

    const xcb_atom_t uriList = atom(other.c, kPasteboardTypeFileURL);
    const auto targets = pasteInOther(atom(other.c, "TARGETS"));
    ASSERT_TRUE(targets);
    std::vector<xcb_atom_t> offered(targets->second.size() / 4);
    std::memcpy(offered.data(), targets->second.data(), offered.size() * 4);
    EXPECT_NE(std::find(offered.begin(), offered.end(), uriList), offered.end());
    EXPECT_NE(std::find(offered.begin(), offered.end(), other.utf8), offered.end());

    const auto pasted = pasteInOther(uriList);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->first, uriList);
    EXPECT_EQ(pasted->second, "file:///presets/A.z2i\r\nfile:///presets/B%20c.z2i\r\n");
}

TEST_F(X11Clipboard, TheEditorReadsAnotherOwnersTextAndLosesOwnership)
{
    board.setString("ours", kPasteboardTypeString);
    ASSERT_TRUE(bridge->ownsSelection());
    // An owner that does not list its targets: each form is asked for in turn.
    OwningClient owner(other, false);
    owner.offer("UTF8_STRING", "from elsewhere");
    owner.start();
    waitForSelectionLoss();
    EXPECT_FALSE(bridge->ownsSelection()) << "the selection clear reached the editor";
    const long before = board.changeCount();
    EXPECT_TRUE(bridge->importSelection(10));
    owner.stop();
    EXPECT_EQ(board.stringForType(kPasteboardTypeString), "from elsewhere");
    EXPECT_EQ(board.changeCount(), before + 1);
    EXPECT_FALSE(bridge->ownsSelection()) << "an import does not take the selection back";
}

TEST_F(X11Clipboard, AnotherOwnersFilesArriveAsOneItemEachAndAreReadOnce)
{
    board.setString("ours", kPasteboardTypeString);
    OwningClient owner(other, true);
    // A file manager's copy: the files as a uri-list (one remote, one with a bad escape) and as text.
    owner.offer("UTF8_STRING", "/tmp/a.wav\n/tmp/b c.z2i");
    owner.offer(kPasteboardTypeFileURL,
        "# copied\r\nfile:///tmp/a.wav\r\nfile://elsewhere/tmp/x.wav\r\nfile:///tmp/b%20c.z2i\r\nfile:///tmp/%zz\r\n");
    owner.start();
    waitForSelectionLoss();

    board.synchronize();
    ASSERT_EQ(board.pasteboardItems().size(), 2u);
    std::vector<std::string> urls;
    for (const std::shared_ptr<PasteboardItem>& item : board.pasteboardItems()) {
        EXPECT_EQ(item->types(), (std::vector<std::string> { kPasteboardTypeFileURL }));
        urls.push_back(item->stringForType(kPasteboardTypeFileURL).value_or(""));
    }
    EXPECT_EQ(urls, (std::vector<std::string> { "file:///tmp/a.wav", "file:///tmp/b%20c.z2i" }));

    // Nothing was copied since: asking again leaves the pasteboard and its count alone.
    const long read = board.changeCount();
    board.synchronize();
    EXPECT_FALSE(bridge->importSelection(10));
    EXPECT_EQ(board.changeCount(), read);

    // The owner's content changes (another copy in the same program): read anew.
    owner.offer(kPasteboardTypeFileURL, "file:///tmp/d.mid\r\n");
    board.synchronize();
    owner.stop();
    EXPECT_EQ(board.changeCount(), read + 1);
    ASSERT_EQ(board.pasteboardItems().size(), 1u);
    EXPECT_EQ(board.pasteboardItems()[0]->stringForType(kPasteboardTypeFileURL), "file:///tmp/d.mid");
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
    const double deadline = RunLoop::now() + 60;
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

TEST_F(X11Clipboard, LongValuesGoBothWaysInPieces)
{
    // Past one piece: the editor's text goes to the other program incrementally, in pieces no longer than one.
    std::string text(x11::kTransferPiece * 2 + 1000, 'a');
    for (size_t i = 0; i < text.size(); i += 997)
        text[i] = char('b' + i % 20);
    board.clearContents();
    board.setString(text, kPasteboardTypeString);
    ASSERT_TRUE(bridge->ownsSelection());
    const auto pasted = pasteLongInOther(other.utf8);
    ASSERT_TRUE(pasted);
    EXPECT_EQ(pasted->first, text);
    EXPECT_EQ(pasted->second.size(), 3u);
    for (size_t piece : pasted->second)
        EXPECT_LE(piece, x11::kTransferPiece);

    // Another owner's long text arrives whole, in the pieces that owner chose.
    std::string theirs(300000, 'z');
    theirs.back() = '!';
    OwningClient owner(other, true);
    owner.sendInPieces(65536);
    owner.offer("UTF8_STRING", theirs);
    owner.start();
    waitForSelectionLoss();
    EXPECT_TRUE(bridge->importSelection(10));
    owner.stop();
    EXPECT_EQ(board.stringForType(kPasteboardTypeString), theirs);
}

TEST_F(X11Clipboard, AnOwnerThatStopsHalfWayChangesNothing)
{
    board.setString("kept", kPasteboardTypeString);
    OwningClient owner(other, false);
    owner.sendInPieces(1000, true);
    owner.offer("UTF8_STRING", std::string(5000, 'x'));
    owner.start();
    waitForSelectionLoss();
    const long before = board.changeCount();
    EXPECT_FALSE(bridge->importSelection(10));
    owner.stop();
    EXPECT_EQ(board.stringForType(kPasteboardTypeString), "kept");
    EXPECT_EQ(board.changeCount(), before);
}
