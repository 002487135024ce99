/*
 * Bends a curve segment by rewriting the handles at its two ends, or splits it in two. Handles are
 * fractions of the segment, with (0, 0) at its start point and (1, 1) at its end point. setSegment
 * has to name the segment before the press. A shaping tool's mouseDown then reads the current
 * handles into startShape through shapeOf, and dragDelta adds the travel to that stored value,
 * turns the sum into handles with handlesFor and writes them through applyHandles. The quadric
 * tool replaces this path with one that tracks x and y separately, and the cut tool does all its
 * work in mouseDown.
 */
#include "UNO_SegmentTools.h"

#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cmath>

using namespace UnoSpline;

namespace {

// Handles at one and two thirds of the way make the segment a straight line that is also run
// through at an even pace.
constexpr float kThird = 1.0f / 3.0f;

} // namespace

// --- UNO_Segment_Standard_Tool ---

void UNO_Segment_Standard_Tool::setSegment(int start, int end, float)
{
    segmentStart = start;
    segmentEnd = end;
}

// Checks the index range alone; it does not ask that the end follows the start. The events call it
// anew because the indices were stored earlier than they are used.
bool UNO_Segment_Standard_Tool::validSegment() const
{
    return curve && segmentStart >= 0 && segmentEnd >= 0 && segmentStart < curve->numPoints
        && segmentEnd < curve->numPoints;
}

const char* UNO_Segment_Standard_Tool::segmentHint(int hitCode, std::string& cursorName, const char* cursor,
                                                   const char* hint)
{
    if (hitCode != HitCode_Segment)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = cursor;
    return hint;
}

bool UNO_Segment_Standard_Tool::mouseDown(vec2)
{
    if (!validSegment())
        return false;
    // startShape keeps the unclamped value and just the handles are clamped. If the handles read
    // as 1.2 in a range up to 1, a drag has to take back 0.2 before the shape changes.
    startShape = shapeOf(curve->Points[segmentStart].OV, curve->Points[segmentEnd].IV);
    vec2 out, in;
    handlesFor(std::clamp(startShape, rangeLow(), rangeHigh()), out, in);
    // The press alone already gives the segment this tool's kind of shape, before any drag.
    applyHandles(out, in);
    return true;
}

bool UNO_Segment_Standard_Tool::dragDelta(float, float dy)
{
    if (!validSegment() || !std::isfinite(dy))
        return false;
    // The handles' y runs from the start point to the end point, so the same value bows a rising
    // segment down and a falling one up. The sign evens this out: from 0.5 with dy = 0.2, a rising
    // segment gets 0.3 and a falling or level one 0.7.
    const bool rising = curve->Points[segmentStart].y < curve->Points[segmentEnd].y;
    const float a = std::clamp(startShape + (rising ? -dy : dy), rangeLow(), rangeHigh());
    vec2 out, in;
    handlesFor(a, out, in);
    applyHandles(out, in);
    return true;
}

void UNO_Segment_Standard_Tool::applyHandles(vec2 out, vec2 in)
{
    if (!validSegment())
        return;
    Array& c = *curve;
    if (c.Points[segmentStart].has(PointFlag_Selected) && c.Points[segmentEnd].has(PointFlag_Selected)) {
        for (int i = 0; i + 1 < c.numPoints; ++i) {
            if (!c.Points[i].has(PointFlag_Selected))
                continue;
            // The partner is the neighbour by x, which need not be the next index. A result
            // outside the array or an unselected neighbour leaves the pair alone.
            const int j = c.findNextInX(i);
            if (j >= 0 && j < c.numPoints && c.Points[j].has(PointFlag_Selected)) {
                c.Points[i].OV = out;
                c.Points[j].IV = in;
            }
        }
        return;
    }
    c.Points[segmentStart].OV = out;
    c.Points[segmentEnd].IV = in;
}

bool UNO_Segment_Standard_Tool::completesOnClick()
{
    if (!validSegment())
        return true;
    Array& c = *curve;
    // These fixed handles do not depend on startShape and overwrite what mouseDown applied.
    const vec2 straightOut { kThird, kThird };
    const vec2 straightIn { 2 * kThird, 2 * kThird };
    if (c.Points[segmentStart].has(PointFlag_Selected) && c.Points[segmentEnd].has(PointFlag_Selected)) {
        // The click pairs neighbours by index; on a sorted curve that is the x order.
        for (int i = 0; i + 1 < c.numPoints; ++i) {
            if (c.Points[i].has(PointFlag_Selected) && c.Points[i + 1].has(PointFlag_Selected)) {
                c.Points[i].OV = straightOut;
                c.Points[i + 1].IV = straightIn;
            }
        }
        return true;
    }
    c.Points[segmentStart].OV = straightOut;
    c.Points[segmentEnd].IV = straightIn;
    return true;
}

// --- the shapes ---

const char* UNO_Segment_L_Tool::getHint(int hitCode, std::string& cursorName)
{
    return segmentHint(hitCode, cursorName, "UnoSplineWave.Curve_L", "Click & drag: Change curvature in L-shape.");
}

float UNO_Segment_L_Tool::shapeOf(vec2 o, vec2 i) const
{
    // Cross product of the in handle with the out handle taken from (1, 1). It vanishes when the
    // two directions are parallel, as with both handles on the diagonal, and the division below
    // would then blow up.
    const float c = (o.y - 1) * i.x - i.y * (o.x - 1);
    if (std::fabs(c) < 1e-5f)
        return 0.5f;
    return (1 + ((o.y - o.x) / c) * (i.x - i.y)) / 2;
}

void UNO_Segment_L_Tool::handlesFor(float a, vec2& out, vec2& in) const
{
    // k puts the in handle at distance 1 from (0, 0) and the out handle at distance 1 from (1, 1).
    // The sum under the root is at least 0.5, so it cannot divide by 0. At a = 1 both handles meet
    // in (1, 0), at a = 0 in (0, 1).
    const float k = 1.0f / std::sqrt(a * a + (1 - a) * (1 - a));
    out = { 1 - (1 - a) * k, 1 - a * k };
    in = { a * k, (1 - a) * k };
}

const char* UNO_Segment_Lpointy_Tool::getHint(int hitCode, std::string& cursorName)
{
    return segmentHint(hitCode, cursorName, "UnoSplineWave.Curve_Lpointy",
                       "Click & drag: Change curvature in pointy L-shape.");
}

float UNO_Segment_Lpointy_Tool::shapeOf(vec2 o, vec2 i) const
{
    // handlesFor gives both handles an x minus y equal to a, so their mean recovers it.
    return std::clamp((i.x - i.y + o.x - o.y) / 2, -1.0f, 1.0f);
}

void UNO_Segment_Lpointy_Tool::handlesFor(float a, vec2& out, vec2& in) const
{
    // Each handle lies on the far side of the box: a = 0.4 gives out (1, 0.6) and in (0.4, 0). At
    // 0 they sit on the opposite end points, which still draws a straight line.
    if (a > 0) {
        out = { 1, 1 - a };
        in = { a, 0 };
    } else {
        out = { 1 + a, 1 };
        in = { 0, -a };
    }
}

const char* UNO_Segment_Lsharp_Tool::getHint(int hitCode, std::string& cursorName)
{
    return segmentHint(hitCode, cursorName, "UnoSplineWave.Curve_Lsharp",
                       "Click & drag: Change curvature in sharp L-shape.");
}

float UNO_Segment_Lsharp_Tool::shapeOf(vec2 o, vec2 i) const
{
    return std::clamp((i.x - i.y + o.x - o.y) / 2, -1.0f, 1.0f);
}

void UNO_Segment_Lsharp_Tool::handlesFor(float a, vec2& out, vec2& in) const
{
    // The same positions as in the pointy L with out and in exchanged: a = 0.4 gives out (0.4, 0)
    // and in (1, 0.6). At 0 each handle rests on its own point.
    if (a > 0) {
        out = { a, 0 };
        in = { 1, 1 - a };
    } else {
        out = { 0, -a };
        in = { 1 + a, 1 };
    }
}

const char* UNO_Segment_Ssharp_Tool::getHint(int hitCode, std::string& cursorName)
{
    return segmentHint(hitCode, cursorName, "UnoSplineWave.Curve_Ssharp",
                       "Click & drag: Change curvature in sharp S-shape.");
}

float UNO_Segment_Ssharp_Tool::shapeOf(vec2 o, vec2 i) const
{
    // The in handle's difference is reversed because the two handles lie on opposite sides of the
    // diagonal.
    return std::clamp((i.y - i.x + o.x - o.y) / 2, -1.0f, 1.0f);
}

void UNO_Segment_Ssharp_Tool::handlesFor(float a, vec2& out, vec2& in) const
{
    // a = 0.6 gives out (0.6, 0) and in (0.4, 1), so the curve leaves and arrives flat; a = -0.6
    // gives out (0, 0.6) and in (1, 0.4), steep at both ends.
    if (a > 0) {
        out = { a, 0 };
        in = { 1 - a, 1 };
    } else {
        out = { 0, -a };
        in = { 1, 1 + a };
    }
}

const char* UNO_Segment_S_Tool::getHint(int hitCode, std::string& cursorName)
{
    return segmentHint(hitCode, cursorName, "UnoSplineWave.Curve_S", "Click & drag: Change curvature in S-shape.");
}

float UNO_Segment_S_Tool::shapeOf(vec2 o, vec2 i) const
{
    return (o.x + i.y) / 2;
}

void UNO_Segment_S_Tool::handlesFor(float a, vec2& out, vec2& in) const
{
    // The handles mirror each other through the centre (0.5, 0.5). They meet there at a = 0.5,
    // which is the straight line.
    out = { a, 1 - a };
    in = { 1 - a, a };
}

const char* UNO_Segment_Q_Tool::getHint(int hitCode, std::string& cursorName)
{
    return segmentHint(hitCode, cursorName, "System.PointingHand",
                       "Click & drag: Change curvature in quadric shape.");
}

float UNO_Segment_Q_Tool::shapeOf(vec2 o, vec2 i) const
{
    return (o.x + i.x) / 2;
}

void UNO_Segment_Q_Tool::handlesFor(float a, vec2& out, vec2& in) const
{
    out = in = { a, std::clamp(startShapeY, 0.0f, 1.0f) };
}

bool UNO_Segment_Q_Tool::mouseDown(vec2)
{
    if (!validSegment())
        return false;
    const vec2 o = curve->Points[segmentStart].OV;
    const vec2 i = curve->Points[segmentEnd].IV;
    startShape = shapeOf(o, i);
    // Two separate handles are merged into their midpoint: a straight segment with 1/3 and 2/3
    // starts at 0.5.
    startShapeY = (o.y + i.y) / 2;
    const vec2 h { std::clamp(startShape, 0.0f, 1.0f), std::clamp(startShapeY, 0.0f, 1.0f) };
    applyHandles(h, h);
    return true;
}

bool UNO_Segment_Q_Tool::dragDelta(float dx, float dy)
{
    if (!validSegment() || !std::isfinite(dx) || !std::isfinite(dy))
        return false;
    // Here y is itself the fraction from start to end, so upward travel adds to it when the end is
    // higher and subtracts otherwise.
    const bool endAbove = curve->Points[segmentEnd].y > curve->Points[segmentStart].y;
    const vec2 h { std::clamp(startShape + dx, 0.0f, 1.0f),
                   std::clamp(endAbove ? startShapeY + dy : startShapeY - dy, 0.0f, 1.0f) };
    applyHandles(h, h);
    return true;
}

// --- UNO_Segment_Cut_Tool ---

const char* UNO_Segment_Cut_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Segment)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "UnoSplineWave.CutSegment";
    return "Click: Split segment with new point.";
}

void UNO_Segment_Cut_Tool::setSegment(int start, int end, float t)
{
    segmentStart = start;
    segmentEnd = end;
    segmentT = t;
}

bool UNO_Segment_Cut_Tool::mouseDown(vec2)
{
    if (!curve)
        return false;
    Array& c = *curve;
    const int s = segmentStart, e = segmentEnd;
    // A full curve is refused before anything is written, so a failed cut leaves the handles
    // untouched.
    if (s < 0 || e < 0 || s >= c.numPoints || e >= c.numPoints || c.numPoints >= Array::kCapacity)
        return false;
    const float t = segmentT;
    vec2 p[4];
    segmentControlPoints(c.Points[s], c.Points[e], p);
    // Repeated interpolation between neighbours. At t = 0.5, x values 0, 1, 2, 3 give 0.5, 1.5,
    // 2.5, then 1 and 2, then 1.5 for the new point m.
    const vec2 a = p[0] + (p[1] - p[0]) * t;
    const vec2 b = p[1] + (p[2] - p[1]) * t;
    const vec2 cc = p[2] + (p[3] - p[2]) * t;
    const vec2 d = a + (b - a) * t;
    const vec2 f = b + (cc - b) * t;
    const vec2 m = d + (f - d) * t;
    vec2 left[4] = { p[0], a, d, m };
    vec2 right[4] = { m, f, cc, p[3] };
    // The halves hold curve positions, while OV and IV are relative to a segment, so each half is
    // normalised against its own ends before its inner points are stored.
    BezierSegment::normalizeHandles(left, true);
    BezierSegment::normalizeHandles(right, true);
    // Written before the insertion, since s and e are indices into the array as it stands now.
    c.Points[s].OV = left[1];
    c.Points[e].IV = right[2];
    Point added;
    added.x = m.x;
    added.y = m.y;
    added.IV = left[2];
    added.OV = right[1];
    added.MV = { 0, 0 };
    added.flags = 0;
    c.insertPoint(added, s);
    c.sortPoints(1);
    return true;
}
