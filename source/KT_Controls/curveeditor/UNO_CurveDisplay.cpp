/*
 * Converts between a curve's own coordinates and view pixels, and finds what lies under a mouse
 * position. computeMouseParameters takes the span once, passes it to five tests that write into
 * one shared MouseParameters, then turns the indices they left into hit flags. The point, handle,
 * segment and morph vector tests keep the closest candidate within a pixel radius. No test stops
 * another, so several flags can be set together and the caller must choose between them. Points
 * may be stored out of x order, so the handle test looks neighbours up by x and the segment test
 * sorts a copy.
 */
#include "UNO_CurveDisplay.h"

#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cmath>

using namespace UnoSpline;

float CurveDisplay::span() const
{
    return curve ? UNO_EditSupport::xSpan(*curve) : 0.0f;
}

// Divides by s and by the visible width, so both must be nonzero. With span 4, visible range 0 to
// 0.5, rect.x 100 and rect.w 200, x = 1 is fraction 0.25 of the span and lands at pixel 200;
// curveX turns 200 back into 1.
float CurveDisplay::viewX(float x, float s) const
{
    return (x / s - visibleStart) * rect.w / (visibleEnd - visibleStart) + rect.x;
}

// View y grows downwards, so curve y 1 lies on the top edge of rect and 0 on the bottom edge.
float CurveDisplay::viewY(float y) const
{
    return (1.0f - y) * rect.h + rect.y;
}

float CurveDisplay::curveX(float px, float s) const
{
    return ((px - rect.x) / rect.w * (visibleEnd - visibleStart) + visibleStart) * s;
}

float CurveDisplay::curveY(float py) const
{
    return 1.0f - (py - rect.y) / rect.h;
}

vec2 bezierPoint(const vec2* c, float t)
{
    const float u = 1.0f - t;
    const float a = u * u * u, b = 3 * u * u * t, d = 3 * u * t * t, e = t * t * t;
    return { a * c[0].x + b * c[1].x + d * c[2].x + e * c[3].x, a * c[0].y + b * c[1].y + d * c[2].y + e * c[3].y };
}

void segmentControlPoints(float span, const CurveDisplay& display, int start, int end, bool toView, vec2* out)
{
    const Array& a = *display.curve;
    UnoSpline::segmentControlPoints(a.Points[start], a.Points[end], out);
    if (!toView)
        return;
    const float s = span != 0 ? span : display.span();
    for (int k = 0; k < 4; ++k)
        out[k] = display.toView(out[k], s);
}

// Example: control x values 0, 0, 1, 1 and target 0.25 start at t = 0.25, where x is 0.15625 and
// the slope 1.125, so the first step moves t to about 0.333.
float solveSegmentT(float targetX, float startT, const vec2* c, float tolerance, int limit)
{
    // Equal end x values would make the chord estimate below divide by zero.
    if (c[3].x == c[0].x)
        return targetX < c[0].x ? 0.0f : 1.0f;
    float t = startT == -1.0f ? (targetX - c[0].x) / (c[3].x - c[0].x) : startT;
    // Written as a negated comparison so that a NaN also becomes 0.
    if (!(t >= 0.0f))
        t = 0.0f;
    else if (t > 1.0f)
        t = 1.0f;
    for (int step = 0; step < std::max(1, limit); ++step) {
        const float u = 1.0f - t;
        const float x = bezierPoint(c, t).x;
        const float error = x - targetX;
        if (std::fabs(error) < tolerance)
            break;
        const float derivative = 3 * u * u * (c[1].x - c[0].x) + 6 * u * t * (c[2].x - c[1].x) + 3 * t * t * (c[3].x - c[2].x);
        if (derivative == 0 || !std::isfinite(derivative))
            break;
        t -= error / derivative;
        // Restarting just inside the end matters because the slope is 0 at t = 0 or 1 when a
        // handle shares its end point's x, and a zero slope ends the iteration.
        if (!(t >= 0.0f))
            t = 0.001f;
        else if (t > 1.0f)
            t = 0.999f;
    }
    return t;
}

namespace {

constexpr float kPointRadius = 10.0f;
constexpr float kSegmentDistance = 6.0f;

float distance(vec2 a, vec2 b)
{
    return (a - b).length();
}

bool inside(vec2 p, float left, float top, float right, float bottom)
{
    return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

void pointTest(const CurveDisplay& d, const Array& a, float s, vec2 mouse, MouseParameters& m)
{
    // Starting at the radius makes it the hit limit as well; the strict comparison below gives a
    // tie to the lower index.
    float best = kPointRadius;
    for (int i = 0; i < a.numPoints; ++i) {
        const vec2 v = d.toView(a.Points[i].position(), s);
        const float dist = distance(v, mouse);
        if (dist < best) {
            best = dist;
            m.pointIndex = i;
            m.hitPosition = v;
        }
    }
}

void handleTest(const CurveDisplay& d, const Array& a, float s, vec2 mouse, MouseParameters& m)
{
    const int n = a.numPoints;
    float best = kPointRadius;
    vec2 c[4];
    for (int i = 1; i < n; ++i) {
        if (!a.Points[i].has(PointFlag_Selected))
            continue;
        // c[2] is the handle on the left of point i, reported as side 2; the second loop tests
        // c[1], the handle on its right, as side 3. Both loops share best, so a right handle wins
        // only when strictly closer.
        segmentControlPoints(s, d, a.findPreviousInX(i), i, true, c);
        const float dist = distance(c[2], mouse);
        if (dist < best) {
            best = dist;
            m.handleIndex = i;
            m.handleSide = 2;
            m.hitPosition = c[2];
        }
    }
    for (int i = 0; i + 1 < n; ++i) {
        if (!a.Points[i].has(PointFlag_Selected))
            continue;
        segmentControlPoints(s, d, i, a.findNextInX(i), true, c);
        const float dist = distance(c[1], mouse);
        if (dist < best) {
            best = dist;
            m.handleIndex = i;
            m.handleSide = 3;
            m.hitPosition = c[1];
        }
    }
}

// The t where the segment's view y reaches y, by bisection.
float bisectY(const vec2* c, float y)
{
    // Tells which half to keep. If y runs from 100 up the screen to 20 and the target is 40, a
    // midpoint at 60 is still below the target, so the search goes on in the upper half of t.
    const bool rising = c[3].y < c[0].y; // P3 above P0 on screen
    float lo = 0, hi = 1, t = 0.5f;
    for (int step = 0; step < 50; ++step) {
        t = 0.5f * (lo + hi);
        const float py = bezierPoint(c, t).y;
        if (py == y)
            break;
        if ((py > y) == rising)
            lo = t;
        else
            hi = t;
    }
    return t;
}

void segmentTest(const CurveDisplay& d, const Array& a, float s, vec2 mouse, MouseParameters& m)
{
    // The copy is numbered by position before the sort, so the reported indices are the curve's own.
    Array sorted = a;
    sorted.sortPoints(0);
    // segmentControlPoints reads its points through display.curve, so the sorted copy needs a
    // display of its own; there, points i and i + 1 are neighbours in x.
    CurveDisplay sd = d;
    sd.curve = &sorted;
    float best = kSegmentDistance;
    vec2 c[4];
    for (int i = 0; i + 1 < sorted.numPoints; ++i) {
        segmentControlPoints(s, sd, i, i + 1, true, c);
        const float left = std::min(c[0].x, c[3].x), right = std::max(c[0].x, c[3].x);
        const float top = std::min(c[0].y, c[3].y), bottom = std::max(c[0].y, c[3].y);
        float segmentBest = best;
        float segmentT = 0;
        // The 5 pixel margin gives a flat segment, whose box has no height, an area that can be
        // hit.
        if (inside(mouse, left, top - 5, right, bottom + 5)) {
            const float t = solveSegmentT(mouse.x, -1, c, 0.001f, 20);
            const float dist = distance(bezierPoint(c, t), mouse);
            if (dist < segmentBest) {
                segmentBest = dist;
                segmentT = t;
            }
        }
        // Steep segments need this second search at the mouse's y. On a line falling 300 pixels
        // over 10, a mouse 2 pixels to the side is 60 pixels from the curve vertically but only 2
        // horizontally. Equal end heights give the bisection no direction, so they are left out.
        if (c[0].y != c[3].y && inside(mouse, left - 3, top, right + 3, bottom)) {
            const float t = bisectY(c, mouse.y);
            const float dist = distance(bezierPoint(c, t), mouse);
            if (dist < segmentBest) {
                segmentBest = dist;
                segmentT = t;
            }
        }
        if (segmentBest < best) {
            best = segmentBest;
            m.segmentStart = sorted.Points[i].getIndexUnsorted();
            m.segmentEnd = sorted.Points[i + 1].getIndexUnsorted();
            m.segmentT = segmentT;
        }
    }
}

void morphVectorTest(const CurveDisplay& d, const Array& a, float s, vec2 mouse, MouseParameters& m)
{
    float best = kPointRadius;
    for (int i = 0; i < a.numPoints; ++i) {
        if (!a.Points[i].has(PointFlag_HasMV))
            continue;
        const vec2 v = d.toView(a.Points[i].MV, s);
        const float dist = distance(v, mouse);
        if (dist < best) {
            best = dist;
            m.morphVectorIndex = i;
            m.hitPosition = v;
        }
    }
}

int regionTest(const CurveDisplay& d, const Array& a, float s, vec2 mouse)
{
    if (!a.isEnvelope())
        return 0;
    // The band reaches past rect by the spread plus half a handle on both sides, so handles at the
    // extreme loop positions can still be grabbed.
    const float bandX = d.rect.x - (d.regionHandleWidth / 2 + d.regionHandleSpread);
    const float bandW = d.rect.w + 2 * d.regionHandleSpread + d.regionHandleWidth;
    const float bandY = d.rect.y - (d.regionOffset + d.regionSize);
    if (!inside(mouse, bandX, bandY, bandX + bandW, bandY + d.regionSize))
        return 0;
    const float startX = d.viewX(a.loopStart, s) - d.regionHandleSpread;
    const float endX = d.viewX(a.loopEnd, s) + d.regionHandleSpread;
    // Half the diagonal of a box as wide as the handle and about twice as high as the band: width
    // 24 and size 16 give about 20.4 pixels. It is compared with the horizontal distance only, as
    // the band check has already limited y.
    const float r = std::sqrt(d.regionHandleWidth / 2 * (d.regionHandleWidth / 2)
                              + (d.regionSize + 0.5f) * (d.regionSize + 0.5f));
    const float dS = std::fabs(mouse.x - startX);
    const float dE = std::fabs(mouse.x - endX);
    // Where both handles are in reach the nearer one wins, and the end handle (9) takes a tie.
    // Code 10 is the stretch between the handles.
    if (dS < r && dS < dE)
        return 8;
    if (dE < r)
        return 9;
    if (mouse.x > startX && mouse.x < endX)
        return 10;
    return 0;
}

} // namespace

MouseParameters computeMouseParameters(const CurveDisplay& display, vec2 mouse)
{
    MouseParameters m;
    m.hitBackground = true;
    const Array* a = display.curve;
    const float s = display.span();
    // A curve without x extent has no place on screen (every view x would divide by its span of 0).
    if (a && s != 0 && std::isfinite(s) && display.visibleEnd != display.visibleStart) {
        pointTest(display, *a, s, mouse, m);
        handleTest(display, *a, s, mouse, m);
        segmentTest(display, *a, s, mouse, m);
        morphVectorTest(display, *a, s, mouse, m);
        m.regionCode = regionTest(display, *a, s, mouse);
    }
    m.hitPoint = m.pointIndex >= 0;
    m.hitHandle = m.handleIndex >= 0;
    m.hitSegment = m.segmentStart >= 0;
    m.hitMorphVector = m.morphVectorIndex >= 0;
    m.hitRegion = m.regionCode != 0;
    return m;
}
