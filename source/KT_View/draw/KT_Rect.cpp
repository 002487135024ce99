/*
 * Converts rectangles between size form and corner form, snaps them to whole units, aligns them
 * and joins them. Corner form reuses the same struct, with w and h holding right and bottom, so
 * the caller must know which form a value has.
 */
#include "KT_Rect.h"

#include "KT_Log.h"

#include <algorithm>
#include <cmath>

void KT_Rect::print(const char* label) const
{
    debugPrint("%s: %f %f %f %f", label ? label : "", x, y, w, h);
}

KT_Rect KT_Rect::toCorners(const KT_Rect& r)
{
    return { r.x, r.y, r.x + r.w, r.y + r.h };
}

KT_Rect KT_Rect::fromCorners(const KT_Rect& c)
{
    return { c.x, c.y, c.w - c.x, c.h - c.y };
}

KT_Rect KT_Rect::snapOutward(const KT_Rect& r)
{
    const float left = std::floor(r.x);
    const float top = std::floor(r.y);
    // Rounds the edges, not the size: x 1.5 with w 2 spans 1 to 4, so the width is 3.
    return { left, top, std::ceil(r.x + r.w) - left, std::ceil(r.y + r.h) - top };
}

namespace {

// One axis of an alignment: where a span of the given size starts against the reference span.
bool alignedStart(int part, float start, float length, float size, float& out)
{
    switch (part) {
    case 1: out = start - size; return true;
    case 2: out = start; return true;
    case 3: out = start + (length - size) * 0.5f; return true;
    case 4: out = start + length - size; return true;
    case 5: out = start + length; return true;
    default: return false;
    }
}

} // namespace

void KT_Rect::align(const KT_Rect& r, int code)
{
    // Code 15 splits into 2 and 3: left edges flush, centred vertically.
    float value = 0;
    if (alignedStart(code / 6, r.x, r.w, w, value))
        x = value;
    if (alignedStart(code % 6, r.y, r.h, h, value))
        y = value;
}

void KT_Rect::unite(const KT_Rect& o)
{
    const float left = std::min(x, o.x);
    const float top = std::min(y, o.y);
    const float r = std::max(x + w, o.x + o.w);
    const float b = std::max(y + h, o.y + o.h);
    // Stored only after all four edges are computed, since they need the old x and y.
    x = left;
    y = top;
    w = r - left;
    h = b - top;
}
