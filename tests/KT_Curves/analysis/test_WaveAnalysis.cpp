#include "WaveAnalysis.h"

#include "AnalysisChecks.h"
#include "TestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <stdexcept>

using namespace TestSignals;

namespace {

using Frames = std::vector<std::pair<uint64_t, uint64_t>>;

const char* const kBadSettings = "Your Fs_ or FFTLen are below 1, which is illegal";
const char* const kNotFinite
    = "Your Signal contains NaNs or inf values, which is generally considered a bad move";
const char* const kSilence = "Your Signal is digital silence, which is not particularily useful as wavetable";
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

std::string failureOf(std::vector<double> samples, uint32_t rate, uint32_t bins)
{
    try {
        WaveAnalysis analysis(std::move(samples), 32, rate, bins, 0.04);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "no failure";
}

} // namespace

TEST(WaveAnalysis, ChecksRunInTheirOrderWithTheirMessages)
{
    struct Case {
        const char* what;
        std::vector<double> samples;
        uint32_t rate, bins;
        const char* message;
    };
    const Case cases[] = {
        { "rate 0 before a NaN", { kNaN, 1, 2 }, 0, 1024, kBadSettings },
        { "bin count 0 before silence", {}, 44100, 0, kBadSettings },
        { "one NaN among valid samples", { 0.5, -0.2, kNaN, 0.3, 0.1 }, 44100, 1024, kNotFinite },
        { "infinity", { 0.5, -kInf, 0.3 }, 44100, 1024, kNotFinite },
        { "a non-finite sample before silence", { 0, 0, kInf, 0 }, 44100, 1024, kNotFinite },
        { "all zeros", std::vector<double>(5000, 0.0), 44100, 1024, kSilence },
        { "no samples", {}, 44100, 1024, kSilence },
        { "a single non-zero sample", { 0, 0, -0.3, 0, 0 }, 44100, 1024, kSilence },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf(c.samples, c.rate, c.bins), c.message);
    }
}

TEST(WaveAnalysis, ScalesToPeakOneAndTrimsToBeforeTheLastNonZeroSample)
{
    const WaveAnalysis a({ 0, 0, 0, 0.5, -2, 1, 0.25, 1.5, 0, 0 }, 32, 44100, 64, 0.04);
    EXPECT_EQ(a.signal, (std::vector<double> { 0.25, -1, 0.5, 0.125 }));
    EXPECT_EQ(a.sampleRate, 44100u);
    EXPECT_EQ(a.maxFrames, 32u);
    EXPECT_EQ(a.scoredBinCount, 0u);
    EXPECT_TRUE(a.totalDissAll.empty());
    EXPECT_TRUE(a.totalDissPitched.empty());
    checkAnalysis(a, 64);
}

TEST(WaveAnalysis, ShortSignalsAreCutIntoTailFramesOnly)
{
    // Below 3.5 quarter lengths nothing is searched: at most three tail frames
    // of the rounded quarter length, never empty ones, with clear bits.
    struct Case {
        std::size_t ones; // samples; the last one is trimmed away
        Frames frames;
    };
    const Case cases[] = {
        { 6, { { 0, 1 }, { 1, 2 }, { 2, 3 } } }, // N = 5: a fourth would fit, three is the most
        { 7, { { 0, 2 }, { 2, 4 } } }, // N = 6
        { 8, { { 0, 2 }, { 2, 4 }, { 4, 6 } } }, // N = 7
        { 3, { { 0, 1 } } }, // N = 2
        { 2, {} }, // N = 1: a frame must leave a sample after it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ones);
        const WaveAnalysis a(std::vector<double>(c.ones, 0.7), 32, 44100, 16, 0.04);
        EXPECT_EQ(a.frames, c.frames);
        EXPECT_EQ(a.pitchFound, std::vector<bool>(c.frames.size(), false));
        checkAnalysis(a, 16);
    }
}

TEST(WaveAnalysis, EndMatchingMovesEndsTwoPastTheMatchWithinTheSignal)
{
    // Tail frames (0,1), (1,2), (2,3) of 0.5 1 0.5 0.2 0.5.
    // (0,1): sample 2 matches sample 0, so the end becomes 2 + 2.
    // (1,2): the start steps back to 0, which sample 2 matches; the end never moved.
    // (2,3): sample 4 matches sample 2; 4 + 2 is held at the signal's end.
    const WaveAnalysis a({ 0.5, 1, 0.5, 0.2, 0.5, 0.7 }, 32, 44100, 16, 0.04);
    EXPECT_EQ(a.frames, (Frames { { 0, 4 }, { 0, 2 }, { 2, 5 } }));
}

TEST(WaveAnalysis, RecordingWithoutPitchIsCutInto2048SampleFramesWithClearBits)
{
    // Noise whose samples at multiples of 2048 are equal, so end matching
    // leaves the frames as cut.
    const std::size_t n = 10 * 2048 + 1;
    std::vector<double> x = noise(n + 1, 11);
    for (std::size_t i = 0; i < n; i += 2048)
        x[i] = 0.5;
    x[n] = 0.9;
    const WaveAnalysis a(x, 32, 44100, 256, 0.0);
    ASSERT_EQ(a.frames.size(), 10u);
    for (std::size_t k = 0; k < a.frames.size(); ++k)
        EXPECT_EQ(a.frames[k], (std::pair<uint64_t, uint64_t>(k * 2048, (k + 1) * 2048))) << k;
    EXPECT_EQ(a.pitchFound, std::vector<bool>(10, false));
    checkAnalysis(a, 256);
}

TEST(WaveAnalysis, PitchedRecordingFollowsItsPeriod)
{
    const WaveAnalysis a(saw(44100, 100.0), 32, 44100, 1024, 0.04);
    checkAnalysis(a, 1024);
    ASSERT_GT(a.frames.size(), 400u);
    for (std::size_t k = 0; k < a.frames.size(); ++k) {
        EXPECT_TRUE(a.pitchFound[k]) << k;
        const auto length = static_cast<double>(a.frames[k].second - a.frames[k].first);
        EXPECT_NEAR(length, 100.0, 3.0) << k;
    }
    // A 441 Hz cycle, windowed and padded to 2048 samples, has its main lobe
    // around bin 20.5 (a one-cycle window widens it).
    Eigen::Index peak = 0;
    a.spectra.col(10).maxCoeff(&peak);
    EXPECT_NEAR(static_cast<double>(peak), 20.5, 3.0);
}

TEST(WaveAnalysis, AlignmentFollowsAJumpOfTheWaveAndToleranceZeroTurnsItOff)
{
    // Cycles of 100 samples: flat for 30 (so end matching leaves every frame
    // as cut), then a bump peaking 65 samples into the cycle. At sample 20050
    // the wave jumps 7 samples back.
    const auto cycle = [](double t) {
        t = std::fmod(t, 100.0);
        if (t < 30.0)
            return 0.3;
        const double s = std::sin(std::numbers::pi * (t - 30.0) / 70.0);
        return 0.3 + 0.7 * s * s;
    };
    std::vector<double> x(40001);
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = cycle(static_cast<double>(i) + (i >= 20050 ? 3.0 : 10.0));
    const auto peakOffset = [&](const std::pair<uint64_t, uint64_t>& frame) {
        const auto begin = x.begin() + static_cast<std::ptrdiff_t>(frame.first);
        return std::max_element(begin, begin + 100) - begin;
    };
    const auto shiftedSteps = [](const WaveAnalysis& a) {
        int shifts = 0;
        for (std::size_t k = 1; k < a.frames.size(); ++k)
            shifts += a.frames[k].first != a.frames[k - 1].second;
        return shifts;
    };

    const WaveAnalysis fixed(x, 32, 44100, 64, 0.0);
    EXPECT_EQ(shiftedSteps(fixed), 0);

    const WaveAnalysis aligned(x, 32, 44100, 64, 0.04);
    EXPECT_GT(shiftedSteps(aligned), 0);
    // Aligned frames keep the bump where it was in the frames before the jump.
    for (const auto& frame : aligned.frames)
        if ((frame.first > 1000 && frame.first < 19000) || (frame.first > 21000 && frame.first < 39000)) {
            EXPECT_EQ(peakOffset(frame), 55) << frame.first;
        }
}

TEST(WaveAnalysis, SpectraOfShortLongSingleSampleAndSilentFrames)
{
    // A cycle's worth of cosine, silence, and one last sample before the trimmed end.
    WaveAnalysis a(joined({ sine(400, 100.0, 1.0, 25.0), std::vector<double>(100, 0.0), { 0.5, 0.1 } }), 32,
        44100, 16, 0.0);
    ASSERT_EQ(a.signal.size(), 501u);
    a.frames = { { 75, 175 }, { 0, 20 }, { 500, 501 }, { 410, 490 } };
    a.pitchFound.assign(4, true);
    a.computeSpectra(16);
    checkAnalysis(a, 16);
    // 100 samples (one sine cycle) are more than 2 · 16: resampled into the
    // window, the cycle peaks at bin 1.
    Eigen::Index peak = 0;
    a.spectra.col(0).maxCoeff(&peak);
    EXPECT_EQ(peak, 1);
    // 20 samples get their own window and zero padding: a fifth of a cycle
    // peaks at bin 0.
    a.spectra.col(1).maxCoeff(&peak);
    EXPECT_EQ(peak, 0);
    // One sample: a window of 1 and a flat spectrum.
    EXPECT_TRUE((a.spectra.col(2).array() == 1.0).all());
    // Silence: zeros lifted to the floor.
    EXPECT_TRUE((a.spectra.col(3).array() == 1e-7).all());

    a.computeSpectra(4);
    EXPECT_EQ(a.spectra.rows(), 4);
}
