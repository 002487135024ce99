#pragma once
// Closed outlines of rectangles as point lists, for shaped fills: the plain
// rectangle and the rectangle with its corners cut at 60 degrees.

#include "KT_Rect.h"
#include "KT_Vec.h"

#include <vector>

/** Appends the four corners (x, y+h), (x+w, y+h), (x+w, y), (x, y). [any] */
void makeRectPath(std::vector<vec2>& points, const KT_Rect& rect);
/** Appends the outline of the rectangle, one unit inside it, with its corners cut at 60 degrees by the
    given percentage of its inner width: 6 points when the cuts meet on the centre line inside, 8 when they
    reach the sides first, 0 (nothing appended) when the percentage is not above 0. [any] */
int makeHexaRectPath(std::vector<vec2>& points, const KT_Rect& rect, float bevelPercent);
