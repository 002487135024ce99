#pragma once
// Synthetic recordings for the wave analysis tests: sines, saws, noise and
// stitched pieces of them, all made here from formulas and a fixed seed.

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <numbers>
#include <random>
#include <vector>

namespace TestSignals {

inline std::vector<double> sine(
    std::size_t length, double periodSamples, double amplitude = 1.0, double phase = 0.0)
{
    std::vector<double> x(length);
    for (std::size_t i = 0; i < length; ++i)
        x[i]
            = amplitude * std::sin(2.0 * std::numbers::pi * (static_cast<double>(i) + phase) / periodSamples);
    return x;
}

// A falling saw between −1 and 1 with some roll-off, so it has a clear pitch.
inline std::vector<double> saw(std::size_t length, double periodSamples)
{
    std::vector<double> x(length, 0.0);
    for (int h = 1; h <= 12; ++h) {
        const double k = 2.0 * std::numbers::pi * h / periodSamples;
        for (std::size_t i = 0; i < length; ++i)
            x[i] += 0.6 * std::sin(k * static_cast<double>(i)) / h;
    }
    return x;
}

inline std::vector<double> noise(std::size_t length, uint32_t seed, double amplitude = 1.0)
{
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> value(-amplitude, amplitude);
    std::vector<double> x(length);
    for (double& v : x)
        v = value(random);
    return x;
}

inline std::vector<double> joined(std::initializer_list<std::vector<double>> parts)
{
    std::vector<double> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Σ x[j]·e^(−2πi·jk/n), the direct sum the transforms are checked against.
inline std::complex<double> directBin(const std::vector<double>& x, std::size_t k)
{
    std::complex<double> sum = 0.0;
    const double n = static_cast<double>(x.size());
    for (std::size_t j = 0; j < x.size(); ++j)
        sum += x[j] * std::polar(1.0, -2.0 * std::numbers::pi * static_cast<double>(j * k) / n);
    return sum;
}

} // namespace TestSignals
