// Curve fitting: point placement, greedy insertion at the worst sample and the
// handle search per segment.
#include "KT_UnorderedSpline_Fitting.h"

#include "KT_Log.h"
#include "KT_PathSimplify.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace UnoSpline {

namespace {

// Turns a run of samples into a Bezier curve with few points, either by adding points where the
// fit is worst (approximate) or by placing them up front and smoothing them (fitCurve).
// approximate alternates two steps: sampleError ranks the samples against the curve, then
// runApproximate tunes the segments on both sides of the new point through repeated
// optimizeHandles passes. The steps share one cached copy of a segment's control points, which
// goes stale when points or handles change. An incoming handle is searched as kOne - IV, its
// offset back from the segment's end, so one candidate generator serves both ends.
constexpr vec2 kOne { 1, 1 };

// A zero vector stays zero instead of dividing by zero; makeTestSet reads a zero direction as "no
// direction" and falls back to the free search.
vec2 unitOrZero(const vec2& v)
{
    const float length = v.length();
    return length > 0 ? v / length : vec2 {};
}

// The candidate handles of one pass: at most four corners and the handle itself.
struct TestSet {
    static constexpr int kCapacity = 5;
    vec2 entries[kCapacity];
    int size = 0;
    void add(const vec2& v) { entries[size++] = v; }
};

// h is measured from the handle's own end of the segment. The directed mode yields exactly two
// candidates, shorter and longer, without h itself; that loses nothing, because optimizeHandles
// starts from the current pair as the one to beat.
TestSet makeTestSet(float step, int mode, const vec2& h, const vec2& direction)
{
    TestSet set;
    if (mode == 0) {
        set.add(h);
        return set;
    }
    if (mode == 1 && (direction.x != 0 || direction.y != 0)) {
        const float length = h.length();
        if (step < length) {
            set.add(direction * (length - step));
        } else {
            debugPrint("Tangent length %.5f y resolution %.5f", length, step);
            set.add({ 0, 0 });
        }
        // The longer candidate is scaled as a whole, so it stays within 1 on both axes without
        // turning. Direction (0.6, 0.8), length 1 and step 0.5 give (0.9, 1.2), which becomes
        // (0.75, 1).
        vec2 longer = direction * (length + step);
        const float larger = std::max(longer.x, longer.y);
        if (larger > 1) {
            debugPrint("biggestExtent %.5f y resolution %.5f", larger, step);
            longer = longer / larger;
        }
        set.add(longer);
        return set;
    }
    // Corners of a square around h, clamped per axis to 0..1: h (0.5, 0.5) with step 0.25 tries
    // 0.25 and 0.75 on each axis.
    for (float dy : { -step, step }) {
        for (float dx : { -step, step })
            set.add({ std::clamp(h.x + dx, 0.0f, 1.0f), std::clamp(h.y + dy, 0.0f, 1.0f) });
    }
    // Keeping h among the candidates lets one handle move while the other stays where it is.
    set.add(h);
    return set;
}

float bezierY(const vec2* s, double t)
{
    const double mt = 1 - t;
    return float(mt * mt * mt * s[0].y + 3 * mt * mt * t * s[1].y + 3 * mt * t * t * s[2].y + t * t * t * s[3].y);
}

// Root mean square of the vertical differences over the samples inside the segment's x span.
float segmentError(const Point& a, const Point& b, const std::vector<vec2>& subset)
{
    vec2 c[4];
    segmentControlPoints(a, b, c);
    double sum = 0;
    int count = 0;
    for (const vec2& s : subset) {
        if (s.x >= a.x && s.x <= b.x) {
            const double d = double(s.y) - double(segmentPointAtX(c, s.x).y);
            sum += d * d;
            ++count;
        }
    }
    // A segment with no samples in its span counts as a perfect fit, which also avoids dividing by
    // zero.
    return count ? float(std::sqrt(sum / count)) : 0.0f;
}

Point placedPoint(const vec2& at)
{
    Point p;
    p.x = at.x;
    p.y = at.y;
    return p; // IV (2/3, 2/3), OV (1/3, 1/3): a straight segment
}

} // namespace

// No point is dropped here, so both logged counts are equal. The reduction to fewer points is done
// by the global function of the same name that placeInitialPoints calls.
void simplifyPath(std::vector<vec2>& out, const std::vector<vec2>& in)
{
    if (&out != &in)
        out = in;
    debugPrint("simplifyPath %d -> %d", int(in.size()), int(out.size()));
}

vec2 segmentPointAtX(const vec2* s, float x)
{
    const double t = solveBezierT(&s[0].x, x, -1, 1e-10, nullptr, nullptr);
    const double mt = 1 - t;
    return { float(mt * mt * mt * s[0].x + 3 * mt * mt * t * s[1].x + 3 * mt * t * t * s[2].x + t * t * t * s[3].x),
             bezierY(s, t) };
}

// Null pointers are skipped, so a lone last point lands at index 0. approximate keeps a curve of
// exactly two points and its handles, and rebuilds one with any other count. The modes hold only
// until the next runApproximate resets them.
void CurveFitter::setEndPoints(const Point* first, const Point* last, int startMode, int endMode)
{
    curve.numPoints = 0;
    for (const Point* p : { first, last }) {
        if (p)
            curve.Points[curve.numPoints++] = *p;
    }
    startHandleMode = startMode;
    endHandleMode = endMode;
}

void CurveFitter::forgetSegment()
{
    // NaN ends hold no x strictly inside, so the next error looks its segment up.
    segment[0].x = segment[3].x = std::numeric_limits<float>::quiet_NaN();
}

// At an x shared by two segments the earlier one wins. Points at x 0, 0.5, 0.5, 1 and x = 0.5 give
// start 0 and end 2, so the cached segment runs from point 0 to the far side of the step. The
// control points are copied, so later edits to the curve do not reach the cache.
bool CurveFitter::findSegment(float x)
{
    const int n = curve.numPoints;
    for (int i = 0; i + 1 < n; ++i) {
        if (curve.Points[i].x <= x && x <= curve.Points[i + 1].x) {
            int end = i + 1;
            while (end + 1 < n && curve.Points[end + 1].x == x)
                ++end;
            segmentControlPoints(curve.Points[i], curve.Points[end], segment);
            segmentStart = i;
            segmentEnd = end;
            return true;
        }
    }
    return false;
}

float CurveFitter::sampleError(const vec2& sample)
{
    // The cache is used only for an x strictly inside it; a sample on a boundary is looked up
    // again so that the rules for shared points and vertical steps apply. Samples in x order thus
    // need few lookups.
    if (!(segment[0].x < sample.x && sample.x < segment[3].x) && !findSegment(sample.x)) {
        debugPrint("Oi, no spline for this!");
        return 0;
    }
    if (perpendicular) {
        float distance = 1000;
        nearestPointOnSegment(segment, sample, &distance);
        return distance;
    }
    if (chordError)
        return distanceToSegment(sample, segment[0], segment[3]);
    if (segment[3].x != segment[0].x)
        return std::fabs(sample.y - segmentPointAtX(segment, sample.x).y);
    // A vertical segment has no single y at its x, so a sample between its ends has no error and
    // one beyond them is measured to the nearer end.
    const float low = std::min(segment[0].y, segment[3].y), high = std::max(segment[0].y, segment[3].y);
    return sample.y < low ? low - sample.y : sample.y > high ? sample.y - high : 0.0f;
}

std::vector<vec2> CurveFitter::getSampleSubset(int count, float x0, float x1) const
{
    const int n = int(samples.size());
    int c = -1, k = -1;
    for (int i = 0; i < n; ++i) {
        if (samples[size_t(i)].x <= x0)
            c = i;
        if (samples[size_t(i)].x <= x1)
            k = i;
    }
    // c is the last sample at or before x0, so the subset may begin slightly left of the segment;
    // the error functions filter by x again. The cap at n - 2 leaves two samples when x0 is at or
    // past the last one, and k never falls below c.
    c = std::min(std::max(c, 0), std::max(n - 2, 0));
    k = std::max(k, c);
    debugPrint("getSampleSubset %d -> %d, %f - %f -> %d - %d", n, count, x0, x1, c, k);
    std::vector<vec2> subset;
    if (n == 0)
        return subset;
    // k - c + 1 samples are in range, so this test means they all fit into count. The greedy
    // branch below starts with both ends and therefore returns at least two samples, even for a
    // smaller count.
    if (k - c < count || k == c) {
        subset.assign(samples.begin() + c, samples.begin() + k + 1);
        return subset;
    }

    // Greedy growth from the two ends: each step adds the sample farthest from the chord of the subset
    // interval it lies in, so long smooth runs cost few samples and bends get many.
    std::vector<int> chosen { c, k };
    chosen.reserve(size_t(std::max(count, 2)));
    std::vector<float> distance(size_t(k - c + 1), 0.0f);
    auto measure = [&](int from, int to) {
        for (int j = from + 1; j < to; ++j)
            distance[size_t(j - c)] = distanceToSegment(samples[size_t(j)], samples[size_t(from)], samples[size_t(to)]);
    };
    // With y values 0, 0, 1, 0, 0 at x 0 to 4 and count 3, the ends come first, then the peak at
    // distance 1, giving samples 0, 2 and 4.
    measure(c, k);
    for (int added = 0; added < count - 2; ++added) {
        int farthest = -1;
        float largest = 0;
        for (int j = c + 1; j < k; ++j) {
            if (distance[size_t(j - c)] > largest) {
                largest = distance[size_t(j - c)];
                farthest = j;
            }
        }
        if (farthest < 0)
            break; // every remaining sample lies on the polyline
        const auto at = std::lower_bound(chosen.begin(), chosen.end(), farthest);
        // Both neighbours are read before the insert, which shifts the elements and invalidates
        // the iterator. at - 1 exists because c is in the list and lies below every candidate.
        const int left = *(at - 1), right = *at;
        chosen.insert(at, farthest);
        distance[size_t(farthest - c)] = 0;
        // Only the split interval gets new chords; distances elsewhere are still valid.
        measure(left, farthest);
        measure(farthest, right);
    }
    subset.reserve(chosen.size());
    for (int j : chosen)
        subset.push_back(samples[size_t(j)]);
    // The chosen indices are in sample order, which need not be x order. The stable sort keeps
    // samples at the same x in their drawn order.
    std::stable_sort(subset.begin(), subset.end(), [](const vec2& a, const vec2& b) { return a.x < b.x; });
    return subset;
}

float CurveFitter::optimizeHandles(Point& a, Point& b, const std::vector<vec2>& subset, int modeA, int modeB,
                                   float step, float error)
{
    // A negative error marks the first pass for a segment. The directions taken here are kept for
    // the later passes, so in directed mode a handle that has shrunk to zero can still grow back
    // along its old line.
    if (error < 0) {
        error = segmentError(a, b, subset);
        mDirectionA = unitOrZero(a.OV);
        mDirectionB = unitOrZero(kOne - b.IV);
    }
    const TestSet setA = makeTestSet(step, modeA, a.OV, mDirectionA);
    const TestSet setB = makeTestSet(step, modeB, kOne - b.IV, mDirectionB);
    if (setA.size < 2)
        debugPrint(" TestSetA.size() < 2");
    if (setB.size < 2)
        debugPrint(" TestSetB.size() < 2");
    // A sample's parameter t depends on the segment's x components alone, and the candidates share them (three
    // per handle in free mode): each distinct pair of inner x values is solved once per pass.
    mSpan.clear();
    for (const vec2& s : subset) {
        if (s.x >= a.x && s.x <= b.x)
            mSpan.push_back(s);
    }
    const size_t span = mSpan.size();
    // Sized for the worst case, every pair having its own x values, so the pointers into it stay
    // valid during the loops. Free mode has at most 3 x 3 = 9 distinct pairs among its 25
    // combinations.
    mParameters.resize(span * size_t(setA.size * setB.size));
    vec2 solvedX[TestSet::kCapacity * TestSet::kCapacity];
    int solved = 0;

    // The loops overwrite A's OV and B's IV with each candidate, so the best pair is held aside
    // and written back at the end. If nothing is strictly better, the old pair and the unchanged
    // error come back, which is how runApproximate notices a stalled step.
    vec2 bestOut = a.OV, bestIn = b.IV;
    float best = error;
    for (int i = 0; i < setA.size; ++i) {
        for (int j = 0; j < setB.size; ++j) {
            a.OV = setA.entries[i];
            b.IV = kOne - setB.entries[j];
            vec2 c[4];
            segmentControlPoints(a, b, c);
            const vec2 innerX { c[1].x, c[2].x };
            int slot = 0;
            while (slot < solved && solvedX[slot] != innerX)
                ++slot;
            double* t = mParameters.data() + size_t(slot) * span;
            if (slot == solved) {
                solvedX[solved++] = innerX;
                for (size_t k = 0; k < span; ++k)
                    t[k] = solveBezierT(&c[0].x, mSpan[k].x, -1, 1e-10, nullptr, nullptr);
            }
            double sum = 0;
            for (size_t k = 0; k < span; ++k) {
                const double d = double(mSpan[k].y) - double(bezierY(c, t[k]));
                sum += d * d;
            }
            const float e = span ? float(std::sqrt(sum / double(span))) : 0.0f;
            if (e < best) {
                best = e;
                bestOut = a.OV;
                bestIn = b.IV;
            }
        }
    }
    a.OV = bestOut;
    b.IV = bestIn;
    return best;
}

void CurveFitter::estimateTangents(int i)
{
    const int n = curve.numPoints;
    if (i < 0 || i + 1 >= n)
        return;
    // Wraps in both directions: with 5 points, index -1 gives 4 and index 5 gives 0. The inner
    // controls below are the outer neighbours mirrored through the segment's end points.
    auto at = [&](int k) { return curve.Points[((k % n) + n) % n].position(); };
    vec2 s[4] = { at(i), at(i) * 2 - at(i - 1), at(i + 1) * 2 - at(i + 2), at(i + 1) };
    BezierSegment::normalizeHandles(s, true);
    vec2 out = s[1];
    // Limits a handle to length 0.5 without turning it: (0.6, 0.8) becomes (0.3, 0.4).
    if (out.length() > 0.5f)
        out = out * (0.5f / out.length());
    vec2 in = kOne - s[2];
    if (in.length() > 0.5f)
        in = in * (0.5f / in.length());
    curve.Points[i].OV = out;
    curve.Points[i + 1].IV = kOne - in;
}

float CurveFitter::runApproximate(int i, float errorBound)
{
    float error = 0;
    if (i < 0 || i + 1 >= curve.numPoints) {
        debugPrint("runApproximate %d outside the curve's %d points", i, int(curve.numPoints));
    } else {
        Point& a = curve.Points[i];
        Point& b = curve.Points[i + 1];
        const std::vector<vec2> subset = getSampleSubset(subsetSize, a.x, b.x);
        if (subset.size() >= 3) {
            float step = 0.25f;
            // Tells optimizeHandles to measure the starting error itself and to take the
            // directions afresh.
            error = -1;
            for (int pass = 0; pass < maxIterations; ++pass) {
                const float next = optimizeHandles(a, b, subset, startHandleMode, endHandleMode, step, error);
                // Exact comparison works because a pass without gain returns the value it was
                // given. The first pass always counts as improved, as its error was -1.
                const bool improved = next != error;
                error = next;
                if (!improved) {
                    // The step shrinks only when no candidate helped: 0.25, 0.1667, 0.1111 and so
                    // on. While a step still pays off it is used again.
                    step *= 0.6666667f;
                    if (step < 1e-14f)
                        break;
                }
                if (error < errorBound)
                    break;
            }
            if (error < 0) // no pass ran
                error = segmentError(a, b, subset);
        } else {
            debugPrint("runApproximate %d has only %d subsamples", i, int(subset.size()));
            // Too few samples to judge a fit. Handles under a fixed or directed start mode are
            // left as they are, and the returned error stays 0.
            if (startHandleMode == 2)
                estimateTangents(i);
        }
    }
    // Runs on every path, even for an index outside the curve, so a constraint never carries over
    // to another segment. In approximate the segment before a new point is tuned along its
    // directions and the one after it freely.
    startHandleMode = endHandleMode = 2;
    return error;
}

void CurveFitter::smoothSparseSegments(int threshold)
{
    constexpr uint16_t kSelection = PointFlag_Selected | PointFlag_SegmentSelected;
    const int n = curve.numPoints;
    auto clearSelection = [&] {
        for (int i = 0; i < n; ++i)
            curve.Points[i].flags &= uint16_t(~kSelection);
    };
    clearSelection();
    auto select = [&](int i) {
        curve.Points[i].flags |= PointFlag_Selected;
        // The first and last points of a closed curve are selected together, so that smoothing
        // treats both sides of the seam.
        if (curve.isClosed() && (i == 0 || i == n - 1))
            curve.Points[i == 0 ? n - 1 : 0].flags |= PointFlag_Selected;
    };
    for (int i = 0; i + 1 < n; ++i) {
        if (int(getSampleSubset(2048, curve.Points[i].x, curve.Points[i + 1].x).size()) <= threshold) {
            select(i);
            select(i + 1);
        }
    }
    curve.smoothSelection(0.5f);
    clearSelection();
}

void CurveFitter::approximate(int maxPoints, bool resetHandles, float errorBound)
{
    // The loop below may switch this on and leaves it on for its remaining insertions, so each run
    // restores the configured value.
    perpendicular = initialPerpendicular;
    const int n = int(samples.size());
    // 30 samples allow 10 points; fewer than 9 samples allow just 2, so no point is inserted.
    if (maxPoints == 0)
        maxPoints = std::max(n / 3, 2);
    // A curve holds 256 points; asking for more would never end the insertion loop.
    maxPoints = std::min(maxPoints, int(Array::kCapacity));
    if (n < 2) {
        debugPrint("approximate needs two samples, has %d", n);
        return;
    }
    if (curve.numPoints != 2) {
        curve.numPoints = 2;
        for (int end = 0; end < 2; ++end) {
            Point& p = curve.Points[end];
            p = Point();
            p.x = samples[end ? size_t(n - 1) : 0].x;
            p.y = samples[end ? size_t(n - 1) : 0].y;
            p.IV = p.OV = { 0.5f, 0.5f };
            p.flags = end ? PointFlag_Last : PointFlag_First;
            p.setIndexUnsorted(end);
        }
    }
    forgetSegment();
    findSegment(curve.Points[0].x);
    runApproximate(0, errorBound);

    while (curve.numPoints < maxPoints) {
        int worst = -1, worstSegment = 0;
        float worstError = 0;
        auto findWorst = [&] {
            // Tuning and insertion have changed the curve since the cache was filled, and so may
            // the previous measure have left another segment in it.
            forgetSegment();
            worst = -1;
            worstError = 0;
            for (int f = 0; f < n; ++f) {
                const float e = sampleError(samples[size_t(f)]);
                if (e > worstError) {
                    worstError = e;
                    worst = f;
                    worstSegment = segmentStart;
                }
            }
        };
        findWorst();
        // Small errors on a rising or falling stretch are measured across the curve: vertical differences
        // there overstate what the eye sees.
        if (worst > 0 && worst < n - 1 && worstError < 0.1f && !perpendicular) {
            const float before = samples[size_t(worst - 1)].y, here = samples[size_t(worst)].y,
                        after = samples[size_t(worst + 1)].y;
            // The product is positive only if y keeps rising or keeps falling through the three
            // samples: 0.2, 0.5, 0.9 gives 0.12, while a peak such as 0.2, 0.5, 0.3 gives a
            // negative value. The worst sample is then searched again, as the new measure may rank
            // another one first.
            if ((before - here) * (here - after) > 0) {
                perpendicular = 1;
                findWorst();
            }
        }
        // A fit within the bound ends here without the final smoothing, which is reserved for a
        // curve that used up its points.
        if (worst < 0 || worstError <= errorBound)
            return;

        const int e = worstSegment;
        Point inserted;
        inserted.x = samples[size_t(worst)].x;
        inserted.y = samples[size_t(worst)].y;
        if (curve.insertPoint(inserted, e) < 0)
            break;
        // The new point splits segment e, so all four handles of the two halves start over; the
        // old ones were tuned for the longer span.
        curve.Points[e].OV = { 0.5f, 0.5f };
        curve.Points[e + 1].IV = curve.Points[e + 1].OV = { 0.5f, 0.5f };
        if (e + 2 < curve.numPoints)
            curve.Points[e + 2].IV = { 0.5f, 0.5f };
        if (resetHandles) {
            // Handles must be absolute while sample positions are assigned to them, and relative
            // again before tuning. The new point's handles then aim at the neighbouring samples,
            // and mode 1 searches mainly their lengths.
            makeHandlesAbsolute(curve);
            curve.Points[e + 1].IV = samples[size_t(std::max(worst - 1, 0))];
            curve.Points[e + 1].OV = samples[size_t(std::min(worst + 1, n - 1))];
            makeHandlesRelative(curve);
            startHandleMode = endHandleMode = 1;
        }
        runApproximate(e, errorBound);
        runApproximate(e + 1, errorBound);
    }
    if (curve.numPoints >= maxPoints)
        smoothSparseSegments(3);
}

void CurveFitter::placeInitialPoints(int maxPoints, float tolerance)
{
    curve.numPoints = 0;
    const int n = int(samples.size());
    if (n == 0)
        return;
    if (!evenSpacing) {
        if (noSimplePlacement)
            return;
        std::vector<vec2> kept = samples;
        // Each round simplifies what the previous one left, not the original samples, so the count
        // cannot recover between rounds.
        if (kept.size() >= 3) {
            ::simplifyPath(kept, 0, tolerance);
            // The tolerance grows by half until few enough points remain; a zero tolerance starts the growth
            // from the smallest float, and it ends where the tolerance overflows (then only the ends remain).
            while (int(kept.size()) > maxPoints && std::isfinite(tolerance)) {
                const float grown = tolerance * 1.5f;
                tolerance = grown > tolerance ? grown : std::numeric_limits<float>::min();
                ::simplifyPath(kept, 0, tolerance);
            }
        }
        for (const vec2& s : kept)
            curve.insertPoint(placedPoint(s), -1);
        return;
    }

    float length = 0;
    for (int i = 0; i + 1 < n; ++i)
        length += (samples[size_t(i + 1)] - samples[size_t(i)]).length();
    debugPrint("Length = %.5f", length);
    curve.insertPoint(placedPoint(samples[0]), -1);
    // maxPoints points have maxPoints - 1 gaps between them; the inner max avoids dividing by zero
    // for a single point.
    const float singleDist = length / float(std::max(maxPoints - 1, 1));
    debugPrint("singleDist = %.5f", singleDist);
    float walked = 0; // since the last placed point
    // Stops one short of maxPoints to leave room for the last sample, which is added after the
    // loop. Each sample segment receives at most one point, so sparse samples can yield fewer
    // points than asked for.
    for (int i = 0; i + 1 < n && curve.numPoints < maxPoints - 1; ++i) {
        const vec2 from = samples[size_t(i)], to = samples[size_t(i + 1)];
        const float piece = (to - from).length();
        if (walked + piece > singleDist) {
            debugPrint("point after %.5f", walked);
            // A point always lands on this sample segment: after a long segment the distance walked can
            // exceed the spacing already, and the point then takes the segment's start.
            const float into = std::clamp(singleDist - walked, 0.0f, piece);
            curve.insertPoint(placedPoint(piece > 0 ? from + (to - from) * (into / piece) : from), -1);
            // The rest of this piece counts towards the next point. With samples 0.6 apart and
            // spacing 1, the second piece places a point 0.4 in and carries 0.2 over.
            walked = piece - into;
        } else {
            walked += piece;
        }
    }
    // A single sample is already placed as the first point and must not be added twice.
    if (n > 1)
        curve.insertPoint(placedPoint(samples[size_t(n - 1)]), -1);
}

void CurveFitter::fitCurve(int maxPoints, float tolerance)
{
    placeInitialPoints(maxPoints, tolerance);
    for (int i = 0; i < curve.numPoints; ++i)
        curve.smoothPoint(i, 0.5f);
}

} // namespace UnoSpline
