/*
 * Checks resampleFourier, which changes the length of a signal by way of its spectrum, and the
 * WaveFFT transform pair. Expected values come from formulas: a constant must stay constant, and a
 * sine must equal the same sine sampled on the new grid. The last test calls the transforms from
 * several threads at once.
 */
#include "FFTWPlans.h"
#include "FourierResampling.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <thread>
#include <vector>

using namespace TestSignals;

TEST(ResampleFourier, SameLengthIsAnExactCopy)
{
    // The comparison has no tolerance, so equal lengths must return the input untouched by any
    // rounding.
    const std::vector<double> x = noise(37, 5);
    EXPECT_EQ(resampleFourier(x, 37), x);
}

TEST(ResampleFourier, ConstantStaysConstantAtAnyLength)
{
    // Odd and even lengths are mixed because only an even one has a highest bin that is its own
    // mirror. Length 1 has nothing but the constant bin.
    for (std::size_t n : { 1u, 2u, 4u, 5u, 8u, 9u })
        for (std::size_t a : { 1u, 2u, 3u, 7u, 8u, 16u, 33u }) {
            SCOPED_TRACE(testing::Message() << n << " -> " << a);
            const std::vector<double> y = resampleFourier(std::vector<double>(n, -0.75), a);
            ASSERT_EQ(y.size(), a);
            for (double v : y)
                EXPECT_NEAR(v, -0.75, 1e-12);
        }
}

TEST(ResampleFourier, OnePeriodOfASineKeepsItsShapeAndAmplitude)
{
    struct Case {
        std::size_t n, a;
        double cycles;
    };
    // The cycles stay below half of the shorter length, so no part of the sine is lost: 64 to 16
    // samples leaves room for fewer than 8 cycles, and 3 are used.
    for (const Case c : { Case { 50, 100, 1 }, Case { 51, 102, 1 }, Case { 64, 16, 3 }, Case { 63, 21, 2 },
             Case { 40, 97, 5 } }) {
        SCOPED_TRACE(testing::Message() << c.n << " -> " << c.a);
        const std::vector<double> y = resampleFourier(sine(c.n, c.n / c.cycles, 0.9, 0.25), c.a);
        // The phase is given in samples and must be stretched with the grid: from 50 to 100
        // samples, 0.25 becomes 0.5.
        const std::vector<double> expected = sine(c.a, c.a / c.cycles, 0.9, 0.25 * c.a / c.n);
        ASSERT_EQ(y.size(), c.a);
        for (std::size_t m = 0; m < c.a; ++m)
            EXPECT_NEAR(y[m], expected[m], 1e-12) << m;
    }
}

TEST(ResampleFourier, HighestBinIsSplitWhenLengtheningAndDoubledWhenShortening)
{
    // Lengthening 4 → 8: the alternating input is the old highest bin alone;
    // halved over both ends it is cos(πm/2) on the longer grid.
    const std::vector<double> up = resampleFourier({ 1, -1, 1, -1 }, 8);
    // Shortening 8 → 4: cos(πj/2) lands on the new highest bin, which stands
    // for itself and its dropped mirror: (−1)^m at full amplitude.
    const std::vector<double> down = resampleFourier({ 1, 0, -1, 0, 1, 0, -1, 0 }, 4);
    ASSERT_EQ(up.size(), 8u);
    ASSERT_EQ(down.size(), 4u);
    for (std::size_t m = 0; m < 8; ++m)
        EXPECT_NEAR(up[m], std::cos(std::numbers::pi * static_cast<double>(m) / 2), 1e-12) << m;
    for (std::size_t m = 0; m < 4; ++m)
        EXPECT_NEAR(down[m], m % 2 ? -1.0 : 1.0, 1e-12) << m;
}

TEST(ResampleFourier, DegenerateLengths)
{
    EXPECT_TRUE(resampleFourier({ 1, 2, 3 }, 0).empty());
    // Nothing to resample still gives the requested length, filled with zeros.
    EXPECT_EQ(resampleFourier({}, 3), std::vector<double>(3, 0.0));
}

// Transforms from several threads at once share the plans; every plan runs on its caller's thread alone.
TEST(ResampleFourier, PlansAskForOneThreadAndServeConcurrentCallers)
{
    std::vector<std::thread> workers;
    // The start value 1.0 fails the final check, so a worker that never stores its result is
    // noticed. Workers write to separate elements and the vector keeps its size, so no lock is
    // needed.
    std::vector<double> errors(4, 1.0);
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([t, &errors] {
            // Threads 0 and 2 use 64 samples, 1 and 3 use 80, so two callers meet on each length.
            const std::size_t n = 64 + 16 * std::size_t(t % 2);
            std::vector<double> in(n), back(n);
            for (std::size_t i = 0; i < n; ++i)
                in[i] = std::sin(0.3 * double(i)) + 0.1 * double(t);
            std::vector<std::complex<double>> spectrum(n / 2 + 1);
            double worst = 0;
            for (int round = 0; round < 20; ++round) {
                WaveFFT::forwardReal(n, in.data(), spectrum.data());
                WaveFFT::backwardReal(n, spectrum.data(), back.data());
                // Neither transform scales its result, so a round trip returns the input times n.
                for (std::size_t i = 0; i < n; ++i)
                    worst = std::max(worst, std::fabs(back[i] / double(n) - in[i]));
            }
            errors[std::size_t(t)] = worst;
        });
    for (std::thread& w : workers)
        w.join();
    for (double e : errors)
        EXPECT_LT(e, 1e-12);
    EXPECT_EQ(WaveFFT::threadsPerPlan(), 1);
}

