// Bounds, fit, flip and mirror of the working range, and handle smoothing.
// Handles are relative to their segment's box, so moving points keeps their shape.
#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cmath>

namespace UnoSpline {

KT_Rect Array::getSelectionBounds() const
{
    KT_Rect r;
    r.setFromPoints(Points[0].position(), Points[0].position());
    for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i)
        r.include(Points[i].position());
    return r;
}

// The bounds are taken once, before any point moves. A range from 0.2 to 0.6 fitted to 0 to 1 has
// factor 2.5, so x = 0.3 becomes 0.25. With no width or height the factor is 0 and that coordinate
// lands on the target's origin.
void Array::fitSelectionToRect(const KT_Rect& target)
{
    const KT_Rect b = getSelectionBounds();
    const float fx = b.w == 0 ? 0.0f : target.w / b.w;
    const float fy = b.h == 0 ? 0.0f : target.h / b.h;
    for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i) {
        Points[i].x = (Points[i].x - b.x) * fx + target.x;
        Points[i].y = (Points[i].y - b.y) * fy + target.y;
    }
}

// Only y changes: 0.25 becomes 0.75, and the box-relative handles turn over with their points.
void Array::flipSelectionY()
{
    for (int i = rangeBegin(), e = rangeEnd(); i < e; ++i)
        Points[i].y = 1 - Points[i].y;
}

void Array::mirrorSelectionX()
{
    const int begin = rangeBegin();
    const int n = rangeEnd() - begin;
    if (n <= 0)
        return;
    // The range is rewritten from its opposite end, so the sources have to be read from a copy.
    Point copy[kCapacity];
    std::copy(Points + begin, Points + begin + n, copy);
    // The first IV and the last OV shape segments outside the range: they come back where they were.
    const vec2 firstIV = copy[0].IV;
    const vec2 lastOV = copy[n - 1].OV;
    // Swapped and inverted in advance, so that the loop's own swap and inversion cancel out and
    // both outer handles end with their old values.
    copy[0].IV = { 1 - lastOV.x, 1 - lastOV.y };
    copy[n - 1].OV = { 1 - firstIV.x, 1 - firstIV.y };
    // Subtracting from the sum of both end positions keeps the range in place: between 0.2 and
    // 0.8, a point at 0.3 goes to 0.7.
    const float span = copy[0].x + copy[n - 1].x;
    for (int k = 0; k < n; ++k) {
        const Point& from = copy[n - 1 - k];
        Point& to = Points[begin + k];
        to.x = span - from.x;
        to.y = from.y;
        // Reversing the direction swaps the two handles and measures them from the opposite
        // corner: an outgoing (0.3, 0) becomes an incoming (0.7, 1).
        to.IV = { 1 - from.OV.x, 1 - from.OV.y };
        to.OV = { 1 - from.IV.x, 1 - from.IV.y };
        to.MV = from.MV;
        // The flag travels with MV. Other flags, such as the selection, stay with the position in
        // the array.
        to.set(PointFlag_HasMV, from.has(PointFlag_HasMV));
    }
}

namespace {

// A box without extent has no proportion, so the middle is returned instead of dividing by zero.
float ratio(float a, float b)
{
    return b == 0 ? 0.5f : a / b;
}

vec2 ratio(const vec2& a, const vec2& b)
{
    return { ratio(a.x, b.x), ratio(a.y, b.y) };
}

vec2 hadamard(const vec2& a, const vec2& b)
{
    return { a.x * b.x, a.y * b.y };
}

} // namespace

// Sets both handles of a point along the line between its neighbours, each with length t in its
// own segment's box. The ends of an envelope get one fixed handle instead.
void Array::smoothPoint(int i, float t)
{
    const int n = numPoints;
    if (i < 0 || i >= n)
        return;
    Point* p = Points;
    if (isEnvelope()) {
        if (i == 0) {
            p[0].OV = { 0, t };
            return;
        }
        if (i == n - 1) {
            p[i].IV = { 1 - t, 1 };
            return;
        }
    }
    // A closed wave repeats its first point at the end: the duplicate is skipped.
    const bool equalEnds = p[0].y == p[n - 1].y;
    int prev = i - 1, next = i + 1;
    if (i == 0 && equalEnds)
        prev = -2;
    if (i == n - 1 && equalEnds)
        next = i + 2;
    // The remainder of a negative number is negative in C++, hence the second step. With five
    // points and equal ends, point 0 gets neighbour 3 and point 4 gets neighbour 1.
    prev = ((prev % n) + n) % n;
    next = ((next % n) + n) % n;

    const float d1 = p[i].y - p[prev].y;
    const float d2 = p[next].y - p[i].y;
    // A peak, a valley or a level neighbour gets horizontal handles, so the curve does not swing
    // past the point.
    if (d1 * d2 <= 0) {
        p[i].OV = { t, 0 };
        p[i].IV = { 1 - t, 1 };
        return;
    }
    // An end point's wrapped neighbour lies at the far end in x, so the distance to the inner
    // neighbour is mirrored instead.
    const float prevX = i == 0 ? 2 * p[i].x - p[next].x : p[prev].x;
    const float nextX = i == n - 1 ? 2 * p[i].x - p[prev].x : p[next].x;
    const vec2 chord { nextX - prevX, p[next].y - p[prev].y };
    const vec2 vp { p[i].x - prevX, p[i].y - p[prev].y };
    const vec2 vn { nextX - p[i].x, p[next].y - p[i].y };
    const vec2 u = ratio(chord, vp);
    const vec2 v = ratio(chord, vn);
    // The incoming handle is measured back from the corner (1, 1). With chord (0.6, 0.4) and vp
    // (0.2, 0.1), u is (3, 4); for t = 0.5 it shrinks to (0.3, 0.4) and IV becomes (0.7, 0.6).
    p[i].IV = vec2 { 1, 1 } - u * (t / u.length());
    p[i].OV = v * (t / v.length());
}

// Points whose neighbours are both selected or both unselected are smoothed fully. At the edge of
// a selected run only the inner handle changes, so the unselected segment beside it keeps its
// shape.
void Array::smoothSelection(float t)
{
    const int n = numPoints;
    Point* p = Points;
    for (int i = 0; i < n; ++i) {
        if (!p[i].has(PointFlag_Selected))
            continue;
        const bool equalEnds = p[0].y == p[n - 1].y;
        int prev = (i - 1 + n) % n;
        int next = (i + 1) % n;
        if (i == 0 && equalEnds)
            prev = std::max(n - 2, 0);
        if (i == n - 1 && equalEnds)
            next = std::min(1, n - 1);
        const bool prevSelected = p[prev].has(PointFlag_Selected);
        const bool nextSelected = p[next].has(PointFlag_Selected);
        if (prevSelected == nextSelected) {
            smoothPoint(i, t);
            continue;
        }
        // Recompute the handle facing the selected neighbour, in line with the other one.
        const vec2 c = p[i].position();
        const vec2 vp = c - p[prev].position();
        const vec2 vn = p[next].position() - c;
        const bool turning = vn.y * vp.y <= 0;
        if (prevSelected) {
            if (turning) {
                p[i].IV = { 1 - t, 1 };
                continue;
            }
            // Turns the outgoing handle into curve units with vn, then into the incoming box with
            // vp, so both lie on one line. A zero handle is not scaled and leaves IV on the point.
            vec2 w = ratio(hadamard(p[i].OV, vn), vp);
            if (w.length() > 0)
                w = w * (t / w.length());
            p[i].IV = { 1 - w.x, 1 - w.y };
        } else {
            if (turning) {
                p[i].OV = { t, 0 };
                continue;
            }
            // Here the incoming handle's absolute position gives the direction, continued through
            // the point into the next segment's box.
            const vec2 h = p[prev].position() + hadamard(p[i].IV, vp);
            vec2 w = ratio(c - h, vn);
            if (w.length() > 0)
                w = w * (t / w.length());
            p[i].OV = w;
        }
    }
}

} // namespace UnoSpline
