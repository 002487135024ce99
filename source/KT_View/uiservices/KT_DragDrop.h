#pragma once
// A drag as the editor's drop targets see it: the dragged items on a clipboard
// of their own, the point, the modifier keys and the operation chosen last,
// and the feedback the current target gave. Receivers answer a hovering drag
// with feedback and take or refuse the drop. The desktop's drag and drop comes
// with the host view; tests fill sessions by hand. Main thread only.

#include "KT_Clipboard.h"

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

/** What a receiver tells a hovering drag: how many items it takes, the text shown at the pointer (a
    placeholder in it names the argument) and the operation chosen (0: the drop is refused). */
struct DropFeedback {
    int validItems = 0;
    std::string text = "Not Allowed";
    std::string argument;
    std::string placeholder;
    int operation = kOperationNone;
};

class Session {
public:
    KT_Clipboard::Clipboard& getClipboard() { return mClipboard; }
    float getX() const { return mX; }
    float getY() const { return mY; }
    void setPoint(float x, float y)
    {
        mX = x;
        mY = y;
    }
    int getModifierFlags() const { return mModifierFlags; }
    void setModifierFlags(int flags) { mModifierFlags = flags; }
    /** The operation of the feedback stored last. */
    int getOperation() const { return mFeedback.operation; }
    const DropFeedback& getFeedback() const { return mFeedback; }
    void setFeedback(DropFeedback feedback) { mFeedback = std::move(feedback); }
    /** Back to the refusing feedback. */
    void clearFeedback() { mFeedback = DropFeedback {}; }

private:
    KT_Clipboard::Clipboard mClipboard;
    float mX = 0;
    float mY = 0;
    int mModifierFlags = 0;
    DropFeedback mFeedback;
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
