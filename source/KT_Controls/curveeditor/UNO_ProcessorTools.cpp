/*
 * Reshapes the stretch of curve around a clicked point as the mouse is dragged. setPointIndex must
 * fix the stretch first, mouseDown then records the clicked point's place, and mouseDrag hands
 * positions to process; the pinch does its work in dragDelta instead. The transforms measure from
 * that recorded place and expect the curve to be back in its state at the press, so steps do not
 * add up. The warps work on leftIndex..rightIndex, the other tools on spanStart..spanEnd, which
 * can stop at the clicked point.
 */
#include "UNO_ProcessorTools.h"

#include "KT_Log.h"
#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cmath>
#include <functional>

using namespace UnoSpline;

namespace {

constexpr const char* kEndsNotSelected = "!workSpline->isSelected( leftPoint ) || !workSpline->isSelected( rightPoint )";

// Maps 0 to 0 and 1 to 1 and gives k at u = 0.5, so k = 0.5 is the identity. For k strictly
// between 0 and 1 the denominator stays positive over 0..1.
double rationalWarp(double k, double u)
{
    return k * u / ((2 * u - 1) * k + (1 - u));
}

/** The k in [low, high] with rationalWarp(k, s) = t (the warp grows with k); a bracket end when t lies beyond. */
double solveWarp(double s, double t, double low, double high)
{
    if (t <= rationalWarp(low, s))
        return low;
    if (t >= rationalWarp(high, s))
        return high;
    for (int i = 0; i < 50; ++i) {
        const double mid = (low + high) / 2;
        if (rationalWarp(mid, s) < t)
            low = mid;
        else
            high = mid;
    }
    return (low + high) / 2;
}

// Moving a value down needs k below 0.5, moving it up k above, so only one half is searched. s =
// 0.25 and t = 0.5 give k = 0.75.
double findWarpK(double s, double t)
{
    return s > t ? solveWarp(s, t, 0.00001, 0.5) : solveWarp(s, t, 0.5, 0.9999);
}

// Averages u^e1 and 1 - (1 - u)^e2. Both curves send s to t and keep 0 and 1, so their mean does
// too: s = 0.5 and t = 0.25 give e1 = 2, e2 about 0.415 and (0.25 + 1 - 0.75) / 2 = 0.25. s and t
// must lie strictly between 0 and 1, or the logarithms become zero or infinite; callers clamp them
// for that reason.
struct PowerWarp {
    double e1 = 1, e2 = 1;
    PowerWarp(double s, double t)
        : e1(std::log(t) / std::log(s))
        , e2(std::log(1 - t) / std::log(1 - s))
    {
    }
    // Values outside 0..1 would raise a negative base to a fractional power.
    double operator()(double u) const
    {
        u = std::clamp(u, 0.0, 1.0);
        return (std::pow(u, e1) + 1 - std::pow(1 - u, e2)) / 2;
    }
};

/** The x part of the rational and power warps over points first..last: the clicked x (startX) goes to the
    mouse x, both as fractions of the span clamped to 0.0001..0.9999. A span without width stays. */
void warpSpanX(Array& c, int first, int last, float startX, float mouseX,
               const std::function<std::function<double(double)>(double, double)>& makeWarp)
{
    // The ends are read before the loop rewrites them. With a span of 2..6, a clicked x of 3 and
    // the mouse at 4, s is 0.25 and t is 0.5, so the clicked point lands at 0.5 * 4 + 2 = 4.
    const double xl = c.Points[first].x, xr = c.Points[last].x, wd = xr - xl;
    if (!(wd > 0))
        return;
    const double s = std::clamp((double(startX) - xl) / wd, 0.0001, 0.9999);
    const double t = std::clamp((std::clamp(double(mouseX), xl, xr) - xl) / wd, 0.0001, 0.9999);
    if (t == s)
        return;
    const std::function<double(double)> warp = makeWarp(s, t);
    // An empty function is how makeWarp says that the warp would change nothing.
    if (!warp)
        return;
    for (int i = first; i <= last; ++i)
        c.Points[i].x = float(warp((double(c.Points[i].x) - xl) / wd) * wd + xl);
}

/** A fresh record with copies of points first..last in x order; clearFlags drops their selection. */
void copySpan(const Array& c, int first, int last, Array& out, float dx, bool clearFlags)
{
    out.numPoints = 0;
    for (int i = first; i <= last; ++i) {
        Point p = c.Points[i];
        p.x += dx;
        if (clearFlags)
            p.flags &= uint16_t(~(PointFlag_Selected | PointFlag_SegmentSelected));
        out.insertPoint(p, -1);
    }
}

} // namespace

// --- UNO_SelectionProcessorTool ---

const char* UNO_SelectionProcessorTool::pointHint(int hitCode, std::string& cursorName, const char* cursor,
                                                  const char* hint)
{
    if (hitCode != HitCode_Point)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = cursor;
    return hint;
}

bool UNO_SelectionProcessorTool::valid(int index) const
{
    return curve && index >= 0 && index < curve->numPoints;
}

// An index out of range counts as not selected, so the walks in setPointIndex can test a neighbour
// without checking it first.
bool UNO_SelectionProcessorTool::selected(int index) const
{
    return valid(index) && curve->Points[index].has(PointFlag_Selected);
}

bool UNO_SelectionProcessorTool::spanEndsSelected(int s, int e) const
{
    if (selected(s) && selected(e))
        return true;
    debugPrint(kEndsNotSelected);
    return false;
}

void UNO_SelectionProcessorTool::setPointIndex(int a)
{
    rightSelected = leftSelected = sidesAlike = false;
    pointIndex = a;
    // Stays 0 for an invalid index or an end point. leftIndex and rightIndex then still hold
    // values from an earlier click and must not be used.
    active = 0;
    if (!valid(a))
        return;
    const Array& c = *curve;
    const int last = c.numPoints - 1;
    if (a == 0 || a == last || c.Points[a].has(PointFlag_First) || c.Points[a].has(PointFlag_Last))
        return;
    const bool clicked = selected(a);
    // Each walk visits every point at most once, whatever the neighbour answers.
    rightIndex = c.findNextInX(a);
    const bool rs = selected(rightIndex);
    // A selected neighbour extends the range to the end of the selected run; an unselected one
    // lets the walk go on to the next selected point or the curve's last. If the clicked point
    // itself is unselected, the range stops at its direct neighbours.
    if (clicked && rs) {
        debugPrint("right side within Selection");
        for (int guard = 0; rightIndex != last && guard < c.numPoints; ++guard) {
            debugPrint("RightBoundaryIndex %d", rightIndex);
            const int n = c.findNextInX(rightIndex);
            if (!selected(n))
                break;
            rightIndex = n;
        }
    } else if (clicked) {
        debugPrint("right side not Selection");
        for (int guard = 0; rightIndex != last && guard < c.numPoints; ++guard) {
            debugPrint("RightBoundaryIndex %d", rightIndex);
            rightIndex = c.findNextInX(rightIndex);
            if (selected(rightIndex))
                break;
        }
    }
    leftIndex = c.findPreviousInX(a);
    const bool ls = selected(leftIndex);
    if (clicked && ls) {
        debugPrint("left side within Selection");
        for (int guard = 0; leftIndex != 0 && guard < c.numPoints; ++guard) {
            debugPrint("LeftBoundaryIndex %d", leftIndex);
            const int n = c.findPreviousInX(leftIndex);
            if (!selected(n))
                break;
            leftIndex = n;
        }
    } else if (clicked) {
        debugPrint("left side not Selection");
        for (int guard = 0; leftIndex != 0 && guard < c.numPoints; ++guard) {
            debugPrint("LeftBoundaryIndex %d", leftIndex);
            leftIndex = c.findPreviousInX(leftIndex);
            if (selected(leftIndex))
                break;
        }
    }
    active = 1;
    // If just one side is selected, spanStart or spanEnd becomes the clicked point. With 2, 3 and
    // 4 of points 0..6 selected, a click on 3 gives the span 2..4 with the sides alike; a click on
    // 4 gives leftIndex 2 and rightIndex 6, but again the span 2..4.
    if (rs == ls)
        sidesAlike = true;
    else {
        rightSelected = rs;
        leftSelected = ls;
    }
}

bool UNO_SelectionProcessorTool::mouseDown(vec2)
{
    if (active && valid(pointIndex)) {
        // The point's own position is recorded, not the mouse's, so drag distances count from the
        // point.
        startX = curve->Points[pointIndex].x;
        startY = curve->Points[pointIndex].y;
    }
    return active != 0;
}

bool UNO_SelectionProcessorTool::mouseDrag(vec2 p)
{
    if (active && valid(pointIndex) && UNO_EditSupport::isFinite(p))
        process(p);
    return active != 0;
}

// --- scale ---

const char* UNO_ScaleTool::getHint(int hitCode, std::string& cursorName)
{
    return pointHint(hitCode, cursorName, "UnoSplineWave.Scale",
                     "Click & drag: Scale selected Segments using leftmost, rightmost, highest and lowest points.");
}

void UNO_ScaleTool::process(vec2 p)
{
    const int s = spanStart(), e = spanEnd();
    if (!spanEndsSelected(s, e))
        return;
    Array& c = *curve;
    float top = 0, bottom = 1;
    if (e >= s) {
        float hi = c.Points[s].y, lo = c.Points[s].y;
        for (int i = s; i <= e; ++i) {
            hi = std::max(hi, c.Points[i].y);
            lo = std::min(lo, c.Points[i].y);
        }
        top = std::max(0.0f, hi);
        bottom = std::min(1.0f, lo);
    }
    const float clickedY = c.Points[pointIndex].y;
    // Heights scale only when the clicked point is the highest or lowest, and the opposite extreme
    // stays fixed. With heights 0.2..0.6 and the top dragged to 1, 0.4 becomes 0.2 * 0.8 / 0.4 +
    // 0.2 = 0.6. A flat span would divide by zero.
    if (top != bottom) {
        if (clickedY == top) {
            const float newTop = std::clamp(p.y, bottom, 1.0f);
            for (int i = s; i <= e; ++i)
                c.Points[i].y = (c.Points[i].y - bottom) * (newTop - bottom) / (top - bottom) + bottom;
        } else if (clickedY == bottom) {
            const float newBottom = std::clamp(p.y, 0.0f, top);
            for (int i = s; i <= e; ++i)
                c.Points[i].y = top - (top - c.Points[i].y) * (top - newBottom) / (top - bottom);
        }
    }
    if (!rightSelected && !leftSelected)
        return;
    const float a = c.Points[s].x, b = c.Points[e].x, w = b - a;
    if (w == 0)
        return;
    // The max keeps the upper bound from falling below the lower one, which std::clamp requires.
    const float d = std::clamp(p.x, c.Points[0].x, std::max(c.Points[0].x, c.Points[c.numPoints - 1].x)) - startX;
    float newStart = a, newWidth = w;
    if (leftSelected) {
        // Shrinking stays inside the span and is done in place, down to zero width. Growing
        // reaches over points beyond the span, so it works on a copy that then replaces the
        // section.
        if (d <= 0) {
            c.remapX(s, e, a, b + std::max(d, -w));
            return;
        }
        newWidth = w + d;
    } else {
        if (d >= 0) {
            c.remapX(s, e, a + std::min(w, d), b);
            return;
        }
        // With a = 0.4, w = 0.2 and d = -0.1, start and width both become 0.3, so the right end
        // stays at 0.6.
        newWidth = w - d;
        newStart = a + d;
        debugPrint("newXWidth %f newXStart %f", double(newWidth), double(newStart));
    }
    Array grown;
    copySpan(c, s, e, grown, 0, false);
    grown.remapX(0, grown.numPoints - 1, newStart, newStart + newWidth);
    c.replaceSection(grown, false);
}

// --- linear warp ---

const char* UNO_LinWarpTool::getHint(int hitCode, std::string& cursorName)
{
    return pointHint(hitCode, cursorName, "UnoSplineWave.WarpLinear",
                     "Click & drag: Warp (linear) selection (all if unselected).");
}

void UNO_LinWarpTool::warpY(vec2 p)
{
    Array& c = *curve;
    const float t = std::clamp(p.y, 0.0f, 1.0f);
    const float s = startY;
    // Heights up to s scale from 0 and those above it from 1, so both limits stay put. s = 0.5 and
    // t = 0.75 turn 0.2 into 0.3 and 0.9 into 0.95. The tests on s avoid a division by zero.
    const float below = s == 0 ? 0.0f : t / s;
    const float above = s == 1 ? 0.0f : (1 - t) / (1 - s);
    const int count = UNO_EditSupport::countSelected(c);
    // With fewer than two points selected, or with the whole curve selected, the full range moves.
    const bool every = count < 2 || count == c.numPoints;
    for (int i = leftIndex; i <= rightIndex; ++i) {
        if (!every && i != pointIndex) {
            // The ends of a selected run stay where they are.
            const bool inner = selected(i) && (i == 0 || selected(i - 1)) && (i == c.numPoints - 1 || selected(i + 1));
            if (!inner)
                continue;
        }
        float& y = c.Points[i].y;
        y = y <= s ? y * below : 1 - (1 - y) * above;
    }
}

void UNO_LinWarpTool::process(vec2 p)
{
    if (!valid(leftIndex) || !valid(rightIndex))
        return;
    warpY(p);
    Array& c = *curve;
    const float xl = c.Points[leftIndex].x, xr = c.Points[rightIndex].x;
    // Each side stretches so that the clicked x reaches m. With a span of 0..1, startX 0.25 and m
    // = 0.5, 0.125 becomes 0.25 and 0.625 becomes 0.75.
    const float m = std::clamp(p.x, std::min(xl, xr), std::max(xl, xr));
    for (int i = leftIndex; i <= rightIndex; ++i) {
        float& x = c.Points[i].x;
        // A span boundary at the clicked x leaves that side's x alone.
        if (x <= startX) {
            if (startX != xl)
                x = (x - xl) * (m - xl) / (startX - xl) + xl;
        } else if (xr != startX)
            x = xr - (xr - x) * (xr - m) / (xr - startX);
    }
}

// --- rational warp ---

const char* UNO_WarpTool::getHint(int hitCode, std::string& cursorName)
{
    return pointHint(hitCode, cursorName, "UnoSplineWave.WarpCubic",
                     "Click & drag: Warp (cubic) selection (all if unselected).");
}

void UNO_WarpTool::warpY(vec2 p)
{
    // Heights serve directly as fractions of 0..1. The clamp stays off 0 and 1 because the warp
    // fixes both, so no k could move them.
    const double s = std::clamp(double(startY), 0.00001, 0.99999);
    const double t = std::clamp(std::clamp(double(p.y), 0.0, 1.0), 0.00001, 0.99999);
    if (t == s)
        return;
    const double k = findWarpK(s, t);
    debugPrint("Sy %f", k);
    if (k == 0.5)
        return;
    for (int i = leftIndex; i <= rightIndex; ++i)
        curve->Points[i].y = float(rationalWarp(k, double(curve->Points[i].y)));
}

void UNO_WarpTool::warpX(vec2 p)
{
    warpSpanX(*curve, leftIndex, rightIndex, startX, p.x, [](double s, double t) -> std::function<double(double)> {
        const double k = findWarpK(s, t);
        debugPrint("warpvalue %f", k);
        if (k == 0.5)
            return nullptr;
        // k is captured by value because the function runs after this lambda has returned.
        return [k](double u) { return rationalWarp(k, u); };
    });
}

void UNO_WarpTool::process(vec2 p)
{
    if (!valid(leftIndex) || !valid(rightIndex))
        return;
    warpY(p);
    warpX(p);
}

// --- power warp ---

const char* UNO_ExpLogWarpTool::getHint(int hitCode, std::string& cursorName)
{
    return pointHint(hitCode, cursorName, "UnoSplineWave.WarpExpo",
                     "Click & drag: Warp (exponential) selection (all if unselected).");
}

void UNO_ExpLogWarpTool::warpY(vec2 p)
{
    const double s = std::clamp(double(startY), 0.0001, 0.9999);
    const double t = std::clamp(std::clamp(double(p.y), 0.0, 1.0), 0.0001, 0.9999);
    if (t == s)
        return;
    const PowerWarp v(s, t);
    debugPrint("warpvalue %f", v.e1);
    if (v.e1 == 0)
        return;
    for (int i = leftIndex; i <= rightIndex; ++i)
        curve->Points[i].y = float(v(double(curve->Points[i].y)));
}

void UNO_ExpLogWarpTool::process(vec2 p)
{
    if (!valid(leftIndex) || !valid(rightIndex))
        return;
    warpY(p);
    warpSpanX(*curve, leftIndex, rightIndex, startX, p.x, [](double s, double t) -> std::function<double(double)> {
        const PowerWarp v(s, t);
        debugPrint("warpvalue %f", v.e1);
        return v;
    });
}

// --- clone ---

const char* UNO_MultiplyTool::getHint(int hitCode, std::string& cursorName)
{
    return pointHint(hitCode, cursorName, "UnoSplineWave.Multiply",
                     "Click & drag horizontally: Clone selection. With Option: Clone & Place");
}

void UNO_MultiplyTool::process(vec2 p)
{
    if (option) {
        cloneAndPlace(p);
        return;
    }
    const int s = spanStart(), e = spanEnd();
    if (!spanEndsSelected(s, e))
        return;
    debugPrint("leftPoint %d rightPoint %d", s, e);
    Array& c = *curve;
    const float d = p.x - startX;
    // A span that begins at the curve's first point has no room to its left.
    if (s == 0 && d < 0)
        return;
    const float w = c.Points[e].x - c.Points[s].x;
    if (w <= 0 || std::fabs(d) < w)
        return;
    Array copy;
    copySpan(c, s, e, copy, 0, true);
    // One copy for each full width dragged: w = 0.2 and d = -0.5 give 2 copies, shifted by -0.2
    // and -0.4. The last one takes over the selection.
    const int repeats = int(std::floor(std::fabs(d) / w));
    debugPrint("numRepeats %d", repeats);
    const float step = d < 0 ? -w : w;
    for (int r = 1; r <= repeats; ++r) {
        for (int i = 0; i < copy.numPoints; ++i)
            copy.Points[i].x += step;
        if (r == repeats) {
            UNO_EditSupport::deselectAll(c);
            for (int i = 0; i < copy.numPoints; ++i)
                copy.Points[i].set(PointFlag_Selected, true);
        }
        c.replaceSection(copy, true);
    }
    c.sortPoints(1);
}

void UNO_MultiplyTool::cloneAndPlace(vec2 p)
{
    const int s = spanStart(), e = spanEnd();
    if (!spanEndsSelected(s, e))
        return;
    debugPrint("leftPoint %d rightPoint %d", s, e);
    const float d = p.x - startX;
    if (d == 0)
        return;
    Array& c = *curve;
    Array copy;
    // The copy must be taken before the curve is deselected and changed. Adding d here places it
    // at the exact drag distance, not at a multiple of the width.
    copySpan(c, s, e, copy, d, true);
    UNO_EditSupport::deselectAll(c);
    for (int i = 0; i < copy.numPoints; ++i)
        copy.Points[i].set(PointFlag_Selected, true);
    c.replaceSection(copy, true);
    c.sortPoints(1);
}

// --- rotate ---

const char* UNO_RotateTool::getHint(int hitCode, std::string& cursorName)
{
    return pointHint(hitCode, cursorName, "UnoSplineWave.Rotate",
                     "Click & drag horizontally: Rotate selection (all if unselected).");
}

void UNO_RotateTool::process(vec2 p)
{
    const int s = spanStart(), e = spanEnd();
    if (!valid(s) || !valid(e) || e < s)
        return;
    // Unselected ends are only logged here, whereas scale and clone stop.
    if (!selected(s) || !selected(e))
        debugPrint(kEndsNotSelected);
    Array& c = *curve;
    const float a = c.Points[s].x, b = c.Points[e].x, w = b - a;
    if (!(w > 0))
        return;
    float d = std::fmod(p.x - startX, w); // the same as stepping by w, without a step count that grows
    // Brings the shift into -w..0, so the first copy starts at or left of a. The second test
    // catches a tiny positive d, for which d - w rounds to -w.
    if (d > 0)
        d -= w;
    if (d <= -w)
        d += w;
    // A whole number of widths, up to the rounding of the pixel positions, leaves the span as it is.
    if (!std::isfinite(d) || std::fabs(d) < w * 1e-5f || std::fabs(d + w) < w * 1e-5f)
        return;
    Array record;
    copySpan(c, s, e, record, d, false);
    // Measured on the shifted copy, so the second copy starts where the first ends. A span of 0..1
    // dragged by 0.3 has d = -0.7: the copies cover -0.7..0.3 and 0.3..1.3, and the crop leaves
    // 0..1.
    const float extent = record.Points[record.numPoints - 1].x - record.Points[0].x;
    for (int i = s; i <= e; ++i) {
        Point q = c.Points[i];
        q.x += d + extent;
        record.insertPoint(q, -1);
    }
    record.cropToRange(a, b);
    for (int i = 0; i < record.numPoints; ++i)
        record.Points[i].set(PointFlag_Selected, true);
    c.replaceSection(record, true);
    c.sortPoints(1);
}

// --- pinch ---

bool UNO_PinchTool::dragDelta(float, float dy)
{
    if (!active || !std::isfinite(dy))
        return false;
    const int s = spanStart(), e = spanEnd();
    if (e < s || !valid(s) || !valid(e))
        return false;
    Array& c = *curve;
    const float cx = startX, cy = startY;
    // These largest distances must be gathered before a point moves, since they scale r and h to
    // 0..1.
    float below = 0, above = 0, left = 0, right = 0;
    for (int i = s; i <= e; ++i) {
        const Point& q = c.Points[i];
        below = std::max(below, cy - q.y);
        above = std::max(above, q.y - cy);
        left = std::max(left, cx - q.x);
        right = std::max(right, q.x - cx);
    }
    for (int i = s; i <= e; ++i) {
        Point& q = c.Points[i];
        if (q.y == cy)
            continue;
        // v cannot be zero, because this point itself counted towards the maximum on its side.
        const float v = q.y < cy ? below : above;
        const float r = std::fabs(q.y - cy) / v;
        if (r == 0)
            continue;
        float h = 0;
        if (q.x < cx)
            h = std::fabs(q.x - cx) / left;
        else if (q.x > cx)
            h = std::fabs(q.x - cx) / right;
        // r is 1 at the greatest height difference on that side; h grows from 0 at the clicked x
        // to 1 at the farthest x. With cy = 0.5 and dy = 0.5, a point at 0.9 with r = 1 and h =
        // 0.5 moves by -0.4 * 0.5 * 0.5 = -0.1 to 0.8. A negative dy pushes points away.
        q.y = (cy - q.y) * r * (1 - h) * dy + q.y;
    }
    return true;
}
