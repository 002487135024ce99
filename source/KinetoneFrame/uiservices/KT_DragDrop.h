#pragma once
// A drag as the editor's drop targets see it: the dragged items on a clipboard
// of their own, the point, the modifier keys and the operation chosen last,
// and the feedback the current target gave. Receivers answer a hovering drag
// with feedback and take or refuse the drop. The desktop's drag and drop comes
// with the host view; tests fill sessions by hand. Main thread only.

#include "KT_Clipboard.h"
#include "KT_StringProvider.h"

#include <cstdint>
#include <memory>
#include <string>

namespace KT_DragDrop {

/** Drop operations, as bits of a mask. */
enum Operation : int {
    kOperationNone = 0,
    kOperationGeneric = 1,
    kOperationMove = 2,
    kOperationCopy = 4,
    kOperationLink = 8,
    kOperationPrivateA = 16,
    kOperationPrivateB = 32,
};

/** Modifier flags of a drag. */
enum Modifier : int { kModifierShift = 1, kModifierControl = 2, kModifierOption = 4, kModifierCommand = 8 };

/** What a receiver tells a hovering drag: how many items it takes, the text shown at the pointer ("%1" or a
    named placeholder in it stands for the argument) and the operation chosen (0: the drop is refused). */
struct DropFeedback {
    int validItems = 0;
    std::string text = "Not Allowed";
    std::string argument;
    /** The name of the text's named placeholder; empty when the text uses "%1". */
    std::string argumentName;
    int operation = kOperationNone;
};

/** The state of one view's drag, source and destination side alike. The host view keeps one; the view
    manager wraps it in a Session for the receivers. */
class SessionCore {
public:
    /** No drag; a drag armed or running from this view; a drag from elsewhere over this view. */
    enum State : int32_t { kIdle = 0, kSource = 1, kDestination = 2 };
    struct Point {
        float x = 0;
        float y = 0;
    };
    /** The current drop feedback (affected items, message texts, operation). */
    using Info = DropFeedback;

    virtual ~SessionCore() = default;
    /** Empties the clipboard, state idle, no affected items and no operation, the message back to "Not
        Allowed"; marks the text as updated when the old message was not empty. [main] */
    virtual void reset();
    /** Asks the clipboard's initiator to write its items and allowed operations into the clipboard (nothing
        without one). [main] */
    void beginDrag();
    void setPoint(float x, float y) { mMousePoint = { x, y }; }
    /** Stores feedback; a changed text, or an equal non-empty text with another argument, marks the text as
        updated. [main] */
    void setInfo(Info info);

    int32_t mState = kIdle;
    KT_Clipboard::Clipboard mClipboard;
    Point mMousePoint;
    uint32_t mModifierKeys = 0;
    Point mLocalMousePoint;
    Info mInfo;
    bool mInfoTextUpdated = false;
    /** A flag receivers may set and read through the session; it survives reset. */
    bool mUserFlag = false;
    /** Feedback a receiver may keep from the drag's entry; it survives reset. */
    Info mEntryFeedback;
};

/** A drag as the receivers see it: over the host view's session core, or over one of its own. As a string
    provider it gives the feedback text to display. */
class Session : public KT_StringProvider {
public:
    Session() : mOwnCore(std::make_unique<SessionCore>()), mCore(mOwnCore.get()) {}
    explicit Session(SessionCore* core) : mCore(core) {}
    virtual ~Session() = default;
    SessionCore* getCore() const { return mCore; }
    KT_Clipboard::Clipboard& getClipboard() { return mCore->mClipboard; }
    float getX() const { return mCore->mMousePoint.x; }
    float getY() const { return mCore->mMousePoint.y; }
    void setPoint(float x, float y) { mCore->setPoint(x, y); }
    int getModifierFlags() const { return static_cast<int>(mCore->mModifierKeys); }
    void setModifierFlags(int flags) { mCore->mModifierKeys = static_cast<uint32_t>(flags); }
    /** The operation of the feedback stored last. */
    int getOperation() const { return mCore->mInfo.operation; }
    const DropFeedback& getFeedback() const { return mCore->mInfo; }
    void setFeedback(DropFeedback feedback) { mCore->setInfo(std::move(feedback)); }
    /** Chooses the operation among the offered ones the source allows (Option asks for copy where move is the
        default, Command for move where copy is), stores it in the feedback and as the current one. [main] */
    int selectOperation(DropFeedback& feedback, int offered, bool moveIsDefault);
    /** No target under the pointer: the refusing text, no items, no operation, no argument. [main] */
    void clearFeedback();
    /** The drag left the editor: no operation, no text; every dragged item counts, which is returned. [main] */
    int resetFeedbackOnExit();
    void setEntryFeedback(DropFeedback feedback) { mCore->mEntryFeedback = std::move(feedback); }
    const DropFeedback& getEntryFeedback() const { return mCore->mEntryFeedback; }
    /** The feedback text with its argument in place (the named placeholder, else the first "%1"). [main] */
    std::string getString() override;
    virtual void setUserFlag(bool flag) { mCore->mUserFlag = flag; }
    virtual bool getUserFlag() const { return mCore->mUserFlag; }

private:
    std::unique_ptr<SessionCore> mOwnCore;
    SessionCore* mCore;
};

/** A drop target. */
class Receiver {
public:
    virtual ~Receiver() = default;
    virtual void dragEntered(Session* session) = 0;
    virtual DropFeedback dragUpdated(Session* session) = 0;
    virtual void dragExited(Session* session) = 0;
    /** Whether the drop was taken. */
    virtual bool handleDrop(Session* session) = 0;
};

} // namespace KT_DragDrop
