#pragma once
// Clipping a closed polyline to a convex polygon.
//
// The clipping polygon lists its vertices in order and is closed by the edge from
// the last vertex back to the first. Edge i runs from vertex i - 1 (vertex n - 1
// for edge 0) to vertex i. A point lies inside when the cross product
// (G - F) x (P - F) is negative for every edge F -> G: in y-down coordinates the
// square (0,0), (0,10), (10,10), (10,0) is such a polygon.
// Every function here is [any thread, one caller per vector].

#include "KT_Vec.h"

#include <vector>

/** Signed distance of p to the line through from and to; positive is outside. */
inline float signedEdgeDistance(const vec2& p, const vec2& from, const vec2& to)
{
    const vec2 edge = to - from;
    return edge.cross(p - from) / edge.length();
}

/** Appends p to points; logs a jump of more than 1500 units and the point (0, 0). [any] */
void appendPathPoint(const vec2& p, std::vector<vec2>& points);

/**
 * Answers 1 inside, 0 on the boundary, -1 outside. edgeIndex is where the scan starts
 * and, on return, the edge that decided (with search, the outside edge whose foot lies
 * nearest its middle). [any]
 */
int locatePointInPolygon(const vec2& p, const std::vector<vec2>& polygon, int& edgeIndex, bool search);

/** Extends or shortens a boundary walk of vertex indices so that it ends at target. [any] */
void appendIndexRange(std::vector<int>& walk, int target, int vertexCount);

/**
 * For a segment from previous to current with both ends outside: when it crosses the
 * polygon twice, appends the boundary walk up to the entry edge and both crossings,
 * reports the entry edge in entryEdge and the exit edge in edgeIndex, and answers true. [any]
 */
bool resolveShootThrough(const vec2& previous, const vec2& current, const std::vector<vec2>& polygon,
    std::vector<vec2>& out, std::vector<int>& walk, int& entryEdge, int& edgeIndex);

/**
 * Writes to out the path, closed by the chord from its last to its first point, clipped
 * to the convex polygon; the stretches outside follow the polygon's boundary. Answers
 * false (out unchanged) when the path or the polygon has fewer than 2 points. [any]
 */
bool clipPathToPolygon(const std::vector<vec2>& path, const std::vector<vec2>& polygon, std::vector<vec2>& out);
