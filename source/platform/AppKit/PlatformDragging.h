#pragma once
// Drag and drop inside the process (NSDraggingSource, NSDraggingDestination,
// NSDraggingSession, NSDraggingInfo). A session carries items on the dragging
// pasteboard from a source (one of our views, or none for a drag that comes
// from another program) over destinations, which answer operations with the
// platform's values, to a drop or a cancel. The desktop's drag protocol
// (XDND) drives the same session when a display exists. Main thread only.

#include "PlatformCG.h"
#include "PlatformPasteboard.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class DraggingSession;

/** Where a drag goes next to a destination (NSDraggingContext). */
enum class DraggingContext { OutsideApplication, WithinApplication };

/** The start of a drag (NSDraggingSource). */
class DraggingSource {
public:
    virtual ~DraggingSource() = default;
    /** The operations the source allows in that context. */
    virtual uint32_t sourceOperationMask(DraggingSession& session, DraggingContext context) = 0;
    /** The drag ended at a screen point with the operation the destination performed (None when it was
        refused or cancelled). */
    virtual void draggingSessionEnded(DraggingSession& session, cg::Point screenPoint, uint32_t operation) = 0;
};

/** What a destination learns of a drag (NSDraggingInfo). */
class DraggingInfo {
public:
    virtual ~DraggingInfo() = default;
    virtual Pasteboard& draggingPasteboard() = 0;
    /** The source's allowed operations. */
    virtual uint32_t draggingSourceOperationMask() const = 0;
    /** The drag point in the destination's window (bottom-left origin). */
    virtual cg::Point draggingLocation() const = 0;
    /** The source inside this process; null for a drag from another program. */
    virtual DraggingSource* draggingSource() const = 0;
    /** The number of items the destination says it takes (shown by the drag image). */
    virtual int numberOfValidItemsForDrop() const = 0;
    virtual void setNumberOfValidItemsForDrop(int count) = 0;
};

/** A drop target (NSDraggingDestination). */
class DraggingDestination {
public:
    virtual ~DraggingDestination() = default;
    virtual uint32_t draggingEntered(DraggingInfo& info) = 0;
    virtual uint32_t draggingUpdated(DraggingInfo& info) = 0;
    virtual void draggingExited(DraggingInfo& info) = 0;
    virtual bool prepareForDragOperation(DraggingInfo& info) = 0;
    virtual bool performDragOperation(DraggingInfo& info) = 0;
    virtual void concludeDragOperation(DraggingInfo& /*info*/) {}
    /** The drag is over, dropped here or not (sent to the destination it was over last). */
    virtual void draggingEnded(DraggingInfo& /*info*/) {}
};

/** The one operation a drag performs out of an answered mask: copy, link, generic, move, delete, then private
    (a destination that answers an operation with Private added gets that operation). [any] */
uint32_t chooseDragOperation(uint32_t operations);

/** One dragged item: its pasteboard item and where its image starts, in the source view. */
struct DraggingItem {
    std::shared_ptr<PasteboardItem> item;
    cg::Rect frame;
};

/** NSDraggingFormation. */
enum class DraggingFormation { Default = 0, None = 1, Pile = 2, List = 3, Stack = 4 };

/** A running drag. Moves and the drop are driven by whoever stands for the pointer: tests, or the XDND
    bridge. */
class DraggingSession : public DraggingInfo {
public:
    /** Starts a drag of our own: the dragging pasteboard is cleared and gets the items. [main] Null without
        items or source. */
    static std::unique_ptr<DraggingSession> begin(const std::vector<DraggingItem>& items, DraggingSource* source);
    /** A drag from another program: the dragging pasteboard is cleared and gets the items; the allowed
        operations are given. [main] */
    static std::unique_ptr<DraggingSession> beginForeign(
        const std::vector<std::shared_ptr<PasteboardItem>>& items, uint32_t operationMask);
    ~DraggingSession() override;

    DraggingFormation draggingFormation = DraggingFormation::Default;

    /** Moves the pointer over a destination (null: over nothing of ours), at a point of its window: leaving
        one destination sends it draggingExited:, reaching one draggingEntered:, staying draggingUpdated:.
        The operation chosen (chooseDragOperation) from the answer masked by the allowed ones. [main] */
    uint32_t moveTo(DraggingDestination* destination, cg::Point windowPoint, DraggingContext context);
    /** Drops at the last point: prepare, perform, conclude on the destination when it answered an
        operation; then the destination hears draggingEnded: and the source the end with the performed
        operation (or the one `outsideOperation` names when over nothing of ours: another program took it).
        The operation performed. [main] */
    uint32_t drop(cg::Point screenPoint, uint32_t outsideOperation = kDragOperationNone);
    /** Ends without a drop (Escape, or released where nothing takes it). [main] */
    void cancel(cg::Point screenPoint);
    bool isEnded() const { return mEnded; }
    /** The operation the current destination answered last. */
    uint32_t currentOperation() const { return mOperation; }

    Pasteboard& draggingPasteboard() override;
    uint32_t draggingSourceOperationMask() const override;
    cg::Point draggingLocation() const override { return mLocation; }
    DraggingSource* draggingSource() const override { return mSource; }
    int numberOfValidItemsForDrop() const override { return mValidItems; }
    void setNumberOfValidItemsForDrop(int count) override { mValidItems = count; }

private:
    DraggingSession() = default;
    void finish(cg::Point screenPoint, uint32_t operation);

    DraggingSource* mSource = nullptr;
    DraggingDestination* mDestination = nullptr;
    DraggingContext mContext = DraggingContext::WithinApplication;
    uint32_t mForeignMask = 0;
    uint32_t mOperation = kDragOperationNone;
    cg::Point mLocation;
    int mValidItems = 0;
    bool mEnded = false;
};

} // namespace platform
