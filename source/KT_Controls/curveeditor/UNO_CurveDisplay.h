#pragma once
// One drawn curve (the curve with the view area and visible range it is drawn
// in), the conversions between its curve and view coordinates, and the hit
// test that tells the controller what lies under the mouse. Main thread only.

#include "UNO_Edit.h"

struct CurveDisplay {
    KT_Rect rect;                 // view area of the curve in pixels
    float visibleEnd = 1;         // right end of the visible part, a fraction of the x span
    float visibleStart = 0;       // left end of the visible part
    UnoSpline::Array* curve = nullptr; // not owned
    float regionOffset = 0;       // gap between the top of rect and the loop-region band
    float regionSize = 0;         // height of the loop-region band
    float regionHandleSpread = 0; // horizontal offset of the loop handles from the loop positions
    float regionHandleWidth = 0;

    /** The curve's x span (largest x minus the first point's x); 0 without a curve. */
    float span() const;
    float viewX(float curveX, float span) const;
    float viewY(float curveY) const;
    vec2 toView(vec2 curvePosition, float span) const { return { viewX(curvePosition.x, span), viewY(curvePosition.y) }; }
    float curveX(float viewX, float span) const;
    float curveY(float viewY) const;
    vec2 toCurve(vec2 viewPosition, float span) const { return { curveX(viewPosition.x, span), curveY(viewPosition.y) }; }
};

/** The five hit tests (point, handle, segment, morph vector, loop region) at a view position. A display
    without a curve, or a curve whose x span is 0, has no position on screen and hits only the background.
    [main] The segment test sorts a copy of the record on every call. */
MouseParameters computeMouseParameters(const CurveDisplay& display, vec2 viewPosition);

/** The Bezier control points P0..P3 of the segment from point start to point end, in view coordinates when
    toView; span 0 means the curve's own span. Indices are not checked. */
void segmentControlPoints(float span, const CurveDisplay& display, int start, int end, bool toView, vec2* out4);

/** Newton iteration of the cubic's x(t) = targetX from startT (-1: the chord's estimate) until within
    tolerance or after max(1, limit) steps; a vertical segment answers 0 left of P0.x, else 1. A step that
    leaves [0, 1] lands at 0.001 or 0.999. */
float solveSegmentT(float targetX, float startT, const vec2* control, float tolerance, int limit);

/** The point of the cubic with control points control[0..3] at t. */
vec2 bezierPoint(const vec2* control, float t);
