#pragma once
// The curve of one multipoint wave, shared by the editor's drawing, its
// previews and its point insertion: the points of a wave (blended with a
// partner wave when morphing) with the end point appended, and the cubic
// segment between two neighbours shaped by their tensions. Any thread, no state.

#include "KT_View_Multipoint.h"

#include <algorithm>

namespace KT_MultipointShape {

/** Points 0 ... n - 1 and the end point n (x = 1); endNext is the value that follows the end point. */
struct Wave {
    float x[MultipointCurves::kMaxPoints + 1] {};
    float y[MultipointCurves::kMaxPoints + 1] {};
    float inTension[MultipointCurves::kMaxPoints + 1] {};
    float outTension[MultipointCurves::kMaxPoints + 1] {};
    int n = 0;
    bool toBottom = false; // mode 1: the first point has no predecessor
    float endNext = 0;
};

/** Wave w blended towards partner by f. The end point lies at point 0's height and is followed by point
    1 (a cycle), or, when ending at the bottom, at endLevel followed by endLevel. */
inline Wave blend(const MultipointCurves& c, int w, int partner, float f, bool toBottom, float endLevel = 1)
{
    Wave s;
    s.n = std::clamp(int(c.pointCount), 0, MultipointCurves::kMaxPoints);
    s.toBottom = toBottom;
    auto mix = [f](float a, float b) { return a + (b - a) * f; };
    for (int i = 0; i < s.n; ++i) {
        s.x[i] = mix(c.x[w][i], c.x[partner][i]);
        s.y[i] = mix(c.y[w][i], c.y[partner][i]);
        s.inTension[i] = mix(c.inTension[w][i], c.inTension[partner][i]);
        s.outTension[i] = mix(c.outTension[w][i], c.outTension[partner][i]);
    }
    s.x[s.n] = 1;
    if (toBottom) {
        s.y[s.n] = endLevel;
        s.endNext = endLevel;
    } else {
        s.y[s.n] = s.n > 0 ? s.y[0] : 0;
        s.inTension[s.n] = s.n > 0 ? s.inTension[0] : 0;
        s.endNext = s.n > 1 ? s.y[1] : s.y[s.n];
    }
    return s;
}

/** The cubic from yA to yB at t with start and end slopes set by the neighbours prev and next and the
    tensions: 0 a straight line, 1/3 the Catmull-Rom slopes, negative values pointed peaks. */
inline float segmentCurve(float yA, float yB, float prev, float next, float tA, float tB, float t)
{
    const float p = (prev - (2 * yA - yB)) * 3 * tA + (2 * yA - yB);
    const float q = (next - (2 * yB - yA)) * 3 * tB + (2 * yB - yA);
    const float s = (yB - p) / 2;
    const float d = yA - yB;
    const float l = (q - yA) / 2 + 2 * d + s;
    return ((l * t - (d + s + l)) * t + s) * t + yA;
}

/** Segment i (point i to point i + 1, the last one to the end point) at t. */
inline float segmentY(const Wave& w, int i, float t)
{
    const int b = i + 1;
    const float prev = i > 0 ? w.y[i - 1] : w.toBottom || w.n < 1 ? w.y[i] : w.y[w.n - 1];
    const float next = b < w.n ? w.y[b + 1] : w.endNext;
    return segmentCurve(w.y[i], w.y[b], prev, next, w.outTension[i], w.inTension[b], t);
}

} // namespace KT_MultipointShape
