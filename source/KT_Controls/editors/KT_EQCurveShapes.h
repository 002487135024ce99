#pragma once
// The outlines the EQ band views draw: a polyline of n points (one per frequency unit) to which every band
// adds one fixed deformation: a raised-cosine bell (peak), a step (low or high shelf) or Catmull-Rom
// segments (low-pass, high-pass, band-pass). Only y changes, added to what is there (y grows downwards, so
// subtracting raises the curve). The band position f is read as a point index, the amount b is in pixels
// and q is the band's S/Q value (0 to 100). Positions from the engine are truncated with saturation (NaN
// as the low end) and no point outside 0 ... n - 1 is ever written; with `checked` each point skipped so is
// reported as "SETPOINT OUT OF BOUNDS". Plain loops without allocation. [any]

#include "KT_Vec.h"

namespace KT_EQCurveShapes {

/** The degree-9 odd Taylor polynomial of the sine (arguments within -pi/2 ... pi/2). */
float sine(float x);

void addPeak(vec2* points, int n, float f, float b, float q, bool checked);
void addLowShelf(vec2* points, int n, float f, float b, float q, bool checked);
void addHighShelf(vec2* points, int n, float f, float b, float q, bool checked);
void addLowPass(vec2* points, int n, float f, float b, float q, bool checked);
void addHighPass(vec2* points, int n, float f, float b, float q, bool checked);
void addBandPass(vec2* points, int n, float f, float b, float q, bool checked);

} // namespace KT_EQCurveShapes
