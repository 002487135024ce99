// Cursors: the system kinds by theme name, custom cursors from images, the
// process's current cursor shown by every live host view.
#include "PlatformCursor.h"
#include "PlatformHostViewInternal.h"

#include <array>
#include <vector>

namespace platform {

namespace {
// Returned by reference so makeCurrent() can assign through it. The pointer owns nothing; the
// destructor clears it when the cursor it names dies.
const Cursor*& currentCursor()
{
    static const Cursor* cursor = nullptr;
    return cursor;
}

// Cursors that push() replaced, to come back on pop(); a destroyed cursor's entries become null (the
// default arrow).
std::vector<const Cursor*>& pushedCursors()
{
    static std::vector<const Cursor*> stack;
    return stack;
}

// The new pointer is stored before the views are told, so a view that asks Cursor::current() from
// setCursor() already gets it. Null means the default arrow.
void makeCurrent(const Cursor* cursor)
{
    if (currentCursor() == cursor)
        return;
    currentCursor() = cursor;
    for (HostView* view : liveHostViews())
        view->setCursor(cursor);
}
} // namespace

const char* themeNameOf(SystemCursor kind)
{
    switch (kind) {
    case SystemCursor::Arrow: return "left_ptr";
    case SystemCursor::DragCopy: return "copy";
    case SystemCursor::DragLink: return "alias";
    case SystemCursor::OperationNotAllowed: return "not-allowed";
    case SystemCursor::ResizeLeftRight: return "sb_h_double_arrow";
    case SystemCursor::ResizeUpDown: return "sb_v_double_arrow";
    case SystemCursor::PointingHand: return "hand2";
    case SystemCursor::Crosshair: return "crosshair";
    case SystemCursor::ContextualMenu: return "context-menu";
    case SystemCursor::ClosedHand: return "grabbing";
    case SystemCursor::OpenHand: return "grab";
    }
    return "left_ptr";
}

std::shared_ptr<const Cursor> Cursor::system(SystemCursor kind)
{
    // Sized by the last enumerator, so a kind added after OpenHand needs this bound moved. Each
    // slot fills on first request and keeps its cursor alive, even when the caller drops the
    // returned pointer.
    static std::array<std::shared_ptr<Cursor>, size_t(SystemCursor::OpenHand) + 1> cursors;
    std::shared_ptr<Cursor>& slot = cursors[size_t(kind)];
    if (!slot) {
        slot.reset(new Cursor());
        slot->mTheme = themeNameOf(kind);
    }
    return slot;
}

std::shared_ptr<const Cursor> Cursor::createWithImage(const Image& image, cg::Point hotSpot)
{
    if (!image.cgImage() || image.cgImage()->width() <= 0 || image.cgImage()->height() <= 0)
        return nullptr;
    std::shared_ptr<Cursor> cursor(new Cursor());
    cursor->mImage = image.cgImage();
    cursor->mWidth = image.width();
    cursor->mHeight = image.height();
    cursor->mHotSpot = hotSpot;
    return cursor;
}

Cursor::~Cursor()
{
    // Entries are nulled, not erased, so the stack keeps its depth and each pop() still matches
    // its push().
    for (const Cursor*& pushed : pushedCursors())
        if (pushed == this)
            pushed = nullptr;
    if (currentCursor() == this)
        makeCurrent(nullptr);
}

const Cursor* Cursor::current()
{
    return currentCursor();
}

void Cursor::set() const
{
    makeCurrent(this);
}

void Cursor::push() const
{
    // Pushed even when this cursor is already current; otherwise the matching pop() would take an
    // outer push's entry.
    pushedCursors().push_back(currentCursor());
    makeCurrent(this);
}

void Cursor::pop()
{
    if (pushedCursors().empty())
        return;
    // Copied out before pop_back() destroys the entry. It may be null, which brings back the
    // default arrow.
    const Cursor* previous = pushedCursors().back();
    pushedCursors().pop_back();
    makeCurrent(previous);
}

} // namespace platform
