// Section replacement, pasting, the envelope of two curves and x rescaling.
#include "KT_UnorderedSpline.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>

namespace UnoSpline {

namespace {

float lastX(const Array& a)
{
    return a.Points[a.numPoints - 1].x;
}

// Largest x minus first x.
float xExtent(const Array& a)
{
    float largest = a.Points[0].x;
    for (int i = 1; i < a.numPoints; ++i)
        largest = std::max(largest, a.Points[i].x);
    return largest - a.Points[0].x;
}

int positionOfIndex(const Array& a, int indexUnsorted)
{
    for (int i = 0; i < a.numPoints; ++i) {
        if (a.Points[i].getIndexUnsorted() == indexUnsorted)
            return i;
    }
    return -1;
}

// Maps the copy's x span linearly onto [from, to], logging every new x.
void mapXSpan(Array& copy, float from, float to)
{
    if (copy.numPoints <= 0)
        return;
    const float first = copy.Points[0].x;
    const float span = lastX(copy) - first;
    if (span == 0)
        return;
    const float factor = (to - from) / span;
    for (int i = 0; i < copy.numPoints; ++i) {
        copy.Points[i].x = (copy.Points[i].x - first) * factor + from;
        debugPrint("%f", double(copy.Points[i].x));
    }
}

} // namespace

void Array::clearRange(float x0, float x1)
{
    if (numPoints <= 0) {
        splitAt(x0);
        splitAt(x1);
        return;
    }
    bool found0 = false, found1 = false;
    for (int i = 0; i < numPoints; ++i)
        Points[i].set(PointFlag_Remove, false);
    for (int i = 0; i < numPoints; ++i) {
        const float x = Points[i].x;
        if (!found0 && x == x0) {
            found0 = true;
        } else if (!found1 && x == x1) {
            found1 = true;
        } else if (found1 && x == x1) {
            Points[i - 1].flags |= PointFlag_Remove; // the last point at x1 is the one kept
        } else if (x0 <= x && x <= x1) {
            Points[i].flags |= PointFlag_Remove;
        }
    }
    if (!found0)
        splitAt(x0);
    if (!found1)
        splitAt(x1);
    removeMarkedPoints();
}

void Array::replaceSection(const Array& sourceIn, bool withEnds)
{
    if (sourceIn.numPoints <= 0 || numPoints <= 0)
        return;
    Array source = sourceIn;
    for (int i = 0; i < source.numPoints; ++i)
        source.Points[i].flags |= PointFlag_Selected;
    const float firstX = Points[0].x;
    const float endX = lastX(*this);
    const Point& a = source.Points[0];
    const Point& b = source.Points[source.numPoints - 1];
    if (endX < a.x || b.x < firstX)
        return;
    if (firstX > a.x) {
        // A point at or left of the source's start, so the section has a left neighbour.
        if (numPoints >= kCapacity) {
            debugPrint("replaceSection: curve full, no point added at %f", double(a.x));
        } else {
            std::copy_backward(Points, Points + numPoints, Points + numPoints + 1);
            ++numPoints;
            Points[0].x = a.x;
        }
    }
    int g;
    if (withEnds) {
        clearRange(a.x, b.x);
        g = numPoints - 1;
        for (int i = 0; i < numPoints; ++i) {
            if (Points[i].x > a.x) {
                g = i - 1;
                break;
            }
        }
    } else {
        for (int i = numPoints - 1; i >= 0; --i) {
            if (a.x <= Points[i].x && Points[i].x <= b.x)
                removePoint(i);
        }
        g = -1;
        for (int i = 0; i < numPoints; ++i) {
            if (Points[i].x < a.x)
                g = i;
        }
    }
    const int n = numPoints;
    auto deselect = [this, n](int i) {
        if (i >= 0 && i < n)
            Points[i].flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
    };
    deselect(g);
    deselect(g + 1);
    if (isClosed()) {
        if (g == n - 1 || g == n - 2)
            deselect(0);
        if (g == 0 || g == -1)
            deselect(n - 1);
    }
    for (int i = 0; i < source.numPoints; ++i)
        insertPoint(source.Points[i], g + i);
    cropToRange(firstX, endX);
}

void Array::pasteCurve(const Array& source, bool flag)
{
    std::vector<int> runs;
    if (getSelectedRuns(runs)) {
        const bool hadPoints = numPoints > 0;
        const float oldFirst = hadPoints ? Points[0].x : 0;
        const float oldLast = hadPoints ? lastX(*this) : 0;
        const float newFirst = source.numPoints > 0 ? source.Points[0].x : 0;
        const float newLast = source.numPoints > 0 ? lastX(source) : 0;
        debugPrint("startX %f endX %f newStartX %f newEndX %f", double(oldFirst), double(oldLast), double(newFirst),
                   double(newLast));
        *this = source;
        if (hadPoints && numPoints > 0 && (oldFirst != newFirst || oldLast != newLast) && newLast != newFirst) {
            mapXSpan(*this, oldFirst, oldLast);
            debugPrint("-> startX %f endX %f newStartX %f newEndX %f", double(Points[0].x), double(lastX(*this)),
                       double(newFirst), double(newLast));
        }
    } else {
        for (int i = 0; i < numPoints; ++i)
            Points[i].set(PointFlag_Remove, false);
        // Each replacement renumbers the points, so the runs' x spans are taken before the first one.
        std::vector<vec2> spans;
        for (size_t r = 0; r + 1 < runs.size(); r += 2) {
            const int first = positionOfIndex(*this, runs[r]);
            const int last = positionOfIndex(*this, runs[r + 1]);
            if (first >= 0 && last >= 0)
                spans.push_back({ Points[first].x, Points[last].x });
        }
        for (const vec2& span : spans) {
            Array copy = source;
            mapXSpan(copy, span.x, span.y);
            replaceSection(copy, flag);
        }
    }
    sanitize();
    sortPoints(1);
}

std::vector<float> findCrossings(const Array& a, const Array& b, bool upper)
{
    std::vector<float> crossings;
    if (a.numPoints <= 0 || b.numPoints <= 0)
        return crossings;
    const double start = std::max(a.Points[0].x, b.Points[0].x);
    const double end = std::max(lastX(a), lastX(b));
    // A million samples per unit: a span beyond the envelope limit (or not finite) would run for hours.
    if (!std::isfinite(end - start) || end - start > 128) {
        debugPrint("findCrossings: x span %f to %f not searched", start, end);
        return crossings;
    }
    auto difference = [&](double x) { return double(a.evaluate(upper, float(x)) - b.evaluate(upper, float(x))); };
    const double d0 = difference(start);
    bool above = d0 > 0;
    const int64_t steps = int64_t((end - start) * 1000000.0);
    if (steps < 2)
        return crossings;
    auto bisect = [&](double positive, double negative) {
        double mid = (positive + negative) / 2;
        for (int k = 0; k < 100; ++k) {
            mid = (positive + negative) / 2;
            const double dm = difference(mid);
            debugPrint("center x %.12f y %.12f", mid, dm);
            if (dm == 0 || mid == positive || mid == negative)
                break;
            if (dm > 0)
                positive = mid;
            else
                negative = mid;
        }
        crossings.push_back(float(mid));
    };
    double p = 0, q = 0;
    for (int64_t i = 1; i < steps; ++i) {
        const double x = start + double(i) * (end - start) / double(steps);
        const double d = difference(x);
        if (d > 1e-10) {
            if (!above) {
                debugPrint("testing %.7f %.7f", x, q);
                bisect(x, q);
                above = true;
            }
            p = x;
        } else if (d < -1e-9) {
            if (above) {
                debugPrint("testing %.7f %.7f", p, x);
                bisect(p, x);
                above = false;
            }
            q = x;
        }
    }
    debugPrint("number of crossings: %d, starts above? %d", int(crossings.size()), d0 > 0 ? 1 : 0);
    for (float x : crossings)
        debugPrint("%.7f", double(x));
    return crossings;
}

void Array::matchXRange(const Array& reference)
{
    if (numPoints <= 0 || reference.numPoints <= 0)
        return;
    if (Points[0].x == reference.Points[0].x && xExtent(*this) == xExtent(reference))
        return;
    KT_Rect r = getSelectionBounds();
    r.x = reference.Points[0].x;
    r.w = xExtent(reference);
    fitSelectionToRect(r);
}

void Array::maxMinWith(const Array& source, int mode)
{
    if (numPoints <= 0 || source.numPoints <= 0)
        return;
    Array copy = source;
    copy.matchXRange(*this);
    const bool upper = mode == 0;
    std::vector<float> bounds = findCrossings(*this, copy, upper);
    if (bounds.empty())
        return;
    debugPrint("target x %f w %f", double(Points[0].x), double(lastX(*this)));
    debugPrint("tmp_source x %f w %f", double(copy.Points[0].x), double(lastX(copy)));
    for (float x : bounds)
        debugPrint("crossing at %.7f", double(x));
    if (lastX(*this) > bounds.back())
        bounds.push_back(lastX(*this));
    float previous = 0;
    for (const float x : bounds) {
        const float mid = (previous + x) / 2;
        if (mid == 0)
            continue;
        const float difference = evaluate(upper, mid) - copy.evaluate(upper, mid);
        if (mode == 0 ? difference > 0 : difference <= 0) {
            Array piece = copy;
            piece.cropToRange(previous, x);
            replaceSection(piece, true);
            sortPoints(1);
        }
        previous = x;
    }
}

void Array::scaleXAboutPivot(int first, int last, float a, float b)
{
    if (first < 0 || last < 0 || first >= numPoints || last >= numPoints)
        return;
    const float s = Points[first].x;
    const float span = Points[last].x - s;
    if (span == 0)
        return;
    debugPrint("pivot: %f", double(s + a));
    const float factor = (span - a + b) / span;
    for (int i = first; i <= last; ++i) {
        Points[i].x = (Points[i].x - s) * factor + s + a;
        debugPrint("%f", double(Points[i].x));
    }
}

void Array::remapX(int first, int last, float newStart, float newEnd)
{
    if (first < 0 || last < first || last >= numPoints)
        return;
    const float s = Points[first].x;
    const float span = Points[last].x - s;
    if (span == 0)
        return;
    const float factor = (newEnd - newStart) / span;
    Points[first].x = newStart;
    debugPrint("%f", double(newStart));
    for (int i = first + 1; i <= last; ++i) {
        Points[i].x = (Points[i].x - s) * factor + newStart;
        debugPrint("%f", double(Points[i].x));
    }
}

} // namespace UnoSpline
