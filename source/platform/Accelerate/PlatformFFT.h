#pragma once
// Stand-in for the real FFT of vDSP. FFTW plans are fixed to one size, so a
// forward and an inverse plan are made for every order served, once per
// process, and shared by every caller.
#include <cstddef>

namespace platform {

inline constexpr int kRealFFTMinOrder = 3;
inline constexpr int kRealFFTMaxOrder = 14;
/** Alignment in bytes that every buffer handed to the transforms must have. */
inline constexpr std::size_t kRealFFTAlignment = 64;

/** Makes the plans for every order once per process; later calls return at once. [any] Logs nothing; an order whose plan
 * could not be made is not served. */
void realFFTSetup();

/** Unnormalised forward DFT of 2^order reals into 2^(order-1) + 1 complex values (real, imaginary interleaved).
 * Both buffers kRealFFTAlignment-aligned and distinct; the input is kept. [any] Returns false and writes nothing for an
 * order not served, before realFFTSetup or for misaligned buffers. */
bool realFFTForward(int order, const float* in, float* out);

/** Unnormalised inverse DFT of 2^(order-1) + 1 complex values (the forward layout) into 2^order reals. Both buffers
 * kRealFFTAlignment-aligned and distinct; the input is overwritten. [any] Returns false and writes nothing as
 * realFFTForward does. */
bool realFFTInverse(int order, float* in, float* out);

} // namespace platform
