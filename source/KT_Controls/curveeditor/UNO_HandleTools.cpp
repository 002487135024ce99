/*
 * Reshapes Bezier handles, either by placing one handle under the pointer or by turning, smoothing
 * or aligning those of the selected points. The curve stores handles as fractions of their
 * segment's box, so turning and aligning work on a copy with absolute handles, which is clipped,
 * made relative again and only then assigned back. The single-handle tool needs setHandle() before
 * its mouseDrag(); the rotating tool ignores pointer positions and does its work in dragDelta()
 * and completesOnClick().
 */
#include "UNO_HandleTools.h"

#include "KT_Log.h"
#include "KT_UnorderedSpline.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using namespace UnoSpline;
using namespace UNO_EditSupport;

namespace {

constexpr double kDegrees = 180.0 / std::numbers::pi;

// Angle of v measured from straight down (0) through +x (90) to straight up (180), in degrees.
double angleFromDown(vec2 v)
{
    return std::atan2(double(v.x), -double(v.y)) * kDegrees;
}

// Reverses angleFromDown(): 90 degrees with length 0.2 puts the handle at p.x + 0.2, level with p.
vec2 outAt(vec2 p, float length, double degrees)
{
    const double r = degrees / kDegrees;
    return { float(p.x + length * std::sin(r)), float(p.y - length * std::cos(r)) };
}

// Mirror image of outAt(), so equal angles on both sides put in handle, point and out handle on
// one straight line.
vec2 inAt(vec2 p, float length, double degrees)
{
    const double r = degrees / kDegrees;
    return { float(p.x - length * std::sin(r)), float(p.y + length * std::cos(r)) };
}

} // namespace

// --- UNO_PointHandle_Tool ---

const char* UNO_PointHandle_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Point)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "System.PointingHand";
    return "Click & drag: Move bezier handle to change curvature.";
}

void UNO_PointHandle_Tool::setHandle(int index, int which)
{
    pointIndex = index;
    handleSide = which;
}

bool UNO_PointHandle_Tool::mouseDown(vec2 p)
{
    startX = p.x;
    startY = p.y;
    return true;
}

bool UNO_PointHandle_Tool::mouseDrag(vec2 p)
{
    // The index comes from a handle hit; one outside the curve changes nothing.
    if (!curve || !isFinite(p) || pointIndex < 0 || pointIndex >= curve->numPoints)
        return true;
    Array& a = *curve;
    const int i = pointIndex;
    vec2 segment[4];
    // normalizeHandles() gets the whole segment in absolute positions, so the opposite handle is
    // first scaled up from its fraction of the box: P.x 0.2, Q.x 0.6 and Q.IV.x 0.5 give 0.4. Only
    // the dragged handle is written back; the neighbour's stored one stays as it was.
    if (handleSide == 3) {
        const int j = a.findNextInX(i);
        const Point &P = a.Points[i], &Q = a.Points[j];
        const vec2 box = Q.position() - P.position();
        segment[0] = P.position();
        segment[1] = p;
        segment[2] = { P.x + Q.IV.x * box.x, P.y + Q.IV.y * box.y };
        segment[3] = Q.position();
        BezierSegment::normalizeHandles(segment, true);
        a.Points[i].OV = segment[1];
    } else {
        const int j = a.findPreviousInX(i);
        const Point &R = a.Points[j], &P = a.Points[i];
        const vec2 box = P.position() - R.position();
        segment[0] = R.position();
        segment[1] = { R.x + R.OV.x * box.x, R.y + R.OV.y * box.y };
        segment[2] = p;
        segment[3] = P.position();
        BezierSegment::normalizeHandles(segment, true);
        a.Points[i].IV = segment[2];
    }
    return true;
}

bool UNO_PointHandle_Tool::mouseUp(vec2) { return false; }
bool UNO_PointHandle_Tool::dragDelta(float, float) { return false; }

// --- UNO_HandleRotate_Tool ---

const char* UNO_HandleRotate_Tool::getHint(int hitCode, std::string& cursorName)
{
    if (hitCode != HitCode_Point)
        return Abstract_UNO_Edit::getHint(hitCode, cursorName);
    cursorName = "UnoSplineWave.HandleRotate";
    return "Click & drag: Rotate point handles (multiple if selected).";
}

bool UNO_HandleRotate_Tool::mouseDown(vec2) { return false; }
bool UNO_HandleRotate_Tool::mouseDrag(vec2) { return false; }
bool UNO_HandleRotate_Tool::mouseUp(vec2) { return false; }

bool UNO_HandleRotate_Tool::dragDelta(float, float dy)
{
    if (!curve || !std::isfinite(dy))
        return true;
    Array copy = *curve;
    if (option) {
        // No travel means tension 0.5; half a unit up reaches 1, half a unit down reaches 0.
        const float tension = std::clamp(dy + 0.5f, 0.0f, 1.0f);
        for (int i = 0; i < copy.numPoints; ++i) {
            if (copy.Points[i].has(PointFlag_Selected))
                copy.smoothPoint(i, tension);
        }
        *curve = copy;
        return true;
    }

    makeHandlesAbsolute(copy);
    // The clamp to 0..180 below keeps an out handle from swinging left of its point and an in
    // handle from swinging right: 90 degrees plus 4 units of travel would be 210 and stops at 180.
    // A handle of zero length has no direction and is left alone.
    const double offset = double(dy) * 30.0;
    const int n = copy.numPoints;
    for (int i = copy.rangeBegin(); i < copy.rangeEnd(); ++i) {
        Point& P = copy.Points[i];
        if (!P.has(PointFlag_Selected))
            continue;
        // Only the handles that shape a segment are absolute: the out handle of all but the last point and
        // the in handle of all but the first.
        if (i + 1 < n) {
            const vec2 v = P.OV - P.position();
            const float g = v.length();
            if (g != 0)
                P.OV = outAt(P.position(), g, std::clamp(angleFromDown(v) + offset, 0.0, 180.0));
        }
        if (i > 0) {
            const vec2 v = P.position() - P.IV;
            const float m = v.length();
            if (m != 0)
                P.IV = inAt(P.position(), m, std::clamp(angleFromDown(v) + offset, 0.0, 180.0));
        }
    }
    // Clipping compares handle x with the neighbour point's x, so it has to come before the
    // handles turn back into fractions.
    clipHandles(copy);
    makeHandlesRelative(copy);
    *curve = copy;
    return true;
}

bool UNO_HandleRotate_Tool::completesOnClick()
{
    if (option)
        return false;
    if (!curve)
        return true;
    Array copy = *curve;
    makeHandlesAbsolute(copy);
    for (int i = 1; i + 1 < copy.numPoints; ++i) {
        Point& P = copy.Points[i];
        if (!P.has(PointFlag_Selected))
            continue;
        const vec2 u = P.position() - P.IV;
        const vec2 w = P.OV - P.position();
        const float li = u.length(), lo = w.length();
        if (!(li > 0 && lo > 0))
            continue;
        double a0 = angleFromDown(u), a1 = angleFromDown(w);
        const float yl = copy.Points[i - 1].y, yr = copy.Points[i + 1].y;
        const bool valley = yl > P.y && yr > P.y;
        const bool peak = yl < P.y && yr < P.y;
        // At a peak, a valley or next to a neighbour of equal height the tangent is laid flat;
        // elsewhere both handles take the mean angle, so 60 and 100 degrees become 80. Each handle
        // keeps its own length.
        if (valley || peak || yl == P.y || yr == P.y)
            a0 = a1 = 90.0;
        const double theta = (a0 + a1) / 2;
        P.IV = inAt(P.position(), li, theta);
        P.OV = outAt(P.position(), lo, theta);
    }
    clipHandles(copy);
    makeHandlesRelative(copy);
    *curve = copy;
    return true;
}

void UNO_HandleRotate_Tool::clipHandles(Array& record)
{
    for (int i = 1; i < record.numPoints; ++i) {
        Point& P = record.Points[i];
        Point& R = record.Points[i - 1];
        if (R.x > P.x)
            debugPrint("order issue");
        if (P.x < R.OV.x) {
            const vec2 d = R.OV - R.position();
            if (std::fabs(d.x) >= 1e-7f) {
                // t is the share of the handle that fits: R.x 0.2, P.x 0.4 and R.OV.x 0.6 give
                // 0.5, so the handle is halved and ends at P.x. For points out of x order t falls
                // outside 0..1 and the handle stays unchanged.
                const float t = (P.x - R.x) / d.x;
                if (t >= 0 && t <= 1)
                    R.OV = R.position() + d * t;
            }
        }
        if (R.x > P.IV.x) {
            const vec2 d = P.IV - P.position();
            if (std::fabs(d.x) >= 1e-7f) {
                const float t = (R.x - P.x) / d.x;
                if (t >= 0 && t <= 1)
                    P.IV = P.position() + d * t;
            }
        }
    }
}
