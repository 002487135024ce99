// The crossfade morph: both curves split at each other's points, then blended
// point by point with handles interpolated by length and angle.
#include "KT_UnorderedSpline_Morphing.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>

namespace UnoSpline {

namespace {

float width(const Array& a)
{
    if (a.numPoints <= 0)
        return 0;
    float largest = a.Points[0].x;
    for (int i = 1; i < a.numPoints; ++i)
        largest = std::max(largest, a.Points[i].x);
    return largest - a.Points[0].x;
}

bool stepAt(const Array& a, int i)
{
    return i + 1 < a.numPoints && a.Points[i].x == a.Points[i + 1].x;
}

// Duplicates point i of a after itself, so that a gets the vertical step the other curve has at i.
void duplicateAfter(Array& a, int i)
{
    Point copy = a.Points[i];
    copy.flags &= uint16_t(~(PointFlag_First | PointFlag_Last));
    if (a.insertPoint(copy, i) < 0)
        debugPrint("Crossfade_Morph: no room to align the step at %d", i);
}

// The angle of a handle vector as the crossfade measures it: 0 straight down, growing towards +x.
float angleOf(const vec2& v)
{
    return std::atan2(v.x, -v.y);
}

vec2 directionOf(float angle)
{
    return { std::sin(angle), -std::cos(angle) };
}

// The blended handle of point p (out handle when sign is 1, in handle when -1): the source and target handle
// vectors interpolated in length and angle, then shortened along their direction to the x of the linearly
// blended handle when that x lies between the point and the new handle.
vec2 polarHandle(const vec2& p, const vec2& linear, const vec2& sourceVector, const vec2& targetVector, float q,
                 float sign)
{
    const float length = sourceVector.length() + q * (targetVector.length() - sourceVector.length());
    if (length == 0)
        return linear;
    const float angle = angleOf(sourceVector) + q * (angleOf(targetVector) - angleOf(sourceVector));
    vec2 handle = p + directionOf(angle) * (sign * length);
    const float reach = handle.x - p.x;
    if (std::fabs(reach) >= 1e-7f) {
        const float fraction = (linear.x - p.x) / reach;
        if (fraction >= 0 && fraction <= 1)
            handle = p + (handle - p) * fraction;
    }
    return handle;
}

} // namespace

void Crossfade_Morph::prepare()
{
    if (!hasCurves())
        return;
    morphData& d = *mData;
    Array& s = d.SourceMatched;
    Array& t = d.TargetMatched;
    s = d.sourceCopy;
    t = d.targetCopy;
    const float ws = width(s), wt = width(t);

    for (int i = d.sourceCopy.rangeBegin(); i < d.sourceCopy.rangeEnd(); ++i)
        t.splitAt(d.sourceCopy.Points[i].x * wt / ws);
    for (int i = d.targetCopy.rangeBegin(); i < d.targetCopy.rangeEnd(); ++i)
        s.splitAt(d.targetCopy.Points[i].x * ws / wt);

    // Where one curve has a vertical step the other gets one too, so that the points pair up by index.
    for (int i = 0; i + 1 < s.numPoints; ++i) {
        if (i + 1 < t.numPoints && s.Points[i + 1].x == ws / wt * t.Points[i + 1].x)
            continue;
        if (stepAt(s, i) && i < t.numPoints)
            duplicateAfter(t, i);
        else if (stepAt(t, i))
            duplicateAfter(s, i);
        else
            debugPrint("this should not of happened! SourceMatched[ i ].x() != TargetMatched[ i ].x()");
    }

    d.numInterConnects = 0;
    d.matches[d.numInterConnects++] = { 0, 0, 0, 0 };
    d.matches[d.numInterConnects++] = { d.sourceCopy.numPoints - 1, d.targetCopy.numPoints - 1, 0, 0 };
    makeHandlesAbsolute(s);
    makeHandlesAbsolute(t);
}

void Crossfade_Morph::morph(Array& result, float q)
{
    if (!hasCurves())
        return;
    const Array& s = mData->SourceMatched;
    const Array& t = mData->TargetMatched;
    result = s;
    // Curves that could not be aligned pair up as far as both reach; surplus source points stay.
    const int n = std::min(s.numPoints, t.numPoints);
    for (int i = 0; i < n; ++i) {
        Point& p = result.Points[i];
        const Point& a = s.Points[i];
        const Point& b = t.Points[i];
        p.x = a.x + q * (b.x - a.x);
        p.y = a.y + q * (b.y - a.y);
        p.IV = a.IV + (b.IV - a.IV) * q;
        p.OV = a.OV + (b.OV - a.OV) * q;
    }
    for (int i = 0; i + 1 < n; ++i) {
        Point& left = result.Points[i];
        Point& right = result.Points[i + 1];
        left.OV = polarHandle(left.position(), left.OV, s.Points[i].OV - s.Points[i].position(),
                              t.Points[i].OV - t.Points[i].position(), q, 1);
        right.IV = polarHandle(right.position(), right.IV, s.Points[i + 1].position() - s.Points[i + 1].IV,
                               t.Points[i + 1].position() - t.Points[i + 1].IV, q, -1);
    }
    makeHandlesRelative(result);
}

} // namespace UnoSpline
