#include "PitchDetection.h"
#include "KT_Console.h"

#include "FFTWPlans.h"

#include <Eigen/Dense>

#include <array>
#include <cmath>
#include <cstdio>

namespace {

// 'f' puts 1/n on the forward side, 'b' on the backward side; any other code
// puts 1/√n on both.
double scaleFor(char normalisation, std::size_t n, bool forward)
{
    if (normalisation == 'f')
        return forward ? 1.0 / static_cast<double>(n) : 1.0;
    if (normalisation == 'b')
        return forward ? 1.0 : 1.0 / static_cast<double>(n);
    return 1.0 / std::sqrt(static_cast<double>(n));
}

bool isSilent(const std::vector<double>& x)
{
    if (x.empty())
        return true;
    if (!(x.front() == 0.0 && x.back() == 0.0))
        return false;
    double sum = 0.0;
    for (double v : x)
        sum += std::fabs(v);
    return sum == 0.0; // a NaN sample makes the sum NaN: not silent
}

// The vertex of the parabola through (τ−1, d[τ−1]), (τ, d[τ]), (τ+1, d[τ+1]).
double parabolaVertex(long tau, const std::vector<double>& d)
{
    Eigen::Matrix3d rows;
    Eigen::Vector3d values;
    for (int i = 0; i < 3; ++i) {
        const double x = static_cast<double>(tau - 1 + i);
        rows(i, 0) = 1.0;
        rows(i, 1) = x;
        rows(i, 2) = x * x;
        values(i) = d[static_cast<std::size_t>(tau - 1 + i)];
    }
    const Eigen::Vector3d a = rows.colPivHouseholderQr().solve(values);
    return -a(1) / (2.0 * a(2));
}

constexpr std::array<double, 7> kThresholds { 0.1, 0.15, 0.2, 0.25, 0.3, 0.35, 0.45 };

} // namespace

long PitchDetail::pickLag(const std::vector<double>& c)
{
    const long tauMax = static_cast<long>(c.size()) - 1;
    for (double threshold : kThresholds)
        for (long tau = 1; tau <= tauMax - 2; ++tau) {
            const auto t = static_cast<std::size_t>(tau);
            if (c[t] < threshold && c[t] < c[t - 1] && c[t] <= c[t + 1])
                return tau;
        }
    return 0;
}

std::vector<std::complex<double>> realFFT(const std::vector<double>& signal, char normalisation)
{
    const std::size_t n = signal.size();
    std::vector<std::complex<double>> bins(n / 2 + 1);
    if (n == 0)
        return bins;
    WaveFFT::forwardReal(n, signal.data(), bins.data());
    const double scale = scaleFor(normalisation, n, true);
    if (scale != 1.0)
        for (auto& b : bins)
            b *= scale;
    return bins;
}

std::vector<double> inverseRealFFT(const std::vector<std::complex<double>>& spectrum, char normalisation)
{
    const std::size_t m = spectrum.size();
    if (m < 2)
        return {};
    const std::size_t n = 2 * m - 2;
    // The transform overwrites its input, and the end bins of a real signal's
    // spectrum are real.
    std::vector<std::complex<double>> bins(spectrum);
    bins.front().imag(0.0);
    bins.back().imag(0.0);
    std::vector<double> out(n, 0.0);
    WaveFFT::backwardReal(n, bins.data(), out.data());
    const double scale = scaleFor(normalisation, n, false);
    if (scale != 1.0)
        for (double& v : out)
            v *= scale;
    return out;
}

std::pair<double, double> detectPitch(
    const std::vector<double>& x, uint32_t sampleRate, double lowestFrequency)
{
    if (isSilent(x)) {
        KT_STD::consolePrintf("%s", "No Pitch detected ( zero-array )");
        KT_STD::consoleFlush();
        return { 0.0, 0.0 };
    }
    const long n = static_cast<long>(x.size());

    // Longest lag: the lowest frequency's period, within the signal.
    long tauMax = n - 2;
    const double longest = std::ceil(static_cast<double>(sampleRate) / lowestFrequency);
    if (longest < static_cast<double>(tauMax))
        tauMax = longest < 0.0 ? -1 : static_cast<long>(longest);
    if (tauMax < 2)
        return { 0.0, 0.0 };

    std::vector<double> energy(static_cast<std::size_t>(n));
    double running = 0.0;
    for (long i = 0; i < n; ++i) {
        running += x[static_cast<std::size_t>(i)] * x[static_cast<std::size_t>(i)];
        energy[static_cast<std::size_t>(i)] = running;
    }

    // Autocorrelation of every lag through the zero-padded transform pair.
    std::vector<double> padded(2 * x.size(), 0.0);
    std::copy(x.begin(), x.end(), padded.begin());
    std::vector<std::complex<double>> power = realFFT(padded, 'b');
    for (auto& b : power) {
        const double h = std::hypot(b.real(), b.imag());
        b = { h * h, 0.0 };
    }
    const std::vector<double> r = inverseRealFFT(power, 'b');

    const std::size_t lags = static_cast<std::size_t>(tauMax) + 1;
    std::vector<double> d(lags);
    const double total = energy[static_cast<std::size_t>(n - 1)];
    for (std::size_t tau = 0; tau < lags; ++tau) {
        const double before = tau == 0 ? 0.0 : energy[tau - 1];
        d[tau] = energy[static_cast<std::size_t>(n - 1) - tau] + total - before - 2.0 * r[tau];
    }

    std::vector<double> c(lags);
    c[0] = 1.0;
    double sum = 0.0;
    for (std::size_t tau = 1; tau < lags; ++tau) {
        sum += d[tau];
        c[tau] = d[tau] * static_cast<double>(tau) / sum;
    }

    const long found = PitchDetail::pickLag(c);
    if (!found)
        return { 0.0, 0.0 };

    const double period = parabolaVertex(found, d);
    // Three collinear values have no vertex, and a vertex below one sample is
    // no period; both would reach the analysis as a frame length.
    if (!std::isfinite(period) || period < 1.0)
        return { 0.0, 0.0 };
    return { period, static_cast<double>(sampleRate) / period };
}
