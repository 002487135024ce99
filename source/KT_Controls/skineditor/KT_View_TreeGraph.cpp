// The tree graph: listing one level, mouse gestures and drawing.

#include "KT_View_TreeGraph.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_parameter.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A control with any one of these three bits set gets its name in the fixed dark green in
// drawTexts.
constexpr int32_t kNameOverlayFlags = 0x1c000;

bool hiddenInEditor(const KT_ViewControl* c)
{
    return (c->getEditState() & KT_ViewControl::kEditExcluded) != 0;
}

} // namespace

void KT_View_TreeGraph::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_TreeGraph>,
        int(sizeof(KT_View_TreeGraph)), 24, 24, 0x1700, 6);
}

KT_View_TreeGraph::KT_View_TreeGraph(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_RowList(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_TreeGraph>;
    setDefaultName(kTypeName);
}

// Falls back to the edit root without storing it, and returns null when there is no view manager
// either, so callers must check the result.
KT_ViewControl* KT_View_TreeGraph::getOpenLevel() const
{
    return openLevel ? openLevel : mView ? mView->getEditRoot() : nullptr;
}

// Lists direct children of the open level, so depth is always 0. The loop runs on after a match
// because pullBack needs the full count.
KT_ViewControl* KT_View_TreeGraph::controlAtRow(int& depth, float y)
{
    depth = 0;
    const int row = int(y / float(rowHeight));
    if (y < 0 || row >= hitRows())
        return nullptr;
    // The first lookup stores the edit root as the open level; from then on a change of the edit
    // root no longer shows through getOpenLevel.
    if (!openLevel && mView)
        openLevel = mView->getEditRoot();
    if (!openLevel)
        return nullptr;
    KT_ViewControl* found = nullptr;
    int count = 0;
    for (KT_ViewControl* c = openLevel->firstChildControl(); c; c = c->nextControl()) {
        if (!c->isVisible(false))
            continue;
        if (count == firstRow + row)
            found = c;
        ++count;
    }
    pullBack(count);
    if (count < row)
        return nullptr;
    return found;
}

void KT_View_TreeGraph::lookUpTop()
{
    int depth = 0;
    controlAtRow(depth, 0);
}

bool KT_View_TreeGraph::mouseDown(vec2 point, int modifiers)
{
    dragged = nullptr;
    invalidate();
    const float x = point.x - mBounds.x;
    const float y = point.y - mBounds.y;
    if (inHeader({ x, y })) {
        // The whole header goes up one level here, whatever x is; at a level without a parent the
        // press does nothing more.
        KT_ViewControl* level = getOpenLevel();
        if (level && level->parentControl()) {
            openLevel = level->parentControl();
            firstRow = 0;
        }
        return false;
    }
    int depth = 0;
    KT_ViewControl* control = controlAtRow(depth, y - float(headerHeight));
    if (!control)
        return false;
    debugPrint("TOUCH %s", control->getName());
    const bool shift = (modifiers & kModShift) != 0;
    // Tested before the eye column and the selection, so opening a level leaves both unchanged. A
    // control without children falls through to the selection code.
    if (x > mBounds.w - float(rowHeight) && control->firstChildControl()) {
        openLevel = control;
        firstRow = 0;
        return false;
    }
    if (x < float(rowHeight)) {
        control->invalidate();
        const bool wasHidden = hiddenInEditor(control);
        // The exclusive or flips this one bit and keeps the other edit state bits. wasHidden was
        // read before, so the mode repeats the pressed row's change on rows dragged over.
        control->setEditState(control->getEditState() ^ kEditExcluded);
        mode = wasHidden ? kModeShow : kModeHide;
        return true;
    }
    if (!control->isSelected()) {
        mode = kModeSelect;
        if (!shift) {
            // Comes before the pressed control is selected below; the other way round the new
            // selection would be made first and then be followed by the null call. With shift held
            // it is skipped and the existing selection stays.
            if (mView)
                mView->selectControl(nullptr, false);
            mode = kModeMove;
            dragY = point.y;
            dragged = control;
        }
        if (mView)
            mView->selectControl(control, true);
        control->updateInspector();
        return true;
    }
    // Without shift the selection is left alone and the press may start a move; with shift the
    // control is deselected and a drag goes on deselecting.
    if (!shift) {
        mode = kModeMove;
        dragY = point.y;
        dragged = control;
    } else {
        if (mView)
            mView->selectControl(control, false);
        mode = kModeDeselect;
    }
    return true;
}

// Rows are looked up anew for each event, so scrolling during a drag brings further controls under
// the same gesture. Events beside the control are ignored and leave the mode as it is.
void KT_View_TreeGraph::mouseDrag(vec2 point, int)
{
    debugPrint("KT_View_TreeGraph::mouseDrag");
    const float x = point.x - mBounds.x;
    const float y = point.y - mBounds.y;
    if (x < 0 || x > mBounds.w)
        return;
    if (inHeader({ x, y })) {
        scrollBy(1);
        return;
    }
    int depth = 0;
    KT_ViewControl* control = controlAtRow(depth, y - float(headerHeight));
    if (!control) {
        scrollBy(-1);
        return;
    }
    switch (mode) {
    case kModeHide:
        control->invalidate();
        // Sets the bit where mouseDown flips it, so passing a row twice does not show it again.
        control->setEditState(control->getEditState() | kEditExcluded);
        break;
    case kModeShow:
        control->invalidate();
        control->setEditState(control->getEditState() & ~kEditExcluded);
        break;
    case kModeSelect:
        debugPrint("k_TreeViewPaintMode_Select");
        if (!control->isSelected()) {
            debugPrint("yep");
            if (mView)
                mView->selectControl(control, true);
            control->invalidate();
            control->updateInspector();
        }
        break;
    case kModeDeselect:
        if (control->isSelected()) {
            if (mView)
                mView->selectControl(control, false);
            control->invalidate();
        }
        break;
    case kModeMove:
        // Just the marker position changes here; the order of the controls changes in mouseUp.
        dragY = point.y;
        break;
    default:
        break;
    }
    invalidate();
}

void KT_View_TreeGraph::mouseUp(vec2 point, int)
{
    const float x = point.x - mBounds.x;
    const float y = point.y - mBounds.y;
    if (x < 0 || x > mBounds.w) {
        endGesture();
        return;
    }
    int depth = 0;
    KT_ViewControl* target = inHeader({ x, y }) ? nullptr : controlAtRow(depth, y - float(headerHeight));
    if (inHeader({ x, y }) || !target) {
        scrollBy(inHeader({ x, y }) ? 1 : -1);
        mode = kModeHide;
        return;
    }
    // Both controls come from the open level, so a move reorders siblings and never changes the
    // parent. A click without a drag ends on the dragged control itself and is left out.
    if (mode == kModeMove && dragged) {
        if (target == dragged) {
            debugPrint("on same!");
        } else {
            // The fraction tells which half of the row dragY lies in: with rows of 40, 90 below
            // the header is 2.25 and inserts before, 110 is 2.75 and inserts after.
            const float position = (dragY - (float(headerHeight) + mBounds.y)) / float(rowHeight);
            if (position - std::floor(position) < 0.5f) {
                debugPrint("inserting before %s", target->getName());
                dragged->insertBefore(target);
            } else {
                debugPrint("inserting after %s", target->getName());
                dragged->insertAfter(target);
            }
        }
    }
    endGesture();
}

void KT_View_TreeGraph::endGesture()
{
    mode = kModeHide;
    dragged = nullptr;
    invalidate();
    // The level is redrawn as well as this list, since hiding and reordering affect its children.
    if (KT_ViewControl* level = getOpenLevel())
        level->invalidate();
}

// Goes through the children once, applying the same visibility test as controlAtRow; the two must
// agree or a press would hit another row than the one drawn.
void KT_View_TreeGraph::draw(KT_Context* context)
{
    beginDraw(context);
    KT_ViewControl* level = getOpenLevel();
    const int rows = drawnRows();
    int index = 0;
    int drawn = 0;
    for (KT_ViewControl* c = level ? level->firstChildControl() : nullptr; c && drawn < rows; c = c->nextControl()) {
        if (!c->isVisible(false))
            continue;
        // index counts the visible children and drawn the rows on screen: with firstRow 3,
        // children 0 to 2 are skipped and child 3 becomes row 0.
        if (index++ < firstRow)
            continue;
        KT_Rect inner = drawRowFrame(context, drawn++, c->isSelected());
        KT_Graphic* eye = mView ? mView->findGraphicInTheme(hiddenInEditor(c) ? "empty" : "eye") : nullptr;
        drawLeftGraphic(context, eye, inner, "no eye");
        KT_Graphic* icon = nullptr;
        if (mView) {
            char name[64];
            // A control of type "NodeView" asks for "GUI_ItemIconNodeView" first, then for the
            // plain icon. A type name beyond 51 characters is cut to fit the buffer.
            std::snprintf(name, sizeof name, "GUI_ItemIcon%s", c->getTypeName() ? c->getTypeName() : "");
            icon = mView->findGraphicInTheme(name);
            if (!icon)
                icon = mView->findGraphicInTheme("GUI_ItemIcon");
        }
        drawLeftGraphic(context, icon, inner, "no icon");
        drawThumbnail(context, c, inner);
        drawTexts(context, c, inner);
        // Needed again because drawTexts may have left its green colour set.
        setTextColour(context);
        drawChildCount(context, inner, c->getNumChildren());
    }
    drawDropMarker(context);
}

// Sketches the control inside its parent and moves the left edge of rect past the sketch, so the
// texts start after it. Without a parent rect is unchanged.
void KT_View_TreeGraph::drawThumbnail(KT_Context* context, KT_ViewControl* control, KT_Rect& rect)
{
    KT_ViewControl* parent = control->parentControl();
    if (!parent)
        return;
    rect.x += 12;
    rect.w -= 12;
    const KT_Rect p = *parent->getPosition();
    const KT_Rect c = *control->getPosition();
    // The scale covers the union of both rectangles, so a control that sticks out of its parent
    // still fits.
    const float ux = std::min(p.x, c.x);
    const float uy = std::min(p.y, c.y);
    const float uw = std::max(p.x + p.w, c.x + c.w) - ux;
    const float uh = std::max(p.y + p.h, c.y + c.h) - uy;
    const float h = rect.h;
    // Guards the divisions below. The 12 taken off rect stays taken.
    if (uw <= 0 || uh <= 0)
        return;
    // Fits the height with 4 to spare, then limits the width to twice the height. For h = 38 and a
    // parent of 400 x 200 around the control, z is 34 / 200 = 0.17 and the width 68 stays under
    // 76; at 800 x 200 the width would be 136, so z becomes 76 / 800 = 0.095.
    float z = (h - 4) / uh;
    if (uw * z > 2 * h)
        z = 2 * h / uw;
    const KT_Rect frame { std::floor((p.x - ux) * z + rect.x) - 0.5f,
        std::floor((h - uh * z) * 0.5f + (p.y - uy) * z + rect.y) - 0.5f, std::floor(p.w * z), std::floor(p.h * z) };
    context->setColourRGBA8(0x000000FF);
    context->strokeRect(frame, 1);
    // Placed relative to the parent's frame. The minimum of 2 keeps a tiny control visible: a
    // width of 5 at z = 0.095 would floor to 0.
    const KT_Rect inner { frame.x + std::floor((c.x - p.x) * z), frame.y + std::floor((c.y - p.y) * z),
        std::max(2.0f, std::floor(c.w * z)), std::max(2.0f, std::floor(c.h * z)) };
    context->setColourRGBA8(0xFFFFFFFF);
    context->strokeRect(inner, 1);
    rect.x += 12 + frame.w;
    rect.w -= 12 + frame.w;
}

void KT_View_TreeGraph::drawTexts(KT_Context* context, KT_ViewControl* control, KT_Rect& rect)
{
    if (control->flags & kNameOverlayFlags)
        context->setColourRGBA8(0x004000FF);
    else
        setTextColour(context);
    // Takes the first short name found among the ports, skipping ports without a parameter or a
    // short name, then falls back to the label. If that is null too, the name stands alone on the
    // row.
    const char* second = nullptr;
    for (int i = 0; i < control->getNumPorts() && !second; ++i)
        if (KT_parameter* p = control->getParamInfo(i))
            second = p->shortName;
    if (!second)
        second = control->getLabel();
    KT_Rect r { rect.x, rect.y, rect.w - rect.h, rect.h };
    if (second) {
        r.y += 3;
        context->drawText(second, &r, 0, 2);
        context->setFontSize(10);
        context->drawText(control->getName(), &r, 0, 0);
        // beginDraw sets the size once for the whole list, so it must be put back or the child
        // count and the following rows would be drawn at 10.
        context->setFontSize(12);
    } else {
        context->drawText(control->getName(), &r, 0, 1);
    }
}
