#pragma once
// Analysis windows and conversions of KT_FFT's packed spectrum.
//
// Windows: point n of an L-point window, x = n / (L - 1), computed in double
// precision; every window is 1 at its centre.
// Spectrum functions: N floats packed as KT_FFT writes them (element k the real
// part of bin k, element N/2 + k the negated imaginary part); magnitudes and
// phases are N/2 floats, bin k at index k, the phase being phi of
// A * sin(2*pi*k*n/N + phi).
#include <cstdint>

namespace KT_math {

/** Hann window point: 0.5 (1 - cos 2 pi x). [any] A window of fewer than 2 points is 1. */
float window_hann(int n, int length);
/** Hamming window point: 0.54 - 0.46 cos 2 pi x. [any] */
float window_hamming(int n, int length);
/** Blackman window point: 0.42 - 0.5 cos 2 pi x + 0.08 cos 4 pi x. [any] */
float window_blackman(int n, int length);
/** Nuttall window point (four terms). [any] */
float window_nuttall(int n, int length);
/** Blackman-Nuttall window point (four terms). [any] */
float window_blackmann_nuttall(int n, int length);
/** Blackman-Harris window point (four terms). [any] */
float window_blackmann_harris(int n, int length);
/** Flat-top window point (five terms), scaled to 1 at the centre. [any] */
float window_flatTop(int n, int length);

/** Checks centre, first point and symmetry of all seven windows at 201 points. [any] Returns false after logging the
 * first broken window; the rest are not checked. */
bool testWindows();

/** Replaces bins 0 .. N/2 - 1 of a packed spectrum by their magnitudes and clears element N/2; the elements above it
 * keep their imaginary parts. [any] Does nothing for N < 2. */
void spectrum_magnitude(float* values, int32_t N);

/** Magnitudes and sine phases of bins 0 .. N/2 - 1 of a packed spectrum (bin 0: +-pi/2 by the mean's sign; a silent
 * bin: phase 0). [any] Outputs must not overlap the spectrum; does nothing for N < 2. */
void spectrum_magnitude_phase(float* magnitudes, float* phases, const float* spectrum, int32_t N);

/** Packed spectrum rebuilt from N/2 magnitudes and sine phases; the Nyquist element becomes 0. [any] The output must
 * not overlap the inputs; does nothing for N < 2. */
void spectrum_from_polar(float* spectrum, const float* magnitudes, const float* phases, int32_t N);

namespace detail {
using WindowFunction = float (*)(int n, int length);
struct WindowCheck {
    const char* name; // as in "ALERT: KT_math::window_<name> window broken"
    WindowFunction window;
    double first; // expected point 0; NaN: compare point 0 with the last point instead
};
/** The self-test over a given table of windows (testWindows runs it over the seven). [any] */
bool testWindows(const WindowCheck* checks, int count);
} // namespace detail

} // namespace KT_math
