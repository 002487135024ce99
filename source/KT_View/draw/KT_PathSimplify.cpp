/*
 * Reduces point lists by distance tests and compacts them in place, with a write index that does
 * not overtake the read index. simplifyPolygons first drops close points, then runs the same
 * range-splitting walk as simplifyPath but with segment distances, and repeats the thinning if a
 * run came out too short to enclose an area. optimizePath is a separate single pass over a plain
 * array. The remaining functions measure distances, build a wire outline or look up segments, and
 * leave their input as it is. Comparisons are mostly made on squared lengths, which saves the
 * root.
 */
#include "KT_PathSimplify.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

vec2 nearestPointOnSegment(const vec2& p, const vec2& a, const vec2& b)
{
    const vec2 ab = b - a;
    // Position of the foot of p as a fraction of the segment: for a (0,0), b (4,0) and p (1,3) it
    // is 4 / 16 = 0.25, giving (1,0). Values outside 0 to 1 are clamped to an end below.
    const float t = (p - a).dot(ab) / ab.lengthSquared();
    if (a == b || !(t >= 0.0f)) // also catches an undefined t
        return a;
    if (t > 1.0f)
        return b;
    return a + ab * t;
}

void offsetFromSegment(const vec2& p, const vec2& a, const vec2& b, vec2& offset)
{
    offset = p - nearestPointOnSegment(p, a, b);
}

float distanceToSegment(const vec2& p, const vec2& a, const vec2& b, float* squared)
{
    const float d2 = (p - nearestPointOnSegment(p, a, b)).lengthSquared();
    if (squared)
        *squared = d2;
    return std::sqrt(d2);
}

// The fraction t is not clamped, so the foot may lie beyond a or c, unlike with
// nearestPointOnSegment.
float distanceToLine3D(const vec3& p, const vec3& a, const vec3& c, vec3* foot)
{
    const float dx = c.x - a.x, dy = c.y - a.y, dz = c.z - a.z;
    const float length2 = dx * dx + dy * dy + dz * dz;
    // A line through one point only: measure to that point.
    const float t = length2 > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy + (p.z - a.z) * dz) / length2 : 0.0f;
    const vec3 f { a.x + t * dx, a.y + t * dy, a.z + t * dz };
    if (foot)
        *foot = f;
    const float ex = p.x - f.x, ey = p.y - f.y, ez = p.z - f.z;
    return std::sqrt(ex * ex + ey * ey + ez * ez);
}

namespace {

// The Ramer-Douglas-Peucker walk shared by simplifyPath and simplifyPolygons, run
// with an explicit stack (deep recursion on long polylines would risk the stack)
// in the same order as the recursive form. Kept points are written in place from
// start on; answers the kept count's last index. squaredDistance(i, j, q) measures
// point q against the range's ends.
template <typename SquaredDistance>
int rdpInPlace(std::vector<vec2>& v, int start, float tolerance, SquaredDistance squaredDistance)
{
    // Needs at least two points from start on, because an accepted range writes two entries; both
    // callers check this first.
    thread_local std::vector<std::pair<int, int>> ranges; // reused: runs every frame
    ranges.clear();
    ranges.emplace_back(start, static_cast<int>(v.size()) - 1);
    const float tolerance2 = tolerance * tolerance;
    int k = start;
    while (!ranges.empty()) {
        const auto [i, j] = ranges.back();
        ranges.pop_back();
        int farthest = -1;
        float max2 = -1.0f;
        for (int q = i + 1; q < j; ++q) {
            const float d2 = squaredDistance(i, j, q);
            if (d2 > max2) {
                max2 = d2;
                farthest = q;
            }
        }
        // A point exactly at the tolerance still splits the range, so a tolerance of 0 keeps
        // collinear points too. A range without inner points is accepted at once.
        if (farthest < 0 || max2 < tolerance2) {
            v[static_cast<size_t>(k)] = v[static_cast<size_t>(i)];
            // The range's end is written as well, and the next range overwrites it with the same
            // point as its start; only the last range's end stays. Each accepted range advances k
            // by one and covers at least one index step, so no unread point is overwritten.
            v[static_cast<size_t>(k) + 1] = v[static_cast<size_t>(j)];
            ++k;
        } else {
            // The right half is pushed first so that the left half is popped first; the output
            // order depends on this.
            ranges.emplace_back(farthest, j);
            ranges.emplace_back(i, farthest);
        }
    }
    return k;
}

void removeLeadingMarkers(std::vector<vec2>& v, int start)
{
    auto first = v.begin() + start;
    auto end = first;
    while (end != v.end() && isBreakMarker(*end))
        ++end;
    v.erase(first, end);
}

// One or two points cannot enclose an area. Empty runs pass, and the last run is tested after the
// loop because no marker need follow it.
bool hasMalformedRun(const std::vector<vec2>& v, int start)
{
    int run = 0;
    for (size_t i = static_cast<size_t>(start); i < v.size(); ++i) {
        if (isBreakMarker(v[i])) {
            if (run == 1 || run == 2)
                return true;
            run = 0;
        } else {
            ++run;
        }
    }
    return run == 1 || run == 2;
}

void simplifyRuns(std::vector<vec2>& v, int start, float tolerance)
{
    if (static_cast<int>(v.size()) - start < 2)
        return;
    // Break markers get no special treatment in this walk, so run lengths can change and
    // simplifyPolygons checks them afterwards.
    const int k = rdpInPlace(v, start, tolerance, [&v](int i, int j, int q) {
        const vec2& a = v[static_cast<size_t>(i)];
        const vec2& b = v[static_cast<size_t>(j)];
        const vec2& p = v[static_cast<size_t>(q)];
        if (a == b) // a closed ring: measure against its start
            return (p - a).lengthSquared();
        return (p - nearestPointOnSegment(p, a, b)).lengthSquared();
    });
    v.resize(static_cast<size_t>(k) + 1);
}

void thinRuns(std::vector<vec2>& v, int start, float tolerance)
{
    removeLeadingMarkers(v, start);
    dropClosePoints(v, start, 3, tolerance);
    // When the first run was too short, its marker has moved to the front, so leading markers are
    // removed a second time.
    removeLeadingMarkers(v, start);
}

} // namespace

void simplifyPath(std::vector<vec2>& points, int start, float tolerance)
{
    if (start < 0 || static_cast<int>(points.size()) - start < 3)
        return;
    const int k = rdpInPlace(points, start, tolerance, [&points](int i, int j, int q) {
        const vec2& a = points[static_cast<size_t>(i)];
        const vec2 d = points[static_cast<size_t>(j)] - a;
        const vec2 r = points[static_cast<size_t>(q)] - a;
        const float length2 = d.lengthSquared();
        if (length2 == 0.0f) // both ends on one point: the line is that point
            return r.lengthSquared();
        // The cross product is the distance times the length of d: d (4,0) and r (1,3) give 12,
        // and 144 / 16 = 9 is the squared distance 3.
        const float c = d.cross(r);
        return c * c / length2;
    });
    points.resize(static_cast<size_t>(k) + 1);
}

void dropClosePoints(std::vector<vec2>& points, int start, int minRun, float tolerance)
{
    const int size = static_cast<int>(points.size());
    if (start < 0 || start >= size)
        return;
    const float tolerance2 = tolerance * tolerance;
    // w is the next write position and runStart the first kept point of the current run; the point
    // at start is kept without a test.
    int w = start + 1;
    int runStart = isBreakMarker(points[static_cast<size_t>(start)]) ? start + 1 : start;
    for (int q = start + 1; q < size; ++q) {
        const vec2 p = points[static_cast<size_t>(q)];
        if (isBreakMarker(p)) {
            // Moving w back to runStart discards a short run. The marker before it is then the
            // last kept entry, so the check below avoids writing a second one.
            if (w - runStart < minRun)
                w = runStart;
            if (w > start && isBreakMarker(points[static_cast<size_t>(w) - 1]))
                continue; // the runs are separated already
            points[static_cast<size_t>(w++)] = p;
            runStart = w;
            continue;
        }
        if (w > start) {
            const vec2& kept = points[static_cast<size_t>(w) - 1];
            // The equality test removes exact duplicates even when the tolerance is 0, where the
            // distance test can't succeed.
            if (p == kept || (p - kept).lengthSquared() < tolerance2)
                continue;
        }
        points[static_cast<size_t>(w++)] = p;
    }
    // The last run may have no marker behind it, so its length is checked here. If it is dropped,
    // the marker before it remains at the end.
    if (w - runStart < minRun)
        w = runStart;
    points.resize(static_cast<size_t>(w));
}

void simplifyPolygons(std::vector<vec2>& points, int start, float tolerance)
{
    // Written as a negation so that a NaN tolerance also returns without changes.
    if (!(tolerance > 0.0f) || points.empty() || start < 0 || start >= static_cast<int>(points.size()))
        return;
    thinRuns(points, start, tolerance);
    simplifyRuns(points, start, tolerance);
    if (!hasMalformedRun(points, start))
        return;
    thinRuns(points, start, tolerance);
    if (static_cast<int>(points.size()) - start <= 2)
        points.resize(static_cast<size_t>(start));
    if (hasMalformedRun(points, start)) {
        debugPrint("simplifyPolygons 2 hasMalFormedSubPath and kept it");
        for (const vec2& p : points)
            debugPrint("%.7f %.7f", static_cast<double>(p.x), static_cast<double>(p.y));
    }
}

int optimizePath(vec2* points, int count, float minDistance, float tolerance)
{
    if (count == 2 && points[0] == points[1])
        return 1;
    if (count <= 2)
        return count;
    const float minDistance2 = minDistance * minDistance;
    const float tolerance2 = tolerance * tolerance;
    vec2 kept = points[0];
    int w = 1;
    int j = 1;
    while (j < count - 1) {
        const vec2 p = points[j];
        if (std::isnan(p.x) || std::isnan(p.y))
            debugPrint("optimizePath %d is NaN", j, count - 1);
        // For A, B, C, A, D with A kept, j jumps from 1 to 4 and the result is A, D. The returning
        // point is skipped too, since it is already kept.
        if (j < count - 2 && points[j + 2] == kept) {
            j += 3; // an excursion that returns to the kept point
            continue;
        }
        if (points[j + 1] == kept) {
            j += 2; // a spike
            continue;
        }
        float toSegment2 = 0.0f;
        distanceToSegment(p, kept, points[j + 1], &toSegment2);
        // A point must be far enough from the last kept one and also off the straight way to its
        // successor. An inner NaN point fails these comparisons and is dropped after the log line.
        if ((p - kept).lengthSquared() >= minDistance2 && toSegment2 >= tolerance2) {
            points[w++] = p;
            kept = p;
        }
        ++j;
    }
    // The end point is kept whatever its distance, unless it equals the last kept point.
    if (points[count - 1] != kept)
        points[w++] = points[count - 1];
    return w;
}

void outlineWirePath(const vec2* p, int n, vec2* q, int& capacity, float w)
{
    // Nothing is written to q on failure; the caller recognises it by capacity 0. The buffers must
    // not overlap, as p is still read while q is filled.
    if (n < 2 || 2 * n + 6 > capacity) {
        capacity = 0;
        debugPrint(KT_LogLevel::warning, "too many points in outline path!");
        return;
    }
    // The point half-way round a cap of centre c from a to b.
    auto halfway = [w](const vec2& c, const vec2& a, const vec2& b) { return c - (a - b).unit().perp() * w; };

    const vec2 p0 = p[0];
    // The ring starts at the tip behind the first point, runs along one side to the far tip at n +
    // 3 and returns along the other. For (0,0) to (10,0) and w 2 the tips are (-2,0) and (12,0).
    q[0] = p0 - (p[1] - p0).unit() * w;
    const vec2 side0 = (p[1] - q[0]).unit().perp() * w;
    q[2] = p0 + side0;
    q[2 * n + 4] = p0 - side0;
    q[1] = halfway(p0, q[0], q[2]);
    q[2 * n + 5] = halfway(p0, q[2 * n + 4], q[0]);

    for (int i = 1; i <= n - 2; ++i) {
        // An inner point is offset across the line joining its two neighbours, which evens out the
        // bend. The second side is filled backwards to keep the ring in order: with n = 3, point 1
        // goes to entries 3 and 9.
        const vec2 side = (p[i + 1] - p[i - 1]).unit().perp() * w;
        q[i + 2] = p[i] + side;
        q[2 * n + 4 - i] = p[i] - side;
    }

    const vec2 pe = p[n - 1];
    q[n + 3] = pe + (pe - p[n - 2]).unit() * w;
    const vec2 sideE = (q[n + 3] - p[n - 2]).unit().perp() * w;
    q[n + 1] = pe + sideE;
    q[n + 5] = pe - sideE;
    q[n + 2] = halfway(pe, q[n + 1], q[n + 3]);
    q[n + 4] = halfway(pe, q[n + 3], q[n + 5]);

    capacity = 2 * n + 6;
}

void findNearestSegments(const vec2& point, const vec2* path, int count, vec2 pairs[2][2], int& pairCount)
{
    pairCount = 0;
    if (!path) {
        debugPrint("NULL? Why would you do that?!");
        return;
    }
    if (count <= 0) {
        debugPrint("numberOfPointsInPath = 0? Why would you do that?!");
        debugPrint("no points in path found!");
        return;
    }
    if (count == 1)
        return; // a single point has no segment
    // The search goes by path points, not by distance to the segments. On a tie the earlier point
    // wins.
    int nearest = 0;
    float best = std::numeric_limits<float>::max();
    for (int i = 0; i < count; ++i) {
        const float d2 = (path[i] - point).lengthSquared();
        if (d2 < best) {
            best = d2;
            nearest = i;
        }
    }
    if (nearest == 0) {
        pairs[0][0] = path[0];
        pairs[0][1] = path[1];
        pairCount = 1;
    } else if (nearest == count - 1) {
        pairs[0][0] = path[count - 1];
        pairs[0][1] = path[count - 2];
        pairCount = 1;
    } else {
        // Here the nearest point is second in both pairs, while at the path ends it comes first.
        // With 4 points and index 2 nearest, the pairs are (1, 2) and (3, 2).
        pairs[0][0] = path[nearest - 1];
        pairs[0][1] = path[nearest];
        pairs[1][0] = path[nearest + 1];
        pairs[1][1] = path[nearest];
        pairCount = 2;
    }
}
