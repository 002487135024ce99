#pragma once
// Cheap base-2 logarithm and power for the views that draw frequency axes and responses many times per
// frame. The product's DSP keeps its own copy of the same formulas.

#include <cmath>
#include <cstdint>
#include <cstring>

/** log2 within about 0.005: (exponent - 128) + ((-m / 3 + 2) m - 2/3) for the mantissa m in [1, 2);
    0 for x <= 0 and NaN. fastLog2(440) is 8.7861328125. [any] */
inline float fastLog2(float x)
{
    if (!(x > 0.0f))
        return 0.0f;
    uint32_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const uint32_t mantissaBits = (bits & 0x7FFFFFu) | 0x3F800000u;
    float m;
    std::memcpy(&m, &mantissaBits, sizeof m);
    return float(int32_t((bits >> 23) & 0xFFu) - 128) + ((-0.33333334f * m + 2.0f) * m - 0.6666667f);
}

/** 2^x within about 1e-4 relative: 2^i times a cubic in f = x - i, i the integer nearest to x - 0.5.
    Saturates to 0 and infinity far outside the float range; NaN stays NaN. [any] */
inline float fastExp2(float x)
{
    if (std::isnan(x))
        return x;
    // Beyond these the result is 0 or infinity anyway; the bound keeps the integer part representable.
    x = x < -200.0f ? -200.0f : (x > 200.0f ? 200.0f : x);
    const float i = std::nearbyint(x - 0.5f);
    const float f = x - i;
    return std::ldexp(((0.079440236f * f + 0.22449434f) * f + 0.69606566f) * f + 1.0f, int(i));
}
