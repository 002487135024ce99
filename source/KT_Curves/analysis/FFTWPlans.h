#pragma once
// Double-precision FFTW transforms of any length for the wave analysis. Plans are
// made once per kind and length under one process-wide mutex (FFTW's planner is
// not thread-safe) with one thread each (FFTW's threads API, no worker pool of
// its own) and run on the caller's arrays, so any thread may transform.
// Internal to this layer: the public operations are realFFT, inverseRealFFT and
// resampleFourier.

#include <complex>
#include <cstddef>

namespace WaveFFT {

/** The threads FFTW's planner gives each new plan: 1 (the threads API is set up with the first plan and
    asked for one thread per plan). [any] */
int threadsPerPlan();

/** out[0 … n/2] = Σ in[j]·e^(−2πi·jk/n), unscaled; in is kept. [any] Throws std::length_error for n
    beyond FFTW's int lengths; n must be at least 1. */
void forwardReal(std::size_t n, const double* in, std::complex<double>* out);

/** out[0 … n−1] from the half spectrum in[0 … n/2], unscaled; in is overwritten. [any] Same limits. */
void backwardReal(std::size_t n, std::complex<double>* in, double* out);

/** out[m] = Σ in[k]·e^(+2πi·km/n), unscaled; in is kept. [any] Same limits. */
void backwardComplex(std::size_t n, const std::complex<double>* in, std::complex<double>* out);

} // namespace WaveFFT
