#pragma once
// Thinning of polylines and polygon sets before they are drawn or hit-tested, and
// the point-to-segment measurements that views use. All functions work in place on
// the caller's storage, in single precision. [any thread, one caller per buffer]

#include "KT_Vec.h"

#include <vector>

/** The point of the segment a-b nearest to p (a for a degenerate segment). */
vec2 nearestPointOnSegment(const vec2& p, const vec2& a, const vec2& b);

/** offset := p minus the nearest point of the segment a-b. [any] */
void offsetFromSegment(const vec2& p, const vec2& a, const vec2& b, vec2& offset);

/** Distance from p to the segment a-b; its square goes to squared when given. [any] */
float distanceToSegment(const vec2& p, const vec2& a, const vec2& b, float* squared = nullptr);

/** Distance from p to the infinite line through a and c; the foot goes to foot when given. [any] */
float distanceToLine3D(const vec3& p, const vec3& a, const vec3& c, vec3* foot = nullptr);

/** Ramer-Douglas-Peucker simplification of points[start..] against the infinite line. [any] */
void simplifyPath(std::vector<vec2>& points, int start, float tolerance);

/**
 * Keeps the point at start and each later point lying at least tolerance from the last
 * kept one; break markers are kept, and a run between markers shorter than minRun is
 * dropped (its marker takes its place). [any]
 */
void dropClosePoints(std::vector<vec2>& points, int start, int minRun, float tolerance);

/** Thins and simplifies a polygon set (runs separated by kBreakMarker) before filling. [any] */
void simplifyPolygons(std::vector<vec2>& points, int start, float tolerance);

/** Drops spikes, excursions and points closer than minDistance / tolerance; returns the new count. [any] */
int optimizePath(vec2* points, int count, float minDistance, float tolerance);

/**
 * Writes the 2n + 6 points of a round-capped outline of half width halfWidth around a
 * polyline of n >= 2 points; capacity passes in the room of out and comes back as the
 * used length (0, with a log line, when the room is too small). [any]
 */
void outlineWirePath(const vec2* points, int count, vec2* out, int& capacity, float halfWidth);

/**
 * The path segments meeting at the path point nearest to point: one pair at either end
 * of the path, else two; pairCount gets their number (0 for a missing or short path). [any]
 */
void findNearestSegments(const vec2& point, const vec2* path, int count, vec2 pairs[2][2], int& pairCount);
