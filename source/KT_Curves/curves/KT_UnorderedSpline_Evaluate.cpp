// Evaluation, the segment parameter solve, clean-up, split and crop.
#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cmath>

namespace UnoSpline {

double solveBezierT(const float* s, double x, double start, double tolerance, double* derivative, int* steps)
{
    const double x0 = s[0], x1 = s[2], x2 = s[4], x3 = s[6];
    if (x == x0)
        return 0;
    if (x == x3)
        return 1;
    double t = start > 0 ? start : (x - x0) / (x3 - x0);
    double slope = 0;
    int updates = 0;
    for (; updates < 100; ++updates) {
        const double mt = 1 - t;
        const double f = mt * mt * mt * x0 + 3 * mt * mt * t * x1 + 3 * mt * t * t * x2 + t * t * t * x3 - x;
        slope = 3 * mt * mt * (x1 - x0) + 6 * mt * t * (x2 - x1) + 3 * t * t * (x3 - x2);
        if (std::fabs(f) < tolerance)
            break;
        t -= f / slope;
        // Leaving [0, 1] restarts inside, at the single-precision values the record's floats would give.
        if (t < 0)
            t = double(0.1f);
        else if (t > 1)
            t = double(0.9f);
    }
    if (derivative)
        *derivative = slope;
    if (steps)
        *steps = 1 + updates;
    return t;
}

namespace {

float segmentValue(const Point& a, const Point& b, float x)
{
    vec2 c[4];
    segmentControlPoints(a, b, c);
    const double t = solveBezierT(&c[0].x, x, -1, 1e-10, nullptr, nullptr);
    const double mt = 1 - t;
    const float w0 = float(mt * mt * mt);
    const float w1 = float(3 * mt * mt * t);
    const float w2 = float(3 * mt * t * t);
    const float w3 = float(t * t * t);
    return w0 * c[0].y + w1 * c[1].y + w2 * c[2].y + w3 * c[3].y;
}

// Handle component relative to a box side, 0.5 where the box is flat on that axis.
float relative(float v, float extent)
{
    return extent == 0 ? 0.5f : v / extent;
}

constexpr uint16_t kEndFlags = PointFlag_First | PointFlag_Last;

} // namespace

float Array::evaluate(bool upper, float x) const
{
    float result = upper ? 0.0f : 1.0f;
    for (int i = numPoints - 2; i >= 0; --i) {
        const Point& a = Points[i];
        const Point& b = Points[i + 1];
        if (a.x < x && x < b.x)
            return segmentValue(a, b, x);
        for (const Point* end : { &a, &b }) {
            if (end->x == x)
                result = upper ? std::max(result, end->y) : std::min(result, end->y);
        }
        if (b.x < x)
            break;
    }
    return result;
}

void Array::sanitize()
{
    Point* p = Points;
    // 1. A leading vertical step keeps its last point, in the first slot.
    while (numPoints >= 3 && p[0].x == p[1].x) {
        p[0] = p[1];
        removePoint(1);
        sortPoints(1);
    }
    // 2. A trailing vertical step keeps its first point.
    while (numPoints >= 3 && p[numPoints - 1].x == p[numPoints - 2].x) {
        --numPoints;
        sortPoints(1);
    }
    // 3. Consecutive identical points merge into the earlier one.
    for (bool merged = true; merged && numPoints >= 2;) {
        merged = false;
        for (int i = numPoints - 2; i >= 0; --i) {
            if (p[i].x == p[i + 1].x && p[i].y == p[i + 1].y) {
                p[i].OV = p[i + 1].OV;
                removePoint(i + 1);
                sortPoints(1);
                merged = true;
                break;
            }
        }
    }
    // 4. At most two points share one x.
    for (bool removed = true; removed;) {
        removed = false;
        for (int i = numPoints - 3; i >= 0; --i) {
            if (p[i].x == p[i + 2].x) {
                removePoint(i + 1);
                sortPoints(1);
                removed = true;
                break;
            }
        }
    }
    // 5. Steps at both ends.
    if (numPoints >= 3 && p[0].x == p[1].x && p[numPoints - 2].x == p[numPoints - 1].x) {
        removePoint(numPoints - 1);
        removePoint(0);
        sortPoints(1);
    }
    // 6., 7. Closure: the curve starts (or ends) with a copy of its other end's value.
    if ((curveFlags & CurveFlag_CloseStart) && numPoints >= 1 && numPoints < kCapacity
        && p[0].y != p[numPoints - 1].y) {
        std::copy_backward(p, p + numPoints, p + numPoints + 1);
        ++numPoints;
        const float firstX = p[1].x;
        p[0] = p[numPoints - 1];
        p[0].x = firstX;
        sortPoints(1);
    }
    if ((curveFlags & CurveFlag_CloseEnd) && numPoints >= 1 && numPoints < kCapacity
        && p[0].y != p[numPoints - 1].y) {
        p[numPoints] = p[0];
        p[numPoints].x = p[numPoints - 1].x;
        ++numPoints;
        sortPoints(1);
    }
    // 8. An envelope ends at y 0, at x 1 or beyond, with its loop inside its span.
    if ((curveFlags & CurveFlag_Envelope) && numPoints >= 1) {
        if (numPoints < kCapacity && p[numPoints - 1].y != 0) {
            Point zero = p[numPoints - 1];
            p[numPoints - 1].set(PointFlag_Last, false);
            zero.y = 0;
            zero.flags = uint16_t((zero.flags | PointFlag_Last)
                                  & ~(PointFlag_Selected | PointFlag_SegmentSelected | PointFlag_LoopStart
                                      | PointFlag_LoopEnd));
            p[numPoints++] = zero;
            sortPoints(1);
        }
        Point& last = p[numPoints - 1];
        if (last.x < 1)
            last.x = 1;
        if (loopStart > last.x)
            loopStart = last.x;
        if (loopEnd > last.x)
            loopEnd = last.x;
        if (loopStart < p[0].x)
            loopStart = p[0].x;
        if (loopEnd < p[0].x)
            loopEnd = p[0].x;
    }
    // 9., 10. End flags, and the last point's unused out handle.
    for (int i = 0; i < numPoints; ++i)
        p[i].flags &= uint16_t(~kEndFlags);
    if (numPoints >= 1) {
        p[0].flags |= PointFlag_First;
        p[numPoints - 1].flags |= PointFlag_Last;
        p[numPoints - 1].OV = { 1.0f / 3.0f, 1.0f / 3.0f };
    }
}

bool Array::splitAt(float x)
{
    if (numPoints < 2 || numPoints >= kCapacity)
        return false;
    int i = 0;
    for (; i < numPoints - 1; ++i) {
        if (Points[i].x == x)
            return false;
        if (Points[i].x < x && x < Points[i + 1].x)
            break;
    }
    if (i >= numPoints - 1)
        return false;

    Point& a = Points[i];
    Point& b = Points[i + 1];
    vec2 c[4];
    segmentControlPoints(a, b, c);
    const vec2 P0 = c[0], P1 = c[1], P2 = c[2], P3 = c[3];
    const bool flat = P0.x == P3.x || P0.y == P3.y || (P1.x == P1.y && P2.x == P2.y);

    const float t = float(solveBezierT(&c[0].x, x, -1, 1e-10, nullptr, nullptr));
    const vec2 A = P0 + (P1 - P0) * t;
    const vec2 B = P1 + (P2 - P1) * t;
    const vec2 C = P2 + (P3 - P2) * t;
    const vec2 D = A + (B - A) * t;
    const vec2 E = B + (C - B) * t;
    const vec2 M = D + (E - D) * t;

    const vec2 left = M - P0;
    const vec2 right = P3 - M;
    Point inserted;
    inserted.x = x;
    inserted.y = M.y;
    inserted.MV = { 0, 0 };
    inserted.flags = 0;
    if (flat) {
        a.OV = { 1.0f / 3.0f, 1.0f / 3.0f };
        inserted.IV = { 2.0f / 3.0f, 2.0f / 3.0f };
        inserted.OV = { 1.0f / 3.0f, 1.0f / 3.0f };
        b.IV = { 2.0f / 3.0f, 2.0f / 3.0f };
    } else {
        a.OV = { relative(A.x - P0.x, left.x), relative(A.y - P0.y, left.y) };
        inserted.IV = { relative(D.x - P0.x, left.x), relative(D.y - P0.y, left.y) };
        inserted.OV = { relative(E.x - M.x, right.x), relative(E.y - M.y, right.y) };
        b.IV = { relative(C.x - M.x, right.x), relative(C.y - M.y, right.y) };
    }
    return insertPoint(inserted, i) >= 0;
}

void Array::cropToRange(float from, float to)
{
    splitAt(from);
    splitAt(to);
    for (int i = 0; i < numPoints; ++i)
        Points[i].set(PointFlag_Remove, Points[i].x < from || Points[i].x > to);
    const int passes = numPoints;
    for (int k = 0, i = 0; k < passes && i < numPoints; ++k) {
        if (Points[i].has(PointFlag_Remove))
            removePoint(i);
        else
            ++i;
    }
    for (int i = 0; i < numPoints; ++i) {
        float& x = Points[i].x;
        if (x < from) {
            x = from;
            if (from > to)
                x = to;
        } else if (x > to) {
            x = to;
        }
    }
    sanitize();
}

void collectVerticalExtents(const Array* first, const Array* last, std::vector<float>& bottoms,
                            std::vector<float>& tops)
{
    bottoms.clear();
    tops.clear();
    for (const Array* a = first; a != last; ++a) {
        const KT_Rect r = a->getSelectionBounds();
        bottoms.push_back(r.y);
        tops.push_back(r.y + r.h);
    }
}

} // namespace UnoSpline
