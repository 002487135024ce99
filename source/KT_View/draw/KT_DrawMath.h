#pragma once
// Small numeric helpers of the software renderer: conversions that stay defined
// for NaN and out-of-range values, and the 8-bit divisions the renderer uses.
// Each place keeps its own division on purpose (rounding here, truncation there).

#include <cmath>
#include <cstdint>

namespace KT_Draw {

/** trunc(v) limited to lo ... hi; NaN gives lo. */
inline int truncClamp(double v, int lo, int hi)
{
    if (!(v > lo))
        return lo;
    if (v >= hi)
        return hi;
    return static_cast<int>(v);
}

/** Exact t / 255 for t in 0 ... 65025, rounded: (t + 1 + (t >> 8)) >> 8. */
inline uint32_t div255(uint32_t t)
{
    return (t + 1 + (t >> 8)) >> 8;
}

/** A filter result: truncated and limited to 0 ... 255 (NaN gives 0). */
inline uint8_t storeByte(float v)
{
    if (!(v > 0.0f))
        return 0;
    if (v >= 255.0f)
        return 255;
    return static_cast<uint8_t>(v);
}

} // namespace KT_Draw
