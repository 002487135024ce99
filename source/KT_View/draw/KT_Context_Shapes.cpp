// KT_Context: strokes and shapes, reduced to point lists for the filler.

#include "KT_Context.h"

#include "KT_DrawMath.h"
#include "KT_LineOutline.h"
#include "KT_PathSimplify.h"
#include "KT_ScanConverter.h"

#include <cmath>
#include <cstring>

using KT_Draw::truncClamp;

namespace {

constexpr float kHalfPi = 1.5707964f;
constexpr float kPi = 3.1415927f;

// The sine the circle points are made with: x - x^3/3! + x^5/5! - x^7/7! + x^9/9!.
float taylorSin(float x)
{
    // Slightly above 1 at a quarter turn: taylorSin(kHalfPi) is about 1.0000035, which
    // circlePoints has to allow for.
    const float x2 = x * x;
    return x * (1.0f - x2 * (0.16666667f - x2 * (0.008333334f - x2 * (0.0001984127f - x2 * 2.7557319e-6f))));
}

// Keeps a point when it or its neighbours lie on the kept side of an edge, so that a stretch beyond
// the edge shrinks to the points just before and after it.
template <typename Inside>
void cutBeyond(std::vector<vec2>& v, Inside inside)
{
    // Compacts v in place. kept never runs ahead of i, so v[i + 1] is still an original point when
    // it is tested. With the edge at x >= 0, the x values 5, -1, -2, -3, 4 become 5, -1, -3, 4:
    // only -2 has no kept-side neighbour.
    if (v.empty())
        return;
    bool previousInside = inside(v[0]);
    size_t kept = 0;
    const size_t n = v.size();
    for (size_t i = 0; i < n; ++i) {
        const vec2 p = v[i];
        const bool keep = previousInside || inside(p) || isBreakMarker(p) || (i + 1 < n && inside(v[i + 1]));
        if (keep) {
            // A dropped point needs no update here, since it and the point before it were both
            // outside and the flag is already false.
            previousInside = inside(p);
            v[kept++] = p;
        }
    }
    v.resize(kept);
}

} // namespace

// Brings the points into mPathBuffer and hands over to the vector overload, so whatever the buffer
// held before is lost.
void KT_Context::strokePath(const vec2* points, int count, bool closed, float width)
{
    if (count < 2 || !points)
        return;
    const vec2* begin = mPathBuffer.data();
    if (points >= begin && points < begin + mPathBuffer.capacity()) {
        // The caller drew into the path buffer itself: move the points to its front.
        const size_t offset = static_cast<size_t>(points - begin);
        if (offset + static_cast<size_t>(count) > mPathBuffer.size())
            mPathBuffer.resize(offset + static_cast<size_t>(count));
        // The two ranges may overlap, and std::vector::assign must not be given a range of its own
        // elements.
        std::memmove(mPathBuffer.data(), mPathBuffer.data() + offset, static_cast<size_t>(count) * sizeof(vec2));
        mPathBuffer.resize(static_cast<size_t>(count));
    } else {
        mPathBuffer.assign(points, points + count);
    }
    strokePath(mPathBuffer, closed, width);
}

// Simplifies path in place, so the caller's vector comes back changed, then fills the outline of
// what is left.
void KT_Context::strokePath(std::vector<vec2>& path, bool closed, float width)
{
    if (path.size() < 2)
        return;
    const size_t before = path.size();
    simplifyPath(path, 0, mSimplifyTolerance);
    mRemovedPointCount += static_cast<int>(before - path.size());
    // Tested again because simplifying may have left fewer than two points.
    if (path.size() < 2)
        return;
    KT_SoftwareRenderer& r = renderer();
    outlinePolyline(r.outline, path.data(), static_cast<int>(path.size()), r.outlinePoints, closed, width);
    if (r.outlinePoints.size() >= 4)
        fillPath(r.outlinePoints);
}

void KT_Context::drawLine(const vec2& from, const vec2& to, float width)
{
    // Compares squares: a line shorter than about 0.2 is not drawn. From (0, 0) to (0.1, 0.1)
    // gives 0.02 and is skipped.
    if ((to - from).lengthSquared() < 0.040000003f)
        return;
    const vec2 a = from;
    const vec2 b = to; // from or to may live in the path buffer
    mPathBuffer.clear();
    mPathBuffer.push_back(a);
    mPathBuffer.push_back(b);
    strokePath(mPathBuffer, false, width);
}

void KT_Context::strokeRect(const KT_Rect& r, float width)
{
    // A stroke thicker than a side leaves no hole in the middle, so the outer rectangle is filled
    // instead. A 10 x 2 rectangle at (0, 0) with width 4 fills 14 x 6 from (-2, -2).
    if (width > r.w || width > r.h) {
        const float x = r.x - width / 2;
        const float y = r.y - width / 2;
        const float w = r.w + width;
        const float h = r.h + width;
        const vec2 p[5] = { { x, y }, { x, y + h }, { x + w, y + h }, { x + w, y }, { x, y } };
        fillPath(p, 5, nullptr);
        return;
    }
    const vec2 p[5] = { { r.x, r.y }, { r.x, r.y + r.h }, { r.x + r.w, r.y + r.h }, { r.x + r.w, r.y }, { r.x, r.y } };
    strokePath(p, 5, true, width);
}

void KT_Context::fillRect(const KT_Rect& r)
{
    // The negated test also turns away a NaN width; the height is compared directly and so needs
    // its own isnan. The limits differ: 5 wide by 0.05 high is drawn, 0.05 wide by 5 high is not.
    if (!(r.w > 0.1f) || r.h < 0.01f || std::isnan(r.h))
        return;
    const vec2 p[5] = { { r.x, r.y }, { r.x, r.y + r.h }, { r.x + r.w, r.y + r.h }, { r.x + r.w, r.y }, { r.x, r.y } };
    fillPath(p, 5, nullptr);
}

namespace {

// Writes the circle's 4n points (n per quarter, 1 to 64) into path.
void circlePoints(std::vector<vec2>& path, const vec2& centre, float r)
{
    // NaN and radii below 1 give n = 1, a diamond of four points. Testing the limits first keeps
    // the cast in range; a radius of 10.7 gives n = 10, so 40 points.
    const int n = !(r >= 1.0f) ? 1 : r >= 64.0f ? 64 : static_cast<int>(r);
    path.resize(static_cast<size_t>(4 * n));
    for (int i = 0; i < n; ++i) {
        const float a = static_cast<float>(i) * kHalfPi / static_cast<float>(n);
        const float S = r * taylorSin(a);
        // The fabs folds the series' small overshoot back below 1, so C does not exceed r at the
        // start of a quarter.
        const float C = r * (1.0f - std::fabs(1.0f - taylorSin(kHalfPi - a)));
        // The same S and C, turned by 90 degrees each time, serve all four quarters. i stops
        // before n, so the point where two quarters meet is written once.
        path[static_cast<size_t>(i)] = { centre.x + S, centre.y + C };
        path[static_cast<size_t>(n + i)] = { centre.x + C, centre.y - S };
        path[static_cast<size_t>(2 * n + i)] = { centre.x - S, centre.y - C };
        path[static_cast<size_t>(3 * n + i)] = { centre.x - C, centre.y + S };
    }
}

} // namespace

void KT_Context::strokeCircle(const vec2& centre, float radius, float width)
{
    // A copy, because centre may refer to a point in mPathBuffer, which circlePoints overwrites.
    const vec2 c = centre;
    circlePoints(mPathBuffer, c, radius);
    strokePath(mPathBuffer.data(), static_cast<int>(mPathBuffer.size()), true, width);
}

void KT_Context::fillCircle(const vec2& centre, float radius)
{
    const vec2 c = centre;
    circlePoints(mPathBuffer, c, radius);
    fillPath(mPathBuffer.data(), static_cast<int>(mPathBuffer.size()), nullptr);
}

// Builds one contour: out along the start angle, along the outer arc, in along the end angle and
// back along the inner arc. Angles are in degrees, 0 pointing to smaller y and 90 to larger x.
void KT_Context::fillArc(const vec2& centre, float inner, float outer, float start, float end)
{
    if (inner < 0.01f && std::fabs(start - end) >= 359.6f) {
        fillCircle(centre, outer);
        return;
    }
    const float s = start * kPi / 180.0f;
    const float e = end * kPi / 180.0f;
    const float m = std::fabs(end - start) * kPi / 180.0f;
    auto count = [m](float radius) {
        // Points grow with arc length: radius 20 over 90 degrees gives 62.8, cut to 62, then 80.6,
        // cut to 80. The floor of 8 also keeps the divisors n - 1 below away from zero.
        const int raw = truncClamp(static_cast<double>(radius) * 2.0 * m, 0, 1 << 20);
        int n = truncClamp(static_cast<double>(raw) * 1.3, 0, 512);
        return n <= 8 ? 8 : n;
    };
    const int nOuter = count(outer);
    const int nInner = count(inner);
    auto at = [&centre](float radius, float angle) {
        return vec2 { centre.x + radius * std::sin(angle), centre.y - radius * std::cos(angle) };
    };
    std::vector<vec2>& v = renderer().shapePoints;
    v.clear();
    v.push_back(at(inner, s));
    v.push_back(at(outer, s));
    for (int k = 1; k <= nOuter - 2; ++k)
        v.push_back(at(outer, s - static_cast<float>(k) * (s - e) / static_cast<float>(nOuter - 1)));
    v.push_back(at(outer, e));
    v.push_back(at(inner, e));
    // Runs from end back to start and stops one step short, as the point at the start angle
    // already opens the contour.
    for (int k = 1; k <= nInner - 2; ++k)
        v.push_back(at(inner, e + static_cast<float>(k) * (s - e) / static_cast<float>(nInner - 1)));
    KT_Context::fillPath(v);
}

namespace {

// Repairs and flattens a segment array into poly; false when there is nothing to draw (a transparent
// plain colour selected, or fewer than 2 points).
bool flattenSegments(const KT_Colour* colour, KT_SegmentArray& segments, bool closed, std::vector<vec2>& poly)
{
    // A null colour does not stop the drawing, nor does a gradient whose own alpha is 0.
    if (colour && colour->alpha == 0.0f && !colour->isGradient())
        return false;
    checkSplineArray(segments, closed);
    poly.clear();
    splineArrayToPolyline(poly, segments);
    return poly.size() >= 2;
}

} // namespace

void KT_Context::fillCurrentPath(KT_SegmentArray& segments)
{
    // shapePoints is scratch space shared with fillArc and strokeCurrentPath; each of them
    // overwrites it.
    std::vector<vec2>& poly = renderer().shapePoints;
    if (!flattenSegments(mCurrentColour, segments, true, poly))
        return;
    mPathBuffer.clear();
    fillPath(poly);
}

void KT_Context::strokeCurrentPath(KT_SegmentArray& segments, bool closed, float width)
{
    std::vector<vec2>& poly = renderer().shapePoints;
    if (!flattenSegments(mCurrentColour, segments, closed, poly))
        return;
    // With a bitmap the clip rectangle is shifted by the origin, to compare it with the path's own
    // x values.
    const float left = mClipRect.x - (mBitmap ? mOrigin.x : 0.0f);
    const float right = left + mClipRect.w;
    // Only the left and right edges cut; points above or below the clip stay. Cutting first spares
    // the simplifier and the outliner the long stretches outside.
    cutBeyond(poly, [left](const vec2& p) { return p.x >= left; });
    cutBeyond(poly, [right](const vec2& p) { return p.x <= right; });
    strokePath(poly, closed, width);
}
