#pragma once
// A rectangle in GUI or device units: origin top left, y grows downwards.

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
};
