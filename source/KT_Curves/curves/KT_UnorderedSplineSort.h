#pragma once
// The stable point sort under the curve record, open to tests so that every
// buffer size, none included, can be driven.

#include "KT_UnorderedSpline.h"

namespace UnoSpline {

/** Stable merge sort of count points by x, each moved whole; merges through buffer (bufferSize points, may
    be 0) where a run fits, else in place by rotation. [any] Allocates nothing. */
void stableSortByX(Point* points, int count, Point* buffer, int bufferSize);

/** stableSortByX with a buffer of count points, halving the request on allocation failure down to one
    point, else none. [main] */
void stableSortByX(Point* points, int count);

} // namespace UnoSpline
