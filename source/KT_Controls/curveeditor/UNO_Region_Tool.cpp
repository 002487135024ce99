/*
 * Drags the loop start, the loop end or the whole loop of a curve horizontally, with or without
 * the points that belong to it. setRegionCode has to run before mouseDown, which reads dragStart
 * and dragEnd, looks up the flagged loop points and settles movePoints for the drag. mouseDrag
 * then renews the dragging bits, lets drag() choose between dragLoopEnd, moveRegion, dragLoopStart
 * and a move of the bare loop values, and sorts the points. The helpers use the point selection as
 * scratch space for marking what moves, so a selection made earlier does not survive them. mouseUp
 * drops the dragging bits.
 */
#include "KT_Log.h"
#include "KT_UnorderedSpline.h"
#include "UNO_SelectionTools.h"

#include <algorithm>

using namespace UnoSpline;
using namespace UNO_EditSupport;

namespace {

// Removes the points of the working range strictly between s and e.
void removeInside(Array& a, float s, float e)
{
    const int begin = a.rangeBegin();
    // Runs from the back so that a removal leaves the indices still to be visited unchanged.
    for (int i = a.rangeEnd() - 1; i >= begin; --i) {
        if (a.Points[i].x > s && a.Points[i].x < e)
            a.removePoint(i);
    }
}

} // namespace

const char* UNO_Region_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Region)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    if (dragStart && dragEnd) {
        cursorName = "System.OpenHand";
        return "Click & drag: Move Loop Region.";
    }
    if (dragStart) {
        cursorName = "UnoSplineWave.MoveRegionLeft";
        return "Click & drag: Move Loop Start.";
    }
    if (dragEnd) {
        cursorName = "UnoSplineWave.MoveRegionRight";
        return "Click & drag: Move Loop End.";
    }
    return Abstract_UNO_Edit::getHint(hitCode, cursorName);
}

// An unknown code leaves both flags as they were.
bool UNO_Region_Tool::setRegionCode(int regionCode)
{
    switch (regionCode) {
    case 8: dragStart = true, dragEnd = false; return true;
    case 9: dragStart = false, dragEnd = true; return true;
    case 10: dragStart = true, dragEnd = true; return true;
    default: return false;
    }
}

void UNO_Region_Tool::setDraggingBits()
{
    uint32_t& f = curve->curveFlags;
    // Each bit is written both ways, so one left over from an earlier state is cleared as well as
    // set.
    f = dragStart ? (f | CurveFlag_DraggingLoopStart) : (f & ~uint32_t(CurveFlag_DraggingLoopStart));
    f = dragEnd ? (f | CurveFlag_DraggingLoopEnd) : (f & ~uint32_t(CurveFlag_DraggingLoopEnd));
}

bool UNO_Region_Tool::mouseDown(vec2 p)
{
    if (!curve)
        return false;
    Array& a = *curve;
    setDraggingBits();
    startX = p.x;
    startY = p.y;
    // Reset first, so that a curve without flagged points gives -1 and not the indices of an
    // earlier press. If several points carry a flag, the last one counts.
    loopStartPoint = loopEndPoint = -1;
    for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
        if (a.Points[i].has(PointFlag_LoopStart))
            loopStartPoint = i;
        if (a.Points[i].has(PointFlag_LoopEnd))
            loopEndPoint = i;
    }
    // Two equal indices mean that there is no pair of points to drag: -1 and -1 when nothing is
    // flagged, or one point carrying both flags. In both cases the loop values move alone.
    movePoints = !option && loopStartPoint != loopEndPoint;
    if (dragStart && a.loopStart == 0 && a.numPoints > 0 && a.Points[0].has(PointFlag_LoopStart)) {
        // A loop that starts at the curve's start keeps its start there.
        if (dragEnd && movePoints) {
            // Turning dragStart off sends the following drags down the loop-end path. The bits
            // were already written with dragStart on, hence the second call.
            dragStart = false;
            setDraggingBits();
        } else if (!dragEnd) {
            movePoints = false;
        }
    }
    return true;
}

bool UNO_Region_Tool::mouseDrag(vec2 p)
{
    if (!curve || !isFinite(p))
        return false;
    Array& a = *curve;
    // Written again on each drag, so the bits hold even if curveFlags has changed since the press.
    setDraggingBits();
    drag(p.x);
    // The drags scale x about 0 and within the working range, as on an envelope that starts at 0 and is
    // edited whole; on any other curve the points could cross, so the record is put back in x order.
    a.sortPoints(1);
    return true;
}

void UNO_Region_Tool::drag(float x)
{
    Array& a = *curve;
    if (dragEnd && !dragStart && movePoints && loopEndPoint >= 0) {
        // The edge has to land on x itself, so the distance is taken from the present loopEnd;
        // likewise for the loop start below.
        dragLoopEnd(x - a.loopEnd);
        debugPrint("width: %f", double(xSpan(a)));
        return;
    }
    if (dragStart && dragEnd) {
        // The region keeps its offset to the mouse. startX is not advanced between drags, so this
        // is the total travel since the press.
        moveRegion(x - startX);
        return;
    }
    if (dragStart && !dragEnd && movePoints && loopStartPoint >= 0) {
        dragLoopStart(x - a.loopStart);
        return;
    }
    // The loop values alone move; a position beyond the curve takes the last point along. Measured against
    // the largest x (not the span from the first point) so that a curve that does not start at 0 never gets
    // its last point pulled back among the others.
    const float v = std::max(0.0f, x);
    if (a.numPoints > 0 && v > a.Points[0].x + xSpan(a))
        a.Points[a.numPoints - 1].x = v;
    // Just one of the two edges is being dragged from here on. It pushes the other ahead instead
    // of crossing it: with a loop from 2 to 4, a start dragged to 5 gives 5 to 5.
    if (dragStart) {
        a.setLoopStart(v);
        if (a.loopEnd < v)
            a.setLoopEnd(v);
    }
    if (dragEnd) {
        a.setLoopEnd(v);
        if (v < a.loopStart)
            a.setLoopStart(v);
    }
}

bool UNO_Region_Tool::mouseUp(vec2)
{
    if (curve)
        curve->curveFlags &= ~uint32_t(CurveFlag_DraggingLoopStart | CurveFlag_DraggingLoopEnd);
    return false;
}

void UNO_Region_Tool::moveRegion(float d)
{
    Array& a = *curve;
    // Keeps the region inside 0 to 128 without changing its length. For a loop from 2 to 6, d = -5
    // becomes -2 and d = 200 becomes 122.
    d = std::max(-a.loopStart, std::min(d, 128.0f - a.loopEnd));
    if (!movePoints || (loopStartPoint < 0 && loopEndPoint >= 0)) {
        const float s = a.loopStart + d, e = a.loopEnd + d;
        a.setLoopStart(s);
        a.setLoopEnd(e);
        deselectAll(a);
        return;
    }
    // The stretch factor divides by loopStart, so a loop at 0 has to leave here.
    if (loopStartPoint < 0 || a.loopStart <= 0)
        return;
    // The part before the loop start is stretched onto [0, loopStart + d]; the loop and what follows it
    // move by d.
    const float f = a.loopStart + d <= 0 ? 0.0f : (a.loopStart + d) / a.loopStart;
    // The split goes by index: the first point with the loop-start flag and all after it in the
    // range are selected. With loopStart 4 and d = 2 the factor is 1.5, so an earlier point at 2
    // goes to 3 while the selected ones move by 2.
    bool reached = false;
    for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
        Point& q = a.Points[i];
        reached = reached || q.has(PointFlag_LoopStart);
        if (reached) {
            q.set(PointFlag_Selected, true);
        } else {
            q.x *= f;
            q.flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
        }
    }
    a.moveSelection(3, { d, 0 });
}

void UNO_Region_Tool::dragLoopStart(float d)
{
    Array& a = *curve;
    // Keeps the new start s2 from falling below 0.
    d = std::max(d, -a.loopStart);
    const float s = a.loopStart, e = a.loopEnd, s2 = s + d;
    // The start reaches or passes the end, which leaves no room for the points between them.
    if (e <= s2)
        removeInside(a, s, e);
    deselectAll(a);
    a.sortPoints(1);
    const float f = s > 0 && s2 > 0 ? s2 / s : 0.0f;
    if (s2 <= e) {
        // The end stays put and both sides are rescaled. With s = 2, e = 6 and s2 = 4, a point at
        // 1 goes to 2 and one at 4 goes to 6 - 2 * 2 / 4 = 5. The division by e - s is reached
        // just for points strictly between the two, so it is never by 0.
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            float& x = a.Points[i].x;
            if (x < s)
                x *= f;
            else if (x == s)
                x = s2;
            else if (x < e)
                x = e - (e - x) * (e - s2) / (e - s);
        }
        a.setLoopStart(s2);
    } else {
        // The start has passed the end and pushes it along. With s = 2, e = 6 and s2 = 8, a point
        // at 2 is set to 8, and those from 6 on are selected and then moved by 2, so the loop's
        // two end points meet at 8.
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            Point& q = a.Points[i];
            if (q.x >= e)
                q.set(PointFlag_Selected, true);
            else if (q.x < s)
                q.x *= f;
            else
                q.x = s2;
        }
        a.moveSelection(3, { s2 - e, 0 });
    }
    deselectAll(a);
}

void UNO_Region_Tool::dragLoopEnd(float d)
{
    Array& a = *curve;
    d = std::max(d, -a.loopEnd);
    const float s = a.loopStart, e = a.loopEnd, e2 = e + d;
    if (e2 <= s)
        removeInside(a, s, e);
    deselectAll(a);
    // Marks the tail, from the loop end on, which the moveSelection call near the end shifts by d.
    for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
        if (a.Points[i].x >= e)
            a.Points[i].set(PointFlag_Selected, true);
    }
    a.checkLoopPoints("drag Right 1");
    // The end has passed the start, so the part before the loop is squeezed. With s = 4, e = 6 and
    // e2 = 2 the factor is 0.5: a point at 2 goes to 1, one at 4 goes to 2, and the tail later
    // brings 6 to 2.
    if (e2 < s) {
        const float f = s <= 0 ? 0.0f : e2 / s;
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i)
            a.Points[i].set(PointFlag_LoopStart, false);
        a.checkLoopPoints("drag Right 2");
        // Cleared on the whole curve, because the removal below deletes whatever carries this
        // flag, also outside the working range.
        for (int i = 0; i < a.numPoints; ++i)
            a.Points[i].set(PointFlag_Remove, false);
        float previous = 0;
        bool first = true;
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            Point& q = a.Points[i];
            if (q.x <= s) {
                // The min keeps rounding in the product from carrying a point beyond the new end.
                q.x = std::min(q.x * f, e2);
            } else if (q.x < e) {
                q.x = e2;
                if (!q.has(PointFlag_LoopStart))
                    q.set(PointFlag_Remove, true);
            }
            // Keeps x from decreasing along the range; the first point has no predecessor to
            // compare with.
            if (!first && q.x < previous) {
                debugPrint("A.point.x < previous");
                q.x = previous;
            }
            previous = q.x;
            first = false;
        }
        for (int i = a.numPoints - 1; i >= 0; --i) {
            if (a.Points[i].has(PointFlag_Remove))
                a.removePoint(i);
        }
        a.checkLoopPoints("drag Right 3");
    }
    // Shrinking scales the inside of the loop towards its start: with s = 2, e = 6 and e2 = 4, a
    // point at 4 goes to 3. When the loop grows, the inner points stay where they are.
    if (e2 >= s && d < 0) {
        for (int i = a.rangeBegin(); i < a.rangeEnd(); ++i) {
            float& x = a.Points[i].x;
            if (x > s && x < e)
                x = s + (x - s) * (e2 - s) / (e - s);
        }
    }
    a.checkLoopPoints("drag Right 4");
    // Comes after the rescaling, so the points before the old end already lie at or before e2 when
    // the tail arrives.
    a.moveSelection(3, { d, 0 });
    deselectAll(a);
    a.sortPoints(1);
    a.checkLoopPoints("drag Right 5");
}
