#pragma once
// What the node view and the tree graph share: a header strip over rows of a
// fixed height that scroll by whole rows, a paint gesture over the rows (hide,
// show, select, deselect or move) and the drawing of a row's frame, eye, icon
// and child count. Main thread only.

#include "KT_ViewControl.h"

class KT_Graphic;

class KT_View_RowList : public KT_ViewControl {
public:
    /** What a drag over rows does. */
    enum Mode : int { kModeHide = 0, kModeShow = 1, kModeSelect = 2, kModeDeselect = 3, kModeMove = 4 };
    static constexpr char kColourNames[][32] = { "BackGround", "Border", "Text", "Cell back", "Cell selected" };

    KT_View_RowList(KT_ViewMan* viewMan, const KT_Rect* bounds);

    /** Rows counted for hit testing. */
    int hitRows() const { return int((mBounds.h - float(headerHeight)) / float(rowHeight)); }
    /** Rows drawn: one pixel less, so the last row never touches the bottom edge. */
    int drawnRows() const { return int((mBounds.h - float(headerHeight) - 1) / float(rowHeight)); }
    /** first row = max(0, first row - delta); the pull-back of a lookup at the top; redraw. [main] */
    void mouseWheel(float amount, int modifiers) override;

    int firstRow = 0;
    int rowHeight = 40;
    int headerHeight = 24;
    float dragY = 0;
    int mode = kModeHide;

protected:
    /** The listed items; pulls the first row back when the list ends before the view does. [main] */
    int pullBack(int total);
    /** Scrolls up (+1) or down (-1) by one row. [main] */
    void scrollBy(int delta);
    /** Whether the point (relative to the control) lies in the header or below the rows. */
    bool inHeader(vec2 relative) const { return relative.y <= float(headerHeight); }
    /** A lookup at the top of the rows, for its pull-back. */
    virtual void lookUpTop() = 0;

    /** The row rectangle of row i: its fill and border lines; the inner rectangle it leaves. */
    KT_Rect drawRowFrame(KT_Context* context, int i, bool selected);
    /** Draws the graphic at its own size at the rectangle's left edge, vertically centred, and takes its
        width off the rectangle; logs the missing text without one. */
    void drawLeftGraphic(KT_Context* context, KT_Graphic* graphic, KT_Rect& rect, const char* missing);
    /** "> %d" in the right end of the rectangle. */
    void drawChildCount(KT_Context* context, const KT_Rect& rect, int count);
    /** The background and the text colour; font size 12. */
    void beginDraw(KT_Context* context);
    /** The drop marker while moving. */
    void drawDropMarker(KT_Context* context);
    void setTextColour(KT_Context* context);
};
