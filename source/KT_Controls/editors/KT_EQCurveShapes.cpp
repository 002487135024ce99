/*
 * Adds one EQ band's deformation to the y values of a polyline, so bands stack when the shape
 * functions are called one after another on the same points. A shape function truncates the band
 * position to a point index, derives a width or segment length from q and walks the affected
 * stretch through a Writer, which skips indices outside the array. Peak and shelves scale b by a
 * sine-based weight, while the pass shapes join Catmull-Rom segments between fixed levels. Nothing
 * is kept between calls, so the caller sets the starting y values first.
 */
#include "KT_EQCurveShapes.h"

#include "KT_DrawMath.h"
#include "KT_Log.h"

#include <algorithm>

namespace KT_EQCurveShapes {

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr int kIndexLimit = 1 << 20; // positions beyond any curve saturate here

// Saturating at 2^20 keeps later sums such as a + r - 30 far from int overflow, whatever f or q
// holds.
int truncated(float v) { return KT_Draw::truncClamp(v, -kIndexLimit, kIndexLimit); }

// With h in 0 ... 1 the argument stays within -pi/2 ... pi/2, where sine() holds. Weight 0 at h =
// 0, about 0.15 at 0.5 and 1 at 1.
float bellWeight(float h) { return 0.5f + 0.5f * sine(kPi * h * h - kPi / 2); }

// Same ends as the bell but a quicker rise: h = 0.5 gives about 0.37.
float shelfWeight(float h) { return 0.5f + 0.5f * sine((h * h + 2 * h) * kPi / 3 - kPi / 2); }

// The Catmull-Rom cubic from x1 (t = 0) towards x2 (t = 1).
float cubic(float t, float x0, float x1, float x2, float x3)
{
    // c is the slope at x1, half the distance between its neighbours; at t = 1 the terms reduce to
    // x1 - v, which is x2.
    const float c = (x2 - x0) / 2;
    const float v = x1 - x2;
    const float w = c + v;
    const float a = w + v + (x3 - x1) / 2;
    const float k = w + a;
    return ((a * t - k) * t + c) * t + x1;
}

// Adds to y at the index when it lies inside; a point outside is reported when checked.
struct Writer {
    vec2* points;
    int n;
    bool checked;
    void add(int i, float dy) const
    {
        if (i < 0 || i >= n) {
            if (checked)
                debugPrint("SETPOINT OUT OF BOUNDS");
            return;
        }
        points[i].y += dy;
    }
};

// A Catmull-Rom segment over [from, to) with t from 0 by 1/(to - from); index maps the step to a point.
template <class Index>
void segment(const Writer& out, int from, int to, float x0, float x1, float x2, float x3, Index index)
{
    // Stretches of one point, none or negative length draw nothing, which also keeps the division
    // below away from zero.
    if (to - from < 2)
        return;
    const float step = 1.0f / float(to - from);
    float t = 0;
    for (int i = from; i < to; ++i, t += step)
        out.add(index(i), cubic(t, x0, x1, x2, x3));
}

// What the low- and high-pass share: position, segment shortening, passband and cutoff levels.
struct PassLevels {
    int a, r;
    float d, p;
};

PassLevels passLevels(float f, float b, float q)
{
    const float d = -(b + 48);
    // With b = 0 the passband is -48. The cutoff level is -42 at q = 0, level with the passband at
    // q = 50 and -66 at q = 100, a resonance hump above it.
    return { truncated(f), truncated(0.26f * q), d, d + 6 - 24 * (q / 100) * (q / 100) };
}

} // namespace

float sine(float x)
{
    const float x2 = x * x;
    return x * (1 + x2 * (-1.0f / 6 + x2 * (1.0f / 120 + x2 * (-1.0f / 5040 + x2 / 362880))));
}

void addPeak(vec2* points, int n, float f, float b, float q, bool checked)
{
    const Writer out { points, n, checked };
    const int c = std::max(std::min(truncated(f), n), 0);
    // Half-width and step belong together so that h covers about 0 ... 1: q = 0 gives 50 points of
    // 0.02, q = 100 gives 7 points of 0.14.
    const float s = 1 + 0.06f * q;
    const int hw = truncated(50 / s);
    const float step = 0.02f * s;
    float h = 1;
    for (int i = c; i < std::min(c + hw, n); ++i, h -= step)
        out.add(i, -b * bellWeight(h));
    // A bell cut off at the left edge starts part way up: centre 10 and half-width 50 skip 40
    // points, so h begins at 0.8. The centre itself was already written by the loop above.
    h = c - hw < 0 ? float(hw - c) * step : 0;
    for (int i = std::max(c - hw, 0); i < c; ++i, h += step)
        out.add(i, -b * bellWeight(h));
}

void addLowShelf(vec2* points, int n, float f, float b, float q, bool checked)
{
    const Writer out { points, n, checked };
    // k falls from 1 at q = 0 to 1/6 at q = 100, shortening the slope from 85 points to 18. With f
    // = 50 and q = 0 the plateau covers points 0 to 29 and the slope starts at 30.
    const float k = 1 / (5 * (q / 100) * (q / 100) + 1);
    const int s = std::min(truncated(f - 5 - 15 * k), n);
    const int start = std::max(s, 0);
    const int w = truncated(80 * k + 5);
    const int e = std::min(start + w, n);
    if (s > 0)
        for (int i = 0; i < start; ++i)
            out.add(i, -b);
    float h = 1;
    for (int i = start; i < e; ++i, h -= 1.0f / float(w))
        out.add(i, -b * shelfWeight(h));
}

void addHighShelf(vec2* points, int n, float f, float b, float q, bool checked)
{
    const Writer out { points, n, checked };
    const float k = 1 / (5 * (q / 100) * (q / 100) + 1);
    const int w = truncated(80 * k + 5);
    // Counted from the top of a 101-point curve: the literal 100.
    const int m = std::min(100 - truncated(f + 5 + 15 * k), n);
    // j counts down from the last point: f = 50 and q = 0 give m = 30, so with 101 points the
    // plateau is 100 to 71 and the slope runs on from 70.
    const int start = std::max(m, 0);
    const int e = std::min(start + w, n);
    if (m > 0)
        for (int j = 0; j < start; ++j)
            out.add(n - 1 - j, -b);
    float h = 1;
    for (int j = start; j < e; ++j, h -= 1.0f / float(w))
        out.add(n - 1 - j, -b * shelfWeight(h));
}

void addLowPass(vec2* points, int n, float f, float b, float q, bool checked)
{
    const Writer out { points, n, checked };
    auto clampN = [n](int v) { return std::max(std::min(v, n), 0); };
    const auto [a, r, d, p] = passLevels(f, b, q);
    // A larger r pulls both outer ends towards the cutoff: f = 50 and q = 0 give 20, 50 and 80. An
    // end clamped at the edge squeezes its segment into fewer points instead of cutting it.
    const int s1 = clampN(a + r - 30), mid = clampN(a), e = clampN(a - r + 30);
    if (std::min(a + r - 30, n) > 0)
        for (int i = 0; i < s1; ++i)
            out.add(i, d);
    auto same = [](int i) { return i; };
    // Equal outer values p make the start flat against the passband, and both segments have slope
    // -d / 2 at the cutoff, so they join without a kink.
    segment(out, s1, mid, p, d, p, 0, same);
    segment(out, mid, e, d, p, 0, -p, same);
}

void addHighPass(vec2* points, int n, float f, float b, float q, bool checked)
{
    const Writer out { points, n, checked };
    auto clampN = [n](int v) { return std::max(std::min(v, n), 0); };
    const auto [a, r, d, p] = passLevels(f, b, q);
    // The low-pass limits with 100 - a in place of a, walked from point 100 downwards.
    const int e1 = clampN(r - a + 70), m = clampN(100 - a), e2 = clampN(130 - a - r);
    auto mirrored = [](int j) { return 100 - j; };
    if (std::min(r - a + 70, n) > 0)
        for (int j = 0; j < e1; ++j)
            out.add(mirrored(j), d);
    segment(out, e1, m, p, d, p, 0, mirrored);
    segment(out, m, e2, d, p, 0, -p, mirrored);
}

void addBandPass(vec2* points, int n, float f, float b, float q, bool checked)
{
    const Writer out { points, n, checked };
    auto clampN = [n](int v) { return std::max(std::min(v, n), 0); };
    const int a = truncated(f);
    const int r = truncated(0.24f * q);
    const float p = -(b + 48) - 24 * (q / 100) * (q / 100);
    const int s1 = clampN(a + r - 30), mid = clampN(a), e = clampN(a - r + 30);
    auto same = [](int i) { return i; };
    // The alternating 0 and p give zero slope at both feet and at the top.
    segment(out, s1, mid, p, 0, p, 0, same);
    segment(out, mid, e, 0, p, 0, p, same);
}

} // namespace KT_EQCurveShapes
