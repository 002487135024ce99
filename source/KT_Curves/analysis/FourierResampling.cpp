/*
 * Resamples one signal period by widening or narrowing its spectrum and transforming back. Low
 * bins are copied, the upper half is rebuilt as their mirror, and the middle is left at 0 or
 * dropped.
 */
#include "FourierResampling.h"

#include "FFTWPlans.h"
#include "PitchDetection.h"

#include <cmath>
#include <complex>

std::vector<double> resampleFourier(const std::vector<double>& samples, std::size_t length)
{
    const std::size_t n = samples.size();
    const std::size_t a = length;
    if (a == n)
        return samples;
    if (a == 0)
        return {};
    if (n == 0)
        return std::vector<double>(a, 0.0);

    const std::vector<std::complex<double>> x = realFFT(samples, 's');
    std::vector<std::complex<double>> y(a);
    if (n < a) {
        const std::size_t o = (n + 1) / 2;
        for (std::size_t k = 0; k < o; ++k)
            y[k] = x[k];
        if (n % 2 == 1) {
            // Conjugate mirrors keep the result real. With n = 3 and a = 5, bins 0 and 1 are
            // copied, y[4] = conj(x[1]), and y[2] and y[3] stay 0.
            for (std::size_t k = a - o + 1; k < a; ++k)
                y[k] = std::conj(x[a - k]);
        } else {
            // The old highest bin is shared by both ends of the longer spectrum.
            y[o] = x[o] / 2.0;
            y[a - o] = x[o] / 2.0;
            for (std::size_t k = a - o + 1; k < a; ++k)
                y[k] = std::conj(x[a - k]);
        }
    } else {
        const std::size_t o = (a + 1) / 2;
        for (std::size_t k = 0; k < o; ++k)
            y[k] = x[k];
        std::size_t mirrorFrom = o;
        if (a % 2 == 0) {
            // The new highest bin stands for itself and its dropped mirror.
            y[o] = 2.0 * x[o];
            // For even a, bin o is its own mirror, so a loop starting at o would overwrite the
            // doubled value.
            mirrorFrom = o + 1;
        }
        for (std::size_t k = mirrorFrom; k < a; ++k)
            y[k] = std::conj(x[a - k]);
    }

    std::vector<std::complex<double>> z(a);
    WaveFFT::backwardComplex(a, y.data(), z.data());
    // Uses the old length n, not a, so the amplitude does not depend on the new length.
    const double scale = 1.0 / std::sqrt(static_cast<double>(n));
    std::vector<double> out(a);
    for (std::size_t m = 0; m < a; ++m)
        out[m] = z[m].real() * scale;
    return out;
}
