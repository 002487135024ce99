/*
 * Bends a range of curve points into a power curve that passes through the mouse. Mouse-down
 * settles the range, and prepareRange stores its box and direction; from then on each mouse step
 * goes through formRange, which builds a rising shape in the unit square inside the fitter, and
 * applyForm, which mirrors it if needed and writes it into the curve. The range indices, box and
 * direction live from mouse-down to release, so the hit has to be set before mouseDown. The two
 * reference points are computed once and kept for the life of the tool.
 */
#include "UNO_ExpoFormTool.h"

#include "KT_Log.h"
#include "KT_PathSimplify.h"

#include <algorithm>
#include <cmath>

using namespace UnoSpline;

namespace {

// Every point gets the same handles, out at one third and in at two thirds on the diagonal, as a
// neutral start for the fit.
Point freshPoint(float x, float y)
{
    Point p;
    p.x = x;
    p.y = y;
    p.IV = { 2.0f / 3.0f, 2.0f / 3.0f };
    p.OV = { 1.0f / 3.0f, 1.0f / 3.0f };
    p.MV = { 0, 0 };
    p.flags = 0;
    return p;
}

struct PowerShape {
    double e = 1;
    // The clamp keeps the base of the power within 0..1; a negative base with a fractional
    // exponent would give NaN. For a positive e the shape runs from 0 at u 0 to 1 at u 1.
    float operator()(float u) const { return float(1.0 - std::pow(1.0 - double(std::clamp(u, 0.0f, 1.0f)), e)); }
};

} // namespace

const char* UNO_ExpoFormTool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Point && hitCode != HitCode_Segment)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "UnoSplineWave.ExpoForm";
    return "Click & drag: Exponentially Form selection or segments.";
}

void UNO_ExpoFormTool::setPointIndex(int index)
{
    debugPrint("UNO_ExpoFormTool setDraggedPoint %d", index);
    rangeFirst = rangeLast = index;
}

void UNO_ExpoFormTool::setSegment(int start, int end, float)
{
    rangeFirst = start;
    rangeLast = end;
}

bool UNO_ExpoFormTool::mouseDown(vec2 p)
{
    debugPrint("UNO_ExpoFormTool MouseDown %d %d", rangeFirst, rangeLast);
    // Cleared before any early return, so that a refused gesture cannot form into the box of the
    // previous one.
    mPrepared = false;
    if (!curve || curve->numPoints < 2)
        return false;
    Array& c = *curve;
    const int n = c.numPoints;
    // An end point has a neighbour on one side only. Its range becomes the first or last segment
    // here, which keeps the widening by one on each side further down inside the array.
    if (rangeFirst == 0)
        rangeLast = 1;
    if (rangeLast == n - 1)
        rangeFirst = rangeLast - 1;
    auto valid = [n](int i) { return i >= 0 && i < n; };
    if (!valid(rangeFirst) || !valid(rangeLast))
        return false;
    // A single inner point always replaces the selection: point 3 becomes range 2 to 4, all three
    // selected. A segment whose start is already selected keeps the selection, and prepareRange
    // then extends the range over the whole run.
    if (rangeFirst == rangeLast || !c.Points[rangeFirst].has(PointFlag_Selected)) {
        UNO_EditSupport::deselectAll(c);
        UNO_EditSupport::applySelectOp(c, rangeFirst, 0);
        if (rangeFirst == rangeLast) {
            --rangeFirst;
            ++rangeLast;
        }
        UNO_EditSupport::applySelectOp(c, rangeFirst, 0);
        UNO_EditSupport::applySelectOp(c, rangeLast, 0);
    }
    if (!prepareRange())
        return false;
    mPrepared = true;
    formRange(false, p);
    return true;
}

bool UNO_ExpoFormTool::mouseDrag(vec2 p)
{
    formRange(false, p);
    return false;
}

bool UNO_ExpoFormTool::mouseUp(vec2 p)
{
    // The curve still holds the last drag step here. That does no harm to the result, because box
    // and direction were stored at mouse-down and the end points are written back to the box
    // corners.
    formRange(true, p);
    return true;
}

bool UNO_ExpoFormTool::prepareRange()
{
    Array& c = *curve;
    const int n = c.numPoints;
    while (rangeFirst > 0 && c.Points[rangeFirst - 1].has(PointFlag_Selected))
        --rangeFirst;
    while (rangeLast + 1 < n && c.Points[rangeLast + 1].has(PointFlag_Selected))
        ++rangeLast;
    rect.setFromPoints(c.Points[rangeFirst].position(), c.Points[rangeLast].position());
    if (rect.w == 0 || rect.h == 0) {
        UNO_EditSupport::deselectAll(c);
        return false;
    }
    if (rangeLast - rangeFirst == 1)
        c.splitAt(rect.x + rect.w / 2);
    // The fitted shape always rises; this flag makes formRange mirror the mouse and applyForm
    // mirror the result.
    descending = c.Points[rangeFirst].y > c.Points[rangeLast].y;
    return true;
}

// Finds where the fitter puts the middle of three points on the power curve through the given
// position. The exponent solves 1 - (1 - x)^e = y, about 458 for (0.01, 0.99). Both coordinates
// must lie strictly between 0 and 1, or the logarithms break down.
vec2 UNO_ExpoFormTool::referencePoint(vec2 through)
{
    const vec2 q { 1 - through.x, 1 - through.y };
    const PowerShape f { std::log(double(q.y)) / std::log(double(q.x)) };
    constexpr int kSamples = 1000000;
    std::vector<vec2> samples(kSamples);
    for (int i = 0; i < kSamples; ++i) {
        const float u = float(double(i) / double(kSamples - 1));
        samples[size_t(i)] = { u, f(u) };
    }
    fitter.samples = std::move(samples);
    fitter.evenSpacing = 1;
    fitter.placeInitialPoints(3, 0.000001f);
    fitter.evenSpacing = 0;
    const vec2 middle = fitter.curve.numPoints > 1 ? fitter.curve.Points[1].position() : vec2 { 0.5f, 0.5f };
    // Gives up the million samples, since the fitter lives as long as the tool.
    fitter.samples.clear();
    fitter.samples.shrink_to_fit();
    return middle;
}

void UNO_ExpoFormTool::formRange(bool release, vec2 p)
{
    if (!curve || !UNO_EditSupport::isFinite(p))
        return;
    Array& c = *curve;
    const int first = rangeFirst, last = rangeLast;
    if (first < 0 || last >= c.numPoints || last <= first)
        return;
    // End points at one height leave no curve to form, so the inner points are simply levelled.
    // This also runs for a range that mouse-down refused.
    if (c.Points[first].y == c.Points[last].y) {
        for (int i = first + 1; i < last; ++i)
            c.Points[i].y = c.Points[first].y;
        return;
    }
    if (c.Points[first].x == c.Points[last].x) {
        for (int i = first + 1; i < last; ++i)
            c.Points[i].x = c.Points[first].x;
        return;
    }
    // A gesture whose range was refused at mouse-down has no box to form into.
    if (!mPrepared || !(rect.w > 0) || !(rect.h > 0))
        return;
    // Costly, hence done once. It has to come before the shape is started below, because
    // referencePoint works in the same fitter.
    if (!extremesReady) {
        extreme001 = referencePoint({ 0.01f, 0.99f });
        extreme099 = referencePoint({ 0.99f, 0.01f });
        extremesReady = true;
        debugPrint("Extreme001 %.5f %.5f", double(extreme001.x), double(extreme001.y));
        debugPrint("Extreme099 %.5f %.5f", double(extreme099.x), double(extreme099.y));
    }
    vec2 t { (p.x - rect.x) / rect.w, (p.y - rect.y) / rect.h };
    if (descending)
        t.y = 1 - t.y;
    // Keeps both logarithms finite and the divisor away from 0. A mouse at (0.5, 0.75) of the box
    // gives log 0.25 / log 0.5 = 2, and f(0.5) = 1 - 0.5^2 = 0.75 meets it; equal coordinates give
    // exponent 1, a straight line.
    t.x = std::clamp(t.x, 0.01f, 0.99f);
    t.y = std::clamp(t.y, 0.01f, 0.99f);
    const PowerShape f { std::log(1.0 - double(t.y)) / std::log(1.0 - double(t.x)) };

    fitter.initialPerpendicular = 1;
    fitter.curve.numPoints = 0;
    fitter.curve.insertPoint(freshPoint(0, 0), -1);
    const int m = last - first;
    // Inner points go where the shape crosses parallel lines in this direction, one through each
    // diagonal point b / m. With m = 4 the lines pass through 0.25, 0.5 and 0.75, so the points
    // spread along the bend instead of evenly in x.
    const vec2 direction = (extreme099 - extreme001) * 2.0f;
    float lastY = 0;
    for (int b = 1; b < m; ++b) {
        const vec2 centre { float(b) / float(m), float(b) / float(m) };
        const vec2 from = centre - direction, to = centre + direction;
        float low = 0, high = 1;
        // Bisection on the side of the line: 20 halvings narrow u to about a millionth of the
        // width.
        for (int step = 0; step < 20; ++step) {
            const float u = (low + high) / 2;
            vec2 offset;
            offsetFromSegment({ u, f(u) }, from, to, offset);
            if (offset.y <= 0)
                low = u;
            else
                high = u;
        }
        const float u = (low + high) / 2;
        if (u <= 0.999f) {
            lastY = f(u);
            fitter.curve.insertPoint(freshPoint(u, f(u)), -1);
            continue;
        }
        // The shape is too steep to cross the remaining lines before its end: the rest crowd in before x 1.
        const int remaining = m - b;
        for (int k = 0; k < remaining; ++k) {
            const float x = 0.999f + float(k) * 0.001f / float(remaining);
            const vec2 c2 { float(b + k) / float(m), float(b + k) / float(m) };
            vec2 at { 0, 0 };
            if (direction.x != 0) {
                const float y = c2.y + direction.y * (x - c2.x) / direction.x;
                if (std::fabs(y - lastY) <= 1)
                    at = { x, y };
            } else if (c2.x == x)
                at = { x, lastY };
            fitter.curve.insertPoint(freshPoint(at.x, at.y), -1);
        }
        break;
    }
    fitter.curve.insertPoint(freshPoint(1, 1), -1);

    // Samples lie strictly between the points, so a segment gets one fewer than this number: 255
    // at release, 9 or 4 while dragging, where speed counts more than accuracy.
    const int perSegment = release ? 256 : (m < 3 ? 10 : 5);
    std::vector<vec2> samples;
    for (int i = 0; i + 1 < fitter.curve.numPoints; ++i) {
        const float x0 = fitter.curve.Points[i].x, x1 = fitter.curve.Points[i + 1].x;
        if (x0 >= 0.999f)
            break;
        for (int s = 1; s < perSegment; ++s) {
            const float x = x0 + float(s) * (x1 - x0) / float(perSegment);
            samples.push_back({ x, f(x) });
        }
    }
    simplifyPath(fitter.samples, samples);
    const float bound = release ? 0.00001f : 0.001f;
    for (int i = 0; i < m && i + 1 < fitter.curve.numPoints; ++i)
        fitter.runApproximate(i, bound);
    applyForm();
}

void UNO_ExpoFormTool::applyForm()
{
    Array& shape = fitter.curve;
    // Flip and fit act on the working range, so it is reset before them.
    shape.selectionFirst = 0;
    shape.selectionLast = -1;
    if (descending)
        shape.flipSelectionY();
    shape.fitSelectionToRect(rect);
    Array& c = *curve;
    const int first = rangeFirst;
    const int m = rangeLast - rangeFirst;
    if (shape.numPoints < 1 || first < 0 || first >= c.numPoints)
        return;
    c.Points[first].x = shape.Points[0].x;
    c.Points[first].y = shape.Points[0].y;
    // The in handle of the first point and the out handle of the last shape the segments outside
    // the range, so both stay as they are. Flags and morph vectors are not touched either.
    if (m > 0)
        c.Points[first].OV = shape.Points[0].OV;
    for (int j = 1; j < shape.numPoints && first + j < c.numPoints; ++j) {
        Point& target = c.Points[first + j];
        target.x = shape.Points[j].x;
        target.y = shape.Points[j].y;
        target.IV = shape.Points[j].IV;
        if (j < m)
            target.OV = shape.Points[j].OV;
    }
}
