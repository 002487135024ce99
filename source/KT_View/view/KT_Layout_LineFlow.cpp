/*
 * Lays child controls out from left to right in rows of one fixed height and starts a new row
 * where the next item would exceed the layout's width. doLayout walks the sibling list: each call
 * of a line function measures what fits, places it and returns the item that opens the next row,
 * or null when the walk is done. Mode 1 moves along the siblings two at a time and keeps such a
 * pair on one row. The rows together give the layout its height.
 */
#include "KT_Layout.h"

namespace KT_Layout {

namespace {

constexpr KT_View_Property::ItemName kAlignNames[] = { "min", "center", "max", "" };
constexpr KT_View_Property::ItemName kModeNames[] = { "none", "pairs", "" };

KT_ViewControl* asControl(KT_Tree* node) { return dynamic_cast<KT_ViewControl*>(node); }

/** The next sibling while it is a control; a sibling of another kind ends a walk. */
KT_ViewControl* following(KT_ViewControl* item) { return asControl(item->next); }

float width(KT_ViewControl* c) { return c->getPosition()->w; }

// moveBy takes an offset, so the target is turned into a difference: from x 10 to x 34 it moves by
// 24. A control already in place gets no call.
void placeAt(KT_ViewControl* c, float x, float y)
{
    const KT_Rect* box = c->getPosition();
    if (box->x != x || box->y != y)
        c->moveBy(false, false, x - box->x, y - box->y);
}

} // namespace

LineFlow::LineFlow(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : Base(viewMan, bounds)
{
    mCreator = &create<LineFlow>;
    setDefaultName(kTypeName);
    initLayoutSlots();
}

int LineFlow::getProperties(KT_View_Property* records, int capacity)
{
    using P = KT_View_Property;
    // The array size and the 7 passed to appendProperties have to change together when a record is
    // added.
    const KT_View_Property own[7] = {
        P::make("line height", P::kFloat, &lineHeight, 0, 999, 16),
        P::make("align line", P::kInt, &alignLine, 0, 2, 1, kAlignNames),
        P::make("align item (V)", P::kInt, &alignItemV, 0, 2, 1, kAlignNames),
        P::make("item spacing", P::kFloat, &itemSpacing, 0, 99, 0),
        P::make("margin H", P::kFloat, &marginH, 0, 99, 0),
        P::make("margin V", P::kFloat, &marginV, 0, 99, 0),
        P::make("line flow mode", P::kInt, &lineFlowMode, 0, 1, 0, kModeNames),
    };
    return appendProperties(records, capacity, 0, own, 7);
}

// With a width of 200 and 150 used, the row starts 0, 25 or 50 to the right of the left edge for
// min, center and max. Values other than 0 and 2 center.
float LineFlow::lineStart(float used) const
{
    switch (alignLine) {
    case 0:
        return mBounds.x;
    case 2:
        return mBounds.x + mBounds.w - used;
    default:
        return mBounds.x + nearest((mBounds.w - used) * 0.5f);
    }
}

float LineFlow::itemY(float lineY, float height) const
{
    switch (alignItemV) {
    case 0:
        return lineY;
    case 2:
        return lineY + lineHeight - height;
    default:
        return lineY + nearest((lineHeight - height) * 0.5f);
    }
}

void LineFlow::doLayout(KT_Context*, const KT_Rect&)
{
    // Without visible children, or with a width below 1, the height becomes 0 and the children
    // keep their positions.
    if (countVisibleChildren() == 0 || mBounds.w < 1) {
        setSize(mBounds.w, 0);
        return;
    }
    float y = mBounds.y;
    KT_ViewControl* item = asControl(firstChild);
    // The loop ends because a line function hands back either null or an item further along than
    // the one it was given. Three rows of height 16 make a height of 48.
    do {
        item = lineFlowMode == 1 ? layoutLine(item, y) : measureLine(item, y);
        y += lineHeight;
    } while (item);
    setSize(mBounds.w, y - mBounds.y);
}

// Two passes are needed, since the start of a centered or right-aligned row depends on its total
// width.
KT_ViewControl* LineFlow::measureLine(KT_ViewControl* first, float lineY)
{
    float used = 0;
    bool any = false;
    KT_ViewControl* next = nullptr;
    for (KT_ViewControl* item = first; item; item = following(item)) {
        if (!item->isVisible(true))
            continue;
        // Spacing counts only between items. With a width of 100, spacing 5 and items of 40, 40
        // and 30, the sums are 40, 85 and 120, so the third item opens the next row and used stays
        // 85.
        const float w = any ? used + itemSpacing + width(item) : width(item);
        // An item wider than the layout takes a line of its own, so every line makes progress.
        if (w > mBounds.w && any) {
            next = item;
            break;
        }
        used = w;
        any = true;
    }
    float x = lineStart(used);
    for (KT_ViewControl* item = first; item && item != next; item = following(item)) {
        if (!item->isVisible(true))
            continue;
        placeAt(item, x, itemY(lineY, item->getPosition()->h));
        x += width(item) + itemSpacing;
    }
    return next;
}

KT_ViewControl* LineFlow::layoutLine(KT_ViewControl* first, float lineY)
{
    float used = 0;
    bool any = false;
    KT_ViewControl* next = nullptr;
    KT_ViewControl* end = nullptr; // the unpartnered last item, left where it is
    for (KT_ViewControl* item = first; item;) {
        KT_ViewControl* partner = following(item);
        // A sibling that is not a control gives null here too. Past this check the partner exists,
        // and the placing loop relies on that by stopping at end.
        if (!partner) {
            end = item;
            break;
        }
        if (item->isVisible(true)) {
            // The two items of a pair touch; spacing goes between pairs. Pairs of 20+30 and 15+25
            // with spacing 5 use 50, then 95.
            float w = width(item) + width(partner);
            if (any)
                w += itemSpacing + used;
            if (w > mBounds.w && any) {
                next = item;
                break;
            }
            used = w;
            any = true;
        }
        item = following(partner);
    }
    float x = lineStart(used);
    for (KT_ViewControl* item = first; item && item != next && item != end;) {
        KT_ViewControl* partner = following(item);
        if (item->isVisible(true)) {
            placeAt(item, x, itemY(lineY, item->getPosition()->h));
            x += width(item);
            placeAt(partner, x, itemY(lineY, partner->getPosition()->h));
            x += width(partner) + itemSpacing;
        }
        item = following(partner);
    }
    return next;
}

void LineFlow::shiftChildrenToOrigin()
{
    KT_ViewControl* first = asControl(firstChild);
    if (!first)
        return;
    // Both offsets are taken before anything moves, because the loop moves the first child as
    // well. One shared offset keeps the arrangement of the children to each other.
    const float dx = mBounds.x + marginH - first->getPosition()->x;
    const float dy = mBounds.y + marginV - first->getPosition()->y;
    for (KT_ViewControl* item = first; item; item = following(item)) {
        item->moveBy(false, false, dx, dy);
        if (auto* inner = dynamic_cast<ILayouter*>(item))
            inner->shiftChildrenToOrigin();
    }
}

} // namespace KT_Layout
