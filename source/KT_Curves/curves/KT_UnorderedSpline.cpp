/*
 * Converts curve handles between absolute positions and fractions of their segment, checks
 * serialized curve blocks, clips the selection range and sorts points by x. The two handle
 * conversions are inverses that work in place on neighbouring points, so they have to be called in
 * turn. Sorting is a stable merge sort that uses whatever buffer it can get and falls back to
 * rotations without one, so a failed allocation costs time but not the result.
 */
#include "KT_UnorderedSpline.h"

#include "KT_Log.h"
#include "KT_UnorderedSplineSort.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

// Replaces the absolute s[1] and s[2] by fractions of the box from s[0] to s[3]; the end points
// stay as they are. With ends (0, 0) and (4, 2), a handle at (1, 1) becomes (0.25, 0.5).
void BezierSegment::normalizeHandles(vec2* s, bool clamp)
{
    const vec2 d = s[3] - s[0];
    vec2 c1 = s[1] - s[0];
    vec2 c2 = s[2] - s[0];
    // An axis without extent has no fraction and would divide by zero, so both handles get the
    // middle.
    if (d.x == 0) {
        c1.x = c2.x = 0.5f;
    } else {
        c1.x /= d.x;
        c2.x /= d.x;
    }
    if (d.y == 0) {
        c1.y = c2.y = 0.5f;
    } else {
        c1.y /= d.y;
        c2.y /= d.y;
    }
    if (clamp) {
        for (float* v : { &c1.x, &c1.y, &c2.x, &c2.y })
            *v = std::clamp(*v, 0.0f, 1.0f);
    }
    s[1] = c1;
    s[2] = c2;
}

namespace UnoSpline {

// Both handles are fractions measured from a, including the one stored in b. Where a and b share a
// coordinate, the handle falls on it whatever its fraction.
void segmentControlPoints(const Point& a, const Point& b, vec2* out)
{
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    out[0] = { a.x, a.y };
    out[1] = { a.x + a.OV.x * dx, a.y + a.OV.y * dy };
    out[2] = { a.x + b.IV.x * dx, a.y + b.IV.y * dy };
    out[3] = { b.x, b.y };
}

// Working in place is possible because each handle belongs to one segment and is read before it is
// overwritten. The first point's IV and the last point's OV belong to no segment and keep their
// values. A second call in a row would scale absolute positions as if they were fractions.
void makeHandlesAbsolute(Array& a)
{
    for (int i = 0; i + 1 < a.numPoints; ++i) {
        vec2 c[4];
        segmentControlPoints(a.Points[i], a.Points[i + 1], c);
        a.Points[i].OV = c[1];
        a.Points[i + 1].IV = c[2];
    }
}

// Fractions are measured against the neighbours as they stand now. Without clamping, handles
// outside the box survive the round trip, but on an axis with no extent the earlier fraction is
// lost and becomes 0.5.
void makeHandlesRelative(Array& a)
{
    for (int i = 0; i + 1 < a.numPoints; ++i) {
        vec2 c[4] = { a.Points[i].position(), a.Points[i].OV, a.Points[i + 1].IV, a.Points[i + 1].position() };
        BezierSegment::normalizeHandles(c, false);
        a.Points[i].OV = c[1];
        a.Points[i + 1].IV = c[2];
    }
}

bool Array::acceptsBlock(const void* data, size_t bytes)
{
    if (!data || bytes < sizeof(uint32_t)) {
        debugPrint("UnoSpline::Array::acceptsBlock no data (%d bytes)", int64_t(bytes));
        return false;
    }
    uint32_t foundTag = 0;
    // Copied out rather than read through a cast pointer, as the block may not be aligned. The tag
    // is tested before the full size, so a short foreign block is reported as not being a curve.
    std::memcpy(&foundTag, data, sizeof foundTag);
    if (foundTag != kTag) {
        debugPrint("UnoSpline::Array::acceptsBlock not a curve %X vs %X", foundTag, kTag);
        return false;
    }
    if (bytes < kByteSize) {
        debugPrint("UnoSpline::Array::acceptsBlock block of %d bytes is shorter than a curve (%d)", int64_t(bytes),
                   int64_t(kByteSize));
        return false;
    }
    // Only readable once the size check has passed. The selection range and the points themselves
    // are not examined.
    int32_t count = 0;
    std::memcpy(&count, static_cast<const char*>(data) + offsetof(Array, numPoints), sizeof count);
    if (count < 0 || count > kCapacity) {
        debugPrint("UnoSpline::Array::acceptsBlock point count %d outside 0..%d", count, kCapacity);
        return false;
    }
    return true;
}

// A received record may carry any range: it is clipped wherever it is read.
int Array::rangeBegin() const
{
    return std::clamp(selectionFirst, 0, std::max(numPoints, 0));
}

int Array::rangeEnd() const
{
    const int n = std::max(numPoints, 0);
    const int begin = rangeBegin();
    // selectionLast is inclusive and the result exclusive: with 10 points, 3 to 5 gives end 6,
    // while a last of -1 runs to 10. The sum is 64-bit because adding 1 to the largest int would
    // overflow, and begin as lower bound keeps the range from turning negative.
    if (selectionLast >= 0 && selectionLast >= selectionFirst)
        return std::clamp(int64_t(selectionLast) + 1, int64_t(begin), int64_t(n));
    return n;
}

namespace {

constexpr int kInsertionRun = 8;

void insertionSort(Point* p, int n)
{
    for (int i = 1; i < n; ++i) {
        if (!(p[i].x < p[i - 1].x))
            continue;
        const Point moving = p[i];
        int j = i;
        // The strict comparison stops at an equal x, which keeps equal points in their order.
        while (j > 0 && moving.x < p[j - 1].x) {
            p[j] = p[j - 1];
            --j;
        }
        p[j] = moving;
    }
}

// First position in [p, p + n) whose x is not below v (ordered data; NaNs only make it imprecise).
int lowerBound(const Point* p, int n, float v)
{
    int lo = 0;
    while (n > 0) {
        const int half = n / 2;
        if (p[lo + half].x < v) {
            lo += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return lo;
}

// First position in [p, p + n) whose x is above v.
int upperBound(const Point* p, int n, float v)
{
    // Differs from lowerBound only on equal values: for 1, 2, 2, 3 and v = 2 this answers 3 and
    // lowerBound 1.
    int lo = 0;
    while (n > 0) {
        const int half = n / 2;
        if (!(v < p[lo + half].x)) {
            lo += half + 1;
            n -= half + 1;
        } else {
            n = half;
        }
    }
    return lo;
}

// Merges two adjacent sorted runs, with left points ahead of equal right ones. Points are copied
// bytewise into raw memory, so Point must stay trivially copyable.
void merge(Point* p, int n1, int n2, Point* buffer, int bufferSize)
{
    if (n1 == 0 || n2 == 0)
        return;
    Point* mid = p + n1;
    if (n1 <= bufferSize) {
        std::memcpy(static_cast<void*>(buffer), p, size_t(n1) * sizeof(Point));
        const Point* a = buffer;
        const Point* aEnd = buffer + n1;
        const Point* b = mid;
        const Point* bEnd = mid + n2;
        Point* out = p;
        while (a < aEnd && b < bEnd)
            *out++ = (b->x < a->x) ? *b++ : *a++;
        while (a < aEnd)
            *out++ = *a++;
        return;
    }
    // Filling from the back keeps the output clear of unread left points. On equal x the right
    // point is placed first, which puts it behind the left one.
    if (n2 <= bufferSize) {
        std::memcpy(static_cast<void*>(buffer), mid, size_t(n2) * sizeof(Point));
        const Point* a = mid;      // one past the left run's end
        const Point* b = buffer + n2; // one past the right run's end
        Point* out = p + n1 + n2;
        while (a > p && b > buffer)
            *--out = (b[-1].x < a[-1].x) ? *--a : *--b;
        while (b > buffer)
            *--out = *--b;
        return;
    }
    // Without this case two single points in the wrong order would be split into an empty part and
    // the same pair again, without end.
    if (n1 + n2 == 2) {
        if (mid->x < p->x)
            std::swap(*p, *mid);
        return;
    }
    // Neither run fits: split both at one value, rotate the middle parts and merge the halves.
    int cut1, cut2;
    if (n1 > n2) {
        cut1 = n1 / 2;
        cut2 = lowerBound(mid, n2, p[cut1].x);
    } else {
        cut2 = n2 / 2;
        cut1 = upperBound(p, n1, mid[cut2].x);
    }
    // With no buffer, 1, 4, 6 and 2, 3 split at 4: cut1 = 1, cut2 = 2, and the rotation gives 1,
    // 2, 3, 4, 6 with newMid = 3. The choice of bound keeps equal left points ahead of right ones.
    std::rotate(p + cut1, mid, mid + cut2);
    const int newMid = cut1 + cut2;
    merge(p, cut1, cut2, buffer, bufferSize);
    merge(p + newMid, n1 - cut1, n2 - cut2, buffer, bufferSize);
}

} // namespace

void stableSortByX(Point* p, int n, Point* buffer, int bufferSize)
{
    if (n < 2)
        return;
    if (n <= kInsertionRun) {
        insertionSort(p, n);
        return;
    }
    const int half = n / 2;
    stableSortByX(p, half, buffer, bufferSize);
    stableSortByX(p + half, n - half, buffer, bufferSize);
    if (!(p[half].x < p[half - 1].x))
        return;
    merge(p, half, n - half, buffer, bufferSize);
}

void stableSortByX(Point* p, int n)
{
    if (n < 2)
        return;
    Point* buffer = nullptr;
    int bufferSize = n;
    // Halves the request until an allocation succeeds; if none does, the size passed on is 0 and
    // merging works in place.
    while (bufferSize > 0) {
        buffer = static_cast<Point*>(std::malloc(size_t(bufferSize) * sizeof(Point)));
        if (buffer)
            break;
        bufferSize /= 2;
    }
    stableSortByX(p, n, buffer, buffer ? bufferSize : 0);
    std::free(buffer);
}

// Mode 0 numbers the points before sorting, so x values 3, 1, 2 end as 1, 2, 3 carrying 1, 2, 0.
// Mode 1 numbers them afterwards and is the one mode that returns the point count. Mode 3 reports
// a numbering that does not match the positions, then sorts all the same.
int Array::sortPoints(int mode)
{
    const int n = std::clamp(numPoints, 0, kCapacity);
    if (mode == 0) {
        for (int i = 0; i < n; ++i)
            Points[i].setIndexUnsorted(i);
    } else if (mode == 3) {
        for (int i = 0; i < n; ++i) {
            if (Points[i].getIndexUnsorted() != i) {
                debugPrint("UNO SPline Points[ i ].getIndexUnsorted() != i");
                KT_STD::printBacktrace();
                break;
            }
        }
    }
    stableSortByX(Points, n);
    if (mode != 1 || n == 0)
        return 0;
    for (int i = 0; i < n; ++i)
        Points[i].setIndexUnsorted(i);
    return n;
}

} // namespace UnoSpline
