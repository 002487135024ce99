#pragma once
// Stand-in for the element-wise vector maths of Accelerate (vForce). Each
// output element depends only on the input elements at the same index, so an
// output may be the same array as an input.

namespace platform {

/** out[i] = sqrt(in[i]) for i < count. [any] */
void vSqrt(float* out, const float* in, int count) noexcept;

/** out[i] = atan2(y[i], x[i]) for i < count. [any] */
void vAtan2(float* out, const float* y, const float* x, int count) noexcept;

/** sinOut[i] = sin(in[i]), cosOut[i] = cos(in[i]) for i < count. [any] */
void vSinCos(float* sinOut, float* cosOut, const float* in, int count) noexcept;

} // namespace platform
