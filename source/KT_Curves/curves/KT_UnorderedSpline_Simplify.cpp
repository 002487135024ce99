// Simplification: merging near points and replacing two segments through a
// selected point by one segment whose handles are found by a grid search.
#include "KT_UnorderedSpline.h"

#include "KT_Log.h"
#include "KT_PathSimplify.h"

#include <algorithm>
#include <cmath>

namespace UnoSpline {

namespace {

// The four weights add up to 1; at t = 0.5 they are 0.125, 0.375, 0.375 and 0.125. They are formed
// in double and narrowed only for the vector arithmetic.
vec2 bezierPoint(const vec2* c, double t)
{
    const double mt = 1 - t;
    const float w0 = float(mt * mt * mt), w1 = float(3 * mt * mt * t), w2 = float(3 * mt * t * t),
                w3 = float(t * t * t);
    return c[0] * w0 + c[1] * w1 + c[2] * w2 + c[3] * w3;
}

// Distance from p to a dense polyline, at most 1: strided chords first, then the segments under the nearest.
float distanceToPolyline(const std::vector<vec2>& line, const vec2& p)
{
    const int n = int(line.size());
    if (n < 2)
        return 1.0f;
    // For the 1021 points of two sampled segments the stride is 31, so 33 chords and then at most
    // 32 short segments are measured instead of 1020. Each chord reaches one point past the start
    // of the next, so neighbouring stretches overlap at their joint.
    const int stride = n / 32 > 4 ? n / 32 : 4;
    float best = 1.0f;
    int from = -1, to = -1;
    for (int m = 0;; ++m) {
        const int start = m * stride;
        const int end = start + stride + 1;
        if (start >= n - 1)
            break;
        const int clamped = std::min(end, n - 1);
        const float d = distanceToSegment(p, line[size_t(start)], line[size_t(clamped)]);
        if (d < best) {
            best = d;
            from = start;
            to = clamped;
        }
        if (end >= n)
            break;
    }
    // If no chord came nearer than 1, from is still -1, the loop is skipped and the cap is
    // returned.
    for (int i = from; from >= 0 && i < to; ++i)
        best = std::min(best, distanceToSegment(p, line[size_t(i)], line[size_t(i + 1)]));
    return best;
}

// Root mean square distance of 127 inner samples from the reference. The ends are left out because
// a candidate shares them with the reference. Each distance is capped at 1, so the result cannot
// exceed 1 either.
float candidateError(const std::vector<vec2>& reference, const vec2* c)
{
    double sum = 0;
    for (int j = 1; j <= 127; ++j) {
        const float d = distanceToPolyline(reference, bezierPoint(c, double(j) / 128));
        sum += double(d) * double(d);
    }
    return float(std::sqrt(sum / 127));
}

} // namespace

// Successive calls chain: the start is added only to an empty polyline, so the joint is not
// doubled. The first call adds 511 points and the second 510, which is the 1021 that
// removeRedundantPoints reserves. The second segment must start where the first one ended.
void sampleSegment(std::vector<vec2>& polyline, const Point& from, const Point& to)
{
    if (polyline.empty())
        polyline.push_back(from.position());
    vec2 c[4];
    segmentControlPoints(from, to, c);
    for (int i = 1; i <= 509; ++i)
        polyline.push_back(bezierPoint(c, double(i) / 512));
    polyline.push_back(to.position());
}

// Samples 98 inner positions, refines around the best one, then compares the two ends exactly.
// Returns the parameter t, and stores the distance if a pointer is given. When both ends are
// equally near and nearer than the inside, 0 is returned.
float nearestPointOnSegment(const vec2* c, const vec2& point, float* distance)
{
    auto dist = [&](double t) { return (bezierPoint(c, t) - point).length(); };
    const double h0 = double(1.0f / 99.0f);
    float best = 1000;
    double bestT = 0;
    for (int i = 1; i <= 98; ++i) {
        const double t = double(i) * h0;
        const float d = dist(t);
        if (d < best) {
            best = d;
            bestT = t;
        }
    }
    // Twenty halvings move bestT by less than one grid step in total, so the search stays around
    // the sample it started from.
    double step = h0;
    for (int k = 0; k < 20; ++k) {
        step /= 2;
        const float left = dist(bestT - step);
        if (left < best) {
            best = left;
            bestT -= step;
            continue;
        }
        const float right = dist(bestT + step);
        if (right < best) {
            best = right;
            bestT += step;
        }
    }
    const float d0 = (c[0] - point).length();
    const float d3 = (c[3] - point).length();
    if (distance)
        *distance = std::min({ d3, d0, best });
    if (d3 < d0 && d3 < best)
        return 1;
    if (d0 < best)
        return 0;
    return float(bestT);
}

// Repeats passes until one merges nothing and returns how many points went. Only neighbours that
// are both selected and strictly nearer than the tolerance merge. Each merging pass marks at least
// one point for removal, so the loop ends.
int Array::mergeClosePoints(float tolerance)
{
    const int before = numPoints;
    while (numPoints > 0) {
        for (int i = 0; i < numPoints; ++i)
            Points[i].set(PointFlag_Remove, false);
        if (numPoints < 2)
            break;
        int anchor = 0;
        // Remembered separately because merging moves the anchor itself: later points of the same
        // pass are still measured from where it stood.
        vec2 anchorAt = Points[0].position();
        bool merged = false;
        for (int k = 1; k < numPoints; ++k) {
            Point& q = Points[k];
            Point& an = Points[anchor];
            if ((q.position() - anchorAt).length() < tolerance && q.has(PointFlag_Selected)
                && an.has(PointFlag_Selected)) {
                merged = true;
                an.y = (anchorAt.y + q.y) / 2;
                const float meanX = (anchorAt.x + q.x) / 2;
                if (anchor != 0)
                    an.x = meanX;
                if (k == numPoints - 1) {
                    q.x = meanX;
                    q.IV = an.IV;
                    an.flags |= PointFlag_Remove;
                } else {
                    q.flags |= PointFlag_Remove;
                    // The merged point keeps the anchor's incoming handle and takes the outgoing
                    // one of the point that goes, so only the handles of the tiny segment between
                    // them are lost. Inner points at x 0.500 and 0.504 meet at 0.502.
                    an.OV = q.OV;
                }
            } else {
                anchor = k;
                anchorAt = q.position();
            }
        }
        if (!merged)
            break;
        removeMarkedPoints();
        sortPoints(1);
    }
    return before - numPoints;
}

// Tries each selected inner point and drops it if one segment can replace the two around it.
// Isolated points qualify in both modes, points with two selected neighbours only when singlesOnly
// is false, and the end points of a selected run in neither. Passes repeat until nothing is
// removed.
int Array::removeRedundantPoints(bool singlesOnly, float tolerance)
{
    const int before = numPoints;
    std::vector<vec2> reference;
    reference.reserve(1021);
    for (;;) {
        for (int i = 0; i < numPoints; ++i)
            Points[i].set(PointFlag_Remove, false);
        if (numPoints < 3)
            break;
        int removed = 0;
        const int count = numPoints;
        for (int b = 1; b <= count - 2; ++b) {
            const Point& q = Points[b];
            if (!q.has(PointFlag_Selected))
                continue;
            const bool left = Points[b - 1].has(PointFlag_Selected);
            const bool right = Points[b + 1].has(PointFlag_Selected);
            if (!((!left && !right) || (!singlesOnly && left && right)))
                continue;
            // Cheap test before the costly search, which also keeps peaks and valleys: with
            // neighbours at 0.2 and 0.6 and a tolerance of 0.1, a point at 0.75 stays while one at
            // 0.65 is searched.
            const float high = std::max(Points[b - 1].y, Points[b + 1].y);
            const float low = std::min(Points[b - 1].y, Points[b + 1].y);
            if (q.y > high + tolerance || q.y < low - tolerance)
                continue;

            reference.clear();
            sampleSegment(reference, Points[b - 1], q);
            sampleSegment(reference, q, Points[b + 1]);
            const vec2 p0 = Points[b - 1].position();
            const vec2 p3 = Points[b + 1].position();
            const vec2 d = p3 - p0;
            float centre[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
            float step = 0.25f;
            float bestError = 1.0f;
            float best[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
            // Each stage tries three values for each of the four handle coordinates, 3^4 = 81
            // combinations, around the best so far. The steps 0.25, 0.125 and so on add up to less
            // than 0.5, so the handles stay between 0 and 1, inside the segment's box.
            for (int stage = 0; stage < 20; ++stage) {
                for (int combination = 0; combination < 81; ++combination) {
                    float v[4];
                    // Reads the combination as four base-3 digits, lowest digit into v[3]. Number
                    // 5 is 0012, so v[0] and v[1] go down a step, v[2] stays and v[3] goes up.
                    for (int digit = 0, rest = combination; digit < 4; ++digit, rest /= 3)
                        v[3 - digit] = centre[3 - digit] + float(rest % 3 - 1) * step;
                    const vec2 c[4] = { p0, { p0.x + v[0] * d.x, p0.y + v[1] * d.y },
                                        { p0.x + v[2] * d.x, p0.y + v[3] * d.y }, p3 };
                    const float error = candidateError(reference, c);
                    if (error < bestError) {
                        bestError = error;
                        std::copy(v, v + 4, best);
                    }
                }
                std::copy(best, best + 4, centre);
                step /= 2;
            }
            if (bestError <= tolerance) {
                Points[b].flags |= PointFlag_Remove;
                Points[b - 1].OV = { best[0], best[1] };
                Points[b + 1].IV = { best[2], best[3] };
                ++removed;
                // The marked point stays in the array until the pass ends, so testing b + 1 now
                // would sample from a neighbour that is about to go. It gets its turn in the next
                // pass.
                ++b; // b + 1 is the new segment's end
            }
        }
        if (removed == 0)
            break;
        removeMarkedPoints();
        sortPoints(1);
    }
    return before - numPoints;
}

void Array::simplifyCurve()
{
    debugPrint("simplifyCurve!");
    debugPrint("Pass 1 : %d points removed", mergeClosePoints(0.01f));
    int singles = 0;
    // Tolerances rise, so points that fit well go first and the later, looser rounds work on what
    // they leave.
    for (float t : { 0.1f, 0.2f, 0.3f, 0.4f })
        singles += removeRedundantPoints(true, t);
    debugPrint("Pass 2 : %d single points removed", singles);
    int inRuns = 0;
    // Raises the tolerance from 0.01 towards 0.49 and stops at the first value that removes
    // something.
    for (int i = 1; i <= 49 && inRuns == 0; ++i)
        inRuns += removeRedundantPoints(false, float(i * 0.01));
    debugPrint("Pass 3 : %d points removed from selected segments", inRuns);
}

} // namespace UnoSpline
