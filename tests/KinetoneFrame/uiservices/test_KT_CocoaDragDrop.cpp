/*
 * Drives drags by hand through the platform dragging session and checks the drag core both as
 * source and as target. As source, a core is armed with an initiator, wrapped in a session and
 * asked for a dragging session, which the test then moves, drops or cancels. As target, the first
 * move over the core enters and reads the dragging pasteboard, later moves ask the host for an
 * operation, and a drop ends with a reset to idle. A fake host records the calls in order, so
 * tests can check the sequence as well as the results.
 */
#include "KT_CocoaClipboard.h"
#include "KT_CocoaDragDrop.h"

#include "PlatformCursor.h"
#include "PlatformDragging.h"
#include "PlatformPasteboard.h"
#include "PlatformURL.h"
#include "../../support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using KT_Cocoa::SessionCoreCocoa;

namespace {

/** The host view and view manager as the drag logic sees them; the receiver answers `operation`. */
struct FakeHost : KT_Cocoa::DragHost {
    // Owned here and handed out as a plain pointer. It stays null until a drop session begins or a
    // source test creates one.
    std::unique_ptr<KT_DragDrop::Session> session;
    KT_Clipboard::Clipboard own;
    int operation = 0;
    // The low byte decides: 1 is a successful drop, while 0x100 counts as a failed one.
    int dropResult = 1;
    std::vector<std::string> calls;
    int feedbackMessages = 0;

    KT_DragDrop::Session* currentDragSession() override { return session.get(); }
    KT_Clipboard::Clipboard& ownClipboard() override { return own; }
    void beginDropSession(KT_DragDrop::SessionCore& core) override
    {
        // Recorded so that a test can tell a fresh entry from a return that keeps the earlier
        // session.
        calls.push_back("beginDrop");
        session = std::make_unique<KT_DragDrop::Session>(&core);
    }
    int dragUpdated(KT_DragDrop::Session* s) override
    {
        calls.push_back("updated");
        // Answers like a real receiver: an operation brings one valid item, a refusal none. This
        // is what lowers the platform's item count from three to one in the foreign drag test.
        s->setFeedback({ operation ? 1 : 0, operation ? "Drop" : "Not Allowed", "", "", operation });
        return operation;
    }
    void dragExited(KT_DragDrop::Session* s) override
    {
        calls.push_back("exited");
        // The session can be null here, so there may be no feedback to clear.
        if (s)
            s->clearFeedback();
    }
    int performDrop(KT_DragDrop::Session*) override
    {
        calls.push_back("drop");
        return dropResult;
    }
    void dropConcluded() override { calls.push_back("concluded"); }
    void dragSessionEnded(KT_DragDrop::Session*, cg::Point) override { calls.push_back("sessionEnded"); }
    void feedbackChanged(KT_DragDrop::Session*) override { ++feedbackMessages; }
    void clearMouseButton() override { calls.push_back("mouseButton0"); }
    KT_DragDrop::SessionCore::Point globalToLocal(cg::Point p) override
    {
        // Turns the vertical axis over for a view 100 high: the point (10, 90) becomes (10, 10).
        return { static_cast<float>(p.x), static_cast<float>(100 - p.y) };
    }
    cg::Point screenToView(cg::Point p) override { return p; }
    uint32_t currentModifierFlags() override { return 0x20000; } // Shift
};

struct FileInitiator : KT_Clipboard::Initiator {
    std::vector<std::string> paths;
    int operations = KT_DragDrop::kOperationMove | KT_DragDrop::kOperationCopy;
    // One entry per notification with the moved paths in it, so an empty list means that the
    // initiator was never told.
    std::vector<std::vector<std::string>> ended;
    std::string getDragLabel() override { return "presets"; }
    int getAllowedOperations() override { return operations; }
    void writeItems(KT_Clipboard::Clipboard* target) override
    {
        KT_Clipboard::Clipboard& clipboard = *target;
        for (const std::string& path : paths) {
            KT_Clipboard::Item item;
            item.addFile(path, KT_Clipboard::kPreset);
            // Marks the item as coming from this process; items read from a foreign pasteboard
            // lack this mark.
            item.setUserData(KT_Clipboard::kUD_DropSource, KT_Clipboard::kInternal);
            clipboard.addItem(item);
        }
        clipboard.setOperations(operations);
    }
    void handleDragSessionEnded(const std::vector<std::string>& moved, int) override { ended.push_back(moved); }
};

/** A view of this process that takes any drop (another editor). */
struct OwnSource {
    // Must stay above core, which takes a reference to it: members are built in this order and
    // destroyed in reverse.
    FakeHost host;
    SessionCoreCocoa core { host };
    FileInitiator initiator;

    std::unique_ptr<platform::DraggingSession> start()
    {
        // The order counts: the initiator arms the core, the host gets a session around it, and
        // then the drag is created from the initiator's items.
        core.setInitiator(&initiator, { 5, 5 });
        host.session = std::make_unique<KT_DragDrop::Session>(&core);
        return core.createDragSession();
    }
};

std::shared_ptr<platform::PasteboardItem> fileItem(const std::string& path)
{
    auto item = std::make_shared<platform::PasteboardItem>();
    // Passing false says that the path is no directory, so the URL gets no trailing slash.
    item->setString(platform::kPasteboardTypeFileURL, platform::URL::fileURLWithPath(path, false).absoluteString());
    return item;
}

} // namespace

TEST(CocoaDragSource, StartsOnlyAfterBothDistanceAndDelay)
{
    // Distance is the sum of both directions: 6 and 4 make 10 and start a drag, although the
    // straight line is just about 7.2. The wait must be long enough as well: 0.25 passes, while
    // 0.1 fails even at a distance of 80.
    struct Case {
        double dx, dy, dt;
        bool starts;
    } cases[] = {
        { 10, 0, 0.25, true },
        { 6, 4, 0.3, true }, // horizontal plus vertical distance
        { 9.9, 0, 2.0, false }, // a slow small move
        { 40, 40, 0.1, false }, // a quick flick
        { 0, -10, 0.25, true },
    };
    for (const Case& c : cases) {
        // A new host and core for every case, so no press or armed initiator carries over.
        FakeHost host;
        SessionCoreCocoa core(host);
        core.mouseDown({ 100, 100 }, 50.0);
        // Far and late enough is not sufficient; without an initiator there is nothing to drag.
        EXPECT_FALSE(core.shouldStartDrag({ 100 + c.dx, 100 + c.dy }, 50.0 + c.dt)) << "nothing armed";
        FileInitiator initiator;
        EXPECT_EQ(core.setInitiator(&initiator, { 1, 2 }), &core);
        EXPECT_EQ(core.mState, KT_DragDrop::SessionCore::kSource);
        // Distance counts from the press at (100, 100), not from the point given to
        // setInitiator(). Measured from (1, 2), the 9.9 case would start.
        EXPECT_EQ(core.shouldStartDrag({ 100 + c.dx, 100 + c.dy }, 50.0 + c.dt), c.starts)
            << c.dx << "," << c.dy << " after " << c.dt;
    }
}

TEST(CocoaDragSource, PrivateIsAlwaysOffered)
{
    // Even an empty mask offers the private operation, so the source mask is never zero.
    EXPECT_EQ(KT_Cocoa::toPlatformOperations(0), platform::kDragOperationPrivate);
    EXPECT_EQ(KT_Cocoa::toPlatformOperations(1 | 2 | 4 | 8),
        platform::kDragOperationGeneric | platform::kDragOperationMove | platform::kDragOperationCopy
            | platform::kDragOperationLink | platform::kDragOperationPrivate);
    // The way back is not a plain mirror: private comes back as the two bits of 48 and copy as 4,
    // together 52.
    EXPECT_EQ(KT_Cocoa::fromPlatformOperations(platform::kDragOperationPrivate | platform::kDragOperationCopy), 48 | 4);
    // A reply differs from an offer: here 0 has to stay None, otherwise a refusal would look like
    // an accepted private operation.
    EXPECT_EQ(KT_Cocoa::destinationReply(0), platform::kDragOperationNone);

    OwnSource src;
    src.initiator.paths = { "/presets/a.preset" };
    src.initiator.operations = KT_DragDrop::kOperationCopy;
    auto drag = src.start();
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->draggingFormation, platform::DraggingFormation::Stack);
    // The same mask is offered inside and outside the application.
    for (auto context : { platform::DraggingContext::WithinApplication, platform::DraggingContext::OutsideApplication })
        EXPECT_EQ(src.core.sourceOperationMask(*drag, context), platform::kDragOperationCopy | platform::kDragOperationPrivate);
    drag->cancel({});
}

TEST(CocoaDragSource, AMoveOutOfTheViewTellsTheInitiatorAMoveOntoAnOwnTargetDoesNot)
{
    {
        OwnSource src;
        src.initiator.paths = { "/presets/a.preset", "/presets/b.preset" };
        auto drag = src.start();
        // No target means that the pointer is over something outside our views.
        drag->moveTo(nullptr, {}, platform::DraggingContext::OutsideApplication);
        // The operation given here is what the outside receiver reports back, and a move is what
        // makes the source tell its initiator.
        drag->drop({ 10, 10 }, platform::kDragOperationMove); // a file manager moved them
        ASSERT_EQ(src.initiator.ended.size(), 1u);
        // Both paths arrive in a single notification, in the order in which they were written.
        EXPECT_EQ(src.initiator.ended[0], src.initiator.paths);
        EXPECT_EQ(src.core.mState, KT_DragDrop::SessionCore::kIdle);
        EXPECT_EQ(src.host.calls, (std::vector<std::string> { "mouseButton0", "sessionEnded" }));
    }
    {
        OwnSource src;
        src.initiator.paths = { "/presets/a.preset" };
        auto drag = src.start();
        // Set after the start, because it is the answer of the receiver under the pointer and not
        // part of the source's offer.
        src.host.operation = KT_DragDrop::kOperationMove;
        // Over its own view: the source's clipboard stays, the view manager's receiver takes the drop.
        drag->moveTo(&src.core, {}, platform::DraggingContext::WithinApplication);
        // The second move is needed: the first one merely enters, and this one returns the
        // receiver's operation.
        EXPECT_EQ(drag->moveTo(&src.core, {}, platform::DraggingContext::WithinApplication), platform::kDragOperationMove);
        EXPECT_EQ(drag->drop({}), platform::kDragOperationMove);
        // The receiver in our own view handles the move itself, so telling the initiator too would
        // handle the same files twice.
        EXPECT_TRUE(src.initiator.ended.empty());
        EXPECT_FALSE(src.core.mPathsDroppedOnTarget);
    }
    {
        OwnSource src;
        src.initiator.paths = { "/presets/a.preset" };
        auto drag = src.start();
        drag->moveTo(nullptr, {}, platform::DraggingContext::OutsideApplication);
        drag->drop({}, platform::kDragOperationCopy);
        EXPECT_TRUE(src.initiator.ended.empty()) << "a copy out is not told";
    }
}

TEST(CocoaDragSource, TwoPromisedItemsAnswerTheLastOnesName)
{
    const kt_test::TempFolder temp("kt_promised_drop");
    const std::filesystem::path& dir = temp.path();
    struct PromisingInitiator : KT_Clipboard::Initiator {
        std::string getDragLabel() override { return "two"; }
        int getAllowedOperations() override { return KT_DragDrop::kOperationCopy; }
        void writeItems(KT_Clipboard::Clipboard* target) override
        {
            KT_Clipboard::Clipboard& clipboard = *target;
            // The lambda copies the pointer, which stays valid after the loop because it refers to
            // a string literal.
            for (const char* name : { "first.preset", "second.preset" }) {
                KT_Clipboard::Item item;
                item.addPromisedFile(
                    [name](KT_Clipboard::Item&, const KT_Clipboard::Path& folder) -> std::optional<KT_Clipboard::Path> {
                        const std::string path = folder.string() + "/" + name;
                        std::ofstream(path) << name;
                        return KT_Clipboard::Path(path);
                    },
                    KT_Clipboard::kPreset);
                clipboard.addItem(item);
            }
            clipboard.setOperations(KT_DragDrop::kOperationCopy);
        }
    } initiator;
    FakeHost host;
    SessionCoreCocoa core(host);
    core.setInitiator(&initiator, {});
    host.session = std::make_unique<KT_DragDrop::Session>(&core);
    auto drag = core.createDragSession();
    ASSERT_TRUE(drag);
    const std::string folderURL = platform::URL::fileURLWithPath(dir.string(), true).absoluteString();
    // Both items promise a file, yet just the last one is fulfilled: one name comes back and
    // first.preset is not made.
    EXPECT_EQ(core.namesOfPromisedFilesDroppedAtDestination(folderURL), (std::vector<std::string> { "second.preset" }));
    EXPECT_TRUE(std::filesystem::exists(dir / "second.preset"));
    EXPECT_FALSE(std::filesystem::exists(dir / "first.preset"));

    // A file manager asks the promised URL through the dragging pasteboard.
    platform::Pasteboard& board = drag->draggingPasteboard();
    // The destination is set on the first item alone, and the last item still finds it when its
    // promise is asked for.
    board.pasteboardItems().front()->setString(platform::kPasteboardTypePasteLocation, folderURL);
    const std::optional<std::string> url = board.pasteboardItems().back()->stringForType(platform::kPasteboardTypeFileURL);
    EXPECT_FALSE(url) << "promised items carry no plain file URL";
    // The result is dropped on purpose. Asking for the promised URL makes the file and adds the
    // plain file URL, which was absent a moment ago and is checked next.
    board.pasteboardItems().back()->stringForType(platform::kPasteboardTypePromisedFileURL);
    EXPECT_EQ(board.pasteboardItems().back()->stringForType(platform::kPasteboardTypeFileURL),
        folderURL + "second.preset");
    drag->cancel({});
}

TEST(CocoaDropTarget, ForeignDragEntersWithNoneThenTheRealOperationAndTheForbiddenCursor)
{
    FakeHost host;
    SessionCoreCocoa core(host);
    // The extensions are mixed on purpose, one of them unknown, to show that entering does not
    // filter.
    auto drag = platform::DraggingSession::beginForeign(
        { fileItem("/tmp/a.wav"), fileItem("/tmp/b.xyz"), fileItem("/tmp/c.preset") },
        platform::kDragOperationCopy | platform::kDragOperationGeneric);
    ASSERT_TRUE(drag);
    EXPECT_EQ(drag->moveTo(&core, { 10, 90 }, platform::DraggingContext::WithinApplication), platform::kDragOperationNone)
        << "entering answers None";
    EXPECT_EQ(core.mState, KT_DragDrop::SessionCore::kDestination);
    ASSERT_EQ(core.mClipboard.getItems().size(), 3u) << "every file comes in; the receivers choose";
    // The entry must hold a path; boost::get on a reference throws if the variant holds another
    // type.
    EXPECT_EQ(boost::get<KT_Clipboard::Path>(core.mClipboard.getItems()[0].getEntries()[0].value).string(), "/tmp/a.wav");
    EXPECT_EQ(boost::get<KT_Clipboard::Path>(core.mClipboard.getItems()[2].getEntries()[0].value).string(), "/tmp/c.preset");
    EXPECT_EQ(core.mClipboard.getOperations(), KT_DragDrop::kOperationCopy | KT_DragDrop::kOperationGeneric);
    // Until a receiver has given feedback, every item counts as valid.
    EXPECT_EQ(drag->numberOfValidItemsForDrop(), 3);

    // Over a control that accepts nothing.
    EXPECT_EQ(drag->moveTo(&core, { 10, 90 }, platform::DraggingContext::WithinApplication), platform::kDragOperationNone);
    EXPECT_EQ(core.mMousePoint.x, 10);
    // The height of 100 minus 90 gives 10, so the point has gone through the host's conversion.
    EXPECT_EQ(core.mMousePoint.y, 10);
    EXPECT_EQ(core.mModifierKeys, 1u) << "Shift";
    // The current cursor is compared by address with the shared system cursor.
    const platform::Cursor* forbidden = platform::Cursor::system(platform::SystemCursor::OperationNotAllowed).get();
    EXPECT_EQ(platform::Cursor::current(), forbidden);
    // A second refused move must not push the cursor again, or the single pop below would leave
    // the forbidden one showing.
    drag->moveTo(&core, { 11, 90 }, platform::DraggingContext::WithinApplication);
    EXPECT_EQ(platform::Cursor::current(), forbidden);

    host.operation = KT_DragDrop::kOperationCopy;
    EXPECT_EQ(drag->moveTo(&core, { 12, 90 }, platform::DraggingContext::WithinApplication), platform::kDragOperationCopy);
    EXPECT_NE(platform::Cursor::current(), forbidden) << "popped once an operation is possible";
    EXPECT_EQ(drag->numberOfValidItemsForDrop(), 1) << "the receiver's affected items";
    EXPECT_GE(host.feedbackMessages, 1);

    // Leaving keeps the state; coming back does not read the pasteboard again.
    drag->moveTo(nullptr, {}, platform::DraggingContext::WithinApplication);
    EXPECT_EQ(core.mState, KT_DragDrop::SessionCore::kDestination);
    // Leaving clears the receiver's feedback, so the count goes back from one to all three items.
    EXPECT_EQ(drag->numberOfValidItemsForDrop(), 3);
    // Taken before the return, so an unchanged count proves that the earlier session was kept.
    const auto beginsBefore = std::count(host.calls.begin(), host.calls.end(), "beginDrop");
    drag->moveTo(&core, { 12, 90 }, platform::DraggingContext::WithinApplication);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "beginDrop"), beginsBefore);

    // Coming back counts as entering and answers None again, so one more move is needed before the
    // drop has an operation.
    drag->moveTo(&core, { 12, 90 }, platform::DraggingContext::WithinApplication);
    EXPECT_EQ(drag->drop({}), platform::kDragOperationCopy);
    // The flag is still set after the reset, unlike after a drop from our own source.
    EXPECT_TRUE(core.mPathsDroppedOnTarget);
    EXPECT_NE(std::find(host.calls.begin(), host.calls.end(), "concluded"), host.calls.end());
    EXPECT_EQ(core.mState, KT_DragDrop::SessionCore::kIdle) << "draggingEnded resets";
    EXPECT_TRUE(platform::Pasteboard::drag().pasteboardItems().empty()) << "the dragging pasteboard is cleared";
}

TEST(CocoaDropTarget, ARefusedDropIsNotPreparedAndADropAnsweringZeroFails)
{
    FakeHost host;
    SessionCoreCocoa core(host);
    host.operation = KT_DragDrop::kOperationCopy;
    host.dropResult = 0x100; // low byte 0
    auto drag = platform::DraggingSession::beginForeign({ fileItem("/tmp/a.wav") }, platform::kDragOperationCopy);
    // Two moves are needed again: the first enters, the second settles on copy. Without it the
    // drop would have no operation to perform.
    drag->moveTo(&core, {}, platform::DraggingContext::WithinApplication);
    drag->moveTo(&core, {}, platform::DraggingContext::WithinApplication);
    EXPECT_EQ(drag->drop({}), platform::kDragOperationNone);
    // The receiver was asked once and answered a zero low byte, so the conclusion is skipped.
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "drop"), 1);
    EXPECT_EQ(std::count(host.calls.begin(), host.calls.end(), "concluded"), 0);
    // The dragging pasteboard is cleared after a failed drop too, so the next drag does not find
    // old items.
    EXPECT_TRUE(platform::Pasteboard::drag().pasteboardItems().empty());
}
