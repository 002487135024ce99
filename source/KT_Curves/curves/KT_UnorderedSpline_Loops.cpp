// Loop points of envelope curves, kept twice: as point flags and as x values in the tail.
// Everything here acts on the working range only; points outside keep their flags.
#include "KT_UnorderedSpline.h"

#include "KT_Log.h"

namespace UnoSpline {

// Keeps the loop start and end of an envelope consistent between the point flags and the stored
// loopStart and loopEnd. Choosing a point sets its flag and lets validateLoopPoints copy the x
// values from the flags, while choosing an x stores the value and moves the flags to the points
// lying exactly there. When a new start lies beyond the end, or a new end before the start, the
// other marker is taken off its old point and, where possible, joins the new one.
int Array::countLoopFlags(const char* label) const
{
    int starts = 0, ends = 0, identical = 0;
    for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i) {
        const bool s = Points[i].has(PointFlag_LoopStart);
        const bool f = Points[i].has(PointFlag_LoopEnd);
        starts += s;
        ends += f;
        identical += s && f;
    }
    if (starts > 1 || ends > 1)
        debugPrint("%s numStarts %d numEnds %d identical %d", label, starts, ends, identical);
    return starts + ends;
}

void Array::checkLoopPoints(const char* label) const
{
    countLoopFlags(label);
}

// The index is checked against the whole curve, not the working range. With an empty range the
// flag is simply added, and neither other flags nor the stored x values are touched.
void Array::setLoopStartPoint(int index)
{
    debugPrint("setLoopStartPoint");
    if (index < 0 || index >= numPoints)
        return;
    Point& start = Points[index];
    const int begin = rangeBegin(), end = rangeEnd();
    if (begin >= end) {
        start.flags |= PointFlag_LoopStart;
        return;
    }
    int loopEndPoint = -1;
    for (int i = begin; i < end; ++i) {
        Points[i].set(PointFlag_LoopStart, false);
        if (Points[i].has(PointFlag_LoopEnd))
            loopEndPoint = i;
    }
    start.flags |= PointFlag_LoopStart;
    if (loopEndPoint >= 0) {
        Point& e = Points[loopEndPoint];
        // Points at the same x are ordered by their unsorted index. With the end at 0.4 and a new
        // start at 0.7, the point at 0.7 takes both flags and validation sets both x values to
        // 0.7.
        if (start.x > e.x || e.getIndexUnsorted() < start.getIndexUnsorted()) {
            e.set(PointFlag_LoopEnd, false);
            start.flags |= PointFlag_LoopEnd;
        }
    }
    validateLoopPoints();
}

void Array::setLoopEndPoint(int index)
{
    debugPrint("setLoopEndPoint");
    if (index < 0 || index >= numPoints)
        return;
    Point& endPoint = Points[index];
    const int begin = rangeBegin(), end = rangeEnd();
    if (begin >= end) {
        endPoint.flags |= PointFlag_LoopEnd;
        return;
    }
    int loopStartPoint = -1;
    for (int i = begin; i < end; ++i) {
        Points[i].set(PointFlag_LoopEnd, false);
        if (Points[i].has(PointFlag_LoopStart))
            loopStartPoint = i;
    }
    endPoint.flags |= PointFlag_LoopEnd;
    if (loopStartPoint >= 0) {
        Point& s = Points[loopStartPoint];
        // Mirror case: a start behind the new end moves onto the end point, so the loop collapses
        // there instead of running backwards.
        if (s.x > endPoint.x || s.getIndexUnsorted() > endPoint.getIndexUnsorted()) {
            s.set(PointFlag_LoopStart, false);
            endPoint.flags |= PointFlag_LoopStart;
        }
    }
    validateLoopPoints();
}

void Array::setLoopStart(float x)
{
    debugPrint("setLoopStart");
    int remembered = -1;
    bool watching = false;
    for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i) {
        Point& q = Points[i];
        // Exact comparison, so every point at x gets the flag and all others lose it; if no point
        // lies at x, only the stored value marks the start.
        q.set(PointFlag_LoopStart, q.x == x);
        if (q.x == x && watching)
            remembered = i;
        // An end left of the new start is removed, and the last point at x found afterwards
        // inherits it. This relies on points in x order, as the removed end has to be met before
        // the points at x.
        if (q.x < x && q.has(PointFlag_LoopEnd)) {
            q.set(PointFlag_LoopEnd, false);
            watching = true;
        }
    }
    if (remembered >= 0)
        Points[remembered].flags |= PointFlag_LoopEnd;
    loopStart = x;
}

void Array::setLoopEnd(float x)
{
    debugPrint("setLoopEnd");
    int firstAt = -1, lastAt = -1;
    bool startRemoved = false;
    for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i) {
        Point& q = Points[i];
        if (q.x > x && q.has(PointFlag_LoopStart)) {
            q.set(PointFlag_LoopStart, false);
            startRemoved = true;
        }
        if (q.x == x) {
            if (firstAt < 0)
                firstAt = i;
            lastAt = i;
        } else {
            q.set(PointFlag_LoopEnd, false);
        }
    }
    // On a vertical step at x the end goes to the last point there and a displaced start to the
    // first, so the loop still runs forward across the step. Without a point at x, just the value
    // is stored.
    if (lastAt >= 0) {
        Points[lastAt].flags |= PointFlag_LoopEnd;
        if (startRemoved)
            Points[firstAt].flags |= PointFlag_LoopStart;
    }
    loopEnd = x;
}

void Array::validateLoopPoints()
{
    // On points in x order the pass after a swap or a completion returns; a damaged record (unsorted, many
    // flags) could swap roles forever, so the passes are bounded.
    constexpr uint16_t kLoopFlags = PointFlag_LoopStart | PointFlag_LoopEnd;
    const int maxPasses = 2 * kCapacity + 4;
    for (int pass = 0; pass < maxPasses; ++pass) {
        countLoopFlags("eval1");
        int start = -1, end = -1;
        for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i) {
            // If several points carry a flag, the last one in the range decides both the index and
            // the stored x.
            if (Points[i].has(PointFlag_LoopStart)) {
                loopStart = Points[i].x;
                start = i;
            }
            if (Points[i].has(PointFlag_LoopEnd)) {
                loopEnd = Points[i].x;
                end = i;
            }
        }
        countLoopFlags("eval2");
        // Covers two settled cases: no loop flags at all (both -1) and one point carrying both.
        if (start == end)
            return;
        if (start >= 0 && end >= 0) {
            // Equal x values are accepted as they are. A start at 0.8 with an end at 0.3 swaps
            // roles, and the next pass reads 0.3 and 0.8 into the stored values.
            if (!(Points[start].x > Points[end].x))
                return;
            countLoopFlags("eval3");
            Points[start].flags = uint16_t((Points[start].flags & ~kLoopFlags) | PointFlag_LoopEnd);
            Points[end].flags = uint16_t((Points[end].flags & ~kLoopFlags) | PointFlag_LoopStart);
            countLoopFlags("eval4");
        } else if (start >= 0) {
            // A stored end to the right of the start is valid without a point of its own. With the
            // start at 0.9 and a stored end of 0.5, the start point becomes the end as well, and
            // the next pass updates loopEnd to 0.9.
            if (Points[start].x < loopEnd)
                return;
            Points[start].flags |= PointFlag_LoopEnd;
            countLoopFlags("eval5");
        } else {
            if (loopStart < Points[end].x)
                return;
            Points[end].flags |= PointFlag_LoopStart;
            countLoopFlags("eval6");
        }
    }
    debugPrint("validateLoopPoints gave up after %d passes", maxPasses);
}

} // namespace UnoSpline
