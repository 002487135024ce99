/*
 * Works on paths held as arrays of cubic segments, where marker segments separate sub-paths. Arcs
 * and straight lines are turned into cubics, gaps and open ends are bridged with straight
 * segments, and splineArrayToPolyline flattens the result into points, with break markers carried
 * over. checkSplineArray runs closeHolesInSplineArray first, because its own pass expects joined
 * segments. Clipping against a polygon solves a cubic for each segment and polygon edge, then
 * splits the segment at the roots; it edits the array in place, so indices and references into it
 * do not survive.
 */
#include "KT_SplineArray.h"

#include "KT_Log.h"
#include "KT_PolygonClip.h"

#include <algorithm>
#include <cmath>
#include <numbers>

KT_CubicSegment makeMarkerSegment()
{
    return { kBreakMarker, kBreakMarker, kBreakMarker, kBreakMarker };
}

KT_CubicSegment makeStraightSegment(const vec2& a, const vec2& b)
{
    // Control points at the thirds make the curve move evenly with t: (0, 0) to (9, 3) gets (3, 1)
    // and (6, 2).
    const vec2 third = (b - a) / 3.0f;
    return { a, a + third, b - third, b };
}

namespace {

inline vec2 bezierPoint(const KT_CubicSegment& s, float t)
{
    const float u = 1.0f - t;
    const float b0 = u * u * u;
    const float b1 = 3.0f * u * u * t;
    const float b2 = 3.0f * u * t * t;
    const float b3 = t * t * t;
    return { b0 * s.p0.x + b1 * s.c1.x + b2 * s.c2.x + b3 * s.p3.x,
        b0 * s.p0.y + b1 * s.c1.y + b2 * s.c2.y + b3 * s.p3.y };
}

// Exact ratio test: both control points on the chord's line. A horizontal or
// vertical chord makes one ratio infinite or undefined, so such a segment is
// always sampled.
inline bool isStraight(const KT_CubicSegment& s)
{
    const float dx = s.p3.x - s.p0.x;
    const float dy = s.p3.y - s.p0.y;
    // The comparison is exact, so a rounding difference sends a straight segment to sampling,
    // which costs points but keeps the shape.
    return (s.c1.x - s.p0.x) / dx == (s.c1.y - s.p0.y) / dy && (s.c2.x - s.p0.x) / dx == (s.c2.y - s.p0.y) / dy;
}

} // namespace

void flattenCubicSegment(std::vector<vec2>& points, const KT_CubicSegment& s)
{
    if (s.p3 == s.p0)
        return;
    // The start is skipped when the previous segment already ended there. The 0.1 tolerance is
    // needed because a sampled end point carries the rounding of the summed t.
    if (points.empty() || (points.back() - s.p0).lengthSquared() > 0.1f * 0.1f)
        points.push_back(s.p0);
    if (isStraight(s)) {
        points.push_back(s.p3);
        return;
    }
    // About one point for every 3.3 units of chord: a chord of 100 gives n = 30, one of 10 is
    // raised to 5. n counts the start point, so the loop adds n - 1 points and ends at t = 1, up
    // to rounding.
    int n = static_cast<int>(0.3f * (s.p3 - s.p0).length());
    n = std::clamp(n, 5, 256);
    points.reserve(points.size() + static_cast<size_t>(n));
    const float step = 1.0f / static_cast<float>(n - 1);
    float t = 0.0f;
    for (int i = 1; i < n; ++i) {
        t += step;
        points.push_back(bezierPoint(s, t));
    }
}

void closeHolesInSplineArray(KT_SegmentArray& segments)
{
    size_t i = 1;
    while (i < segments.size()) {
        if (segments[i].isMarker()) {
            i += 2; // a new sub-path starts after the marker: its first segment is not compared
            continue;
        }
        // Catches a marker at index 0 and markers in a row, which the jump above would otherwise
        // let through to the comparison.
        if (segments[i - 1].isMarker()) {
            ++i;
            continue;
        }
        // Copies, because the insertion below may move the array's storage.
        const vec2 end = segments[i - 1].p3;
        const vec2 start = segments[i].p0;
        if (start != end) {
            segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i), makeStraightSegment(end, start));
            // Steps over both the inserted segment and the one it was inserted before.
            i += 2;
        } else {
            ++i;
        }
    }
}

// Joins neighbouring segments and, if closed is set, also joins each sub-path's end to its start.
// Segments (0, 0) to (10, 0) and (10, 0) to (10, 10) gain a third from (10, 10) back to (0, 0).
// Arrays with fewer than two segments are left as they are.
void checkSplineArray(KT_SegmentArray& segments, bool closed)
{
    if (segments.size() < 2)
        return;
    closeHolesInSplineArray(segments);

    vec2 subPathStart = kBreakMarker;
    vec2 lastEnd = kBreakMarker; // the marker: no sub-path open
    // Closes the open sub-path with a straight segment inserted at index at;
    // answers whether one was inserted.
    auto endSubPath = [&](size_t at) {
        const bool insert = closed && !isBreakMarker(lastEnd) && lastEnd != subPathStart;
        if (insert)
            segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(at), makeStraightSegment(lastEnd, subPathStart));
        // Resetting to the marker makes the next real segment open a new sub-path, and makes a
        // call after a trailing marker do nothing.
        lastEnd = kBreakMarker;
        return insert;
    };

    for (size_t i = 0; i < segments.size(); ++i) {
        KT_CubicSegment& s = segments[i];
        if (s.isMarker()) {
            if (endSubPath(i))
                ++i; // step over the marker, now one further on
            continue;
        }
        if (isBreakMarker(lastEnd)) {
            subPathStart = s.p0;
            lastEnd = s.p3;
            continue;
        }
        if (s.p0 != lastEnd) {
            debugPrint("WHY? Should be closed by closeHolesInSplineArray");
            segments[i - 1].p3 = subPathStart;
        }
        lastEnd = segments[i].p3;
    }
    // The last sub-path closes after its last segment.
    endSubPath(segments.size());
}

void splineArrayToPolyline(std::vector<vec2>& points, const KT_SegmentArray& segments)
{
    for (const KT_CubicSegment& s : segments) {
        if (s.isMarker())
            points.push_back(kBreakMarker);
        else
            flattenCubicSegment(points, s);
    }
}

// Splits the sweep into pieces of at most 90 degrees, since one cubic follows a longer arc poorly:
// 200 degrees becomes 90, 90 and 20. The recursive calls pass exactly 90 or -90, which enters
// neither loop, so they go one level deep. The radius comes from the distance between start and
// centre.
void appendArcSegments(KT_SegmentArray& segments, const vec2& centre, const vec2& start, float sweepDegrees)
{
    if (sweepDegrees == 0.0f)
        return;
    vec2 from = start;
    float s = sweepDegrees;
    while (s > 90.0f) {
        appendArcSegments(segments, centre, from, 90.0f);
        from = segments.back().p3;
        s -= 90.0f;
    }
    while (s < -90.0f) {
        appendArcSegments(segments, centre, from, -90.0f);
        from = segments.back().p3;
        s += 90.0f;
    }

    const vec2 d = from - centre;
    const float r = d.length();
    const double rotateDegrees = std::atan2(static_cast<double>(d.y), static_cast<double>(d.x)) * 180.0 / std::numbers::pi;
    const float rotate = static_cast<float>(rotateDegrees * std::numbers::pi / 180.0);
    const double sweepRad = static_cast<double>(s) * std::numbers::pi / 180.0;
    const float a = static_cast<float>(sweepRad);
    // The usual handle length for a circular arc, as a fraction of the radius: about 0.552 for 90
    // degrees. It turns negative with the sweep, so the handles point the right way in both
    // directions.
    const float k = 4.0f / 3.0f * std::tan(a / 4.0f);
    const float cs = std::cos(a);
    const float sn = std::sin(a);

    debugPrint("end %f %f %f %f", r * std::cos(sweepRad), r * std::sin(sweepRad), static_cast<double>(r * cs),
        static_cast<double>(r * sn));
    debugPrint("%f rotate %f", static_cast<double>(s), rotateDegrees);

    const float rc = std::cos(rotate);
    const float rs = std::sin(rotate);
    // The arc is worked out as if it began at angle 0, then turned to the real start direction and
    // moved to the centre.
    auto place = [&](float x, float y) { return vec2 { centre.x + x * rc - y * rs, centre.y + x * rs + y * rc }; };
    // Using from itself, not a recomputed point, joins the pieces exactly, and
    // closeHolesInSplineArray compares ends exactly.
    segments.push_back({ from, place(r, r * k), place(r * cs + r * k * sn, r * sn - r * k * cs), place(r * cs, r * sn) });
}

// Finds the real roots of ax^3 + bx^2 + cx + d and returns how many were written, 0 to 3. Leading
// coefficients near 0 drop it to a quadratic or linear equation, which avoids dividing by them.
// Roots come unsorted and may repeat: 1, -6, 11, -6 gives 3, 1, 2.
int solveCubic(float roots[3], float a, float b, float c, float d)
{
    if (std::fabs(a) < 0.001f) {
        if (std::fabs(b) >= 0.001f) {
            const float disc = c * c - 4.0f * b * d;
            if (disc < 0.0f)
                return 0;
            const float sq = std::sqrt(disc);
            roots[0] = (sq - c) / (2.0f * b);
            roots[1] = (-c - sq) / (2.0f * b);
            return 2;
        }
        if (std::fabs(c) < 0.001f)
            return 0;
        roots[0] = -d / c;
        return 1;
    }
    // Dividing by a and substituting x = y - B / 3 removes the square term, leaving y^3 + py + q =
    // 0. That is why each result below subtracts u.
    const float B = b / a;
    const float p = (3.0f * c / a - B * B) / 3.0f;
    const float q = (27.0f * d / a + 2.0f * B * B * B - 9.0f * B * c / a) / 27.0f;
    const float halfQ = q / 2.0f;
    const float thirdP = p / 3.0f;
    const float T = halfQ * halfQ + thirdP * thirdP * thirdP;
    const float u = B / 3.0f;
    if (T < 0.0f) {
        const float v = std::sqrt(-thirdP * -thirdP * -thirdP);
        // Rounding can push the ratio just past 1 or -1, where acos would return NaN.
        const float phi = std::acos(std::clamp(-q / (2.0f * v), -1.0f, 1.0f));
        const float m = std::cbrt(v);
        const float twoPi = 2.0f * std::numbers::pi_v<float>;
        roots[0] = 2.0f * m * std::cos(phi / 3.0f) - u;
        roots[1] = 2.0f * m * std::cos((phi + twoPi) / 3.0f) - u;
        roots[2] = 2.0f * m * std::cos((phi + 2.0f * twoPi) / 3.0f) - u;
        return 3;
    }
    // Two of the three roots coincide, so just two values are returned.
    if (T == 0.0f) {
        const float v = halfQ < 0.0f ? std::cbrt(-halfQ) : -std::cbrt(halfQ);
        roots[0] = 2.0f * v - u;
        roots[1] = -v - u;
        return 2;
    }
    const float sq = std::sqrt(T);
    roots[0] = std::cbrt(sq - halfQ) - std::cbrt(halfQ + sq) - u;
    return 1;
}

// De Casteljau's construction: repeated interpolation at t yields the control points of both
// halves. Control points at x = 0, 3, 6, 9 split at a third give 0, 1, 2, 3 and 3, 5, 7, 9. Both
// halves share mid exactly, so no gap opens.
void splitCubicSegment(const KT_CubicSegment& s, float t, KT_CubicSegment& first, KT_CubicSegment& second)
{
    auto lerp = [t](const vec2& a, const vec2& b) { return a + (b - a) * t; };
    const vec2 ab = lerp(s.p0, s.c1);
    const vec2 bc = lerp(s.c1, s.c2);
    const vec2 cd = lerp(s.c2, s.p3);
    const vec2 abc = lerp(ab, bc);
    const vec2 bcd = lerp(bc, cd);
    const vec2 mid = lerp(abc, bcd);
    const KT_CubicSegment src = s; // s may alias first or second
    first = { src.p0, ab, abc, mid };
    second = { mid, bcd, cd, src.p3 };
}

// Keeps the parts of the segments inside the polygon by cutting against one edge after another.
// Each edge acts as an endless line whose positive side is dropped, so the polygon must be convex,
// wound with its inside on the negative side, and free of repeated neighbouring points, which
// would give an edge of length 0. Gaps left by removed parts are not closed here.
void splitSegmentsAtCrossings(KT_SegmentArray& segments, const std::vector<vec2>& polygon)
{
    const size_t n = polygon.size();
    for (size_t e = 0; e < n; ++e) {
        const vec2 from = polygon[e];
        const vec2 to = polygon[e + 1 < n ? e + 1 : 0];
        const vec2 edge = to - from;
        const float invLength = 1.0f / edge.length();
        auto distance = [&](const vec2& p) { return edge.cross(p - from) * invLength; };

        size_t i = 0;
        int retakes = 0; // a cubic crosses a line at most three times
        while (i < segments.size()) {
            KT_CubicSegment& s = segments[i];
            const float d0 = distance(s.p0), d1 = distance(s.c1), d2 = distance(s.c2), d3 = distance(s.p3);
            // Distance to the line is itself a cubic in t, built from the four control distances.
            // With distances -3, -1, 1 and 3, a and b are 0, c is 0.06 and d is -0.03, so the root
            // is 0.5 and the positive slope keeps the first half.
            const float a = (d3 - 3.0f * d2 + 3.0f * d1 - d0) * 0.01f;
            const float b = (3.0f * d0 - 6.0f * d1 + 3.0f * d2) * 0.01f;
            const float c = (3.0f * d1 - 3.0f * d0) * 0.01f;
            const float d = d0 * 0.01f;
            float found[3];
            const int count = solveCubic(found, a, b, c, d);
            float roots[3];
            int kept = 0;
            for (int r = 0; r < count; ++r)
                if (found[r] >= 0.01f && found[r] <= 1.0f)
                    roots[kept++] = found[r];
            for (int r = 1; r < kept; ++r) // at most three: insertion sort
                for (int q = r; q > 0 && roots[q] < roots[q - 1]; --q)
                    std::swap(roots[q], roots[q - 1]);

            if (kept == 0 || (kept == 1 && roots[0] > 0.99f)) {
                // No crossing, or one at its very end: the segment stays or goes whole, judged
                // by its end without a crossing, or by its start when it only touches at its end.
                if (kept == 0 ? d3 > 0.0f : d0 > 0.0f)
                    segments.erase(segments.begin() + static_cast<std::ptrdiff_t>(i));
                else
                    ++i;
                retakes = 0;
                continue;
            }

            bool advanced = false;
            for (int r = 0; r < kept; ++r) {
                const float t = roots[r];
                const float slope = 3.0f * a * t * t + 2.0f * b * t + c;
                if (std::fabs(slope) < 0.01f)
                    continue; // touches the edge without crossing it
                const bool more = r + 1 < kept;
                KT_CubicSegment first, second;
                // The halves go into locals because s refers into the array, which the lines below
                // overwrite and may reallocate.
                splitCubicSegment(s, t, first, second);
                if (slope >= 0.0f) { // leaving the polygon
                    segments[i] = first;
                    // The part after the exit matters only if the curve crosses or touches the
                    // line again; it is then queued as the next segment.
                    if (more)
                        segments.insert(segments.begin() + static_cast<std::ptrdiff_t>(i + 1), second);
                    ++i;
                    retakes = 0;
                } else { // entering
                    segments[i] = second;
                    // With further roots, the remaining part is examined again at the same index.
                    // The counter limits these repeats in case rounding keeps producing roots.
                    if (!more || ++retakes > 3) {
                        ++i;
                        retakes = 0;
                    }
                }
                advanced = true;
                break;
            }
            // Every root was a mere touch, so the segment stays whole.
            if (!advanced) {
                ++i;
                retakes = 0;
            }
        }
    }
}
