#pragma once
// The host view's side of drag and drop: as source it turns a drag a control
// armed into a platform dragging session (after 10 units and 0.25 s), offers
// the session clipboard's items, keeps promised files and reports the end; as
// destination it reads what is dragged over the view into the same session
// clipboard and hands hover, drop and exit to the view manager. The host view
// owns one SessionCoreCocoa and forwards the platform's calls to it; what it
// needs of the host view and the view manager goes through DragHost.
// Main thread only.

#include "KT_DragDrop.h"

#include "PlatformDragging.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace KT_Cocoa {

/** Framework drop operations to the platform's (Private always added). [any] */
uint32_t toPlatformOperations(int operations);
/** The platform's drag operations to the framework's (Private gives both private bits). [any] */
int fromPlatformOperations(uint32_t operations);
/** The destination's reply: none stays none, anything else is translated with Private added. [any] */
uint32_t destinationReply(int operation);

/** What the drag logic asks of the host view and its view manager. */
class DragHost {
public:
    virtual ~DragHost() = default;
    /** The view manager's current drag session (over the core); null when none. */
    virtual KT_DragDrop::Session* currentDragSession() = 0;
    /** The view manager's own clipboard. */
    virtual KT_Clipboard::Clipboard& ownClipboard() = 0;
    virtual void beginDropSession(KT_DragDrop::SessionCore& core) = 0;
    virtual int dragUpdated(KT_DragDrop::Session* session) = 0;
    virtual void dragExited(KT_DragDrop::Session* session) = 0;
    virtual int performDrop(KT_DragDrop::Session* session) = 0;
    /** The view manager's dropConcluded. */
    virtual void dropConcluded() = 0;
    /** The view manager's dragSessionEnded with the end point in flipped view units. */
    virtual void dragSessionEnded(KT_DragDrop::Session* session, cg::Point point) = 0;
    /** Message 62 from the root control to the object tree with the session (the feedback changed). */
    virtual void feedbackChanged(KT_DragDrop::Session* session) = 0;
    /** The host view's currentMouseButton back to 0 (the platform swallowed the mouse-up). */
    virtual void clearMouseButton() = 0;
    /** globalToLocal: a window point to a GUI point. */
    virtual KT_DragDrop::SessionCore::Point globalToLocal(cg::Point windowPoint) = 0;
    /** A screen point in flipped view units (window conversion, view conversion, flip). */
    virtual cg::Point screenToView(cg::Point screenPoint) = 0;
    /** NSEvent's current modifier flags. */
    virtual uint32_t currentModifierFlags() = 0;
};

class SessionCoreCocoa : public KT_DragDrop::SessionCore,
                         public platform::DraggingSource,
                         public platform::DraggingDestination {
public:
    /** The pasteboard types the view registers as drop target, in order. */
    static const std::vector<std::string>& registeredDraggedTypes();
    static constexpr double kDragStartDistance = 10;
    static constexpr double kDragStartDelay = 0.25;

    explicit SessionCoreCocoa(DragHost& host);
    ~SessionCoreCocoa() override;

    // Source side
    /** Arms a drag: the clipboard cleared with the initiator, the GUI point kept, state 1. The core. */
    KT_DragDrop::SessionCore* setInitiator(KT_Clipboard::Initiator* initiator, KT_DragDrop::SessionCore::Point point);
    /** The last left mouse-down (view point and time). */
    void mouseDown(cg::Point location, double time);
    /** Whether an armed drag starts now: at least 10 view units (horizontal plus vertical distance) from
        the mouse-down and at least 0.25 s after it. */
    bool shouldStartDrag(cg::Point location, double time) const;
    /** Starts the platform drag: the initiator writes its items; one dragging item per clipboard item that
        yields a pasteboard item; stack formation. Null when nothing can be dragged. */
    std::unique_ptr<platform::DraggingSession> createDragSession();
    uint32_t sourceOperationMask(platform::DraggingSession& session, platform::DraggingContext context) override;
    void draggingSessionEnded(platform::DraggingSession& session, cg::Point screenPoint, uint32_t operation) override;
    /** Keeps the last promised item's promise in the folder; its file name, or none. */
    std::vector<std::string> namesOfPromisedFilesDroppedAtDestination(const std::string& folderURL);
    /** Lazy pasteboard data (pasteboard:item:provideDataForType:). */
    void provideDataForType(platform::Pasteboard* pasteboard, platform::PasteboardItem& item, const std::string& type);
    /** The data provider the pasteboard items hold (it forwards here while this core lives). */
    std::shared_ptr<platform::PasteboardItemDataProvider> dataProvider() const;

    // Destination side
    uint32_t draggingEntered(platform::DraggingInfo& info) override;
    uint32_t draggingUpdated(platform::DraggingInfo& info) override;
    void draggingExited(platform::DraggingInfo& info) override;
    bool prepareForDragOperation(platform::DraggingInfo& info) override;
    bool performDragOperation(platform::DraggingInfo& info) override;
    void concludeDragOperation(platform::DraggingInfo& info) override;
    void draggingEnded(platform::DraggingInfo& info) override;
    /** The forbidden cursor while the reply is none, pushed once and popped once an operation is possible. */
    void updateCursorImageFor(uint32_t reply);

    cg::Point mMouseDownLocation;
    double mMouseDownEventTime = 0;
    std::vector<std::string> mLocalPathsInClipboard;
    bool mPathsDroppedOnTarget = false;
    KT_Clipboard::Initiator* mInitiatorCache = nullptr;
    /** Cleared when the pasteboard no longer needs the view as data provider. */
    std::optional<std::string> clipboardText;

private:
    class Provider;
    void readPoint(platform::DraggingInfo& info);
    void sendFeedbackIfChanged();

    DragHost& mHost;
    std::shared_ptr<Provider> mProvider;
};

} // namespace KT_Cocoa
