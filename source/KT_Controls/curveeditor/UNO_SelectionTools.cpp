/*
 * Moves the selected points, or changes the selection through a dragged rectangle or a run of
 * points. Each press stores an anchor, and the drags measure from that anchor and not from the
 * previous mouse position. A hit point has to be handed over through setPointIndex before the
 * press. Both selection tools change points through applySelectOp and keep a rectangle that
 * getSelectionRect reports while it has an area; mouseUp empties it.
 */
#include "UNO_SelectionTools.h"

#include "KT_Log.h"
#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cmath>

using namespace UnoSpline;
using namespace UNO_EditSupport;

namespace {

// The selection tools show their rectangle only while it has an area.
bool rectWhenNotEmpty(const KT_Rect& rect, KT_Rect& out)
{
    // Written as a negated test so that a NaN size counts as empty too. out is left untouched in
    // that case.
    if (!(rect.w > 0 && rect.h > 0))
        return false;
    out = rect;
    return true;
}

} // namespace

// --- UNO_Point_Tool ---

const char* UNO_Point_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Point)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "UnoSplineWave.Arrow";
    return "Click & drag: Move points (multiple if selected).";
}

bool UNO_Point_Tool::mouseDown(vec2 p)
{
    // An index of -1, a press without a hit, passes this test and stays active; an index past the
    // end does not.
    mActive = curve && (pointIndex < curve->numPoints);
    if (mActive && pointIndex >= 0) {
        // Anchoring at the point and not at the mouse makes it follow the position exactly: a
        // point at 1.0 pressed at 1.1 and dragged to 2.0 moves by 1.0.
        startX = curve->Points[pointIndex].x;
        startY = curve->Points[pointIndex].y;
    } else {
        startX = p.x;
        startY = p.y;
    }
    return true;
}

bool UNO_Point_Tool::mouseDrag(vec2 p)
{
    if (!mActive || !isFinite(p))
        return false;
    const vec2 delta { p.x - startX, p.y - startY };
    if (delta.length() == 0 || !isFinite(delta))
        return false;
    Array& a = *curve;
    a.moveSelection(moveMode, delta);

    // An unselected point that now lies between the two points of a selected segment was overtaken.
    for (int i = 0; i < a.numPoints; ++i)
        a.Points[i].set(PointFlag_Remove, false);
    // Walks in index order. A segment-selected point opens a span, a point that is merely selected
    // closes it, and unselected points in between are marked. With A segment-selected, B
    // unselected and C selected, B goes.
    bool inside = false;
    for (int i = 0; i + 1 < a.numPoints; ++i) {
        Point& q = a.Points[i];
        if (q.has(PointFlag_SegmentSelected))
            inside = true;
        else if (q.has(PointFlag_Selected))
            inside = false;
        else if (inside)
            q.set(PointFlag_Remove, true);
    }
    // Removal waits until the marking is finished and runs backwards, so the remaining indices
    // stay valid.
    for (int i = a.numPoints - 1; i >= 0; --i) {
        if (a.Points[i].has(PointFlag_Remove))
            a.removePoint(i);
    }
    // Removals shift the points, so the stored indices are renewed.
    for (int i = 0; i < a.numPoints; ++i)
        a.Points[i].setIndexUnsorted(i);
    return true;
}

bool UNO_Point_Tool::mouseUp(vec2)
{
    // Forgets the hit, so a later press without a new index measures from the mouse position.
    pointIndex = -1;
    mActive = false;
    return false;
}

// --- UNO_SelectionRectangle ---

const char* UNO_SelectionRectangle::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Background)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    if (horizontal) {
        cursorName = "UnoSplineWave.ArrowHSelect";
        return "Click & drag: Select points horizontally. With Shift: Add more points. Click only: Deselect all.";
    }
    cursorName = "UnoSplineWave.ArrowSelect";
    return "Click & drag: Select points in rectangle. With Shift: Add more points. Click only: Deselect all.";
}

bool UNO_SelectionRectangle::mouseDown(vec2 p)
{
    startX = p.x;
    // A band starts at 0 and mouseDrag sets the other corner to 1, so it covers the full height.
    startY = horizontal ? 0.0f : p.y;
    rect = { startX, startY, 0, 0 };
    if (!option)
        return true;

    // With Option the click inserts a point instead.
    if (!curve || !isFinite(p))
        return false;
    Array& a = *curve;
    if (a.numPoints < 1)
        return false;
    // splitAt changes the curve, so it stands last, behind the range checks. The first point whose
    // x equals p.x exactly then takes the mouse's height.
    if (p.x >= 0 && p.x <= xSpan(a) && p.y >= 0 && p.y <= 1 && a.splitAt(p.x)) {
        for (int i = 0; i < a.numPoints; ++i) {
            if (a.Points[i].x == p.x) {
                a.Points[i].y = p.y;
                break;
            }
        }
        a.sortPoints(1);
        refreshSegmentFlags(a);
        a.sanitize();
    }
    return false;
}

bool UNO_SelectionRectangle::mouseDrag(vec2 p)
{
    if (!curve || !isFinite(p))
        return false;
    if (horizontal)
        p.y = 1;
    rect.setFromPoints({ startX, startY }, p);
    if (!(rect.w > 0) || !(rect.h > 0))
        return false;
    Array& a = *curve;
    for (int i = 0; i < a.numPoints; ++i) {
        const Point& q = a.Points[i];
        // Points on the border count as inside. The operation runs again on each drag, so with
        // toggle a point would flip back and forth unless the selection of the press is put back
        // first, which restoresBeforeDrag asks for.
        if (q.x >= rect.x && q.x <= rect.x + rect.w && q.y >= rect.y && q.y <= rect.y + rect.h)
            applySelectOp(a, i, selectOp);
    }
    return true;
}

bool UNO_SelectionRectangle::mouseUp(vec2)
{
    rect.w = rect.h = 0;
    return true;
}

bool UNO_SelectionRectangle::getSelectionRect(KT_Rect& out)
{
    return rectWhenNotEmpty(rect, out);
}

// --- UNO_P2PSelector ---

const char* UNO_P2PSelector::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Background)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "System.PointingHand";
    return "Click & drag: Select from point to point. With Shift: Add more points. Click only: Deselect all.";
}

bool UNO_P2PSelector::mouseDown(vec2 p)
{
    rect = { p.x, p.y, 0, 0 };
    return true;
}

bool UNO_P2PSelector::mouseDrag(vec2 p)
{
    debugPrint("inCurveCoordinates %f %f", double(p.x), double(p.y));
    // Emptied before the early exits, so a drag that finds nothing leaves no old rectangle
    // showing.
    rect.w = 0;
    rect.h = 0;
    if (!curve || !isFinite(p))
        return true;
    Array& a = *curve;
    int target = -1;
    // Also a limit: a point at a weighted distance of 100 or more is not picked.
    float best = 100.0f;
    for (int i = 0; i < a.numPoints; ++i) {
        // Horizontal distance weighs three times as much as vertical: a point 0.5 away in x counts
        // 1.5 and loses to one 1.0 away in y.
        const float dx = 3.0f * (a.Points[i].x - p.x);
        const float dy = a.Points[i].y - p.y;
        const float d = std::sqrt(dx * dx + dy * dy);
        if (d < best) {
            best = d;
            target = i;
        }
    }
    // The start comes from a point hit; one outside the curve selects nothing.
    if (target < 0 || target == startIndex || startIndex < 0 || startIndex >= a.numPoints)
        return true;
    // The run goes by index and works in both directions from the start point.
    const int from = std::min(target, startIndex), to = std::max(target, startIndex);
    for (int i = from; i <= to; ++i) {
        applySelectOp(a, i, selectOp);
        // Tested after the operation, so points it has just deselected do not widen the rectangle.
        if (a.Points[i].has(PointFlag_Selected))
            rect.include(a.Points[i].position());
    }
    return rect.w > 0;
}

bool UNO_P2PSelector::mouseUp(vec2)
{
    rect.w = rect.h = 0;
    return true;
}

bool UNO_P2PSelector::getSelectionRect(KT_Rect& out)
{
    return rectWhenNotEmpty(rect, out);
}
