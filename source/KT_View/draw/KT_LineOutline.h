#pragma once
// Turns a polyline into the outline polygon of a line of a given width, with caps
// at the ends and joins at the corners, for the polygon filler. Points are in the
// caller's units (device pixels inside the drawing context); single precision.
// [any thread, one caller per parameter record]

#include "KT_Vec.h"

#include <vector>

/** Outline settings; the two side vectors are scratch reused by every run. */
struct KT_OutlineParams {
    enum Cap { kButt = 0, kSquare = 1, kRoundCap = 2 };
    enum Join { kMiter = 0, kBevel = 1, kRoundJoin = 2 };

    int capStyle = kButt;
    int joinStyle = kMiter;
    float miterLimit = 3.0f;
    float halfWidthX = 0.0f;       // set from the width at each run
    float halfWidthY = 0.0f;       // the same value
    float miterLengthLimit = 0.0f; // half width x miter limit
    std::vector<vec2> leftSide;
    std::vector<vec2> rightSide;
};

/** The factor pairs (cos a, cos a) and (-sin a, sin a) of a turn by degrees (towards +y in y-up). */
struct KT_Rotation {
    float c;
    float s;
    vec2 apply(const vec2& v) const { return { v.x * c - v.y * s, v.y * c + v.x * s }; }
};
KT_Rotation makeRotation(float degrees);

/** Clears out and writes the outline(s) of the polyline; runs between break markers give outlines
    separated by one marker. Fewer than 2 points log "inNumPoints < 2". [any] */
void outlinePolyline(KT_OutlineParams& params, const vec2* points, int count, std::vector<vec2>& out, bool closed,
    float width);

/** The indices of all break markers, then count when the last point is not one. [any] */
void findBreakMarkers(const vec2* points, int count, std::vector<int>& indices);

/** Appends the outline of one marker-free polyline: one ring when open, two (outer, marker, inner) when
    closed. All points equal: logs "empty line not being outlined" and appends nothing. [any] */
void outlineRun(KT_OutlineParams& params, const vec2* points, int count, std::vector<vec2>& out, bool closed,
    float width);

/** Appends the end of a line at point (unit normal of its segment): right offset point, round cap points,
    left offset point; square ends and turn-arounds are pushed out behind a start or ahead of an end. [any] */
void appendCap(const KT_OutlineParams& params, std::vector<vec2>& side, bool turnAround, bool end, const vec2& point,
    const vec2& normal);

/** Appends from, an arc around centre, then to; leftSide turns by negative steps. [any] */
void appendRoundJoin(const KT_OutlineParams& params, std::vector<vec2>& side, bool leftSide, const vec2& centre,
    const vec2& from, const vec2& to);
