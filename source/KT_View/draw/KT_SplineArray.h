#pragma once
// Cubic segment arrays: repair, flattening, arcs, and cutting at a convex polygon.
// All functions work in place on the caller's vectors, in single precision, and
// keep no state between calls. [any thread, one caller per vector]

#include "KT_Vec.h"

#include <vector>

/** One cubic Bezier segment; a start equal to kBreakMarker makes it a marker segment. */
struct KT_CubicSegment {
    vec2 p0; // start
    vec2 c1; // first control point
    vec2 c2; // second control point
    vec2 p3; // end

    bool isMarker() const { return isBreakMarker(p0); }
};

using KT_SegmentArray = std::vector<KT_CubicSegment>;

/** A marker segment, separating sub-paths of a segment array. */
KT_CubicSegment makeMarkerSegment();
/** A straight segment from a to b, control points at one and two thirds. */
KT_CubicSegment makeStraightSegment(const vec2& a, const vec2& b);

/** Appends the polyline of one segment (its start only when not already there). [any] */
void flattenCubicSegment(std::vector<vec2>& points, const KT_CubicSegment& segment);

/** Inserts a straight segment into every gap between consecutive segments of a sub-path. [any] */
void closeHolesInSplineArray(KT_SegmentArray& segments);

/** Closes holes and, when closed is set, closes every sub-path with a straight segment. [any] */
void checkSplineArray(KT_SegmentArray& segments, bool closed);

/** Appends the flattened array; a marker segment becomes a kBreakMarker point. [any] */
void splineArrayToPolyline(std::vector<vec2>& points, const KT_SegmentArray& segments);

/**
 * Appends cubic segments approximating a circular arc around centre from start,
 * sweeping the given degrees (positive turns from +x towards +y), at most 90 per segment. [any]
 */
void appendArcSegments(KT_SegmentArray& segments, const vec2& centre, const vec2& start, float sweepDegrees);

/** Real roots of a t^3 + b t^2 + c t + d written to roots; returns their count (0 to 3). [any] */
int solveCubic(float roots[3], float a, float b, float c, float d);

/** Cuts the segments where they cross the edges of a convex polygon and drops the parts outside. [any] */
void splitSegmentsAtCrossings(KT_SegmentArray& segments, const std::vector<vec2>& polygon);

/** Splits a segment at parameter t (de Casteljau) into its two parts. */
void splitCubicSegment(const KT_CubicSegment& segment, float t, KT_CubicSegment& first, KT_CubicSegment& second);
