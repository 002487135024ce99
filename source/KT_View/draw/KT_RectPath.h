#pragma once
// Closed outlines of rectangles as point lists, for shaped fills: the plain
// rectangle, the rectangle with its corners cut at 60 degrees and the rounded
// rectangle.

#include "KT_Rect.h"
#include "KT_Vec.h"

#include <vector>

/** Appends the four corners (x, y+h), (x+w, y+h), (x+w, y), (x, y). [any] */
void makeRectPath(std::vector<vec2>& points, const KT_Rect& rect);
/** Appends the outline of the rectangle, one unit inside it, with its corners cut at 60 degrees by the
    given percentage of its inner width: 6 points when the cuts meet on the centre line inside, 8 when they
    reach the sides first, 0 (nothing appended) when the percentage is not above 0. [any] */
int makeHexaRectPath(std::vector<vec2>& points, const KT_Rect& rect, float bevelPercent);
/** The rounded-rectangle outline, 4 points when radius < 2, else 4n points (n = radius cut to 2..63 per
    corner), clockwise from the left end of the top-left corner; points must hold 252. [any] */
int makeRoundRectPath(vec2* points, const KT_Rect& rect, float radius);
