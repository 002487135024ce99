// Inserting, removing and finding points, and dragging the selection.
#include "KT_UnorderedSpline.h"

#include "KT_UnorderedSplineSort.h"

#include <algorithm>

namespace UnoSpline {

// Works in two ways: with after at -1, or naming a point flagged Last, the point goes where its x
// belongs; otherwise it goes directly behind after, whatever its x. Returns the new index, or -1
// when the array is full or after is out of range.
int Array::insertPoint(const Point& point, int after)
{
    const int n = numPoints;
    if (n >= kCapacity || after < -1 || after >= n)
        return -1;
    Point* p = Points;
    if (after == -1 || p[after].has(PointFlag_Last)) {
        // Ordered: number the points by position so the new point's slot names it alone.
        for (int i = 0; i < n; ++i)
            p[i].setIndexUnsorted(i);
        int slot = 0;
        if (n == 0) {
            p[0] = point;
            p[0].flags |= PointFlag_First;
        } else if (point.x >= p[n - 1].x) {
            // At or beyond the last x the new point becomes the end, so the Last flag moves over
            // to it.
            p[n - 1].set(PointFlag_Last, false);
            p[n] = point;
            p[n].flags |= PointFlag_Last;
            slot = n;
        } else {
            // The new point goes in front of the last one, which keeps its place and its flag.
            // Inserting x 0.3 into 0, 0.5, 1 uses slot 2, and the sort then brings it to index 1,
            // which is returned.
            p[n] = p[n - 1];
            p[n].setIndexUnsorted(n);
            p[n - 1] = point;
            slot = n - 1;
        }
        p[slot].setIndexUnsorted(slot);
        numPoints = n + 1;
        stableSortByX(p, numPoints);
        int result = -1;
        for (int i = 0; i < numPoints; ++i) {
            if (result < 0 && p[i].getIndexUnsorted() == slot)
                result = i;
            p[i].setIndexUnsorted(i);
        }
        return result;
    }
    // Copies from the back because the ranges overlap; a forward copy would overwrite points
    // before they were moved.
    std::copy_backward(p + after + 1, p + n, p + n + 1);
    p[after + 1] = point;
    numPoints = n + 1;
    for (int i = 0; i < numPoints; ++i)
        p[i].setIndexUnsorted(i);
    return after + 1;
}

void Array::removePoint(int index)
{
    if (numPoints <= 0 || index < 0)
        return;
    --numPoints;
    // Removing the last point needs just the smaller count, so nothing is shifted.
    if (index < numPoints)
        std::copy(Points + index + 1, Points + numPoints + 1, Points + index);
}

void Array::removeMarkedPoints()
{
    // Runs backwards, so a removal shifts only points that have already been checked.
    for (int i = numPoints - 1; i >= 0; --i) {
        if (Points[i].has(PointFlag_Remove))
            removePoint(i);
    }
}

namespace {

// Breaking ties by index gives points on a vertical step a fixed order, so a walk in x order
// visits them one after the other instead of sticking or skipping.
bool lessByXIndex(float xa, int ia, float xb, int ib)
{
    return xa < xb || (xa == xb && ia < ib);
}

} // namespace

int Array::findPreviousInX(int index) const
{
    const int n = numPoints;
    if (n < 3 || index < 0 || index >= n)
        return 0;
    const float x = Points[index].x;
    // 0 doubles as "nothing found yet", which is unambiguous because the search covers inner
    // points only.
    int best = 0;
    for (int i = 1; i <= n - 2; ++i) {
        if (i == index || !lessByXIndex(Points[i].x, i, x, index) || Points[i].x < Points[0].x)
            continue;
        if (best == 0 || lessByXIndex(Points[best].x, best, Points[i].x, i))
            best = i;
    }
    return best;
}

// Starting from 0 and feeding the result back in walks the curve by x: for the x values 0, 0.6,
// 0.3, 1 the indices are 2, 1, 3. The last point is the answer when no inner point follows.
int Array::findNextInX(int index) const
{
    const int n = numPoints;
    if (n < 3 || index < 0 || index >= n)
        return n - 1;
    const float x = Points[index].x;
    int best = n - 1;
    for (int i = 1; i <= n - 2; ++i) {
        if (i == index || !lessByXIndex(x, index, Points[i].x, i) || Points[i].x > Points[n - 1].x)
            continue;
        if (best == n - 1 || lessByXIndex(Points[i].x, i, Points[best].x, best))
            best = i;
    }
    return best;
}

// Mode 2 limits points one by one, while the other modes first limit the shared delta so the
// selection keeps its shape. Mode 0 also stops at unselected neighbours, and mode 3 drags the
// points after the first selected one along in x. Other values count as mode 2.
void Array::moveSelection(int mode, vec2 delta)
{
    const int n = numPoints;
    if (n <= 0)
        return;
    if (mode < 0 || mode > 3)
        mode = 2;
    Point* p = Points;
    const bool envelope = isEnvelope();
    auto selected = [p](int i) { return p[i].has(PointFlag_Selected); };
    const bool firstSelected = selected(0);
    const bool lastSelected = selected(n - 1);

    if (mode != 2) {
        KT_Rect r;
        int contributing = 0;
        for (int i = 1; i <= n - 2; ++i) {
            if (!selected(i))
                continue;
            if (contributing++ == 0)
                r.setFromPoints(p[i].position(), p[i].position());
            else
                r.include(p[i].position());
        }
        // The first point moves in y only, so only its y may widen the box.
        if (firstSelected) {
            if (contributing > 0)
                r.include({ r.x, p[0].y });
            else
                r.setFromPoints(p[0].position(), p[0].position());
        }
        if (lastSelected) {
            if (contributing > 0)
                r.include({ r.x, p[n - 1].y });
            else
                r.setFromPoints(p[n - 1].position(), p[n - 1].position());
        }
        float xLimit;
        if (lastSelected || mode == 3)
            xLimit = envelope ? 128.0f : 1.0f;
        else
            xLimit = envelope ? p[n - 1].x : 1.0f;

        // How far the box may travel before it meets 0 or the limit on either axis.
        float dxLow = -r.x, dxHigh = xLimit - (r.x + r.w);
        const float dyLow = -r.y, dyHigh = 1 - (r.y + r.h);
        if (mode == 0) {
            for (int i = 1; i <= n - 2; ++i) {
                if (!selected(i))
                    continue;
                // Selected neighbours move along and set no limit. An inner point at 0.5 between
                // unselected ones at 0.2 and 0.9 may move by -0.3 to 0.4.
                if (!selected(i - 1))
                    dxLow = std::max(dxLow, p[i - 1].x - p[i].x);
                if (!selected(i + 1))
                    dxHigh = std::min(dxHigh, p[i + 1].x - p[i].x);
            }
        } else if (mode == 3 && delta.x < 0) {
            // Everything behind the first selected point follows, so the one gap that can close is
            // the gap in front of it. A selected first point cannot move in x, so nothing may move
            // left.
            if (firstSelected) {
                dxLow = 0;
            } else {
                for (int i = 1; i < n; ++i) {
                    if (selected(i) && !selected(i - 1)) {
                        dxLow = p[i - 1].x - p[i].x;
                        break;
                    }
                }
            }
        }
        // Not std::clamp, which requires low not to exceed high; here the low bound wins if they
        // cross.
        delta.x = delta.x <= dxLow ? dxLow : std::min(delta.x, dxHigh);
        delta.y = delta.y <= dyLow ? dyLow : std::min(delta.y, dyHigh);
    }

    // Taken before the moves, because the last point itself may shift.
    const float endLimit = envelope ? 128.0f : p[n - 1].x;
    const float startLimit = p[0].x;
    auto move = [&](Point& q, float dx, float dy) {
        q.x = std::min(endLimit, std::max(q.x + dx, startLimit));
        q.y = std::clamp(q.y + dy, 0.0f, 1.0f);
    };
    bool carrying = false;
    if (firstSelected) {
        move(p[0], 0, delta.y);
        carrying = mode == 3;
    }
    // With a single point, first and last are the same, and it would be moved twice.
    if (n >= 2) {
        if (lastSelected)
            move(p[n - 1], envelope ? delta.x : 0, delta.y);
        else if (mode == 3)
            move(p[n - 1], delta.x, 0);
    }
    for (int i = 1; i <= n - 2; ++i) {
        if (selected(i)) {
            move(p[i], delta.x, delta.y);
            // From here on, unselected points follow in x and keep their y.
            if (mode == 3)
                carrying = true;
        } else if (carrying) {
            move(p[i], delta.x, 0);
        }
    }
    // Points may have passed one another where neighbours set no limit, so the order is restored
    // before the loop points are validated.
    sortPoints(1);
    if (envelope)
        validateLoopPoints();
}

} // namespace UnoSpline
