#pragma once
// The period estimator of the wave analysis and the real FFTs it shares with it.
// Plain functions of double vectors; they keep no state between calls and run
// on one thread each.

#include <complex>
#include <cstdint>
#include <utility>
#include <vector>

/** The n/2 + 1 bins of Σ x[j]·e^(−2πi·jk/n), scaled by 1/n for 'f', 1 for 'b' and 1/√n for any other
    code; an empty signal gives one zero bin. [any] Throws std::length_error beyond 2^31 − 1 samples. */
std::vector<std::complex<double>> realFFT(const std::vector<double>& signal, char normalisation);

/** The 2m − 2 samples whose half spectrum is the m given bins (the imaginary parts of the first and the
    last bin are ignored), scaled by 1 for 'f', 1/n for 'b' and 1/√n for any other code; fewer than two
    bins give no samples. [any] Throws std::length_error as realFFT. */
std::vector<double> inverseRealFFT(const std::vector<std::complex<double>>& spectrum, char normalisation);

/** (period in samples, frequency in Hz) of the signal by its cumulative mean normalised difference, with
    lags up to ⌈sampleRate / lowestFrequency⌉; (0, 0) when no pitch is found. A silent signal also writes
    "No Pitch detected ( zero-array )" to standard output. [any] Never throws but for lack of memory. */
std::pair<double, double> detectPitch(
    const std::vector<double>& signal, uint32_t sampleRate, double lowestFrequency);

namespace PitchDetail {

/** The lag that the threshold ladder 0.1, 0.15 … 0.35, 0.45 picks from the cumulative mean normalised
    difference c[0 … τmax]: for the first threshold that any lag passes, the smallest lag τ ≤ τmax − 2 with
    c[τ] below it, below c[τ − 1] and not above c[τ + 1]; 0 when none passes. [any] */
long pickLag(const std::vector<double>& c);

} // namespace PitchDetail
