// The node view: listing, mouse gestures, renaming and drawing.

#include "KT_View_NodeView.h"

#include "KT_BuiltinControls.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"
#include "KT_ViewNode.h"

#include <cmath>
#include <cstring>

namespace {

// Yields null for a null pointer as well as for a tree object of another type, so callers can pass
// a parent or sibling link unchecked and test the result once.
KT_ViewNode* asNode(KT_Tree* tree)
{
    return dynamic_cast<KT_ViewNode*>(tree);
}

// Looks at the raw child link, so a node counts as having children even when none of them would be
// listed.
bool hasChildren(const KT_ViewNode* node)
{
    return node->firstChild != nullptr;
}

} // namespace

void KT_View_NodeView::registerType()
{
    KT_BuiltinControls::bind(kTypeName, &KT_BuiltinControls::create<KT_View_NodeView>, int(sizeof(KT_View_NodeView)),
        240, 240, 0x1700, 6);
}

KT_View_NodeView::KT_View_NodeView(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_View_RowList(viewMan, bounds)
{
    mCreator = &KT_BuiltinControls::create<KT_View_NodeView>;
    setDefaultName(kTypeName);
}

// Stores the bare pointer, so the node has to stay alive until another one is set. Null is
// accepted and leaves the list empty. The active node and the gesture mode are not reset here.
void KT_View_NodeView::setRoot(KT_ViewNode* node)
{
    topNode = node;
    firstRow = 0;
    invalidate();
}

// Counts in pre-order, a node before its children, and keeps walking after the match because
// callers need the full total. The caller must set found to null first: it stays untouched when
// index lies past the end. The node itself must not be null and is not counted.
int KT_View_NodeView::countRows(KT_ViewNode* node, int depth, KT_ViewNode*& found, int index, int& foundDepth)
{
    int n = 0;
    for (KT_Tree* t = node->firstChild; t; t = t->next) {
        KT_ViewNode* child = asNode(t);
        if (!child)
            continue;
        if (!child->isNodeVisible()) {
            debugPrint("invisible - %s", child->getName());
            continue;
        }
        // Compared before n grows, so index is zero-based within this subtree.
        if (n == index) {
            found = child;
            foundDepth = depth;
        }
        ++n;
        // The recursive call takes the index relative to the child's own subtree. With index 3 and
        // an open first child that has two leaves, n is 1 after that child, the recursion looks
        // for index 2 among rows 0 and 1, returns 2, and the next sibling matches at n = 3. Once a
        // match is behind, the passed index is negative and cannot match again. Depth runs from 0
        // to kMaxDepth, and anything deeper is neither counted nor found.
        if (depth < kMaxDepth && child->isExpandable() && !child->isCollapsed() && hasChildren(child))
            n += countRows(child, depth + 1, found, index - n, foundDepth);
    }
    return n;
}

// Despite looking like a plain query, this can change firstRow and request a redraw through
// pullBack.
KT_ViewNode* KT_View_NodeView::nodeAtRow(int& depth, float y)
{
    const int row = int(y / float(rowHeight));
    // The sign needs its own test: int() truncates toward zero, so y = -5 would otherwise land in
    // row 0.
    if (y < 0 || row >= hitRows() || !topNode)
        return nullptr;
    KT_ViewNode* found = nullptr;
    depth = 0;
    // The list index is the row on screen plus the scroll position: with rows of 40, y = 90 is row
    // 2, and with firstRow 5 that looks up index 7. The lookup comes before the pull-back, so the
    // result belongs to the scroll position that was in force on entry.
    const int total = countRows(topNode, 0, found, firstRow + row, depth);
    pullBack(total);
    if (total < row) {
        debugPrint("nthObject > numNodes %d - %d", row, total);
        return nullptr;
    }
    return found;
}

// Called for the side effect of nodeAtRow; the node it finds is dropped.
void KT_View_NodeView::lookUpTop()
{
    int depth = 0;
    nodeAtRow(depth, 0);
}

// Unlike countRows, this goes into collapsed nodes and has no depth limit, so it also reaches
// nodes that have no row at the moment. A null node does nothing.
void KT_View_NodeView::setSelectionRecursive(KT_ViewNode* node, bool selected, bool includeHidden)
{
    for (KT_Tree* t = node ? node->firstChild : nullptr; t; t = t->next) {
        KT_ViewNode* child = asNode(t);
        if (!child)
            continue;
        if (!child->isNodeVisible()) {
            debugPrint("invisible - %s", child->getName());
            continue;
        }
        // A hidden node may be skipped here, but its children are still visited below.
        if (includeHidden || !child->isHidden())
            child->setSelected(selected);
        if (hasChildren(child))
            setSelectionRecursive(child, selected, includeHidden);
    }
}

bool KT_View_NodeView::canDrop(KT_ViewNode* target, KT_ViewNode* dragged)
{
    if (target == topNode)
        return true;
    // The walk starts at the target itself, which also rejects a drop on the same node. Without
    // the ancestor check a node could be moved into its own subtree and the tree would become a
    // cycle.
    for (KT_Tree* t = target; t && t != topNode; t = t->parent) {
        if (t == dragged) {
            debugPrint("Collision: on same!");
            return false;
        }
    }
    return true;
}

// Tests the zones in a fixed order: header, empty space, right column, eye column, fold triangle,
// then the row body. The presses that set a mode for a following drag return true; navigation,
// folding and clearing the selection return false.
bool KT_View_NodeView::mouseDown(vec2 point, int modifiers)
{
    activeNode = nullptr;
    // Clearing this makes receiveMessage ignore a rename answer that arrives after the press.
    renaming = false;
    invalidate();
    // Without a top node there is nothing to press on.
    if (!topNode)
        return false;
    const float x = point.x - mBounds.x;
    const float y = point.y - mBounds.y;
    if (inHeader({ x, y })) {
        // The up zone is a square as wide as the header is high. The rest of the header clears the
        // selection.
        if (x <= float(headerHeight)) {
            if (KT_ViewNode* up = asNode(topNode->parent)) {
                topNode = up;
                firstRow = 0;
            }
        } else {
            topNode->deselectAll();
        }
        return false;
    }
    int depth = 0;
    KT_ViewNode* node = nodeAtRow(depth, y - float(headerHeight));
    if (!node) {
        topNode->deselectAll();
        return false;
    }
    debugPrint("TOUCH %s", node->getName());
    const bool shift = (modifiers & kModShift) != 0;
    // Needs children, so on a leaf the right column falls through and acts as part of the row
    // body.
    if (x > mBounds.w - float(rowHeight) && hasChildren(node)) {
        topNode = node;
        firstRow = 0;
        return false;
    }
    if (x < float(rowHeight)) {
        node->touch();
        // The state before the toggle picks the mode, so a drag gives the other rows the same
        // state as the pressed one.
        const bool wasHidden = node->isHidden();
        node->setHidden(!wasHidden);
        mode = wasHidden ? kModeShow : kModeHide;
        return true;
    }
    // The fold zone widens with depth: with indent 32 and rows of 40 it ends at x = 50 for depth 0
    // and at 82 for depth 1. The eye column was handled above, so it starts at rowHeight.
    if (node->isExpandable() && hasChildren(node) && x < float(int(float(depth * indent + rowHeight) + 10))) {
        node->setCollapsed(!node->isCollapsed());
        return false;
    }
    if (node->isSelected()) {
        if (shift) {
            node->setSelected(false);
            mode = kModeDeselect;
        } else {
            // A press on a selected node keeps the whole selection, yet activeNode is the single
            // node that moves.
            mode = kModeMove;
            dragY = point.y;
            activeNode = node;
        }
        return true;
    }
    mode = kModeSelect;
    if (!shift) {
        // Has to run before the pressed node is selected below, or it would clear that node too.
        // Hidden nodes are included so none stays selected out of sight.
        setSelectionRecursive(topNode, false, true);
        mode = kModeMove;
        dragY = point.y;
        activeNode = node;
    }
    node->setSelected(true);
    return true;
}

void KT_View_NodeView::mouseDrag(vec2 point, int)
{
    debugPrint("KT_View_NodeView::mouseDrag");
    const float x = point.x - mBounds.x;
    const float y = point.y - mBounds.y;
    if (x < 0 || x > mBounds.w)
        return;
    // Each drag event over the header, or above it, scrolls one row up; past the last row it
    // scrolls down instead.
    if (inHeader({ x, y })) {
        scrollBy(1);
        return;
    }
    int depth = 0;
    KT_ViewNode* node = nodeAtRow(depth, y - float(headerHeight));
    if (!node) {
        scrollBy(-1);
        return;
    }
    // The paint modes set a fixed state and do not toggle, so crossing a row twice leaves it as
    // the first pass did.
    switch (mode) {
    case kModeHide:
        node->touch();
        node->setHidden(true);
        break;
    case kModeShow:
        node->touch();
        node->setHidden(false);
        break;
    case kModeSelect:
        debugPrint("k_TreeViewPaintMode_Select");
        if (!node->isSelected()) {
            debugPrint("yep");
            node->setSelected(true);
            node->touch();
        }
        break;
    case kModeDeselect:
        if (node->isSelected()) {
            node->setSelected(false);
            node->touch();
        }
        break;
    case kModeMove:
        dragY = point.y;
        break;
    default:
        break;
    }
    invalidate();
}

// A plain click also ends here in kModeMove with target equal to activeNode; canDrop refuses that,
// so nothing moves.
void KT_View_NodeView::mouseUp(vec2 point, int)
{
    const float x = point.x - mBounds.x;
    const float y = point.y - mBounds.y;
    if (x < 0 || x > mBounds.w) {
        endGesture();
        return;
    }
    int depth = 0;
    KT_ViewNode* target = inHeader({ x, y }) ? nullptr : nodeAtRow(depth, y - float(headerHeight));
    if (inHeader({ x, y }) || !target) {
        scrollBy(inHeader({ x, y }) ? 1 : -1);
        // Leaving kModeMove drops nothing and takes the drop marker away.
        mode = kModeHide;
        return;
    }
    if (mode == kModeMove && activeNode && canDrop(target, activeNode))
        drop(target);
    endGesture();
}

// Expects activeNode to be set and canDrop to have passed. The upper half of a row inserts before
// the target; the lower half goes into a folder, or after a node that takes no children.
void KT_View_NodeView::drop(KT_ViewNode* target)
{
    // dragY is in the same coordinates as mBounds, so the control's top and the header come off
    // first. With mBounds.y 100, a header of 24 and rows of 40, dragY 214 gives 2.25 and f = 0.25,
    // which is before; 234 gives 2.75, which is into or after.
    const float position = (dragY - (float(headerHeight) + mBounds.y)) / float(rowHeight);
    const float f = position - std::floor(position);
    KT_ViewNode* moved = activeNode;
    if (f < 0.5f) {
        debugPrint("inserting before %s", target->getName());
        moved->insertBefore(target);
    } else if (target->acceptsChildren() && hasChildren(target)) {
        KT_Tree* first = target->firstChild;
        debugPrint("inserting into folder before %s", first->getName());
        // Already the folder's first child: nothing to move.
        if (first == moved)
            return;
        moved->insertBefore(first);
    } else if (target->acceptsChildren()) {
        debugPrint("inserting into folder %s", target->getName());
        moved->remove();
        target->add(moved);
    } else {
        debugPrint("inserting after %s", target->getName());
        moved->insertAfter(target);
    }
    moved->notifyChanged();
}

void KT_View_NodeView::endGesture()
{
    mode = kModeHide;
    activeNode = nullptr;
    invalidate();
    if (topNode)
        topNode->touch();
}

void KT_View_NodeView::doubleClick(vec2 point, int)
{
    if (!topNode)
        return;
    int depth = 0;
    KT_ViewNode* node = nodeAtRow(depth, point.y - mBounds.y - float(headerHeight));
    if (!node || !node->canRename() || !mView)
        return;
    // Both must be set before the input starts, because receiveMessage needs them to apply the
    // name.
    activeNode = node;
    renaming = true;
    // A longer name is cut to whole UTF-8 characters that fit the buffer with its terminator.
    KT_ViewMan::copyEnteredText(nameBuffer, int(sizeof nameBuffer), node->getName() ? node->getName() : "");
    // The input works on nameBuffer itself, which is a member so that it outlives this call;
    // receiveMessage reads the result from it.
    mView->startTextInputInplace(this, int(sizeof nameBuffer), nameBuffer, nullptr);
}

void KT_View_NodeView::receiveMessage(KT_Object* sender, int message, int value, void* data)
{
    if (message == kMessageRenameEnded && !(getEditState() & kEditMode)) {
        if (renaming && activeNode) {
            activeNode->setName(nameBuffer);
            invalidate();
        }
        return;
    }
    KT_ViewControl::receiveMessage(sender, message, value, data);
}

// Uses firstRow as it stands and does not pull it back; that happens in nodeAtRow.
void KT_View_NodeView::draw(KT_Context* context)
{
    beginDraw(context);
    const int rows = drawnRows();
    for (int i = 0; i < rows && topNode; ++i) {
        KT_ViewNode* node = nullptr;
        int depth = 0;
        // Walks the list from the start for each drawn row, so the cost grows with rows times
        // listed nodes.
        countRows(topNode, 0, node, firstRow + i, depth);
        if (!node)
            break;
        KT_Rect inner = drawRowFrame(context, i, node->isSelected());
        KT_Graphic* eye = mView ? mView->findGraphicInTheme(node->isHidden() ? "empty" : "eye") : nullptr;
        drawLeftGraphic(context, eye, inner, "no eye");
        inner.x += float(depth * indent);
        inner.w -= float(depth * indent);
        if (node->isExpandable() && hasChildren(node)) {
            context->setColourRGBA8(0x000000FF);
            const float rh = float(rowHeight);
            if (!node->isCollapsed()) {
                const vec2 p { inner.x, inner.y + (rh - 8) / 2 + 1 };
                vec2 tri[] = { p, p + vec2 { 5, 8 }, p + vec2 { 10, 0 } };
                context->fillPath(tri, 3, nullptr);
            } else {
                const vec2 p { inner.x + 1, inner.y + (rh - 8) / 2 };
                vec2 tri[] = { p, p + vec2 { 0, 10 }, p + vec2 { 8, 5 } };
                context->fillPath(tri, 3, nullptr);
            }
            // Rows without a triangle skip this shift, so their icon sits 12 further left than a
            // folder's at the same depth.
            inner.x += 12;
            inner.w -= 12;
        }
        KT_Graphic* icon = node->getIcon();
        if (!icon && mView)
            icon = mView->findGraphicInTheme("GUI_ItemIcon");
        drawLeftGraphic(context, icon, inner, "no icon");
        setTextColour(context);
        // The width gives up 10 for the left gap and one row height at the right for the child
        // count.
        const KT_Rect nameRect { inner.x + 10, inner.y, inner.w - 10 - inner.h, inner.h };
        context->drawText(node->getName(), &nameRect, 0, 1);
        drawChildCount(context, inner, node->getNumChildren());
    }
    drawDropMarker(context);
    if (!topNode)
        return;
    setTextColour(context);
    KT_Rect header { mBounds.x, mBounds.y, mBounds.w, float(headerHeight) };
    if (topNode->parent) {
        const KT_Rect up { header.x, header.y, float(headerHeight), float(headerHeight) };
        context->drawText("up", &up, 1, 1);
        header.x += float(headerHeight);
        header.w -= float(headerHeight);
    }
    context->drawText(topNode->getName(), &header, 1, 1);
}
