/*
 * Fits a natural cubic spline through points ordered by x and samples it at whole-number x
 * positions. computeNaturalCubicSpline solves for the curvature terms in a forward and a backward
 * sweep and appends one polynomial per interval; sampleNaturalCubicSpline calls it and evaluates
 * those polynomials between the exact first and last points.
 */
#include "KT_NaturalSpline.h"

#include <cmath>
#include <cstdint>

namespace KT_NaturalSpline {

namespace {

// A quotient whose divisor compares equal to zero counts as 0; a NaN divisor still divides.
float quotient(float num, float den)
{
    return den == 0.0f ? 0.0f : num / den;
}

} // namespace

void computeNaturalCubicSpline(const std::vector<vec2>& points, std::vector<SplineSegment>& segments)
{
    const size_t count = points.size();
    if (count < 2)
        return;
    const size_t n = count - 1;
    std::vector<float> h(n + 1, 0.0f), l(n + 1, 0.0f), mu(n + 1, 0.0f), z(n + 1, 0.0f), c(n + 1, 0.0f);
    std::vector<float> alpha(n, 0.0f), b(n, 0.0f), d(n, 0.0f);
    const auto x = [&](size_t i) { return points[i].x; };
    const auto y = [&](size_t i) { return points[i].y; };

    l[0] = 1;
    h[0] = x(1) - x(0);
    for (size_t i = 1; i < n; ++i) {
        h[i] = x(i + 1) - x(i);
        // Forward elimination of the tridiagonal system. For (0,0), (1,1), (2,0): l = 4, mu =
        // 0.25, alpha = -6 and z = -1.5.
        l[i] = 2 * (x(i + 1) - x(i - 1)) - h[i - 1] * mu[i - 1];
        mu[i] = quotient(h[i], l[i]);
        alpha[i] = (h[i] == 0.0f || h[i - 1] == 0.0f)
            ? 0.0f
            : (y(i + 1) - y(i)) * (3 / h[i]) - (y(i) - y(i - 1)) * (3 / h[i - 1]);
        z[i] = quotient(alpha[i] - h[i - 1] * z[i - 1], l[i]);
    }
    l[n] = 1;
    z[n] = 0;
    c[n] = 0;
    // Must run from the end, since c[j] needs c[j + 1]. The points above give c = -1.5 in the
    // middle and 0 at both ends, so the first segment has b = 1.5 and d = -0.5.
    for (size_t j = n; j-- > 0;) {
        c[j] = z[j] - mu[j] * c[j + 1];
        // Two points with the same x make a zero-width interval, which gets a flat segment instead
        // of a division by zero.
        if (h[j] == 0.0f) {
            b[j] = 0;
            d[j] = 0;
        } else {
            b[j] = (y(j + 1) - y(j)) / h[j] - h[j] * (2 * c[j] + c[j + 1]) / 3;
            d[j] = (c[j + 1] - c[j]) / (3 * h[j]);
        }
    }
    // Segments are appended, so a list meant to hold this curve alone must be passed in empty.
    segments.reserve(segments.size() + n);
    for (size_t j = 0; j < n; ++j)
        segments.push_back({ x(j), y(j), b[j], c[j], d[j] });
}

void sampleNaturalCubicSpline(std::vector<SplineSegment>& segments, const std::vector<vec2>& points,
    std::vector<vec2>& samples)
{
    const std::vector<vec2> pts = points; // the caller may pass its own output list as points
    samples.clear();
    // With fewer than three points the samples stay empty and the segments are untouched.
    if (pts.size() < 3)
        return;
    computeNaturalCubicSpline(pts, segments);

    samples.push_back(pts.front());
    const float xFirst = pts.front().x;
    const float xLast = pts.back().x;
    // An x beyond what a whole-number counter can hold (or not a number) has no whole numbers to sample
    // from: converting it would be undefined.
    if (std::isfinite(xFirst) && std::fabs(xFirst) < 9.0e18f) {
        int64_t k = static_cast<int64_t>(xFirst);
        float X = static_cast<float>(k);
        // Points (0,0), (1,1), (2,0) give the samples (0,0), (0,0), (1,1), (2,0): the whole
        // numbers 0 and 1 between the two end points. A NaN last x ends the loop at once.
        while (xLast > X) {
            size_t m = 0;
            while (m < segments.size() && !(segments[m].x >= X))
                ++m;
            float Y = 0;
            if (!segments.empty()) {
                // m is the first segment starting at or after X, so the one before it contains X;
                // a knot is evaluated at the end of the segment leading to it. Past the last
                // start, the last segment is used.
                const SplineSegment& s = segments[m == 0 ? 0 : m - 1];
                const float dx = X - s.x;
                const float dx2 = dx * dx;
                const float dx3 = dx * dx2;
                Y = ((s.b * dx + s.a) + s.c * dx2) + s.d * dx3;
            }
            samples.push_back({ X, Y });
            ++k;
            X = static_cast<float>(k);
        }
    }
    samples.push_back(pts.back());
}

} // namespace KT_NaturalSpline
