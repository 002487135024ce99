/*
 * Turns a polyline into the contour of a stroke of given width. outlinePolyline cuts the points
 * into runs at break markers, and outlineRun follows each run, collecting corner points for the
 * left and right flank with the help of the cap and join functions. An open run becomes one
 * contour, left side forward and right side backward; a closed run becomes two contours with a
 * marker between them. The two sides are scratch vectors inside params, so one params object must
 * not serve two calls at the same time.
 */
#include "KT_LineOutline.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kPi = 3.1415927f;
constexpr int kMaxArcSteps = 1024; // huge widths must not make huge outlines

// The segment's unit direction turned a quarter: a segment along +x has normal (0, 1). The side
// the normal points to is called left throughout.
vec2 normalOf(const vec2& from, const vec2& to)
{
    const vec2 d = (to - from).unit();
    return { -d.y, d.x };
}

// Arc step counts come from widths and chords: limited, and defined for NaN.
int arcSteps(float v)
{
    // Written as a negated >= so that NaN lands here too. The upper limit is tested before the
    // cast because converting a float too large for int is undefined. 7.9 gives 7 steps.
    if (!(v >= 2.0f))
        return 2;
    return v >= kMaxArcSteps ? kMaxArcSteps : static_cast<int>(v);
}

bool nearlyEqual(const vec2& a, const vec2& b)
{
    return std::fabs(a.x - b.x) < 0.001f && std::fabs(a.y - b.y) < 0.001f;
}

// Intersection of the lines p + s (q - p) and l + t (k - l): answers false when they are parallel
// within 1e-5; s and t are the positions along each.
bool intersectLines(const vec2& p, const vec2& q, const vec2& l, const vec2& k, vec2& at, float& s, float& t)
{
    // For p (0, 0), q (10, 0), l (4, -5), k (4, 5) the denominator is 100, s is 0.4, t is 0.5 and
    // the point is (4, 0). On a false answer the outputs stay untouched, so callers must not read
    // them without values of their own.
    const vec2 r = q - p;
    const vec2 u = k - l;
    const float denom = r.cross(u);
    if (std::fabs(denom) < 1e-5f)
        return false;
    const vec2 w = l - p;
    s = w.cross(u) / denom;
    t = w.cross(r) / denom;
    at = p + r * s;
    return true;
}

// Where a cutting line crosses an offset line; the midpoint of the offset segment when they are
// parallel, and the vertex offset along the arriving normal when parallel apart.
vec2 crossing(const vec2& cutFrom, const vec2& cutTo, const vec2& p, const vec2& q, const vec2& fallback)
{
    vec2 at;
    float s, t;
    if (intersectLines(cutFrom, cutTo, p, q, at, s, t))
        return at;
    if (std::fabs((cutTo - cutFrom).cross(p - cutFrom)) < 1e-5f)
        return (p + q) * 0.5f;
    return fallback;
}

} // namespace

KT_Rotation makeRotation(float degrees)
{
    const float a = degrees * kPi / 180.0f;
    return { std::cos(a), std::sin(a) };
}

void findBreakMarkers(const vec2* points, int count, std::vector<int>& indices)
{
    indices.clear();
    for (int i = 0; i < count; ++i)
        if (isBreakMarker(points[i]))
            indices.push_back(i);
    // A last run without a marker is closed by the index count: five points with a marker at 2
    // give 2 and 5, with a marker at 4 just 4.
    if (count > 0 && !isBreakMarker(points[count - 1]))
        indices.push_back(count);
}

void outlinePolyline(KT_OutlineParams& params, const vec2* points, int count, std::vector<vec2>& out, bool closed,
    float width)
{
    out.clear();
    if (count < 2) {
        debugPrint("inNumPoints < 2");
        return;
    }
    // Runs lie between markers: walk them without an index vector (this runs every repaint).
    int start = 0;
    // Runs one step past the end so that the last run is closed like the others; the i < count
    // test keeps points[count] from being read. Runs of fewer than two points are dropped.
    for (int i = 0; i <= count; ++i) {
        if (i < count && !isBreakMarker(points[i]))
            continue;
        if (i - start >= 2) {
            if (!out.empty() && !isBreakMarker(out.back()))
                out.push_back(kBreakMarker);
            outlineRun(params, points + start, i - start, out, closed, width);
        }
        start = i + 1;
    }
    // A run whose points all coincide adds nothing after its separator, which would leave a marker
    // at the end.
    while (!out.empty() && isBreakMarker(out.back()))
        out.pop_back();
}

void appendCap(const KT_OutlineParams& params, std::vector<vec2>& side, bool turnAround, bool end, const vec2& point,
    const vec2& normal)
{
    const float half = params.halfWidthX;
    vec2 e = point - normal * half;
    vec2 f = point + normal * half;
    if (params.capStyle == KT_OutlineParams::kSquare || turnAround) {
        // Pushes the cap outwards along the line, forwards at an end and backwards at a start. A
        // turnaround reaches half of miterLengthLimit: half width 4 and limit 3 give 6.
        const float s = turnAround ? half * params.miterLimit * 0.5f : half;
        const vec2 shift = end ? vec2 { normal.y * s, -normal.x * s } : vec2 { -normal.y * s, normal.x * s };
        e += shift;
        f += shift;
    }
    side.push_back(e);
    if (params.capStyle == KT_OutlineParams::kRoundCap && !turnAround) {
        const float twoHalf = 2.0f * half;
        const int k = !(twoHalf > 0.0f) ? 0 : twoHalf >= kMaxArcSteps ? kMaxArcSteps : static_cast<int>(twoHalf);
        // Width 10 gives 9 steps of 20 degrees and so 8 points between e and f; narrow or NaN
        // widths get a single point at 90 degrees.
        const int g = k > 2 ? k - 1 : 2;
        const float step = (end ? 180.0f : -180.0f) / static_cast<float>(g);
        const vec2 v = e - point;
        for (int i = 1; i < g; ++i)
            side.push_back(point + makeRotation(step * static_cast<float>(i)).apply(v));
    }
    side.push_back(f);
}

void appendRoundJoin(const KT_OutlineParams&, std::vector<vec2>& side, bool leftSide, const vec2& centre,
    const vec2& from, const vec2& to)
{
    const vec2 a = from - centre;
    const vec2 b = to - centre;
    const float la = a.length();
    const float lb = b.length();
    float cosine = la > 0.0f && lb > 0.0f ? a.dot(b) / (la * lb) : 1.0f;
    // Rounding can carry the quotient just past 1, where acos would return NaN.
    cosine = std::clamp(cosine, -1.0f, 1.0f);
    const float sweep = std::acos(cosine) * 180.0f / kPi;
    const int g = arcSteps((from - to).length());
    // acos yields an angle without direction, so the side decides which way the arc turns. The
    // exact end points are pushed separately and take no rounding from the rotation.
    const float step = (leftSide ? -sweep : sweep) / static_cast<float>(g);
    side.push_back(from);
    for (int i = 1; i < g; ++i)
        side.push_back(centre + makeRotation(step * static_cast<float>(i)).apply(a));
    side.push_back(to);
}

void outlineRun(KT_OutlineParams& params, const vec2* p, int m, std::vector<vec2>& out, bool closed, float width)
{
    const float half = width * 0.5f;
    // Must be set before the first cap, since appendCap reads halfWidthX.
    params.halfWidthX = half;
    params.halfWidthY = half;
    params.miterLengthLimit = half * params.miterLimit;

    // The first segment: from the first point that differs from its predecessor.
    int first = 1;
    while (first < m && p[first] == p[first - 1])
        ++first;
    if (first >= m) {
        debugPrint("empty line not being outlined");
        return;
    }
    vec2 A = p[first - 1];
    vec2 B = p[first];
    vec2 t = normalOf(A, B);

    std::vector<vec2>& left = params.leftSide;
    std::vector<vec2>& right = params.rightSide;
    left.clear();
    right.clear();
    if (m == 2)
        closed = false; // two points outline as a line whatever the flag
    if (!closed)
        appendCap(params, left, false, false, A, t);

    // Index i names the point after the corner B. A closed run of 4 starting at first = 1 visits
    // points 2, 3, 0, 1 and so handles corners 1, 2, 3, 0; an open run stops at its last point,
    // which gets a cap instead.
    const int last = closed ? first + m : m - 1;
    for (int i = first + 1; i <= last; ++i) {
        const vec2 V = p[i % m];
        // A, B and t stay as they are, so no normal is taken from a segment of almost no length.
        if (nearlyEqual(V, B))
            continue;
        const vec2 u = normalOf(B, V);
        const vec2 H = t + u;
        // For unit normals this is 2 + 2 cos(turn): 4 when straight, 2 at a right angle. The
        // threshold skips turns below about 0.57 degrees.
        if (H.lengthSquared() > 3.9999f) {
            // straight on: no corner points
        } else if (std::fabs(H.x) < 0.001f && std::fabs(H.y) < 0.001f) {
            // The path doubles back and u is about -t. The left side goes from B + t * half across
            // to B - t * half and the right side the other way, so the flanks change places.
            appendCap(params, left, true, false, B, u);
            appendCap(params, right, true, true, B, t);
        } else {
            const vec2 N = A + t * half;
            const vec2 Q = B + t * half;
            const vec2 L = B + u * half;
            const vec2 K = V + u * half;
            vec2 W;
            float s = 0.0f, r = 0.0f;
            bool inside = false;
            // The left side is the inner one when its offset segments really meet. For (0, 0),
            // (10, 0), (10, 10) and half width 1 they cross at W (9, 1) with s 0.9 and r 0.1.
            if (intersectLines(N, Q, L, K, W, s, r))
                inside = s >= 0.0f && s <= 1.0f && r >= 0.0f && r <= 1.0f;
            else if (std::fabs((Q - N).cross(L - N)) < 1e-5f)
                W = (N + Q) * 0.5f; // parallel and overlapping
            else
                W = Q; // parallel apart: only for segments of a few hundredths of a unit
            // The right offset lines mirror the left ones through B, so the mirrored point is
            // their crossing: (11, -1) in that example.
            const vec2 X = B * 2.0f - W;
            const bool leftInner = inside;
            const int join = params.joinStyle;
            // The inner side takes the crossing whatever the join style; the outer side does so
            // for miter joins.
            const bool leftByMiter = leftInner || join == KT_OutlineParams::kMiter;
            const bool rightByMiter = !leftInner || join == KT_OutlineParams::kMiter;
            // The outer side of a bevel or round join comes first, in side order.
            if (!leftByMiter) {
                if (join == KT_OutlineParams::kBevel) {
                    left.push_back(Q);
                    left.push_back(L);
                } else {
                    appendRoundJoin(params, left, true, B, Q, L);
                }
            }
            const vec2 WX = W - X;
            if (WX.length() < params.miterLengthLimit) {
                if (leftByMiter)
                    left.push_back(W);
                if (rightByMiter)
                    right.push_back(X);
            } else {
                const vec2 dir = WX.unit();
                // Too long a miter is cut square to W - X, half the limit away from B. With
                // miterLimit 2 the example corner becomes about (9.59, 1) and (9, 0.41) on the
                // left, mirrored through B on the right.
                const vec2 c = B + dir * (params.miterLengthLimit * 0.5f);
                const vec2 c2 = c + dir.perp();
                const vec2 fallback = B + t * half;
                const vec2 k1 = crossing(c, c2, N, Q, fallback);
                const vec2 k2 = crossing(c, c2, L, K, fallback);
                if (leftByMiter) {
                    left.push_back(k1);
                    left.push_back(k2);
                }
                if (rightByMiter) {
                    right.push_back(B * 2.0f - k1);
                    right.push_back(B * 2.0f - k2);
                }
            }
            if (!rightByMiter) {
                const vec2 r1 = B - t * half;
                const vec2 r2 = B - u * half;
                if (join == KT_OutlineParams::kBevel) {
                    right.push_back(r1);
                    right.push_back(r2);
                } else {
                    appendRoundJoin(params, right, false, B, r1, r2);
                }
            }
        }
        // The leaving segment becomes the arriving one, after skipped straight corners as well.
        A = B;
        B = V;
        t = u;
    }
    if (!closed)
        appendCap(params, right, false, true, B, t);

    out.insert(out.end(), left.begin(), left.end());
    if (closed)
        out.push_back(kBreakMarker);
    // Reversing the right side lets an open contour continue from the end cap back to the start;
    // for a closed run it makes the second loop run against the first.
    out.insert(out.end(), right.rbegin(), right.rend());
}
