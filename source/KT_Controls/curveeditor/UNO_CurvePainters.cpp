/*
 * Draws the loop region, grid, segments and points of a curve display by mapping curve coordinates
 * into its view rectangle. The horizontal mapping takes the extent from extentOf; an extent of 0
 * suppresses everything that depends on x, which leaves the grid its bands and horizontal lines.
 * Segments and points are drawn from a sorted copy, so the curve keeps its own point order, and
 * unsorted indexes tie the copy back to the caller's hover state. Nothing is remembered between
 * calls.
 */
#include "UNO_CurvePainters.h"

#include "KT_Context.h"
#include "KT_Graphic.h"
#include "KT_Log.h"
#include "KT_SplineArray.h"
#include "KT_UnorderedSpline.h"
#include "UNO_CurveDisplay.h"
#include "UNO_Grid.h"

#include <algorithm>
#include <cstdio>

using namespace UnoSpline;

namespace {

float right(const CurveDisplay& v)
{
    return v.rect.x + v.rect.w;
}

/** The curve's x extent as the drawing uses it; 0 when the curve has no place on screen (no extent, or no
    visible range yet). */
float extentOf(const CurveDisplay& v)
{
    // The pointer is tested first because xSpan gets the curve by reference.
    if (!v.curve || !(v.visibleEnd != v.visibleStart))
        return 0.0f;
    return UNO_EditSupport::xSpan(*v.curve);
}

// Takes the points in path order: start, first control, second control, end.
KT_CubicSegment toSegment(const vec2* c)
{
    return { c[0], c[1], c[2], c[3] };
}

} // namespace

namespace UNO_CurvePainters {

void drawLoopRegion(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view)
{
    if (!view.curve || !view.curve->isEnvelope() || extentOf(view) == 0)
        return;
    const Array& c = *view.curve;
    const float s = c.loopStart, e = c.loopEnd;
    const bool startSelected = (c.curveFlags & CurveFlag_DraggingLoopStart) != 0;
    const bool endSelected = (c.curveFlags & CurveFlag_DraggingLoopEnd) != 0;
    const float extent = extentOf(view);
    // Only the band depends on the graphics and on a loop of some length; the two handles below
    // are drawn even when start and end coincide.
    if (style.loopHandleL && style.loopHandleR && s != e) {
        // Dragging either end recolours the whole band, while each handle further down follows its
        // own flag only. Without a regionSelect colour both keep regionBack.
        KT_Colour* band = (startSelected || endSelected) && style.regionSelect ? style.regionSelect : style.regionBack;
        if (band) {
            const float x0 = view.viewX(s, extent), x1 = view.viewX(e, extent);
            context.setColour(band);
            // The band sits above the view: with the view's top at 100, an offset of 2 and a size
            // of 10 it covers 88 to 98. The handles use the same vertical placement and so line up
            // with it.
            context.fillRect({ x0, view.rect.y - style.regionOffset - style.regionSize, x1 - x0, style.regionSize });
        }
    }
    // The two handles are shifted in opposite directions, so with a handleOffset of 4 they stand 8
    // apart when both loop points share one x.
    drawLoopHandle(style, context, view, style.regionLine,
                   startSelected && style.regionSelect ? style.regionSelect : style.regionBack, style.loopHandleL, s,
                   -style.handleOffset);
    drawLoopHandle(style, context, view, style.regionLine,
                   endSelected && style.regionSelect ? style.regionSelect : style.regionBack, style.loopHandleR, e,
                   style.handleOffset);
}

void drawLoopHandle(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view, KT_Colour* lineColour,
                    KT_Colour* fillColour, KT_Graphic* graphic, float x, float shift)
{
    const float extent = extentOf(view);
    if (extent == 0)
        return;
    const float sx = view.viewX(x, extent);
    // The loop point itself is tested, not the shifted rectangle, so a handle near the edge is
    // drawn whole even where it reaches past the view. The negated form also turns away a NaN.
    if (!(sx >= view.rect.x && sx <= right(view)))
        return;
    if (lineColour) {
        context.setColour(lineColour);
        context.drawLine({ sx, view.rect.y }, { sx, view.rect.y + view.rect.h }, 1);
    }
    // Only the handle takes the shift; the vertical line above stays on the exact loop position.
    const KT_Rect handle { sx - 0.5f * style.regionHandleWidth + shift,
                           view.rect.y - style.regionOffset - style.regionSize, style.regionHandleWidth,
                           style.regionSize };
    // Comes after the line is drawn, so a style without a handle width still shows the loop
    // position.
    if (style.regionHandleWidth <= 0)
        return;
    if (graphic)
        graphic->draw(&context, handle, 1.0f);
    else if (fillColour) {
        context.setColour(fillColour);
        context.fillRect(handle);
    }
}

void drawCurveSegments(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view, int hoverStart,
                       int hoverEnd)
{
    if (!view.curve || view.curve->numPoints < 2)
        return;
    const float extent = extentOf(view);
    if (extent == 0)
        return;
    // Neighbours in this copy are neighbours in x, which the segment loop relies on. The hover
    // arguments are unsorted indexes and are compared through getIndexUnsorted, not through i.
    Array sorted = *view.curve;
    sorted.sortPoints(3);
    const float left = view.rect.x, rightEdge = right(view);
    enum State { Normal, Selected, Hover };
    State current = Normal;
    context.setColour(style.line);
    KT_SegmentArray batch;
    // Strokes the gathered segments in the colour set last. An empty batch is passed over, as
    // happens when the very first visible segment is not in the normal state.
    auto flush = [&] {
        if (!batch.empty())
            context.strokeCurrentPath(batch, false, style.lineWidth);
        batch.clear();
    };
    for (int i = 0; i + 1 < sorted.numPoints; ++i) {
        const Point& a = sorted.Points[i];
        const Point& b = sorted.Points[i + 1];
        vec2 c[4];
        segmentControlPoints(a, b, c);
        for (vec2& p : c)
            p = view.toView(p, extent);
        // The end points decide: a segment that ends left of the view or starts right of it is
        // left out.
        if (c[3].x < left || c[0].x > rightEdge)
            continue;
        KT_CubicSegment segment = toSegment(c);
        // Splits the segment where it crosses the left edge and keeps the later part. In a view
        // from 100 to 300, a segment from 60 to 340 becomes 100 to 340 here and 100 to 300 after
        // the right clip.
        if (segment.p0.x < left) {
            const vec2 control[4] = { segment.p0, segment.c1, segment.c2, segment.p3 };
            KT_CubicSegment first, second;
            splitCubicSegment(segment, solveSegmentT(left, -1, control, 1e-10f, 100), first, second);
            segment = second;
        }
        if (segment.p3.x > rightEdge) {
            // The control points are read from the segment again because the left clip may have
            // replaced it; the parameter found here must belong to the shortened piece.
            const vec2 control[4] = { segment.p0, segment.c1, segment.c2, segment.p3 };
            KT_CubicSegment first, second;
            splitCubicSegment(segment, solveSegmentT(rightEdge, -1, control, 1e-10f, 100), first, second);
            segment = first;
        }
        State next = Normal;
        // Without markSelection the hover colour is left out too. Otherwise hover wins over
        // selection, and it needs both ends to match in the order start, end.
        if (style.markSelection) {
            if (a.getIndexUnsorted() == hoverStart && b.getIndexUnsorted() == hoverEnd)
                next = Hover;
            else if (a.has(PointFlag_Selected) && b.has(PointFlag_Selected))
                next = Selected;
        }
        if (next != current) {
            // The waiting segments belong to the old state, so they must be stroked before the
            // colour changes. Visible segments in the states normal, normal, selected, selected,
            // normal make three strokes.
            flush();
            current = next;
            context.setColour(next == Hover ? style.lineHover : next == Selected ? style.lineSelected : style.line);
        }
        batch.push_back(segment);
    }
    // The last run has no state change after it to stroke it.
    flush();
}

void drawGrid(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view, Abstract_UNO_Grid& grid)
{
    if (!style.grid) {
        debugPrint("no Grid Colour set");
        return;
    }
    const KT_Rect& r = view.rect;
    const float extent = extentOf(view);
    if (style.gridBand) {
        context.setColour(style.gridBand);
        // The bands reach half a unit past each side, as far as a line of width 1 centred on the
        // view's edge.
        if (style.bandTop > 0)
            context.fillRect({ r.x - 0.5f, r.y - style.bandTop, r.w + 1, style.bandTop });
        if (style.bandBottom > 0)
            context.fillRect({ r.x - 0.5f, r.y + r.h, r.w + 1, style.bandBottom });
    }
    const float lineTop = r.y + std::min(style.lineOverflow, 0.0f);
    const float lineBottom = r.y + r.h + std::max(style.lineOverflow, 0.0f);
    // Without an extent there is nothing to place lines by, so the vertical loop does not run.
    const int count = extent > 0 ? grid.xLineCount(extent) : 0;
    bool skipThin = false;
    bool labelWaiting = false;
    char label[32] = {};
    float previous = 0, lastDrawn = 0;
    for (int i = 0; i < count; ++i) {
        const float sx = view.viewX(grid.xLinePosition(i), extent);
        if (i >= 1) {
            // Once two neighbouring lines are closer than 5, thin lines stay hidden until a major
            // line inside the view clears the flag; the next narrow gap sets it again.
            if (sx - previous < 5)
                skipThin = true;
            if (sx - lastDrawn > 30 && labelWaiting) {
                if (style.gridLabel) {
                    context.setColour(style.gridLabel);
                    context.setFontSize(style.labelSize);
                    const KT_Rect box { lastDrawn + style.labelX, lineTop + style.labelY, 50, 12 };
                    context.drawText(label, &box, style.labelAlignment, 0);
                }
                labelWaiting = false;
            }
        }
        // Updated for hidden lines as well, so crowding is measured between neighbouring grid
        // lines; lastDrawn moves only with lines really drawn.
        previous = sx;
        if (!(sx >= r.x && sx <= r.x + r.w))
            continue;
        if (grid.xLineIsMajor(i)) {
            skipThin = false;
            context.setColour(style.gridThick);
        } else if (skipThin)
            continue;
        else
            context.setColour(style.grid);
        context.drawLine({ sx, lineTop }, { sx, lineBottom }, 1);
        // Replaces the text of a label still waiting, which is then never drawn.
        grid.xLabel(i, label, sizeof label);
        labelWaiting = true;
        lastDrawn = sx;
    }
    // The vertical loop may have left the major or the label colour set.
    context.setColour(style.grid);
    for (int j = 0, n = grid.yLineCount(); j < n; ++j) {
        const float sy = view.viewY(grid.yLinePosition(j));
        if (sy >= r.y && sy <= r.y + r.h)
            context.drawLine({ r.x, sy }, { r.x + r.w, sy }, 1);
    }
}

void drawPoints(const UNO_DrawStyle& style, KT_Context& context, const CurveDisplay& view, int hoverIndex,
                int hoverKind)
{
    if (!style.drawPoints || !view.curve || view.curve->numPoints < 1)
        return;
    const float extent = extentOf(view);
    if (extent == 0)
        return;
    Array sorted = *view.curve;
    sorted.sortPoints(2);
    const int n = sorted.numPoints;
    for (int i = 0; i < n; ++i) {
        const Point& p = sorted.Points[i];
        const vec2 at = view.toView(p.position(), extent);
        if (!(at.x >= view.rect.x && at.x <= right(view)))
            continue;
        // Handles are matched by this unsorted index, while the hover ring at the end of the loop
        // compares the sorted position i.
        const int m = p.getIndexUnsorted();
        if (style.knots && style.drawHandles && p.has(PointFlag_Selected)) {
            context.setColour(style.knots);
            // Kind 2 is the handle towards the previous point, kind 3 the one towards the next. A
            // handle is a control point of the segment it bends: c[2] where the segment ends at p,
            // c[1] where it starts there.
            auto handle = [&](int other, bool in, int kind) {
                vec2 c[4];
                if (in)
                    segmentControlPoints(sorted.Points[other], p, c);
                else
                    segmentControlPoints(p, sorted.Points[other], c);
                const vec2 h = view.toView(in ? c[2] : c[1], extent);
                context.drawLine(at, h, 0.5f * style.lineWidth);
                if (hoverKind == kind && hoverIndex == m)
                    context.fillCircle(h, style.dotRadius + 1);
                else
                    context.strokeCircle(h, style.dotRadius, 1);
            };
            if (i > 0) {
                const Point& before = sorted.Points[i - 1];
                // No handle is drawn towards a neighbour with the same x or the same y.
                if (before.x != p.x && before.y != p.y)
                    handle(sorted.findPreviousInX(i), true, 2);
            }
            if (i + 1 < n) {
                const Point& after = sorted.Points[i + 1];
                if (after.x != p.x && after.y != p.y)
                    handle(sorted.findNextInX(i), false, 3);
            }
        }
        // Without a dotSelected colour a selected point keeps the normal dot colour.
        const bool selected = style.markSelection && p.has(PointFlag_Selected) && style.dotSelected;
        context.setColour(selected ? style.dotSelected : style.dot);
        const float s = 1.4f * style.dotRadius;
        const bool loopStart = p.has(PointFlag_LoopStart), loopEnd = p.has(PointFlag_LoopEnd);
        // The corners run left, bottom, right, top. A loop start reaches 0.5 s to the left and 2 s
        // to the right, so it points into the loop, and a loop end mirrors it; a point that is
        // both gets an even diamond. With a dotRadius of 3, s is 4.2 and a start mark spans 2.1
        // left to 8.4 right.
        if (loopStart || loopEnd) {
            vec2 glyph[4];
            if (loopStart && loopEnd)
                glyph[0] = { at.x - s, at.y }, glyph[2] = { at.x + s, at.y };
            else if (loopStart)
                glyph[0] = { at.x - 0.5f * s, at.y }, glyph[2] = { at.x + 2 * s, at.y };
            else
                glyph[0] = { at.x - 2 * s, at.y }, glyph[2] = { at.x + 0.5f * s, at.y };
            glyph[1] = { at.x, at.y + s };
            glyph[3] = { at.x, at.y - s };
            context.fillPath(glyph, 4, nullptr);
        } else
            context.fillCircle(at, style.dotRadius);
        if (hoverKind == 1 && hoverIndex == i)
            context.strokeCircle(at, 2 * style.dotRadius, 0.5f * style.dotRadius);
    }
}

} // namespace UNO_CurvePainters
