/*
 * Keeps curves as runs of cubic segments in one flat array and relies on two flags: an
 * end-of-curve bit closes a run, and the first free slot marks where the used part stops. Curve
 * numbers are not stored; getCurve finds a curve by counting end flags, and the other queries
 * build on its answer. Both insertions go through makeRoom, copyIn and rejoin in that order, so
 * slots are opened before they are filled and positions are joined up last. The solver inverts a
 * segment's x polynomial and leaves its work count in one shared integer.
 */
#include "KT_SplineContainer.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>

namespace KT_SplineWave {

namespace {

int gSolveEvaluations = 0;

float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

} // namespace

int lastSolveEvaluations() { return gSolveEvaluations; }

vec2 SplineSegment::evaluate(float t) const
{
    const float u = 1 - t;
    const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return { a * start.x + b * handle1.x + c * handle2.x + d * end.x,
        a * start.y + b * handle1.y + c * handle2.y + d * end.y };
}

float SplineSegment::solveT(float x, float guess) const
{
    if (x == start.x)
        return 0;
    if (x == end.x)
        return 1;
    const float p0 = start.x, p1 = handle1.x, p2 = handle2.x, p3 = end.x;
    float t = guess > 0 ? guess : (x - p0) / (p3 - p0);
    int evaluations = 0;
    // f is the Bezier x polynomial minus the wanted x. The test for step 20 comes before the
    // update, so there are at most 21 evaluations. With x control values 0, 0, 0, 1 and x = 0.5
    // the linear guess is t = 0.5, f is 0.125 - 0.5 = -0.375, df is 0.75, and the first update
    // lands on t = 1.
    for (int step = 0; step <= 20; ++step) {
        const float t2 = t * t, t3 = t2 * t;
        const float f = p0 * (1 - 3 * t + 3 * t2 - t3) + 3 * p1 * (t - 2 * t2 + t3) + 3 * p2 * (t2 - t3) + p3 * t3 - x;
        ++evaluations;
        if (std::fabs(f) < 0.001f || step == 20)
            break;
        const float df = -3 * p0 + 6 * p0 * t - 3 * p0 * t2 + 3 * p1 - 12 * p1 * t + 9 * p1 * t2 + 6 * p2 * t
            - 9 * p2 * t2 + 3 * p3 * t2;
        if (df == 0)
            break; // a flat spot in x: Newton cannot go on
        t -= f / df;
    }
    gSolveEvaluations = evaluations;
    return t;
}

void SplineSegment::moveStartTo(vec2 p)
{
    const float dx = p.x - start.x;
    start.x += dx;
    handle1.x += dx;
    handle2.x += dx;
    end.x += dx;
    // A move in x alone stops here, so rejoin can slide a segment without renormalising its
    // heights and handles.
    if (p.y == start.y)
        return;
    const float dy = p.y - start.y;
    start.y += dy;
    handle1.y += dy;
    normalise();
}

void SplineSegment::normalise()
{
    start.y = clamp01(start.y);
    handle1.y = clamp01(handle1.y);
    handle2.y = clamp01(handle2.y);
    end.y = clamp01(end.y);
    switch (kind()) {
    case kStraight: {
        // Handles at the thirds make x linear in t: from (0, 0) to (3, 0.9) they land on (1, 0.3)
        // and (2, 0.6).
        const vec2 third { (end.x - start.x) / 3, (end.y - start.y) / 3 };
        handle1 = { start.x + third.x, start.y + third.y };
        handle2 = { end.x - third.x, end.y - third.y };
        break;
    }
    case kSingleHandle:
        handle1 = handle2 = { (handle1.x + handle2.x) / 2, (handle1.y + handle2.y) / 2 };
        break;
    default:
        // With both handles between the ends, x does not run backwards along the curve. When the
        // end lies left of the start, min over max still gives end.x, a case std::clamp does not
        // allow.
        handle1.x = std::min(std::max(handle1.x, start.x), end.x);
        handle2.x = std::min(std::max(handle2.x, start.x), end.x);
        break;
    }
}

// Marks the store empty: segmentsUsed stops at the first free slot, and insertions push this
// marker up together with the tail.
SplineContainer::SplineContainer() { segments[0].flags = SplineSegment::kFree; }

int SplineContainer::segmentsUsed() const
{
    for (int i = 0; i < kMaxSegments; ++i)
        if (segments[i].flags & SplineSegment::kFree)
            return i;
    return kMaxSegments;
}

int SplineContainer::getCurve(int c) const
{
    // Curve 0 is slot 0 even in an empty store, which lets the first curve be inserted. Otherwise
    // curve c starts behind the c-th end flag: with ends at slots 3 and 7 and ten used slots,
    // curve 1 is at 4 and curve 2 at 8.
    if (c == 0)
        return 0;
    if (c > 0) {
        int ends = 0;
        for (int i = 0; i < kMaxSegments; ++i) {
            if (segments[i].isEndOfCurve() && ++ends == c) {
                // A curve needs a used slot to start in.
                if (i + 1 < segmentsUsed())
                    return i + 1;
                break;
            }
        }
    }
    debugPrint("SplineContainer::getCurve( %d ) called, but wasn't found!", c);
    KT_STD::printBacktrace();
    return -1;
}

int SplineContainer::getNumSegments(int c) const
{
    const int first = getCurve(c);
    if (first < 0)
        return 0;
    for (int i = first; i < kMaxSegments; ++i)
        if (segments[i].isEndOfCurve())
            return i - first + 1;
    debugPrint("SplineContainer::getNumSegments( %d ) called, found no end!", c);
    KT_STD::printBacktrace();
    return kMaxSegments - first;
}

float SplineContainer::getCurveLength(int c) const
{
    const int first = getCurve(c);
    const int n = first < 0 ? 0 : getNumSegments(c);
    return n > 0 ? segments[first + n - 1].end.x : 0.0f;
}

bool SplineContainer::makeRoom(int at, int count, const char* overflowMessage)
{
    if (count <= 0 || at < 0 || at >= kMaxSegments)
        return false;
    if (count + segmentsUsed() > maxSegments) {
        // Moving the tail past the last slot would lose segments: nothing is inserted.
        debugPrint(KT_LogLevel::warning, "%s", overflowMessage);
        return false;
    }
    // Runs from the top down so that no slot is overwritten before it has been copied. Opening one
    // slot at 1 with four used moves slots 1 to 3 up to 2 to 4 and the free marker from 4 to 5.
    for (int i = kMaxSegments - 1; i >= at + count; --i)
        segments[i] = segments[i - count];
    return true;
}

// source must not point into this store, because makeRoom has already shifted the slots. The end
// and free bits are dropped so that a copy cannot split the curve or cut the used range short.
void SplineContainer::copyIn(int at, const SplineSegment* source, int count)
{
    for (int i = 0; i < count; ++i) {
        SplineSegment& s = segments[at + i];
        s = source[i];
        s.flags = uint8_t(source[i].flags & ~(SplineSegment::kEndOfCurve | SplineSegment::kFree));
        s.link = 0;
    }
}

void SplineContainer::insertCurve(int c, const SplineSegment* source, int count)
{
    if (!source)
        return;
    const int at = getCurve(c);
    if (!makeRoom(at, count, "insertCurve: (inNumSegments + segmentsUsed()) > maxSegments"))
        return;
    copyIn(at, source, count);
    segments[at + count - 1].flags |= SplineSegment::kEndOfCurve;
    if (c > 1)
        getCurve(c - 1);
    rejoin();
}

void SplineContainer::insertSegments(int c, int position, const SplineSegment* source, int count)
{
    if (!source)
        return;
    const int first = getCurve(c);
    if (first < 0 || position < 0)
        return;
    const int at = first + position;
    if (!makeRoom(at, count, "insertSegments: (inNumSegments + segmentsUsed()) > maxSegments"))
        return;
    copyIn(at, source, count);
    // Appending behind the last segment hands the end flag to the last new one; otherwise the new
    // segments would fall outside this curve.
    if (position > 0 && segments[at - 1].isEndOfCurve()) {
        segments[at - 1].flags &= uint8_t(~SplineSegment::kEndOfCurve);
        segments[at + count - 1].flags |= SplineSegment::kEndOfCurve;
    }
    // Links in the previous curve number the segments of this one, so those at or past the
    // insertion move up: two segments inserted at position 1 turn link 3 into 5 and leave link 0.
    if (c > 0) {
        const int previous = getCurve(c - 1);
        for (int i = std::max(previous, 0); i < first; ++i)
            if (segments[i].link >= position)
                segments[i].link = int16_t(segments[i].link + count);
    }
    rejoin();
}

void SplineContainer::rejoin()
{
    const int used = segmentsUsed();
    // Goes left to right because each start is taken from an end that has just been moved.
    for (int i = 0; i < used; ++i) {
        SplineSegment& s = segments[i];
        if (i == 0 || segments[i - 1].isEndOfCurve())
            s.moveStartTo({ 0, s.start.y });
        else
            s.moveStartTo(segments[i - 1].end);
    }
}

bool SplineContainer::isPointSelected(int c, int i) const
{
    const int first = getCurve(c);
    if (first < 0 || i < 0 || first + i - 1 >= kMaxSegments)
        return false;
    return i == 0 ? (segments[first].selection & 1) != 0 : (segments[first + i - 1].selection & 2) != 0;
}

int SplineContainer::countSelectedPoints(int c) const
{
    const int first = getCurve(c);
    if (first < 0)
        return 0;
    const int n = getNumSegments(c);
    // An inner point is marked in both neighbouring segments, so beyond the first start just the
    // end bits are counted.
    int count = segments[first].selection & 1;
    for (int i = first; i < first + n; ++i)
        count += (segments[i].selection >> 1) & 1;
    return count;
}

void SplineContainer::removeSegment(int s)
{
    if (s < 0 || s >= kMaxSegments)
        return;
    for (int i = s; i < kMaxSegments - 1; ++i)
        segments[i] = segments[i + 1];
    segments[kMaxSegments - 1] = SplineSegment {};
}

void SplineContainer::clearSelection()
{
    for (SplineSegment& s : segments)
        s.selection = 0;
}

bool SplineContainer::removePoint(int c, int i)
{
    const int first = getCurve(c);
    if (first < 0)
        return false;
    const int n = getNumSegments(c);
    if (i < 0 || i > n)
        return false;
    if (i == 0) {
        const SplineSegment& s = segments[first];
        if (s.isEndOfCurve()) {
            debugPrint("Trying to remove start point from very last segment");
            return false;
        }
        if (s.end.x != s.start.x) {
            debugPrint("Trying to remove Point 0 of curve");
            return false;
        }
        removeSegment(first);
        return true;
    }
    const int s = first + i - 1;
    if (i < n) {
        // The right-hand segment takes over the left one's start side and keeps its own end and
        // flags: points at x 0, 1 and 2 leave one segment from 0 to 2.
        segments[s + 1].start = segments[s].start;
        segments[s + 1].handle1 = segments[s].handle1;
        removeSegment(s);
        return true;
    }
    debugPrint("Trying to remove last point...");
    if (i == 1) {
        debugPrint("Trying to remove end point from very last segment");
        return false;
    }
    if (segments[s].end.x != segments[s].start.x) {
        debugPrint("Trying to remove last Point of curve with fixed length");
        return false;
    }
    removeSegment(s);
    // The removed segment carried the end flag, and without it here the curve would run on into
    // the next one.
    segments[s - 1].flags |= SplineSegment::kEndOfCurve;
    debugPrint("Done trying to remove last point...");
    return true;
}

} // namespace KT_SplineWave
