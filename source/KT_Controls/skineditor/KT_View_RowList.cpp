// The rows, scrolling and row drawing of the node view and the tree graph.

#include "KT_View_RowList.h"

#include "KT_Colour.h"
#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_ViewMan.h"

#include <algorithm>
#include <cstdio>

// The five slots follow the order of kColourNames, and the drawing code reads them by number: 0
// background, 1 border, 2 text, 3 cell, 4 selected cell. Reordering the names means changing those
// numbers too.
KT_View_RowList::KT_View_RowList(KT_ViewMan* viewMan, const KT_Rect* bounds)
    : KT_ViewControl(viewMan, bounds)
{
    KT_ControlClassDescriptor d;
    d.numColours = 5;
    d.colourNames = kColourNames;
    initSlots(d);
}

// Keeps the view filled when the list shrinks. With 12 items, 10 visible rows and firstRow 5, the
// end would be at 15, so firstRow becomes 2; a list shorter than the view gives 0.
int KT_View_RowList::pullBack(int total)
{
    const int visible = hitRows();
    if (total < firstRow + visible) {
        const int pulled = std::max(0, total - visible);
        if (pulled != firstRow) {
            firstRow = pulled;
            invalidate();
        }
    }
    return total;
}

void KT_View_RowList::mouseWheel(float amount, int)
{
    // The cast drops fractions, so an amount of 0.5 does not scroll. The lower end is clamped
    // here, the upper end by the lookup that follows.
    firstRow = std::max(0, firstRow - int(amount));
    lookUpTop();
    invalidate();
}

void KT_View_RowList::scrollBy(int delta)
{
    mouseWheel(float(delta), 0);
}

void KT_View_RowList::setTextColour(KT_Context* context)
{
    KT_Colour* text = getColour(2);
    if (!text && mView)
        text = mView->findColour("black");
    context->setColour(text);
}

void KT_View_RowList::beginDraw(KT_Context* context)
{
    if (KT_Colour* back = getColour(0)) {
        context->setColour(back);
        context->fillRect(mBounds);
    }
    context->setFontSize(12);
}

// Row i is counted from the first visible row, not from the start of the list: with a header of 24
// and rows of 40, row 2 starts 104 below the control's top.
KT_Rect KT_View_RowList::drawRowFrame(KT_Context* context, int i, bool selected)
{
    const KT_Rect row { mBounds.x + 1, mBounds.y + float(headerHeight + i * rowHeight), mBounds.w - 2,
        float(rowHeight) };
    if (KT_Colour* fill = getColour(selected ? 4 : 3)) {
        context->setColour(fill);
        context->fillRect(row);
    }
    if (KT_Colour* border = getColour(1)) {
        context->setColour(border);
        context->fillRect({ row.x, row.y, row.w, 1 });
        context->setColourRGBA8(0x000000FF);
        context->fillRect({ row.x, row.y + row.h - 1, row.w, 1 });
    }
    return { row.x + 1, row.y + 1, row.w - 2, row.h - 2 };
}

void KT_View_RowList::drawLeftGraphic(KT_Context* context, KT_Graphic* graphic, KT_Rect& rect, const char* missing)
{
    // The rectangle stays as it was, so whatever is drawn next moves left into the gap.
    if (!graphic) {
        debugPrint("%s", missing);
        return;
    }
    const float w = graphic->getWidth();
    const float h = graphic->getHeight();
    graphic->draw(context, { rect.x, rect.y + (rect.h - h) / 2, w, h }, 1.0f);
    rect.x += w;
    rect.w -= w;
}

void KT_View_RowList::drawChildCount(KT_Context* context, const KT_Rect& rect, int count)
{
    if (count == 0)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "> %d", count);
    const KT_Rect r { rect.x + rect.w - rect.h - 10, rect.y, rect.h + 10, rect.h };
    context->drawText(text, &r, 0, 1);
}

void KT_View_RowList::drawDropMarker(KT_Context* context)
{
    if (mode != kModeMove)
        return;
    const float top = mBounds.y + float(headerHeight);
    const float h = float(rowHeight);
    context->setColourRGBA8(0xFFFFFF40);
    context->fillRect({ mBounds.x + 1, dragY - h / 2, mBounds.w - 2, h });
    // Rounds to the nearest row edge, matching the half-row test of a drop: 130 below the top with
    // rows of 40 is 3.25, drawn at 120; 150 is 3.75, drawn at 160.
    const float y = h * float(int((dragY - top) / h + 0.5f)) + top;
    context->setColourRGBA8(0x000000FF);
    context->drawLine({ mBounds.x + 1, y }, { mBounds.x + mBounds.w - 1, y }, 2.0f);
}
