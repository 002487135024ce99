/*
 * Runs both ends of a drag through one core and its single clipboard, with mState telling which
 * end is active. As source, setInitiator arms the core, mouseDown and shouldStartDrag decide when
 * to go, createDragSession fills the clipboard and starts the platform session, and
 * draggingSessionEnded reports and resets. As destination, draggingEntered fills the clipboard
 * from the pasteboard, draggingUpdated repeats while hovering, and prepare, perform and conclude
 * carry the drop. A drag that starts and ends in the same view goes through both paths at once, so
 * mState and mPathsDroppedOnTarget keep the two from undoing each other.
 */
#include "KT_CocoaDragDrop.h"

#include "KT_CocoaClipboard.h"
#include "KT_PasteboardTypes.h"

#include "PlatformCursor.h"
#include "PlatformPasteboard.h"
#include "PlatformURL.h"

#include <cmath>
#include <filesystem>

namespace KT_Cocoa {

uint32_t toPlatformOperations(int operations)
{
    // Starting from Private means the result is nonzero even for an operation with none of the
    // four bits, which is why destinationReply handles none by itself.
    uint32_t out = platform::kDragOperationPrivate;
    if (operations & KT_DragDrop::kOperationGeneric)
        out |= platform::kDragOperationGeneric;
    if (operations & KT_DragDrop::kOperationMove)
        out |= platform::kDragOperationMove;
    if (operations & KT_DragDrop::kOperationCopy)
        out |= platform::kDragOperationCopy;
    if (operations & KT_DragDrop::kOperationLink)
        out |= platform::kDragOperationLink;
    return out;
}

int fromPlatformOperations(uint32_t operations)
{
    int out = 0;
    if (operations & platform::kDragOperationGeneric)
        out |= KT_DragDrop::kOperationGeneric;
    if (operations & platform::kDragOperationMove)
        out |= KT_DragDrop::kOperationMove;
    if (operations & platform::kDragOperationCopy)
        out |= KT_DragDrop::kOperationCopy;
    if (operations & platform::kDragOperationLink)
        out |= KT_DragDrop::kOperationLink;
    // The round trip is not exact: Copy goes out as Private and Copy, and comes back as Copy plus
    // both private bits, since toPlatformOperations doesn't look at those.
    if (operations & platform::kDragOperationPrivate)
        out |= KT_DragDrop::kOperationPrivateA | KT_DragDrop::kOperationPrivateB;
    return out;
}

uint32_t destinationReply(int operation)
{
    // Without this case a refused drop would be answered with Private, and updateCursorImageFor,
    // which compares with none, would not show the forbidden cursor.
    return operation == KT_DragDrop::kOperationNone ? platform::kDragOperationNone : toPlatformOperations(operation);
}

// Pasteboard items outlive a drag; the provider they hold forwards to the core only while it lives.
class SessionCoreCocoa::Provider : public platform::PasteboardItemDataProvider {
public:
    explicit Provider(SessionCoreCocoa* core) : mCore(core) {}
    void provideDataForType(platform::Pasteboard* pasteboard, platform::PasteboardItem& item, const std::string& type) override
    {
        if (mCore != nullptr)
            mCore->provideDataForType(pasteboard, item, type);
    }
    void pasteboardFinishedWithDataProvider(platform::Pasteboard*) override
    {
        if (mCore != nullptr)
            mCore->clipboardText.reset();
    }
    // Not owned; the core's destructor sets it to null, and both callbacks test it before use.
    SessionCoreCocoa* mCore;
};

const std::vector<std::string>& SessionCoreCocoa::registeredDraggedTypes()
{
    static const std::vector<std::string> types { platform::kPasteboardTypeFileURL, Clipboard::kTypeShortModuleType,
        platform::kPasteboardTypeMIDIAudio, platform::kPasteboardTypeWaveformAudio, platform::kPasteboardTypeFolder,
        platform::kPasteboardTypePromisedFileURL, platform::kPasteboardTypeSVG, Clipboard::kTypeScript,
        platform::kPasteboardTypeZipArchive, Clipboard::kTypeShortModuleName, Clipboard::kTypeFolderDBPath };
    return types;
}

SessionCoreCocoa::SessionCoreCocoa(DragHost& host)
    : mHost(host)
    , mProvider(std::make_shared<Provider>(this))
{
}

SessionCoreCocoa::~SessionCoreCocoa()
{
    // Pasteboard items may still share the provider after this core is gone, so the back pointer
    // has to be cut here.
    mProvider->mCore = nullptr;
}

std::shared_ptr<platform::PasteboardItemDataProvider> SessionCoreCocoa::dataProvider() const
{
    return mProvider;
}

// ---- source ----

KT_DragDrop::SessionCore* SessionCoreCocoa::setInitiator(KT_Clipboard::Initiator* initiator, Point point)
{
    // Clearing comes first so that nothing from an earlier drag is offered again. State kSource is
    // what shouldStartDrag requires, and it also stops draggingEntered from replacing this
    // clipboard when the drag passes over its own view.
    mClipboard.clear();
    mClipboard.setInitiator(initiator);
    mLocalMousePoint = point;
    mInitiatorCache = mClipboard.getInitiator();
    mState = kSource;
    return this;
}

void SessionCoreCocoa::mouseDown(cg::Point location, double time)
{
    mMouseDownLocation = location;
    mMouseDownEventTime = time;
}

bool SessionCoreCocoa::shouldStartDrag(cg::Point location, double time) const
{
    if (mState != kSource)
        return false;
    // The distance is horizontal plus vertical, not a straight line: 6 across and 4 down gives 10
    // and is enough, though the direct way is only about 7.2. Both limits are inclusive.
    const double distance = std::fabs(location.x - mMouseDownLocation.x) + std::fabs(location.y - mMouseDownLocation.y);
    return distance >= kDragStartDistance && time - mMouseDownEventTime >= kDragStartDelay;
}

std::unique_ptr<platform::DraggingSession> SessionCoreCocoa::createDragSession()
{
    // The path list and the flag still describe the previous drag. beginDrag must run before the
    // items are read, as it is the step in which the initiator writes them.
    mLocalPathsInClipboard.clear();
    mPathsDroppedOnTarget = false;
    beginDrag();
    // The plain files the items stand for: a move of them out of the view is told to the initiator.
    for (const KT_Clipboard::Item& item : mClipboard.getItems())
        if (const KT_Clipboard::Item::Entry* file = item.findEntry({ KT_Clipboard::kFileKind, {}, false }))
            mLocalPathsInClipboard.push_back(boost::get<KT_Clipboard::Path>(file->value).string());
    std::vector<platform::DraggingItem> items = Clipboard::createDraggingItems(mClipboard, dataProvider());
    std::unique_ptr<platform::DraggingSession> session = platform::DraggingSession::begin(items, this);
    if (session)
        session->draggingFormation = platform::DraggingFormation::Stack;
    return session;
}

uint32_t SessionCoreCocoa::sourceOperationMask(platform::DraggingSession&, platform::DraggingContext)
{
    KT_DragDrop::Session* session = mHost.currentDragSession();
    // With no current session the mask passed on is 0, so the platform is offered Private alone.
    return toPlatformOperations(session != nullptr ? session->getClipboard().getOperations() : 0);
}

void SessionCoreCocoa::draggingSessionEnded(platform::DraggingSession&, cg::Point screenPoint, uint32_t operation)
{
    mHost.clearMouseButton();
    // The initiator hears of a move only when the operation is exactly Move and the drop was not
    // performed by this view, whose performDragOperation sets the flag. After either branch the
    // flag is false, ready for the next drag.
    if (operation == platform::kDragOperationMove && mInitiatorCache != nullptr && !mPathsDroppedOnTarget
        && !mLocalPathsInClipboard.empty())
        mInitiatorCache->handleDragSessionEnded(mLocalPathsInClipboard, 0);
    else
        mPathsDroppedOnTarget = false;
    // The host is told before reset(), while the core still holds this drag's state. The cached
    // initiator is let go last because the call above needs it.
    mHost.dragSessionEnded(mHost.currentDragSession(), mHost.screenToView(screenPoint));
    reset();
    mInitiatorCache = nullptr;
}

std::vector<std::string> SessionCoreCocoa::namesOfPromisedFilesDroppedAtDestination(const std::string& folderURL)
{
    const std::string destination = urlToPath(folderURL);
    KT_DragDrop::Session* session = mHost.currentDragSession();
    if (session == nullptr || destination.empty())
        return {};
    const KT_Clipboard::Item* promised = nullptr;
    // The loop runs on after a match, so the last item whose first entry is promised wins: of
    // promised A, plain B and promised C, C is taken. Promises behind a first entry are not
    // considered.
    for (const KT_Clipboard::Item& item : session->getClipboard().getItems())
        if (!item.getEntries().empty() && item.getEntries().front().promised)
            promised = &item;
    if (promised == nullptr)
        return {};
    const std::optional<KT_Clipboard::Path> file = promised->getPromisedFile(destination);
    if (!file || file->empty())
        return {};
    return { file->filename().string() };
}

void SessionCoreCocoa::provideDataForType(platform::Pasteboard* pasteboard, platform::PasteboardItem& item, const std::string& type)
{
    KT_Clipboard::Clipboard* clipboard = nullptr;
    // Data may be asked for when no drag session is current; the host's own clipboard answers
    // then.
    if (KT_DragDrop::Session* session = mHost.currentDragSession())
        clipboard = &session->getClipboard();
    else
        clipboard = &mHost.ownClipboard();
    if (type == platform::kPasteboardTypeFolder || type == platform::kPasteboardTypeFileURL)
        return;
    if (type == platform::kPasteboardTypeString) {
        if (std::optional<std::string> text = Clipboard::stringForPasteboardItem(*clipboard, item, type)) {
            // The core keeps a copy of the text handed out until the provider is told that the
            // pasteboard has finished with it.
            clipboardText = *text;
            item.setString(type, *text);
        }
        return;
    }
    if (type == platform::kPasteboardTypePromisedFileURL && pasteboard != nullptr) {
        // A missing paste location becomes an empty folder, for which
        // namesOfPromisedFilesDroppedAtDestination returns no name, so nothing is set.
        const std::string folder = pasteboard->stringForType(platform::kPasteboardTypePasteLocation).value_or("");
        // The item names the promised file's type; a type without an identifier of its own is answered as a
        // plain file URL.
        std::string contentType = item.stringForType(platform::kPasteboardTypePromisedFileContentType)
                                      .value_or(pasteboard->stringForType(platform::kPasteboardTypePromisedFileContentType)
                                                    .value_or(std::string()));
        if (contentType.empty())
            contentType = platform::kPasteboardTypeFileURL;
        const std::vector<std::string> names = namesOfPromisedFilesDroppedAtDestination(folder);
        if (names.empty())
            return;
        std::string base = folder;
        if (!base.empty() && base.back() != '/')
            base += '/';
        item.setString(contentType, base + platform::percentEscapePath(names.front()));
    }
}

// ---- destination ----

void SessionCoreCocoa::readPoint(platform::DraggingInfo& info)
{
    const Point p = mHost.globalToLocal(info.draggingLocation());
    setPoint(p.x, p.y);
    // Bits 17 to 20 of the flags, Shift, Control, Option and Command, move down to bits 0 to 3;
    // Caps Lock at bit 16 falls away. Shift with Command is 0x120000 and gives 9.
    mModifierKeys = (mHost.currentModifierFlags() >> 17) & 0xF;
}

void SessionCoreCocoa::sendFeedbackIfChanged()
{
    if (!mInfoTextUpdated)
        return;
    mHost.feedbackChanged(mHost.currentDragSession());
    mInfoTextUpdated = false;
}

uint32_t SessionCoreCocoa::draggingEntered(platform::DraggingInfo& info)
{
    // True for a drag armed by this view, and also when a foreign drag comes back after leaving,
    // since draggingExited does not reset. The clipboard is kept as it is and the last known count
    // and operation are answered.
    if (mState != kIdle) {
        info.setNumberOfValidItemsForDrop(mInfo.validItems);
        return destinationReply(mInfo.operation);
    }
    mLocalPathsInClipboard.clear();
    mPathsDroppedOnTarget = false;
    const uint32_t mask = info.draggingSourceOperationMask();
    mClipboard.clear();
    Clipboard::addItemsFromPasteboard(mClipboard, info.draggingPasteboard());
    mState = kDestination;
    // The clipboard has its items and allowed operations before the host begins the drop session
    // over it.
    mClipboard.setOperations(fromPlatformOperations(mask));
    mHost.beginDropSession(*this);
    info.setNumberOfValidItemsForDrop(static_cast<int>(mClipboard.getItems().size()));
    // The first update gives the real operation.
    return platform::kDragOperationNone;
}

uint32_t SessionCoreCocoa::draggingUpdated(platform::DraggingInfo& info)
{
    // Point and modifier keys are stored in the core first, so the host's update works with the
    // current ones.
    readPoint(info);
    const int operation = mHost.dragUpdated(mHost.currentDragSession());
    const uint32_t reply = destinationReply(operation);
    updateCursorImageFor(reply);
    if (info.numberOfValidItemsForDrop() != mInfo.validItems)
        info.setNumberOfValidItemsForDrop(mInfo.validItems);
    sendFeedbackIfChanged();
    return reply;
}

void SessionCoreCocoa::draggingExited(platform::DraggingInfo& info)
{
    readPoint(info);
    mHost.dragExited(mHost.currentDragSession());
    sendFeedbackIfChanged();
    // Leaving puts the count back to all items, whatever number the last update had accepted.
    // Items and state stay for a possible return.
    info.setNumberOfValidItemsForDrop(static_cast<int>(mClipboard.getItems().size()));
}

bool SessionCoreCocoa::prepareForDragOperation(platform::DraggingInfo&)
{
    KT_DragDrop::Session* session = mHost.currentDragSession();
    return session != nullptr && session->getOperation() != KT_DragDrop::kOperationNone;
}

bool SessionCoreCocoa::performDragOperation(platform::DraggingInfo&)
{
    const int result = mHost.performDrop(mHost.currentDragSession());
    // Set whatever the result is; for a drag that began in this view it keeps draggingSessionEnded
    // from reporting the paths as moved away.
    mPathsDroppedOnTarget = true;
    // Only the low byte decides: 0x101 counts as accepted, 0x100 as refused.
    return (result & 0xFF) != 0;
}

void SessionCoreCocoa::concludeDragOperation(platform::DraggingInfo&)
{
    mHost.dropConcluded();
}

void SessionCoreCocoa::draggingEnded(platform::DraggingInfo& info)
{
    mHost.clearMouseButton();
    mHost.dragExited(mHost.currentDragSession());
    // Pending feedback goes out before reset(), while the session's state is still there.
    sendFeedbackIfChanged();
    reset();
    info.draggingPasteboard().clearContents();
}

void SessionCoreCocoa::updateCursorImageFor(uint32_t reply)
{
    static const std::shared_ptr<const platform::Cursor> forbidden
        = platform::Cursor::system(platform::SystemCursor::OperationNotAllowed);
    // The cursor on top serves as the memory, so no flag is needed: replies of none, none, Copy
    // give a push, nothing, then a pop. A pop happens only when the forbidden cursor is the
    // current one, which leaves cursors pushed by others alone.
    const bool current = platform::Cursor::current() == forbidden.get();
    if (reply == platform::kDragOperationNone && !current)
        forbidden->push();
    else if (reply != platform::kDragOperationNone && current)
        platform::Cursor::pop();
}

} // namespace KT_Cocoa
