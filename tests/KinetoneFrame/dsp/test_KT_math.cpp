/*
 * Checks window functions at known points, the self-test that guards them, and the conversion of
 * packed FFT spectra to magnitude and phase and back. The self-test is also run on tables with one
 * deliberately broken window, to show that it reports the right fault and stops there. The
 * spectrum tests build sines with known bin, amplitude and phase, transform them in place and
 * compare what the conversions return. In these spectra of n values, element 0 holds the mean,
 * element n / 2 the Nyquist value, and elements k and n / 2 + k the two parts of bin k.
 */
#include "AlignedFloats.h"
#include "KT_FFT.h"
#include "KT_math.h"
#include "LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>

namespace {

constexpr double kPi = std::numbers::pi;

} // namespace

TEST(KT_mathWindows, PointValues)
{
    struct Case {
        KT_math::detail::WindowFunction window;
        int n, length;
        double expected;
    };
    // Point n lies at x = n / (length - 1). At x = 1/4 the first and third cosines vanish and the
    // second is -1, leaving the constant minus the second coefficient, for Nuttall 0.355768 -
    // 0.144232 = 0.211536. The flat top also keeps its fourth cosine and is negative there, about
    // -0.0565.
    const Case cases[] = {
        { KT_math::window_hann, 0, 5, 0.0 },
        { KT_math::window_hann, 1, 5, 0.5 },
        { KT_math::window_hann, 2, 5, 1.0 },
        { KT_math::window_hann, 4, 5, 0.0 },
        { KT_math::window_hamming, 0, 5, 0.08 },
        { KT_math::window_hamming, 1, 5, 0.54 },
        { KT_math::window_hamming, 2, 5, 1.0 },
        { KT_math::window_blackman, 0, 5, 0.0 },
        { KT_math::window_blackman, 1, 5, 0.34 },
        { KT_math::window_blackman, 2, 5, 1.0 },
        { KT_math::window_nuttall, 0, 9, 0.0 },
        { KT_math::window_nuttall, 4, 9, 1.0 },
        { KT_math::window_nuttall, 2, 9, 0.355768 - 0.144232 }, // x = 1/4
        { KT_math::window_blackmann_nuttall, 0, 9, 0.0003628 },
        { KT_math::window_blackmann_nuttall, 2, 9, 0.3635819 - 0.1365995 },
        { KT_math::window_blackmann_harris, 0, 9, 0.00006 },
        { KT_math::window_blackmann_harris, 2, 9, 0.35875 - 0.14128 },
        { KT_math::window_flatTop, 0, 9, 0.0 },
        { KT_math::window_flatTop, 4, 9, 1.0 },
        { KT_math::window_flatTop, 2, 9, 0.21570319240724767 * (1.0 - 1.29 + 0.028) },
        { KT_math::window_hann, 0, 1, 1.0 }, // a one-point window is its centre
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "point " << c.n << " of " << c.length);
        EXPECT_NEAR(c.window(c.n, c.length), c.expected, 1e-7);
    }
}

TEST(KT_mathWindows, SelfTestPassesSilently)
{
    TempHome home;
    LogCapture capture;
    EXPECT_TRUE(KT_math::testWindows());
    EXPECT_EQ(capture.take(), "");
}

namespace {
// Scaling keeps the ends at 0 and the shape symmetric, so the centre alone is wrong.
float wrongCentre(int n, int length) { return 0.75f * KT_math::window_hann(n, length); }
float wrongFirst(int n, int length)
{
    // 0.55 - 0.45 cos: still 1 at the centre, but 0.1 at the ends
    return float(0.55 - 0.45 * std::cos(2.0 * kPi * n / (length - 1)));
}
// Raises a single point by 0.001 and leaves its mirror image alone, which breaks the symmetry but
// not the ends.
float lopsided(int n, int length) { return KT_math::window_hann(n, length) + (n == 3 ? 0.001f : 0.0f); }
float flatTopWrongLast(int n, int length)
{
    return KT_math::window_flatTop(n, length) + (n == length - 1 ? 0.01f : 0.0f);
}
} // namespace

TEST(KT_mathWindows, SelfTestStopsAtTheFirstBrokenWindow)
{
    using KT_math::detail::WindowCheck;
    // NaN stands where the other entries give a fixed end value. The flat top case is wrong at its
    // last point but is reported at position 0, where first and last are compared.
    const double last = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        WindowCheck broken;
        const char* message;
    };
    const Case cases[] = {
        { { "hann", wrongCentre, 0.0 }, "Window center not 1, but 0.7500000000 instead" },
        { { "hamming", wrongFirst, 0.08 }, "Window not symmetric - pos 0 is 0.1000000 vs 0.0800000" },
        { { "blackman", lopsided, 0.0 }, "Window not symmetric - pos 3 is " },
        { { "flatTop", flatTopWrongLast, last }, "Window not symmetric - pos 0 is " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.broken.name);
        // A sound window comes before the broken one and another broken one after it. The log must
        // name neither: the first because it passes, the last because the test has already
        // stopped.
        const WindowCheck table[] = {
            { "nuttall", KT_math::window_nuttall, 0.0 },
            c.broken,
            { "later", wrongCentre, 0.0 },
        };
        TempHome home;
        LogCapture capture;
        EXPECT_FALSE(KT_math::detail::testWindows(table, 3));
        const std::string log = capture.take();
        EXPECT_NE(log.find(c.message), std::string::npos) << log;
        EXPECT_NE(log.find(std::string("ALERT: KT_math::window_") + c.broken.name + " window broken"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("later"), std::string::npos) << log;
        EXPECT_EQ(log.find("nuttall"), std::string::npos) << log;
    }
}

// Works on spectra of 256 values, h = 128 being both the number of bins and the offset from one
// part of a bin to the other.
class KT_mathSpectrum : public testing::Test {
protected:
    static constexpr int kOrder = 8;
    static constexpr int n = 1 << kOrder;
    static constexpr int h = n / 2;

    // A spectrum of sines at the given bins (amplitude, phase) plus a mean.
    AlignedFloats spectrumOf(std::initializer_list<std::tuple<int, double, double>> sines, double mean = 0.0)
    {
        AlignedFloats x(n);
        for (int i = 0; i < n; ++i) {
            double v = mean;
            // Whole bin numbers fit the block exactly, so each sine falls into a single bin
            // without leaking into its neighbours.
            for (auto [bin, amplitude, phase] : sines)
                v += amplitude * std::sin(2.0 * kPi * bin * i / n + phase);
            x[i] = float(v);
        }
        mFFT.FFT(kOrder, x.data(), x.data());
        return x;
    }

    KT_FFT mFFT;
};

TEST_F(KT_mathSpectrum, MagnitudeInPlaceOfASine)
{
    AlignedFloats s = spectrumOf({ { 13, 0.7, 1.1 } }, 0.0);
    s[h] = 0.3f; // a Nyquist value to be dropped
    // Copied after the Nyquist value is set and before the call, to show that the elements above h
    // keep their old contents while the magnitudes replace those below.
    AlignedFloats before = s;
    KT_math::spectrum_magnitude(s.data(), n);
    for (int k = 0; k < h; ++k)
        ASSERT_NEAR(s[k], k == 13 ? 0.7f : 0.0f, 1e-5) << "bin " << k;
    EXPECT_EQ(s[h], 0.0f);
    for (int k = h + 1; k < n; ++k)
        ASSERT_EQ(s[k], before[k]) << "element " << k;
}

TEST_F(KT_mathSpectrum, MagnitudeOfANegativeMean)
{
    AlignedFloats s = spectrumOf({}, -0.25);
    KT_math::spectrum_magnitude(s.data(), n);
    // The mean comes back as twice its absolute value, so -0.25 gives 0.5 and the sign is lost
    // here.
    EXPECT_NEAR(s[0], 0.5f, 1e-6);
}

TEST_F(KT_mathSpectrum, MagnitudeAndPhase)
{
    AlignedFloats s = spectrumOf({ { 1, 0.5, -2.0 }, { 40, 0.25, 0.0 }, { 100, 1.0, 3.0 } }, -0.125);
    AlignedFloats m(h), p(h);
    KT_math::spectrum_magnitude_phase(m.data(), p.data(), s.data(), n);
    EXPECT_NEAR(m[0], 0.25f, 1e-6);
    // The phase carries the sign of the mean: 0.25 * sin(-pi/2) is -0.25, twice the mean of
    // -0.125.
    EXPECT_FLOAT_EQ(p[0], -float(kPi / 2));
    EXPECT_NEAR(m[1], 0.5f, 1e-5);
    // Phases are those of a sine, as passed to spectrumOf. The inputs lie between -pi and pi, so
    // they return without wrapping.
    EXPECT_NEAR(p[1], -2.0f, 1e-4);
    EXPECT_NEAR(m[40], 0.25f, 1e-5);
    EXPECT_NEAR(p[40], 0.0f, 1e-4);
    EXPECT_NEAR(m[100], 1.0f, 1e-5);
    EXPECT_NEAR(p[100], 3.0f, 1e-4);

    // a bin that is exactly silent has phase 0; a positive or zero mean +pi/2
    AlignedFloats silent(n);
    silent[h + 5] = 0.0f;
    KT_math::spectrum_magnitude_phase(m.data(), p.data(), silent.data(), n);
    EXPECT_EQ(m[5], 0.0f);
    EXPECT_EQ(p[5], 0.0f);
    EXPECT_FLOAT_EQ(p[0], float(kPi / 2));
}

TEST_F(KT_mathSpectrum, PolarRoundTripDropsOnlyTheNyquistValue)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    AlignedFloats s(n), m(h), p(h), rebuilt(n);
    for (int i = 0; i < n; ++i)
        s[i] = value(random);
    s[h + 9] = s[9] = 0.0f; // one silent bin
    // The way back needs the phase of -pi/2 in slot 0 to restore this sign, as the magnitude alone
    // would give +0.6.
    s[0] = -0.6f; // a negative mean
    KT_math::spectrum_magnitude_phase(m.data(), p.data(), s.data(), n);
    KT_math::spectrum_from_polar(rebuilt.data(), m.data(), p.data(), n);
    // The polar form has h slots and the mean takes the first, which leaves no place for the
    // Nyquist value, so it is rebuilt as 0.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(rebuilt[i], i == h ? 0.0f : s[i], 1e-6) << "element " << i;
}
