/*
 * Runs a drag as a small state machine: a session is created once the drag pasteboard holds its
 * items, moveTo() tracks the destination under the pointer and the operation agreed with it, and
 * drop() or cancel() ends it. Both endings go through finish(), which tells the destination first
 * and the source second. After that, further moves, drops and cancels do nothing. The session
 * keeps raw pointers to source and destination, so both must stay alive while it may still call
 * them.
 */
#include "PlatformDragging.h"

namespace platform {

// The list order is the priority: an answer of Move and Copy together gives Copy. Zero, or only
// bits outside the list, gives None.
uint32_t chooseDragOperation(uint32_t operations)
{
    for (uint32_t op : { kDragOperationCopy, kDragOperationLink, kDragOperationGeneric, kDragOperationMove,
             kDragOperationDelete, kDragOperationPrivate })
        if (operations & op)
            return op;
    return kDragOperationNone;
}

std::unique_ptr<DraggingSession> DraggingSession::begin(const std::vector<DraggingItem>& items, DraggingSource* source)
{
    if (items.empty() || source == nullptr)
        return nullptr;
    std::vector<std::shared_ptr<PasteboardItem>> pasteboardItems;
    // Entries without a pasteboard item are skipped, so the valid count set below can be smaller
    // than items.size().
    for (const DraggingItem& item : items)
        if (item.item)
            pasteboardItems.push_back(item.item);
    Pasteboard& board = Pasteboard::drag();
    board.clearContents();
    if (pasteboardItems.empty() || !board.writeObjects(pasteboardItems))
        return nullptr;
    std::unique_ptr<DraggingSession> session(new DraggingSession());
    session->mSource = source;
    session->mValidItems = static_cast<int>(pasteboardItems.size());
    return session;
}

std::unique_ptr<DraggingSession> DraggingSession::beginForeign(
    const std::vector<std::shared_ptr<PasteboardItem>>& items, uint32_t operationMask)
{
    Pasteboard& board = Pasteboard::drag();
    board.clearContents();
    if (!board.writeObjects(items))
        return nullptr;
    std::unique_ptr<DraggingSession> session(new DraggingSession());
    // Consulted only because mSource stays null here; with a source, the mask is asked of it each
    // time.
    session->mForeignMask = operationMask;
    session->mValidItems = static_cast<int>(items.size());
    return session;
}

DraggingSession::~DraggingSession()
{
    // A session dropped in mid-drag still sends its closing messages, so source and destination
    // must outlive it.
    if (!mEnded)
        cancel(mLocation);
}

Pasteboard& DraggingSession::draggingPasteboard()
{
    return Pasteboard::drag();
}

uint32_t DraggingSession::draggingSourceOperationMask() const
{
    return mSource != nullptr ? mSource->sourceOperationMask(*const_cast<DraggingSession*>(this), mContext)
                              : mForeignMask;
}

uint32_t DraggingSession::moveTo(DraggingDestination* destination, cg::Point windowPoint, DraggingContext context)
{
    if (mEnded)
        return kDragOperationNone;
    // Stored before any callback, because destinations read the location through the info and the
    // source is asked for its mask with this context.
    mLocation = windowPoint;
    mContext = context;
    if (destination != mDestination) {
        if (mDestination != nullptr)
            mDestination->draggingExited(*this);
        mDestination = destination;
        mOperation = destination != nullptr ? destination->draggingEntered(*this) : kDragOperationNone;
    } else if (destination != nullptr) {
        mOperation = destination->draggingUpdated(*this);
    }
    // For example, an answer of Copy and Move against a source that allows only Move becomes Move.
    // With no destination the operation is already None and stays so.
    mOperation = chooseDragOperation(mOperation & draggingSourceOperationMask());
    return mOperation;
}

uint32_t DraggingSession::drop(cg::Point screenPoint, uint32_t outsideOperation)
{
    if (mEnded)
        return kDragOperationNone;
    uint32_t performed = kDragOperationNone;
    if (mDestination == nullptr) {
        performed = chooseDragOperation(outsideOperation & draggingSourceOperationMask());
    } else if (mOperation != kDragOperationNone && mDestination->prepareForDragOperation(*this)
        && mDestination->performDragOperation(*this)) {
        mDestination->concludeDragOperation(*this);
        performed = mOperation;
    }
    finish(screenPoint, performed);
    return performed;
}

void DraggingSession::cancel(cg::Point screenPoint)
{
    if (mEnded)
        return;
    if (mDestination != nullptr)
        mDestination->draggingExited(*this);
    finish(screenPoint, kDragOperationNone);
}

void DraggingSession::finish(cg::Point screenPoint, uint32_t operation)
{
    // State is settled before the callbacks, so a drop(), cancel() or moveTo() made from inside
    // them returns at once instead of ending the drag twice.
    mEnded = true;
    DraggingDestination* destination = mDestination;
    mDestination = nullptr;
    if (destination != nullptr)
        destination->draggingEnded(*this);
    if (mSource != nullptr)
        mSource->draggingSessionEnded(*this, screenPoint, operation);
}

} // namespace platform
