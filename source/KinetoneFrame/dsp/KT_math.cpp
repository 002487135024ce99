/*
 * Evaluates analysis windows as cosine sums and converts packed spectra to and from magnitudes
 * with sine phases. The window functions differ only in the coefficients they hand to one shared
 * sum, and a table-driven self-test runs over them from a static initialiser when the program
 * loads. The spectrum functions split the N floats into two halves of h = N/2, real parts below
 * and negated imaginary parts above, with element h holding the Nyquist value in bin 0's unused
 * imaginary slot. That is why bin 0 is handled apart from the other bins.
 */
#include "KT_math.h"

#include "KT_Log.h"
#include "PlatformVecMath.h"

#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>

namespace KT_math {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

double windowX(int n, int length)
{
    // A one-point window is its own centre.
    return length < 2 ? 0.5 : double(n) / double(length - 1);
}

// a0 - a1 cos 2pi x + a2 cos 4pi x - a3 cos 6pi x + a4 cos 8pi x
float cosineSum(int n, int length, double a0, double a1, double a2, double a3 = 0.0, double a4 = 0.0)
{
    // At the centre t is pi, so the cosines alternate between -1 and 1 and all terms add up:
    // Nuttall gives 0.355768 + 0.487396 + 0.144232 + 0.012604 = 1.
    const double t = kTwoPi * windowX(n, length);
    return float(a0 - a1 * std::cos(t) + a2 * std::cos(2.0 * t) - a3 * std::cos(3.0 * t) + a4 * std::cos(4.0 * t));
}

} // namespace

float window_hann(int n, int length) { return cosineSum(n, length, 0.5, 0.5, 0.0); }
float window_hamming(int n, int length) { return cosineSum(n, length, 0.54, 0.46, 0.0); }
float window_blackman(int n, int length) { return cosineSum(n, length, 0.42, 0.5, 0.08); }

float window_nuttall(int n, int length)
{
    return cosineSum(n, length, 0.355768, 0.487396, 0.144232, 0.012604);
}

float window_blackmann_nuttall(int n, int length)
{
    return cosineSum(n, length, 0.3635819, 0.4891775, 0.1365995, 0.0106411);
}

float window_blackmann_harris(int n, int length)
{
    return cosineSum(n, length, 0.35875, 0.48829, 0.14128, 0.01168);
}

float window_flatTop(int n, int length)
{
    // 1 / 4.636, the sum of the coefficients' magnitudes, puts the centre at 1.
    constexpr double kScale = 0.21570319240724767;
    return cosineSum(n, length, kScale, kScale * 1.93, kScale * 1.29, kScale * 0.388, kScale * 0.028);
}

namespace detail {

bool testWindows(const WindowCheck* checks, int count)
{
    // An odd length gives an exact middle sample: point 100 of 201 has x = 100 / 200 = 0.5.
    constexpr int kLength = 201;
    constexpr int kCentre = 100;
    constexpr double kTolerance = 1e-7;
    for (int i = 0; i < count; ++i) {
        const WindowCheck& c = checks[i];
        const auto w = [&](int n) { return double(c.window(n, kLength)); };
        bool ok = true;
        if (std::fabs(w(kCentre) - 1.0) > kTolerance) {
            debugPrint("Window center not 1, but %.10f instead", w(kCentre));
            ok = false;
        }
        const double first = std::isnan(c.first) ? w(kLength - 1) : c.first;
        // Testing ok first limits each window to one detailed message before the ALERT line.
        if (ok && std::fabs(w(0) - first) > kTolerance) {
            debugPrint("Window not symmetric - pos %d is %.7f vs %.7f", 0, w(0), first);
            ok = false;
        }
        for (int k = 1; ok && k < kCentre; ++k) {
            if (std::fabs(w(k) - w(kLength - 1 - k)) > kTolerance) {
                debugPrint("Window not symmetric - pos %d is %.7f vs %.7f", k, w(k), w(kLength - 1 - k));
                ok = false;
            }
        }
        if (!ok) {
            debugPrint(KT_LogLevel::warning, "ALERT: KT_math::window_%s window broken", c.name);
            return false;
        }
    }
    return true;
}

} // namespace detail

bool testWindows()
{
    constexpr double kLast = std::numeric_limits<double>::quiet_NaN();
    // The expected first points are the coefficients with alternating signs, since every cosine is
    // 1 at x = 0: Hamming gives 0.54 - 0.46 = 0.08.
    static const detail::WindowCheck kChecks[] = {
        { "hann", window_hann, 0.0 },
        { "hamming", window_hamming, 0.08 },
        { "blackman", window_blackman, 0.0 },
        { "nuttall", window_nuttall, 0.0 },
        { "blackmann_nuttall", window_blackmann_nuttall, 0.0003628 },
        { "blackmann_harris", window_blackmann_harris, 0.00006 },
        { "flatTop", window_flatTop, kLast },
    };
    return detail::testWindows(kChecks, int(std::size(kChecks)));
}

void spectrum_magnitude(float* values, int32_t N)
{
    if (N < 2)
        return;
    const int h = N / 2;
    // The Nyquist value shares no bin with the result, which ends at bin h - 1, so it is dropped.
    values[h] = 0.0f;
    values[0] = std::fabs(values[0]);
    // With N = 8, bin 1 combines elements 1 and 5: 3 and 4 give 25 here and 5 after the root. Only
    // the lower half is written, so the imaginary parts stay intact.
    for (int k = 1; k < h; ++k)
        values[k] = values[k] * values[k] + values[h + k] * values[h + k];
    // Starts at bin 1 because bin 0 already holds its final magnitude and must not be rooted.
    platform::vSqrt(values + 1, values + 1, h - 1);
}

void spectrum_magnitude_phase(float* magnitudes, float* phases, const float* spectrum, int32_t N)
{
    if (N < 2)
        return;
    const int h = N / 2;
    const float* re = spectrum;
    const float* negIm = spectrum + h;
    magnitudes[0] = std::fabs(re[0]);
    for (int k = 1; k < h; ++k)
        magnitudes[k] = re[k] * re[k] + negIm[k] * negIm[k];
    platform::vSqrt(magnitudes + 1, magnitudes + 1, h - 1);
    // A sin(x + phi) has the cosine part A sin phi (re) and the sine part A cos phi (negIm), hence
    // re comes first. A pure cosine therefore has phase pi/2.
    platform::vAtan2(phases, re, negIm, h);
    // Bin 0 has no imaginary part (its slot holds the Nyquist value): its
    // phase is the sign of the mean.
    phases[0] = re[0] >= 0.0f ? float(std::numbers::pi / 2) : -float(std::numbers::pi / 2);
    // The arctangent of two zeros depends on their signs and can be pi, so silent bins are set to
    // 0 explicitly.
    for (int k = 1; k < h; ++k) {
        if (magnitudes[k] == 0.0f)
            phases[k] = 0.0f;
    }
}

void spectrum_from_polar(float* spectrum, const float* magnitudes, const float* phases, int32_t N)
{
    if (N < 2)
        return;
    const int h = N / 2;
    // Sines land in the real half and cosines in the negated imaginary half, the inverse of the
    // arctangent above: magnitude 5 with sine 0.6 and cosine 0.8 gives 3 and 4.
    platform::vSinCos(spectrum, spectrum + h, phases, h);
    for (int k = 0; k < h; ++k) {
        spectrum[k] *= magnitudes[k];
        spectrum[h + k] *= magnitudes[k];
    }
    // The loop left bin 0's cosine part here, which would otherwise be read as a Nyquist value.
    spectrum[h] = 0.0f;
}

namespace {
// Checks the windows once when the program loads; the result only shows in the log.
[[maybe_unused]] const bool sWindowsChecked = testWindows();
} // namespace

} // namespace KT_math
