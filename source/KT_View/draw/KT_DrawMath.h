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

/** v limited to 0 ... 1; NaN gives 0. */
inline float clamp01(float v)
{
    return v > 1.0f ? 1.0f : (v > 0.0f ? v : 0.0f);
}

/** Hue in degrees (0 up to 360) of a colour whose largest channel is max and whose spread (max less the
    smallest) is delta; delta 0 gives 0. */
inline float hueDegrees(float r, float g, float b, float max, float delta)
{
    float h;
    if (delta == 0.0f)
        h = 0.0f;
    else if (r >= max)
        h = (g - b) / delta;
    else if (g >= max)
        h = (b - r) / delta + 2.0f;
    else
        h = (r - g) / delta + 4.0f;
    h *= 60.0f;
    return h < 0.0f ? h + 360.0f : h;
}

/** The HSV colour (sector i, fraction f, saturation S, value V) as red, green, blue; sectors outside 0 to 4
    give the last one. */
inline void hsvToRgb(int i, float f, float S, float V, float rgb[3])
{
    const float p = (1.0f - S) * V;
    const float q = (1.0f - S * f) * V;
    const float t = (1.0f - S * (1.0f - f)) * V;
    switch (i) {
    case 0: rgb[0] = V; rgb[1] = t; rgb[2] = p; break;
    case 1: rgb[0] = q; rgb[1] = V; rgb[2] = p; break;
    case 2: rgb[0] = p; rgb[1] = V; rgb[2] = t; break;
    case 3: rgb[0] = p; rgb[1] = q; rgb[2] = V; break;
    case 4: rgb[0] = t; rgb[1] = p; rgb[2] = V; break;
    default: rgb[0] = V; rgb[1] = p; rgb[2] = q; break;
    }
}

/** A premultiplied 8-bit value made straight: floor((255 v + floor(v / 2)) / alpha) from a table; a value
    above its alpha reads as the alpha, alpha 0 gives 0. [any] */
uint8_t unpremultiplyByte(int alpha, int value);

} // namespace KT_Draw
