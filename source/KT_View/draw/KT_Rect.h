#pragma once
// A rectangle in GUI or device units: origin top left, y grows downwards. A
// plain value; no operation checks that the size is non-negative.

#include "KT_Vec.h"

#include <algorithm>

struct KT_Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    constexpr float right() const { return x + w; }
    constexpr float bottom() const { return y + h; }
    constexpr bool operator==(const KT_Rect&) const = default;

    /** Spans the two points: x and y the smaller coordinates, w and h the absolute differences. [any] */
    void setFromPoints(const vec2& a, const vec2& b)
    {
        x = std::min(a.x, b.x);
        y = std::min(a.y, b.y);
        w = std::max(a.x, b.x) - x;
        h = std::max(a.y, b.y) - y;
    }

    /** Grows the rectangle just enough to contain p. [any] */
    void include(const vec2& p)
    {
        const float nx = std::min(x, p.x);
        const float ny = std::min(y, p.y);
        w = std::max(x + w, p.x) - nx;
        h = std::max(y + h, p.y) - ny;
        x = nx;
        y = ny;
    }

    /** Logs "<label>: x y w h". [any] */
    void print(const char* label) const;
    /** Corner form {left, top, right, bottom} of r. [any] */
    static KT_Rect toCorners(const KT_Rect& r);
    /** The rectangle of a corner form {left, top, right, bottom}. [any] */
    static KT_Rect fromCorners(const KT_Rect& corners);
    /** The smallest rectangle on whole units that covers r. [any] */
    static KT_Rect snapOutward(const KT_Rect& r);
    /** Moves the origin against the reference: horizontal part code / 6, vertical part code % 6; 1 just
        before, 2 start flush, 3 centred, 4 end flush, 5 just after; 0 and other values leave that axis.
        The size never changes. [any] */
    void align(const KT_Rect& reference, int code);
    /** Grows to the smallest rectangle holding both (an empty other counts as a point). [any] */
    void unite(const KT_Rect& other);
};
