/*
 * Checks the Fourier transforms and the pitch detection built around a lag search, working from
 * plain numbers up to whole signals. Transform results are compared with directly computed sums or
 * with values that follow by hand, first on one thread and then on four. The lag picker is fed
 * small hand-written curves, so its rules are pinned apart from any audio. The detector itself
 * runs on synthetic waves of known period and returns a pair of period in samples and frequency in
 * hertz, with 0, 0 standing for no pitch. Tests that care about its console note capture standard
 * output around the call.
 */
#include "PitchDetection.h"

#include "TestSignals.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

using namespace TestSignals;

namespace {

// The values add up to 13.75, which the first test uses as the unscaled bin 0.
const std::vector<double> kEight { 1, -2, 3.5, 4, 0.25, 6, -7, 8 };

} // namespace

TEST(RealFFT, EightSamplesGiveFiveBinsScaledByTheCode)
{
    struct Case {
        char code;
        double scale;
    };
    const double sum = 13.75;
    // For n = 8, code f divides by n, b leaves the sums as they are and s divides by the square
    // root of n. Bin 0 is also held against the literal sum, so a mistake shared with directBin
    // would still show there.
    for (const Case c : { Case { 'f', 1.0 / 8 }, Case { 'b', 1.0 }, Case { 's', 1.0 / std::sqrt(8.0) } }) {
        SCOPED_TRACE(c.code);
        const auto bins = realFFT(kEight, c.code);
        ASSERT_EQ(bins.size(), 5u);
        EXPECT_NEAR(bins[0].real(), sum * c.scale, 1e-12);
        for (std::size_t k = 0; k < bins.size(); ++k) {
            const auto expected = directBin(kEight, k) * c.scale;
            EXPECT_NEAR(bins[k].real(), expected.real(), 1e-12) << k;
            EXPECT_NEAR(bins[k].imag(), expected.imag(), 1e-12) << k;
        }
    }
}

TEST(RealFFT, EmptySignalGivesOneZeroBin)
{
    const auto bins = realFFT({}, 'f');
    ASSERT_EQ(bins.size(), 1u);
    EXPECT_EQ(bins[0], std::complex<double>(0.0, 0.0));
}

TEST(InverseRealFFT, RestoresEvenLengthsAndShortensOddOnes)
{
    // A spectrum of m bins comes back as 2m − 2 samples, so the original parity is lost. Length 7
    // gives 4 bins and 6 samples, and length 1 gives one bin and none. Only even lengths can
    // therefore be compared sample by sample.
    for (std::size_t n : { 2u, 8u, 30u, 7u, 9u, 1u }) {
        SCOPED_TRACE(n);
        const std::vector<double> x = noise(n, static_cast<uint32_t>(n));
        const std::vector<double> back = inverseRealFFT(realFFT(x, 'b'), 'b');
        ASSERT_EQ(back.size(), 2 * (n / 2 + 1) - 2);
        if (n % 2 == 0) {
            for (std::size_t i = 0; i < n; ++i)
                EXPECT_NEAR(back[i], x[i], 1e-12) << i;
        }
    }
}

TEST(InverseRealFFT, ScalesByTheCodeAndIgnoresTheEndBinsImaginaryParts)
{
    // Only the first bin: a constant of 4 · scale over n = 4 samples.
    const std::vector<std::complex<double>> spectrum { { 4.0, 3.0 }, { 0.0, 0.0 }, { 0.0, -5.0 } };
    struct Case {
        char code;
        double value;
    };
    // The lone bin adds 4 to each sample before scaling: f keeps 4, b divides by n to give 1, and
    // x, being neither, divides by the square root of 4 to give 2. Using the 3 or the −5 would
    // disturb these values.
    for (const Case c : { Case { 'f', 4.0 }, Case { 'b', 1.0 }, Case { 'x', 2.0 } }) {
        SCOPED_TRACE(c.code);
        const auto x = inverseRealFFT(spectrum, c.code);
        ASSERT_EQ(x.size(), 4u);
        for (double v : x)
            EXPECT_NEAR(v, c.value, 1e-12);
    }
    // One bin means 2 · 1 − 2 = 0 samples; no bins must give the same empty result rather than a
    // wrapped unsigned length.
    EXPECT_TRUE(inverseRealFFT({ { 1.0, 0.0 } }, 'b').empty());
    EXPECT_TRUE(inverseRealFFT({}, 'b').empty());
}

TEST(RealFFT, TransformsOfManyLengthsOnSeveralThreadsAgreeWithDirectSums)
{
    // Every thread plans lengths no other has asked for yet, so plans are made
    // concurrently; each result is checked against the direct sum.
    std::vector<std::thread> threads;
    // Each thread writes only its own element, so the counters need no lock.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t, &failures] {
            // Steps of 4 from different starts keep the lengths disjoint: thread 0 takes 3, 7, 11
            // and thread 1 takes 4, 8, 12.
            for (std::size_t n = 3 + t; n < 200; n += 4) {
                const std::vector<double> x = noise(n, static_cast<uint32_t>(n));
                const auto bins = realFFT(x, 'b');
                for (std::size_t k = 0; k < bins.size(); k += 7)
                    if (std::abs(bins[k] - directBin(x, k)) > 1e-9)
                        ++failures[t];
            }
        });
    // The counters may be read only after all joins, and destroying a thread that is still
    // joinable would end the program.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

TEST(DetectPitch, SineGivesAFractionalPeriodAndItsFrequency)
{
    for (double hz : { 441.0, 440.0, 97.3 }) {
        SCOPED_TRACE(hz);
        const double period = 44100.0 / hz;
        const auto [p, f] = detectPitch(sine(6174, period, 0.8, 0.3), 44100, 25.0);
        EXPECT_NEAR(p, period, 0.02);
        EXPECT_NEAR(f, hz, 0.1);
        // At 441 Hz the true period is exactly 100 samples, yet even there the result must not be
        // a whole number, which shows that the lag is refined between samples.
        EXPECT_NE(p, std::round(p));
    }
}

TEST(DetectPitch, SawGivesItsPeriodNotAHarmonic)
{
    const auto [p, f] = detectPitch(saw(4000, 180.5), 48000, 25.0);
    EXPECT_NEAR(p, 180.5, 0.2);
    EXPECT_NEAR(f, 48000 / 180.5, 0.5);
}

TEST(DetectPitch, SilenceIsReportedOnStandardOutputOnce)
{
    for (std::size_t n : { 0u, 1u, 500u }) {
        SCOPED_TRACE(n);
        testing::internal::CaptureStdout();
        const auto result = detectPitch(std::vector<double>(n, 0.0), 44100, 25.0);
        // The whole output is compared, so a second note or an added line break would fail.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "No Pitch detected ( zero-array )");
        EXPECT_EQ(result, std::make_pair(0.0, 0.0));
    }
}

TEST(DetectPitch, ZeroEndsOrANaNAreNotSilence)
{
    std::vector<double> x = sine(3000, 120.0, 1.0, 17.0);
    x.front() = 0.0;
    x.back() = 0.0;
    testing::internal::CaptureStdout();
    const auto [p, f] = detectPitch(x, 44100, 25.0);
    std::vector<double> withNaN(100, 0.0);
    // NaN compares unequal to zero, so this signal is not silent: it must give 0, 0 without the
    // note.
    withNaN[50] = std::numeric_limits<double>::quiet_NaN();
    const auto nanResult = detectPitch(withNaN, 44100, 25.0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NEAR(p, 120.0, 0.05);
    EXPECT_NEAR(f, 44100 / 120.0, 0.1);
    EXPECT_EQ(nanResult, std::make_pair(0.0, 0.0));
}

TEST(DetectPitch, TooFewLagsGiveNoPitchQuietly)
{
    struct Case {
        std::size_t length;
        uint32_t rate;
        double lowest;
    };
    // Every row leaves too short a lag range for a candidate. In the third the quotient is
    // negative, 44100 / −5 = −8820, and must not turn into a huge lag count.
    for (const Case c : { Case { 3, 44100, 25.0 }, // τmax = N − 2 = 1
             Case { 4000, 44100, 44100.0 }, // ⌈fs / fmin⌉ = 1
             Case { 4000, 44100, -5.0 } }) {
        SCOPED_TRACE(c.length);
        testing::internal::CaptureStdout();
        EXPECT_EQ(detectPitch(sine(c.length, 2.5, 1.0, 0.5), c.rate, c.lowest), std::make_pair(0.0, 0.0));
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    }
}

TEST(DetectPitch, LowestFrequencyBoundsTheLag)
{
    // A period of 400 samples lies beyond the longest lag for 200 Hz at 44.1 kHz
    // (221 samples); allowed down to 100 Hz it is found.
    const std::vector<double> x = sine(3000, 400.0, 1.0, 3.0);
    EXPECT_EQ(detectPitch(x, 44100, 200.0).first, 0.0);
    EXPECT_NEAR(detectPitch(x, 44100, 100.0).first, 400.0, 0.5);
}

TEST(PickLag, ThresholdLadderAndNeighbourRules)
{
    struct Case {
        const char* what;
        std::vector<double> c;
        long lag;
    };
    // The index into c is the lag, and 0 as the answer means none was found. All lags are tried
    // against one threshold before the next, looser one. A candidate must be strictly below its
    // left neighbour and no higher than its right one: in 0.9, 0.2, 0.2 the first 0.2 qualifies
    // and the second does not.
    const Case cases[] = {
        { "first passing threshold wins over a deeper later dip",
            { 1, 0.9, 0.12, 0.5, 0.8, 0.11, 0.6, 0.7, 0.9 }, 2 },
        { "below 0.1 beats an earlier dip below 0.15", { 1, 0.9, 0.12, 0.5, 0.8, 0.05, 0.6, 0.7, 0.9 }, 5 },
        { "smallest lag within one threshold, not the deepest", { 1, 0.08, 0.5, 0.02, 0.5, 0.9, 0.9 }, 1 },
        { "equal to the right neighbour qualifies", { 1, 0.9, 0.2, 0.2, 0.5, 0.9, 0.9 }, 2 },
        { "equal to the left neighbour does not", { 1, 0.3, 0.3, 0.5, 0.9, 0.9 }, 1 },
        { "equal left, then the first strict dip", { 1, 0.9, 0.3, 0.3, 0.5, 0.9, 0.9 }, 2 },
        { "no 0.4 step: 0.42 passes 0.45", { 1, 0.9, 0.42, 0.5, 0.9, 0.9 }, 2 },
        { "nothing below 0.45", { 1, 0.9, 0.46, 0.5, 0.9, 0.9 }, 0 },
        { "the last two lags are never candidates", { 1, 0.9, 0.8, 0.7, 0.05, 0.01 }, 0 },
        { "τmax − 2 is the last candidate", { 1, 0.9, 0.8, 0.05, 0.9, 0.9 }, 3 },
        { "NaN and infinity never pass", { 1, NAN, 0.9, INFINITY, 0.9, 0.9 }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(PitchDetail::pickLag(c.c), c.lag);
    }
}

TEST(RealFFT, LengthsBeyondThePlanCacheAreStillTransformed)
{
    // Lengths of 1,024 · 1 to 1,024 · 70 points fill the plan cache; the
    // later ones get a plan of their own for one call. 1 + (−1)^j has a mean
    // of 1 and the highest bin 1, nothing else.
    for (std::size_t n = 1024; n <= 1024 * 70; n += 1024) {
        std::vector<double> x(n);
        for (std::size_t j = 0; j < n; ++j)
            x[j] = j % 2 ? 0.0 : 2.0;
        // Code f divides by n, so both expected peaks stay 1 at every length and one tolerance
        // fits all.
        const auto bins = realFFT(x, 'f');
        ASSERT_NEAR(bins[0].real(), 1.0, 1e-12) << n;
        ASSERT_NEAR(bins[n / 2].real(), 1.0, 1e-12) << n;
        // This bin lies strictly between the two peaks, for example 257 of 0 to 512 when n is
        // 1024.
        ASSERT_LT(std::abs(bins[n / 4 + 1]), 1e-12) << n;
    }
}
