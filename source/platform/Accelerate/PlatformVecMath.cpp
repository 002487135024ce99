/*
 * Applies the C library's single-precision functions element by element; a count of zero or less
 * touches no memory.
 */
#include "PlatformVecMath.h"

#include <math.h>

namespace platform {

void vSqrt(float* out, const float* in, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = sqrtf(in[i]);
}

void vAtan2(float* out, const float* y, const float* x, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        out[i] = atan2f(y[i], x[i]);
}

void vSinCos(float* sinOut, float* cosOut, const float* in, int count) noexcept
{
    for (int i = 0; i < count; ++i) {
        float s, c;
        ::sincosf(in[i], &s, &c);
        // The two outputs must be different arrays, or the cosine overwrites the sine.
        sinOut[i] = s;
        cosOut[i] = c;
    }
}

} // namespace platform
