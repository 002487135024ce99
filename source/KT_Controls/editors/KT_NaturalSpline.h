#pragma once
// The natural cubic spline through an ordered point list, sampled at every whole-number x: turns a
// response computed at a few hundred positions into one point per pixel column. No state between
// calls; any thread.

#include "KT_Vec.h"

#include <vector>

namespace KT_NaturalSpline {

/** One cubic piece: y(X) = a + b (X - x) + c (X - x)^2 + d (X - x)^3 from x to the next piece. */
struct SplineSegment {
    float x = 0;
    float a = 0;
    float b = 0;
    float c = 0;
    float d = 0;
};

/** Appends one segment per interval of points (ascending x, equal x allowed, at least two points).
    A zero interval or pivot gives 0 for its quotient, so that segment turns flat. */
void computeNaturalCubicSpline(const std::vector<vec2>& points, std::vector<SplineSegment>& segments);

/** Clears samples, then for three points or more fills segments (expected empty) with the spline and
    samples with the first point, the spline at every whole number from trunc(x0) below the last x,
    and the last point. Fewer than three points leave samples empty and segments untouched. */
void sampleNaturalCubicSpline(std::vector<SplineSegment>& segments, const std::vector<vec2>& points,
    std::vector<vec2>& samples);

} // namespace KT_NaturalSpline
